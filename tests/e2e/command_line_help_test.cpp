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

TEST(CommandLineHelp, HelpAndVersionPrintAndEndWithoutTakingTheBusName) {
    const test::TemporaryDirectory root;
    const SessionBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    BusClient client{bus.address()};
    ASSERT_TRUE(client.connected());
    const auto environment = Environment::isolated(root.path())
                                 .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
                                 .set("DISPLAY", ":404")
                                 .set("TVL_DATA_DIR", root / "data");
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
        EXPECT_TRUE(waitFor([&] {
            named = named || client.hasOwner("io.github.tovelin.Tovelin");
            return !tovelin.running();
        }, 10s));
        EXPECT_FALSE(named);
        EXPECT_EQ(tovelin.waitForExit(0s), std::optional{0});
        const auto out = tovelin.standardOutput();
        EXPECT_EQ(out.substr(0, out.find('\n')), row.firstLine);
        EXPECT_TRUE(out.ends_with("\n"));
        EXPECT_EQ(tovelin.standardError(), "");
    }
    EXPECT_FALSE(std::filesystem::exists(root / "data")) << "nothing saved";
}

}  // namespace
}  // namespace tvl::e2e
