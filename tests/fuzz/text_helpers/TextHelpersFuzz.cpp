// Input: byte 0 picks the group of helpers (its value modulo 7, below); bytes 1-8, 9-16 and
// 17-24 the doubles A, B and C, bytes 25-26 the 16-bit integer N (native byte order); the rest
// UTF-8 texts separated by NUL bytes: text, delimiter, fill. Missing bytes read as zero.
//   0 numbers: A as the value, B as the tolerance, N as step, digits or story
//   1 splitting, sorting and comparing the text at the delimiter (fill filters)
//   2 code pages: the text's bytes and the text in a code page N picks
//   3 escape codes and fill markers in the text
//   4 PadLineToWidth: line text, line width C, fill width B, target width A
//   5 DelimTextLine: font N, size B, width A
//   6 QR codes of the text at level N
// Checked: nothing crashes, and nothing runs past the fuzzer's time and memory limits.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "EscapeCodes.hpp"
#include "Helpers.hpp"
#include "QRCode.hpp"

namespace {

struct Fields {
    double a;
    double b;
    double c;
    Int16 n;
    std::string bytes;
    GS::UniString text;
    GS::UniString delimiter;
    GS::UniString fill;
};

void Numbers(const Fields& f)
{
    const Int32 whole = DoubleToInt32(f.a, "fuzz", "A");
    DoubleToInt32Ceil(f.a, "fuzz", "A");
    DoubleM2IntMM(f.a);
    round_up_to_multiple(whole, f.n);
    ceil_mod_classic(whole, f.n);
    nearly_equal(f.a, f.b);
    round_to_digits(f.a, f.n);
    is_integer_mm(f.a, f.b);
    GS::Array<Story> stories;
    stories.Push(Story{f.n, f.n, f.b, f.c});
    ElevationFromStory(f.a, f.n, stories);
    double value = 0.0;
    UniStringToDouble(f.text, value);
}

void Splitting(const Fields& f)
{
    GS::Array<GS::UniString> parts;
    GS::Array<GS::UniString> raw;
    SplitText(f.text, f.delimiter, parts, (f.n & 1) != 0, &raw);
    SplitTextFiltered(f.text, f.delimiter, parts, f.fill, &raw);
    SortTextParts(f.text, f.delimiter, parts);
    SortTextPartsJoined(f.text, f.delimiter);
    NaturalCompare(f.text.ToUtf8().c_str(), f.delimiter.ToUtf8().c_str());
}

void CodePages(const Fields& f)
{
    static const GS::GSCharCode codes[] = {
        GS::CC_Default,  GS::CC_Cyrillic, GS::CC_WestEuropean, GS::CC_CentralEuropean, GS::CC_UTF8,
        GS::CC_Greek,    GS::CC_Turkish,  GS::CC_Baltic,       GS::CC_KOI8,            GS::CC_Japanese,
        GS::CC_SimpChinese, GS::CC_TradChinese, GS::CC_Korean, GS::CC_UTF16,          GS::CC_ISOCyrillic,
        GS::CC_UserText, GS::CC_DOSCyrillic};
    const size_t count = sizeof(codes) / sizeof(codes[0]);
    const uint16_t pick = static_cast<uint16_t>(f.n);
    // One value past the table tries a code the host does not know; the enum holds 0-127.
    const GS::GSCharCode code =
        pick % (count + 1) == count ? static_cast<GS::GSCharCode>(pick / (count + 1) % 128) : codes[pick % (count + 1)];
    DetectCharCode(f.bytes);
    bool certain = false;
    GuessCharCode(f.text, certain);
    DefaultCharCode(f.text);
    TextRoundTripsInCodePage(f.bytes, code);
    UniStringRoundTripsInCodePage(f.text, code);
}

void Escapes(const Fields& f)
{
    GS::UniString text = f.text;
    ReplaceEscapeCodes(text);
    text = f.text;
    ReplaceBackslashN(text, (f.n & 1) != 0);
    text = f.text;
    const GS::UniChar marker = f.delimiter.IsEmpty() ? u'~' : f.delimiter[0];
    const GS::UniChar fill = f.fill.IsEmpty() ? u' ' : f.fill[0];
    ExpandFillMarker(text, marker, fill);
}

void Padding(const Fields& f)
{
    GS::UniString line = f.text;
    PadLineToWidth(line, f.c, f.b, f.a, f.fill);
}

void Lines(const Fields& f)
{
    GS::UniString text = f.text;
    DelimTextLine(f.n, f.b, f.a, text, f.delimiter, f.fill);
}

void QRCodes(const Fields& f)
{
    EncodeQRText(f.text);
    try {
        EncodeQRTextLevel(f.text, f.n);
    } catch (const std::length_error&) {
        // Documented: a text too long for the level.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const uint8_t group = in.Take<uint8_t>();
    Fields f;
    f.a = in.Take<double>();
    f.b = in.Take<double>();
    f.c = in.Take<double>();
    f.n = in.Take<Int16>();
    f.bytes = in.Rest();
    const std::vector<std::string> parts = Fuzz::Split(f.bytes, Fuzz::Nul, 3);
    f.text = GS::UniString(parts[0]);
    f.delimiter = GS::UniString(parts.size() > 1 ? parts[1] : std::string());
    f.fill = GS::UniString(parts.size() > 2 ? parts[2] : std::string());

    Fuzz::ResetAddOnState();
    void (*const groups[])(const Fields&) = {Numbers, Splitting, CodePages, Escapes, Padding, Lines, QRCodes};
    groups[group % (sizeof(groups) / sizeof(groups[0]))](f);
    return 0;
}
