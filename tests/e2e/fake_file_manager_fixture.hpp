#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/environment.hpp"
#include "e2e/fake_file_manager_process.hpp"
#include "e2e/session_bus.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

// A private session bus with the fake file manager on it, and a folder for the test's files.
class FakeFileManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        ASSERT_TRUE(fake.ready()) << fake.process().standardError();
    }

    std::string folder(const std::string& name) {
        const std::string path = root / name;
        std::filesystem::create_directories(path);
        return path;
    }

    test::TemporaryDirectory root;
    SessionBus bus;
    // The same home folder as the program started beside it.
    FakeFileManagerProcess fake{bus, "", Environment::isolated(root.path()).value("HOME")};
};

}  // namespace tvl::e2e
