#pragma once
#include <array>
#include <cstring>
#include <functional>

#include "GS/Types.hpp"
#include "GS/UniString.hpp"

namespace GS {

// A 128-bit identifier; its text form is "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in capitals.
class Guid {
public:
    Guid() { bytes_.fill(0); }
    // Accepts the text form with or without braces, in either case; leaves the null GUID
    // and returns false on anything else.
    bool ConvertFromString(const UniString& text);
    static Guid FromString(const UniString& text);
    UniString ToUniString() const;
    // Makes this a new GUID, one that nothing in the open project uses.
    GSErrCode Generate();

    bool IsNull() const;
    void Clear() { bytes_.fill(0); }
    // The four 32-bit words, first word first.
    UInt32 GetWord(int i) const;

    const std::array<UInt8, 16>& GetBytes() const { return bytes_; }
    void SetBytes(const std::array<UInt8, 16>& bytes) { bytes_ = bytes; }

    bool operator==(const Guid& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const Guid& other) const { return bytes_ != other.bytes_; }
    bool operator<(const Guid& other) const { return bytes_ < other.bytes_; }
    std::size_t Hash() const;

private:
    std::array<UInt8, 16> bytes_;
};

extern const Guid NULLGuid;

}  // namespace GS

template <>
struct std::hash<GS::Guid> {
    std::size_t operator()(const GS::Guid& g) const { return g.Hash(); }
};
