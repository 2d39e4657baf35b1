#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tvl::test {

// A fresh folder under the system's temporary folder (or under `parent`),
// removed with everything in it.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
        std::string pattern = (parent / "tvl-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) root = pattern;
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(root, ignored);
    }

    const std::string& path() const { return root; }
    std::string operator/(const std::string& child) const { return root + "/" + child; }

private:
    std::string root;
};

}  // namespace tvl::test
