# `cpack -G DEB` in the release build: tovelin_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME tovelin)
set(CPACK_PACKAGE_VENDOR "The Tovelin developers")
set(CPACK_PACKAGE_CONTACT "The Tovelin developers <tovelin@users.noreply.github.com>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/tovelin/tovelin")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "return to the folder last open in the file manager")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tovelin opens a file-manager window on the folder you were last working in,\n"
    "each time it is started or activated. It runs in the background without\n"
    "windows of its own and follows the folder shown in the file manager.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# One package per component: the program's, and each file manager's extension
# built here; never the uninstaller's, as apt removes a package.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_TOVELIN_PACKAGE_NAME tovelin)
set(CPACK_COMPONENTS_ALL Tovelin)
# Each extension registers itself (cmake/file_manager_extension.cmake); Thunar's
# joins the same way, as tovelin-thunar.
get_property(TOVELIN_EXTENSION_COMPONENTS GLOBAL PROPERTY TOVELIN_EXTENSION_COMPONENTS)
set(TOVELIN_EXTENSION_MODULES "")
foreach(component IN LISTS TOVELIN_EXTENSION_COMPONENTS)
  string(TOUPPER "${component}" upper)
  get_property(package GLOBAL PROPERTY TOVELIN_EXTENSION_${component}_PACKAGE)
  get_property(host GLOBAL PROPERTY TOVELIN_EXTENSION_${component}_HOST_PACKAGE)
  get_property(module GLOBAL PROPERTY TOVELIN_EXTENSION_${component}_MODULE)
  list(APPEND CPACK_COMPONENTS_ALL ${component})
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${upper}_DESCRIPTION
      "Tovelin's extension for ${component}: it tells Tovelin which folder each\n"
      "${component} window shows and which window is in front, and brings the\n"
      "window already showing a folder forward instead of opening another.")
  string(JOIN "" CPACK_DEBIAN_${upper}_DESCRIPTION ${CPACK_DEBIAN_${upper}_DESCRIPTION})
  set(CPACK_DEBIAN_${upper}_PACKAGE_ENHANCES ${host})
  # Its Depends are computed when packing: Tovelin, and the libraries the module uses.
  set(CPACK_DEBIAN_${upper}_PACKAGE_RECOMMENDS "")
  string(APPEND TOVELIN_EXTENSION_MODULES "${upper} ${module}\n")
endforeach()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack's own dependency scan would also give the package maintainer scripts
# that run ldconfig for the module, which is no library on the linker's
# path: the dependencies are computed when packing, by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/package-binaries.txt
     CONTENT "$<TARGET_FILE:tovelin>\n$<TARGET_FILE:tovelin-session>\n")
set(TOVELIN_PACKAGE_BINARIES ${PROJECT_BINARY_DIR}/package-binaries.txt)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/package-extensions.txt CONTENT "${TOVELIN_EXTENSION_MODULES}")
set(TOVELIN_PACKAGE_EXTENSIONS ${PROJECT_BINARY_DIR}/package-extensions.txt)
configure_file(cmake/package_depends.cmake.in ${PROJECT_BINARY_DIR}/package_depends.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package_depends.cmake)
# gapplication runs the desktop actions for launchers that do not activate over D-Bus;
# libxcb1: loaded at run time on X to tell which window is in front.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "nautilus, libglib2.0-bin, libxcb1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
