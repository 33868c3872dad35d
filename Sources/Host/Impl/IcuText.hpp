#pragma once
// ICU stays behind this header: its UChar and the host's UChar cannot share a unit.
#include <string>

namespace IcuText {
std::u16string FromUtf8(const char* utf8, std::size_t length);
std::string ToUtf8(const std::u16string& text);
std::u16string ToLower(const std::u16string& text);
std::u16string ToUpper(const std::u16string& text);
// converter is an ICU converter name; false when the bytes or characters do not convert.
bool Decode(const std::string& bytes, const char* converter, std::u16string* result);
bool Encode(const std::u16string& text, const char* converter, std::string* result);
}  // namespace IcuText
