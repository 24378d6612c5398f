// The conversions at the seam: UTF-8 inside the tool, UTF-16 at Windows, and the names Windows
// takes for a file in a folder.
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace pexaro::platform {
namespace {

TEST(TextEncoding, ValidTextRoundTripsThroughUtf16) {
    struct Case {
        const char* utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"track 1", u"track 1"},
        {"tr\xC3\xA4"
         "ck",
         u"tr\u00E4ck"},                                                    // two-byte sequence
        {"\xD1\x82\xD1\x80\xD0\xB5\xD0\xBA", u"\u0442\u0440\u0435\u043A"},  // Cyrillic
        {"\xE8\xBD\xA8\xE9\x81\x93", u"\u8F68\u9053"},                      // CJK, three bytes
        {"\xF0\x9F\x9A\x97"
         "car",
         u"\U0001F697car"},                                     // a surrogate pair
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},  // the top of each form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::u16string wide;
        ASSERT_TRUE(Utf8ToUtf16(c.utf8, wide));
        EXPECT_EQ(wide, c.utf16);
        std::string back;
        ASSERT_TRUE(Utf16ToUtf8(wide, back));
        EXPECT_EQ(back, c.utf8);
    }
}

TEST(TextEncoding, MalformedTextIsRefusedNotGuessed) {
    for (const char* bad : {"\x80", "a\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\xF8\x88\x80\x80\x80", "\xE2\x82", "\xC3\x28", "\xFF"}) {
        std::u16string wide;
        EXPECT_FALSE(Utf8ToUtf16(bad, wide)) << ::testing::PrintToString(std::string(bad));
    }
    for (std::u16string bad : {std::u16string(1, u'\xD800'), std::u16string(1, u'\xDC00'),
                               std::u16string(u"a") + u'\xDBFF' + u'b', std::u16string(1, u'\xDFFF') + u'\xD800'}) {
        std::string utf8;
        EXPECT_FALSE(Utf16ToUtf8(bad, utf8));
    }
}

TEST(TextEncoding, Utf16FileTextNeedsItsByteOrderMark) {
    std::string text = "untouched";
    EXPECT_FALSE(DecodeUtf16Text("K=1", text));
    EXPECT_FALSE(DecodeUtf16Text(std::string("K\0=\0", 4), text)) << "no mark, no guessing";
    EXPECT_EQ(text, "untouched");
    ASSERT_TRUE(DecodeUtf16Text(std::string("\xFF\xFE"
                                            "A\0\x42\x04",
                                            6),
                                text));
    EXPECT_EQ(text, "A\xD1\x82");
    ASSERT_TRUE(DecodeUtf16Text(std::string("\xFE\xFF\0A\x04\x42\xD8\x3D\xDE\x97", 10), text));
    EXPECT_EQ(text, "A\xD1\x82\xF0\x9F\x9A\x97");
    ASSERT_TRUE(DecodeUtf16Text("\xFF\xFE", text));
    EXPECT_EQ(text, "");
}

TEST(TextEncoding, WindowsFileNames) {
    struct Case {
        std::string name;
        bool allowed;
    };
    const Case cases[] = {
        {"demo.bin", true},
        {"\xD1\x82\xD1\x80\xD0\xB5\xD0\xBA.bin", true},
        {"  leading blanks.bin", true},
        {"console.bin", true},  // only the device names themselves are reserved
        {"COM10.bin", true},
        {"com.bin", true},
        {"", false},
        {"a:b.bin", false},
        {"a\tb.bin", false},
        {"a|b", false},
        {"ends in a dot.", false},
        {"ends in a blank ", false},
        {"CON", false},
        {"con.bin", false},
        {"Nul  .txt", false},
        {"COM0.bin", false},
        {"lpt9", false},
        {"COM\xC2\xB2.bin", false},
        {"CONIN$.bin", false},
        {"\xFF.bin", false},
        {std::string(251, 'a') + ".bin", true},
        {std::string(252, 'a') + ".bin", false},
        // The limit counts UTF-16 units: 255 Cyrillic letters are 510 bytes but one unit each,
        // while 128 emoji are two units each.
        {[] {
             std::string s;
             for (int i = 0; i < 255; ++i) s += "\xD0\xB6";
             return s;
         }(),
         true},
        {[] {
             std::string s;
             for (int i = 0; i < 128; ++i) s += "\xF0\x9F\x9A\x97";
             return s;
         }(),
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsWindowsFileName(c.name), c.allowed) << c.name;
}

}  // namespace
}  // namespace pexaro::platform
