#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/programs.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/wait.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

// What the dynamic loader loaded into the runs whose reports start with `prefix`.
std::string loadedLibraries(const std::string& prefix) {
    std::string loaded;
    const auto folder = std::filesystem::path{prefix}.parent_path();
    for (const auto& entry : std::filesystem::directory_iterator{folder}) {
        if (entry.path().string().starts_with(prefix)) loaded += readFile(entry.path().string());
    }
    return loaded;
}

TEST(CommandLineHelp, HelpAndVersionPrintAndEndWithoutTakingTheBusNameOrLoadingGlib) {
    const test::TemporaryDirectory root;
    const SessionBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    BusClient client{bus.address()};
    ASSERT_TRUE(client.connected());
    const auto environment = Environment::isolated(root.path())
                                 .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
                                 .set("DISPLAY", ":404")
                                 .set("TVL_DATA_DIR", root / "data")
                                 // The loader reports each library it loads, to files of its own.
                                 .set("LD_DEBUG", "files")
                                 .set("LD_DEBUG_OUTPUT", root / "loader");
    struct Row {
        std::vector<std::string> options;
        std::string firstLine;
    };
    const Row rows[] = {
        {{"--help"}, "Usage: tovelin [--help | --version | --self-test | --probe-finder]"},
        {{"--version"}, std::string{"tovelin "} + TOVELIN_PROJECT_VERSION},
        {{"--version", "--help"}, "Usage: tovelin [--help | --version | --self-test | --probe-finder]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options.front() + " " + row.options.back());
        std::vector<std::string> arguments{kTovelinProgram};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        ChildProcess tovelin{{.arguments = arguments, .environment = environment, .passAsFd3 = -1}};
        // Polled while it runs: a name taken and let go at once would pass a look afterwards.
        bool named = false;
        EXPECT_TRUE(waitFor(
            [&] {
                named = named || client.hasOwner(kProgramName);
                return !tovelin.running();
            },
            10s));
        EXPECT_FALSE(named);
        EXPECT_EQ(tovelin.waitForExit(0s), std::optional{0});
        const auto out = tovelin.standardOutput();
        EXPECT_EQ(out.substr(0, out.find('\n')), row.firstLine);
        EXPECT_TRUE(out.ends_with("\n"));
        EXPECT_EQ(tovelin.standardError(), "");
    }
    EXPECT_FALSE(std::filesystem::exists(root / "data")) << "nothing saved";
    const auto loaded = loadedLibraries(root / "loader");
    EXPECT_NE(loaded.find("libc.so"), std::string::npos) << "the loader reported nothing";
    EXPECT_EQ(loaded.find("tovelin-session.so"), std::string::npos);
    EXPECT_EQ(loaded.find("libglib-2.0"), std::string::npos);
}

}  // namespace
}  // namespace tvl::e2e
