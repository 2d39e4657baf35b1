# tovelin_file_manager_extension(TARGET <target> SOURCES <file>... PKG_MODULE <pkg-config name>
#                                [FOLDER_VARIABLE <its variable naming the folder, extensiondir unless given>]
#                                FILE_MANAGER <name shown> PACKAGE <Debian package> ENABLE_OTHERWISE <text>
#                                HOST_PACKAGE <the file manager's Debian package>)
# Builds a file manager's module where its development files are, and installs
# it in its own component: into the file manager's extension folder when the
# prefix is /usr (which the file manager reads), else under the prefix's
# lib/tovelin/extensions/<package>, saying how to enable it there.
# ENABLE_OTHERWISE may say @FOLDER@ for that folder, @SYSTEM_FOLDER@ for the file
# manager's and @MODULE@ for the module's file name.
function(tovelin_file_manager_extension)
  cmake_parse_arguments(PARSE_ARGV 0 ext ""
                        "TARGET;PKG_MODULE;FOLDER_VARIABLE;FILE_MANAGER;PACKAGE;ENABLE_OTHERWISE;HOST_PACKAGE" "SOURCES")
  if(NOT ext_FOLDER_VARIABLE)
    set(ext_FOLDER_VARIABLE extensiondir)
  endif()
  pkg_check_modules(${ext_TARGET}_PKG IMPORTED_TARGET ${ext_PKG_MODULE})
  if(NOT ${ext_TARGET}_PKG_FOUND)
    message(STATUS "${ext_PKG_MODULE} is missing: the ${ext_FILE_MANAGER} extension is not built")
    return()
  endif()
  pkg_get_variable(system_folder ${ext_PKG_MODULE} ${ext_FOLDER_VARIABLE})
  if(system_folder STREQUAL "")
    message(STATUS "${ext_PKG_MODULE} names no extension folder: the ${ext_FILE_MANAGER} extension is not built")
    return()
  endif()

  add_library(${ext_TARGET} MODULE ${ext_SOURCES})
  set_target_properties(${ext_TARGET} PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden C_STANDARD 11 C_EXTENSIONS OFF
                        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/extensions/${ext_PACKAGE})
  target_link_libraries(${ext_TARGET} PRIVATE tovelin_extension_common PkgConfig::${ext_TARGET}_PKG tovelin_warnings)
  # The loader needs nothing else from us: no other symbol reaches the host.
  target_link_options(${ext_TARGET} PRIVATE LINKER:--no-undefined LINKER:--as-needed)

  # The component is the file manager's name: the Debian package's settings are CPACK_DEBIAN_<NAME>_...
  set(component "${ext_FILE_MANAGER}")
  install(CODE "
    set(TOVELIN_EXTENSION_MODULE [[$<TARGET_FILE:${ext_TARGET}>]])
    set(TOVELIN_EXTENSION_SYSTEM_FOLDER [[${system_folder}]])
    set(TOVELIN_EXTENSION_OWN_FOLDER [[${CMAKE_INSTALL_LIBDIR}/tovelin/extensions/${ext_PACKAGE}]])
    set(TOVELIN_EXTENSION_FILE_MANAGER [[${ext_FILE_MANAGER}]])
    set(TOVELIN_EXTENSION_ENABLE_OTHERWISE [[${ext_ENABLE_OTHERWISE}]])
    set(TOVELIN_STRIP [[${CMAKE_STRIP}]])
    include([[${PROJECT_SOURCE_DIR}/cmake/install_extension.cmake]])
  " COMPONENT ${component})
  # A package of its own needs its own copyright and changelog.
  install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ext_PACKAGE} COMPONENT ${component})
  set_property(GLOBAL APPEND PROPERTY TOVELIN_EXTENSION_COMPONENTS "${component}")
  set_property(GLOBAL PROPERTY TOVELIN_EXTENSION_${component}_PACKAGE "${ext_PACKAGE}")
  set_property(GLOBAL PROPERTY TOVELIN_EXTENSION_${component}_HOST_PACKAGE "${ext_HOST_PACKAGE}")
  set_property(GLOBAL PROPERTY TOVELIN_EXTENSION_${component}_PKG_MODULE "${ext_PKG_MODULE}")
  set_property(GLOBAL PROPERTY TOVELIN_EXTENSION_${component}_MODULE "$<TARGET_FILE:${ext_TARGET}>")
  set_property(GLOBAL PROPERTY TOVELIN_EXTENSION_${component}_MODULE_NAME "${ext_TARGET}.so")
  # The folder the file manager reads it from, for the tests.
  set_property(GLOBAL PROPERTY TOVELIN_EXTENSION_${component}_FOLDER "${system_folder}")
endfunction()
