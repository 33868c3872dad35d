#pragma once
// What the fuzz targets share: cutting an input into numbers and texts, and stopping with the
// two sides of a broken property printed, so the fuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Fuzz {

// Fixed-size fields from the front of the input; once the bytes run out a field reads as
// zero, so every input, however short, is a valid one.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    template <class T>
    T Take()
    {
        T value{};
        const size_t n = size_ - at_ < sizeof(T) ? size_ - at_ : sizeof(T);
        if (n > 0) std::memcpy(&value, data_ + at_, n);
        at_ += n;
        return value;
    }

    std::string Rest() const { return std::string(reinterpret_cast<const char*>(data_) + at_, size_ - at_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

inline std::string Bytes(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The text cut at any of the separator bytes (NUL among them when given), into at most n
// parts; the last part keeps the remainder.
inline std::vector<std::string> Split(const std::string& text, const std::string& separators,
                                      size_t n = static_cast<size_t>(-1))
{
    std::vector<std::string> parts;
    size_t from = 0;
    while (parts.size() + 1 < n) {
        const size_t at = text.find_first_of(separators, from);
        if (at == std::string::npos) break;
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

inline const std::string Nul(1, '\0');

// The bytes as a JSON string, quotes included: quote and backslash escaped, bytes below 0x20 as
// \u00xx, the rest as they are (so bytes that are no UTF-8 stay so).
inline std::string AsJsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A trap, not abort(): libFuzzer and the replay driver both report it with the input.
[[noreturn]] inline void Fail(const char* what, const std::string& first, const std::string& second)
{
    // Control bytes escaped so that a NUL does not cut the text short.
    const auto shown = [](const std::string& text) {
        std::string out;
        for (const char c : text.substr(0, 4000)) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 || c == '\n' || c == '\t') {
                out += c;
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
                out += escaped;
            }
        }
        return out;
    };
    std::fprintf(stderr, "fuzz property broken: %s\n--- first ---\n%s\n--- second ---\n%s\n", what,
                 shown(first).c_str(), shown(second).c_str());
    std::fflush(stderr);
    __builtin_trap();
}

}  // namespace Fuzz
