/*
 * Converts between UTF-8, UTF-16 and named code pages, and maps case, through ICU. The UTF-8
 * functions handle pure ASCII themselves and use ICU for the rest. Decode and Encode are strict
 * and write their result only on success.
 */
#include "IcuText.hpp"

#include <unicode/ucnv.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <vector>

namespace IcuText {

namespace {
icu::UnicodeString AsIcu(const std::u16string& s) { return icu::UnicodeString(s.data(), static_cast<int32_t>(s.size())); }
std::u16string FromIcu(const icu::UnicodeString& u)
{
    // The length is passed along because an ICU buffer need not end in a null.
    return std::u16string(u.getBuffer(), static_cast<std::size_t>(u.length()));
}
}  // namespace

std::u16string FromUtf8(const char* utf8, std::size_t length)
{
    // Must return here: below, an empty ascii means that a byte outside ASCII was met.
    if (length == 0) return std::u16string();
    // Most texts are ASCII (keys, literals, numbers): widen them without a round through ICU.
    std::u16string ascii(length, u'\0');
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            ascii.clear();
            break;
        }
        ascii[i] = static_cast<char16_t>(c);
    }
    if (!ascii.empty()) return ascii;
    // ICU puts U+FFFD in place of malformed bytes, so this does not fail.
    return FromIcu(icu::UnicodeString::fromUTF8(icu::StringPiece(utf8, static_cast<int32_t>(length))));
}

std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
        out.reserve(text.size());
        for (const char16_t c : text) out.push_back(static_cast<char>(c));
        return out;
    }
    AsIcu(text).toUTF8String(out);
    return out;
}

std::u16string ToLower(const std::u16string& text)
{
    icu::UnicodeString u = AsIcu(text);
    u.toLower(icu::Locale::getRoot());
    return FromIcu(u);
}

std::u16string ToUpper(const std::u16string& text)
{
    icu::UnicodeString u = AsIcu(text);
    // The length can change: a sharp s becomes SS.
    u.toUpper(icu::Locale::getRoot());
    return FromIcu(u);
}

bool Decode(const std::string& bytes, const char* converter, std::u16string* result)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(converter, &status);
    if (U_FAILURE(status)) return false;
    // By default ICU puts in a substitute character; stopping turns bad bytes into an error.
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // The extra unit leaves room for the closing null, and keeps the buffer from being empty for
    // empty input.
    std::vector<UChar> out(bytes.size() * 2 + 1);
    const int32_t n = ucnv_toUChars(conv, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &status);
    // Closed before the status is tested, so a failed conversion frees it too.
    ucnv_close(conv);
    if (U_FAILURE(status)) return false;
    result->assign(out.data(), static_cast<std::size_t>(n));
    return true;
}

bool Encode(const std::u16string& text, const char* converter, std::string* result)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(converter, &status);
    if (U_FAILURE(status)) return false;
    // An ICU call given a failed status does nothing, so one test after the conversion covers this
    // call too.
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Four bytes for each unit and four to spare: 5 units get 24.
    std::string out(text.size() * 4 + 4, '\0');
    const int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                      static_cast<int32_t>(text.size()), &status);
    ucnv_close(conv);
    if (U_FAILURE(status)) return false;
    // Cuts the unused rest; n does not count the closing null.
    out.resize(static_cast<std::size_t>(n));
    *result = std::move(out);
    return true;
}

}  // namespace IcuText
