/*
 * Runs a single modeless palette around an embedded browser page. User actions (menu, close box,
 * the host's open and close messages) end in SetPaletteVisible, which also stores the choice in
 * the settings, while the host's temporary hiding leaves the settings alone. Refreshes are
 * deferred: events only set refreshPending, and PanelIdle later reads the selection and runs the
 * page's scripts, provided IsUsable agrees. The busy flag and the disable count decide that
 * answer, so a request that comes at a bad moment stays pending.
 */
#include "dialogs/BrowserPalette.hpp"

#include <string>

#include "API/Environment.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Resources.hpp"
#include "API/Undo.hpp"
#include "CommonFunction.hpp"
#include "Definitions.hpp"
#include "PropertyCache.hpp"
#include "Quillmark_Main.hpp"
#include "ResourceIds.hpp"
#include "SyncSettings.hpp"
#include "dialogs/PaletteRegistration.hpp"
#include "palette/BridgeFunctions.hpp"

namespace {

constexpr short PaletteResourceId = 32580;
constexpr short BrowserItem = 1;
constexpr Int32 PaletteMenuItem = 18;
constexpr GSResID PageResourceId = 1100;
// Floor for the collapsed strip: 20 per mille of a 400 wide palette would be 8, which is raised to
// 14.
constexpr short MinCollapsedWidth = 14;

GS::Ref<BrowserPalette> instance;
// Nesting depth of the host's disable messages. IsUsable refuses while it is above zero.
Int32 paletteDisableCount = 0;

// The width change keeps the palette's outer edge, and a docked palette docks again after it.
void ResizeKeepingDock(BrowserPalette& palette, short width, short minWidth)
{
    // Both are read before undocking, so they describe the palette as it stood and not the
    // floating one.
    const bool docked = palette.IsDocked();
    const DG::Dialog::FixPoint fixPoint = GetPaletteFixPoint(palette.GetFrameRect());
    if (docked) palette.Undock();
    // The width goes first and the minimum after it, because this widens a collapsed palette whose
    // minimum is still the small one. A minWidth of 0 leaves the minimum untouched.
    palette.SetClientWidth(width, fixPoint, false);
    if (minWidth > 0) palette.SetMinClientWidth(minWidth);
    if (docked) palette.Dock();
}

// The add-on's name, then the version and build mark that follow the words of its description:
// "Quillmark 2.01 2026-12-16 linux". Read where the version is kept, so the two never part.
GS::UniString PaletteTitle()
{
    const GSResID infoResId = static_cast<GSResID>(ResId::AddOnInfo + GetLanguageResourceOffset());
    GS::UniString name;
    GS::UniString description;
    RSGetIndString(&name, infoResId, AddOnInfoItem::Name, ACAPI_GetOwnResModule());
    RSGetIndString(&description, infoResId, AddOnInfoItem::Description, ACAPI_GetOwnResModule());
    // Only the first line of the description is searched and shown.
    const UIndex lineEnd = description.FindFirst(GS::UniChar('\n'));
    if (lineEnd != GS::MaxUIndex) description = description.GetPrefix(lineEnd);
    // The version is the first word that starts with a digit.
    for (UIndex i = 0; i < description.GetLength(); ++i) {
        const bool wordStart = i == 0 || description[i - 1] == ' ';
        // A digit counts only at the start of a word, so one inside a word such as "x64" is passed
        // over. The suffix runs from that digit to the end of the line.
        if (wordStart && description[i] >= '0' && description[i] <= '9')
            return name + " " + description.GetSuffix(description.GetLength() - i);
    }
    return name;
}

}  // namespace

BrowserPalette::BrowserPalette()
    : DG::Palette(ACAPI_GetOwnResModule(), PaletteResourceId, PropertyPaletteGuid()), browser(*this, BrowserItem)
{
    SetTitle(PaletteTitle());
    // Events are attached before the page is loaded at the end, so the palette already observes
    // itself when loading starts. PanelIdle, which carries out pending refreshes, depends on the
    // idle events requested here.
    Attach(*this);
    BeginEventProcessing();
    EnableIdleEvent(false);
    InitBrowserControl();
}

BrowserPalette::~BrowserPalette()
{
    EndEventProcessing();
    Detach(*this);
}

void BrowserPalette::CreateInstance()
{
    instance = GS::NewRef<BrowserPalette>();
    // The instance lives in this module's memory, so the add-on has to stay loaded between host
    // calls.
    ACAPI_KeepInMemory(true);
}

bool BrowserPalette::HasInstance() { return !instance.IsNull(); }

// Dereferences without a check; callers here test HasInstance or call CreateInstance first.
BrowserPalette& BrowserPalette::GetInstance() { return *instance; }

void BrowserPalette::DestroyInstance()
{
    // The global is cleared while the local still holds the palette, so HasInstance already
    // answers false when the destructor runs on return.
    GS::Ref<BrowserPalette> released = instance;
    instance = nullptr;
}

GSErrCode BrowserPalette::RegisterPaletteControlCallBack()
{
    // A string literal cannot be a template argument, but a static array can, which is how the
    // wrapper gets the callback's name.
    static constexpr char name[] = "BrowserPalette::PaletteControlCallBack";
    const API_Guid guid = PropertyPaletteGuid();
    return ACAPI_RegisterModelessWindow(PaletteReferenceId(guid), GuardedPaletteCallBack<PaletteControlCallBack, name>,
                                        PaletteControlFlags, guid);
}

GSErrCode BrowserPalette::UnregisterPaletteControlCallBack()
{
    // The reference id is derived from the same GUID as at registration, so both calls name the
    // same window.
    return ACAPI_UnregisterModelessWindow(PaletteReferenceId(PropertyPaletteGuid()));
}

GSErrCode BrowserPalette::PaletteControlCallBack(Int32, API_PaletteMessageID messageID, Int64 param)
{
    switch (messageID) {
        case APIPalMsg_ClosePalette:
            if (HasInstance()) SetPaletteVisible(GetInstance(), false);
            break;
        case APIPalMsg_HidePalette_Begin:
            // The flag is set only for a visible palette, so the matching end message does not
            // open one the user had closed. HidePalette is used directly to keep the stored
            // visibility as it is.
            if (HasInstance() && GetInstance().IsVisible()) {
                GetInstance().hiddenByHost = true;
                HidePalette(GetInstance());
            }
            break;
        case APIPalMsg_HidePalette_End:
            if (HasInstance() && GetInstance().hiddenByHost) {
                GetInstance().hiddenByHost = false;
                if (!GetInstance().IsVisible()) ShowPalette(GetInstance(), false);
            }
            break;
        case APIPalMsg_DisableItems_Begin:
            ++paletteDisableCount;
            if (HasInstance()) GetInstance().DisableItems();
            break;
        case APIPalMsg_DisableItems_End:
            // Enables again only at the outermost end: two begins and two ends count 1, 2, 1, 0.
            // An end without a begin leaves the count at 0 and still enables.
            if (paletteDisableCount != 0 && --paletteDisableCount != 0) break;
            if (HasInstance()) GetInstance().EnableItems();
            break;
        case APIPalMsg_OpenPalette:
            if (!HasInstance()) CreateInstance();
            SetPaletteVisible(GetInstance(), true);
            break;
        // For this message param carries the address of a bool that receives the answer.
        case APIPalMsg_IsPaletteVisible:
            *reinterpret_cast<bool*>(param) = HasInstance() && GetInstance().IsVisible();
            break;
        default:
            break;
    }
    return NoError;
}

void BrowserPalette::TogglePalette()
{
    const bool show = !(HasInstance() && GetInstance().IsVisible());
    if (!HasInstance()) CreateInstance();
    SetPaletteVisible(GetInstance(), show);
}

void BrowserPalette::SetPaletteVisible(BrowserPalette& palette, bool show)
{
    // An explicit choice overrides the host's temporary hiding; otherwise a later end message
    // could reopen a palette closed in between.
    palette.hiddenByHost = false;
    if (show) {
        ShowPalette(palette, true);
    } else {
        HidePalette(palette);
    }
    SyncSettings settings;
    // Loaded before the one field is changed, so that saving writes the other settings back as
    // they were read.
    settings.Load(true);
    settings.SetShowpalette(show);
    settings.Save();
}

void BrowserPalette::HidePalette(BrowserPalette& palette)
{
    palette.Hide();
    SetMenuItemCheck(PaletteMenuItem, false);
}

void BrowserPalette::ShowPalette(BrowserPalette& palette, bool reload)
{
    palette.Show(-32768);
    SetMenuItemCheck(PaletteMenuItem, true);
    // Coming back after the host hid it, the palette keeps its page and any collapsed width, and
    // only asks for a refresh at the next idle event.
    if (!reload) {
        palette.refreshPending = true;
        return;
    }
    // A palette opened by choice comes back at full width. Zero in savedClientWidth means "not
    // collapsed", so both fields are cleared afterwards.
    if (palette.savedClientWidth > 0) {
        ResizeKeepingDock(palette, palette.savedClientWidth, palette.savedMinClientWidth);
        palette.savedClientWidth = 0;
        palette.savedMinClientWidth = 0;
    }
    palette.browser.ReloadIgnoreCache();
}

DG::Dialog::FixPoint GetPaletteFixPoint(const DG::NativeRect& frame)
{
    const DG::NativeRect screens = DG::VisibleBoundingRectOfScreens();
    // The bounding rectangle may start left of zero: with left -1920 and width 3840 the centre is
    // 0. A palette at left 1500 and 400 wide has its centre at 1700 and keeps its right edge.
    // Equal centres keep the left one.
    const Int16 screensCentre = static_cast<Int16>(screens.GetLeft() + screens.GetWidth() / 2);
    const Int16 paletteCentre = static_cast<Int16>(frame.GetLeft() + frame.GetWidth() / 2);
    return screensCentre < paletteCentre ? DG::Dialog::TopRight : DG::Dialog::TopLeft;
}

// Collapses to a share of the current width or restores the saved one. With width 400, "1|50"
// gives 50 * 400 / 1000 = 20. A request without a bar, or a collapse with a share outside 1 to
// 999, returns false and changes nothing.
bool BrowserPalette::SetPaletteCollapsed(BrowserPalette& palette, const GS::UniString& request)
{
    try {
        const UIndex bar = request.FindFirst(u'|');
        if (bar == GS::MaxUIndex) return false;
        if (request.GetLength() > 0 && request[0] == u'1') {
            Int32 perMille = 0;
            for (UIndex i = bar + 1; i < request.GetLength() && request[i] >= u'0' && request[i] <= u'9'; ++i) {
                perMille = perMille * 10 + (request[i] - u'0');
                // Leaving the loop here keeps the number at 10009 or less, so a long run of digits
                // cannot overflow.
                if (perMille > 1000) break;
            }
            if (perMille <= 0 || perMille >= 1000) return false;
            const short width = palette.GetClientWidth();
            // Saved only on the first collapse; a second one would otherwise store the narrow
            // width as the one to restore.
            if (palette.savedClientWidth == 0) {
                palette.savedClientWidth = width;
                palette.savedMinClientWidth = palette.GetMinClientWidth();
            }
            short collapsed = static_cast<short>(perMille * width / 1000);
            if (collapsed < MinCollapsedWidth) collapsed = MinCollapsedWidth;
            const bool docked = palette.IsDocked();
            const DG::Dialog::FixPoint fixPoint = GetPaletteFixPoint(palette.GetFrameRect());
            // The minimum is lowered before the width, since the old minimum would stand in the
            // way of the narrower one.
            palette.SetMinClientWidth(collapsed);
            if (docked) palette.Undock();
            palette.SetClientWidth(collapsed, fixPoint, false);
            // Both values are set again after docking, so that the docked palette ends at the
            // collapsed width too.
            if (docked) {
                palette.Dock();
                palette.SetMinClientWidth(collapsed);
                palette.SetClientWidth(collapsed, fixPoint, false);
            }
            return true;
        }
        // Expanding a palette that is not collapsed changes nothing and still counts as success.
        if (palette.savedClientWidth > 0) {
            const short width = palette.savedClientWidth;
            const short minWidth = palette.savedMinClientWidth;
            palette.savedClientWidth = 0;
            palette.savedMinClientWidth = 0;
            ResizeKeepingDock(palette, width, minWidth > 0 ? minWidth : width);
        }
        return true;
    } catch (...) {
        return false;
    }
}

void BrowserPalette::PanelResized(const DG::PanelResizeEvent& event)
{
    BeginMoveResizeItems();
    browser.Resize(event.GetHorizontalChange(), event.GetVerticalChange());
    EndMoveResizeItems();
}

void BrowserPalette::PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted)
{
    SetPaletteVisible(*this, false);
    *accepted = true;
}

bool BrowserPalette::IsUsable(const BrowserPalette& palette)
{
    // The busy part matters for nested calls: while one read runs, others are refused or left
    // pending.
    return palette.IsVisible() && palette.browser.IsEnabled() && paletteDisableCount == 0 && !palette.busy;
}

void BrowserPalette::SelectionChanged()
{
    // The cheap tests come first, so the settings are loaded only for a visible palette. The read
    // itself waits for PanelIdle.
    if (IsIgnoringSelectionChanges() || !HasInstance() || !GetInstance().IsVisible()) return;
    SyncSettings settings;
    settings.Load(false);
    if (settings.GetCatchSelectionChanges()) GetInstance().refreshPending = true;
}

void BrowserPalette::OnBrowserLoadingStateChanged(const DG::Browser&, const DG::BrowserLoadingStateChangeArg& arg)
{
    // The page's functions exist only once it has loaded, so each finished load asks for fresh
    // contents.
    if (!arg.isLoading && jsObjectRegistered) refreshPending = true;
}

void BrowserPalette::PanelIdle(const DG::PanelIdleEvent&)
{
    if (!refreshPending || !IsUsable(*this)) return;
    // Cleared before the read, because the read sets it again when it has to be retried.
    refreshPending = false;
    ReadPaletteSelection(*this);
}

GSErrCode ReadPaletteSelection(BrowserPalette& palette)
{
    if (!BrowserPalette::IsUsable(palette)) {
        palette.refreshPending = true;
        return APIERR_NOTSUBJECT;
    }
    GS::Array<API_Guid> selection;
    GSErrCode err = NoError;
    {
        // The inner block ends the busy state before the page is updated; UpdateSelectionInfoInUI
        // checks IsUsable and would otherwise only postpone itself.
        const PaletteBusy busy(palette);
        err = ACAPI_CallCommand("Read palette selection", [&]() -> GSErrCode {
            selection = GetSelectedGuids(false, false);
            return NoError;
        });
    }
    if (err != NoError) {
        // Only a refusal with APIERR_NOTSUBJECT is retried at idle. Other errors drop the request,
        // so that a lasting failure is not repeated at each idle event.
        palette.refreshPending = err == APIERR_NOTSUBJECT;
        return err;
    }
    UpdateSelectionInfoInUI(palette, selection);
    return NoError;
}

void UpdateSelectionInfoInUI(BrowserPalette& palette, const GS::Array<API_Guid>& selection)
{
    if (!BrowserPalette::IsUsable(palette)) {
        palette.refreshPending = true;
        return;
    }
    UInt32 count = 0;
    for (const API_Guid& guid : selection)
        if (guid != APINULLGuid) ++count;
    // The typeof tests make a script do nothing on a page that lacks the function.
    palette.browser.ExecuteJS(GS::UniString::Printf(
        "if (typeof refreshSelectionInfoText === 'function') refreshSelectionInfoText(%u);", count));
    // With nothing selected the page gets the count of 0 but no request to render its lists.
    if (count == 0) return;
    palette.browser.ExecuteJS(
        "if (typeof renderPropertyList === 'function') renderPropertyList(document.getElementById('monitor-list-block'), "
        "document.querySelector(\"[data-role='value-block']\"), '');");
    palette.browser.ExecuteJS(
        "if (typeof renderClassificationBlock === 'function') "
        "renderClassificationBlock(document.getElementById('monitor-classification-block'));");
}

GS::UniString LoadPaletteHtml()
{
    std::string bytes;
    if (!RSLoadDataResource("DATA", PageResourceId + GetLanguageResourceOffset(), ACAPI_GetOwnResModule(), &bytes))
        return {};
    return GS::UniString(bytes.c_str());
}

void BrowserPalette::InitBrowserControl()
{
    // The object is registered and the load handler attached before the page is loaded, so its
    // scripts can find ACAPI and the end of loading is not missed.
    jsObjectRegistered = RegisterACAPIJavaScriptObject(*this);
    browser.onLoadingStateChange += [this](const DG::Browser& source, const DG::BrowserLoadingStateChangeArg& arg) {
        OnBrowserLoadingStateChanged(source, arg);
    };
    browser.LoadHTML(LoadPaletteHtml());
}
