#pragma once
// Driving the module's palettes as the host and the user would, and reading back what they
// show: palette messages, idle events, the browser's page and scripts, calls of the page into
// the module's JavaScript objects, and what the module asked the desktop shell to open.
// The add-on never includes this.
#include <functional>
#include <string>
#include <vector>

#include "API/APIGuid.hpp"
#include "GS/Types.hpp"
#include "HostDialogs.hpp"

namespace Host {

// Sends palette message 1–7 to the palette registered under the GUID and gives its callback's
// result. For message 7 the host hands the callback a bool, false until it is set, and returns
// it in *visible. False when no palette is registered under the GUID.
bool SendPaletteMessage(const API_Guid& palette, Int32 message, GSErrCode* result, bool* visible = nullptr);

// The host's idle event: first every browser that loaded or reloaded a page since the last one
// hears that loading finished, then every palette that enabled idle events gets PanelIdle, in
// the order the palettes were made.
void SendIdle();

struct BrowserState {
    Int32 item = 0;
    std::string html;  // the last page loaded, UTF-8
    Int32 loads = 0;
    Int32 reloads = 0;
    bool loadPending = false;  // loading finishes at the next idle event
    std::vector<std::string> scripts;  // ExecuteJS, oldest first
    struct Object {
        std::string name;
        std::vector<std::string> functions;  // in the order they were added
    };
    std::vector<Object> objects;  // RegisterAsynchJSObject, in order
};

struct PaletteWindowState {
    API_Guid guid;
    Int32 resId = 0;
    bool visible = false;
    Int32 showArgument = 0;  // of the last Show
    bool eventProcessing = false;
    bool idleEnabled = false;
    bool itemsEnabled = true;  // every item is enabled
    Int32 clientWidth = 0, clientHeight = 0, minClientWidth = 0;
    Int32 left = 0, top = 0;  // frame: left, top, then the client size
    bool docked = false;
    Int32 moveResizeDepth = 0;  // open BeginMoveResizeItems
    Int32 moveResizeBlocks = 0;  // closed ones
    // What the module did to the window, in order: "show -32768", "hide", "dock", "undock",
    // "client width 60 fix 7", "client height 100 fix 1", "min client width 60", "idle on".
    std::vector<std::string> log;
    DialogLayout layout;  // items with their kind ("browser" …), place, size and enabled flag
    std::vector<BrowserState> browsers;
};

// The palette windows that exist, in the order they were made.
std::vector<API_Guid> GetPaletteWindows();
// False when no palette window has that GUID.
bool GetPaletteState(const API_Guid& palette, PaletteWindowState* state);

// Where the user's screens are (DG::VisibleBoundingRectOfScreens); 0, 0, 1920, 1080 at reset.
void SetScreens(Int32 left, Int32 top, Int32 right, Int32 bottom);
// Where a palette window stands; a new one stands at 100, 100.
bool MovePalette(const API_Guid& palette, Int32 left, Int32 top);
// The size the host kept for the palette from an earlier session: the next palette window made
// with that GUID starts at this client size in place of its resource's, its items as the resource
// has them. Forgotten once used, and at reset.
void SetPaletteRestoredSize(const API_Guid& palette, Int32 width, Int32 height);
// The user docks or undocks the palette.
bool SetPaletteDocked(const API_Guid& palette, bool docked);
// The user drags the palette's border: the client size changes and PanelResized follows.
bool ResizePalette(const API_Guid& palette, Int32 dx, Int32 dy);
// The user presses the close box: PanelCloseRequested; the window hides when an observer accepts.
// False when there is no such window; *accepted tells whether it closed.
bool RequestPaletteClose(const API_Guid& palette, bool* accepted);

// The page of the palette's browser calls function name of its "ACAPI" object. The argument is
// JSON: empty for none (a null reference, as JSON null is), a string, number or boolean as a
// JS::Value, an object or array as a JS::Object or JS::Array. The reply comes back as JSON: a
// JS::Value as its string, number, boolean (null when undefined or absent), a JS::Object as an
// object with its items in order, a JS::Array as an array. False with a message when there is no
// such window, object or function, the argument is not JSON, or the function throws.
bool CallBridgeFunction(const API_Guid& palette, const std::string& name, const std::string& argumentJson,
                        std::string* reply, std::string* error);

// Whether CallBridgeFunction would take the argument; false with where the JSON is wrong.
bool CheckBridgeArgument(const std::string& argumentJson, std::string* error);

// Called with each script a browser is asked to run (the runner prints it); none by default.
void SetPageScriptSink(std::function<void(const std::string&)> sink);
// Called when a browser is asked to reload its page; none by default.
void SetPageReloadSink(std::function<void()> sink);
// Called with the new client size each time a palette window's client size changes, whoever
// changed it; none by default.
void SetPaletteSizeSink(std::function<void(const API_Guid& palette, Int32 width, Int32 height)> sink);

// Off: the idle event no longer finishes page loading, FinishPageLoading alone does, as when a
// real page reports that it loaded. On after a reset.
void SetIdleFinishesLoading(bool on);
// Every browser that loaded or reloaded a page since it last finished hears that loading
// finished, in the order the palettes were made.
void FinishPageLoading();

struct ShellOpen {
    std::string operation;  // "open"; empty when none was given
    std::string file;
    std::string parameters;
    std::string directory;
    Int32 showCommand = 0;
};
// What the module asked the shell to open (ShellExecuteW), oldest first. Nothing is opened.
std::vector<ShellOpen> GetShellOpens();
void SetShellSink(std::function<void(const ShellOpen&)> sink);

}  // namespace Host
