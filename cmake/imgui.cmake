# Dear ImGui as a static library: the core everywhere, the Win32 and DX9 backends on Windows.
add_library(imgui STATIC
  ${IMGUI_DIR}/imgui.cpp ${IMGUI_DIR}/imgui_draw.cpp
  ${IMGUI_DIR}/imgui_tables.cpp ${IMGUI_DIR}/imgui_widgets.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${IMGUI_DIR})
# 32-bit characters: with 16-bit ones ImGui turns the two surrogates Windows sends for an emoji
# into U+FFFD, and a typed name loses it.
target_compile_definitions(imgui PUBLIC IMGUI_DISABLE_OBSOLETE_FUNCTIONS IMGUI_USE_WCHAR32)
if(PEXARO_WINDOWS)
  target_sources(imgui PRIVATE ${IMGUI_DIR}/backends/imgui_impl_win32.cpp ${IMGUI_DIR}/backends/imgui_impl_dx9.cpp)
  target_include_directories(imgui SYSTEM PUBLIC ${IMGUI_DIR}/backends)
  target_link_libraries(imgui PUBLIC d3d9 dwmapi)
endif()
if(NOT PEXARO_WINDOWS)
  # Item hooks for the headless UI tests; the product is built without them.
  target_compile_definitions(imgui PUBLIC IMGUI_ENABLE_TEST_ENGINE)
  target_sources(imgui PRIVATE ${CMAKE_SOURCE_DIR}/src/ui/simulated/imgui_item_hooks.cpp)
endif()
set_target_properties(imgui PROPERTIES POSITION_INDEPENDENT_CODE ON)
