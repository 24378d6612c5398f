// WritePrivateProfileStringA on a real file, as Windows does it: the first section whose name
// matches without regard to case is used, a matching key has its line rewritten as key=value,
// a missing key goes after the section's last line, a missing section goes at the end, and the
// file is created when absent. Every other byte of the file is kept as it was. A file that
// begins with a UTF-16 byte-order mark is edited as its text and stays UTF-16, as the wide
// profile function keeps it.
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/simulated/simulated_platform.h"
#include "platform/text_encoding.h"

namespace pexaro::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

enum class Encoding { Bytes, Utf16Le, Utf16Be };

std::string ReadText(const std::string& nativePath, Encoding& encoding) {
    std::ifstream in(nativePath, std::ios::binary);
    encoding = Encoding::Bytes;
    if (!in) return {};
    const std::string bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    std::string text;
    if (!DecodeUtf16Text(bytes, text)) return bytes;
    encoding = static_cast<unsigned char>(bytes[0]) == 0xFF ? Encoding::Utf16Le : Encoding::Utf16Be;
    return text;
}

bool WriteText(const std::string& nativePath, const std::string& text, Encoding encoding) {
    std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
    std::u16string units;
    if (encoding == Encoding::Bytes || !Utf8ToUtf16(text, units)) {
        out << text;
        out.close();
        return !out.fail();
    }
    const bool big = encoding == Encoding::Utf16Be;
    out << (big ? "\xFE\xFF" : "\xFF\xFE");
    for (char16_t unit : units) {
        const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
        out << (big ? hi : lo) << (big ? lo : hi);
    }
    out.close();
    return !out.fail();
}

bool EndsWithNewline(const std::string& content) { return !content.empty() && content.back() == '\n'; }

}  // namespace

bool WriteIniValue(const char* section, const char* key, const char* value, const char* path) {
    // Null arguments mean "delete" to Windows; the tool never asks for that.
    if (!section || !key || !value || !path) return false;
    if (Sim().failWriteIniValue) return false;
    const std::string nativePath = NativePath(path);
    Encoding encoding;
    std::string content = ReadText(nativePath, encoding);
    const std::string newLine = std::string(key) + "=" + value;

    bool inSection = false, sectionFound = false;
    std::size_t insertAt = 0;  // just past the last non-blank line of the section
    std::size_t start = 0;
    if (content.size() >= 3 && content.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    while (start < content.size()) {
        const std::size_t newline = content.find('\n', start);
        const std::size_t next = newline == std::string::npos ? content.size() : newline + 1;
        std::size_t lineEnd = newline == std::string::npos ? content.size() : newline;
        if (lineEnd > start && content[lineEnd - 1] == '\r') --lineEnd;
        const std::string_view line = Trim(std::string_view(content).substr(start, lineEnd - start));

        if (!line.empty() && line.front() == '[') {
            if (sectionFound) break;  // only the first matching section is ever used
            const std::size_t close = line.find(']');
            inSection =
                SameIgnoringAsciiCase(Trim(line.substr(1, close == line.npos ? line.npos : close - 1)), section);
            if (inSection) {
                sectionFound = true;
                insertAt = next;
            }
        } else if (inSection && !line.empty()) {
            if (line.front() != ';') {
                const std::string_view name = Trim(line.substr(0, line.find('=')));
                if (SameIgnoringAsciiCase(name, key)) {
                    // The key keeps the spelling the file already has.
                    content.replace(start, lineEnd - start, std::string(name) + "=" + value);
                    return WriteText(nativePath, content, encoding);
                }
            }
            insertAt = next;
        }
        start = next;
    }

    if (sectionFound) {
        std::string insertion = newLine + "\r\n";
        if (insertAt == content.size() && !content.empty() && !EndsWithNewline(content)) insertion.insert(0, "\r\n");
        content.insert(insertAt, insertion);
    } else {
        if (!content.empty() && !EndsWithNewline(content)) content += "\r\n";
        if (!content.empty()) content += "\r\n";
        content.append("[").append(section).append("]\r\n").append(newLine).append("\r\n");
    }
    return WriteText(nativePath, content, encoding);
}

}  // namespace pexaro::platform
