// Number guards and rounding, text to number, splitting and natural order, code pages, fill
// markers and line filling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnResources.hpp"
#include "ErrorTexts.hpp"
#include "EscapeCodes.hpp"
#include "Helpers.hpp"
#include "Host.hpp"
#include "Reporter.hpp"
#include "TextMetrics.hpp"

namespace {

// Tests the add-on's free helper functions: number guards, rounding, parsing, splitting, sorting,
// code page detection and line filling. Most tests run a table of inputs through one helper and
// compare the result, and in parsing also what the output argument holds after a failure. Helpers
// that report a clamped value are tested through HelpersReportTest, which loads the add-on's
// resources and compares the whole report text, so wording and number format count there. This
// prefix starts the expected report lines.
const std::string Prefix = "Quillmark addon 2.01: ";

// Builds the one report line expected for a clamped value. The error text is looked up for
// APIERR_BADVALUE, so a helper reporting another code would not match.
std::string ErrorLine(const std::string& func, const std::string& message)
{
    return Prefix + "!! ERROR !!" + func + ": " + message + " " + GetErrorText(APIERR_BADVALUE).ToUtf8() + "\n";
}

// Fixture for tests that read the host's report. The host is reset on both sides of a test,
// because its report and resources are shared by whatever runs in the same process.
class HelpersReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host::Reset();
        std::string error;
        ASSERT_TRUE(TestHost::LoadAddOnResources(&error)) << error;
        // Drops whatever loading the resources wrote, so a test can compare the report as a whole.
        Host::ClearReport();
    }

    void TearDown() override { Host::Reset(); }
};

TEST_F(HelpersReportTest, DoubleToInt32TruncatesAndReportsClamps)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        Int32 expected;
        std::string report;
    };
    // The fraction is cut off before the range is checked. 2147483647.5 becomes 2147483647 and
    // passes silently, while 2147483648.0 is the first value reported; at the low end
    // -2147483648.9 still fits. The minimum is written as -2147483647 - 1 because 2147483648 does
    // not fit a 32-bit int literal.
    const Case cases[] = {
        {2.9, 2, ""},
        {-2.9, -2, ""},
        {2147483647.5, 2147483647, ""},
        {-2147483648.0, -2147483647 - 1, ""},
        {-2147483648.9, -2147483647 - 1, ""},
        {std::nan(""), 0, ErrorLine("Func", "desc - значение NaN заменено на 0")},
        {2147483648.0, 2147483647,
         ErrorLine("Func", "desc - значение 2.14748e+09 больше максимума Int32, присвоено 2147483647")},
        {inf, 2147483647, ErrorLine("Func", "desc - значение inf больше максимума Int32, присвоено 2147483647")},
        {-2147483649.0, -2147483647 - 1,
         ErrorLine("Func", "desc - значение -2.14748e+09 меньше минимума Int32, присвоено -2147483648")},
    };
    for (const Case& c : cases) {
        // Cleared per case, so the exact comparison sees this case's line alone and an empty
        // expectation proves silence.
        Host::ClearReport();
        EXPECT_EQ(DoubleToInt32(c.value, "Func", "desc"), c.expected) << c.value;
        EXPECT_EQ(Host::GetReportText(), c.report) << c.value;
    }
}

TEST_F(HelpersReportTest, GuardsBuiltOnDoubleToInt32)
{
    EXPECT_EQ(DoubleToInt32Ceil(-0.5, "F", "d"), 0);
    EXPECT_EQ(DoubleToInt32Ceil(1.000001, "F", "d"), 2);
    EXPECT_EQ(DoubleToInt32Ceil(3.0, "F", "d"), 3);
    // The true ceiling, 2147483648, does not fit. The result stays at the maximum, and the next
    // check shows that this is not reported.
    EXPECT_EQ(DoubleToInt32Ceil(2147483647.5, "F", "d"), 2147483647);
    EXPECT_EQ(Host::GetReportText(), "");

    // 0.0625 m is exact in binary: its 62.5 mm is a true half.
    EXPECT_EQ(DoubleM2IntMM(0.0625), 63);
    // Halves round away from zero on both sides: -62.5 mm gives -63, not -62.
    EXPECT_EQ(DoubleM2IntMM(-0.0625), -63);
    EXPECT_EQ(DoubleM2IntMM(1.2346), 1235);
    EXPECT_EQ(DoubleM2IntMM(0.0014), 1);
    EXPECT_EQ(Host::GetReportText(), "");
    // 1e7 m is 1e10 mm, so the clamp happens after the conversion and the report shows
    // millimetres.
    EXPECT_EQ(DoubleM2IntMM(1e7), 2147483647);
    EXPECT_EQ(Host::GetReportText(),
              ErrorLine("DoubleM2IntMM",
                        "перевод метров в миллиметры - значение 1e+10 больше максимума Int32, присвоено 2147483647"));

    Host::ClearReport();
    // 2147483647 / 1300000000 is about 1.65 and rounds to 2. The product 2.6e9 exceeds Int32, so
    // it has to be formed in a wider type before it is clamped.
    EXPECT_EQ(ceil_mod_classic(2147483647, 1300000000), 2147483647);
    EXPECT_EQ(Host::GetReportText(),
              ErrorLine("ceil_mod_classic", "результат округления до кратного - значение 2.6e+09 больше максимума "
                                            "Int32, присвоено 2147483647"));
}

TEST(Helpers, RoundingToMultiples)
{
    struct Case {
        Int32 value, step, upToMultiple, classic;
    };
    // The first result goes up towards positive infinity, the second to the nearest multiple. For
    // -8 and 5 that is -5 against -10, as -1.6 rounds to -2. A negative step acts like its
    // absolute value, and a step of 0 gives 0 instead of a division by zero.
    const Case cases[] = {
        {7, 5, 10, 5},    {8, 5, 10, 10}, {-7, 5, -5, -5}, {7, -5, 10, 5},
        {10, 5, 10, 10},  {0, 5, 0, 0},   {7, 0, 0, 0},    {-8, 5, -5, -10},
        {5, 2, 6, 6},  // a half rounds away from zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(round_up_to_multiple(c.value, c.step), c.upToMultiple) << c.value << " " << c.step;
        EXPECT_EQ(ceil_mod_classic(c.value, c.step), c.classic) << c.value << " " << c.step;
    }
}

TEST(Helpers, NearlyEqualAndRoundToDigits)
{
    // Near zero the tolerance is absolute: 1e-13 passes and 1e-11 does not. For large values it is
    // relative: 0.5 in 1e9 is 5e-10 and passes, while 1e-6 in 1 fails.
    EXPECT_TRUE(nearly_equal(1e-13, 0.0));
    EXPECT_TRUE(nearly_equal(1e9, 1e9 + 0.5));
    EXPECT_FALSE(nearly_equal(1.0, 1.000001));
    EXPECT_FALSE(nearly_equal(1e-11, 0.0));
    const double inf = std::numeric_limits<double>::infinity();
    // inf - inf is NaN, which fails a comparison with a tolerance, so equal values must be
    // accepted without relying on the difference.
    EXPECT_TRUE(nearly_equal(inf, inf));

    EXPECT_DOUBLE_EQ(round_to_digits(1.23456, 2), 1.23);
    EXPECT_DOUBLE_EQ(round_to_digits(-1.235, 1), -1.2);
    // Negative digits round to the left of the decimal point, here to hundreds.
    EXPECT_DOUBLE_EQ(round_to_digits(1234.5, -2), 1200.0);
    EXPECT_DOUBLE_EQ(round_to_digits(2.5, 0), 3.0);
    // 10^-13 is nearly 0: the value is rounded to a whole number.
    EXPECT_DOUBLE_EQ(round_to_digits(2.7, -13), 3.0);
}

TEST(Helpers, IsIntegerMm)
{
    struct Case {
        double metres, tolerance;
        bool expected;
    };
    // Lengths are in metres, the tolerance in millimetres. 1.2345 m is 1234.5 mm, half a
    // millimetre from a whole number, and fails; 1.2340004 m is 1234.0004 mm and passes at 0.001.
    // NaN counts as whole.
    const Case cases[] = {
        {1.234, 0.001, true},   {1.2345, 0.001, false},  {1.2340004, 0.001, true},
        {-2.0, 0.001, true},    {0.0, 0.001, true},      {1e-20, 0.001, true},
        {1.5, 0.0, true},       {std::nan(""), 0.001, true},
        {0.0000004, 0.001, true},  // 0.0004 mm rounds to 0 and is not above the tolerance
        {0.0015, 0.1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_integer_mm(c.metres, c.tolerance), c.expected) << c.metres;
}

TEST(Helpers, ElevationFromStory)
{
    const GS::Array<Story> stories = {{0, 1, 0.0, 3.0}, {1, 2, 3.0, 3.0}, {2, 3, 6.0, 0.0}};
    // The story is matched by the first field: story 2 lies at 6.0, so 7.5 - 6.0 = 1.5. Matching
    // the second field would give 4.5.
    EXPECT_DOUBLE_EQ(ElevationFromStory(7.5, 2, stories), 1.5);
    // Without a matching story the elevation comes back unchanged, as it does for an empty list
    // below.
    EXPECT_DOUBLE_EQ(ElevationFromStory(7.5, 5, stories), 7.5);
    EXPECT_DOUBLE_EQ(ElevationFromStory(7.5, 1, {}), 7.5);
}

TEST(Helpers, UniStringToDouble)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Blanks are removed even inside the number, and a comma serves as the decimal point. A failed
    // call may still change the output: "12abc" returns false but stores the leading 12, so
    // callers must check the result.
    const Case cases[] = {
        {"1 234,5", true, 1234.5},
        {" 12.5\t\r\n", true, 12.5},
        {"1\u00A0234", true, 1234.0},  // no-break space as thousands separator
        {"-3e2", true, -300.0},
        {"12abc", false, 12.0},
        {"12,5 м", false, 12.5},
    };
    for (const Case& c : cases) {
        double value = -1.0;
        EXPECT_EQ(UniStringToDouble(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    double value = -1.0;
    // With nothing to parse, the output keeps its old value, unlike the case of trailing letters.
    EXPECT_FALSE(UniStringToDouble("", value));
    EXPECT_FALSE(UniStringToDouble(" \t", value));
    EXPECT_DOUBLE_EQ(value, -1.0);

    // Only the first 63 characters are read: 70 digits give a 63-digit number.
    EXPECT_TRUE(UniStringToDouble(std::string(70, '1'), value));
    EXPECT_DOUBLE_EQ(value, std::stod(std::string(63, '1')));
}

TEST(Helpers, UniStringToShort)
{
    struct Case {
        const char* text;
        bool ok;
        Int16 value;
    };
    // The range limits are accepted and their neighbours rejected. In contrast to
    // UniStringToDouble, a failure leaves the output alone, which the starting value 99 shows, and
    // a valid beginning such as the 12 in "12a" is not stored.
    const Case cases[] = {
        {" 12 ", true, 12}, {"-32768", true, -32768}, {"32767", true, 32767}, {"+5", true, 5},
        {"32768", false, 99}, {"-32769", false, 99}, {"", false, 99}, {"1.5", false, 99},
        {"12a", false, 99}, {"-", false, 99}, {"99999999999999", false, 99},
    };
    for (const Case& c : cases) {
        Int16 value = 99;
        EXPECT_EQ(UniStringToShort(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(Helpers, SplitText)
{
    // Both arrays start filled to show the difference: parts are appended to the first, while the
    // second is emptied before use.
    GS::Array<GS::UniString> parts = {"kept"};
    GS::Array<GS::UniString> raw = {"dropped"};
    // The count is of parts added, 3, not the array's new size of 4. Parts lose blanks and line
    // breaks at their ends; the empty one is skipped here but remains in the raw list.
    EXPECT_EQ(SplitText(" a ;\r\nb;; c\n", ";", parts, true, &raw), 3u);
    EXPECT_EQ(parts, (GS::Array<GS::UniString>{"kept", "a", "b", "c"}));
    EXPECT_EQ(raw, (GS::Array<GS::UniString>{"a", "b", "", "c"}));

    parts.Clear();
    EXPECT_EQ(SplitText("a;;b", ";", parts, false), 3u);
    EXPECT_EQ(parts, (GS::Array<GS::UniString>{"a", "", "b"}));

    // The delimiter is a text, not a set of characters; tabs inside a part stay.
    parts.Clear();
    // The delimiter is a comma and a blank, so the comma before the tab does not split.
    EXPECT_EQ(SplitText("x, y,\tz", ", ", parts, false), 2u);
    EXPECT_EQ(parts, (GS::Array<GS::UniString>{"x", "y,\tz"}));

    parts.Clear();
    // The filter applies to the kept parts alone. The raw list still gets "slab" and the empty
    // part after the last delimiter.
    EXPECT_EQ(SplitTextFiltered("wall_1; slab; wall_2;", ";", parts, "wall", &raw), 2u);
    EXPECT_EQ(parts, (GS::Array<GS::UniString>{"wall_1", "wall_2"}));
    EXPECT_EQ(raw, (GS::Array<GS::UniString>{"wall_1", "slab", "wall_2", ""}));
}

TEST(Helpers, SortTextPartsInNaturalOrder)
{
    GS::Array<GS::UniString> parts;
    // Digits are compared as numbers, so b2 comes before b10, and the repeated b2 is dropped,
    // leaving three parts.
    EXPECT_EQ(SortTextParts("b10;b2;a;b2", ";", parts), 3u);
    EXPECT_EQ(parts, (GS::Array<GS::UniString>{"a", "b2", "b10"}));
    EXPECT_EQ(SortTextPartsJoined("b10;b2;a;b2", ";"), "a;b2;b10");

    // Cyrillic and signs outside the legacy code pages come back unchanged.
    EXPECT_EQ(SortTextPartsJoined("Стена 10; Стена 2;м²", ";"), "Стена 2;Стена 10;м²");

    parts.Clear();
    // Text without the delimiter passes through whole: the blanks stay here, whereas parts of a
    // split text are trimmed.
    EXPECT_EQ(SortTextParts(" b ", ";", parts), 1u);
    EXPECT_EQ(parts, (GS::Array<GS::UniString>{" b "}));
    EXPECT_EQ(SortTextPartsJoined("b,a", ";"), "b,a");
}

TEST(Helpers, NaturalCompare)
{
    struct Case {
        const char* left;
        const char* right;
        int sign;
    };
    // A run of digits compares by value, so leading zeros do not count and "a01" equals "a1"
    // although the texts differ. The 30-digit pair exceeds a 64-bit integer, so runs cannot be
    // compared by converting them to one.
    const Case cases[] = {
        {"a2", "a10", -1}, {"a", "a1", -1}, {"a1", "b", -1}, {"a10", "a10", 0},
        {"a01", "a1", 0},  {"1a", "a", -1}, {"a", "1", 1},   {"", "", 0},
        {"", "a", -1},     {"x2y3", "x2y12", -1},
        {"123456789012345678901234567890", "123456789012345678901234567891", -1},
        // Bytes compare as signed: any byte above 127 sorts before ASCII.
        {"\xD0\xB0", "a", -1},
    };
    // Reduces results to -1, 0 or 1, as the size of the difference is not part of the contract.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(NaturalCompare(c.left, c.right)), c.sign) << c.left << " vs " << c.right;
        // The swapped call must give the opposite sign; sorting needs this symmetry.
        EXPECT_EQ(sign(NaturalCompare(c.right, c.left)), -c.sign) << c.right << " vs " << c.left;
    }
}

TEST(Helpers, DetectCharCodeOfTableFiles)
{
    // "Бетон;м3;100\r\nКирпич;шт;250\r\n" in each encoding.
    const std::string utf8 = "Бетон;м3;100\r\nКирпич;шт;250\r\n";
    // \x33 is the digit 3. Written plainly after \xEC it would be read as part of the same hex
    // escape.
    const std::string cp1251 = "\xC1\xE5\xF2\xEE\xED;\xEC\x33;100\r\n\xCA\xE8\xF0\xEF\xE8\xF7;\xF8\xF2;250\r\n";
    const std::string cp866 = "\x81\xA5\xE2\xAE\xAD;\xAC\x33;100\r\n\x8A\xA8\xE0\xAF\xA8\xE7;\xE8\xE2;250\r\n";
    // The explicit lengths keep the zero bytes, at which a plain C string would end. The literal
    // is split before the 1 because \01 would be a single octal escape.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("a\0;\0" "1\0", 6);
    struct Case {
        std::string bytes;
        GS::GSCharCode expected;
        const char* what;
    };
    const Case cases[] = {
        {utf8, GS::CC_UTF8, "UTF-8"},
        {"\xEF\xBB\xBF" + utf8, GS::CC_UTF8, "UTF-8 with BOM"},
        {"plain;ascii;1", GS::CC_UTF8, "ASCII"},
        {utf16, GS::CC_UTF16, "UTF-16 with BOM"},
        {cp1251, GS::CC_Cyrillic, "windows-1251"},
        // windows-1251 maps every byte, so it takes any 8-bit text that is not UTF-8.
        {cp866, GS::CC_Cyrillic, "cp866"},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectCharCode(c.bytes), c.expected) << c.what;
}

TEST(Helpers, UserTextsUseOneCodePage)
{
    // Starts false, so the true checked below must come from the call.
    bool certain = false;
    EXPECT_EQ(GuessCharCode("Стена", certain), GS::CC_UserText);
    EXPECT_TRUE(certain);
    EXPECT_EQ(DefaultCharCode(), GS::CC_UserText);
    EXPECT_EQ(DefaultCharCode("x"), GS::CC_UserText);
}

TEST(Helpers, ExpandFillMarker)
{
    // c is the length outside the marker and its count; n = c mod count when count < c,
    // else count - c; every "marker count blank" becomes n fill characters.
    struct Case {
        const char* text;
        GS::UniChar marker;
        GS::UniChar fill;
        const char* expected;
    };
    // In the first case "abc" and " xyz" give c = 7, and 10 - 7 = 3. In the second c = 15, and 15
    // mod 4 = 3. With two markers c leaves out just one of them: "ab@7 cd@7 ef" has 12 characters,
    // less "@7" is 10, and 10 mod 7 = 3 applies at both places. The blank that ends the count is
    // consumed too. A zero, negative, overlong or unreadable count leaves the text as it was.
    const Case cases[] = {
        {"abc~10 xyz", u'~', u' ', "abc   xyz"},                 // c = 7, n = 3
        {"abcdefghijk~4 xyz", u'~', u'.', "abcdefghijk...xyz"},  // c = 15, n = 3
        {"ab@7 cd@7 ef", u'@', u'\t', "ab\t\t\tcd\t\t\tef"},    // c = 10, n = 3
        {"ab~5 cd~5 ef", u'~', u' ', "abcdef"},                  // c = 10, n = 0
        {"abc~1000 x", u'~', u' ', "abc~1000 x"},                // more than three characters
        {"abc~0 x", u'~', u' ', "abc~0 x"},
        {"abc~-3 x", u'~', u' ', "abc~-3 x"},
        {"abc~x1 y", u'~', u' ', "abc~x1 y"},
        {"abc~4", u'~', u' ', "abc~4"},  // no blank ends the count
        {"abc@4 x", u'~', u' ', "abc@4 x"},
    };
    for (const Case& c : cases) {
        GS::UniString text = c.text;
        ExpandFillMarker(text, c.marker, c.fill);
        EXPECT_EQ(text, GS::UniString(c.expected)) << c.text;
    }
}

// Lines joined by "|", readable in a failure message.
std::string Joined(const GS::Array<GS::UniString>& lines)
{
    std::string out;
    for (const GS::UniString& line : lines) out += (out.empty() ? "" : "|") + line.ToUtf8();
    return out;
}

TEST(Helpers, DelimTextLine)
{
    const short font = 1;
    const double size = 2.5;
    // Widths are built from the same metrics the helper is given, so the expectations do not
    // depend on the sizes of particular letters.
    const auto measure = [&](const GS::UniString& s) { return QueryTextWidth(font, size, s); };
    const double dot = measure(".");
    // Half a dot must be wider than the 0.01 tolerance, or the 3.5-dot case below could not tell
    // two fills from three.
    ASSERT_GT(dot, 0.02);

    GS::UniString text;
    EXPECT_TRUE(DelimTextLine(font, size, 10.0, text, "_", ".").IsEmpty());

    // Already as wide as the column: the text alone, blanks kept.
    text = "a b";
    // The spare 0.005 lies within the tolerance of 0.01, so this counts as an exact fit. That path
    // leaves the argument's blanks in place, as the next line checks.
    EXPECT_EQ(Joined(DelimTextLine(font, size, measure("a b") + 0.005, text, "_", ".")), "a b");
    EXPECT_EQ(text, "a b");

    // Narrower: one line, blanks replaced, filled with whole fills; one fewer when the
    // fills would not end within 0.01 of the width.
    const double joined = measure("a_b");
    text = "a b";
    EXPECT_EQ(Joined(DelimTextLine(font, size, joined + 3 * dot + 0.005, text, "_", ".")), "a_b...");
    EXPECT_EQ(text, "a_b");
    // Set again because the previous call replaced the blanks in the argument itself.
    text = "a b";
    // Three dots fit but leave half a dot free, more than 0.01, so one is given up and two remain.
    EXPECT_EQ(Joined(DelimTextLine(font, size, joined + 3.5 * dot, text, "_", ".")), "a_b..");

    // Wider: cut after ",", ".", ")", ":", "-" and the separator's first character, lines
    // filled greedily, separators at a line's end dropped.
    text = "Wall, slab. Beam";
    // The first line takes pieces until "Beam" no longer fits. The separator before "Beam" moves
    // down with it and is kept, since separators are dropped at a line's end but not at its start.
    EXPECT_EQ(Joined(DelimTextLine(font, size, measure("Wall,_slab.") + 0.001, text, "_", "")),
              "Wall,_slab.|_Beam");
    EXPECT_EQ(text, "Wall,_slab._Beam");

    text = "a-b:c)d";
    double widest = 0.0;
    // With the column as wide as the widest piece, any piece fits alone but neighbours do not fit
    // together, so each cut point shows up as a line break.
    for (const char* chunk : {"a-", "b:", "c)", "d"}) widest = std::max(widest, measure(chunk));
    EXPECT_EQ(Joined(DelimTextLine(font, size, widest + 0.001, text, "_", "")), "a-|b:|c)|d");

    text = "ab cd";
    // The width holds "ab" and both separator characters but not "cd". The whole two-character
    // separator ends the first line and is removed from it.
    EXPECT_EQ(Joined(DelimTextLine(font, size, measure("ab__") + 0.001, text, "__", "")), "ab|cd");

    // Each line is filled on its own.
    text = "ab cd";
    const double lineWidth = measure("ab") + 2 * dot + 0.005;
    // Checks the first line alone; how many dots follow "cd" depends on the width of its letters.
    EXPECT_EQ(Joined(DelimTextLine(font, size, lineWidth, text, "_", ".")).substr(0, 5), "ab..|");

    // A width from project data far past any page fills no more than the bound.
    text = "a b";
    const GS::Array<GS::UniString> wide = DelimTextLine(font, size, 2e9, text, "_", ".");
    ASSERT_EQ(wide.GetSize(), 1u);
    // "a_b" has 3 characters and the rest is fill, so an absurd width cannot make the text grow
    // without limit.
    EXPECT_EQ(wide[0].GetLength(), 3 + MaxFillCharacters);
}

TEST(Helpers, TruncateUtf8ToCharacters)
{
    const std::string cyrillic = "\xD0\xB6";  // two bytes, one character
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    };
    // Cuts fall between whole UTF-8 sequences: the four-byte sequence counts as one character and
    // survives a limit of 2. Its literal is split because the following b is a hex digit and would
    // extend the escape.
    const Case cases[] = {
        {"abc", 2, "ab"},
        {"abc", 3, "abc"},
        {"", 0, ""},
        {cyrillic + cyrillic + "a", 2, cyrillic + cyrillic},
        {"a\xF0\x9F\x98\x80" "b", 2, "a\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        TruncateUtf8ToCharacters(text, c.max);
        EXPECT_EQ(text, c.expected) << c.text;
    }
    // 255 characters, not 255 bytes: a long Cyrillic name keeps 510 bytes.
    std::string name;
    for (int i = 0; i < 300; ++i) name += cyrillic;
    TruncateUtf8ToCharacters(name, 255);
    EXPECT_EQ(name.size(), 510u);
}

}  // namespace
