# cmake --install: the program in bin/, the game data in share/swarmgate/ (the program finds it
# from its own place), a desktop entry, icons at the usual sizes and AppStream metainfo; CPack
# turns the same layout into a Debian package (scripts/package).
include(GNUInstallDirs)

set(SWARMGATE_APP_ID "org.swarmgate.swarmgate" CACHE STRING "Reverse-DNS id of the desktop entry, icon and metainfo")
set(SWARMGATE_HOMEPAGE "https://swarmgate.org/" CACHE STRING "Home page named in the metainfo")
set(SWARMGATE_SCREENSHOT_URL "https://swarmgate.org/screenshots/menu.png" CACHE STRING
    "Where stores fetch the metainfo's screenshot (the same picture ships in share/swarmgate/screenshots/)")
set(SWARMGATE_RELEASE_DATE "2027-01-03")
set(SWARMGATE_ICON_SIZES 16 22 24 32 48 64 128 256 512)

# Installs are built on their own (scripts/package builds what it installs): the tests and
# benchmarks of a tree need not be built to package it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS swarmgate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/swarmgate)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/screenshots/menu.png DESTINATION ${CMAKE_INSTALL_DATADIR}/swarmgate/screenshots)

configure_file(${PROJECT_SOURCE_DIR}/packaging/swarmgate.desktop.in ${PROJECT_BINARY_DIR}/packaging/${SWARMGATE_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/swarmgate.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${SWARMGATE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${SWARMGATE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${SWARMGATE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon is drawn at each size by a small program of ours (tools/make_icon.cpp).
add_executable(sg_make_icon ${PROJECT_SOURCE_DIR}/tools/make_icon.cpp)
target_link_libraries(sg_make_icon PRIVATE sg_options)
target_include_directories(sg_make_icon SYSTEM PRIVATE ${STB_INCLUDE_DIR})
set(icon_dir ${PROJECT_BINARY_DIR}/packaging/icons)
set(icon_files)
foreach(size ${SWARMGATE_ICON_SIZES})
  list(APPEND icon_files ${icon_dir}/${size}x${size}/apps/${SWARMGATE_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND sg_make_icon ${icon_dir} ${SWARMGATE_APP_ID} ${SWARMGATE_ICON_SIZES}
  DEPENDS sg_make_icon
  COMMENT "Drawing the icon")
add_custom_target(sg_icons ALL DEPENDS ${icon_files})
install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The Debian package: swarmgate_VERSION_amd64.deb, depending on the packages of the shared
# libraries the program links (dpkg-shlibdeps) and on the font its texts are drawn with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME swarmgate)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "swarmgate developers <games@swarmgate.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Portrait 3D arcade game: steer a swarm of rockets through gates")
set(CPACK_PACKAGE_DESCRIPTION
    "Drag, or steer with the keyboard or a gamepad, to fly a swarm of rockets through gates that change its size, dodge obstacles and fire the swarm at the targets.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SWARMGATE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
# Packaging runs after a build: the package's own folder, not the whole tree's install.
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR})
include(CPack)
