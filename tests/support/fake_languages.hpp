#pragma once

#include <string>
#include <vector>

#include "platform/preferred_languages.hpp"

namespace tvl::test {

class FakeLanguages final : public PreferredLanguages {
public:
    FakeLanguages() = default;
    explicit FakeLanguages(std::vector<std::string> tags) : tags{std::move(tags)} {}
    std::vector<std::string> preferredLanguages() const override { return tags; }
    std::vector<std::string> tags;
};

}  // namespace tvl::test
