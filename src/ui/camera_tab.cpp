// The CAMERA tab: switching the tool camera on and off, its speeds, mode, field of view and options.
#include "app/actions.h"
#include "app/tool_state.h"
#include "camera/free_camera.h"
#include "host/input_types.h"
#include "imgui.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

bool SpeedInput(const char* caption, const char* id, float* value) {
    ImGui::Text("%s", caption);
    ImGui::PushItemWidth(200.0f * UiScale());
    const bool changed = FiniteInputFloat(id, value, 1.0f, 3.0f, "%.3f");
    ImGui::PopItemWidth();
    return changed;
}

// The blank caption keeps a check box level with the controls under the other captions.
bool OptionBox(const char* label, bool* value) {
    ImGui::Text(" ");
    return ImGui::Checkbox(label, value);
}

}  // namespace

void DrawCameraTab() {
    const float s = UiScale();

    ImGui::SetCursorPosX(ImGui::GetWindowWidth() * 0.5f - 120.0f * s);
    const bool on = cameraState.enabled;
    ImGui::PushStyleColor(ImGuiCol_Button, on ? kWhite : kBlack);
    ImGui::PushStyleColor(ImGuiCol_Text, on ? kBlack : kWhite);
    const bool toggled = ImGui::Button(on ? "DISABLE" : "ENABLE", ButtonSize());
    ImGui::PopStyleColor(2);
    if (toggled) RunAction(Action::ToggleCamera, ActionSource::Button);
    ImGui::SameLine();
    if (ImGui::Button("RESET", ButtonSize())) freeCamera.Reset(cameraMode, GameCameraWorld);

    MoveCursorDown(7.0f * s);
    DrawFullWidthBar(kRuleGrey, 1.0f);
    MoveCursorDown(7.0f * s);

    if (!ImGui::BeginTable("CameraTabTable", 3, 0, ImVec2(0.0f, 0.0f), 0.0f)) return;
    ToolSettings& settings = toolSettings;

    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    if (SpeedInput("Movement speed", "##CameraMovementSpeed", &settings.moveSpeed)) {
        SaveCameraSetting(settingsFile, toolSettings,
                          CameraSetting::MoveSpeed);  // also keeps the speed from going negative
    }
    ImGui::TableSetColumnIndex(1);
    ImGui::PushStyleColor(ImGuiCol_Text, kCaptionGrey);
    ImGui::Text("Camera mode");
    ImGui::PopStyleColor();
    ImGui::PushItemWidth(180.0f);
    int mode = cameraMode;
    if (ImGui::Combo("##CameraMode", &mode, kCameraModeNames.data(), kCameraModeCount)) {
        cameraMode = static_cast<CameraMode>(mode);
        freeCamera.Reset(cameraMode, GameCameraWorld);
    }
    ImGui::PopItemWidth();
    ImGui::TableSetColumnIndex(2);
    if (OptionBox("Use mouse to rotate", &settings.useMouseToRotate)) SaveUseMouseToRotate(settingsFile, toolSettings);

    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    if (SpeedInput("Rotation speed", "##CameraRotationSpeed", &settings.rotationSpeed)) {
        SaveCameraSetting(settingsFile, toolSettings, CameraSetting::RotationSpeed);
    }
    ImGui::TableSetColumnIndex(1);
    // Edits a copy: the live value follows the FOV keys, only what is typed here is limited.
    float fov = freeCamera.fov;
    if (SpeedInput("Field of view", "##CameraFov", &fov)) freeCamera.fov = LimitFov(fov);
    ImGui::TableSetColumnIndex(2);
    OptionBox("FOV Override", &settings.fovOverride);

    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    if (SpeedInput("Roll speed", "##CameraRollSpeed", &settings.rollSpeed)) {
        SaveCameraSetting(settingsFile, toolSettings, CameraSetting::RollSpeed);
    }
    if (gamepadState.connected) {
        ImGui::TableSetColumnIndex(1);
        if (OptionBox("Invert Gamepad", &settings.gamepadInvert))
            SaveCameraSetting(settingsFile, toolSettings, CameraSetting::GamepadInvert);
    }

    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    if (SpeedInput("FOV speed", "##CameraFovSpeed", &settings.fovSpeed))
        SaveCameraSetting(settingsFile, toolSettings, CameraSetting::FovSpeed);
    if (gamepadState.connected) {
        ImGui::TableSetColumnIndex(1);
        // Bound to ignoreGamepad: a tick switches the pad off.
        OptionBox("Gamepad Input", &settings.ignoreGamepad);
    }

    ImGui::EndTable();
}

}  // namespace pexaro
