/*
 * Converts and rounds numbers, and splits, sorts, pads and wraps texts. The rounding functions
 * that yield an Int32 saturate at its limits instead of overflowing, mostly by way of
 * DoubleToInt32, which also reports the bad value. Sorting goes through SplitText, turns the parts
 * into bytes, orders them with NaturalCompare and turns them back. DelimTextLine cuts a text into
 * chunks and gathers them into lines by measured width. Apart from constant tables, the only thing
 * kept between calls is the "C" numeric locale used to read numbers.
 */
#include "Helpers.hpp"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "API/ErrorCodes.hpp"
#include "EscapeCodes.hpp"
#include "Reporter.hpp"
#include "TextMetrics.hpp"

// ---- numbers ----

namespace {

constexpr double Int32Max = 2147483647.0;
constexpr double Int32Min = -2147483648.0;
constexpr double Epsilon = 2.220446049250313e-16;

// Saturates instead of wrapping, for sums made in Int64 that may pass either limit.
Int32 ClampToInt32(Int64 value)
{
    if (value > std::numeric_limits<Int32>::max()) return std::numeric_limits<Int32>::max();
    if (value < std::numeric_limits<Int32>::min()) return std::numeric_limits<Int32>::min();
    return static_cast<Int32>(value);
}

}  // namespace

Int32 DoubleToInt32(double value, const GS::UniString& funcName, const GS::UniString& description,
                    const API_Guid& elemGuid)
{
    // NaN fails every comparison, so it would slip through both range checks below and reach the
    // cast.
    if (std::isnan(value)) {
        report_error(funcName, description + " - значение NaN заменено на 0", APIERR_BADVALUE, elemGuid);
        return 0;
    }
    // The range is checked after truncation: 2147483647.5 is still a valid Int32.
    const double truncated = std::trunc(value);
    if (truncated > Int32Max) {
        report_error(funcName,
                     description + " - значение " + GS::UniString::Printf("%g", value) +
                         " больше максимума Int32, присвоено " + GS::UniString::Printf("%d", 2147483647),
                     APIERR_BADVALUE, elemGuid);
        return std::numeric_limits<Int32>::max();
    }
    if (truncated < Int32Min) {
        report_error(funcName,
                     description + " - значение " + GS::UniString::Printf("%g", value) +
                         " меньше минимума Int32, присвоено " +
                         GS::UniString::Printf("%d", std::numeric_limits<Int32>::min()),
                     APIERR_BADVALUE, elemGuid);
        return std::numeric_limits<Int32>::min();
    }
    // Casting a double outside the Int32 range is undefined, so this line relies on the checks
    // above. The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<Int32>(truncated);
}

Int32 DoubleToInt32Ceil(double value, const GS::UniString& funcName, const GS::UniString& description,
                        const API_Guid& elemGuid)
{
    const Int32 result = DoubleToInt32(value, funcName, description, elemGuid);
    // Truncation has already rounded negative values up, so only positive fractions add one: 2.3
    // gives 2, then 3, while -2.3 stays at -2. A value clamped to the maximum is not raised, as
    // that would overflow; NaN compares false and stays 0.
    if (value > result && result != std::numeric_limits<Int32>::max()) return result + 1;
    return result;
}

Int32 DoubleToInt32(double value, const char* funcName, const char* prefix, const GS::UniString& subject,
                    const API_Guid& elemGuid)
{
    // Values in range return without building any UniString; the others go to the reporting
    // overload, which works out the clamped result again.
    const double truncated = std::trunc(value);
    if (truncated >= Int32Min && truncated <= Int32Max) return static_cast<Int32>(truncated);  // NaN fails both
    return DoubleToInt32(value, GS::UniString(funcName), GS::UniString(prefix) + subject, elemGuid);
}

Int32 DoubleToInt32Ceil(double value, const char* funcName, const char* prefix, const GS::UniString& subject,
                        const API_Guid& elemGuid)
{
    const Int32 result = DoubleToInt32(value, funcName, prefix, subject, elemGuid);
    if (value > result && result != std::numeric_limits<Int32>::max()) return result + 1;
    return result;
}

Int32 DoubleM2IntMM(double metres)
{
    // Rounding comes before the conversion, which would otherwise cut the fraction: 1.2346 m is
    // 1234.6 mm and gives 1235, not 1234.
    return DoubleToInt32(std::round(metres * 1000.0), "DoubleM2IntMM", "перевод метров в миллиметры", APINULLGuid);
}

// Rounds towards plus infinity to a multiple of step, whose sign is ignored. With step 5, 7 has
// remainder 2 and gives 7 + 5 - 2 = 10, while -7 gives -7 + 2 = -5.
Int32 round_up_to_multiple(Int32 value, Int32 step)
{
    if (value == 0 || step == 0) return 0;
    // Int64 keeps INT32_MIN % -1 and the step added near the limits defined.
    const Int64 v = value;
    const Int64 s = std::llabs(step);
    const Int64 r = std::llabs(v % s);
    if (r == 0) return value;
    if (v < 0) return ClampToInt32(v + r);
    return ClampToInt32(v + s - r);
}

// Takes the nearest multiple, not the next one up, with halves going away from zero. With step 5,
// 7 is 1.4 steps and gives 5, while 8 is 1.6 steps and gives 10.
Int32 ceil_mod_classic(Int32 value, Int32 step)
{
    if (value == 0 || step == 0) return 0;
    return DoubleToInt32(std::round(static_cast<double>(value) / step) * step, "ceil_mod_classic",
                         "результат округления до кратного");
}

bool nearly_equal(double a, double b)
{
    // Equal infinities must leave here, because their difference is NaN. The absolute limit below
    // serves values near zero, the relative one large values: 1000000 and 1000000.0005 count as
    // equal.
    if (a == b) return true;
    const double diff = std::fabs(a - b);
    return diff <= 1e-12 || diff <= 1e-9 * std::fmax(std::fabs(a), std::fabs(b));
}

bool IsNonZero(double value) { return std::fabs(value) > Epsilon; }

double Round5(double value) { return std::round(value * 100000.0) / 100000.0; }

// Negative digits round before the decimal point: 1234 with -2 becomes 12.34, then 12, then 1200.
// When the power is so small that it counts as zero, the value is rounded to a whole number
// instead of being divided by it.
double round_to_digits(double value, int digits)
{
    const double p = std::pow(10.0, digits);
    if (nearly_equal(p, 0.0)) return std::round(value);
    return std::round(value * p) / p;
}

bool is_integer_mm(double metres, double tolerance)
{
    // Infinite values, NaN and a zero tolerance count as whole; the zero must leave before 1 /
    // tolerance is taken.
    if (std::isinf(metres) || std::isnan(metres) || nearly_equal(tolerance, 0.0)) return true;
    const double a = std::fabs(metres * 1000.0);
    if (a < Epsilon) return true;
    const double k = std::round(1.0 / tolerance);
    // The length is first snapped to a grid of about one tolerance, then compared with whole
    // millimetres. With tolerance 0.1, k is 10: 1234.04 mm snaps to 1234.0 and passes, while
    // 1234.3 mm stays 0.3 away and fails.
    const double d = std::round(k * a) / k;
    if (d < Epsilon && a > tolerance) return false;
    return tolerance > std::fabs(d - std::round(d)) && tolerance > std::fabs(d - std::floor(d));
}

// Turns an absolute height into one above the given story. The first story with the index counts;
// when none has it, the value comes back unchanged.
double ElevationFromStory(double value, short storyIndex, const GS::Array<Story>& stories)
{
    for (const Story& story : stories) {
        if (static_cast<short>(story.index) == storyIndex) return value - story.level;
    }
    return value;
}

// ---- texts ----

namespace {

// strtod follows the process locale; numbers in rules and files always use ".".
locale_t NumericCLocale()
{
    // Built on the first call and kept, so later conversions don't create a locale each time.
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

std::string ToUserBytes(const GS::UniString& text)
{
    std::string bytes;
    GS::ConvertToCodePage(text, DefaultCharCode(text), &bytes);
    return bytes;
}

GS::UniString FromUserBytes(const std::string& bytes)
{
    GS::UniString text;
    GS::ConvertFromCodePage(bytes, DefaultCharCode(), &text);
    return text;
}

// ASCII reads the same in every code page: such a text, as a number mostly is, is its own bytes.
bool AsciiBytes(const GS::UniString& text, std::string& bytes)
{
    const USize length = text.GetLength();
    bytes.resize(length);
    for (UIndex i = 0; i < length; ++i) {
        const GS::UniChar c = text[i];
        // bytes is left partly filled here; UniStringToDouble overwrites it with the converted
        // text.
        if (c >= 0x80) return false;
        bytes[i] = static_cast<char>(c);
    }
    return true;
}

}  // namespace

// Takes a text only if all of it is one number, after dropping blanks and turning commas into
// points: "1 234,5" is read as 1234.5. strtod also accepts "inf" and "nan", so a true result need
// not be finite.
bool UniStringToDouble(const GS::UniString& text, double& value)
{
    if (text.IsEmpty()) return false;
    std::string bytes;
    if (!AsciiBytes(text, bytes)) bytes = ToUserBytes(text);
    constexpr std::size_t BufferSize = 64;
    char buffer[BufferSize] = {};
    std::size_t copied = 0;
    // Copying stops one short of the buffer's size, so the last byte stays zero and ends the
    // string for strtod.
    for (std::size_t i = 0; i < bytes.size() && copied < BufferSize - 1; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 9 || c == 10 || c == 13 || c == 32 || c == 160) continue;
        // The user-text code page is UTF-8, where a no-break space is the pair C2 A0.
        if (c == 0xC2 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) == 0xA0) {
            ++i;
            continue;
        }
        buffer[copied++] = c == ',' ? '.' : static_cast<char>(c);
    }
    if (copied == 0) return false;
    char* end = nullptr;
    // value is written before the check, so it can change even when the result is false: "12abc"
    // stores 12 and then fails.
    value = strtod_l(buffer, &end, NumericCLocale());
    return end == buffer + copied;
}

bool UniStringToShort(const GS::UniString& text, Int16& value)
{
    GS::UniString trimmed = text;
    trimmed.Trim();
    if (trimmed.IsEmpty()) return false;
    UIndex i = 0;
    const bool negative = trimmed[0] == u'-';
    if (trimmed[0] == u'-' || trimmed[0] == u'+') ++i;
    if (i == trimmed.GetLength()) return false;
    Int32 number = 0;
    for (; i < trimmed.GetLength(); ++i) {
        const GS::UniChar c = trimmed[i];
        if (c < u'0' || c > u'9') return false;
        number = number * 10 + (c - u'0');
        // Checked after every digit, so number cannot overflow however long the text is. 32768
        // passes for now because "-32768" is valid; without the minus the check after the loop
        // rejects it. value is written only on success.
        if (number > 32768) return false;
    }
    if (negative) number = -number;
    if (number > 32767) return false;
    value = static_cast<Int16>(number);
    return true;
}

namespace {

// Every occurrence of the delimiter text ends a part; a text without it is one part.
GS::Array<GS::UniString> SplitAtText(const GS::UniString& text, const GS::UniString& delimiter)
{
    GS::Array<GS::UniString> parts;
    UIndex start = 0;
    for (UIndex at = delimiter.IsEmpty() ? GS::MaxUIndex : text.FindFirst(delimiter); at != GS::MaxUIndex;
         at = text.FindFirst(delimiter, start)) {
        parts.Push(text.GetSubstring(start, at - start));
        start = at + delimiter.GetLength();
    }
    // start is still 0 only when no delimiter was found. A delimiter at the very end leaves an
    // empty last part: "a;" gives "a" and "".
    parts.Push(start == 0 ? text : text.GetSubstring(start, text.GetLength() - start));
    return parts;
}

// Blanks go first and are not trimmed again, so a blank inside the line ends survives: "\r\n a"
// becomes " a". Each pass takes at most one line end from either side until neither has any.
void TrimBlanksThenLineEnds(GS::UniString& part)
{
    part.Trim(u' ');
    for (bool trimmed = true; trimmed && !part.IsEmpty();) {
        trimmed = false;
        if (part[0] == u'\r' || part[0] == u'\n') { part.Delete(0); trimmed = true; }
        if (!part.IsEmpty() && (part.GetLast() == u'\r' || part.GetLast() == u'\n')) {
            part.SetLength(part.GetLength() - 1);
            trimmed = true;
        }
    }
}

}  // namespace

// Appends to parts without clearing it and returns how many this call added, whereas rawParts is
// cleared and receives every trimmed part, empty ones included. The text is cut completely before
// either array changes, so it may itself be an element of them.
UInt32 SplitText(const GS::UniString& text, const GS::UniString& delimiter, GS::Array<GS::UniString>& parts,
                 bool skipEmpty, GS::Array<GS::UniString>* rawParts)
{
    GS::Array<GS::UniString> split = SplitAtText(text, delimiter);
    if (rawParts != nullptr) rawParts->Clear();
    if (split.GetSize() > 1) parts.EnsureCapacity(parts.GetSize() + split.GetSize());
    UInt32 appended = 0;
    for (GS::UniString& part : split) {
        TrimBlanksThenLineEnds(part);
        if (rawParts != nullptr) rawParts->Push(part);
        if (skipEmpty && part.IsEmpty()) continue;
        parts.Push(part);
        ++appended;
    }
    return appended;
}

// The filter acts on the trimmed, non-empty parts only; rawParts still receives all of them, as
// SplitText fills it.
UInt32 SplitTextFiltered(const GS::UniString& text, const GS::UniString& delimiter,
                         GS::Array<GS::UniString>& parts, const GS::UniString& filter,
                         GS::Array<GS::UniString>* rawParts)
{
    GS::Array<GS::UniString> trimmed;
    SplitText(text, delimiter, trimmed, true, rawParts);
    UInt32 appended = 0;
    for (const GS::UniString& part : trimmed) {
        if (!part.Contains(filter)) continue;
        parts.Push(part);
        ++appended;
    }
    return appended;
}

// Appends the parts in natural order without repeats: "10;2;2;1" gives 1, 2, 10. A text without
// the delimiter is appended as it is, neither trimmed nor dropped when empty.
UInt32 SortTextParts(const GS::UniString& text, const GS::UniString& delimiter, GS::Array<GS::UniString>& parts)
{
    if (!text.Contains(delimiter)) {
        parts.Push(text);
        return 1;
    }
    GS::Array<GS::UniString> split;
    SplitText(text, delimiter, split, true);
    GS::Array<std::string> sorted;
    for (const GS::UniString& part : split) sorted.Push(ToUserBytes(part));
    sorted.Sort([](const std::string& a, const std::string& b) { return NaturalCompare(a.c_str(), b.c_str()) < 0; });
    UInt32 appended = 0;
    for (UIndex i = 0; i < sorted.GetSize(); ++i) {
        // Sorting has put equal parts side by side, so comparing neighbours finds every repeat.
        // Equal means equal to NaturalCompare: "7" and "007" are one part.
        if (i > 0 && NaturalCompare(sorted[i - 1].c_str(), sorted[i].c_str()) == 0) continue;
        parts.Push(FromUserBytes(sorted[i]));
        ++appended;
    }
    return appended;
}

GS::UniString SortTextPartsJoined(const GS::UniString& text, const GS::UniString& delimiter)
{
    if (!text.Contains(delimiter)) return text;
    GS::Array<GS::UniString> parts;
    SortTextParts(text, delimiter, parts);
    GS::UniString joined;
    for (UIndex i = 0; i < parts.GetSize(); ++i) {
        if (i > 0) joined += delimiter;
        joined += parts[i];
    }
    return joined;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Compares the digit runs starting at l and r by value, without overflow for long runs, and
// moves both past their runs.
int CompareDigitRuns(const char*& l, const char*& r)
{
    while (*l == '0' && IsDigit(l[1])) ++l;
    while (*r == '0' && IsDigit(r[1])) ++r;
    const char* const lStart = l;
    const char* const rStart = r;
    while (IsDigit(*l)) ++l;
    while (IsDigit(*r)) ++r;
    // Leading zeros are already skipped, so the longer run is the larger number and equal lengths
    // are decided by the first differing digit. "007" against "12" compares lengths 1 and 2.
    const std::ptrdiff_t lLength = l - lStart;
    const std::ptrdiff_t rLength = r - rStart;
    if (lLength != rLength) return lLength < rLength ? -1 : 1;
    for (std::ptrdiff_t i = 0; i < lLength; ++i) {
        if (lStart[i] != rStart[i]) return lStart[i] < rStart[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace

// Counts the bytes that start a character and cuts just before the first one too many, so no
// character is split. With a limit of 2, "aéb" is cut at its fourth byte, leaving the two bytes of
// "é" whole.
void TruncateUtf8ToCharacters(std::string& text, std::size_t maxCharacters)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continues a character
        if (++characters > maxCharacters) {
            text.resize(i);
            return;
        }
    }
}

// Orders texts with numbers by value: "a2" comes before "a10", since the runs compare as 2 and 10.
// A digit sorts before any other character, and a text that is the beginning of another comes
// first. Only the sign of the result has a meaning.
int NaturalCompare(const char* left, const char* right)
{
    const char* l = left;
    const char* r = right;
    while (*l != '\0' && *r != '\0') {
        const bool lDigit = IsDigit(*l);
        const bool rDigit = IsDigit(*r);
        if (lDigit && rDigit) {
            const int diff = CompareDigitRuns(l, r);
            if (diff != 0) return diff;
            continue;
        }
        if (lDigit) return -1;
        if (rDigit) return 1;
        // Bytes from 0x80 up are negative as signed char, so non-ASCII letters sort before ASCII
        // ones, whether or not plain char is signed on the platform.
        const int diff = static_cast<signed char>(*l) - static_cast<signed char>(*r);
        if (diff != 0) return diff;
        ++l;
        ++r;
    }
    if (*l == '\0' && *r != '\0') return -1;
    if (*r == '\0' && *l != '\0') return 1;
    return 0;
}

int NaturalCompare_Helpers(const char* left, const char* right) { return NaturalCompare(left, right); }

// The first code page in which the bytes survive a round trip wins, so the order decides whenever
// several would fit. UTF-8 is tried first and is also the answer when none fits.
GS::GSCharCode DetectCharCode(const std::string& bytes)
{
    static const GS::GSCharCode Order[] = {
        GS::CC_UTF8,        GS::CC_UTF16,         GS::CC_Cyrillic,   GS::CC_UserText,
        GS::CC_DOSCyrillic, GS::CC_WestEuropean,  GS::CC_CentralEuropean, GS::CC_Greek,
        GS::CC_Turkish,     GS::CC_Baltic,        GS::CC_KOI8,       GS::CC_Japanese,
        GS::CC_SimpChinese, GS::CC_TradChinese,   GS::CC_Korean,     GS::CC_ISOCyrillic,
    };
    for (const GS::GSCharCode charCode : Order)
        if (TextRoundTripsInCodePage(bytes, charCode)) return charCode;
    return GS::CC_UTF8;
}

GS::GSCharCode GuessCharCode(const GS::UniString&, bool& certain)
{
    certain = true;
    return GS::CC_UserText;
}

// ToUserBytes and FromUserBytes take their code page from these two overloads, which must agree or
// sorted parts would come back as different text.
GS::GSCharCode DefaultCharCode() { return GS::CC_UserText; }

GS::GSCharCode DefaultCharCode(const GS::UniString&) { return GS::CC_UserText; }

namespace {

// A sign and digits from the start of the token; false when there are no digits or the
// value is not positive.
bool ReadFillCount(const GS::UniString& token, Int32& count)
{
    UIndex i = 0;
    bool negative = false;
    if (i < token.GetLength() && (token[i] == u'+' || token[i] == u'-')) negative = token[i++] == u'-';
    // The caller passes at most three characters, so the value stays within 999 and cannot
    // overflow.
    Int32 value = 0;
    const UIndex firstDigit = i;
    for (; i < token.GetLength() && token[i] >= u'0' && token[i] <= u'9'; ++i) value = value * 10 + (token[i] - u'0');
    if (i == firstDigit) return false;
    count = negative ? -value : value;
    return count > 0;
}

}  // namespace

// Replaces a marker, its number and the blank after it by a run of fill characters. A text without
// a marker, without a blank behind it, or with a number token that is empty, longer than three
// characters or not positive is left alone.
void ExpandFillMarker(GS::UniString& text, GS::UniChar marker, GS::UniChar fill)
{
    const UIndex at = text.FindFirst(marker);
    if (at == GS::MaxUIndex) return;
    const UIndex blank = text.FindFirst(u' ', at + 1);
    if (blank == GS::MaxUIndex) return;
    const GS::UniString token = text.GetSubstring(at + 1, blank - at - 1);
    if (token.GetLength() < 1 || token.GetLength() > 3) return;
    Int32 value = 0;
    if (!ReadFillCount(token, value)) return;
    // The length of the text outside the marker token; the blank after it counts.
    const Int32 outside = static_cast<Int32>(text.GetLength() - (token.GetLength() + 1));
    // In "Ab*10 cd" the token "*10" leaves 5 of 8 characters outside, so 10 - 5 = 5 fills are put
    // in. value is at least 1 here, so the remainder is defined and the count is never negative.
    const Int32 count = value < outside ? outside % value : value - outside;
    text.ReplaceAll(GS::UniString(1, marker) + token + " ", GS::UniString(static_cast<USize>(count), fill));
}

namespace {

bool EndsChunk(GS::UniChar c, const GS::UniString& separator)
{
    if (c == u',' || c == u'.' || c == u')' || c == u':' || c == u'-') return true;
    return !separator.IsEmpty() && c == separator[0];
}

// The ending character stays with its chunk, so the chunks joined give the text again: "ab cd,e"
// with a blank as separator is cut into "ab ", "cd," and "e".
GS::Array<GS::UniString> CutIntoChunks(const GS::UniString& text, const GS::UniString& separator)
{
    GS::Array<GS::UniString> chunks;
    GS::UniString chunk;
    for (const GS::UniChar c : text) {
        chunk += c;
        if (!EndsChunk(c, separator)) continue;
        chunks.Push(chunk);
        chunk.Clear();
    }
    if (!chunk.IsEmpty()) chunks.Push(chunk);
    return chunks;
}

void TrimTrailingSeparators(GS::UniString& line, const GS::UniString& separator)
{
    // An empty separator would shorten nothing, and the loop below would make no progress.
    if (separator.IsEmpty()) return;
    while (line.EndsWith(separator)) line.SetLength(line.GetLength() - separator.GetLength());
}

}  // namespace

GS::Array<GS::UniString> DelimTextLine(short fontIndex, double fontSize, double width, GS::UniString& text,
                                       const GS::UniString& separator, const GS::UniString& fill)
{
    GS::Array<GS::UniString> lines;
    if (text.IsEmpty()) return lines;
    const auto measure = [&](const GS::UniString& s) { return QueryTextWidth(fontIndex, fontSize, s); };
    const double textWidth = measure(text);
    if (std::fabs(textWidth - width) < 0.01) {
        lines.Push(text);
        return lines;
    }
    // This changes the caller's text as well. A text that already fits the width has returned
    // above with its blanks untouched.
    text.ReplaceAll(" ", separator);
    const double fillWidth = measure(fill);
    // The line is taken by value, so padding it leaves text and the line being gathered unpadded.
    const auto emit = [&](GS::UniString line) {
        PadLineToWidth(line, measure(line), fillWidth, width, fill);
        lines.Push(line);
    };
    if (width > textWidth) {
        emit(text);
        return lines;
    }
    GS::UniString line;
    for (const GS::UniString& chunk : CutIntoChunks(text, separator)) {
        // A chunk wider than the whole width still gets a line of its own, because an empty line
        // accepts anything. At one unit per character and width 5, "ab cd ef" gives "ab" and "cd
        // ef" before padding.
        if (!line.IsEmpty() && measure(line + chunk) > width) {
            TrimTrailingSeparators(line, separator);
            emit(line);
            line = chunk;
        } else {
            line += chunk;
        }
    }
    TrimTrailingSeparators(line, separator);
    emit(line);
    return lines;
}
