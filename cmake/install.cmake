# What `cmake --install` puts where: the program (the bundle on macOS) and,
# on Linux, the desktop file, the icons, the D-Bus service file, the
# documents and, last, the uninstaller.
install(TARGETS tovelin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} BUNDLE DESTINATION Applications)
if(NOT APPLE)
  # A stripped install (the package's) also drops the compilers' notes, which
  # nothing reads at run time.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(file [[${CMAKE_INSTALL_BINDIR}/tovelin]] [[${CMAKE_INSTALL_LIBDIR}/tovelin/tovelin-session.so]])
        execute_process(COMMAND [[${CMAKE_OBJCOPY}]] --remove-section=.comment
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\" COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()
  ")
  # The desktop starts one instance through D-Bus activation and re-activates it.
  install(FILES data/io.github.tovelin.Tovelin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/icons/io.github.tovelin.Tovelin.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES data/icons/io.github.tovelin.Tovelin-symbolic.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)
  install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tovelin)
  # The service file names the installed program, so it is written when
  # installing, from the prefix given then (`cmake --install --prefix`, or the
  # package's), not the one configured; TOVELIN_SERVICE_EXEC comes from the
  # first install step.
  install(CODE "
    # One file per destination: installs into two places may run at once.
    string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(service \"${PROJECT_BINARY_DIR}/install-time/\${destination}/io.github.tovelin.Tovelin.service\")
    configure_file([[${PROJECT_SOURCE_DIR}/data/io.github.tovelin.Tovelin.service]] \"\${service}\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\" TYPE FILE
         FILES \"\${service}\")
  ")

  # Debian wants these compressed, without a time stamp, at the highest level.
  find_program(TOVELIN_GZIP gzip REQUIRED)
  configure_file(data/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
  configure_file(data/tovelin.1 ${PROJECT_BINARY_DIR}/tovelin.1 @ONLY)
  foreach(document changelog tovelin.1)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${document}.gz
                       COMMAND ${TOVELIN_GZIP} -9nkf ${PROJECT_BINARY_DIR}/${document}
                       DEPENDS ${PROJECT_BINARY_DIR}/${document})
  endforeach()
  add_custom_target(tovelin_documents ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_BINARY_DIR}/tovelin.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tovelin)
  install(FILES ${PROJECT_BINARY_DIR}/tovelin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# `cmake --install` ends by listing what it put in the tree, for the
# uninstaller it puts beside the module, which finds the tree's top from where
# it lies, so a moved tree still uninstalls.
if(NOT APPLE AND NOT IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  file(RELATIVE_PATH TOVELIN_UNINSTALL_TOP "/top/${CMAKE_INSTALL_LIBDIR}/tovelin" "/top")
  configure_file(cmake/uninstall.in ${PROJECT_BINARY_DIR}/uninstall @ONLY)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/uninstall DESTINATION ${CMAKE_INSTALL_LIBDIR}/tovelin COMPONENT Uninstall)
  install(CODE "
    set(TOVELIN_LIBDIR [[${CMAKE_INSTALL_LIBDIR}]])
    include([[${PROJECT_SOURCE_DIR}/cmake/write_installed_files.cmake]])
  " COMPONENT Uninstall)
endif()
