#include "GS/UniString.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <vector>

#include "GS/Array.hpp"
#include "IcuText.hpp"

namespace GS {

namespace {

const char* ConverterName(GSCharCode cc)
{
    switch (cc) {
        case CC_Cyrillic: return "windows-1251";
        case CC_WestEuropean: return "windows-1252";
        case CC_CentralEuropean: return "windows-1250";
        case CC_Greek: return "windows-1253";
        case CC_Turkish: return "windows-1254";
        case CC_Baltic: return "windows-1257";
        case CC_KOI8: return "KOI8-R";
        case CC_Japanese: return "Shift_JIS";
        case CC_SimpChinese: return "GBK";
        case CC_TradChinese: return "Big5";
        case CC_Korean: return "windows-949";
        // ICU's BOM-bearing form: a text without the mark does not read as UTF-16.
        case CC_UTF16: return "UTF-16LE,version=1";
        case CC_ISOCyrillic: return "ISO-8859-5";
        case CC_DOSCyrillic: return "ibm-866";
        case CC_Default:
        case CC_UTF8:
        case CC_UserText:
        default: return "UTF-8";
    }
}

bool IsBlank(UniChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

}  // namespace

UniString::UniString(const char* utf8) : text_(utf8 == nullptr ? std::u16string() : IcuText::FromUtf8(utf8, std::strlen(utf8))) {}

UniString::UniString(const char* text, GSCharCode charCode)
{
    if (text == nullptr) return;
    UniString converted;
    if (ConvertFromCodePage(std::string(text), charCode, &converted)) text_ = converted.text_;
}

UniString::UniString(const std::string& utf8) : text_(IcuText::FromUtf8(utf8.data(), utf8.size())) {}
UniString::UniString(const UniChar* text) : text_(text == nullptr ? std::u16string() : std::u16string(text)) {}
UniString::UniString(const UniChar* text, USize length) : text_(text, length) {}
UniString::UniString(const std::u16string& text) : text_(text) {}
UniString::UniString(USize count, UniChar c) : text_(count, c) {}

bool UniString::IsEqual(const UniString& other, CaseComparison cs) const { return Compare(other, cs) == 0; }

int UniString::Compare(const UniString& other, CaseComparison cs) const
{
    if (cs == CaseSensitive) return text_.compare(other.text_);
    return ToLowerCase().text_.compare(other.ToLowerCase().text_);
}

bool UniString::Contains(const UniString& part, CaseComparison cs) const
{
    if (cs == CaseSensitive) return text_.find(part.text_) != std::u16string::npos;
    return ToLowerCase().text_.find(part.ToLowerCase().text_) != std::u16string::npos;
}

bool UniString::BeginsWith(const UniString& prefix) const
{
    return text_.size() >= prefix.text_.size() && text_.compare(0, prefix.text_.size(), prefix.text_) == 0;
}

bool UniString::EndsWith(const UniString& suffix) const
{
    return text_.size() >= suffix.text_.size() &&
           text_.compare(text_.size() - suffix.text_.size(), suffix.text_.size(), suffix.text_) == 0;
}

UIndex UniString::FindFirst(const UniString& part, UIndex from) const
{
    if (from > text_.size()) return MaxUIndex;
    const auto at = text_.find(part.text_, from);
    return at == std::u16string::npos ? MaxUIndex : at;
}

UIndex UniString::FindFirst(UniChar c, UIndex from) const
{
    if (from > text_.size()) return MaxUIndex;
    const auto at = text_.find(c, from);
    return at == std::u16string::npos ? MaxUIndex : at;
}

UIndex UniString::FindLast(const UniString& part) const
{
    const auto at = text_.rfind(part.text_);
    return at == std::u16string::npos ? MaxUIndex : at;
}

UIndex UniString::FindLast(UniChar c) const
{
    const auto at = text_.rfind(c);
    return at == std::u16string::npos ? MaxUIndex : at;
}

USize UniString::Count(const UniString& part) const
{
    if (part.IsEmpty()) return 0;
    USize n = 0;
    for (auto at = text_.find(part.text_); at != std::u16string::npos; at = text_.find(part.text_, at + part.text_.size()))
        ++n;
    return n;
}

UniString UniString::GetSubstring(UIndex from, USize length) const
{
    if (from >= text_.size()) return UniString();
    return UniString(text_.substr(from, length));
}

UniString UniString::GetSuffix(USize length) const
{
    if (length >= text_.size()) return *this;
    return UniString(text_.substr(text_.size() - length));
}

USize UniString::ReplaceAll(const UniString& from, const UniString& to)
{
    if (from.IsEmpty()) return 0;
    USize n = 0;
    std::u16string out;
    std::size_t pos = 0;
    for (auto at = text_.find(from.text_); at != std::u16string::npos; at = text_.find(from.text_, pos)) {
        out.append(text_, pos, at - pos);
        out += to.text_;
        pos = at + from.text_.size();
        ++n;
    }
    out.append(text_, pos, std::u16string::npos);
    text_ = std::move(out);
    return n;
}

USize UniString::ReplaceFirst(const UniString& from, const UniString& to)
{
    if (from.IsEmpty()) return 0;
    const auto at = text_.find(from.text_);
    if (at == std::u16string::npos) return 0;
    text_.replace(at, from.text_.size(), to.text_);
    return 1;
}

USize UniString::DeleteAll(UniChar c)
{
    const USize before = text_.size();
    text_.erase(std::remove(text_.begin(), text_.end(), c), text_.end());
    return before - text_.size();
}

void UniString::Delete(UIndex from, USize length)
{
    if (from >= text_.size()) return;
    text_.erase(from, length);
}

void UniString::Insert(UIndex at, const UniString& part)
{
    if (at > text_.size()) at = text_.size();
    text_.insert(at, part.text_);
}

void UniString::TrimLeft()
{
    std::size_t i = 0;
    while (i < text_.size() && IsBlank(text_[i])) ++i;
    text_.erase(0, i);
}

void UniString::TrimRight()
{
    while (!text_.empty() && IsBlank(text_.back())) text_.pop_back();
}

void UniString::Trim()
{
    TrimRight();
    TrimLeft();
}

void UniString::Trim(UniChar c)
{
    while (!text_.empty() && text_.back() == c) text_.pop_back();
    std::size_t i = 0;
    while (i < text_.size() && text_[i] == c) ++i;
    text_.erase(0, i);
}

void UniString::SetToLowerCase() { text_ = IcuText::ToLower(text_); }

void UniString::SetToUpperCase() { text_ = IcuText::ToUpper(text_); }

UniString UniString::ToLowerCase() const
{
    UniString copy = *this;
    copy.SetToLowerCase();
    return copy;
}

UniString UniString::ToUpperCase() const
{
    UniString copy = *this;
    copy.SetToUpperCase();
    return copy;
}

USize UniString::Split(const UniString& delimiters, Array<UniString>* parts) const
{
    USize n = 0;
    std::u16string current;
    for (UniChar c : text_) {
        if (delimiters.Contains(c)) {
            parts->Push(UniString(current));
            current.clear();
            ++n;
        } else {
            current += c;
        }
    }
    parts->Push(UniString(current));
    return n + 1;
}

std::string UniString::ToUtf8() const { return IcuText::ToUtf8(text_); }

UniString::CStr UniString::ToCStr(UIndex from, USize length, GSCharCode charCode) const
{
    std::string bytes;
    ConvertToCodePage(GetSubstring(from, length), charCode, &bytes);
    return CStr(bytes);
}

UniString UniString::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buffer(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return UniString(buffer.data());
}

bool ConvertFromCodePage(const std::string& bytes, GSCharCode charCode, UniString* result)
{
    std::u16string text;
    if (!IcuText::Decode(bytes, ConverterName(charCode), &text)) return false;
    *result = UniString(text);
    return true;
}

bool ConvertToCodePage(const UniString& text, GSCharCode charCode, std::string* result)
{
    return IcuText::Encode(text.ToU16(), ConverterName(charCode), result);
}

}  // namespace GS
