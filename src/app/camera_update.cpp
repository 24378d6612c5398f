#include "app/camera_update.h"

#include <cstring>

#include "app/tool_state.h"
#include "camera/free_camera.h"
#include "camera/view_output.h"
#include "host/host_game.h"
#include "host/input_types.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"

namespace pexaro {

TrackCamera PlaybackView() {
    TrackCamera view = trackPlayer.trackCamera;
    // The eye comes from the pose before the look-at replaces the matrix.
    const Float4 eye{view.world.m[3][0], view.world.m[3][1], view.world.m[3][2], view.world.m[3][3]};
    view.world = ApplyCameraMode(view.world, eye, trackPlayer.trackCamera.target, cameraMode);
    return view;
}

void* CameraUpdate(void* camera, float* view, float value, CameraUpdateFn callHost, void* context) {
    if (camera != host.playerCamera) {
        return callHost(camera, view, value, context);
    }

    // The host's matrix need not be 16-byte aligned: copy it in and out.
    Matrix4 hostView;
    std::memcpy(hostView.m, view, sizeof hostView.m);
    const Matrix4 hostPose = MatrixInverse(hostView);
    // A degenerate host matrix (a loading screen, say) would put NaN into the next reset's
    // position; keep following the host only while its pose is a real one.
    if (IsFinite(hostPose)) {
        GameCameraWorld = hostPose;
    }

    if (cameraState.enabled) {
        if (ModeRow(cameraMode).usesCarPose) {
            RefreshCarTarget(CarTargetMatrix);
            freeCamera.target = &CarTargetMatrix;
            trackPlayer.trackCamera.target = &CarTargetMatrix;
        }

        Matrix4 toolView;
        float fov = 0.0f;
        bool writeFov = true;
        if (trackPlayer.playing) {
            const TrackCamera playback = PlaybackView();
            toolView = playback.world;
            fov = playback.fov;
        } else {
            toolView = freeCamera.ViewMatrix(cameraMode);
            fov = freeCamera.fov;
            writeFov = toolSettings.fovOverride;
        }
        // The one place the tool's camera reaches the host: a view or field of view that is not
        // finite would stay in the host's camera, so for that frame the host keeps its own.
        if (IsFinite(toolView) && (!writeFov || IsFinite(fov))) {
            if (writeFov) *host.fovUnits = FovUnits(LimitFov(fov));
            std::memcpy(view, toolView.m, sizeof toolView.m);
        } else {
            ++skippedHostWrites;
        }

        freeCamera.target = nullptr;
        trackPlayer.trackCamera.target = nullptr;
    }

    void* result = callHost(camera, view, value, context);
    // What the host renders with once its own function is done with it.
    std::memcpy(cameraState.renderedView.m, view, sizeof cameraState.renderedView.m);
    cameraState.renderedFov = FovDegrees(*host.fovUnits);
    cameraState.renderedViewSeen = true;
    return result;
}

ScenePathView RenderedSceneView(const CameraState& camera, const platform::DeviceFrame& device,
                                const Matrix4& carPose) {
    ScenePathView scene;
    scene.carPose = carPose;
    if (!camera.renderedViewSeen) return scene;
    Matrix4 projection;
    std::memcpy(projection.m, device.projection, sizeof projection.m);
    scene.camera =
        MakeSceneCamera(camera.renderedView, device.hasProjection ? &projection : nullptr, camera.renderedFov,
                        static_cast<float>(device.width), static_cast<float>(device.height));
    return scene;
}

void StepPlayback() {
    const PlaybackFrame frame = trackPlayer.updatePlayback(*host.frameTime, freeCamera);
    if (!frame.played) return;
    if (!WriteGameSpeed(frame.gameSpeed)) ++skippedHostWrites;
    if (frame.ended) freeCamera.SetPose(frame.pose.position, frame.pose.orientation, frame.pose.fov);
}

}  // namespace pexaro
