# The release players download: build/win32/release/Pexaro-<version>.zip and its SHA256SUMS
# (tools/release.py), remade whenever a file that goes into it changes. tools/build.sh copies
# them to dist/.
find_program(PEXARO_PYTHON python3 REQUIRED)

# The run-time libraries the static link pulls in; the notices come from their packages.
function(pexaro_runtime_file out name)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "release: ${name} of ${CMAKE_CXX_COMPILER} not found")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
pexaro_runtime_file(PEXARO_LIBSTDCXX libstdc++.a)
pexaro_runtime_file(PEXARO_LIBGCC libgcc.a)
pexaro_runtime_file(PEXARO_LIBMINGW32 libmingw32.a)
pexaro_runtime_file(PEXARO_LIBWINPTHREAD libwinpthread.a)

set(PEXARO_RELEASE_DIR "${CMAKE_BINARY_DIR}/release")
set(PEXARO_RELEASE_ZIP "${PEXARO_RELEASE_DIR}/Pexaro-${PROJECT_VERSION}.zip")
set(release_inputs
  ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/LICENSE
  ${CMAKE_SOURCE_DIR}/resources/HalvexPexaro.ini ${CMAKE_SOURCE_DIR}/resources/Pexaro-README.txt
  ${CMAKE_SOURCE_DIR}/resources/pexaro-track.txt ${CMAKE_SOURCE_DIR}/src/cli/usage.txt
  ${IMGUI_DIR}/LICENSE.txt ${IMGUI_DIR}/debian/copyright ${CMAKE_SOURCE_DIR}/tools/release.py
  # The files whose packages' notices go in: a package update touches them.
  ${PEXARO_FONT_TEXT} ${PEXARO_FONT_BANNER} ${NLOHMANN_JSON_HEADERS}/json.hpp ${STB_IMAGE_WRITE_HEADER}
  ${PEXARO_LIBMINGW32} ${PEXARO_LIBWINPTHREAD} ${PEXARO_LIBSTDCXX} ${PEXARO_LIBGCC})
add_custom_command(
  OUTPUT ${PEXARO_RELEASE_ZIP} ${PEXARO_RELEASE_DIR}/SHA256SUMS
  COMMAND ${PEXARO_PYTHON} ${CMAKE_SOURCE_DIR}/tools/release.py
    --version ${PROJECT_VERSION} --changelog ${CMAKE_SOURCE_DIR}/CHANGELOG.md
    --asi $<TARGET_FILE:HalvexPexaro> --ini ${CMAKE_SOURCE_DIR}/resources/HalvexPexaro.ini
    --track-tool $<TARGET_FILE:pexaro-track> --track-text ${CMAKE_SOURCE_DIR}/resources/pexaro-track.txt
    --usage ${CMAKE_SOURCE_DIR}/src/cli/usage.txt --readme ${CMAKE_SOURCE_DIR}/resources/Pexaro-README.txt
    --license ${CMAKE_SOURCE_DIR}/LICENSE --imgui ${IMGUI_DIR}
    --font-text ${PEXARO_FONT_TEXT} --font-banner ${PEXARO_FONT_BANNER}
    --json ${NLOHMANN_JSON_HEADERS}/json.hpp
    --stb ${STB_IMAGE_WRITE_HEADER}
    --mingw-runtime ${PEXARO_LIBMINGW32} ${PEXARO_LIBWINPTHREAD}
    --gcc-runtime ${PEXARO_LIBSTDCXX} ${PEXARO_LIBGCC}
    --out ${PEXARO_RELEASE_DIR}
  DEPENDS HalvexPexaro pexaro-track ${release_inputs}
  COMMENT "Packing Pexaro-${PROJECT_VERSION}.zip"
  VERBATIM)
add_custom_target(release ALL DEPENDS ${PEXARO_RELEASE_ZIP})
