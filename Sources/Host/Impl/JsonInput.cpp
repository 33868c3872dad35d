/*
 * Parses JSON text into a rapidjson document, converting the numbers itself and limiting the
 * nesting. ParseJsonText sends the reader's events through ExactNumbers into the document, then
 * scans the text once more for brackets beyond MaxJsonDepth. If either step fails, the document is
 * left null and the caller can get a byte offset with a message. DescribeJsonError turns that
 * offset into a line and column, and needs the same text for it.
 */
#include "JsonInput.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace Host {

namespace {

// The offset of the bracket that opens one level too many, or npos.
std::size_t FindTooDeepNesting(const std::string& text)
{
    // Counts on text that has already parsed without error, so strings are closed and brackets
    // match.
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

// Correctly rounded whatever the process's locale; overflow gives an infinity.
double ReadDouble(const std::string& text)
{
    // Made once and kept for the life of the process. Under a locale with a decimal comma, plain
    // strtod would stop at the point and read "1.5" as 1.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, c);
}

// Hands every event to the document, numbers converted here: the parser's own conversion
// rounds some numbers wrongly, and its exact one fails on long runs of digits.
class ExactNumbers {
public:
    explicit ExactNumbers(rapidjson::Document& document) : document_(document) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    // With numbers passed as strings the reader calls RawNumber instead; its template still needs
    // this and the other number handlers to compile.
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned u) { return document_.Uint(u); }
    bool Int64(int64_t i) { return document_.Int64(i); }
    bool Uint64(uint64_t u) { return document_.Uint64(u); }
    bool Double(double d) { return document_.Double(d); }
    bool String(const char* s, rapidjson::SizeType length, bool copy) { return document_.String(s, length, copy); }
    bool StartObject() { return document_.StartObject(); }
    bool Key(const char* s, rapidjson::SizeType length, bool copy) { return document_.Key(s, length, copy); }
    bool EndObject(rapidjson::SizeType members) { return document_.EndObject(members); }
    bool StartArray() { return document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return document_.EndArray(elements); }

    // Keeps whole numbers exact as far as 64 bits reach: "-5" is stored as Int64 and "12" as
    // Uint64. "1e2" has an exponent and becomes the double 100. "18446744073709551616" is one more
    // than Uint64 holds, so from_chars reports an error and it becomes a double as well.
    bool RawNumber(const char* s, rapidjson::SizeType length, bool)
    {
        const char* end = s + length;
        const bool integral = std::none_of(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; });
        if (integral) {
            if (*s == '-') {
                int64_t i = 0;
                const auto result = std::from_chars(s, end, i);
                if (result.ec == std::errc() && result.ptr == end) return document_.Int64(i);
            } else {
                uint64_t u = 0;
                const auto result = std::from_chars(s, end, u);
                if (result.ec == std::errc() && result.ptr == end) return document_.Uint64(u);
            }
        }
        // The copy supplies the closing zero that strtod_l needs; the digits come with a length
        // only.
        return document_.Double(ReadDouble(std::string(s, length)));
    }

private:
    rapidjson::Document& document_;
};

// The iterative parser keeps its nesting on the heap rather than the call stack, so very deep text
// can be parsed to its end and refused afterwards.
constexpr unsigned BaseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

template <unsigned Flags>
rapidjson::ParseResult Parse(rapidjson::Document& document, const std::string& text)
{
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document& handler) {
        rapidjson::MemoryStream memory(text.data(), text.size());
        // This stream skips a UTF-8 byte order mark at the start, and the memory stream below it
        // stops at the given size.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
        ExactNumbers numbers(handler);
        rapidjson::Reader reader;
        // Populate learns only whether the parse succeeded, so the code and offset are kept in
        // result outside the lambda.
        result = reader.Parse<Flags>(input, numbers);
        return !result.IsError();
    };
    document.Populate(generate);
    return result;
}

}  // namespace

bool ParseJsonText(rapidjson::Document& document, const std::string& text, bool validateEncoding,
                   JsonSyntaxError* error)
{
    // The flags are template arguments, so the choice made at run time picks one of two instances.
    const rapidjson::ParseResult result = validateEncoding
                                              ? Parse<BaseFlags | rapidjson::kParseValidateEncodingFlag>(document, text)
                                              : Parse<BaseFlags>(document, text);
    if (result.IsError()) {
        document.SetNull();
        if (error != nullptr) *error = {result.Offset(), rapidjson::GetParseError_En(result.Code())};
        return false;
    }
    // Runs only after a parse without error, so a syntax error is reported ahead of excessive
    // depth.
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
