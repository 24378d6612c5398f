#include "app/tool_state.h"

#include "app/actions.h"

namespace pexaro {

namespace {
// Internal: reached through Tool() only. A reset assigns into the records, so their addresses
// (the HUD flag's, which the host's code holds) stay for the process.
ToolState instance;
}  // namespace

ToolState& Tool() { return instance; }

OverlayContext ToolOverlayContext(ToolState& tool) {
    return {tool.settingsFile,      tool.toolSettings,  tool.hotkeys,       tool.unknownHotkeyNames,
            tool.keyCapture,        tool.frameInput,    tool.gamepadState,  tool.hudVisible,
            tool.skippedHostWrites, tool.cameraState,   tool.trackDocument, tool.trackAutosave,
            tool.trackRecorder,     tool.trackExchange, tool.overlayState,  kPadActions};
}

void ResetToolState() { instance = ToolState{}; }

}  // namespace pexaro
