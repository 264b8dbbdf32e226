# The game for the page: game.js + game.wasm + game.data (the shipped data and the fonts, packed),
# WebGL 2, the saved progress on a folder the page keeps in IndexedDB (web/pre.js).
set(SWARMGATE_WEB_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder of DejaVuSans.ttf, packed into the page's data")
if(NOT EXISTS ${SWARMGATE_WEB_FONT_DIR}/DejaVuSans.ttf)
  message(FATAL_ERROR "no DejaVuSans.ttf in ${SWARMGATE_WEB_FONT_DIR} (fonts-dejavu-core)")
endif()
target_sources(swarmgate PRIVATE app/web.cpp)
set_target_properties(swarmgate PROPERTIES OUTPUT_NAME game SUFFIX .js)
# The fonts go where the text renderer looks on a Debian system, so it needs no setting.
set(font_dir /usr/share/fonts/truetype/dejavu)
target_link_options(swarmgate PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=5MB -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -lidbfs.js
  # JavaScript helpers SDL's sound calls, which emscripten adds only when asked (a file, as the
  # shell would take their dollar signs).
  @${PROJECT_SOURCE_DIR}/cmake/web-link.rsp
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/data@/data"
  "SHELL:--preload-file ${SWARMGATE_WEB_FONT_DIR}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf"
  "SHELL:--preload-file ${SWARMGATE_WEB_FONT_DIR}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf"
  -sEXPORTED_FUNCTIONS=_main,_sg_web_state
  -sEXPORTED_RUNTIME_METHODS=ccall,callMain)
# A change of the data packs it again.
file(GLOB_RECURSE web_data CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
set_property(TARGET swarmgate APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/pre.js
  ${PROJECT_SOURCE_DIR}/cmake/web-link.rsp ${web_data})
