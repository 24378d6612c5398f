# Run inside Blender: blender -b --factory-startup --python chan_blender_check.py -- PEXARO_TRACK WORKDIR
# Builds a table of tracks with pexaro-track, exports each as .chan (Z up, and Y up) and imports it
# with Blender's own bundled importer, then compares the Blender camera at every tenth frame with
# the pose `pexaro-track sample --format csv` gives for that frame. A file whose Y and Z columns
# were swapped on purpose must be caught. Prints "blender: N passed, N failed".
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
ASPECT = 16 / 9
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


def import_chan(path, z_up):
    """A fresh camera with the file imported onto it by the bundled importer."""
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    camera = bpy.data.objects.new("camera", bpy.data.cameras.new("camera"))
    bpy.context.scene.collection.objects.link(camera)
    bpy.context.view_layer.objects.active = camera
    result = bpy.ops.import_scene.import_chan(filepath=path, z_up=z_up, rotation_order="XYZ")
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
        vertical = 2 * math.atan(math.tan(math.radians(fov) / 2) / ASPECT)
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
        worst = compare(import_chan(base + suffix + ".chan", z_up), rows)
        report(all(worst[k] <= TOLERANCE[k] for k in worst), what, describe(worst))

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

print("blender: %d passed, %d failed" % (passed, failed), flush=True)
sys.exit(1 if failed else 0)
