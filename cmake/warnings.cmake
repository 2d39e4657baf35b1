# The warnings every target of ours builds with, as one interface target,
# tovelin_warnings, that each links privately: C++ files get the full set, C files its C part,
# Objective-C++ files the set AppKit's own headers build under.
#
# Each compiler gets only the options it knows: with -Werror, an unknown
# warning option stops the build before it reaches any file. The lists stay
# variables too, for the checks that compile the macOS layer outside the build.
set(TOVELIN_COMMON_WARNINGS -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
    -Wimplicit-fallthrough -Wcast-qual -Wformat=2)
# GCC 12 reports impossible overlaps inside std::string once it inlines at -O2 and above.
set(TOVELIN_GCC_WARNINGS -Wshadow=local $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
set(TOVELIN_CLANG_WARNINGS -Wshadow)
# C: the file-manager extensions; the C++-only warnings left out.
set(TOVELIN_C_WARNINGS -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wimplicit-fallthrough -Wcast-qual
    -Wformat=2 -Wshadow -Wstrict-prototypes -Wmissing-prototypes)
# AppKit's own headers do not build under the core's strictest flags.
set(TOVELIN_OBJCXX_WARNINGS -Wall -Wextra)
set(TOVELIN_WARNINGS ${TOVELIN_COMMON_WARNINGS})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TOVELIN_WARNINGS ${TOVELIN_GCC_WARNINGS})
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND TOVELIN_WARNINGS ${TOVELIN_CLANG_WARNINGS})
endif()
if(TOVELIN_WARNINGS_AS_ERRORS)
  list(APPEND TOVELIN_WARNINGS -Werror)
  list(APPEND TOVELIN_OBJCXX_WARNINGS -Werror)
  list(APPEND TOVELIN_C_WARNINGS -Werror)
endif()

add_library(tovelin_warnings INTERFACE)
target_compile_options(tovelin_warnings INTERFACE
  "$<$<COMPILE_LANGUAGE:CXX>:${TOVELIN_WARNINGS}>"
  "$<$<COMPILE_LANGUAGE:C>:${TOVELIN_C_WARNINGS}>"
  "$<$<COMPILE_LANGUAGE:OBJCXX>:${TOVELIN_OBJCXX_WARNINGS}>")
