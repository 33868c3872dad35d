#include "dialogs/RoomBookDG.hpp"

#include "API/Resources.hpp"
#include "DG/Dialogs.hpp"
#include "Definitions.hpp"
#include "PendingServices.hpp"
#include "PropertyCache.hpp"
#include "ResourceIds.hpp"
#include "dialogs/PaletteRegistration.hpp"

namespace {

constexpr Int32 ConfigureText = 105;
constexpr Int32 CreateText = 106;
constexpr Int32 TitleText = 107;

class RoomBookStartDialog : public DG::ModalDialog, public DG::ButtonItemObserver {
public:
    RoomBookStartDialog()
        : DG::ModalDialog(ACAPI_GetOwnResModule(), ResId::RoomBookStartDialog, ACAPI_GetOwnResModule()),
          configureButton(*this, 1),
          createButton(*this, 2)
    {
        SetTitle(GetMessageText(TitleText));
        configureButton.SetText(GetMessageText(ConfigureText));
        createButton.SetText(GetMessageText(CreateText));
        configureButton.Attach(*this);
        createButton.Attach(*this);
    }
    ~RoomBookStartDialog() override
    {
        configureButton.Detach(*this);
        createButton.Detach(*this);
    }

    void ButtonClicked(const DG::ButtonClickEvent& event) override
    {
        if (event.GetSource() == &configureButton)
            result = 1;
        else if (event.GetSource() == &createButton)
            result = 2;
        else
            return;
        PostCloseRequest(DG::Accept);
    }

    DG::Button configureButton;
    DG::Button createButton;
    int result = 0;  // 0 nothing chosen, 1 configure, 2 create finishes

protected:
    // A number answer stands for the button of that number.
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
