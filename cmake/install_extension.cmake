# Install time: puts a file manager's module where it is read, and says where.
# The file manager reads only its own folder under /usr; any other prefix gets
# the module under its own tree, with the way to enable it from there.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(folder "${TOVELIN_EXTENSION_SYSTEM_FOLDER}")
else()
  set(folder "${CMAKE_INSTALL_PREFIX}/${TOVELIN_EXTENSION_OWN_FOLDER}")
endif()
# Copied as a file, so the manifest the uninstaller reads lists it.
file(INSTALL DESTINATION "${folder}" TYPE SHARED_LIBRARY FILES "${TOVELIN_EXTENSION_MODULE}")
cmake_path(GET TOVELIN_EXTENSION_MODULE FILENAME name)
if(CMAKE_INSTALL_DO_STRIP AND TOVELIN_STRIP)
  execute_process(COMMAND "${TOVELIN_STRIP}" --strip-unneeded --remove-section=.comment "$ENV{DESTDIR}${folder}/${name}"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "Installed the ${TOVELIN_EXTENSION_FILE_MANAGER} extension into ${folder}; "
                 "it is loaded once ${TOVELIN_EXTENSION_FILE_MANAGER} is restarted.")
else()
  string(REPLACE "@FOLDER@" "${folder}" enable "${TOVELIN_EXTENSION_ENABLE_OTHERWISE}")
  string(REPLACE "@SYSTEM_FOLDER@" "${TOVELIN_EXTENSION_SYSTEM_FOLDER}" enable "${enable}")
  string(REPLACE "@MODULE@" "${name}" enable "${enable}")
  message(STATUS "Installed the ${TOVELIN_EXTENSION_FILE_MANAGER} extension into ${folder}, which "
                 "${TOVELIN_EXTENSION_FILE_MANAGER} does not read by itself: ${enable}")
endif()
