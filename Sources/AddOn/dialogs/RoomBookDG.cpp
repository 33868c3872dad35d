#include "dialogs/RoomBookDG.hpp"

#include "API/Resources.hpp"
#include "DG/Dialogs.hpp"
#include "Definitions.hpp"
#include "PendingServices.hpp"
#include "ResourceIds.hpp"
#include "dialogs/PaletteRegistration.hpp"

namespace {

class RoomBookStartDialog : public DG::ModalDialog {
public:
    RoomBookStartDialog()
        : DG::ModalDialog(ACAPI_GetOwnResModule(), ResId::RoomBookStartDialog, ACAPI_GetOwnResModule())
    {
    }
    int result = 0;

protected:
    // Button 1 configures, button 2 creates; the dialog closes with accept after either.
    void Answered(Int32 button) override
    {
        if (button == 1 || button == 2) result = button;
    }
};

}  // namespace

namespace RoomBookDG {

Int32 GetPaletteRefId() { return PaletteReferenceId(FinishPaletteGuid()); }

GSErrCode RegisterPaletteControlCallBack()
{
    static constexpr char name[] = "RoomBookDG::PaletteControlCallBack";
    return ACAPI_RegisterModelessWindow(GetPaletteRefId(), GuardedPaletteCallBack<PaletteControlCallBack, name>,
                                        PaletteControlFlags, FinishPaletteGuid());
}

GSErrCode UnregisterPaletteControlCallBack() { return ACAPI_UnregisterModelessWindow(GetPaletteRefId()); }

GSErrCode PaletteControlCallBack(Int32, API_PaletteMessageID, Int64) { return NoError; }

void DestroyInstance() { PendingService_Called("RoomBookDG::DestroyInstance"); }

}  // namespace RoomBookDG

void ShowRoomBookPalette() { PendingService_Called("ShowRoomBookPalette"); }

int RunRoomBookStartDialog()
{
    RoomBookStartDialog dialog;
    if (!dialog.Invoke()) return 0;
    return dialog.result;
}
