#include "palette/FinishJson.hpp"

#include <string>

GS::UniString MakeFinishErrorJson(const char* stage, GSErrCode code)
{
    return GS::UniString("{\"success\":false,\"stage\":") + JsonEscapeFinish(stage) +
           GS::UniString::Printf(",\"errorCode\":%d}", static_cast<int>(code));
}

GS::UniString JsonEscapeFinish(const GS::UniString& text)
{
    std::u16string out = u"\"";
    for (UIndex i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c < 0x20) {
            static const char16_t hex[] = u"0123456789abcdef";
            out += u"\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += c;
        }
    }
    out += u'"';
    return GS::UniString(std::move(out));
}

// Filled in with the bridge: until then nothing is accepted.
bool ParseFinishJsonArgument(const GS::UniString&, rapidjson::Document&) { return false; }

bool HasExactFinishKeys(const rapidjson::Value&, std::initializer_list<const char*>) { return false; }

bool IsFinishJsonString(const rapidjson::Value&, bool) { return false; }

bool IsFinishText(const GS::UniString&) { return false; }
