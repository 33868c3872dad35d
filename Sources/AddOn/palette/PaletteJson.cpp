/*
 * Builds JSON fragments by string concatenation and cuts two strings out of an array payload by
 * the positions of its quotes. JsonStringArray passes each item through JsonEscape, which adds no
 * surrounding quotes, so the caller supplies them.
 */
#include "palette/PaletteJson.hpp"

GS::UniString JsonEscape(const GS::UniString& text)
{
    static const char Hex[] = "0123456789abcdef";
    GS::UniString out;
    for (UIndex i = 0; i < text.GetLength(); ++i) {
        const GS::UniChar c = text[i];
        switch (c) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\n': out += "\\n"; break;
            case u'\r': out += "\\r"; break;
            case u'\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    // Any other control character would make the whole reply invalid JSON.
                    out += "\\u00";
                    out += GS::UniChar(Hex[c >> 4]);
                    out += GS::UniChar(Hex[c & 0xF]);
                } else {
                    out += c;
                }
        }
    }
    return out;
}

GS::UniString JsonStringArray(const GS::Array<GS::UniString>& items)
{
    GS::UniString out = "[";
    for (UIndex i = 0; i < items.GetSize(); ++i) {
        if (i > 0) out += ",";
        out += "\"" + JsonEscape(items[i]) + "\"";
    }
    return out + "]";
}

bool FirstTwoQuoted(const GS::UniString& payload, GS::UniString& first, GS::UniString& second)
{
    UIndex quotes[4];
    UIndex from = 0;
    for (UIndex& quote : quotes) {
        quote = payload.FindFirst(u'"', from);
        // Neither output has been written at this point.
        if (quote == GS::MaxUIndex) return false;
        from = quote + 1;
    }
    // In ["a","b"] the quotes stand at 1, 3, 5 and 7, so each text is one character long, from 2
    // and from 6.
    first = payload.GetSubstring(quotes[0] + 1, quotes[1] - quotes[0] - 1);
    second = payload.GetSubstring(quotes[2] + 1, quotes[3] - quotes[2] - 1);
    return true;
}
