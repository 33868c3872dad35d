/*
 * Implements a UTF-16 string whose copies share one buffer until one of them is changed. Reads go
 * through Str, edits in place through Mut, which first detaches a shared buffer, and whole new
 * texts through Set. Lengths and indexes count UTF-16 units, so a character outside the basic
 * plane takes two. Case mapping and code page conversion are handed to IcuText, and searches
 * report a miss as MaxUIndex.
 */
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

// Picks the ICU converter for a character code. Codes without a case of their own are treated as
// UTF-8.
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

// Only these four count as blank for Trim, TrimLeft and TrimRight; a no-break space stays.
bool IsBlank(UniChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

}  // namespace

UniString::UniString(const char* utf8) { if (utf8 != nullptr && *utf8 != 0) Set(IcuText::FromUtf8(utf8, std::strlen(utf8))); }

UniString::UniString(const char* text, GSCharCode charCode)
{
    if (text == nullptr) return;
    UniString converted;
    // Bytes that do not convert leave the string empty, with no other sign of the failure.
    if (ConvertFromCodePage(std::string(text), charCode, &converted)) *this = converted;
}

UniString::UniString(const std::string& utf8) { Set(IcuText::FromUtf8(utf8.data(), utf8.size())); }
UniString::UniString(const UniChar* text) { if (text != nullptr) Set(std::u16string(text)); }
// The length is taken as given, so null characters inside the text are kept.
UniString::UniString(const UniChar* text, USize length) { Set(std::u16string(text, length)); }
UniString::UniString(const std::u16string& text) { Set(std::u16string(text)); }
UniString::UniString(std::u16string&& text) { Set(std::move(text)); }
UniString::UniString(USize count, UniChar c) { Set(std::u16string(count, c)); }

bool UniString::IsEqual(const UniString& other, CaseComparison cs) const { return Compare(other, cs) == 0; }

// Orders by UTF-16 unit values, not by a language's sorting rules. Without case, both sides are
// lowered in full first, which costs two converted copies per call.
int UniString::Compare(const UniString& other, CaseComparison cs) const
{
    if (cs == CaseSensitive) return Str().compare(other.Str());
    return ToLowerCase().Str().compare(other.ToLowerCase().Str());
}

bool UniString::Contains(const UniString& part, CaseComparison cs) const
{
    // An empty part is found in every string, the empty one included.
    if (cs == CaseSensitive) return Str().find(part.Str()) != std::u16string::npos;
    return ToLowerCase().Str().find(part.ToLowerCase().Str()) != std::u16string::npos;
}

bool UniString::BeginsWith(const UniString& prefix) const
{
    return Str().size() >= prefix.Str().size() && Str().compare(0, prefix.Str().size(), prefix.Str()) == 0;
}

bool UniString::EndsWith(const UniString& suffix) const
{
    // The size test must come first, or the subtraction would wrap for a suffix longer than the
    // text.
    return Str().size() >= suffix.Str().size() &&
           Str().compare(Str().size() - suffix.Str().size(), suffix.Str().size(), suffix.Str()) == 0;
}

UIndex UniString::FindFirst(const UniString& part, UIndex from) const
{
    // A start equal to the length is still allowed: an empty part is found there.
    if (from > Str().size()) return MaxUIndex;
    const auto at = Str().find(part.Str(), from);
    return at == std::u16string::npos ? MaxUIndex : at;
}

UIndex UniString::FindFirst(UniChar c, UIndex from) const
{
    if (from > Str().size()) return MaxUIndex;
    const auto at = Str().find(c, from);
    return at == std::u16string::npos ? MaxUIndex : at;
}

UIndex UniString::FindLast(const UniString& part) const
{
    // An empty part is found at the end, so the result is then the length.
    const auto at = Str().rfind(part.Str());
    return at == std::u16string::npos ? MaxUIndex : at;
}

UIndex UniString::FindLast(UniChar c) const
{
    const auto at = Str().rfind(c);
    return at == std::u16string::npos ? MaxUIndex : at;
}

USize UniString::Count(const UniString& part) const
{
    // An empty part would match at every position without moving the search on, and the loop would
    // not end.
    if (part.IsEmpty()) return 0;
    USize n = 0;
    // Each search starts behind the last match, so matches do not overlap: "aaa" holds "aa" once,
    // at 0, as the next search starts at 2.
    for (auto at = Str().find(part.Str()); at != std::u16string::npos; at = Str().find(part.Str(), at + part.Str().size()))
        ++n;
    return n;
}

UniString UniString::GetSubstring(UIndex from, USize length) const
{
    // substr throws for a start beyond the end; this gives an empty string instead. A length that
    // runs too far is cut by substr.
    if (from >= Str().size()) return UniString();
    return UniString(Str().substr(from, length));
}

UniString UniString::GetSuffix(USize length) const
{
    // Also keeps the subtraction below from wrapping when more is asked for than there is.
    if (length >= Str().size()) return *this;
    return UniString(Str().substr(Str().size() - length));
}

// Returns the number of replacements. The result is built in a separate string, so the text being
// searched stays unchanged until Set.
USize UniString::ReplaceAll(const UniString& from, const UniString& to)
{
    if (from.IsEmpty()) return 0;
    const std::u16string& text = Str();
    USize n = 0;
    std::u16string out;
    std::size_t pos = 0;
    // The search goes on behind the match in the old text, so inserted text is not searched again:
    // "aXbX" with X to XX gives "aXXbXX" and 2.
    for (auto at = text.find(from.Str()); at != std::u16string::npos; at = text.find(from.Str(), pos)) {
        out.append(text, pos, at - pos);
        out += to.Str();
        pos = at + from.Str().size();
        ++n;
    }
    // Without a match the buffer is left alone and stays shared.
    if (n == 0) return 0;
    // Adds what follows the last match.
    out.append(text, pos, std::u16string::npos);
    Set(std::move(out));
    return n;
}

USize UniString::ReplaceFirst(const UniString& from, const UniString& to)
{
    if (from.IsEmpty()) return 0;
    const auto at = Str().find(from.Str());
    if (at == std::u16string::npos) return 0;
    Mut().replace(at, from.Str().size(), to.Str());
    return 1;
}

USize UniString::DeleteAll(UniChar c)
{
    // Tested first so that a string without c does not detach from its shared buffer.
    if (!Contains(c)) return 0;
    std::u16string& text = Mut();
    const USize before = text.size();
    // remove moves the kept characters to the front and erase cuts the rest: "a-b-" becomes "ab",
    // and 4 - 2 gives 2.
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
    return before - text.size();
}

void UniString::Delete(UIndex from, USize length)
{
    // erase would throw for a start beyond the end. A length that runs past the end deletes to the
    // end.
    if (from >= Str().size() || length == 0) return;
    Mut().erase(from, length);
}

void UniString::Insert(UIndex at, const UniString& part)
{
    if (part.IsEmpty()) return;
    // A position beyond the end means appending.
    if (at > Str().size()) at = Str().size();
    Mut().insert(at, part.Str());
}

void UniString::SetLength(USize length)
{
    // Growing fills with null characters, which count towards the length.
    if (length != Str().size()) Mut().resize(length);
}

// Detaches even if the caller only reads, because the reference allows writing. The index is not
// checked and must be below the length.
UniChar& UniString::operator[](UIndex i) { return Mut()[i]; }

UniString& UniString::operator+=(const UniString& other)
{
    if (other.IsEmpty()) return *this;
    // An empty string takes over the other as a whole instead of building a buffer and copying
    // into it.
    if (IsEmpty()) return *this = other;
    Mut() += other.Str();
    return *this;
}

UniString& UniString::operator+=(UniChar c)
{
    Mut() += c;
    return *this;
}

void UniString::TrimLeft()
{
    const std::u16string& text = Str();
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i > 0) Mut().erase(0, i);
}

void UniString::TrimRight()
{
    const std::u16string& text = Str();
    std::size_t n = text.size();
    while (n > 0 && IsBlank(text[n - 1])) --n;
    SetLength(n);
}

void UniString::Trim()
{
    // The right end goes first, so the erase at the front has fewer characters to move.
    TrimRight();
    TrimLeft();
}

// Strips c from both ends: for "xxabx" and x, n stops at 4 and i at 2, leaving the two characters
// "ab". A text of nothing but c becomes empty.
void UniString::Trim(UniChar c)
{
    const std::u16string& text = Str();
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == c) --n;
    std::size_t i = 0;
    while (i < n && text[i] == c) ++i;
    // Nothing to strip, so the buffer stays shared.
    if (i == 0 && n == text.size()) return;
    Set(text.substr(i, n - i));
}

void UniString::SetToLowerCase()
{
    if (!IsEmpty()) Set(IcuText::ToLower(Str()));
}

void UniString::SetToUpperCase()
{
    if (!IsEmpty()) Set(IcuText::ToUpper(Str()));
}


// Every edit in place must go through here: writing to a buffer with more than one owner would
// change the other strings too. An edit may leave an allocated but empty buffer, so a null text_
// is not the only form of empty.
std::u16string& UniString::Mut()
{
    if (!text_)
        text_ = std::make_shared<std::u16string>();
    else if (text_.use_count() > 1)
        text_ = std::make_shared<std::u16string>(*text_);
    return *text_;
}

// Replaces the whole text without copying the old one. Empty text drops the buffer, a sole owner
// reuses its string object, and a shared buffer is left to its other owners.
void UniString::Set(std::u16string&& text)
{
    if (text.empty())
        text_.reset();
    else if (text_ && text_.use_count() == 1)
        *text_ = std::move(text);
    else
        text_ = std::make_shared<std::u16string>(std::move(text));
}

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

// Every character of delimiters separates on its own, and empty parts are kept: "a,;b" split at
// ",;" gives "a", "" and "b", and returns 3. An empty text gives one empty part. Parts are added
// behind what the array already holds, and the result counts only the new ones.
USize UniString::Split(const UniString& delimiters, Array<UniString>* parts) const
{
    USize n = 0;
    std::u16string current;
    for (UniChar c : Str()) {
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

std::string UniString::ToUtf8() const { return IcuText::ToUtf8(Str()); }

UniString::CStr UniString::ToCStr(UIndex from, USize length, GSCharCode charCode) const
{
    std::string bytes;
    // The result is not checked: where a character has no place in the code page, bytes stays
    // empty and so does the returned text.
    ConvertToCodePage(GetSubstring(from, length), charCode, &bytes);
    return CStr(bytes);
}

// Formats twice, first to learn the length and then to write. The formatted bytes are read as
// UTF-8, and a formatting error gives an empty string.
UniString UniString::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf uses up its argument list, so measuring works on a copy and the original remains
    // for the second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // One more than the length for the closing null: 5 characters need 6 bytes.
    std::vector<char> buffer(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return UniString(buffer.data());
}

// On failure the caller's result is untouched, since decoding goes to a local text first.
bool ConvertFromCodePage(const std::string& bytes, GSCharCode charCode, UniString* result)
{
    std::u16string text;
    if (!IcuText::Decode(bytes, ConverterName(charCode), &text)) return false;
    *result = UniString(text);
    return true;
}

bool ConvertToCodePage(const UniString& text, GSCharCode charCode, std::string* result)
{
    // As with decoding, a failure leaves the result as it was.
    return IcuText::Encode(text.ToU16(), ConverterName(charCode), result);
}

}  // namespace GS
