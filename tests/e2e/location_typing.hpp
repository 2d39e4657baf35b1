#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "e2e/environment.hpp"

namespace tvl::e2e {

// Takes the active window of the environment's display to `path` by keys,
// as a user would: ctrl+L, the path, Return. A busy file manager may take
// the keys before its location bar has the focus: typed again, once, when
// `arrived` does not hold within `patience`. Answers whether it arrived.
bool typeLocation(const Environment& environment, const std::string& path, const std::function<bool()>& arrived,
                  std::chrono::milliseconds patience);

}  // namespace tvl::e2e
