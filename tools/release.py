#!/usr/bin/env python3
"""Writes the zip players download, Pexaro-<version>.zip, and its SHA256SUMS.

The zip is laid out as the files go into the game folder. THIRD-PARTY-NOTICES.txt is put together
here from the copyright files of the Debian packages that provided what the two programs carry
(found with dpkg from the files the build used), so a package update keeps it true. The same
inputs give the same bytes: entries in a fixed order, every time stamp the release date of the
changelog's top entry, fixed attributes and compression.

Run by the win32 build (cmake/release.cmake); every input is named on the command line.
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import zipfile

# What the shipped files carry from others: a title, what it does and where, and the files the build
# took from it, whose Debian packages' copyright files are the notices. `extra` names licence
# texts a notice refers to without including them.
COMPONENTS = [
    ("Dear ImGui", "The overlay, in HalvexPexaro.asi.", "imgui", []),
    ("Roboto (Roboto Bold)", "The overlay's text font, in HalvexPexaro.asi.", "font_text",
     ["/usr/share/common-licenses/Apache-2.0"]),
    ("DejaVu Sans (DejaVu Sans Bold)", "The overlay's banner font, in HalvexPexaro.asi.", "font_banner", []),
    ("nlohmann-json", "Reading and writing JSON track files, in HalvexPexaro.asi and tools/pexaro-track.exe.", "json", []),
    ("stb_image_write (stb)", "Writing a render's frames as PNG files, in HalvexPexaro.asi.", "stb", []),
    ("MinGW-w64 run-time (C run-time start-up and support code, winpthreads)",
     "Linked into HalvexPexaro.asi and tools/pexaro-track.exe.", "mingw_runtime", []),
    ("GCC run-time libraries (libgcc, libstdc++)",
     "Linked into HalvexPexaro.asi and tools/pexaro-track.exe.", "gcc_runtime", []),
]


class ReleaseError(Exception):
    pass


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        raise ReleaseError(f"cannot read {path}: {e.strerror}")


def crlf(text):
    """Text for Windows players: CRLF line ends, whatever the source had."""
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def changelog_top(path):
    """(version, (year, month, day)) of the top entry, "## [1.2] - 2026-01-31"."""
    for line in read_bytes(path).decode("utf-8").splitlines():
        if line.startswith("## "):
            m = re.match(r"## \[?([0-9]+(?:\.[0-9]+)*)\]?\s+-\s+([0-9]{4})-([0-9]{2})-([0-9]{2})\s*$", line)
            if not m:
                raise ReleaseError(f'{path}: the top entry "{line}" is not "## [VERSION] - YYYY-MM-DD"')
            return m.group(1), (int(m.group(2)), int(m.group(3)), int(m.group(4)))
    raise ReleaseError(f"{path} has no entry")


def debian_package(path):
    """The installed Debian package that holds the file, and its version."""
    real = os.path.realpath(path)
    for candidate in (path, real):
        result = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
        if result.returncode == 0:
            package = result.stdout.splitlines()[0].split(":")[0].strip()
            version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                                     capture_output=True, text=True, check=True).stdout.strip()
            return package, version
    raise ReleaseError(f"{path} belongs to no installed Debian package: its notice cannot be found")


def notice_sources(key, paths, imgui_dir):
    """[(heading, file)] of the texts that make up one component's notice."""
    if key == "imgui":
        # The imgui source comes from Debian's source package, unpacked by tools/setup.sh.
        version = ""
        changelog = os.path.join(imgui_dir, "debian", "changelog")
        if os.path.exists(changelog):
            m = re.match(r"\S+ \(([^)]+)\)", read_bytes(changelog).decode("utf-8"))
            version = f" {m.group(1)}" if m else ""
        return [(f"LICENSE.txt of the imgui source package{version}", os.path.join(imgui_dir, "LICENSE.txt")),
                (f"debian/copyright of the imgui source package{version}",
                 os.path.join(imgui_dir, "debian", "copyright"))]
    sources, seen = [], set()
    for path in paths:
        package, version = debian_package(path)
        copyright_file = f"/usr/share/doc/{package}/copyright"
        text = read_bytes(copyright_file)
        if text in seen:  # packages of one source share their copyright file
            continue
        seen.add(text)
        sources.append((f"copyright file of the Debian package {package} {version}", copyright_file))
    return sources


def third_party_notices(version, inputs, imgui_dir):
    rule = "=" * 78
    out = [f"Third-party notices for Pexaro {version}", "",
           "HalvexPexaro.asi and tools/pexaro-track.exe contain the following works of others. Each",
           "notice below is reproduced in full as the package it came from carries it.", ""]
    for title, where, key, extra in COMPONENTS:
        out += [rule, title, where, rule, ""]
        for heading, path in notice_sources(key, inputs.get(key, []), imgui_dir):
            out += [f"--- {heading} ---", "", read_bytes(path).decode("utf-8").rstrip("\n"), ""]
        for path in extra:
            out += [f"--- {path} (the licence text the notice above refers to) ---", "",
                    read_bytes(path).decode("utf-8").rstrip("\n"), ""]
    return "\n".join(out)


def deterministic_zip(path, entries, date):
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=date + (0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = (0o100755 if name.endswith((".exe", ".asi")) else 0o100644) << 16
            z.writestr(info, data, compresslevel=9)
    os.replace(tmp, path)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--version", required=True)
    p.add_argument("--changelog", required=True)
    p.add_argument("--asi", required=True)
    p.add_argument("--ini", required=True)
    p.add_argument("--track-tool", required=True)
    p.add_argument("--track-text", required=True, help="the usage text's template (@VERSION@, @USAGE@)")
    p.add_argument("--usage", required=True, help="the text pexaro-track --help prints")
    p.add_argument("--readme", required=True, help="the player's readme template (@VERSION@)")
    p.add_argument("--license", required=True)
    p.add_argument("--imgui", required=True, help="the Dear ImGui source folder")
    for key in ("font_text", "font_banner", "json", "stb", "mingw_runtime", "gcc_runtime"):
        p.add_argument("--" + key.replace("_", "-"), dest=key, nargs="+", required=True)
    p.add_argument("--out", required=True)
    a = p.parse_args()

    named, date = changelog_top(a.changelog)
    if named != a.version:
        raise ReleaseError(f"{a.changelog}: the top entry names {named}, the project version is {a.version}")

    def template(path, **values):
        text = read_bytes(path).decode("utf-8")
        for k, v in values.items():
            text = text.replace(f"@{k}@", v)
        return crlf(text)

    usage = read_bytes(a.usage).decode("utf-8").rstrip("\n")
    inputs = {key: getattr(a, key) for key in ("font_text", "font_banner", "json", "stb", "mingw_runtime", "gcc_runtime")}
    entries = [
        ("Pexaro-README.txt", template(a.readme, VERSION=a.version)),
        ("LICENSE.txt", crlf(read_bytes(a.license).decode("utf-8"))),
        ("THIRD-PARTY-NOTICES.txt", crlf(third_party_notices(a.version, inputs, a.imgui))),
        ("scripts/HalvexPexaro.asi", read_bytes(a.asi)),
        ("scripts/HalvexPexaro.ini", crlf(read_bytes(a.ini).decode("utf-8"))),
        ("tools/pexaro-track.exe", read_bytes(a.track_tool)),
        ("tools/pexaro-track.txt", template(a.track_text, VERSION=a.version, USAGE=usage)),
    ]

    os.makedirs(a.out, exist_ok=True)
    name = f"Pexaro-{a.version}.zip"
    # A zip of an earlier version left here would be taken for this one's.
    for old in os.listdir(a.out):
        if old.startswith("Pexaro-") and old.endswith(".zip") and old != name:
            os.remove(os.path.join(a.out, old))
    zip_path = os.path.join(a.out, name)
    deterministic_zip(zip_path, entries, date)
    digest = hashlib.sha256(read_bytes(zip_path)).hexdigest()
    with open(os.path.join(a.out, "SHA256SUMS"), "w", newline="\n") as f:
        f.write(f"{digest}  {name}\n")
    print(f"release: {zip_path} ({os.path.getsize(zip_path)} bytes, sha256 {digest})")


if __name__ == "__main__":
    try:
        main()
    except ReleaseError as e:
        print(f"release: {e}", file=sys.stderr)
        sys.exit(1)
