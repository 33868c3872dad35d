#pragma once
// Fixed-width names the host's interfaces are written in.
#include <cstddef>
#include <cstdint>

using Int8 = std::int8_t;
using UInt8 = std::uint8_t;
using UChar = unsigned char;
using Int16 = std::int16_t;
using UInt16 = std::uint16_t;
using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using USize = std::size_t;
using UIndex = std::size_t;
using GSFlags = Int32;
using GSType = UInt32;
using GSErrCode = Int32;
using GSSize = Int32;  // a byte count
using GSResID = Int32;  // English string lists are numbered past 32767

constexpr GSErrCode NoError = 0;

namespace GS {
using Int32 = ::Int32;
using UInt32 = ::UInt32;
using Int16 = ::Int16;
using UInt16 = ::UInt16;
using Int64 = ::Int64;
using UInt64 = ::UInt64;
using USize = ::USize;
using UIndex = ::UIndex;
using UniChar = char16_t;
using ErrCode = ::GSErrCode;

constexpr USize MaxUSize = static_cast<USize>(-1);
constexpr UIndex MaxUIndex = static_cast<UIndex>(-1);
}  // namespace GS
