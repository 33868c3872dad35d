#pragma once
#include "API/Palettes.hpp"
#include "GS/Types.hpp"

// The property palette.
namespace BrowserPalette {
GSErrCode RegisterPaletteControlCallBack();
GSErrCode UnregisterPaletteControlCallBack();
GSErrCode PaletteControlCallBack(Int32 referenceID, API_PaletteMessageID messageID, Int64 param);
void DestroyInstance();
void SelectionChanged();
void TogglePalette();
}  // namespace BrowserPalette
