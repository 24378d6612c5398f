# The top entry of CHANGELOG.md ("## [1.2] - 2026-01-31") must name the version
# being built, so that no release goes out without its entry. Included by the top-level
# CMakeLists.txt; also runs on its own for the release check:
#   cmake -DCHANGELOG=path -DVERSION=1.2 -P cmake/changelog.cmake
function(pexaro_check_changelog changelog version)
  if(NOT EXISTS "${changelog}")
    message(FATAL_ERROR "${changelog} is missing: its top entry must name version ${version}")
  endif()
  file(STRINGS "${changelog}" headings REGEX "^## ")
  list(LENGTH headings count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${changelog} has no entry (a line starting \"## \"): add one for version ${version}")
  endif()
  list(GET headings 0 top)
  # The date is the release's: tools/release.py stamps every file in the zip with it.
  if(NOT top MATCHES "^## \\[?([0-9]+(\\.[0-9]+)*)\\]? +- +[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] *$")
    message(FATAL_ERROR "${changelog}: the top entry \"${top}\" is not \"## [${version}] - YYYY-MM-DD\"")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL version)
    message(FATAL_ERROR "${changelog}: the top entry names ${CMAKE_MATCH_1}, the project version is ${version}: "
                        "add an entry for ${version} at the top")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  pexaro_check_changelog("${CHANGELOG}" "${VERSION}")
endif()
