// The three detours and their trampolines, as the hooking kit sees them.
#pragma once

namespace pexaro::win32 {

extern void* EndSceneTrampoline;
extern void* ResetTrampoline;
extern void* CameraUpdateTrampoline;

void* EndSceneDetourAddress();
void* ResetDetourAddress();
void* CameraUpdateDetourAddress();

}  // namespace pexaro::win32
