#include "app/camera_update.h"

#include <cmath>
#include <cstring>

#include "app/tool_state.h"
#include "camera/free_camera.h"
#include "camera/view_output.h"
#include "host/host_game.h"
#include "host/input_types.h"
#include "platform/log.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"

namespace pexaro {

TrackCamera PlaybackView(const TrackPlayer& player, CameraMode mode, const Matrix4* target) {
    TrackCamera view = player.trackCamera;
    // The eye comes from the pose before the look-at replaces the matrix.
    const Float4 eye{view.world.m[3][0], view.world.m[3][1], view.world.m[3][2], view.world.m[3][3]};
    view.world = ApplyCameraMode(view.world, eye, target, mode);
    return view;
}

void* CameraUpdate(ToolState& tool, void* camera, float* view, float value, CameraUpdateFn callHost, void* context) {
    if (camera != host.playerCamera) {
        return callHost(camera, view, value, context);
    }
    CameraState& state = tool.cameraState;

    // The host's matrix need not be 16-byte aligned: copy it in and out.
    Matrix4 hostView;
    std::memcpy(hostView.m, view, sizeof hostView.m);
    const Matrix4 hostPose = MatrixInverse(hostView);
    // A degenerate host matrix (a loading screen, say) would put NaN into the next reset's
    // position; keep following the host only while its pose is a real one.
    if (IsFinite(hostPose)) {
        state.gameCameraWorld = hostPose;
    }

    bool wroteFov = false;
    if (state.enabled) {
        // The car pose for this view only, in the modes that follow the car.
        const Matrix4* target = nullptr;
        if (ModeRow(state.mode).usesCarPose) {
            RefreshCarTarget(state.carTarget);
            target = &state.carTarget;
        }

        Matrix4 toolView;
        float fov = 0.0f;
        bool writeFov = true;
        if (tool.trackDocument.tracks.playing) {
            const TrackCamera playback = PlaybackView(tool.trackDocument.tracks, state.mode, target);
            toolView = playback.world;
            fov = playback.fov;
        } else {
            toolView = state.freeCamera.ViewMatrix(state.mode, target);
            fov = state.freeCamera.fov;
            writeFov = tool.toolSettings.fovOverride;
        }
        // The one place the tool's camera reaches the host: a view or field of view that is not
        // finite would stay in the host's camera, so for that frame the host keeps its own.
        if (IsFinite(toolView) && (!writeFov || IsFinite(fov))) {
            if (writeFov) *host.fovUnits = FovUnits(LimitFov(fov));
            wroteFov = writeFov;
            std::memcpy(view, toolView.m, sizeof toolView.m);
        } else {
            ++tool.skippedHostWrites;
        }
    }

    void* result = callHost(camera, view, value, context);
    // What the host renders with once its own function is done with it.
    std::memcpy(state.renderedView.m, view, sizeof state.renderedView.m);
    state.renderedFov = FovDegrees(*host.fovUnits);
    state.renderedViewSeen = true;
    state.renderedFovWritten = wroteFov;
    return result;
}

ScenePathView RenderedSceneView(const CameraState& camera, const platform::DeviceFrame& device, const Matrix4& carPose,
                                float fovScale) {
    ScenePathView scene;
    scene.carPose = carPose;
    if (!camera.renderedViewSeen) return scene;
    Matrix4 projection;
    std::memcpy(projection.m, device.projection, sizeof projection.m);
    scene.camera =
        MakeSceneCamera(camera.renderedView, device.hasProjection ? &projection : nullptr, camera.renderedFov,
                        static_cast<float>(device.width), static_cast<float>(device.height), fovScale);
    return scene;
}

bool WantsFovMeasurement(const CameraState& camera) {
    return camera.renderedFovWritten && !camera.fovMeasurement.settled;
}

void MeasureFovScale(CameraState& camera, const platform::DeviceFrame& device, ToolSettings& settings,
                     const SettingsFile& settingsFile) {
    if (!WantsFovMeasurement(camera)) return;
    camera.renderedFovWritten = false;
    if (!device.hasProjection) return;
    Matrix4 projection;
    std::memcpy(projection.m, device.projection, sizeof projection.m);
    FovScaleMeasurement& m = camera.fovMeasurement;
    const FovScaleVerdict verdict = ObserveFovScale(m, projection, camera.renderedFov);
    if (verdict == FovScaleVerdict::Inconsistent && m.disagreements == 1) {
        Log("field of view: the game's projection did not follow one rule (FovScale %.6g, then %.6g); measuring again",
            m.disagreedFrom, m.disagreedTo);
    }
    if (verdict != FovScaleVerdict::Settled) return;
    const auto measured = static_cast<float>(m.scale);
    const bool changed = std::fabs(measured - settings.fovScale) > kMeasureAgreement * 0.1f * measured;
    // Once a session, and again only when a device reset brought another rule (a resolution).
    if (changed || !camera.fovScaleLogged) {
        Log("field of view: measured FovScale=%.6g, tan(v/2) = %.6g x tan(f/2) over %d frames from %.1f to %.1f "
            "degrees%s",
            m.scale, m.scale, m.frames, static_cast<double>(m.lowFov), static_cast<double>(m.highFov),
            changed ? "; written to the settings file" : ", as the settings file holds");
        camera.fovScaleLogged = true;
    }
    if (changed) {
        settings.fovScale = measured;
        SaveFovScale(settingsFile, settings);
    }
}

void StepPlayback(ToolState& tool) {
    FreeCamera& freeCamera = tool.cameraState.freeCamera;
    const PlaybackFrame frame = tool.trackDocument.tracks.updatePlayback(*host.frameTime, freeCamera);
    if (!frame.played) return;
    if (!WriteGameSpeed(frame.gameSpeed)) ++tool.skippedHostWrites;
    if (frame.ended) freeCamera.SetPose(frame.pose.position, frame.pose.orientation, frame.pose.fov);
}

}  // namespace pexaro
