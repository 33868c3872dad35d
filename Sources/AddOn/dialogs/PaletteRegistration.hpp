#pragma once
#include "API/APIGuid.hpp"
#include "GS/Types.hpp"

// The host knows a palette by a 32-bit reference id: the sum, modulo 2^32, of the four
// little-endian 32-bit words of the palette GUID's 16-byte form.
Int32 PaletteReferenceId(const API_Guid& paletteGuid);

constexpr GSFlags PaletteControlFlags = 0x3F7;
