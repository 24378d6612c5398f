// A fresh folder under /tmp made the working directory for one test, as the game's folder is
// for the tool: relative paths such as scripts\Pexaro\Tracks land in it. Leave() returns to the
// previous working directory and removes the folder.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace pexaro::testing {

class ScratchWorkingDir {
  public:
    // Makes /tmp/<prefix>-XXXXXX and enters it; false when either fails.
    bool Enter(const char* prefix) {
        previous_ = std::filesystem::current_path();
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) return false;
        path_ = pattern;
        std::error_code ec;
        std::filesystem::current_path(path_, ec);
        return !ec;
    }
    void Leave() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
        path_.clear();
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path previous_, path_;
};

}  // namespace pexaro::testing
