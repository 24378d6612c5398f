#!/usr/bin/env bash
# Installs everything the builds and tests need on Debian 12, then fetches the Dear ImGui source.
# Idempotent: a second run checks, finds nothing to do and returns in seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/.deps"

packages=(
  build-essential cmake ninja-build pkg-config git dpkg-dev ca-certificates
  mingw-w64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev valgrind
  libunicorn-dev
  wine64 xvfb xauth
  fonts-roboto-unhinted fonts-dejavu-core
  libpng-dev
  nlohmann-json3-dev
  libstb-dev
  qemu-system-x86 mmdebstrap cpio
  blender python3
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Dear ImGui 1.90.1 from Debian's own source package (trixie), through a private apt
# configuration inside .deps so that the machine's apt set-up is not touched.

# The archive this machine's apt already installs from, as "URI [keyring]": the first main
# (not security or updates) suite of a deb822 .sources file or of a classic "deb" line in apt's
# configuration folder. No archive host is written into this project.
debian_archive() {
  local etc=/etc/apt/
  eval "$(apt-config shell etc Dir::Etc/d)"
  local found=""
  for f in "$etc"sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    found=$(awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && uris != "" && suites ~ /(^| )[a-z]+( |$)/ && !done) {
          split(uris, u, " "); print u[1], key; done = 1
        }
        types = uris = suites = key = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]*#/ { next }
      tolower($1) == "types:" { $1 = ""; types = $0 " " }
      tolower($1) == "uris:" { $1 = ""; sub(/^ +/, ""); uris = $0 }
      tolower($1) == "suites:" { $1 = ""; suites = $0 " " }
      tolower($1) == "signed-by:" { key = $2 }
      END { flush() }' "$f")
    [ -n "$found" ] && { echo "$found"; return; }
  done
  for f in "$etc"sources.list "$etc"sources.list.d/*.list; do
    [ -f "$f" ] || continue
    found=$(awk '
      $1 != "deb" { next }
      {
        key = ""; i = 2
        if ($2 ~ /^\[/) {
          while (i <= NF) { if ($i ~ /^signed-by=/) { key = $i; sub(/^signed-by=/, "", key); sub(/\]$/, "", key) }
                            if ($i ~ /\]$/) { i++; break } ; i++ }
        }
        if ($(i + 1) ~ /^[a-z]+$/) { print $i, key; exit }
      }' "$f")
    [ -n "$found" ] && { echo "$found"; return; }
  done
}
if [ ! -f "$deps/imgui/imgui.h" ] || [ ! -f "$deps/imgui/backends/imgui_impl_dx9.cpp" ]; then
  apt_dir="$deps/apt"
  rm -rf "$apt_dir" "$deps/imgui-src"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/imgui-src"
  archive=$(debian_archive)
  [ -n "$archive" ] || { echo "setup: no Debian archive found in this machine's apt sources" >&2; exit 1; }
  # The machine's own archive and key, with only the type (deb-src) and the suite changed.
  read -r uri keyring <<<"$archive"
  options=""
  [ -n "${keyring:-}" ] && options="[signed-by=$keyring] "
  echo "deb-src ${options}${uri} trixie main" > "$apt_dir/sources.list"
  apt_opts=(
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "Dir::State::status=/var/lib/dpkg/status" -o "APT::Sandbox::User=root" -q
  )
  apt-get "${apt_opts[@]}" update
  (cd "$deps/imgui-src" && apt-get "${apt_opts[@]}" source imgui=1.90.1+ds-1)
  src=$(find "$deps/imgui-src" -maxdepth 1 -mindepth 1 -type d -name 'imgui-*' | head -n 1)
  [ -n "$src" ] && [ -f "$src/imgui.h" ] || { echo "setup: the imgui source did not unpack" >&2; exit 1; }
  rm -rf "$deps/imgui"
  mv "$src" "$deps/imgui"
  rm -rf "$deps/imgui-src" "$apt_dir"
fi
echo "setup: ready (Dear ImGui at $deps/imgui)"
