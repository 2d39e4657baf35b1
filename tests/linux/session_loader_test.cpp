/*
 * Checks the ordered list of paths that sessionModuleCandidates derives from the program's own
 * path and the configured places. Order matters as much as content, since the vectors are compared
 * element by element.
 */
#include "linux/session/session_loader.hpp"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(SessionLoader, LooksBesideTheProgramThenInItsTreeThenWhereItWasConfigured) {
    struct Row {
        const char* name;
        std::string program;
        // First the library folder relative to a tree, then the full path that comes last in each
        // list.
        SessionModulePlaces places;
        std::vector<std::string> candidates;
    };
    // In the first row the program's folder is /src/build, so the tree is /src and lib/tovelin is
    // looked up below it. In the third, /usr/local joined with lib/tovelin equals the configured
    // path, which is therefore listed once.
    const Row rows[] = {
        {"the build tree, configured for /usr/local",
         "/src/build/tovelin",
         {"lib/tovelin", "/usr/local/lib/tovelin/tovelin-session.so"},
         {"/src/build/tovelin-session.so", "/src/lib/tovelin/tovelin-session.so",
          "/usr/local/lib/tovelin/tovelin-session.so"}},
        {"a tree moved elsewhere, configured with a multiarch library folder",
         "/opt/t/bin/tovelin",
         {"lib/x86_64-linux-gnu/tovelin", "/usr/lib/x86_64-linux-gnu/tovelin/tovelin-session.so"},
         {"/opt/t/bin/tovelin-session.so", "/opt/t/lib/tovelin/tovelin-session.so",
          "/opt/t/lib/x86_64-linux-gnu/tovelin/tovelin-session.so",
          "/usr/lib/x86_64-linux-gnu/tovelin/tovelin-session.so"}},
        {"installed where it was configured: each path once",
         "/usr/local/bin/tovelin",
         {"lib/tovelin", "/usr/local/lib/tovelin/tovelin-session.so"},
         {"/usr/local/bin/tovelin-session.so", "/usr/local/lib/tovelin/tovelin-session.so"}},
        {"the program's own path unknown",
         "",
         {"lib/tovelin", "/usr/local/lib/tovelin/tovelin-session.so"},
         {"/usr/local/lib/tovelin/tovelin-session.so"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sessionModuleCandidates(row.program, row.places), row.candidates);
    }
}

}  // namespace
}  // namespace tvl
