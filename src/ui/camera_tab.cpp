// The CAMERA tab: switching the tool camera on and off, its speeds, mode, field of view and options.
#include "camera/free_camera.h"
#include "host/input_types.h"
#include "imgui.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "ui/overlay.h"
#include "ui/overlay_context.h"
#include "ui/overlay_ui.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

bool SpeedInput(const OverlayContext& ctx, const char* caption, const char* id, float* value) {
    ImGui::Text("%s", caption);
    ImGui::PushItemWidth(200.0f * UiScale(ctx));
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

void DrawCameraTab(const OverlayContext& ctx) {
    const float s = UiScale(ctx);

    ImGui::SetCursorPosX(ImGui::GetWindowWidth() * 0.5f - 120.0f * s);
    const bool on = ctx.camera.enabled;
    ImGui::PushStyleColor(ImGuiCol_Button, on ? kWhite : kBlack);
    ImGui::PushStyleColor(ImGuiCol_Text, on ? kBlack : kWhite);
    const bool toggled = ImGui::Button(on ? "DISABLE" : "ENABLE", ButtonSize(UiScale(ctx)));
    ImGui::PopStyleColor(2);
    if (toggled) ctx.overlay.requests.post(Action::ToggleCamera);
    ImGui::SameLine();
    if (ImGui::Button("RESET", ButtonSize(UiScale(ctx))))
        ctx.camera.freeCamera.Reset(ctx.camera.mode, ctx.camera.gameCameraWorld);

    MoveCursorDown(7.0f * s);
    DrawFullWidthBar(kRuleGrey, 1.0f, UiScale(ctx));
    MoveCursorDown(7.0f * s);

    if (!ImGui::BeginTable("CameraTabTable", 3, 0, ImVec2(0.0f, 0.0f), 0.0f)) return;
    ToolSettings& settings = ctx.settings;

    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    if (SpeedInput(ctx, "Movement speed", "##CameraMovementSpeed", &settings.moveSpeed)) {
        SaveCameraSetting(ctx.settingsFile, ctx.settings,
                          CameraSetting::MoveSpeed);  // also keeps the speed from going negative
    }
    ImGui::TableSetColumnIndex(1);
    ImGui::PushStyleColor(ImGuiCol_Text, kCaptionGrey);
    ImGui::Text("Camera mode");
    ImGui::PopStyleColor();
    ImGui::PushItemWidth(180.0f);
    int mode = ctx.camera.mode;
    if (ImGui::Combo("##CameraMode", &mode, kCameraModeNames.data(), kCameraModeCount)) {
        ctx.camera.mode = static_cast<CameraMode>(mode);
        ctx.camera.freeCamera.Reset(ctx.camera.mode, ctx.camera.gameCameraWorld);
    }
    ImGui::PopItemWidth();
    ImGui::TableSetColumnIndex(2);
    if (OptionBox("Use mouse to rotate", &settings.useMouseToRotate))
        SaveUseMouseToRotate(ctx.settingsFile, ctx.settings);

    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    if (SpeedInput(ctx, "Rotation speed", "##CameraRotationSpeed", &settings.rotationSpeed)) {
        SaveCameraSetting(ctx.settingsFile, ctx.settings, CameraSetting::RotationSpeed);
    }
    ImGui::TableSetColumnIndex(1);
    // Edits a copy: the live value follows the FOV keys, only what is typed here is limited.
    float fov = ctx.camera.freeCamera.fov;
    if (SpeedInput(ctx, "Field of view", "##CameraFov", &fov)) ctx.camera.freeCamera.fov = LimitFov(fov);
    ImGui::TableSetColumnIndex(2);
    OptionBox("FOV Override", &settings.fovOverride);

    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    if (SpeedInput(ctx, "Roll speed", "##CameraRollSpeed", &settings.rollSpeed)) {
        SaveCameraSetting(ctx.settingsFile, ctx.settings, CameraSetting::RollSpeed);
    }
    if (ctx.gamepad.connected) {
        ImGui::TableSetColumnIndex(1);
        if (OptionBox("Invert Gamepad", &settings.gamepadInvert))
            SaveCameraSetting(ctx.settingsFile, ctx.settings, CameraSetting::GamepadInvert);
    }

    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    if (SpeedInput(ctx, "FOV speed", "##CameraFovSpeed", &settings.fovSpeed))
        SaveCameraSetting(ctx.settingsFile, ctx.settings, CameraSetting::FovSpeed);
    if (ctx.gamepad.connected) {
        ImGui::TableSetColumnIndex(1);
        // Bound to ignoreGamepad: a tick switches the pad off.
        OptionBox("Gamepad Input", &settings.ignoreGamepad);
    }

    ImGui::EndTable();
}

}  // namespace pexaro
