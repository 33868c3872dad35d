#include "dialogs/BrowserPalette.hpp"

#include "Definitions.hpp"
#include "PendingServices.hpp"
#include "dialogs/PaletteRegistration.hpp"

namespace BrowserPalette {

GSErrCode RegisterPaletteControlCallBack()
{
    static constexpr char name[] = "BrowserPalette::PaletteControlCallBack";
    const API_Guid guid = PropertyPaletteGuid();
    return ACAPI_RegisterModelessWindow(PaletteReferenceId(guid), GuardedPaletteCallBack<PaletteControlCallBack, name>,
                                        PaletteControlFlags, guid);
}

GSErrCode UnregisterPaletteControlCallBack()
{
    return ACAPI_UnregisterModelessWindow(PaletteReferenceId(PropertyPaletteGuid()));
}

GSErrCode PaletteControlCallBack(Int32, API_PaletteMessageID, Int64) { return NoError; }

void DestroyInstance() { PendingService_Called("BrowserPalette::DestroyInstance"); }
void SelectionChanged() { PendingService_Called("BrowserPalette::SelectionChanged"); }
void TogglePalette() { PendingService_Called("BrowserPalette::TogglePalette"); }

}  // namespace BrowserPalette
