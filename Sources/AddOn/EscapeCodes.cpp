/*
 * Rewrites the codes that stand for control characters, pads lines with a fill text, and tests
 * whether a text survives a code page by converting it there and back. The functions share no
 * state and can be called in any order.
 */
#include "EscapeCodes.hpp"

#include <algorithm>
#include <cmath>

#include "Helpers.hpp"

void ReplaceEscapeCodes(GS::UniString& text)
{
    // The markers go first, so they are expanded before the backslash codes put tabs and line ends
    // into the text.
    ExpandFillMarker(text, u'~', u' ');
    ExpandFillMarker(text, u'@', u'\t');
    text.ReplaceAll("\\TAB", "\t");
    // "\CRLF" before "\CR", or it would leave CR followed by the letters "LF".
    text.ReplaceAll("\\CRLF", "\r\n");
    text.ReplaceAll("\\CR", "\r");
    text.ReplaceAll("\\LF", "\n");
    text.ReplaceAll("\\PS", GS::UniString(1, u'\u2029'));
    text.ReplaceAll("\\LS", GS::UniString(1, u'\u2028'));
    text.ReplaceAll("\\NEL", GS::UniString(1, u'\u0085'));
    text.ReplaceAll("\\NL", GS::UniString(1, u'\u2424'));
}

void ReplaceBackslashN(GS::UniString& text, bool remove)
{
    if (!text.Contains("\\n")) return;
    text.ReplaceAll("\\n", remove ? GS::UniString() : GS::UniString("\r"));
}

void PadLineToWidth(GS::UniString& line, double lineWidth, double fillWidth, double targetWidth,
                    const GS::UniString& fill)
{
    // Also guards the two divisions below: by the width of the fill and by its length.
    if (fill.IsEmpty() || fillWidth <= 0.001 || lineWidth >= targetWidth) return;
    const double remaining = targetWidth - lineWidth;
    Int32 count = DoubleToInt32(remaining / fillWidth, "DelimTextLine", "число пробелов по ширине");
    if (std::fabs(count * fillWidth - remaining) > 0.01) --count;
    // The width comes from project data; an absurd one must not exhaust memory.
    count = std::min(count, static_cast<Int32>(MaxFillCharacters / fill.GetLength()));
    // A count of zero or less appends nothing.
    for (Int32 i = 0; i < count; ++i) line += fill;
}

bool TextRoundTripsInCodePage(const std::string& bytes, GS::GSCharCode charCode)
{
    GS::UniString text;
    if (!GS::ConvertFromCodePage(bytes, charCode, &text)) return false;
    std::string back;
    // Comparing with the input also catches a conversion that reports success but changed a
    // character.
    return GS::ConvertToCodePage(text, charCode, &back) && back == bytes;
}

bool UniStringRoundTripsInCodePage(const GS::UniString& text, GS::GSCharCode charCode)
{
    std::string bytes;
    if (!GS::ConvertToCodePage(text, charCode, &bytes)) return false;
    GS::UniString back;
    return GS::ConvertFromCodePage(bytes, charCode, &back) && back == text;
}
