/*
 * Builds the finishing palette's error replies and JSON strings and tests what the page sends. An
 * argument passes size, NUL and nesting tests before the parser sees it; callers then use the key
 * and string tests on the parsed values before reading them. The functions keep no state.
 */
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
        // Works on UTF-16 code units, so both halves of a surrogate pair pass through unchanged.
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

namespace {

constexpr size_t MaxArgumentBytes = 2097152;
constexpr int MaxArgumentDepth = 16;
constexpr size_t MaxStringBytes = 4096;
constexpr UIndex MaxTextLength = 4096;

// Counted before parsing, so that a deep text never reaches the recursive parser.
bool NestsAtMost(const std::string& text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Steps over the escaped character, so that \" does not end the string and brackets
            // inside it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 16, the seventeenth open bracket is refused.
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            // Brackets are only counted here; whether they pair up is left to the parser.
            --depth;
        }
    }
    return true;
}

}  // namespace

bool ParseFinishJsonArgument(const GS::UniString& argument, rapidjson::Document& document)
{
    const std::string text = argument.ToUtf8();
    if (text.empty() || text.size() > MaxArgumentBytes) return false;
    // The parse below stops at the first NUL, so without this test whatever follows one would be
    // ignored.
    if (text.find('\0') != std::string::npos) return false;
    if (!NestsAtMost(text, MaxArgumentDepth)) return false;
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // The text holds no NUL; the sized parse would skip a second byte-order mark by itself.
    document.Parse(text.c_str() + start);
    return !document.HasParseError() && document.IsObject();
}

bool HasExactFinishKeys(const rapidjson::Value& value, std::initializer_list<const char*> names)
{
    // With equal counts and each distinct name present there is no room for an extra or repeated
    // member.
    if (!value.IsObject() || value.MemberCount() != names.size()) return false;
    for (const char* name : names)
        if (!value.HasMember(name)) return false;
    return true;
}

bool IsFinishJsonString(const rapidjson::Value& value, bool nullAllowed)
{
    if (value.IsNull()) return nullAllowed;
    if (!value.IsString() || value.GetStringLength() > MaxStringBytes) return false;
    const std::string bytes(value.GetString(), value.GetStringLength());
    return bytes.find('\0') == std::string::npos;
}

bool IsFinishText(const GS::UniString& text)
{
    // Counts UTF-16 code units, whereas IsFinishJsonString limits UTF-8 bytes.
    if (text.IsEmpty() || text.GetLength() > MaxTextLength) return false;
    for (UIndex i = 0; i < text.GetLength(); ++i)
        if (text[i] < 0x20) return false;
    return true;
}
