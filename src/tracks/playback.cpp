// Playback along the current track: a uniform Catmull-Rom spline through the nodes, advanced by
// the host's frame time. Runs inside the host's frame, so nothing here allocates.
#include <cmath>

#include "camera/free_camera.h"
#include "tracks/track_player.h"

namespace pexaro {

namespace {

float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quaternion Negated(const Quaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }

// The same cubic as the pose, through the node values, in double precision.
float CatmullRom(float a, float b, float c, float d, float t) {
    const double A = a, B = b, C = c, D = d, T = t;
    const double a3 = 1.5 * B - 0.5 * A - 1.5 * C + 0.5 * D;
    const double a2 = A - 2.5 * B + 2.0 * C - 0.5 * D;
    const double a1 = 0.5 * C - 0.5 * A;
    return static_cast<float>(a3 * T * T * T + a2 * T * T + a1 * T + B);
}

CameraNode ZeroPose() {
    CameraNode pose;
    pose.time = 0.0f;
    pose.gameSpeed = 0.0f;
    return pose;
}

// The pose at t = 0 of the first segment: what the first frame of playback shows.
CameraNode StartPose(const CameraNode& first) {
    CameraNode pose = ZeroPose();
    pose.position = first.position;
    pose.orientation = PoseRotation(first.orientation);
    pose.fov = first.fov;
    pose.gameSpeed = first.gameSpeed;
    return pose;
}

// A node's field of view is held to the tool's own range where it becomes the view; the node
// itself keeps what it holds, so a file saves back byte for byte.
void StoreInTrackCamera(TrackCamera& camera, const CameraNode& pose) {
    camera.position = Float4{pose.position.x, pose.position.y, pose.position.z, 0.0f};
    camera.orientation = pose.orientation;
    camera.world = CameraWorldMatrix(pose.orientation, pose.position);
    camera.fov = LimitFov(pose.fov);
}

}  // namespace

void TrackPlayer::play() {
    CameraTrack* track = current();
    if (!track) return;
    auto& nodes = track->nodes;
    track->computeStartTimes();
    track->elapsed = 0.0f;
    track->segment = 0;
    if (nodes.size() < 2) return;

    // A track that was never bound (only possible from a file) plays in the mode in force.
    if (IsCameraMode(track->mode)) cameraMode = static_cast<CameraMode>(track->mode);
    cameraState.enabled = true;
    playing = true;
    // The view output may read trackCamera before the first updatePlayback of this run.
    StoreInTrackCamera(trackCamera, StartPose(*nodes[0]));
}

void TrackPlayer::stop() {
    if (playing) {
        const Float3 position{trackCamera.position.x, trackCamera.position.y, trackCamera.position.z};
        freeCamera.SetPose(position, trackCamera.orientation, trackCamera.fov);
    }
    playing = false;
}

PlaybackFrame TrackPlayer::updatePlayback(float frameTime) {
    if (!playing) return {};
    CameraTrack* track = current();
    if (!track || track->nodes.size() < 2) {
        stop();
        return {};
    }
    PlaybackFrame frame = track->evaluate(frameTime);
    StoreInTrackCamera(trackCamera, frame.pose);
    if (frame.ended) playing = false;
    return frame;
}

PlaybackFrame CameraTrack::evaluate(float frameTime) {
    // A track too short to play keeps its clock.
    if (nodes.size() >= 2) elapsed += frameTime;
    return EvaluateAt(nodes, elapsed, segment);
}

PlaybackFrame CameraTrack::poseAt(float time, uint32_t* segmentFound) const {
    uint32_t from = 0;
    const PlaybackFrame frame = EvaluateAt(nodes, time, from);
    if (segmentFound) *segmentFound = from;
    return frame;
}

float CameraTrack::totalTime() const {
    float sum = 0.0f;
    for (size_t i = 1; i < nodes.size(); ++i) sum += nodes[i]->time;
    return sum;
}

void CameraTrack::computeStartTimes() {
    if (nodes.empty()) return;
    nodes[0]->startTime = 0.0f;
    float sum = 0.0f;
    for (size_t i = 1; i < nodes.size(); ++i) {
        sum += nodes[i]->time;
        nodes[i]->startTime = sum;
    }
}

PlaybackFrame EvaluateAt(const std::vector<std::unique_ptr<CameraNode>>& nodes, float elapsed, uint32_t& segment) {
    PlaybackFrame frame;
    CameraNode& result = frame.pose;
    result = ZeroPose();
    const size_t n = nodes.size();
    if (n < 2) return frame;
    const size_t last = n - 1;
    frame.played = true;

    size_t i = segment;
    if (i > last - 1) i = last - 1;
    segment = static_cast<uint32_t>(i);
    // Strictly greater: a node with no travel time is passed in the frame that reaches it.
    while (elapsed > nodes[i + 1]->startTime) {
        if (i + 1 >= last) {
            const CameraNode& end = *nodes[last];
            result.position = end.position;
            result.orientation = PoseRotation(end.orientation);
            result.fov = end.fov;
            result.gameSpeed = end.gameSpeed;
            // A track that ends on a frozen frame keeps the game frozen; any other hands the
            // game back at normal speed.
            frame.gameSpeed = end.gameSpeed == 0.0f ? 0.0f : 1.0f;
            frame.ended = true;
            return frame;
        }
        ++i;
        segment = static_cast<uint32_t>(i);
    }

    const CameraNode& p0 = *nodes[i == 0 ? 0 : i - 1];
    const CameraNode& p1 = *nodes[i];
    const CameraNode& p2 = *nodes[i + 1];
    const CameraNode& p3 = *nodes[i + 1 == last ? last : i + 2];

    // A zero-length first segment with no time elapsed yet would divide 0 by 0.
    const float span = p2.startTime - p1.startTime;
    float t = span != 0.0f ? (elapsed - p1.startTime) / span : 0.0f;
    if (!std::isfinite(t)) t = 0.0f;

    result.fov = CatmullRom(p0.fov, p1.fov, p2.fov, p3.fov, t);
    result.gameSpeed = CatmullRom(p0.gameSpeed, p1.gameSpeed, p2.gameSpeed, p3.gameSpeed, t);

    const float t2 = t * t;
    const float t3 = t2 * t;
    const float w0 = 0.5f * (2.0f * t2 - t3 - t);
    const float w1 = 0.5f * (3.0f * t3 - 5.0f * t2 + 2.0f);
    const float w2 = 0.5f * (4.0f * t2 - 3.0f * t3 + t);
    const float w3 = 0.5f * (t3 - t2);

    result.position.x = (w0 * p0.position.x + w1 * p1.position.x) + (w3 * p3.position.x + w2 * p2.position.x);
    result.position.y = (w0 * p0.position.y + w1 * p1.position.y) + (w3 * p3.position.y + w2 * p2.position.y);
    result.position.z = (w0 * p0.position.z + w1 * p1.position.z) + (w3 * p3.position.z + w2 * p2.position.z);

    // q and -q are the same rotation; blending opposite signs turns the long way and can pass
    // through the zero quaternion. Align each point with its neighbour towards P1 first.
    const Quaternion q1 = p1.orientation;
    const Quaternion q0 = Dot(p0.orientation, q1) < 0.0f ? Negated(p0.orientation) : p0.orientation;
    const Quaternion q2 = Dot(p2.orientation, q1) < 0.0f ? Negated(p2.orientation) : p2.orientation;
    const Quaternion q3 = Dot(p3.orientation, q2) < 0.0f ? Negated(p3.orientation) : p3.orientation;
    const Quaternion blend{
        (w0 * q0.x + w1 * q1.x) + (w3 * q3.x + w2 * q2.x), (w0 * q0.y + w1 * q1.y) + (w3 * q3.y + w2 * q2.y),
        (w0 * q0.z + w1 * q1.z) + (w3 * q3.z + w2 * q2.z), (w0 * q0.w + w1 * q1.w) + (w3 * q3.w + w2 * q2.w)};
    result.orientation = PoseRotation(blend);
    frame.gameSpeed = result.gameSpeed;
    return frame;
}

}  // namespace pexaro
