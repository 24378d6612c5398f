#!/usr/bin/env bash
# The product must be a stripped PE32 i386 DLL that imports nothing but Windows system DLLs.
set -euo pipefail
asi=${1:?usage: check_product.sh HalvexPexaro.asi}
dump=$(i686-w64-mingw32-objdump -p "$asi")
fail=0
grep -q 'file format pei-i386' <<<"$dump" || { echo "FAIL: $asi is not PE32 i386"; fail=1; }
chars=$(awk '/^Characteristics/ {print $2; exit}' <<<"$dump")
(( (chars & 0x2000) != 0 )) || { echo "FAIL: $asi is not a DLL (characteristics $chars)"; fail=1; }
system_dlls='^(kernel32|user32|gdi32|shell32|advapi32|ole32|oleaut32|imm32|dwmapi|d3d9|d3dcompiler_[0-9]+|xinput1_[0-9]|xinput9_1_0|msvcrt|ws2_32|shlwapi|comdlg32|version|winmm|api-ms-win-[a-z0-9-]+)\.dll$'
imports=$(grep 'DLL Name:' <<<"$dump" | awk '{print tolower($3)}' | sort -u)
for dll in $imports; do
  grep -Eq "$system_dlls" <<<"$dll" || { echo "FAIL: imports non-system DLL $dll"; fail=1; }
done
# Shipped stripped: no DWARF sections and no symbol table.
headers=$(i686-w64-mingw32-objdump -h "$asi")
grep -q ' \.debug_' <<<"$headers" && { echo "FAIL: $asi carries debug sections"; fail=1; }
symbols=$(i686-w64-mingw32-objdump -t "$asi" | grep -c '^\[' || true)
[ "$symbols" = 0 ] || { echo "FAIL: $asi carries $symbols symbols"; fail=1; }
# XInput is looked up at run time: a machine without the one DLL must still load the plug-in.
grep -q '^xinput' <<<"$imports" && { echo "FAIL: imports XInput statically"; fail=1; }
# The detours must clean up the stack as the functions they replace do: EndScene (stdcall, one
# argument), Reset (stdcall, two) and the host's member function (thiscall: two stack arguments).
# The shipped file is stripped, so the symbols come from the unstripped build beside it.
unstripped="$(dirname "$asi")/HalvexPexaro.unstripped.asi"
[ -f "$unstripped" ] || { echo "FAIL: $unstripped missing"; exit 1; }
disasm=$(i686-w64-mingw32-objdump -d --no-show-raw-insn "$unstripped")
for pair in 'EndSceneDetourEP16IDirect3DDevice9@4>:=ret    $0x4' 'ResetDetourEP16IDirect3DDevice9P23_D3DPRESENT_PARAMETERS_@8>:=ret    $0x8' \
            'CameraUpdateDetourEPvS2_Pff@16>:=ret    $0x8'; do
  symbol=${pair%%=*} want=${pair#*=}
  body=$(awk -v s="$symbol" 'index($0, s) {on=1; next} on && /^$/ {exit} on' <<<"$disasm")
  grep -qF "$want" <<<"$body" || { echo "FAIL: ${symbol%>:} does not end with '$want'"; fail=1; }
done
echo "product: $(wc -c <"$asi") bytes, PE32 i386 DLL, imports: $(echo $imports)"
[ $fail = 0 ] && echo "1 passed, 0 failed" || { echo "0 passed, 1 failed"; exit 1; }
