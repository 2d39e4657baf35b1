# The tray icon wherever the program runs from: an icon theme beside the
# program (here in the build tree, and installed under the data folder), and
# pixmaps in the session module for hosts that read no theme at all. Adds the
# generated pixmaps to TOVELIN_SESSION_SOURCES and sets
# TOVELIN_INSTALLED_ICON_THEME, the theme folder as seen from the program's.
find_program(TOVELIN_RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_name io.github.tovelin.Tovelin)
set(icon_theme ${PROJECT_BINARY_DIR}/icons/hicolor)
set(icon_files ${icon_theme}/scalable/apps/${icon_name}.svg ${icon_theme}/symbolic/apps/${icon_name}-symbolic.svg)
add_custom_command(OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_theme}/scalable/apps ${icon_theme}/symbolic/apps
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/icons/${icon_name}.svg ${icon_theme}/scalable/apps/
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/icons/${icon_name}-symbolic.svg
          ${icon_theme}/symbolic/apps/
  DEPENDS data/icons/${icon_name}.svg data/icons/${icon_name}-symbolic.svg
  VERBATIM)
# Hosts that follow the indicators' convention (GNOME Shell's AppIndicator
# extension) look for NAME-panel first and draw it as it is, on a dark top
# bar among white symbolic icons: the symbolic icon in that bar's colour.
set(icon_symbolic ${PROJECT_SOURCE_DIR}/data/icons/${icon_name}-symbolic.svg)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${icon_symbolic})
file(READ ${icon_symbolic} icon_panel)
string(REPLACE "fill=\"#2e3436\"" "fill=\"#f2f2f2\"" icon_panel_light "${icon_panel}")
if(icon_panel_light STREQUAL icon_panel)
  message(FATAL_ERROR "${icon_symbolic} no longer fills with #2e3436: say which colour its panel variant replaces")
endif()
set(icon_panel_file ${icon_theme}/scalable/apps/${icon_name}-panel.svg)
file(WRITE ${icon_panel_file} "${icon_panel_light}")
install(FILES ${icon_panel_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(icon_renderings)
foreach(size IN ITEMS 16 22 24 32 48)
  set(rendering ${icon_theme}/${size}x${size}/apps/${icon_name}.png)
  add_custom_command(OUTPUT ${rendering}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_theme}/${size}x${size}/apps
    COMMAND ${TOVELIN_RSVG_CONVERT} --width ${size} --height ${size} --output ${rendering}
            ${PROJECT_SOURCE_DIR}/data/icons/${icon_name}.svg
    DEPENDS data/icons/${icon_name}.svg
    VERBATIM)
  list(APPEND icon_renderings ${rendering})
  install(FILES ${rendering} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tovelin_icon_theme ALL DEPENDS ${icon_files} ${icon_renderings})
add_executable(tovelin_make_icon_pixmaps data/icons/make_icon_pixmaps.cpp)
target_link_libraries(tovelin_make_icon_pixmaps PRIVATE tovelin_warnings)
pkg_check_modules(GDK_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
target_link_libraries(tovelin_make_icon_pixmaps PRIVATE PkgConfig::GDK_PIXBUF)
set(icon_pixmaps ${PROJECT_BINARY_DIR}/generated/icon_pixmaps.cpp)
add_custom_command(OUTPUT ${icon_pixmaps}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND tovelin_make_icon_pixmaps ${icon_pixmaps} ${icon_renderings}
  DEPENDS tovelin_make_icon_pixmaps ${icon_renderings}
  VERBATIM)
list(APPEND TOVELIN_SESSION_SOURCES ${icon_pixmaps})
# From the program's folder to the installed theme folder.
file(RELATIVE_PATH TOVELIN_INSTALLED_ICON_THEME ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/icons)

