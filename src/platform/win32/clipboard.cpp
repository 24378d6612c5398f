// The clipboard through the Windows API, as Unicode text (CF_UNICODETEXT).
#include <windows.h>

#include "platform/platform.h"

namespace pexaro::platform {

namespace {

// Owned by the window in front (the game's), so that emptying the clipboard makes it the owner.
bool OpenTheClipboard() { return OpenClipboard(GetActiveWindow()) != 0; }

}  // namespace

bool CopyToClipboard(const std::string& text) {
    if (text.size() > 0x7FFFFFFEu) return false;
    const int length = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (length > 0 && wide == 0) return false;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (static_cast<size_t>(wide) + 1) * sizeof(wchar_t));
    if (!memory) return false;
    auto* buffer = static_cast<wchar_t*>(GlobalLock(memory));
    if (!buffer) {
        GlobalFree(memory);
        return false;
    }
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), length, buffer, wide);
    buffer[wide] = L'\0';
    GlobalUnlock(memory);
    if (!OpenTheClipboard()) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    // Once set, the memory belongs to the clipboard.
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!set) GlobalFree(memory);
    return set;
}

PasteResult PasteFromClipboard(std::string& text, size_t limit) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenTheClipboard()) return PasteResult::NoText;
    PasteResult result = PasteResult::NoText;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Bounded by the memory block, in case the text is not terminated.
            const size_t capacity = GlobalSize(data) / sizeof(wchar_t);
            size_t count = 0;
            while (count < capacity && wide[count] != L'\0') ++count;
            // Every character is at least one byte of UTF-8.
            result = count > limit ? PasteResult::TooLong : PasteResult::NoText;
            if (count <= limit) {
                const int n = static_cast<int>(count);
                const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, n, nullptr, 0, nullptr, nullptr);
                if (static_cast<size_t>(bytes) > limit) {
                    result = PasteResult::TooLong;
                } else if (bytes > 0 || n == 0) {
                    text.assign(static_cast<size_t>(bytes), '\0');
                    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide, n, text.data(), bytes, nullptr, nullptr);
                    result = PasteResult::Text;
                }
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return result;
}

}  // namespace pexaro::platform
