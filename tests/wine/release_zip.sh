# Sourced by the end-to-end runs: unpack_release FOLDER unpacks the release zip players download
# (build/win32/release/Pexaro-<version>.zip, made by the win32 build) into FOLDER, as a player
# unpacks it into the game folder. Says why and fails when there is no zip. Needs $root.
unpack_release() {
  local zips=("$root"/build/win32/release/Pexaro-*.zip)
  if [ ${#zips[@]} != 1 ] || [ ! -f "${zips[0]}" ]; then
    echo "no single release zip in build/win32/release (found: ${zips[*]}): build the win32 preset"
    return 1
  fi
  mkdir -p "$1" && python3 -m zipfile -e "${zips[0]}" "$1" && echo "unpacked $(basename "${zips[0]}")"
}
