# Install time, before anything is copied: the Exec value of the D-Bus service
# file for the program installed under CMAKE_INSTALL_PREFIX, in
# TOVELIN_SERVICE_EXEC (TOVELIN_BINDIR is the configured bindir).
#
# dbus-daemon reads the file as a key file, where a backslash escapes, and then
# splits Exec as a shell would. So a path of plain characters stands as it is;
# any other is single-quoted (a ' as '\''), and every backslash then doubled.
# A control character cannot be written there at all: such a prefix is refused.
set(program "${TOVELIN_BINDIR}")
if(NOT IS_ABSOLUTE "${program}")
  set(program "${CMAKE_INSTALL_PREFIX}/${program}")
endif()
string(APPEND program "/tovelin")

foreach(code RANGE 1 31)
  list(APPEND control_codes ${code})
endforeach()
foreach(code IN LISTS control_codes ITEMS 127)
  string(ASCII ${code} character)
  string(FIND "${program}" "${character}" position)
  if(position GREATER -1)
    message(FATAL_ERROR
      "Tovelin cannot be installed under the prefix \"${CMAKE_INSTALL_PREFIX}\": its path holds a control "
      "character (character code ${code}), which D-Bus cannot start a program from. Nothing was installed; "
      "choose a prefix without one.")
  endif()
endforeach()

# CMake's own install steps take a ; in a path for a list separator and a
# backslash for an escape, and would fail part-way through the copying.
foreach(character IN ITEMS ";" "\\")
  string(FIND "${CMAKE_INSTALL_PREFIX}" "${character}" position)
  if(position GREATER -1)
    message(FATAL_ERROR
      "Tovelin cannot be installed under the prefix \"${CMAKE_INSTALL_PREFIX}\": its path holds a \"${character}\", "
      "which CMake cannot install to. Nothing was installed; choose a prefix without one.")
  endif()
endforeach()

if(program MATCHES "^[A-Za-z0-9/._+-]+$")
  set(TOVELIN_SERVICE_EXEC "${program}")
else()
  string(REPLACE "'" "'\\''" quoted "${program}")
  string(REPLACE "\\" "\\\\" TOVELIN_SERVICE_EXEC "'${quoted}'")
endif()
