#pragma once

#include <string_view>

namespace tvl {

struct TextPair {
    std::string_view chinese;
    std::string_view english;
};

inline constexpr TextPair kOpenLastFolderTitle{"打开上次的文件夹", "Open Last Folder"};
inline constexpr TextPair kNewFinderWindowTitle{"打开新访达窗口", "New Finder Window"};
inline constexpr TextPair kQuitTitle{"退出Tovelin", "Quit Tovelin"};
inline constexpr TextPair kPermissionMessage{"需要允许「Tovelin」访问访达", "Allow Tovelin to control Finder"};
inline constexpr TextPair kPermissionInformative{
    "请在「系统设置 → 隐私与安全性 → 自动化」里允许「Tovelin」控制「访达」，之后就能记住上次打开的文件夹。"
    "当前先为你打开一个新的访达窗口。",
    "Turn on Tovelin under System Settings → Privacy & Security → Automation so it can remember your last "
    "Finder folder. For now a new Finder window will open."};
inline constexpr TextPair kPermissionButton{"好", "OK"};

}  // namespace tvl
