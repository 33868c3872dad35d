#pragma once
// UTF-16 text as the host keeps it; case mapping and code pages go through ICU.
#include <functional>
#include <memory>
#include <string>

#include "GS/Types.hpp"

namespace GS {

template <class T>
class Array;

enum CaseComparison { CaseSensitive, CaseInsensitive };

// Code pages the host can convert between. The numbers are the host's text-encoding codes;
// each stands for one ICU converter (docs/code-pages.md):
//    0 CC_Default         UTF-8         the host's default code page on this platform
//    3 CC_Cyrillic        windows-1251  (CC_Legacy: the system's legacy code page)
//   11 CC_WestEuropean    windows-1252
//   12 CC_CentralEuropean windows-1250
//   14 CC_UTF8            UTF-8
//   15 CC_Greek           windows-1253
//   16 CC_Turkish         windows-1254
//   21 CC_Baltic          windows-1257
//   22 CC_KOI8            KOI8-R
//   31 CC_Japanese        Shift_JIS
//   32 CC_SimpChinese     GBK
//   33 CC_TradChinese     Big5
//   34 CC_Korean          windows-949
//   35 CC_UTF16           UTF-16LE with a byte-order mark: reading needs it, writing adds it
//   40 CC_ISOCyrillic     ISO-8859-5
//   99 CC_UserText        UTF-8         8-bit form of user texts; any text survives it
//  100 CC_DOSCyrillic     cp866
// Every Unicode form is strict, so it goes first when a code page is guessed from bytes; the
// 8-bit code pages take (almost) any bytes.
enum GSCharCode {
    CC_Default = 0,
    CC_Cyrillic = 3,
    CC_Legacy = CC_Cyrillic,
    CC_WestEuropean = 11,
    CC_CentralEuropean = 12,
    CC_UTF8 = 14,
    CC_Greek = 15,
    CC_Turkish = 16,
    CC_Baltic = 21,
    CC_KOI8 = 22,
    CC_Japanese = 31,
    CC_SimpChinese = 32,
    CC_TradChinese = 33,
    CC_Korean = 34,
    CC_UTF16 = 35,
    CC_ISOCyrillic = 40,
    CC_UserText = 99,
    CC_DOSCyrillic = 100,
};

class UniString {
public:
    class CStr {
    public:
        explicit CStr(std::string bytes) : bytes_(std::move(bytes)) {}
        const char* Get() const { return bytes_.c_str(); }
        USize GetLength() const { return bytes_.size(); }
    private:
        std::string bytes_;
    };

    UniString() = default;
    UniString(const char* utf8);  // NOLINT: texts are written as literals throughout
    UniString(const char* text, GSCharCode charCode);
    UniString(const std::string& utf8);  // NOLINT
    UniString(const UniChar* text);       // NOLINT
    UniString(const UniChar* text, USize length);
    UniString(const std::u16string& text);  // NOLINT
    UniString(std::u16string&& text);       // NOLINT
    UniString(USize count, UniChar c);

    USize GetLength() const { return Str().size(); }
    bool IsEmpty() const { return Str().empty(); }
    void Clear() { text_.reset(); }

    UniChar operator[](UIndex i) const { return Str()[i]; }
    UniChar& operator[](UIndex i);
    UniChar GetLast() const { return IsEmpty() ? UniChar(0) : Str().back(); }

    UniString& operator+=(const UniString& other);
    UniString& operator+=(UniChar c);
    UniString& operator+=(const char* utf8) { return *this += UniString(utf8); }
    UniString& Append(const UniString& other) { return *this += other; }

    bool operator==(const UniString& other) const { return text_ == other.text_ || Str() == other.Str(); }
    bool operator!=(const UniString& other) const { return !(*this == other); }
    bool operator<(const UniString& other) const { return Str() < other.Str(); }
    bool operator==(const char* utf8) const { return *this == UniString(utf8); }
    bool operator!=(const char* utf8) const { return !(*this == utf8); }

    bool IsEqual(const UniString& other, CaseComparison cs = CaseSensitive) const;
    // <0, 0, >0 by code units, or by lower-case code units when case-insensitive.
    int Compare(const UniString& other, CaseComparison cs = CaseSensitive) const;

    bool Contains(const UniString& part, CaseComparison cs = CaseSensitive) const;
    bool Contains(UniChar c) const { return Str().find(c) != std::u16string::npos; }
    bool BeginsWith(const UniString& prefix) const;
    bool EndsWith(const UniString& suffix) const;
    // MaxUIndex when absent.
    UIndex FindFirst(const UniString& part, UIndex from = 0) const;
    UIndex FindFirst(UniChar c, UIndex from = 0) const;
    UIndex FindLast(const UniString& part) const;
    UIndex FindLast(UniChar c) const;
    USize Count(const UniString& part) const;

    // Clamped to the text; a start past the end gives an empty text.
    UniString GetSubstring(UIndex from, USize length) const;
    UniString GetPrefix(USize length) const { return GetSubstring(0, length); }
    UniString GetSuffix(USize length) const;

    USize ReplaceAll(const UniString& from, const UniString& to);
    USize ReplaceFirst(const UniString& from, const UniString& to);
    USize DeleteAll(UniChar c);
    USize DeleteAll(const UniString& part) { return ReplaceAll(part, UniString()); }
    void Delete(UIndex from, USize length = 1);
    void Insert(UIndex at, const UniString& part);
    void SetLength(USize length);

    // Trimming removes blanks, tabs and line ends.
    void Trim();
    void TrimLeft();
    void TrimRight();
    void Trim(UniChar c);

    void SetToLowerCase();
    void SetToUpperCase();
    UniString ToLowerCase() const;
    UniString ToUpperCase() const;

    // Splits at any of the delimiter characters; empty parts are kept.
    USize Split(const UniString& delimiters, Array<UniString>* parts) const;

    std::string ToUtf8() const;
    CStr ToCStr() const { return CStr(ToUtf8()); }
    CStr ToCStr(UIndex from, USize length, GSCharCode charCode) const;
    const std::u16string& ToU16() const { return Str(); }
    const UniChar* ToUStr() const { return Str().c_str(); }

    // printf formatting; "%s" takes a UTF-8 char*, "%T" is not supported: pass ToCStr().Get().
    static UniString Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

    std::size_t Hash() const { return std::hash<std::u16string>()(Str()); }

    auto begin() const { return Str().begin(); }
    auto end() const { return Str().end(); }

private:
    const std::u16string& Str() const { return text_ ? *text_ : EmptyText(); }
    static const std::u16string& EmptyText()
    {
        static const std::u16string empty;
        return empty;
    }
    std::u16string& Mut();  // this copy's own text, copied out of a shared one first
    void Set(std::u16string&& text);

    // Copies share one text until one of them changes it; empty texts hold nothing.
    std::shared_ptr<std::u16string> text_;
};

inline UniString operator+(UniString a, const UniString& b) { return a += b; }
inline UniString operator+(UniString a, const char* b) { return a += UniString(b); }
inline UniString operator+(const char* a, const UniString& b) { return UniString(a) += b; }
inline UniString operator+(UniString a, UniChar b) { return a += b; }

// Converts bytes of a code page to text; false when the bytes are not valid in it.
bool ConvertFromCodePage(const std::string& bytes, GSCharCode charCode, UniString* result);
// Converts text to bytes of a code page; false when a character has no byte form there.
bool ConvertToCodePage(const UniString& text, GSCharCode charCode, std::string* result);

}  // namespace GS

template <>
struct std::hash<GS::UniString> {
    std::size_t operator()(const GS::UniString& s) const { return s.Hash(); }
};
