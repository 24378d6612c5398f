# Run inside Blender: blender -b --factory-startup --python chan_blender_check.py -- PEXARO_TRACK WORKDIR
# Builds a table of tracks with pexaro-track, exports each as .chan (Z up, and Y up) and imports it
# with Blender's own bundled importer, then compares the Blender camera at every tenth frame with
# the pose `pexaro-track sample --format csv` gives for that frame. The importer rebuilds each
# frame's angles on its own, so, as the README tells creators, Blender's Discontinuity (Euler)
# Filter runs on the imported rotation; then the camera sampled at quarter frames must turn no
# more between two of them than the track's camera turns that frame plus a degree. A file whose
# Y and Z columns were swapped on purpose must be caught. Then both ways through Blender's own
# exporter: a camera keyframed in Blender, exported, made a track by from-chan and sampled back
# into Blender; and a track exported, imported into Blender, exported by Blender and made a track
# again. A round trip through two field-of-view rules must be caught. Prints
# "blender: N passed, N failed".
import json
import math
import os
import subprocess
import sys

import addon_utils
import bpy
from mathutils import Matrix, Quaternion, Vector

args = sys.argv[sys.argv.index("--") + 1:]
tool, work = args[0], args[1]
runner = args[2:]  # e.g. wine, in front of the tool
RATE = 30
FOV_SCALE = 1.0  # the game's rule as the settings file has it until it is measured
TOLERANCE = {"position": 1e-3, "direction": 0.05, "angle": 0.01}


def orientation(forward, up):
    """The game's quaternion [x, y, z, w] of a camera looking along `forward` with `up` up: its
    rotation's columns are right, down and forward."""
    f = Vector(forward).normalized()
    down = -(Vector(up) - Vector(up).dot(f) * f).normalized()
    right = down.cross(f)
    q = Matrix((right, down, f)).transposed().to_quaternion()
    return [q.x, q.y, q.z, q.w]


def pitched(degrees):
    """Looking along +X, pitched up by `degrees` (past 90 looks back over the top)."""
    t = math.radians(degrees)
    return orientation((math.cos(t), 0, math.sin(t)), (-math.sin(t), 0, math.cos(t)))


def rolled(forward, degrees):
    """Looking along horizontal `forward`, rolled by `degrees` towards the right."""
    f = Vector(forward).normalized()
    right = f.cross(Vector((0, 0, 1))).normalized()
    t = math.radians(degrees)
    return orientation(f, Vector((0, 0, 1)) * math.cos(t) + right * math.sin(t))


def node(position, q, fov=60, time=2):
    return {"position": position, "orientation": q, "fov": fov, "time": time, "gameSpeed": 1}


level = orientation((1, 0, 0), (0, 0, 1))
TRACKS = {
    "dolly": [node([0, 0, 2], level), node([10, 0, 2], level), node([20, 0, 2], level), node([30, 0, 2], level)],
    "turn-with-roll": [node([0, 0, 2], rolled((1, 0, 0), 0)), node([10, 5, 3], rolled((0, 1, 0), 30)),
                       node([0, 10, 4], rolled((-1, 0, 0), -20)), node([-10, 5, 3], rolled((0, -1, 0), 10))],
    "look-up-past-vertical": [node([0, 0, 2], pitched(a)) for a in (0, 45, 90, 120, 150)],
    # Round and round: the angles' ends of range at every half turn.
    "full-yaw-spin": [node([0, 0, 2], rolled((math.cos(math.radians(a)), math.sin(math.radians(a)), 0), 0), time=1)
                      for a in range(0, 721, 90)],
    "look-up-over-the-top": [node([0, 0, 2], pitched(a), time=1) for a in range(0, 361, 60)],
    # A roll puts the camera's right side along the world's Z: there the XYZ order's first and
    # last angles are one (and with Y up, the level view along X already is that pose).
    "roll-through-the-singular-pose": [node([0, 0, 2], rolled((1, 0, 0), a), time=1) for a in range(0, 361, 45)],
    "fov-pull": [node([0, 0, 2], level, 20), node([1, 0, 2], level, 50, 3), node([2, 0, 2], level, 100, 3)],
    # Uneven spacing flown at one speed along a centripetal curve, easing out of the first node
    # and into the last, turning smoothly.
    "eased-even-speed": ({"timing": "even", "curve": "centripetal", "turn": "smooth"},
                         [dict(node([0, 0, 2], rolled((1, 0, 0), 0)), ease="out"), node([2, 1, 2], rolled((1, 1, 0), 10)),
                          node([20, 6, 5], rolled((0, 1, 0), -15)), dict(node([24, 12, 3], pitched(30)), ease="in")]),
}

passed = failed = 0


def report(ok, what, detail=""):
    global passed, failed
    print(("PASS " if ok else "FAIL ") + what + (": " + detail if detail else ""), flush=True)
    if ok:
        passed += 1
    else:
        failed += 1


def tool_run(*arguments, out=None):
    result = subprocess.run(runner + [tool] + list(arguments), capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("pexaro-track %s: %s" % (" ".join(arguments), result.stderr.strip()))
    if out:
        with open(out, "w") as f:
            f.write(result.stdout.replace("\r\n", "\n"))
    return result.stdout


def import_chan(path, z_up, **sensor):
    """A fresh camera with the file imported onto it by the bundled importer."""
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    camera = bpy.data.objects.new("camera", bpy.data.cameras.new("camera"))
    bpy.context.scene.collection.objects.link(camera)
    bpy.context.view_layer.objects.active = camera
    result = bpy.ops.import_scene.import_chan(filepath=path, z_up=z_up, rotation_order="XYZ", **sensor)
    if result != {"FINISHED"}:
        raise RuntimeError("the importer said %s" % result)
    return camera


def compare(camera, rows):
    """The largest differences over every tenth frame: position, view and up direction, angle."""
    worst = {"position": 0.0, "direction": 0.0, "angle": 0.0}
    scene = bpy.context.scene
    for frame in range(1, len(rows) + 1, 10):
        scene.frame_set(frame)
        t, x, y, z, qx, qy, qz, qw, fov, _ = rows[frame - 1]
        r = Quaternion((qw, qx, qy, qz)).normalized().to_matrix()
        view, up = r.col[2], -r.col[1]
        m = camera.matrix_world.to_3x3().normalized()
        got_view, got_up = -m.col[2], m.col[1]
        vertical = 2 * math.atan(FOV_SCALE * math.tan(math.radians(fov) / 2))
        worst["position"] = max(worst["position"], (camera.matrix_world.translation - Vector((x, y, z))).length)
        worst["direction"] = max(worst["direction"], angle(view, got_view), angle(up, got_up))
        worst["angle"] = max(worst["angle"], abs(math.degrees(camera.data.angle_y - vertical)))
    return worst


def angle(u, v):
    """Degrees between two directions, in double precision (acos of the dot product loses what
    is smaller than some 0.02 degrees)."""
    u, v = [float(c) for c in u], [float(c) for c in v]
    cross = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    return math.degrees(math.atan2(math.sqrt(sum(c * c for c in cross)), sum(a * b for a, b in zip(u, v))))


def euler_filter(camera):
    """Blender's own Discontinuity (Euler) Filter (Graph Editor > Key) over the camera's rotation
    curves, run from a Graph Editor the background session's window lends."""
    window = bpy.context.window_manager.windows[0]
    area = max(window.screen.areas, key=lambda a: a.width * a.height)
    was = area.type
    area.type = "GRAPH_EDITOR"
    try:
        for obj in bpy.context.view_layer.objects:
            obj.select_set(obj == camera)
        for curve in camera.animation_data.action.fcurves:
            curve.select = curve.data_path == "rotation_euler"
            curve.hide = False
        region = next(r for r in area.regions if r.type == "WINDOW")
        with bpy.context.temp_override(window=window, screen=window.screen, area=area, region=region):
            result = bpy.ops.graph.euler_filter()
    finally:
        area.type = was
    if result != {"FINISHED"}:
        raise RuntimeError("the Euler filter said %s" % result)


def quarter_frames(camera, rows):
    """The largest turn of the Blender camera between two quarter frames beyond what the track's
    camera turns in that whole frame (degrees), and the frame it is in."""
    scene = bpy.context.scene
    worst, at, before = -math.inf, 0, None
    for frame in range(1, len(rows)):
        own = turn(Quaternion(rows[frame - 1][7:8] + rows[frame - 1][4:7]),
                   Quaternion(rows[frame][7:8] + rows[frame][4:7]))
        for quarter in range(4):
            scene.frame_set(frame, subframe=quarter / 4)
            now = camera.matrix_world.to_quaternion()
            if before is not None and turn(before, now) - own > worst:
                worst, at = turn(before, now) - own, frame
            before = now
    scene.frame_set(len(rows))
    if turn(before, camera.matrix_world.to_quaternion()) - own > worst:
        worst, at = turn(before, camera.matrix_world.to_quaternion()) - own, len(rows) - 1
    return worst, at


def turn(p, q):
    """Degrees of the rotation from orientation p to q, the short way."""
    p, q = p.normalized(), q.normalized()
    d = p.rotation_difference(q)
    return math.degrees(2 * math.atan2(Vector((d.x, d.y, d.z)).length, abs(d.w)))


def describe(worst):
    return "position %.2e units, directions %.2e deg, vertical angle %.2e deg" % (
        worst["position"], worst["direction"], worst["angle"])


addon_utils.enable("io_anim_nuke_chan", default_set=True)
os.makedirs(work, exist_ok=True)
for name, nodes in TRACKS.items():
    try:
        settings, nodes = nodes if isinstance(nodes, tuple) else ({}, nodes)
        track = dict({"format": "pexaro-track", "version": 1, "name": name, "mode": "free",
                      "nodes": [dict(n, number=k + 1) for k, n in enumerate(nodes)]}, **settings)
        base = os.path.join(work, name)
        with open(base + ".json", "w") as f:
            json.dump(track, f)
        tool_run("from-json", base + ".json", base + ".bin")
        csv = tool_run("sample", base + ".bin", "--rate", str(RATE)).splitlines()
        rows = [[float(v) for v in line.split(",")] for line in csv[1:]]
        tool_run("sample", base + ".bin", "--rate", str(RATE), "--format", "chan", out=base + ".chan")
        tool_run("sample", base + ".bin", "--rate", str(RATE), "--format", "chan", "--y-up", out=base + "-y-up.chan")
    except RuntimeError as e:
        report(False, name, str(e))
        continue
    for suffix, z_up in (("", False), ("-y-up", True)):
        what = "%s%s (%d frames)" % (name, " imported as Y up" if z_up else "", len(rows))
        camera = import_chan(base + suffix + ".chan", z_up)
        euler_filter(camera)
        worst = compare(camera, rows)
        swing, frame = quarter_frames(camera, rows)
        report(all(worst[k] <= TOLERANCE[k] for k in worst) and swing <= 1, what,
               "%s; quarter-frame turn at most %.3f deg over the frame's (frame %d)" % (describe(worst), swing, frame))

# A deliberate mistake must show: the Z-up file with its Y and Z columns swapped.
base = os.path.join(work, "turn-with-roll")
with open(base + ".chan") as f, open(base + "-swapped.chan", "w") as out:
    for line in f:
        v = line.split()
        v[2], v[3], v[5], v[6] = v[3], v[2], v[6], v[5]
        out.write("\t".join(v) + "\n")
csv = tool_run("sample", base + ".bin", "--rate", str(RATE)).splitlines()
worst = compare(import_chan(base + "-swapped.chan", False), [[float(v) for v in l.split(",")] for l in csv[1:]])
report(worst["position"] > TOLERANCE["position"] and worst["direction"] > TOLERANCE["direction"],
       "a file with Y and Z swapped is caught", describe(worst))

# A 4:3 picture: 70 degrees across is 55.4 up and down. With the sensor typed at the picture's
# aspect (as the README says) Blender's own picture frame at a 4:3 output has that angle; the
# importer's default 16:9 sensor must be seen to miss it.
base = os.path.join(work, "four-by-three")
with open(base + ".json", "w") as f:
    json.dump({"format": "pexaro-track", "version": 1, "name": "four-by-three", "mode": "free",
               "nodes": [dict(node([0, 0, 2], level, 70), number=1), dict(node([1, 0, 2], level, 70), number=2)]}, f)
tool_run("from-json", base + ".json", base + ".bin")
tool_run("sample", base + ".bin", "--rate", str(RATE), "--format", "chan", "--aspect", "4:3", out=base + ".chan")
scene = bpy.context.scene
scene.render.resolution_x, scene.render.resolution_y = 1440, 1080
meant = math.degrees(2 * math.atan(math.tan(math.radians(35)) * 3 / 4))
for sensor, right in (({"sensor_width": 36, "sensor_height": 27}, True), ({}, False)):
    camera = import_chan(base + ".chan", False, **sensor)
    scene.frame_set(1)
    corners = camera.data.view_frame(scene=scene)
    height = max(c.y for c in corners) - min(c.y for c in corners)
    vertical = math.degrees(2 * math.atan(height / 2 / -corners[0].z))
    what = "4:3 with a %s sensor gives %.1f degrees up and down where %.1f were meant" % (
        "36 x 27" if sensor else "default (32 x 18)", vertical, meant)
    report((abs(vertical - meant) < 0.01) == right, what)


# Both ways through Blender's own exporter, with the game's rule as the settings default.
ROUND_TRIP = {"position": 1e-3, "direction": 0.05, "angle": 0.01}
# Tight enough for the round trip's tolerances above: a node nearly every frame.
TIGHT = ["--position", "0.0002", "--angle", "0.005", "--fov", "0.002"]


def fresh_camera(name):
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    camera = bpy.data.objects.new(name, bpy.data.cameras.new(name))
    bpy.context.scene.collection.objects.link(camera)
    bpy.context.view_layer.objects.active = camera
    camera.select_set(True)
    return camera


def keyed_camera(frames):
    """A camera keyframed in Blender: a dolly along +Y with a turn of 70 degrees, a roll and a
    zoom from 30 mm to 80 mm, eased as Blender eases keys."""
    scene = bpy.context.scene
    scene.frame_start, scene.frame_end = 1, frames
    scene.render.fps = RATE
    camera = fresh_camera("keyed")
    camera.rotation_mode = "XYZ"
    keys = ((1, (0, 0, 2), (90, 0, 0), 30), (frames // 3, (1, 8, 2.5), (85, 12, 35), 45),
            (2 * frames // 3, (-2, 16, 3), (95, -20, 70), 80), (frames, (-6, 20, 2), (90, 5, 50), 60))
    for frame, location, rotation, lens in keys:
        camera.location = location
        camera.rotation_euler = [math.radians(a) for a in rotation]
        camera.data.lens = lens
        camera.keyframe_insert("location", frame=frame)
        camera.keyframe_insert("rotation_euler", frame=frame)
        camera.data.keyframe_insert("lens", frame=frame)
    return camera


def blender_frames(camera, frames):
    """Every frame's world matrix and vertical angle as Blender evaluates them."""
    out = []
    for frame in range(1, frames + 1):
        bpy.context.scene.frame_set(frame)
        out.append((camera.matrix_world.copy(), camera.data.angle_y))
    return out


def export_chan(camera, path, y_up):
    bpy.context.view_layer.objects.active = camera
    result = bpy.ops.export.export_chan(filepath=path, y_up=y_up, rotation_order="XYZ")
    if result != {"FINISHED"}:
        raise RuntimeError("the exporter said %s" % result)


def compare_blender(original, camera):
    """The largest differences between two of Blender's own cameras over every frame."""
    worst = {"position": 0.0, "direction": 0.0, "angle": 0.0}
    for frame, (matrix, angle_y) in enumerate(original, start=1):
        bpy.context.scene.frame_set(frame)
        m, got = matrix.to_3x3().normalized(), camera.matrix_world.to_3x3().normalized()
        worst["position"] = max(worst["position"], (camera.matrix_world.translation - matrix.translation).length)
        worst["direction"] = max(worst["direction"], angle(-m.col[2], -got.col[2]), angle(m.col[1], got.col[1]))
        worst["angle"] = max(worst["angle"], abs(math.degrees(camera.data.angle_y - angle_y)))
    return worst


def blender_to_track_and_back(frames=90):
    """Blender's keyed camera out by its exporter, into a track by from-chan, sampled back as
    .chan and into Blender again: every frame where Blender had it."""
    for y_up in (False, True):
        what = "Blender's keyed camera through from-chan and back%s" % (" (Y up)" if y_up else "")
        try:
            camera = keyed_camera(frames)
            original = blender_frames(camera, frames)
            base = os.path.join(work, "keyed" + ("-y-up" if y_up else ""))
            export_chan(camera, base + ".chan", y_up)
            up = ["--y-up"] if y_up else []
            out = tool_run("from-chan", base + ".chan", base + ".bin", "--rate", str(RATE), *(up + TIGHT))
            tool_run("sample", base + ".bin", "--rate", str(RATE), "--format", "chan", *up, out=base + "-back.chan")
            with open(base + "-back.chan") as f:
                lines = sum(1 for line in f if line.strip())
            back = import_chan(base + "-back.chan", y_up)
            worst = compare_blender(original, back)
            nodes = out.splitlines()[0]
        except RuntimeError as e:
            report(False, what, str(e))
            continue
        report(lines == frames and all(worst[k] <= ROUND_TRIP[k] for k in worst), what,
               "%d of %d frames, %s; %s" % (lines, frames, nodes, describe(worst)))


def track_through_blender(name):
    """A track exported, imported into Blender, exported by Blender, made a track by from-chan
    with the default tolerances and played: within those tolerances of the original."""
    base = os.path.join(work, name)
    for y_up in (False, True):
        what = "%s through Blender's importer and exporter%s" % (name, " (Y up)" if y_up else "")
        try:
            up = ["--y-up"] if y_up else []
            tool_run("sample", base + ".bin", "--rate", str(RATE), "--format", "chan", *up, out=base + "-out.chan")
            camera = import_chan(base + "-out.chan", y_up)
            scene = bpy.context.scene
            with open(base + "-out.chan") as f:
                frames = sum(1 for line in f if line.strip())
            scene.frame_start, scene.frame_end = 1, frames
            export_chan(camera, base + "-blender.chan", y_up)
            tool_run("from-chan", base + "-blender.chan", base + "-back.bin", "--rate", str(RATE), *up)
            want = [[float(v) for v in l.split(",")] for l in tool_run("sample", base + ".bin", "--rate", str(RATE)).splitlines()[1:]]
            got = [[float(v) for v in l.split(",")] for l in tool_run("sample", base + "-back.bin", "--rate", str(RATE)).splitlines()[1:]]
        except RuntimeError as e:
            report(False, what, str(e))
            continue
        worst = {"position": 0.0, "direction": 0.0, "angle": 0.0}
        for a, b in zip(want, got):
            worst["position"] = max(worst["position"], math.dist(a[1:4], b[1:4]))
            qa, qb = Quaternion((a[7], a[4], a[5], a[6])), Quaternion((b[7], b[4], b[5], b[6]))
            turn = qa.rotation_difference(qb).angle  # q and -q are one rotation
            worst["direction"] = max(worst["direction"], math.degrees(min(turn, 2 * math.pi - turn)))
            worst["angle"] = max(worst["angle"], abs(a[8] - b[8]))
        # The reduction's tolerances (0.05 units, 0.5 and 0.5 degrees), and what six decimals
        # of Blender's file add to them.
        ok = len(want) == len(got) and worst["position"] <= 0.05 + 1e-5 and worst["direction"] <= 0.5 + 1e-3 and \
            worst["angle"] <= 0.5 + 1e-4
        report(ok, what, "%d of %d frames, position %.2e units, rotation %.2e deg, fov %.2e deg" % (
            len(got), len(want), worst["position"], worst["direction"], worst["angle"]))


blender_to_track_and_back()
# A mistake of the rule must show: imported as a horizontal angle, sampled back as a vertical one.
camera = keyed_camera(90)
original = blender_frames(camera, 90)
base = os.path.join(work, "keyed-wrong-rule")
export_chan(camera, base + ".chan", False)
tool_run("from-chan", base + ".chan", base + ".bin", "--rate", str(RATE), "--fov-scale", "0.5625", *TIGHT)
tool_run("sample", base + ".bin", "--rate", str(RATE), "--format", "chan", out=base + "-back.chan")
worst = compare_blender(original, import_chan(base + "-back.chan", False))
report(worst["angle"] > ROUND_TRIP["angle"] and worst["position"] <= ROUND_TRIP["position"],
       "a round trip through two rules is caught", describe(worst))
for name in ("turn-with-roll", "fov-pull", "eased-even-speed"):
    track_through_blender(name)

print("blender: %d passed, %d failed" % (passed, failed), flush=True)
sys.exit(1 if failed else 0)
