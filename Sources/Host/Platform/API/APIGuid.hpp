#pragma once
#include <functional>

#include "GS/Guid.hpp"

// The host's element and definition identifier: the same 128 bits as GS::Guid, laid out
// as the text form reads.
struct API_Guid {
    UInt32 time_low = 0;
    UInt16 time_mid = 0;
    UInt16 time_hi_and_version = 0;
    UChar clock_seq_hi_and_reserved = 0;
    UChar clock_seq_low = 0;
    UChar node[6] = {0, 0, 0, 0, 0, 0};

    // Inline: small tables find their keys by comparing them one after another.
    bool operator==(const API_Guid& other) const
    {
        return time_low == other.time_low && time_mid == other.time_mid &&
               time_hi_and_version == other.time_hi_and_version &&
               clock_seq_hi_and_reserved == other.clock_seq_hi_and_reserved && clock_seq_low == other.clock_seq_low &&
               node[0] == other.node[0] && node[1] == other.node[1] && node[2] == other.node[2] &&
               node[3] == other.node[3] && node[4] == other.node[4] && node[5] == other.node[5];
    }
    bool operator!=(const API_Guid& other) const { return !(*this == other); }
    bool operator<(const API_Guid& other) const;
};

extern const API_Guid APINULLGuid;

API_Guid GSGuid2APIGuid(const GS::Guid& guid);
GS::Guid APIGuid2GSGuid(const API_Guid& guid);
GS::UniString APIGuidToString(const API_Guid& guid);
// The null GUID when the text is not a GUID.
API_Guid APIGuidFromString(const char* text);
API_Guid APIGuidFromString(const GS::UniString& text);

template <>
struct std::hash<API_Guid> {
    // Straight from the fields: lookups by GUID are everywhere.
    std::size_t operator()(const API_Guid& g) const
    {
        std::size_t h = static_cast<std::size_t>(g.time_low) * 0x9E3779B97F4A7C15ull;
        h ^= (static_cast<std::size_t>(g.time_mid) << 16 | g.time_hi_and_version) + 0x9E3779B97F4A7C15ull + (h << 6) +
             (h >> 2);
        std::size_t tail = static_cast<std::size_t>(g.clock_seq_hi_and_reserved) << 8 | g.clock_seq_low;
        for (const UChar byte : g.node) tail = tail << 8 | byte;
        h ^= tail + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return h;
    }
};
