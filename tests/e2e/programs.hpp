#pragma once

namespace tvl::e2e {

// Set by the build, so the tests run exactly the programs it made.
inline constexpr const char* kTovelinProgram = TOVELIN_PROGRAM_PATH;
inline constexpr const char* kFakeFileManagerProgram = TOVELIN_FAKE_FILE_MANAGER_PATH;

}  // namespace tvl::e2e
