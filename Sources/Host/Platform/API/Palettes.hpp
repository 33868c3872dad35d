#pragma once
#include "API/APIGuid.hpp"
#include "GS/Types.hpp"

// What the host tells a registered palette, numbered as the host sends them.
enum API_PaletteMessageID {
    APIPalMsg_ClosePalette = 1,
    APIPalMsg_HidePalette_Begin,
    APIPalMsg_HidePalette_End,
    APIPalMsg_DisableItems_Begin,
    APIPalMsg_DisableItems_End,
    APIPalMsg_OpenPalette,
    APIPalMsg_IsPaletteVisible,  // param points to a bool the palette fills in
};

using APIPaletteControlCallBackProc = GSErrCode(Int32 referenceID, API_PaletteMessageID messageID, Int64 param);

// The reference id a palette registers under.
GSErrCode ACAPI_RegisterModelessWindow(Int32 referenceID, APIPaletteControlCallBackProc* callBackProc,
                                       GSFlags controlFlags, const API_Guid& paletteGuid);
GSErrCode ACAPI_UnregisterModelessWindow(Int32 referenceID);
