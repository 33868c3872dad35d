// Escape codes, "\n" pairs, filling a line to a width and code-page round trips.
#include <gtest/gtest.h>

#include <string>

#include "EscapeCodes.hpp"

namespace {

TEST(EscapeCodes, ReplaceEscapeCodes)
{
    struct Case {
        const char* text;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a\\TABb", u"a\tb"},
        {"a\\CRLFb", u"a\r\nb"},
        {"a\\CRb\\LFc", u"a\rb\nc"},
        {"a\\PSb\\LSc", u"a\u2029b\u2028c"},
        {"a\\NELb", u"a\u0085b"},
        {"a\\NLb", u"a\u2424b"},
        {"\\CRLF\\CR\\LF", u"\r\n\r\n"},
        {"\\tab \\crlf", u"\\tab \\crlf"},  // the codes are upper case
        // Fill codes first: "~" count gives blanks, "@" count gives tabs.
        {"abc~10 xyz", u"abc   xyz"},
        {"abc@10 xyz", u"abc\t\t\txyz"},
        // The count sees "\\TAB" still as four characters.
        {"ab@9 \\TAB", u"ab\t\t\t"},
    };
    for (const Case& c : cases) {
        GS::UniString text = c.text;
        ReplaceEscapeCodes(text);
        EXPECT_EQ(text, GS::UniString(c.expected)) << c.text;
    }
}

TEST(EscapeCodes, ReplaceBackslashN)
{
    GS::UniString text = "a\\nb\\nc\\n";
    ReplaceBackslashN(text, false);
    EXPECT_EQ(text, "a\rb\rc\r");

    text = "a\\nb\\nc\\n";
    ReplaceBackslashN(text, true);
    EXPECT_EQ(text, "abc");

    text = "a\\Nb\\tc\n";
    ReplaceBackslashN(text, true);
    EXPECT_EQ(text, "a\\Nb\\tc\n");
}

TEST(EscapeCodes, PadLineToWidth)
{
    struct Case {
        double lineWidth, fillWidth, target;
        const char* expected;
    };
    const Case cases[] = {
        {7.0, 1.0, 10.0, "x..."},
        {7.5, 1.0, 10.0, "x."},  // two fills miss the remaining 2.5 by 0.5: one fewer
        {7.995, 1.0, 10.0, "x.."},  // within 0.01 of the target
        {9.5, 1.0, 10.0, "x"},
        {10.0, 1.0, 10.0, "x"},
        {12.0, 1.0, 10.0, "x"},
        {7.0, 0.001, 10.0, "x"},  // a fill this narrow is not used
        {7.0, 0.5, 10.0, "x......"},
    };
    for (const Case& c : cases) {
        GS::UniString line = "x";
        PadLineToWidth(line, c.lineWidth, c.fillWidth, c.target, ".");
        EXPECT_EQ(line, c.expected) << c.lineWidth << " " << c.fillWidth;
    }
    GS::UniString line = "x";
    PadLineToWidth(line, 6.0, 2.0, 10.0, "<>");
    EXPECT_EQ(line, "x<><>");

    // An absurd width from project data adds no more than the bound.
    GS::UniString wide = "x";
    PadLineToWidth(wide, 0.0, 1.0, 2e9, "ab");
    EXPECT_EQ(wide.GetLength(), 1 + MaxFillCharacters);
    EXPECT_TRUE(wide.BeginsWith("xabab"));
    GS::UniString empty = "x";
    PadLineToWidth(empty, 0.0, 1.0, 2e9, "");
    EXPECT_EQ(empty, "x");
}

TEST(EscapeCodes, CodePageRoundTrips)
{
    const GS::GSCharCode all[] = {
        GS::CC_Default,     GS::CC_Cyrillic,   GS::CC_WestEuropean, GS::CC_CentralEuropean, GS::CC_UTF8,
        GS::CC_Greek,       GS::CC_Turkish,    GS::CC_Baltic,       GS::CC_KOI8,            GS::CC_Japanese,
        GS::CC_SimpChinese, GS::CC_TradChinese, GS::CC_Korean,      GS::CC_ISOCyrillic,     GS::CC_UserText,
        GS::CC_DOSCyrillic,
    };
    for (const GS::GSCharCode cc : all) {
        EXPECT_TRUE(UniStringRoundTripsInCodePage("Plain Latin 123", cc)) << cc;
        EXPECT_TRUE(TextRoundTripsInCodePage("Plain Latin 123", cc)) << cc;
    }
    EXPECT_TRUE(UniStringRoundTripsInCodePage("Plain Latin 123", GS::CC_UTF16));

    EXPECT_FALSE(UniStringRoundTripsInCodePage("Стена", GS::CC_WestEuropean));
    EXPECT_TRUE(UniStringRoundTripsInCodePage("Стена", GS::CC_Cyrillic));
    EXPECT_TRUE(UniStringRoundTripsInCodePage("Стена", GS::CC_DOSCyrillic));
    EXPECT_FALSE(UniStringRoundTripsInCodePage("м²", GS::CC_Cyrillic));
    EXPECT_TRUE(UniStringRoundTripsInCodePage("м² 中", GS::CC_UserText));

    // Bytes: UTF-8 and the UTF-16 form with its byte-order mark are strict; 8-bit pages are not.
    EXPECT_FALSE(TextRoundTripsInCodePage("\xC1\xE5", GS::CC_UTF8));
    EXPECT_TRUE(TextRoundTripsInCodePage("\xC1\xE5", GS::CC_Cyrillic));
    EXPECT_TRUE(TextRoundTripsInCodePage("\xC1\xE5", GS::CC_DOSCyrillic));
    EXPECT_FALSE(TextRoundTripsInCodePage(std::string("a\0", 2), GS::CC_UTF16));
    EXPECT_TRUE(TextRoundTripsInCodePage(std::string("\xFF\xFE" "a\0", 4), GS::CC_UTF16));
}

}  // namespace
