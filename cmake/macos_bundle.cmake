# Tovelin.app. macOS asks the user whether the program may control Finder,
# and lists it under Privacy & Security, only for a bundle whose Info.plist
# says why it sends Apple events; a bare executable gets -1743 unasked.
set(TOVELIN_INFO_PLIST ${CMAKE_CURRENT_BINARY_DIR}/Info.plist)
configure_file(data/macos/Info.plist.in ${TOVELIN_INFO_PLIST} @ONLY)
set_target_properties(tovelin PROPERTIES
  MACOSX_BUNDLE ON
  OUTPUT_NAME Tovelin
  MACOSX_BUNDLE_INFO_PLIST ${TOVELIN_INFO_PLIST}
  # Installing then copies the program as it was signed, untouched.
  BUILD_WITH_INSTALL_RPATH ON)
foreach(language IN ITEMS en zh-Hans)
  set(strings data/macos/${language}.lproj/InfoPlist.strings)
  target_sources(tovelin PRIVATE ${strings})
  set_source_files_properties(${strings} PROPERTIES MACOSX_PACKAGE_LOCATION Resources/${language}.lproj)
endforeach()

set(icon_svg ${PROJECT_SOURCE_DIR}/data/icons/io.github.tovelin.Tovelin.svg)
find_program(TOVELIN_RSVG_CONVERT rsvg-convert)
find_program(TOVELIN_ICONUTIL iconutil)
if(EXISTS ${icon_svg} AND TOVELIN_RSVG_CONVERT AND TOVELIN_ICONUTIL)
  set(icns ${CMAKE_CURRENT_BINARY_DIR}/Tovelin.icns)
  add_custom_command(OUTPUT ${icns}
    COMMAND ${PROJECT_SOURCE_DIR}/data/macos/make-icns.sh ${TOVELIN_RSVG_CONVERT} ${TOVELIN_ICONUTIL} ${icon_svg}
            ${icns}
    DEPENDS ${icon_svg} data/macos/make-icns.sh
    VERBATIM)
  target_sources(tovelin PRIVATE ${icns})
  set_source_files_properties(${icns} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
else()
  message(STATUS "Tovelin.app keeps the generic icon: its icon needs ${icon_svg}, rsvg-convert and iconutil")
endif()

# macOS ties the Automation permission to the code signature: an ad-hoc
# signature changes with every build, and the user is asked again.
set(TOVELIN_CODESIGN_IDENTITY "-" CACHE STRING "Identity that signs Tovelin.app; - signs ad hoc")

# Signed with a stable identity, the app runs under the hardened runtime,
# whose library validation refuses any library signed by no one or by
# another team, as a package manager's are: take utf8proc's archive instead.
# Whatever is linked must hold every architecture built for.
find_library(TOVELIN_UTF8PROC_ARCHIVE NAMES libutf8proc.a HINTS ${UTF8PROC_LIBRARY_DIRS} NO_DEFAULT_PATH
             DOC "utf8proc's static archive, linked into Tovelin.app")
if(CMAKE_OSX_ARCHITECTURES)
  set(architectures "${CMAKE_OSX_ARCHITECTURES}")
else()
  set(architectures ${CMAKE_SYSTEM_PROCESSOR})
endif()
string(REPLACE ";" " and " architecture_names "${architectures}")
string(CONCAT utf8proc_fix
  "Build utf8proc from its source release as a static library for ${architecture_names}, install it into a "
  "folder of its own, and configure Tovelin afresh with that archive:\n"
  "  cmake -S utf8proc-VERSION -B utf8proc-build -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF "
  "-DCMAKE_OSX_ARCHITECTURES=\"${architectures}\" -DCMAKE_OSX_DEPLOYMENT_TARGET=${CMAKE_OSX_DEPLOYMENT_TARGET}\n"
  "  cmake --build utf8proc-build && cmake --install utf8proc-build --prefix \"$HOME/tovelin-deps\"\n"
  "  cmake --fresh --preset ... -DTOVELIN_UTF8PROC_ARCHIVE=\"$HOME/tovelin-deps/lib/libutf8proc.a\" "
  "(and the other options given this time)")
if(TOVELIN_UTF8PROC_ARCHIVE)
  set_property(TARGET PkgConfig::UTF8PROC PROPERTY INTERFACE_LINK_LIBRARIES ${TOVELIN_UTF8PROC_ARCHIVE})
  set(utf8proc_linked ${TOVELIN_UTF8PROC_ARCHIVE})
elseif(NOT TOVELIN_CODESIGN_IDENTITY STREQUAL "-")
  message(FATAL_ERROR "No libutf8proc.a beside ${UTF8PROC_LINK_LIBRARIES}: signed with an identity, Tovelin.app "
                      "would be refused that library at launch.\n${utf8proc_fix}")
else()
  list(GET UTF8PROC_LINK_LIBRARIES 0 utf8proc_linked)
endif()
if(CMAKE_OSX_ARCHITECTURES)
  find_program(TOVELIN_LIPO lipo REQUIRED)
  execute_process(COMMAND ${TOVELIN_LIPO} ${utf8proc_linked} -verify_arch ${CMAKE_OSX_ARCHITECTURES}
                  RESULT_VARIABLE architectures_missing OUTPUT_QUIET ERROR_QUIET)
  if(NOT architectures_missing EQUAL 0)
    message(FATAL_ERROR "${utf8proc_linked} is not built for each of ${architecture_names}.\n${utf8proc_fix}")
  endif()
endif()

if(TOVELIN_CODESIGN_IDENTITY STREQUAL "-")
  # No hardened runtime: its library validation would refuse every library
  # from outside the system (a sanitizer's runtime too), and an ad-hoc build
  # is never notarised.
  set(signing --sign -)
else()
  # Notarisation asks for both the hardened runtime and a secure timestamp.
  set(signing --sign ${TOVELIN_CODESIGN_IDENTITY} --options runtime --timestamp)
endif()
# The signature seals the program and every file of the bundle, so it is
# made again whenever any of them changes, not only when the program links:
# an edited InfoPlist.strings, icon or Info.plist alone would break the seal.
set(bundle_inputs ${TOVELIN_INFO_PLIST} ${PROJECT_SOURCE_DIR}/data/macos/Tovelin.entitlements)
get_target_property(bundle_sources tovelin SOURCES)
foreach(source IN LISTS bundle_sources)
  get_source_file_property(location ${source} MACOSX_PACKAGE_LOCATION)
  if(location)
    list(APPEND bundle_inputs ${source})
  endif()
endforeach()
set(signature ${CMAKE_CURRENT_BINARY_DIR}/Tovelin.app.signature)
add_custom_command(OUTPUT ${signature}
  COMMAND codesign --force ${signing} --entitlements ${PROJECT_SOURCE_DIR}/data/macos/Tovelin.entitlements
          $<TARGET_BUNDLE_DIR:tovelin>
  COMMAND ${CMAKE_COMMAND} -E touch ${signature}
  DEPENDS tovelin ${bundle_inputs}
  VERBATIM)
add_custom_target(tovelin_signature ALL DEPENDS ${signature})
