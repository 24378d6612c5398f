#!/usr/bin/env python3
"""Checks the release zip as a player gets it: unpacked into a scratch folder it holds exactly the
shipped files, SHA256SUMS matches, the plug-in's version resource names the CMake project version
and the changelog's top entry, every third-party notice is there, the texts are for Windows.

  check_release.py BUILD-DIR SOURCE-DIR     (BUILD-DIR: the win32 build, with release/ inside)

First it makes sure the checks can fail: each of a few damaged copies of the zip must be refused.
Prints each failure and closes with "N passed, N failed".
"""
import hashlib
import os
import re
import shutil
import struct
import sys
import tempfile
import zipfile

SHIPPED = {
    "scripts/HalvexPexaro.asi", "scripts/HalvexPexaro.ini", "Pexaro-README.txt", "LICENSE.txt",
    "THIRD-PARTY-NOTICES.txt", "tools/pexaro-track.exe", "tools/pexaro-track.txt",
}
PROGRAMS = (".asi", ".exe")  # every other file in the zip is a text a player opens in Notepad
# Each work of others inside the shipped files, by words its notice cannot do without.
NOTICES = [
    ("Dear ImGui", ["Omar Cornut", "Permission is hereby granted, free of charge"]),
    ("Roboto", ["Copyright: 2015, Google Inc.", "Apache License", "Version 2.0, January 2004",
                "TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION"]),
    ("DejaVu", ["Bitstream Vera", "DejaVu changes are in public domain"]),
    ("nlohmann-json", ["Niels Lohmann"]),
    ("stb", ["Sean Barrett", "This is free and unencumbered software released into the public domain"]),
    ("MinGW-w64", ["the mingw-w64 project", "Redistributions in binary form must reproduce"]),
    ("GCC run-time", ["GCC RUNTIME LIBRARY EXCEPTION", "libstdc++"]),
]
PE_I386 = 0x14C


class Unreadable(Exception):
    pass


def pe_machine(data):
    if data[:2] != b"MZ":
        raise Unreadable("not an MZ file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise Unreadable("no PE header")
    return struct.unpack_from("<H", data, pe + 4)[0]


def version_resource(data):
    """(fixed file version as a tuple of four, {string name: value}) of a PE file's RT_VERSION."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise Unreadable(f"RVA 0x{rva:X} lies in no section")

    if resource_rva == 0:
        raise Unreadable("no resources")
    base = offset(resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", data, directory + 12)
        return [struct.unpack_from("<II", data, directory + 16 + 8 * i) for i in range(named + numbered)]

    def subdirectory(pointer):
        if not pointer & 0x80000000:
            raise Unreadable("resource directory expected")
        return base + (pointer & 0x7FFFFFFF)

    types = [ptr for ident, ptr in entries(base) if ident == 16]  # RT_VERSION
    if not types:
        raise Unreadable("no version resource")
    names = entries(subdirectory(types[0]))
    languages = entries(subdirectory(names[0][1]))
    rva, size = struct.unpack_from("<II", data, base + languages[0][1])
    info = data[offset(rva):offset(rva) + size]

    def align(p):
        return (p + 3) & ~3

    def block(p):
        length, value_length, kind = struct.unpack_from("<HHH", info, p)
        end = p + length
        q = p + 6
        while info[q:q + 2] != b"\0\0":
            q += 2
        key = info[p + 6:q].decode("utf-16-le")
        q = align(q + 2)
        value_bytes = value_length * 2 if kind == 1 else value_length
        value = info[q:q + value_bytes]
        q = align(q + value_bytes)
        children = []
        while q < end:
            child, q = block(q)
            children.append(child)
            q = align(q)
        return (key, value, kind, children), end

    root, _ = block(0)
    key, fixed, _, children = root
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        raise Unreadable("the version resource has no VS_FIXEDFILEINFO")
    ms, ls = struct.unpack_from("<II", fixed, 8)
    strings = {}

    def walk(node):
        name, value, kind, kids = node
        if kind == 1 and not kids:
            strings[name] = value.decode("utf-16-le").rstrip("\0")
        for kid in kids:
            walk(kid)

    for child in children:
        walk(child)
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF), strings


def changelog_version(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                m = re.match(r"## \[?([0-9]+(?:\.[0-9]+)*)\]?", line)
                return m.group(1) if m else None
    return None


def ini_hotkeys(ini):
    """{action: key} of the [HOTKEYS] section of the shipped settings file."""
    keys, section = {}, ""
    for line in ini.splitlines():
        line = line.split(";", 1)[0].strip()
        if line.startswith("["):
            section = line.strip("[]").upper()
        elif section == "HOTKEYS" and "=" in line:
            action, key = (part.strip() for part in line.split("=", 1))
            keys[action] = key
    return keys


def check(zip_path, sums_path, version, logged_version, usage):
    """The list of problems with one release; empty when it is sound."""
    problems = []
    scratch = tempfile.mkdtemp(prefix="pexaro-release-")
    try:
        with zipfile.ZipFile(zip_path) as z:
            z.extractall(scratch)
        found = {os.path.relpath(os.path.join(d, f), scratch).replace(os.sep, "/")
                 for d, _, files in os.walk(scratch) for f in files}
        if found != SHIPPED:
            problems.append(f"the zip holds {sorted(found)}: missing {sorted(SHIPPED - found)}, "
                            f"not expected {sorted(found - SHIPPED)}")

        def read(name):
            path = os.path.join(scratch, name)
            return open(path, "rb").read() if os.path.exists(path) else b""

        # The checksums a player compares: every listed file, and the zip among them.
        listed = {}
        for line in open(sums_path, encoding="ascii").read().splitlines():
            m = re.fullmatch(r"([0-9a-f]{64})  (\S+)", line)
            if not m:
                problems.append(f"SHA256SUMS: a line is not \"HASH  NAME\": {line!r}")
                continue
            listed[m.group(2)] = m.group(1)
        folder = os.path.dirname(sums_path)
        for name, digest in listed.items():
            path = os.path.join(folder, name)
            actual = hashlib.sha256(open(path, "rb").read()).hexdigest() if os.path.exists(path) else "missing"
            if actual != digest:
                problems.append(f"SHA256SUMS: {name} is {actual}, the list says {digest}")
        if os.path.basename(zip_path) not in listed:
            problems.append(f"SHA256SUMS does not list {os.path.basename(zip_path)}")

        if os.path.basename(zip_path) != f"Pexaro-{version}.zip":
            problems.append(f"the zip is named {os.path.basename(zip_path)}, not Pexaro-{version}.zip")
        if logged_version != version:
            problems.append(f"CHANGELOG.md's top entry names {logged_version}, CMake's version is {version}")
        for name in ("scripts/HalvexPexaro.asi", "tools/pexaro-track.exe"):
            try:
                machine = pe_machine(read(name))
                if machine != PE_I386:
                    problems.append(f"{name} is for machine 0x{machine:X}, not i386")
            except (Unreadable, struct.error) as e:
                problems.append(f"{name}: {e}")
        try:
            fixed, strings = version_resource(read("scripts/HalvexPexaro.asi"))
            want = tuple((list(map(int, version.split("."))) + [0, 0, 0])[:4])
            if fixed != want:
                problems.append(f"HalvexPexaro.asi's fixed file version is {'.'.join(map(str, fixed))}, "
                                f"CMake's version {version}")
            for name in ("FileVersion", "ProductVersion"):
                if strings.get(name) != version:
                    problems.append(f"HalvexPexaro.asi's {name} is {strings.get(name)!r}, CMake's version {version}")
        except (Unreadable, struct.error, IndexError, UnicodeDecodeError) as e:
            problems.append(f"HalvexPexaro.asi's version resource: {e}")

        notices = read("THIRD-PARTY-NOTICES.txt").decode("utf-8", "replace")
        for work, phrases in NOTICES:
            for phrase in phrases:
                if phrase not in notices:
                    problems.append(f"THIRD-PARTY-NOTICES.txt lacks the {work} notice: no \"{phrase}\"")
        for name in sorted(n for n in found if not n.endswith(PROGRAMS)):
            text = read(name)
            if text.replace(b"\r\n", b"").count(b"\n"):
                problems.append(f"{name} has lines not ended with CRLF (Notepad shows them run together)")
        license_text = read("LICENSE.txt").decode("utf-8", "replace")
        for phrase in ("MIT License", "Copyright (c) 2026 the Pexaro authors"):
            if phrase not in license_text:
                problems.append(f"LICENSE.txt lacks \"{phrase}\"")
        readme = read("Pexaro-README.txt").decode("utf-8", "replace")
        for phrase in (f"Pexaro {version}", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "Pexaro.log", "UNINSTALLING"):
            if phrase not in readme:
                problems.append(f"Pexaro-README.txt lacks \"{phrase}\"")
        # Every key the shipped settings bind is in the readme's key list, as the .ini names it.
        keys_section = readme.split("KEYS\r\n", 1)[-1].split("WHERE YOUR FILES LIVE", 1)[0]
        for action, key in ini_hotkeys(read("scripts/HalvexPexaro.ini").decode("utf-8", "replace")).items():
            if not re.search(rf"(?<![A-Za-z0-9]){re.escape(key)}(?![A-Za-z0-9])", keys_section):
                problems.append(f"Pexaro-README.txt's KEYS do not name {key} ({action} in the shipped .ini)")
        track_text = read("tools/pexaro-track.txt").decode("utf-8", "replace").replace("\r\n", "\n")
        if usage.rstrip("\n") not in track_text or f"pexaro-track {version}" not in track_text:
            problems.append("tools/pexaro-track.txt lacks the tool's version or its --help text")
    finally:
        shutil.rmtree(scratch)
    return problems


def damaged_copies(zip_path, scratch):
    """(what, zip, SHA256SUMS, the problem the check must report) for copies with one fault each."""
    with zipfile.ZipFile(zip_path) as z:
        members = [(info, z.read(info)) for info in z.infolist()]

    def variant(what, change, expected):
        folder = os.path.join(scratch, str(len(os.listdir(scratch))))
        os.makedirs(folder)
        path = os.path.join(folder, os.path.basename(zip_path))
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
            for info, data in change(list(members)):
                out.writestr(info, data)
        sums = os.path.join(folder, "SHA256SUMS")
        with open(sums, "w") as f:
            f.write(f"{hashlib.sha256(open(path, 'rb').read()).hexdigest()}  {os.path.basename(path)}\n")
        return what, path, sums, expected

    def edit(name, fn):
        return lambda ms: [(i, fn(d) if i.filename == name else d) for i, d in ms]

    def older_fixed_version(dll):
        at = dll.index(struct.pack("<I", 0xFEEF04BD))
        ms = struct.unpack_from("<I", dll, at + 8)[0]
        return dll[:at + 8] + struct.pack("<I", ms ^ 1) + dll[at + 12:]

    return [
        variant("an extra file", lambda ms: ms + [(zipfile.ZipInfo("scripts/extra.asi"), b"MZ")],
                "not expected ['scripts/extra.asi']"),
        variant("no DejaVu notice", edit("THIRD-PARTY-NOTICES.txt", lambda d: d.replace(b"Bitstream Vera", b"")),
                "lacks the DejaVu notice"),
        variant("a DLL of another version", edit("scripts/HalvexPexaro.asi", older_fixed_version),
                "fixed file version is"),
        variant("LF line ends", edit("Pexaro-README.txt", lambda d: d.replace(b"\r\n", b"\n")),
                "Pexaro-README.txt has lines not ended with CRLF"),
        variant("an LF settings file", edit("scripts/HalvexPexaro.ini", lambda d: d.replace(b"\r\n", b"\n")),
                "scripts/HalvexPexaro.ini has lines not ended with CRLF"),
    ]


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    build, source = sys.argv[1], sys.argv[2]
    cache = open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8").read()
    version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.M).group(1)
    logged = changelog_version(os.path.join(source, "CHANGELOG.md"))
    usage = open(os.path.join(source, "src", "cli", "usage.txt"), encoding="utf-8").read()
    release = os.path.join(build, "release")
    zips = sorted(f for f in os.listdir(release) if f.endswith(".zip")) if os.path.isdir(release) else []
    if len(zips) != 1:
        print(f"FAIL: {release} holds {len(zips)} zips, not one")
        print("0 passed, 1 failed")
        return 1
    zip_path, sums = os.path.join(release, zips[0]), os.path.join(release, "SHA256SUMS")

    passed = failed = 0
    scratch = tempfile.mkdtemp(prefix="pexaro-damaged-")
    try:
        for what, path, damaged_sums, expected in damaged_copies(zip_path, scratch):
            problems = check(path, damaged_sums, version, logged, usage)
            if any(expected in p for p in problems):
                passed += 1
            else:
                print(f"FAIL: the check let through a zip with {what} (reported: {problems})")
                failed += 1
    finally:
        shutil.rmtree(scratch)

    problems = check(zip_path, sums, version, logged, usage)
    for p in problems:
        print(f"FAIL: {p}")
    passed, failed = passed + (not problems), failed + bool(problems)
    print(f"release: {zips[0]}, version {version}, {os.path.getsize(zip_path)} bytes")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
