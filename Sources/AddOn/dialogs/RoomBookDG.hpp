#pragma once
#include "API/Palettes.hpp"
#include "GS/Types.hpp"

// The finishing palette.
namespace RoomBookDG {
Int32 GetPaletteRefId();
GSErrCode RegisterPaletteControlCallBack();
GSErrCode UnregisterPaletteControlCallBack();
GSErrCode PaletteControlCallBack(Int32 referenceID, API_PaletteMessageID messageID, Int64 param);
void DestroyInstance();
}  // namespace RoomBookDG

// Creates the finishing palette when needed, shows it and refreshes it.
void ShowRoomBookPalette();
// The finishing start dialog: 0 cancelled, 1 configure, 2 create the finishing elements.
int RunRoomBookStartDialog();
