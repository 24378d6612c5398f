// The tool's name and version as every caption shows it; the number comes from the build.
#pragma once

#ifndef PEXARO_VERSION
#error "PEXARO_VERSION is set by the build (the project version)"
#endif

namespace pexaro {

inline constexpr const char* kToolTitle = "Pexaro v" PEXARO_VERSION;

}  // namespace pexaro
