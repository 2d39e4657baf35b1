# The core's include root: links to its own folders and to the platform
# interfaces, and nothing else. A core file that includes a platform layer's
# header ("platform/linux/...", "platform/macos/...", "platform/posix/...")
# finds no such file and the build stops; the layers, the program and the
# tests add src/ itself.
set(TOVELIN_CORE_FOLDERS app return store finder l10n diag text)
set(TOVELIN_PLATFORM_INTERFACES
  activation_token.hpp alert.hpp application.hpp clock.hpp command_origin.hpp dispatch.hpp file_location.hpp
  file_system.hpp front_folder.hpp menu.hpp platform.hpp preferred_languages.hpp process.hpp services.hpp workspace.hpp)

set(TOVELIN_CORE_INCLUDE_DIR ${PROJECT_BINARY_DIR}/core-include)
# Links only, each removed as a link (never followed): an interface taken off
# the list leaves no link behind.
file(GLOB stale_links ${TOVELIN_CORE_INCLUDE_DIR}/platform/*)
if(stale_links)
  file(REMOVE ${stale_links})
endif()
file(MAKE_DIRECTORY ${TOVELIN_CORE_INCLUDE_DIR}/platform)
foreach(folder IN LISTS TOVELIN_CORE_FOLDERS)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${TOVELIN_CORE_INCLUDE_DIR}/${folder} SYMBOLIC)
endforeach()
foreach(header IN LISTS TOVELIN_PLATFORM_INTERFACES)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/platform/${header} ${TOVELIN_CORE_INCLUDE_DIR}/platform/${header}
       SYMBOLIC)
endforeach()
