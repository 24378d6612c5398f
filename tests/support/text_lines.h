// Text split into its lines, CR LF and LF alike, for tests that read files line by line.
#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace pexaro::testing {

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace pexaro::testing
