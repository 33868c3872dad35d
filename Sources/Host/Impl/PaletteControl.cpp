// The host's side of the module's palette windows: messages, idle events, what the user does
// to a window, and the state the tests and the runner read back.
#include <algorithm>

#include "DG/Browser.hpp"
#include "Dg/DialogData.hpp"
#include "HostState.hpp"

namespace HostImpl {

// Searches the windows that exist now, not the registrations, so a registered palette without a
// window gives null. The functions below that take a guid turn that null into false.
DG::Palette* FindPaletteWindow(const API_Guid& guid)
{
    for (DG::Palette* palette : State().paletteWindows)
        if (palette->GetGuid() == guid) return palette;
    return nullptr;
}

}  // namespace HostImpl

namespace {

// A window an earlier handler of the same event may have destroyed.
bool StillThere(const DG::Palette* palette)
{
    // Compares pointer values only and never reads through the palette, so it can be asked about a
    // window that is already destroyed.
    const auto& windows = HostImpl::State().paletteWindows;
    return std::find(windows.begin(), windows.end(), palette) != windows.end();
}

// Ends the pending page load of each browser item in the palette and tells the browser's observers
// that loading has stopped.
void FinishLoading(DG::Palette* palette)
{
    DG::DialogData& data = palette->Data();
    for (size_t i = 0; i < data.items.size() && StillThere(palette); ++i) {
        DG::ItemData& item = data.items[i];
        if (item.kind != DG::ItemData::Browser || !item.browser.loadPending) continue;
        // Cleared before the notification, so a handler that starts another load and sets the flag
        // again does not have it wiped afterwards.
        item.browser.loadPending = false;
        auto* browser = dynamic_cast<DG::Browser*>(item.object);
        if (browser == nullptr) continue;
        DG::BrowserLoadingStateChangeArg arg;
        arg.isLoading = false;
        browser->onLoadingStateChange.Notify(*browser, arg);
    }
}

// Copies a browser item's data into plain UTF-8 strings for the reader. The index is stored as
// given, and the caller counts items from 1. Of each registered script object only the members
// that are functions are listed.
Host::BrowserState BrowserStateOf(Int32 index, const DG::BrowserData& browser)
{
    Host::BrowserState state;
    state.item = index;
    state.html = browser.html.ToUtf8();
    state.loads = browser.loads;
    state.reloads = browser.reloads;
    state.loadPending = browser.loadPending;
    for (const GS::UniString& script : browser.scripts) state.scripts.push_back(script.ToUtf8());
    for (const GS::Ref<JS::Object>& object : browser.objects) {
        Host::BrowserState::Object out;
        out.name = object->GetName().ToUtf8();
        for (const JS::Object::Item& item : object->GetItems()) {
            if (dynamic_cast<const JS::Function*>(item.second.Get()) != nullptr) out.functions.push_back(item.first.ToUtf8());
        }
        state.objects.push_back(out);
    }
    return state;
}

}  // namespace

namespace Host {

// Calls the module's palette callback directly, so the palette needs a registration but no open
// window. False means only that the guid is not registered; an error from the callback is returned
// through *result, with the function still answering true.
bool SendPaletteMessage(const API_Guid& palette, Int32 message, GSErrCode* result, bool* visible)
{
    const auto& registrations = HostImpl::State().palettes;
    const auto found = std::find_if(registrations.begin(), registrations.end(),
                                    [&](const HostImpl::PaletteState& p) { return p.guid == palette; });
    if (found == registrations.end()) return false;
    // A copy, so the registration stays valid should the callback change the list it came from.
    const HostImpl::PaletteState registration = *found;
    bool answer = false;
    // The visibility question is answered by writing through this pointer, which is good only
    // during the call. Other messages get 0, and *visible then reads false.
    const Int64 param = message == APIPalMsg_IsPaletteVisible ? reinterpret_cast<Int64>(&answer) : 0;
    const GSErrCode err =
        registration.callBack(registration.referenceID, static_cast<API_PaletteMessageID>(message), param);
    if (result != nullptr) *result = err;
    if (visible != nullptr) *visible = answer;
    return true;
}

// Works on a copy of the window list, because handlers may open or close palettes. A window opened
// meanwhile waits for the next call, and one closed meanwhile is skipped.
void FinishPageLoading()
{
    const std::vector<DG::Palette*> windows = HostImpl::State().paletteWindows;
    for (DG::Palette* palette : windows)
        if (StillThere(palette)) FinishLoading(palette);
}

// While this is off, SendIdle leaves pages pending until FinishPageLoading is called.
void SetIdleFinishesLoading(bool on) { HostImpl::State().idleFinishesLoading = on; }

void SendIdle()
{
    // A page that finished loading is ready before the palettes' own idle work.
    if (HostImpl::State().idleFinishesLoading) FinishPageLoading();
    // Copied after page loading, so a palette opened by a loading handler still gets its idle
    // event in this round.
    const std::vector<DG::Palette*> windows = HostImpl::State().paletteWindows;
    for (DG::Palette* palette : windows) {
        if (!StillThere(palette) || !palette->Data().window.idleEnabled) continue;
        const DG::PanelIdleEvent event(palette);
        // The observers are copied too, since one may attach or detach others while it runs. The
        // palette is looked up again before each call, as an earlier observer may have destroyed
        // it.
        for (DG::PanelObserver* observer : std::vector<DG::PanelObserver*>(palette->Data().panelObservers)) {
            if (!StillThere(palette)) break;
            observer->PanelIdle(event);
        }
    }
}

// Hidden windows are included; visibility is not tested.
std::vector<API_Guid> GetPaletteWindows()
{
    std::vector<API_Guid> guids;
    for (const DG::Palette* palette : HostImpl::State().paletteWindows) guids.push_back(palette->GetGuid());
    return guids;
}

// The state pointer must not be null. It is reset before being filled, so browsers from an earlier
// query do not pile up, and it is left untouched when no window has the guid.
bool GetPaletteState(const API_Guid& guid, PaletteWindowState* state)
{
    const DG::Palette* palette = HostImpl::FindPaletteWindow(guid);
    if (palette == nullptr) return false;
    const DG::DialogData& data = palette->Data();
    const DG::WindowData& window = data.window;
    *state = PaletteWindowState();
    state->guid = guid;
    state->resId = palette->GetResourceId();
    state->visible = window.visible;
    state->showArgument = window.showArgument;
    state->eventProcessing = window.eventProcessing;
    state->idleEnabled = window.idleEnabled;
    // A palette with no items counts as enabled, as all_of is true for an empty range.
    state->itemsEnabled = std::all_of(data.items.begin(), data.items.end(), [](const auto& i) { return i.enabled; });
    state->clientWidth = data.width;
    state->clientHeight = data.height;
    state->minClientWidth = window.minClientWidth;
    state->left = window.left;
    state->top = window.top;
    state->docked = window.docked;
    state->moveResizeDepth = window.moveResizeDepth;
    state->moveResizeBlocks = window.moveResizeBlocks;
    state->log = window.log;
    state->layout = DG::LayoutOf(data);
    // Items are numbered from 1: a browser at position 2 of the vector is reported as item 3.
    for (size_t i = 0; i < data.items.size(); ++i)
        if (data.items[i].kind == DG::ItemData::Browser)
            state->browsers.push_back(BrowserStateOf(static_cast<Int32>(i + 1), data.items[i].browser));
    return true;
}

// The edges are narrowed to short, so they have to lie within -32768 to 32767.
void SetScreens(Int32 left, Int32 top, Int32 right, Int32 bottom)
{
    HostImpl::State().screens = DG::NativeRect(static_cast<short>(left), static_cast<short>(top),
                                               static_cast<short>(right), static_cast<short>(bottom));
}

// Writes the position straight into the window's data; no observer is told.
bool MovePalette(const API_Guid& guid, Int32 left, Int32 top)
{
    DG::Palette* palette = HostImpl::FindPaletteWindow(guid);
    if (palette == nullptr) return false;
    palette->Data().window.left = static_cast<short>(left);
    palette->Data().window.top = static_cast<short>(top);
    return true;
}

// Needs no existing window. Each call adds an entry and leaves earlier ones for the same guid in
// place.
void SetPaletteRestoredSize(const API_Guid& guid, Int32 width, Int32 height)
{
    auto& sizes = HostImpl::State().restoredPaletteSizes;
    sizes.emplace_back(guid, std::make_pair(static_cast<short>(width), static_cast<short>(height)));
}

bool SetPaletteDocked(const API_Guid& guid, bool docked)
{
    DG::Palette* palette = HostImpl::FindPaletteWindow(guid);
    if (palette == nullptr) return false;
    palette->Data().window.docked = docked;
    return true;
}

// Changes the client size by dx and dy, but not below the minimum width or a height of 0. With
// width 300, minimum 250 and dx -100, the wanted 200 is raised to 250.
bool ResizePalette(const API_Guid& guid, Int32 dx, Int32 dy)
{
    DG::Palette* palette = HostImpl::FindPaletteWindow(guid);
    if (palette == nullptr) return false;
    DG::DialogData& data = palette->Data();
    const short width = std::max<short>(data.window.minClientWidth, static_cast<short>(data.width + dx));
    const short height = std::max<short>(0, static_cast<short>(data.height + dy));
    // Passes the change that is left after the limits, -50 in that example, not the dx asked for.
    DG::ResizeClient(data, static_cast<short>(width - data.width), static_cast<short>(height - data.height));
    return true;
}

// The return value says whether the window was found; *accepted says whether it agreed to close.
// The observers are asked in turn and one yes is enough.
bool RequestPaletteClose(const API_Guid& guid, bool* accepted)
{
    DG::Palette* palette = HostImpl::FindPaletteWindow(guid);
    if (palette == nullptr) return false;
    bool closes = false;
    const DG::PanelCloseRequestEvent event(palette);
    for (DG::PanelObserver* observer : std::vector<DG::PanelObserver*>(palette->Data().panelObservers)) {
        // Starts as false for each observer, so one that leaves it alone counts as a no and cannot
        // take back an earlier yes.
        bool accept = false;
        observer->PanelCloseRequested(event, &accept);
        closes = closes || accept;
        // If the observer destroyed the window, the rest are not asked, but the answers so far
        // still count.
        if (!StillThere(palette)) break;
    }
    // Closing only hides the window; it stays in the list and can still be found by its guid.
    if (closes && StillThere(palette)) palette->Data().window.visible = false;
    if (accepted != nullptr) *accepted = closes;
    return true;
}

// One sink is held at a time; setting another replaces it.
void SetPageScriptSink(std::function<void(const std::string&)> sink)
{
    HostImpl::State().pageScriptSink = std::move(sink);
}

void SetPageReloadSink(std::function<void()> sink) { HostImpl::State().pageReloadSink = std::move(sink); }

void SetPaletteSizeSink(std::function<void(const API_Guid&, Int32, Int32)> sink)
{
    HostImpl::State().paletteSizeSink = std::move(sink);
}

// Returns a copy and does not empty the record.
std::vector<ShellOpen> GetShellOpens() { return HostImpl::State().shellOpens; }

void SetShellSink(std::function<void(const ShellOpen&)> sink) { HostImpl::State().shellSink = std::move(sink); }

}  // namespace Host
