#!/usr/bin/env bash
# pexaro-track run as a player runs it: every command, its output, its messages on standard
# error and its exit status, over files in a scratch folder.
#   usage: track_tool_test.sh PATH-TO-pexaro-track [RUNNER...]
# A runner (wine, say) is put in front of every run of the tool.
set -uo pipefail
tool=("${@:2}" "$(realpath "$1")")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/pexaro-track-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

# run EXPECTED-STATUS ARGS...: runs the tool, keeps its output in out/err, checks the status.
run() {
  local want=$1
  shift
  "${tool[@]}" "$@" >out 2>err
  status=$?
  if [ "$status" -ne "$want" ]; then
    echo "FAIL: pexaro-track $* exited $status, expected $want"
    sed 's/^/  stderr: /' err | head -5
    failures=$((failures + 1))
  fi
}
# has FILE TEXT: FILE holds TEXT (a fixed string).
has() {
  if ! grep -qF -- "$2" "$1"; then
    echo "FAIL: $1 lacks: $2"
    sed "s|^|  $1: |" "$1" | head -8
    failures=$((failures + 1))
  fi
}
empty() {
  if [ -s "$1" ]; then
    echo "FAIL: $1 should be empty"
    sed "s|^|  $1: |" "$1" | head -5
    failures=$((failures + 1))
  fi
}
same() {
  if ! cmp -s "$1" "$2"; then
    echo "FAIL: $1 and $2 differ"
    failures=$((failures + 1))
  fi
}
absent() {
  if [ -e "$1" ]; then
    echo "FAIL: $1 should not exist"
    failures=$((failures + 1))
  fi
}

cat >a.json <<'JSON'
{"format":"pexaro-track","version":1,"name":"a","mode":"attach-to-car","nodes":[
 {"number":1,"position":[0,0,0],"orientation":[0,0,0,1],"fov":45,"time":7,"gameSpeed":1},
 {"number":2,"position":[3,4,0],"orientation":[-0.0,0,1e-45,1],"fov":50,"time":1,"gameSpeed":0.25},
 {"number":3,"position":[3,4,12],"orientation":[0,0,0,1],"fov":3.4028235e+38,"time":3,"gameSpeed":2}]}
JSON

# Help and usage.
run 0 --help
# The text comes from the tool's command table; the release ships it as src/cli/usage.txt.
cmp -s out "$here/../../src/cli/usage.txt" ||
  { echo "FAIL: --help differs from src/cli/usage.txt (write it again: pexaro-track --help >src/cli/usage.txt)"
    diff out "$here/../../src/cli/usage.txt" | head -8; failures=$((failures + 1)); }
for alias in -h help "--help extra"; do
  # shellcheck disable=SC2086
  "${tool[@]}" $alias >alias 2>err
  same alias out
done
has out "usage: pexaro-track COMMAND ARGUMENTS"
has out "retime --total SECONDS IN.bin OUT.bin"
has out "simplify IN.bin OUT.bin [--position UNITS] [--angle DEGREES] [--fov DEGREES]"
has out "exit status:"
has out "  3  a file could not be read or written"
has out "but another hard link to it keeps the old contents"
empty err
has out "  --version "
# --version names the project version, the one CMakeLists.txt declares.
version=$(sed -n 's/^project(Pexaro VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
run 0 --version
[ -n "$version" ] && [ "$(tr -d '\r' <out)" = "pexaro-track $version" ] ||
  { echo "FAIL: --version printed \"$(cat out)\", expected \"pexaro-track $version\""; failures=$((failures + 1)); }
empty err
run 2
has err "pexaro-track: no command given"
has err "usage: pexaro-track"
empty out
run 2 frobnicate a.bin
has err "unknown command \"frobnicate\""
for args in "--version x" "info" "info a b" "check" "from-json a.json" "code" "from-code x" "reverse a.bin" \
  "retime a.bin b.bin" "retime --total 5 a.bin" "retime --scale 5 a.bin b.bin" "to-json a b c"; do
  # shellcheck disable=SC2086
  run 2 $args
  has err "wrong arguments for ${args%% *}"
done
for seconds in abc -1 0 inf nan 5s ""; do
  run 2 retime --total "$seconds" a.bin b.bin
  has err "--total needs a positive number of seconds"
done

# JSON to a track file and back, exactly.
run 0 from-json a.json a.bin
empty out
empty err
[ "$(wc -c <a.bin)" -eq $((8 + 3 * 48)) ] || { echo "FAIL: a.bin has $(wc -c <a.bin) bytes"; failures=$((failures + 1)); }
run 0 to-json a.bin a2.json
run 0 from-json a2.json a2.bin
same a.bin a2.bin
run 0 to-json a.bin
same out a2.json
has out '"name": "a",'
has out '"mode": "attach-to-car",'
has out '"orientation":[-0.0,0.0,1e-45,1.0],"fov":50.0,"time":1.0,"gameSpeed":0.25}'
has out '"fov":3.4028235e+38'

# info and check.
run 0 info a.bin
has out "mode: attach-to-car"
has out "nodes: 3"
has out "total time: 4 s"
has out "path length: 17.5380548 (along the curve)"
has out "motion: node timing, uniform curve, blend turning, 0 eased nodes"
# 6.5 units/s arriving at node 2 in its 1 s segment, 6.5 / 3 leaving it in a 3 s one.
has out "largest speed change at a node: 4.33333 units/s at node 2 (6.5 to 2.16667)"
has out "game speed: 0.25 to 2"
empty err
run 0 check a.bin
has out "a.bin: a valid track file (3 nodes)"
head -c 100 a.bin >cut.bin
run 1 check cut.bin
has err "pexaro-track: cut.bin: not a valid track file: it is cut short: 3 nodes need 152 bytes, it has 100"
empty out
{ cat a.bin; printf 'x'; } >long.bin
run 1 check long.bin
has err "has 1 bytes after its 3 nodes"
printf '\001\000\000\000\007\000\000\000' >mode.bin
run 1 info mode.bin
has err "has camera mode 7"
run 3 check missing.bin
has err "pexaro-track: missing.bin:"
printf 'abc' >tiny.bin
run 1 check tiny.bin
has err "tiny.bin: not a valid track file: it is shorter than a track file's 8-byte header"
# Only the start of a large file is read; its size is still told as it is.
truncate -s 4G big.bin
run 1 info big.bin
has err "big.bin: not a valid track file: it has 4294967288 bytes after its 0 nodes"
rm -f big.bin

# Names outside the ANSI code page (Cyrillic, an emoji beyond 16 bits): the plug-in saves such
# names, and the tool reads and writes them.
cp a.bin трек.bin
run 0 info трек.bin
has out "nodes: 3"
run 0 to-json трек.bin трек.json
has трек.json '"name": "трек",'
run 0 from-json трек.json 🚗.bin
same a.bin 🚗.bin
run 0 check 🚗.bin
has out "🚗.bin: a valid track file (3 nodes)"

# Share codes.
run 0 code a.bin
code=$(cat out)
case "$code" in PXT1.*) ;; *) echo "FAIL: code is $code"; failures=$((failures + 1)) ;; esac
run 0 from-code "$code" c.bin
same a.bin c.bin
printf '  %s\n' "$code" | "${tool[@]}" from-code - d.bin 2>err
[ $? -eq 0 ] || { echo "FAIL: from-code - did not read standard input"; failures=$((failures + 1)); }
same a.bin d.bin
run 1 from-code "${code%????}" e.bin
has err "pexaro-track: code: the code is incomplete (cut short?)"
absent e.bin
run 1 from-code "hello" e.bin
has err "not a track code: it should start with PXT1."
absent e.bin

# Refused JSON leaves no output file.
printf '{"format":"pexaro-track","version":1,"name":"b","mode":"free","nodes":[{"number":1}]}' >bad.json
run 1 from-json bad.json bad.bin
has err "pexaro-track: bad.json: nodes[0]: missing field \"position\""
absent bad.bin
printf '{"format":"pexaro-track","version":3}' >new.json
run 1 from-json new.json bad.bin
has err "version 3 is not supported"
run 3 from-json nothing.json bad.bin
run 3 to-json a.bin no/such/folder/a.json

# Edits.
run 0 retime --total 10 a.bin r.bin
run 0 info r.bin
has out "total time: 10 s"
run 0 to-json r.bin
has out '"time":17.5'
has out '"time":2.5'
# Times whose scaled values do not add up to the total by themselves: it is landed all the same.
node() { printf '{"number":%s,"position":[%s,0,0],"orientation":[0,0,0,1],"fov":45,"time":%s,"gameSpeed":1}' "$1" "$1" "$2"; }
printf '{"format":"pexaro-track","version":1,"name":"o","mode":"free","nodes":[%s,%s,%s,%s,%s]}' \
  "$(node 1 0.3)" "$(node 2 0.7)" "$(node 3 1.1)" "$(node 4 2.9)" "$(node 5 0.1)" >odd.json
run 0 from-json odd.json odd.bin
for seconds in 12 0.3 7.77; do
  run 0 retime --total "$seconds" odd.bin odd2.bin
  run 0 info odd2.bin
  has out "total time: $seconds s"
done
rm -f odd2.bin
run 1 retime --total 1e-45 odd.bin odd2.bin
has err "the new total time must be between 1.17549435e-38 and 3.40282347e+38 seconds"
absent odd2.bin
printf '{"format":"pexaro-track","version":1,"name":"s","mode":"free","nodes":[{"number":1,"position":[0,0,0],"orientation":[0,0,0,1],"fov":45,"time":5,"gameSpeed":1}]}' >single.json
run 0 from-json single.json single.bin
run 1 retime --total 10 single.bin r2.bin
has err "no running time to scale"
absent r2.bin

# Poses at a fixed rate, as CSV on standard output.
run 0 sample a.bin
empty err
[ "$(wc -l <out)" -eq 242 ] || { echo "FAIL: sample at 60 Hz gave $(wc -l <out) lines for 4 s"; failures=$((failures + 1)); }
[ "$(head -1 out)" = "time,x,y,z,qx,qy,qz,qw,fov,gameSpeed" ] || { echo "FAIL: sample header: $(head -1 out)"; failures=$((failures + 1)); }
has out "0,0,0,0,0,0,0,1,45,1"
# The second node is reached at 1 s, the last at 4 s (its field of view held to the tool's 120).
has out "1,3,4,0,"
[ "$(tail -1 out)" = "4,3,4,12,0,0,0,1,120,2" ] || { echo "FAIL: sample last row: $(tail -1 out)"; failures=$((failures + 1)); }
run 0 sample --rate 2.5 a.bin --format csv
[ "$(wc -l <out)" -eq 12 ] || { echo "FAIL: sample at 2.5 Hz gave $(wc -l <out) lines"; failures=$((failures + 1)); }
has out "0.400000006,"
for rate in 0 -5 abc 1001 ""; do
  run 2 sample a.bin --rate "$rate"
  has err "--rate needs a number of samples a second from 0.001 to 1000"
  empty out
done
run 2 sample a.bin --format chan-x
has err "unknown sample format \"chan-x\""
for args in "sample" "sample a.bin b.bin" "sample a.bin --rate" "sample --frames 3 a.bin"; do
  # shellcheck disable=SC2086
  run 2 $args
done
# The same poses as a camera of 3D tools: no header, frames from 1, the camera looking along -Z
# and the picture's vertical angle by the game's rule: by default the game's 45 degrees are the
# vertical angle; as the horizontal one of a 16:9 picture (--aspect 16:9, or --fov-scale 0.5625)
# they are 26.23 up and down.
run 0 sample a.bin --format chan
empty err
[ "$(wc -l <out)" -eq 241 ] || { echo "FAIL: chan at 60 Hz gave $(wc -l <out) lines for 4 s"; failures=$((failures + 1)); }
[ "$(head -1 out)" = "$(printf '1\t0\t0\t0\t-180\t0\t0\t45')" ] || { echo "FAIL: chan first row: $(head -1 out)"; failures=$((failures + 1)); }
for rule in "--aspect 16:9" "--fov-scale 0.5625"; do
  # shellcheck disable=SC2086
  run 0 sample a.bin --format chan $rule
  [ "$(head -1 out)" = "$(printf '1\t0\t0\t0\t-180\t0\t0\t26.2312876')" ] || { echo "FAIL: chan first row with $rule: $(head -1 out)"; failures=$((failures + 1)); }
done
# Y up: the last node's (3, 4, 12) becomes (3, 12, -4); a square picture keeps the angle (120).
run 0 sample a.bin --format chan --y-up --aspect 1:1
[ "$(tail -1 out)" = "$(printf '241\t3\t12\t-4\t90\t0\t0\t120')" ] || { echo "FAIL: chan Y-up last row: $(tail -1 out)"; failures=$((failures + 1)); }
# The angles as written follow the camera: a yaw spin, a roll through the pose where the first
# and last angles become one (the camera's right side along the world's Z), a look up over the
# top, from the reset view (that pose itself with Y up). No angle of a row moves from the row
# before by more than the camera turns between them (from the csv's quaternions) plus a degree;
# near that pose, where those two angles are the directions of the camera's right and of the
# world's Z around an axis they come within d of, by no more than turn / sin(d).
cat >spin.json <<'JSON'
{"format":"pexaro-track","version":1,"name":"spin","mode":"free","nodes":[
 {"number":1,"position":[0,0,2],"orientation":[-0.5,0.5,-0.5,0.5],"fov":60,"time":1,"gameSpeed":1},
 {"number":2,"position":[1,0,2],"orientation":[-0.683012702,-0.183012702,0.183012702,0.683012702],"fov":60,"time":1,"gameSpeed":1},
 {"number":3,"position":[2,0,2],"orientation":[-0.183012702,-0.683012702,0.683012702,0.183012702],"fov":60,"time":1,"gameSpeed":1},
 {"number":4,"position":[3,0,2],"orientation":[0.5,-0.5,0.5,-0.5],"fov":60,"time":1,"gameSpeed":1},
 {"number":5,"position":[4,0,2],"orientation":[0,0.707106781,0,0.707106781],"fov":60,"time":1,"gameSpeed":1},
 {"number":6,"position":[5,0,2],"orientation":[0.5,0.5,0.5,0.5],"fov":60,"time":1,"gameSpeed":1},
 {"number":7,"position":[6,0,2],"orientation":[0.707106781,0,0.707106781,0],"fov":60,"time":1,"gameSpeed":1},
 {"number":8,"position":[7,0,2],"orientation":[0.5,-0.5,0.5,-0.5],"fov":60,"time":1,"gameSpeed":1},
 {"number":9,"position":[8,0,2],"orientation":[0,0,-0.707106781,0.707106781],"fov":60,"time":1,"gameSpeed":1},
 {"number":10,"position":[9,0,2],"orientation":[0.5,-0.5,-0.5,0.5],"fov":60,"time":1,"gameSpeed":1},
 {"number":11,"position":[10,0,2],"orientation":[0.707106781,-0.707106781,0,0],"fov":60,"time":1,"gameSpeed":1},
 {"number":12,"position":[11,0,2],"orientation":[0.5,-0.5,0.5,-0.5],"fov":60,"time":1,"gameSpeed":1}]}
JSON
run 0 from-json spin.json spin.bin
run 0 sample spin.bin --rate 30
tail -n +2 out >spin.csv
for up in "" --y-up; do
  # shellcheck disable=SC2086
  run 0 sample spin.bin --rate 30 --format chan $up
  paste -d, spin.csv <(tr '\t' , <out) | awk -F, -v what="chan ${up:+Y up}${up:-Z up}" -v yup="$up" '
    function abs(v) { return v < 0 ? -v : v }
    function degrees(v) { return v * 45 / atan2(1, 1) }
    # The angle between the camera'"'"'s right and the exported world'"'"'s Z axis, either way.
    function pole(x, y, z, w,  c) {
      c = abs(yup ? 2 * (x * y + z * w) : 2 * (x * z - y * w)); if (c > 1) c = 1
      return degrees(atan2(sqrt(1 - c * c), c))
    }
    NR > 1 {
      dot = abs($5 * qx + $6 * qy + $7 * qz + $8 * qw); if (dot > 1) dot = 1
      turn = 2 * degrees(atan2(sqrt(1 - dot * dot), dot))
      d = pole($5, $6, $7, $8); if (pole(qx, qy, qz, qw) < d) d = pole(qx, qy, qz, qw)
      d -= turn / 2
      allowed = turn + 1
      if (d <= 0) allowed = 1e9
      else if (turn / sin(d / degrees(1)) > allowed) allowed = turn / sin(d / degrees(1))
      for (i = 15; i <= 17; ++i) {
        step = abs($i - last[i])
        if (step - allowed > worst) { worst = step - allowed; at = NR " column " i - 10 }
      }
    }
    { qx = $5; qy = $6; qz = $7; qw = $8; for (i = 15; i <= 17; ++i) last[i] = $i }
    END {
      if (NR != 331) { print "FAIL: " what ": " NR " rows"; exit 1 }
      if (worst) { print "FAIL: " what ": an angle steps " worst " degrees more than allowed at row " at; exit 1 }
    }' || failures=$((failures + 1))
done
for args in "--y-up" "--aspect 4:3" "--fov-scale 1" "--format csv --y-up"; do
  # shellcheck disable=SC2086
  run 2 sample a.bin $args
  has err "--y-up, --aspect and --fov-scale change the chan format only: add --format chan"
done
for aspect in 0:1 16: abc -1 1:0 1e9; do
  run 2 sample a.bin --format chan --aspect "$aspect"
  has err "--aspect needs a picture's width over its height, as 16:9 or 1.78, not \"$aspect\""
done
for scale in 0 0.01 21 -1 abc nan ""; do
  run 2 sample a.bin --format chan --fov-scale "$scale"
  has err "--fov-scale needs the game's FovScale, 0.05 to 20, not \"$scale\""
done
run 2 sample a.bin --format chan --aspect 16:9 --fov-scale 0.5625
has err "--aspect and --fov-scale both set the field-of-view rule: give one"

# from-chan: the chan back as a track, one node a frame thinned within the tolerances, its times
# from the frame numbers. Each rule and world convention the export took comes back: played
# again at the file's rate, every pose is the original's within the tolerances.
# same_poses A.csv B.csv: the rows of two csv samples agree within the default tolerances
# (position 0.05, the quaternion's parts as an angle's share, the angle 0.5 degrees).
same_poses() {
  awk -F, 'NR == FNR { if (FNR > 1) a[FNR] = $0; next }
    FNR > 1 {
      n++; split(a[FNR], o, ",")
      d = sqrt(($2 - o[2]) ^ 2 + ($3 - o[3]) ^ 2 + ($4 - o[4]) ^ 2); if (d > dp) dp = d
      dot = $5 * o[5] + $6 * o[6] + $7 * o[7] + $8 * o[8]; if (dot < 0) dot = -dot; if (dot > 1) dot = 1
      t = 2 * atan2(sqrt(1 - dot * dot), dot) * 45 / atan2(1, 1); if (t > dt) dt = t
      f = $9 - o[9]; if (f < 0) f = -f; if (f > df) df = f
    }
    END { if (n != length(a) || dp > 0.0501 || dt > 0.51 || df > 0.501) { printf "rows %d of %d, position %g, angle %g, fov %g\n", n, length(a), dp, dt, df; exit 1 } }' "$1" "$2"
}
run 0 sample a.bin --rate 30
cp out a.csv
for rule in "" "--y-up" "--fov-scale 0.5625" "--y-up --aspect 21:9"; do
  # shellcheck disable=SC2086
  run 0 sample a.bin --rate 30 --format chan $rule
  cp out a.chan
  # shellcheck disable=SC2086
  run 0 from-chan a.chan back.bin --rate 30 $rule
  has out "of 121 frames"
  has out "largest error: position"
  run 0 sample back.bin --rate 30
  same_poses a.csv out || { echo "FAIL: from-chan $rule does not play the exported track"; failures=$((failures + 1)); }
done
# The frame numbers make the times: frames 1, 3 and 5 at 10 a second last 0.4 s; the name is the
# file's; tighter tolerances keep more nodes.
printf '1 0 0 0 90 0 -90 45\n3 1 0 0 90 0 -90 50\n\n# a note\n5 2 0 0 90 0 -90 55\n' >three.chan
run 0 from-chan three.chan three.bin --rate 10
run 0 info three.bin
has out "total time: 0.4 s"
printf '' >curve.chan
for f in $(seq 1 200); do
  awk -v f="$f" 'BEGIN { t = f / 50; printf "%d %.6f %.6f 2 90 0 %.6f 40\n", f, 10 * cos(t), 10 * sin(t), t * 57.29578 }' >>curve.chan
done
run 0 from-chan curve.chan loose.bin --rate 50 --position 0.5 --angle 5
loose=$(sed -n 's/^kept \([0-9]*\) nodes.*/\1/p' out)
run 0 from-chan curve.chan tight.bin --rate 50 --position 0.001 --angle 0.01
tight=$(sed -n 's/^kept \([0-9]*\) nodes.*/\1/p' out)
[ -n "$loose" ] && [ -n "$tight" ] && [ "$loose" -lt "$tight" ] || { echo "FAIL: from-chan tolerances: kept $loose loose, $tight tight"; failures=$((failures + 1)); }
# Refused whole, with the line named, and nothing written.
printf '1 0 0 0 90 0 -90 45\n2 0 0 0 90 0 -90 45\n3 0 0 0 90 0\n' >short.chan
printf '1 0 0 0 90 0 -90 45\n1 0 0 0 90 0 -90 45\n' >repeated.chan
printf '1 0 0 0 90 0 -90 45\n2 0 0 0 90 0 -90 wide\n' >word.chan
printf '1 0 0 0 90 0 -90 45\n2 0 0 0 90 0 -90 inf\n' >infinite.chan
printf '# nothing\n\n' >empty.chan
while read -r file problem; do
  rm -f refused.bin
  run 1 from-chan "$file" refused.bin --rate 30
  has err "pexaro-track: $file: $problem"
  [ ! -e refused.bin ] || { echo "FAIL: from-chan wrote refused.bin for $file"; failures=$((failures + 1)); }
done <<'EOF2'
short.chan line 3: has 6 fields, a frame needs 8
repeated.chan line 2: frame 1 does not come after frame 1
word.chan line 2: the field of view "wide" is not a number
infinite.chan line 2: the field of view is not a finite number
empty.chan holds no frames
EOF2
run 2 from-chan three.chan x.bin
has err "from-chan needs --rate, the frames a second the file was made at"
run 2 from-chan three.chan x.bin --rate 0
has err "--rate needs a number of samples a second from 0.001 to 1000"
run 2 from-chan three.chan x.bin --rate 30 --aspect 16:9 --fov-scale 1
has err "give one"
run 2 from-chan three.chan x.bin --rate 30 --frames 3
has err "unknown option \"--frames\" for from-chan"
run 2 from-chan three.chan --rate 30
has err "wrong arguments for from-chan"
run 3 from-chan three.chan three.chan --rate 30
has err "is the input file"
run 3 from-chan missing.chan x.bin --rate 30

run 1 sample single.bin
has err "pexaro-track: single.bin: the track has fewer than two nodes: nothing plays"
empty out
run 3 sample missing.bin
if [ -w /dev/full ]; then
  "${tool[@]}" sample a.bin >/dev/full 2>err
  [ $? -eq 3 ] || { echo "FAIL: sample to a full disk did not exit 3"; failures=$((failures + 1)); }
  has err "standard output: write error"
fi
# The first failed write ends a long sample (14 hours at 1000 Hz, 3 GB of rows) at once: a full
# disk, and a reader that has gone (natively the closed pipe's signal ends it; a Windows program
# only sees its writes fail).
printf '{"format":"pexaro-track","version":1,"name":"long","mode":"free","nodes":[%s,%s]}' \
  '{"number":1,"position":[0,0,0],"orientation":[0,0,0,1],"fov":45,"time":0,"gameSpeed":1}' \
  '{"number":2,"position":[100,0,0],"orientation":[0,0,0,1],"fov":45,"time":50000,"gameSpeed":1}' >long.json
run 0 from-json long.json long.bin
if [ -w /dev/full ]; then
  start=$SECONDS
  timeout 30 "${tool[@]}" sample long.bin --rate 1000 >/dev/full 2>err
  status=$?
  [ $status -eq 3 ] || { echo "FAIL: a long sample to a full disk exited $status after $((SECONDS - start)) s, not 3 at once"; failures=$((failures + 1)); }
  has err "standard output: write error"
fi
start=$SECONDS
( timeout 30 "${tool[@]}" sample long.bin --rate 1000 2>err; echo $? >status ) | head -c 1000 >/dev/null
status=$(cat status)
if [ "${#tool[@]}" -eq 1 ] && [ "$status" -eq 141 ]; then
  : # SIGPIPE, as every native tool stops
elif [ "$status" -eq 3 ]; then
  has err "standard output: write error"
else
  echo "FAIL: a long sample into a pipe whose reader quit exited $status after $((SECONDS - start)) s, not at once"
  failures=$((failures + 1))
fi

# simplify: a dense track (a circle flown at 60 nodes a second for 10 s) back to a few nodes whose
# playback stays within the tolerances of every one of them.
awk 'BEGIN {
  printf "{\"format\":\"pexaro-track\",\"version\":1,\"name\":\"dense\",\"mode\":\"free\",\"nodes\":["
  for (k = 0; k <= 600; k++) {
    a = 6.283185307 * k / 600
    printf "%s{\"number\":%d,\"position\":[%.6f,%.6f,3],\"orientation\":[0,0,%.8f,%.8f],\"fov\":%.5f,\"time\":%.8f,\"gameSpeed\":1}", \
      (k ? "," : ""), k + 1, 20 * cos(a), 20 * sin(a), sin(a / 2 + 0.785398), cos(a / 2 + 0.785398), 60 + 10 * sin(a), (k ? 1 / 60 : 0)
  }
  print "]}"
}' >dense.json
run 0 from-json dense.json dense.bin
run 0 info dense.bin
grep '^total time:' out >dense-time
run 0 simplify dense.bin thin.bin
has out "kept "
has out " of 601 nodes"
has out "largest error: position "
kept=$(sed -n 's/^kept \([0-9]*\) of 601 nodes$/\1/p' out)
if [ -z "$kept" ] || [ "$kept" -lt 2 ] || [ "$kept" -gt 100 ]; then
  echo "FAIL: simplify kept '$kept' of 601 nodes"
  failures=$((failures + 1))
fi
run 0 info thin.bin
has out "nodes: $kept"
has out "mode: free"
# The same length, to the rounding of single-precision node times.
awk -v want="$(cut -d' ' -f3 dense-time)" '/^total time:/ { d = $3 - want; exit !(d < 1e-4 && d > -1e-4) }' out ||
  { echo "FAIL: simplified track plays $(grep '^total time' out), not $(cat dense-time)"; failures=$((failures + 1)); }
# Played back, the few nodes stay within the default tolerances (0.05 units, 0.5 degrees of FOV)
# of the dense track at every one of its frames.
run 0 sample dense.bin
mv out dense.csv
run 0 sample thin.bin
mv out thin.csv
paste -d, dense.csv thin.csv | awk -F, 'NR > 1 {
    d = sqrt(($2 - $12) ^ 2 + ($3 - $13) ^ 2 + ($4 - $14) ^ 2); f = $9 - $19; if (f < 0) f = -f
    if (d > worst) worst = d; if (f > fov) fov = f }
  END { if (worst > 0.0501 || fov > 0.501) { printf "FAIL: simplified playback strays %g units, %g degrees of FOV\n", worst, fov; exit 1 } }' ||
  failures=$((failures + 1))
# The nodes kept keep their numbers: the first and the last.
run 0 to-json thin.bin
has out '{"number":1,"position":[20.0,0.0,3.0]'
has out '"number":601,'
# Tighter tolerances keep more; no tolerance at all keeps every node; IN may be OUT.
run 0 simplify dense.bin tight.bin --position 0.001 --angle 0.01 --fov 0.01
tight=$(sed -n 's/^kept \([0-9]*\) of 601 nodes$/\1/p' out)
[ "${tight:-0}" -gt "$kept" ] || { echo "FAIL: tighter tolerances kept $tight, not more than $kept"; failures=$((failures + 1)); }
cp dense.bin all.bin
run 0 simplify all.bin all.bin --position 0 --angle 0 --fov 0
has out "kept 601 of 601 nodes"
same dense.bin all.bin
# Written over its input, simplify leaves what it would have written elsewhere, and says so.
cp dense.bin inplace.bin
run 0 simplify dense.bin thin.bin
mv out thin-report
run 0 simplify inplace.bin inplace.bin
same thin.bin inplace.bin
same thin-report out
# A cut (a node at the time of the one before) stays, and the error printed is the largest
# difference of the two playbacks sampled at 4 times the node rate, across the cut too.
awk 'BEGIN {
  printf "{\"format\":\"pexaro-track\",\"version\":1,\"name\":\"cut\",\"mode\":\"free\",\"nodes\":["
  for (k = 0; k < 400; k++) {
    a = 6.283185307 * (k % 200) / 200; r = k < 200 ? 20 : 8; x = k < 200 ? 0 : 40
    printf "%s{\"number\":%d,\"position\":[%.6f,%.6f,3],\"orientation\":[0,0,%.8f,%.8f],\"fov\":60,\"time\":%.8f,\"gameSpeed\":1}", \
      (k ? "," : ""), k + 1, x + r * cos(a), r * sin(a), sin(a / 2), cos(a / 2), (k == 0 || k == 200 ? 0 : 1 / 60)
  }
  print "]}"
}' >cut.json
run 0 from-json cut.json cut.bin
run 0 simplify cut.bin cut-thin.bin
has out "kept as they are: 1 cut (a node at the time of the one before), 0 eased nodes"
printed=$(sed -n 's/^largest error: position \([^,]*\),.*/\1/p' out)
run 0 to-json cut-thin.bin
has out '"number":200,'
has out '"number":201,'
tr -d ' \n' <out | grep -qF '"number":201,"position":[48.0,0.0,3.0],"orientation":[0.0,0.0,0.0,1.0],"fov":60.0,"time":0.0,' ||
  { echo "FAIL: the cut's node lost its place or its time of none"; failures=$((failures + 1)); }
run 0 sample cut.bin --rate 240
mv out cut.csv
# The reduction plays both tracks from single-precision start times; playback adds their rests
# (half a float step of the time), so the two may part by a hundredth of the error.
run 0 sample cut-thin.bin --rate 240
paste -d, cut.csv out | awk -F, -v printed="$printed" 'NR > 1 {
    d = sqrt(($2 - $12) ^ 2 + ($3 - $13) ^ 2 + ($4 - $14) ^ 2); if (d > worst) worst = d }
  END { if (printed == "" || worst > 0.0501 || printed < worst * 0.99 - 1e-5 || printed > 0.0501) {
    printf "FAIL: simplify printed a position error of %s; the playbacks differ by %g\n", printed, worst; exit 1 } }' ||
  failures=$((failures + 1))
# Even timing comes out as the node times it plays with: the same total, the same playback.
sed 's/"mode":"free",/"mode":"free","timing":"even",/' dense.json >even.json
run 0 from-json even.json even.bin
run 0 simplify even.bin even-thin.bin
has out "the input plays at even speed: the output plays in node timing, each node at the time the input reaches it"
run 0 info even-thin.bin
has out "motion: node timing, uniform curve, blend turning, 0 eased nodes"
grep '^total time:' out >even-time
same dense-time even-time
for value in abc -1 inf nan ""; do
  run 2 simplify dense.bin x.bin --position "$value"
  has err "--position needs a number of world units, 0 or more, not \"$value\""
  absent x.bin
done
run 2 simplify dense.bin x.bin --angle
has err "--angle needs a value"
run 2 simplify dense.bin x.bin --speed 1
has err "unknown option \"--speed\" for simplify"
for args in "simplify" "simplify dense.bin" "simplify a b c"; do
  # shellcheck disable=SC2086
  run 2 $args
  has err "wrong arguments for simplify"
done
run 1 simplify single.bin x.bin
has err "pexaro-track: single.bin: the track has fewer than two nodes: nothing to simplify"
absent x.bin
run 3 simplify missing.bin x.bin
run 3 simplify dense.bin no/such/folder/x.bin
# Motion settings travel through JSON, files and codes; retime --even shares the time by length.
sed -e 's/"mode":"attach-to-car",/"mode":"attach-to-car","timing":"node","curve":"centripetal","turn":"smooth",/' \
  -e 's/"gameSpeed":0.25}/"gameSpeed":0.25,"ease":"in-out"}/' a.json >m.json
run 0 from-json m.json m.bin
run 0 info m.bin
has out "motion: node timing, centripetal curve, smooth turning, 1 eased node"
has out "largest speed change at a node: 0 units/s at node 2 (0 to 0)"
run 0 to-json m.bin
has out '"curve": "centripetal",'
has out '"turn": "smooth",'
has out '"gameSpeed":0.25,"ease":"in-out"}'
run 0 code m.bin
run 0 from-code "$(cat out)" m2.bin
same m.bin m2.bin
run 0 retime --even a.bin e.bin
run 0 info e.bin
has out "total time: 4 s"
run 0 to-json e.bin
has out '"time":7.0'  # the first node's own time stays
run 1 retime --even single.bin e2.bin
has err "no running time to share out"
absent e2.bin
printf '\001\000\000\000\000\000\000\000' >w.bin
head -c 52 a.bin | tail -c 44 >>w.bin
printf '\000\000\000\200' >>w.bin
run 1 info w.bin
has err "pexaro-track: w.bin: not a track this version reads: node 1: motion word 0x80000000 has unknown bits 0x80000000 set"
run 2 retime --even a.bin
has err "wrong arguments for retime"

cp a.bin b.bin
run 0 reverse b.bin b.bin
run 0 to-json b.bin
has out '{"number":1,"position":[3.0,4.0,12.0]'
has out '"gameSpeed":0.25}'
run 0 info b.bin
has out "total time: 4 s"
run 0 reverse b.bin b.bin
same a.bin b.bin

# A conversion never writes over its own input, however the output names it: the input stays
# byte for byte. An edit (same format in and out) may replace its input.
cp a.bin same.bin
cp a.json same.json
ln -f same.bin hard.bin
for args in "to-json same.bin same.bin" "to-json same.bin ./same.bin" "to-json same.bin hard.bin" \
  "from-json same.json same.json" "from-json same.json ../${work##*/}/same.json"; do
  # shellcheck disable=SC2086
  run 3 $args
  has err "is the input file"
done
same same.bin a.bin
same same.json a.json

# Outputs that are not plain files. Twelve runs writing one output at once all succeed, each
# replacing it whole through a temporary file of its own.
pids=()
for i in $(seq 12); do
  "${tool[@]}" from-json a.json many.bin 2>"many$i.err" &
  pids+=($!)
done
lost=0
for pid in "${pids[@]}"; do wait "$pid" || lost=$((lost + 1)); done
[ "$lost" -eq 0 ] || { echo "FAIL: $lost of 12 concurrent runs failed: $(cat many*.err | head -3)"; failures=$((failures + 1)); }
same a.bin many.bin
if [ "${#tool[@]}" -eq 1 ]; then
  # A symbolic link keeps pointing at its file, which gets the new track; a pipe is written
  # into, not replaced; so is standard output through a link to it. (Unix links and pipes: the
  # native run only.)
  mkdir -p elsewhere
  printf 'old' >elsewhere/real.bin
  ln -s elsewhere/real.bin link.bin
  run 0 from-json a.json link.bin
  [ -L link.bin ] || { echo "FAIL: link.bin is no longer a symbolic link"; failures=$((failures + 1)); }
  same a.bin elsewhere/real.bin
  mkfifo pipe.json
  timeout 10 cat pipe.json >piped.json &
  reader=$!
  run 0 to-json a.bin pipe.json
  wait "$reader"
  [ -p pipe.json ] || { echo "FAIL: pipe.json is no longer a pipe"; failures=$((failures + 1)); }
  same piped.json a2.json
  ln -s /proc/self/fd/1 stdout.json
  "${tool[@]}" to-json a.bin stdout.json | cat >piped.json
  [ -L stdout.json ] || { echo "FAIL: stdout.json is no longer a symbolic link"; failures=$((failures + 1)); }
  same piped.json a2.json
  # A file written over keeps its permissions; another hard link to it keeps the old contents, as
  # the help says. (Unix permissions: the native run only.)
  for mode in 444 640; do
    cp a.bin "mode$mode.bin"
    chmod "$mode" "mode$mode.bin"
    ln -f "mode$mode.bin" "linked$mode.bin"
    run 0 retime --total 8 "mode$mode.bin" "mode$mode.bin"
    [ "$(stat -c %a "mode$mode.bin")" = "$mode" ] ||
      { echo "FAIL: retime over a $mode file left it $(stat -c %a "mode$mode.bin")"; failures=$((failures + 1)); }
    run 0 info "mode$mode.bin"
    has out "total time: 8 s"
    same "linked$mode.bin" a.bin
  done
fi
ls ./*pexaro-tmp* elsewhere/*pexaro-tmp* >/dev/null 2>&1 && { echo "FAIL: temporary files left behind"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "pexaro-track: all checks passed"
