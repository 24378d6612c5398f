# nlohmann-json, header-only, from the host's package (nlohmann-json3-dev). Every build, the
# cross builds included, sees only that one folder: it is staged under the build tree as
# <stage>/nlohmann, so `#include "nlohmann/json.hpp"` resolves without putting the rest of the
# host's /usr/include in front of a cross compiler's own headers.
set(NLOHMANN_JSON_HEADERS "/usr/include/nlohmann" CACHE PATH "Folder holding nlohmann/json.hpp's headers")
if(NOT EXISTS "${NLOHMANN_JSON_HEADERS}/json.hpp")
  message(FATAL_ERROR "nlohmann-json not found at ${NLOHMANN_JSON_HEADERS}: run tools/setup.sh")
endif()
set(PEXARO_JSON_STAGE "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${PEXARO_JSON_STAGE}")
file(CREATE_LINK "${NLOHMANN_JSON_HEADERS}" "${PEXARO_JSON_STAGE}/nlohmann" SYMBOLIC)

function(pexaro_use_json target)
  target_include_directories(${target} SYSTEM PRIVATE "${PEXARO_JSON_STAGE}")
endfunction()
