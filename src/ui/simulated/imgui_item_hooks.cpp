// Native builds compile Dear ImGui with its item hooks so the UI tests can see every item as it
// is submitted. These weak no-op versions serve every other native program; the UI test driver
// defines the real ones. The hooks stay off (ImGuiContext::TestEngineHookItems) unless a driver
// turns them on.
#include "imgui.h"
#include "imgui_internal.h"

__attribute__((weak)) void ImGuiTestEngineHook_ItemAdd(ImGuiContext*, ImGuiID, const ImRect&,
                                                       const ImGuiLastItemData*) {}
__attribute__((weak)) void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID, const char*, ImGuiItemStatusFlags) {}
__attribute__((weak)) void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}
__attribute__((weak)) const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }
