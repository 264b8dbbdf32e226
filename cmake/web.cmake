# The browser build: every library is a static WebAssembly library that scripts/web-deps built
# from Debian's source packages into SWARMGATE_WEB_PREFIX; header-only ones are copied there.
set(SWARMGATE_WEB_PREFIX "" CACHE PATH "Prefix of the WebAssembly libraries (scripts/web-deps)")
if(NOT SWARMGATE_WEB_PREFIX OR NOT EXISTS ${SWARMGATE_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "SWARMGATE_WEB_PREFIX must name the prefix scripts/web-deps built")
endif()
set(web_inc ${SWARMGATE_WEB_PREFIX}/include)
set(web_lib ${SWARMGATE_WEB_PREFIX}/lib)
# Standard headers the browser build's C++ library lacks.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-compat)

function(sg_web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(arg_INCLUDES)
    target_include_directories(${name} SYSTEM INTERFACE ${arg_INCLUDES})
  endif()
  if(arg_LIBS)
    target_link_libraries(${name} INTERFACE ${arg_LIBS})
  endif()
  if(arg_DEFINES)
    target_compile_definitions(${name} INTERFACE ${arg_DEFINES})
  endif()
endfunction()

add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
sg_web_library(SQLite::SQLite3 INCLUDES ${web_inc} LIBS ${web_lib}/libsqlite3.a)
sg_web_library(nlohmann_json::nlohmann_json INCLUDES ${web_inc})
sg_web_library(fmt::fmt INCLUDES ${web_inc} LIBS ${web_lib}/libfmt.a)
sg_web_library(spdlog::spdlog INCLUDES ${web_inc} LIBS ${web_lib}/libspdlog.a fmt::fmt
  DEFINES SPDLOG_COMPILED_LIB SPDLOG_FMT_EXTERNAL)
sg_web_library(CLI11::CLI11 INCLUDES ${web_inc})
sg_web_library(PkgConfig::BULLET INCLUDES ${web_inc}/bullet
  LIBS ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
set(BULLET_INCLUDE_DIRS ${web_inc}/bullet)
add_library(sg_recast INTERFACE)
target_include_directories(sg_recast SYSTEM INTERFACE ${web_inc}/recastnavigation)
target_link_libraries(sg_recast INTERFACE ${web_lib}/libDetourCrowd.a ${web_lib}/libDetour.a ${web_lib}/libRecast.a)
if(SWARMGATE_RENDER)
  sg_web_library(PkgConfig::SDL2 INCLUDES ${web_inc}/SDL2 LIBS ${web_lib}/libSDL2.a)
  sg_web_library(PkgConfig::SDL2_TTF INCLUDES ${web_inc}/SDL2
    LIBS ${web_lib}/libSDL2_ttf.a ${web_lib}/libfreetype.a)
  # WebGL 2 comes with the browser; no loader is needed.
  add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
  set(STB_INCLUDE_DIR ${web_inc}/stb)
endif()
