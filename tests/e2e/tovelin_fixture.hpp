#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/fake_file_manager_fixture.hpp"
#include "e2e/programs.hpp"
#include "e2e/wait.hpp"

namespace tvl::e2e {

// Triggers of one kind, and each command, closer together than this count once.
inline constexpr auto kDebounceInterval = 900ms;
// Comfortably more than the debounce, measured from a moment after the
// accepted trigger, so the next trigger is surely accepted.
inline constexpr auto kPastDebounce = 950ms;
// The tracking timer's interval.
inline constexpr auto kTick = 2s;

// The real program beside the fake file manager on a private bus, with a data
// folder of its own; every program started is stopped at the end and must
// have written nothing.
class TovelinFixture : public FakeFileManagerFixture {
protected:
    void SetUp() override {
        FakeFileManagerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(client.connected());
        // The user's default folder handler opens nothing, unless a test
        // chooses another: a program that falls back to it never starts the
        // machine's own file manager.
        const std::string home = environment().value("HOME");
        std::filesystem::create_directories(home + "/.local/share/applications");
        std::filesystem::create_directories(home + "/.config");
        std::ofstream{home + "/.local/share/applications/tvl-no-folder-handler.desktop"}
            << "[Desktop Entry]\nType=Application\nName=No folder handler\nExec=true %u\n"
               "MimeType=inode/directory;\nNoDisplay=true\n";
        std::ofstream{home + "/.config/mimeapps.list"}
            << "[Default Applications]\ninode/directory=tvl-no-folder-handler.desktop\n";
    }

    void TearDown() override {
        for (auto& tovelin : started) {
            tovelin->terminate(5s);
            EXPECT_EQ(tovelin->standardOutput(), "");
            EXPECT_EQ(tovelin->standardError(), "");
        }
    }

    Environment environment() const {
        return Environment::isolated(root.path())
            .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
            .set("TVL_DATA_DIR", data());
    }

    std::string data() const { return root / "data"; }
    std::string lastFolderFile() const { return data() + "/last-folder.txt"; }
    std::optional<std::string> saved() const {
        if (!std::filesystem::exists(lastFolderFile())) return std::nullopt;
        return readFile(lastFolderFile());
    }
    void remember(const std::string& path) {
        std::filesystem::create_directories(data());
        std::ofstream{lastFolderFile()} << path << "\n";
    }

    ChildProcess& start(std::vector<std::string> options = {}) { return start(environment(), std::move(options)); }
    ChildProcess& start(Environment with, std::vector<std::string> options = {}) {
        std::vector<std::string> arguments{kTovelinProgram};
        arguments.insert(arguments.end(), options.begin(), options.end());
        started.push_back(std::make_unique<ChildProcess>(
            ChildProcess::Options{.arguments = std::move(arguments), .environment = std::move(with), .passAsFd3 = -1}));
        return *started.back();
    }

    // The folders the fake was asked to show, as paths.
    std::vector<std::string> shownFolders() const {
        std::vector<std::string> folders;
        for (const auto& uri : fake.shownUris()) folders.push_back(pathFromUri(uri));
        return folders;
    }
    bool waitForShown(std::size_t count, std::chrono::milliseconds timeout = 10s) const {
        return waitFor([&] { return fake.shownUris().size() >= count; }, timeout);
    }

    BusClient client{bus.address()};
    std::vector<std::unique_ptr<ChildProcess>> started;
};

}  // namespace tvl::e2e
