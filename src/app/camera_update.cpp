#include "app/camera_update.h"

#include <cstring>

#include "camera/free_camera.h"
#include "camera/view_output.h"
#include "host/host_game.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"

namespace pexaro {

TrackCamera PlaybackView() {
    TrackCamera view = trackPlayer.trackCamera;
    // The eye comes from the pose before the look-at replaces the matrix.
    const Float4 eye{view.world.m[3][0], view.world.m[3][1], view.world.m[3][2], view.world.m[3][3]};
    view.world = ApplyCameraMode(view.world, eye, trackPlayer.trackCamera.target);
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
        if (cameraMode == AttachToCar || cameraMode == LookAtCar) {
            RefreshCarTarget();
            freeCamera.target = &CarTargetMatrix;
            trackPlayer.trackCamera.target = &CarTargetMatrix;
        }

        Matrix4 toolView;
        if (trackPlayer.playing) {
            const TrackCamera playback = PlaybackView();
            toolView = playback.world;
            *host.fovUnits = FovUnits(playback.fov);
        } else {
            toolView = freeCamera.ViewMatrix();
            if (toolSettings.fovOverride) {
                *host.fovUnits = FovUnits(freeCamera.fov);
            }
        }
        std::memcpy(view, toolView.m, sizeof toolView.m);

        freeCamera.target = nullptr;
        trackPlayer.trackCamera.target = nullptr;
    }

    return callHost(camera, view, value, context);
}
void StepPlayback() {
    const PlaybackFrame frame = trackPlayer.updatePlayback(*host.frameTime);
    if (!frame.played) return;
    *host.gameSpeed = frame.gameSpeed;
    if (frame.ended) freeCamera.SetPose(frame.pose.position, frame.pose.orientation, frame.pose.fov);
}

}  // namespace pexaro
