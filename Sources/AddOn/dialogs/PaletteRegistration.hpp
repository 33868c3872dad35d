#pragma once
#include "API/APIGuid.hpp"
#include "API/Palettes.hpp"
#include "GS/Types.hpp"
#include "Reporter.hpp"

// The host knows a palette by a 32-bit reference id: the sum, modulo 2^32, of the four
// little-endian 32-bit words of the palette GUID's 16-byte form.
Int32 PaletteReferenceId(const API_Guid& paletteGuid);

constexpr GSFlags PaletteControlFlags = 0x3F7;

// What a palette registers with the host in place of its own callback: the host's messages
// reach the callback, and an exception leaving it ends in one report line under the name
// instead of reaching the host, which then gets the reported code.
template <APIPaletteControlCallBackProc* callBack, const char* name>
GSErrCode GuardedPaletteCallBack(Int32 referenceID, API_PaletteMessageID messageID, Int64 param)
{
    GSErrCode err = NoError;
    const GSErrCode caught = RunAtBoundary(name, [&] { err = callBack(referenceID, messageID, param); });
    return caught != NoError ? caught : err;
}
