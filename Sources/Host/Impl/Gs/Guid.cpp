/*
 * Parses, prints, hashes and compares GUIDs, and converts between the 16-byte GS::Guid and the
 * field-based API_Guid. The byte array is the common form: text is read into it and written from
 * it, and API_Guid goes through GS::Guid for both. Multi-byte fields are taken most significant
 * byte first, so text, bytes and fields keep the same order.
 */
#include "GS/Guid.hpp"

#include "API/APIGuid.hpp"

#include <tuple>

namespace GS {

const Guid NULLGuid;

namespace {
int HexValue(UniChar c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}
}  // namespace

bool Guid::ConvertFromString(const UniString& text)
{
    UniString t = text;
    t.Trim();
    // 38 is the 36-character form plus two braces; a lone brace stays in place and fails the
    // length check below.
    if (t.GetLength() == 38 && t[0] == u'{' && t[37] == u'}') t = t.GetSubstring(1, 36);
    // Cleared before any check, so every failed parse leaves the null GUID and not the earlier
    // value.
    bytes_.fill(0);
    if (t.GetLength() != 36) return false;
    // Digits gather in a local array, so a bad character halfway through leaves no partial value
    // in bytes_.
    std::array<UInt8, 16> bytes{};
    int nibble = 0;
    for (UIndex i = 0; i < 36; ++i) {
        const bool dash = (i == 8 || i == 13 || i == 18 || i == 23);
        if (dash) {
            if (t[i] != u'-') return false;
            continue;
        }
        const int v = HexValue(t[i]);
        if (v < 0) return false;
        // The first digit of a pair fills the high half of the byte: "A7" gives 10 << 4 = 160,
        // then 160 | 7 = 167.
        bytes[nibble / 2] = static_cast<UInt8>(bytes[nibble / 2] | (nibble % 2 == 0 ? v << 4 : v));
        ++nibble;
    }
    bytes_ = bytes;
    return true;
}

// The parse result is dropped, so malformed text and the text of the null GUID both come back as
// null.
Guid Guid::FromString(const UniString& text)
{
    Guid g;
    g.ConvertFromString(text);
    return g;
}

UniString Guid::ToUniString() const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Counted in bytes, these match the text positions 8, 13, 18 and 23 that the parser
        // expects.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes_[i] >> 4];
        out += digits[bytes_[i] & 0xF];
    }
    return UniString(out);
}

bool Guid::IsNull() const
{
    for (UInt8 b : bytes_)
        if (b != 0) return false;
    return true;
}

UInt32 Guid::GetWord(int i) const
{
    // Each byte is widened to UInt32 first, as shifting a promoted int by 24 could reach its sign
    // bit.
    return (UInt32(bytes_[i * 4]) << 24) | (UInt32(bytes_[i * 4 + 1]) << 16) | (UInt32(bytes_[i * 4 + 2]) << 8) |
           UInt32(bytes_[i * 4 + 3]);
}

std::size_t Guid::Hash() const
{
    std::size_t h = 1469598103934665603ull;
    // Multiplying after each XOR makes the result depend on byte order as well as byte values.
    for (UInt8 b : bytes_) h = (h ^ b) * 1099511628211ull;
    return h;
}

}  // namespace GS

const API_Guid APINULLGuid;

// Inverse of APIGuid2GSGuid; the two must change together or a round trip alters the GUID. Bytes
// 0x12, 0x34 at 4 and 5 become time_mid 0x1234.
API_Guid GSGuid2APIGuid(const GS::Guid& guid)
{
    const auto& b = guid.GetBytes();
    API_Guid g;
    g.time_low = guid.GetWord(0);
    g.time_mid = static_cast<UInt16>((b[4] << 8) | b[5]);
    g.time_hi_and_version = static_cast<UInt16>((b[6] << 8) | b[7]);
    g.clock_seq_hi_and_reserved = b[8];
    g.clock_seq_low = b[9];
    for (int i = 0; i < 6; ++i) g.node[i] = b[10 + i];
    return g;
}

GS::Guid APIGuid2GSGuid(const API_Guid& g)
{
    std::array<UInt8, 16> b{};
    b[0] = static_cast<UInt8>(g.time_low >> 24);
    b[1] = static_cast<UInt8>(g.time_low >> 16);
    b[2] = static_cast<UInt8>(g.time_low >> 8);
    b[3] = static_cast<UInt8>(g.time_low);
    b[4] = static_cast<UInt8>(g.time_mid >> 8);
    b[5] = static_cast<UInt8>(g.time_mid);
    b[6] = static_cast<UInt8>(g.time_hi_and_version >> 8);
    b[7] = static_cast<UInt8>(g.time_hi_and_version);
    b[8] = g.clock_seq_hi_and_reserved;
    b[9] = g.clock_seq_low;
    for (int i = 0; i < 6; ++i) b[10 + i] = g.node[i];
    GS::Guid guid;
    guid.SetBytes(b);
    return guid;
}

namespace {

// The fields in the order of the GUID's bytes, so comparing them compares the bytes.
auto GuidFields(const API_Guid& g)
{
    // The tuple holds references into g, so it must not outlive that object.
    return std::tie(g.time_low, g.time_mid, g.time_hi_and_version, g.clock_seq_hi_and_reserved, g.clock_seq_low,
                    g.node[0], g.node[1], g.node[2], g.node[3], g.node[4], g.node[5]);
}

}  // namespace

bool API_Guid::operator<(const API_Guid& other) const { return GuidFields(*this) < GuidFields(other); }

GS::UniString APIGuidToString(const API_Guid& guid) { return APIGuid2GSGuid(guid).ToUniString(); }
// Text that does not parse gives an all-zero API_Guid, with no separate error.
API_Guid APIGuidFromString(const char* text) { return GSGuid2APIGuid(GS::Guid::FromString(text)); }
API_Guid APIGuidFromString(const GS::UniString& text) { return GSGuid2APIGuid(GS::Guid::FromString(text)); }
