// A track's poses as a camera of 3D and compositing tools (the .chan text format), and such a
// camera back as a track: the camera looks along its local -Z with +Y up on screen, rotations are
// Euler angles in degrees and the field of view is the picture's vertical angle, which the game's
// angle gives by the game's rule (camera/fov_rule.h).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tracks/track_codec.h"
#include "tracks/track_reduction.h"
#include "tracks/track_sampling.h"

namespace pexaro {

struct ChanOptions {
    bool yUp = false;                    // world +Y up (+Z towards the viewer's right-hand back), as Y-up tools want
    double fovScale = kDefaultFovScale;  // the game's rule, FovScale
};

struct ChanPose {
    double position[3] = {};
    // Rotations about X, then Y, then Z (each about the world axes, the matrix Rz * Ry * Rx),
    // in degrees.
    double rotation[3] = {};
    double verticalFov = 0.0;  // degrees
    // The middle angle a quarter turn: only the sum or difference of the other two is the
    // rotation's, their split is the previous frame's (or all in the first).
    bool singular = false;
};

// The pose of one frame. With the frame before's pose, the angles are the set nearest its angles
// of all that give the same rotation (whole turns added, or the order's other solution
// (a + 180, 180 - b, c + 180)), and where the middle angle is a quarter turn the first and last
// keep the previous frame's split of what only their sum or difference defines: a reader that
// interpolates each angle on its own then turns the camera the short way. Without it, the
// angles are each in (-180, 180] and the middle one in [-90, 90]. A track's first frame is best
// continued from its first frame that is not singular, so that the split it starts with is the
// one the camera leaves the singular pose by.
ChanPose ToChanPose(const TrackPoseSample& sample, const ChanOptions& options, const ChanPose* previous = nullptr);
// The inverse: the game's position, unit rotation and angle (not yet held to the tool's range)
// of a .chan camera.
TrackPoseSample FromChanPose(const ChanPose& pose, const ChanOptions& options);
// One .chan line: "frame x y z rx ry rz fov", tab-separated, as sample and the render write it.
void AppendChanLine(std::string& out, uint64_t frameNumber, const ChanPose& pose);

// One line of a .chan file: its frame number and camera.
struct ChanFrame {
    double frame = 0.0;
    ChanPose pose;
};

// Reads a whole .chan text: a frame a line as "frame x y z rx ry rz fov", separated by spaces or
// tabs; blank lines and lines starting with # are skipped. False with `error` naming the line
// when a line has another number of fields, a field is not a finite number, a frame is not after
// the one before it, the file holds no frame or more than kMaxTrackNodes.
bool ParseChan(std::string_view text, std::vector<ChanFrame>& frames, std::string& error);

// The poses of the frames, `rate` frames a second from the first frame's time 0, each angle held
// to the tool's range; `heldFov` counts the frames whose angle had to be.
std::vector<TrackPoseSample> ChanPoses(const std::vector<ChanFrame>& frames, double rate, const ChanOptions& options,
                                       size_t* heldFov = nullptr);

// What an import found on the way.
struct ChanImportReport {
    size_t frames = 0;   // frames read
    size_t heldFov = 0;  // frames whose angle lay outside the tool's range and was held to it
    ReductionError largest;
    bool withinTolerance = true;
};

// A .chan text as a free-camera track named `name`: one node a frame, thinned by the reduction
// recordings use within `tolerance`, node times from the frame numbers at `rate` frames a second.
TrackReadResult TrackFromChan(std::string_view text, double rate, const ChanOptions& options,
                              const ReductionTolerance& tolerance, const std::string& name,
                              ChanImportReport* report = nullptr);

}  // namespace pexaro
