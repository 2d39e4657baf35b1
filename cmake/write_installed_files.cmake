# Install time, after everything else: lists the files this install put in its
# tree, relative to the tree's top, in the file the uninstaller beside it
# reads (TOVELIN_LIBDIR is the configured libdir). A file outside the tree is
# listed as it is, and the uninstaller refuses it.
set(top "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(list_file "${top}/${TOVELIN_LIBDIR}/tovelin/installed-files")
set(files ${CMAKE_INSTALL_MANIFEST_FILES} "${list_file}")
list(REMOVE_DUPLICATES files)
set(text "")
foreach(file IN LISTS files)
  cmake_path(IS_PREFIX top "${file}" NORMALIZE inside)
  if(inside)
    file(RELATIVE_PATH file "${top}" "${file}")
  endif()
  string(APPEND text "${file}\n")
endforeach()
message(STATUS "Installing: ${list_file}")
file(WRITE "${list_file}" "${text}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${list_file}")
