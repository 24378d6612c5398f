// How often the tool logged a line beginning with a given text, for the tests that a failure is
// reported once.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/simulated/simulated_platform.h"

namespace pexaro::testing {

inline long Logged(std::string_view prefix) {
    const auto& lines = platform::Sim().logLines;
    return static_cast<long>(std::count_if(lines.begin(), lines.end(),
                                           [prefix](const std::string& line) { return line.starts_with(prefix); }));
}

}  // namespace pexaro::testing
