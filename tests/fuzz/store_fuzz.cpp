// Whatever bytes a last-folder file holds: what load makes of them, and the
// save and load round trip of that and of the bytes themselves as a path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "posix/posix_file_system.hpp"
#include "store/last_folder_store.hpp"
#include "support/fake_process.hpp"
#include "support/file_contents.hpp"
#include "text/trimming.hpp"
#include "text/utf8.hpp"

namespace {

namespace fs = std::filesystem;
using tvl::test::contentsOf;

// In memory where the system has it, so a save's flush costs nothing; gone
// when the run ends.
class DataDirectory {
public:
    DataDirectory() {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path{"/dev/shm"} : fs::temp_directory_path();
        std::string pattern = (base / "tvl-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
    }
    ~DataDirectory() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

void expectOnlyTheFile(const fs::path& directory) {
    for (const auto& entry : fs::directory_iterator{directory}) {
        if (entry.path().filename() != "last-folder.txt") std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DataDirectory directory;
    const std::string bytes{reinterpret_cast<const char*>(data), size};
    const fs::path file = directory.root / "last-folder.txt";
    std::ofstream{file, std::ios::binary | std::ios::trunc} << bytes;

    tvl::PosixFileSystem files;
    tvl::test::FakeProcess process;
    process.environment["TVL_DATA_DIR"] = directory.root.string();
    tvl::LastFolderStore store{files, process};

    const auto loaded = store.load();
    if (loaded) {
        if (loaded->empty() || *loaded != tvl::trimmed(bytes) || !tvl::isValidUtf8(*loaded) ||
            loaded->find('\0') != std::string::npos) {
            std::abort();
        }
        if (!store.save(*loaded) || store.load() != loaded || contentsOf(file) != *loaded + "\n") std::abort();
        expectOnlyTheFile(directory.root);
    }

    const auto before = contentsOf(file);
    const auto path = tvl::trimmed(bytes);
    if (store.save(bytes)) {
        if (store.load() != path || contentsOf(file) != path + "\n") std::abort();
        expectOnlyTheFile(directory.root);
    } else {
        // Refused only what load could not hand back, and changed nothing.
        if (!path.empty() && tvl::isValidUtf8(path) && path.find('\0') == std::string::npos && path.size() < 65535) {
            std::abort();
        }
        if (contentsOf(file) != before) std::abort();
    }
    return 0;
}
