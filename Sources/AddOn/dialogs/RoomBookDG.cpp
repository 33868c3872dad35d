/*
 * Runs the finishing palette and its start dialog. Host messages arrive in PaletteControlCallBack,
 * which acts on the one instance held by a file-level reference; showing the palette creates that
 * instance when there is none. The constructor attaches the observer and loads the page before it
 * applies a pending disable and the minimum size. The disable count lives outside the instance, so
 * it is kept while no palette exists. The hiddenByHost flag separates a hide that the host will
 * undo from one that must last.
 */
#include "dialogs/RoomBookDG.hpp"

#include <algorithm>

#include "API/Resources.hpp"
#include "DG/Dialogs.hpp"
#include "Definitions.hpp"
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
        // Members outlive the destructor body, so the buttons drop their observer here, while it
        // is still whole.
        configureButton.Detach(*this);
        createButton.Detach(*this);
    }

    void ButtonClicked(const DG::ButtonClickEvent& event) override
    {
        // One observer serves both buttons, so the source decides; a click from elsewhere leaves
        // the dialog open.
        if (event.GetSource() == &configureButton)
            result = 1;
        else if (event.GetSource() == &createButton)
            result = 2;
        else
            return;
        // The result is set before the close is posted, because RunRoomBookStartDialog reads it
        // once Invoke returns.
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

constexpr short PaletteResourceId = 32581;
constexpr short BrowserItem = 1;
constexpr GSResID PageResourceId = 1200;
constexpr short MinClientWidth = 760;
constexpr short MinClientHeight = 700;

GS::Ref<RoomBookDG> instance;
UInt32 finishPaletteDisableCount = 0;

}  // namespace

RoomBookDG::RoomBookDG()
    : DG::Palette(ACAPI_GetOwnResModule(), PaletteResourceId, FinishPaletteGuid()), browser(*this, BrowserItem)
{
    Attach(*this);
    BeginEventProcessing();
    InitBrowserControl();
    // A palette created between a disable message and its end must start disabled, as it missed
    // the message itself.
    if (finishPaletteDisableCount > 0) DisableItems();
    EnforceMinimumSize();
}

RoomBookDG::~RoomBookDG()
{
    // Takes back the constructor's first two steps in reverse order.
    EndEventProcessing();
    Detach(*this);
}

// A palette the host restores smaller than the page needs is widened and heightened to it.
void RoomBookDG::EnforceMinimumSize()
{
    const short width = GetClientWidth();
    const short height = GetClientHeight();
    if (width <= 0 || height <= 0 || (width >= MinClientWidth && height >= MinClientHeight)) return;
    // Each side grows on its own: a 600 by 800 client area becomes 760 by 800, and the browser
    // gets 160 more in width and 0 in height.
    const short newWidth = std::max(width, MinClientWidth);
    const short newHeight = std::max(height, MinClientHeight);
    BeginMoveResizeItems();
    browser.Resize(static_cast<short>(newWidth - width), static_cast<short>(newHeight - height));
    EndMoveResizeItems();
    // The browser has grown already; the size change must not grow it again through PanelResized.
    Detach(*this);
    SetClientWidth(newWidth, DG::Dialog::TopLeft, false);
    SetClientHeight(newHeight, DG::Dialog::TopLeft, false);
    Attach(*this);
}

void RoomBookDG::CreateInstance() { instance = GS::NewRef<RoomBookDG>(); }

bool RoomBookDG::HasInstance() { return !instance.IsNull(); }

RoomBookDG& RoomBookDG::GetInstance() { return *instance; }

void RoomBookDG::DestroyInstance()
{
    if (instance.IsNull()) return;
    // The local reference keeps the palette alive until the function returns. With the shared one
    // already cleared, code that runs during destruction finds HasInstance false.
    GS::Ref<RoomBookDG> released = instance;
    instance = nullptr;
}

UInt32 RoomBookDG::GetDisableCount() { return finishPaletteDisableCount; }

Int32 RoomBookDG::GetPaletteRefId() { return PaletteReferenceId(FinishPaletteGuid()); }

GSErrCode RoomBookDG::RegisterPaletteControlCallBack()
{
    // A pointer used as a template argument needs static storage, hence a named static array
    // instead of a literal.
    static constexpr char name[] = "RoomBookDG::PaletteControlCallBack";
    return ACAPI_RegisterModelessWindow(GetPaletteRefId(), GuardedPaletteCallBack<PaletteControlCallBack, name>,
                                        PaletteControlFlags, FinishPaletteGuid());
}

GSErrCode RoomBookDG::UnregisterPaletteControlCallBack() { return ACAPI_UnregisterModelessWindow(GetPaletteRefId()); }

GSErrCode RoomBookDG::PaletteControlCallBack(Int32, API_PaletteMessageID messageID, Int64 param)
{
    switch (messageID) {
        case APIPalMsg_ClosePalette:
            // Closing only hides: the instance stays, with its page and its open profile, for the
            // next show.
            if (HasInstance()) HideFinishPalette(GetInstance());
            break;
        case APIPalMsg_HidePalette_Begin:
            // Only a visible palette is marked, so one that was already closed stays closed when
            // the host ends its hiding.
            if (HasInstance() && GetInstance().IsVisible()) {
                GetInstance().hiddenByHost = true;
                GetInstance().Hide();
            }
            break;
        case APIPalMsg_HidePalette_End:
            if (HasInstance() && GetInstance().hiddenByHost) GetInstance().ShowAndRefresh();
            break;
        case APIPalMsg_DisableItems_Begin:
            ++finishPaletteDisableCount;
            if (HasInstance()) GetInstance().DisableItems();
            break;
        case APIPalMsg_DisableItems_End:
            // Disables nest: after two begins the first end leaves 1 and breaks, the second
            // reaches 0 and enables. An end at count 0 does not wrap the unsigned counter and
            // still enables.
            if (finishPaletteDisableCount > 0 && --finishPaletteDisableCount > 0) break;
            if (HasInstance()) GetInstance().EnableItems();
            break;
        case APIPalMsg_OpenPalette:
            ShowRoomBookPalette();
            break;
        case APIPalMsg_IsPaletteVisible:
            // For this message param carries the address of a bool to fill in; without an instance
            // the answer is false.
            if (param != 0) *reinterpret_cast<bool*>(param) = HasInstance() && GetInstance().IsVisible();
            break;
        default:
            break;
    }
    return NoError;
}

void RoomBookDG::PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted)
{
    HideFinishPalette(*this);
    *accepted = true;
}

void RoomBookDG::PanelResized(const DG::PanelResizeEvent& event)
{
    BeginMoveResizeItems();
    // The event gives changes, not sizes, so the browser grows or shrinks by as much as the panel
    // does.
    browser.Resize(event.GetHorizontalChange(), event.GetVerticalChange());
    EndMoveResizeItems();
}

void RoomBookDG::InitBrowserControl()
{
    RegisterACAPIJavaScriptObject(*this);  // without it the page waits for its bridge
    browser.LoadHTML(LoadFinishHtml());
}

void RoomBookDG::ShowAndRefresh()
{
    // Cleared on every show, so a later end of hiding does not show the palette a second time.
    hiddenByHost = false;
    Show(-32768);
    // A page that is still loading may not have defined the function; the typeof test keeps the
    // script from throwing then.
    browser.ExecuteJS("if (typeof window.refreshFinishProject === 'function') window.refreshFinishProject();");
}

GS::UniString LoadFinishHtml()
{
    // One page serves both languages.
    std::string bytes;
    if (!RSLoadDataResource("DATA", PageResourceId, ACAPI_GetOwnResModule(), &bytes)) return {};
    return GS::UniString(bytes.c_str());
}

void HideFinishPalette(RoomBookDG& palette)
{
    // Without this reset, a palette closed while the host had it hidden would come back when the
    // hiding ends.
    palette.hiddenByHost = false;
    palette.Hide();
}

void ShowRoomBookPalette()
{
    if (!RoomBookDG::HasInstance()) RoomBookDG::CreateInstance();
    RoomBookDG::GetInstance().ShowAndRefresh();
}

int RunRoomBookStartDialog()
{
    RoomBookStartDialog dialog;
    // A false return gives 0 whatever the result field holds.
    if (!dialog.Invoke()) return 0;
    return dialog.result;
}
