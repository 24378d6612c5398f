// The clipboard of the simulated host: one optional string in Sim().
#include "platform/simulated/simulated_platform.h"

namespace pexaro::platform {

bool CopyToClipboard(const std::string& text) {
    if (Sim().clipboardBroken) return false;
    Sim().clipboard = text;
    return true;
}

PasteResult PasteFromClipboard(std::string& text, size_t limit) {
    if (Sim().clipboardBroken || !Sim().clipboard) return PasteResult::NoText;
    if (Sim().clipboard->size() > limit) return PasteResult::TooLong;
    text = *Sim().clipboard;
    return PasteResult::Text;
}

}  // namespace pexaro::platform
