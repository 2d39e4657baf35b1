#pragma once

#include <string_view>

namespace tvl {

struct TextPair {
    std::string_view chinese;
    std::string_view english;
};

// Every text a user sees, as one table per kind of file manager.
struct TextTable {
    TextPair openLastFolderTitle;
    TextPair newWindowTitle;
    TextPair quitTitle;
    TextPair permissionMessage;
    TextPair permissionInformative;
    TextPair permissionButton;
    // Where the last folder is kept when TVL_DATA_DIR is not set, as --help
    // names it: a diagnostic text, the same in every language.
    std::string_view dataFolder;
};

inline constexpr TextPair kOpenLastFolderTitle{"打开上次的文件夹", "Open Last Folder"};
inline constexpr TextPair kQuitTitle{"退出Tovelin", "Quit Tovelin"};
inline constexpr TextPair kPermissionButton{"好", "OK"};

// Where the file manager is Finder and the permission one of macOS's settings.
inline constexpr TextTable kFinderTexts{
    .openLastFolderTitle = kOpenLastFolderTitle,
    .newWindowTitle = {"打开新访达窗口", "New Finder Window"},
    .quitTitle = kQuitTitle,
    .permissionMessage = {"需要允许「Tovelin」访问访达", "Allow Tovelin to control Finder"},
    .permissionInformative =
        {"请在「系统设置 → 隐私与安全性 → 自动化」里允许「Tovelin」控制「访达」，之后就能记住上次打开的文件夹。"
         "当前先为你打开一个新的访达窗口。",
         "Turn on Tovelin under System Settings → Privacy & Security → Automation so it can remember your last "
         "Finder folder. For now a new Finder window will open."},
    .permissionButton = kPermissionButton,
    .dataFolder = "~/Library/Application Support/Tovelin",
};

// Where the file manager answers over the session bus, and a sandbox or a bus
// policy is what refuses the program its windows.
inline constexpr TextTable kFileManagerTexts{
    .openLastFolderTitle = kOpenLastFolderTitle,
    .newWindowTitle = {"打开新的文件管理器窗口", "New File Manager Window"},
    .quitTitle = kQuitTitle,
    .permissionMessage = {"需要允许「Tovelin」读取文件管理器的窗口",
                          "Allow Tovelin to see your file manager's folders"},
    .permissionInformative =
        {"文件管理器拒绝告诉「Tovelin」它正在显示的文件夹，因此无法记住上次打开的文件夹。"
         "这通常是沙盒或会话总线策略所致：请允许「Tovelin」访问 org.freedesktop.FileManager1。"
         "现在先为你打开主文件夹。",
         "The file manager refused to tell Tovelin which folders it shows, so Tovelin cannot remember your last "
         "folder. A sandbox or a session-bus policy usually causes this: allow Tovelin to talk to "
         "org.freedesktop.FileManager1. For now Tovelin opens your home folder."},
    .permissionButton = kPermissionButton,
    .dataFolder = "$XDG_DATA_HOME/Tovelin (~/.local/share/Tovelin)",
};

// The texts of this build: each platform's build links the one file that
// chooses its table (finder_text_table.cpp, file_manager_text_table.cpp).
extern const TextTable& kTexts;

}  // namespace tvl
