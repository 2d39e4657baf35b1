#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/preferred_languages.hpp"

namespace tvl {

// An environment variable's value by name; absent when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// A locale name as a language tag: "zh_CN.UTF-8" is "zh-CN" (codeset and
// modifier dropped, "_" made "-"); "C" and "POSIX" are "en". Empty for a
// name that names no language (".UTF-8", "@euro").
std::string languageTagForLocale(std::string_view locale);

// gettext's order: LANGUAGE as a colon list, unless the locale (the first of
// LC_ALL, LC_MESSAGES, LANG that names a language) is "C" or "POSIX"; else
// that locale; nothing set gives an empty list.
std::vector<std::string> languagesFromLocaleEnvironment(const EnvironmentLookup& environment);

// The preferred languages of the process's own environment, read at each call.
class LocaleLanguages final : public PreferredLanguages {
public:
    std::vector<std::string> preferredLanguages() const override;
};

}  // namespace tvl
