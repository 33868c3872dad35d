#include "JsonInput.hpp"

#include <algorithm>

#include <rapidjson/error/en.h>

namespace Host {

namespace {

// The offset of the bracket that opens one level too many, or npos.
std::size_t FindTooDeepNesting(const std::string& text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

constexpr unsigned BaseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;

}  // namespace

bool ParseJsonText(rapidjson::Document& document, const std::string& text, bool validateEncoding,
                   JsonSyntaxError* error)
{
    if (validateEncoding)
        document.Parse<BaseFlags | rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    else
        document.Parse<BaseFlags>(text.data(), text.size());
    if (document.HasParseError()) {
        if (error != nullptr) *error = {document.GetErrorOffset(), rapidjson::GetParseError_En(document.GetParseError())};
        return false;
    }
    const std::size_t tooDeep = FindTooDeepNesting(text);
    if (tooDeep != std::string::npos) {
        document.SetNull();
        if (error != nullptr)
            *error = {tooDeep, "Nesting deeper than " + std::to_string(MaxJsonDepth) + " levels."};
        return false;
    }
    return true;
}

std::string DescribeJsonError(const std::string& text, const JsonSyntaxError& error)
{
    const std::size_t offset = std::min(error.offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1) + " (byte " +
           std::to_string(offset) + "): " + error.message;
}

}  // namespace Host
