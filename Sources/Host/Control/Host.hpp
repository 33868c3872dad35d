#pragma once
// What the runner and the tests use to drive the host: load a module, run its menu items,
// send events, answer dialogs, set the clock and folders, and read what the module wrote.
// The add-on never includes this.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "API/AddOnCommands.hpp"
#include "API/Environment.hpp"
#include "API/Menus.hpp"
#include "API/Notifications.hpp"
#include "API/Palettes.hpp"
#include "API/Resources.hpp"
#include "API/SpecFolders.hpp"
#include "GS/Array.hpp"
#include "GS/ObjectState.hpp"

namespace Host {

// Empties the project and all host state: menus, handlers, report, alerts, queues,
// palettes, commands, folders (none), language ("INT"), clock (0), module (unloaded).
void Reset();

// ---- application ----
void SetApplicationLanguage(const GS::UniString& language);  // "RUS", "INT" ...
void SetSpecialFolder(API_SpecFolderID id, const std::string& path);
void ClearSpecialFolders();
// The clock stands still at milliseconds until advanced; setting it stops following a source.
void SetClock(Int64 milliseconds);
// The clock reads the source's milliseconds, plus whatever was set or advanced (tests give
// their own source; the runner follows the steady clock from the moment of the call).
void SetClockSource(std::function<Int64()> source);
void FollowSteadyClock();
void AdvanceClock(Int64 milliseconds);
Int64 GetClock();
bool IsKeptInMemory();
Int32 GetHighlightClearCount();

// ---- report window and alerts ----
// Everything written to the report window since the last Reset/ClearReport, UTF-8.
std::string GetReportText();
void ClearReport();
// Called with each text as it is written (the runner prints it at once).
void SetReportSink(std::function<void(const std::string&)> sink);
struct Alert {
    std::string title;
    std::string text;
};
std::vector<Alert> GetAlerts();
void SetAlertSink(std::function<void(const Alert&)> sink);

// ---- modal dialogs ----
void QueueDialogAnswer(Int32 answer);
// Resource ids of the modal dialogs invoked so far, in order.
std::vector<short> GetInvokedDialogs();

// ---- the module ----
struct ModuleEntryPoints {
    API_AddonType (*checkEnvironment)(API_EnvirParams*) = nullptr;
    GSErrCode (*registerInterface)() = nullptr;
    GSErrCode (*initialize)() = nullptr;
    GSErrCode (*freeData)() = nullptr;
    const API_ModuleResourceFile* (*resources)() = nullptr;
};
struct StartupResult {
    API_AddonType addonType = APIAddon_DontRegister;
    API_EnvirParams envir;
    GSErrCode registerResult = NoError;
    GSErrCode initializeResult = NoError;
    bool initialized = false;  // false when the module asked not to be registered
};
// Loads the module file (dlopen), finds its entry points and resources, and starts it:
// CheckEnvironment, then RegisterInterface, then Initialize. False with a message when the
// file or an entry point is missing.
bool LoadModuleFile(const std::string& path, StartupResult* result, std::string* error);
// The same for entry points already in the process.
bool LoadModule(const ModuleEntryPoints& entryPoints, StartupResult* result, std::string* error);
// FreeData, then the module is released; handlers and palettes it left behind are forgotten.
void UnloadModule();
bool IsModuleLoaded();
// The string lists of a module file (list id -> item number -> text), read without starting it.
using ModuleStringLists = std::map<GSResID, std::map<Int32, GS::UniString>>;
bool ReadModuleStringLists(const std::string& path, ModuleStringLists* lists, std::string* error);

// ---- menus ----
struct MenuItem {
    GS::UniString text;
    GSFlags flags = 0;
    GS::UniString resourceFlags;  // what followed the text in the menu resource, from the first "^" on
};
struct Menu {
    GSResID menuResID = 0;
    GSResID promptResID = 0;
    GS::UniString title;
    std::vector<MenuItem> items;  // items[0] is item 1
    std::vector<GS::UniString> prompts;  // prompts[0] is the prompt of item 1 (line 2 of the prompt list)
    bool hasHandler = false;
};
std::vector<Menu> GetMenus();
// Runs item (1-based) of the module's menu through its installed handler. False with a
// message when there is no such item or no handler.
bool RunMenuItem(Int32 item, GSErrCode* result, std::string* error);
// Finds an item by its current text (case-insensitive); 0 when none.
Int32 FindMenuItem(const GS::UniString& text);

// ---- notifications ----
// Delivered only when the module caught the event; NoError otherwise.
GSErrCode SendProjectEvent(API_NotifyEventID event);
bool IsProjectEventCaught(API_NotifyEventID event);
GSErrCode SendSelectionChange();
bool IsSelectionChangeCaught();

// ---- add-on commands ----
struct CommandInfo {
    GS::UniString nameSpace;
    GS::UniString name;
};
std::vector<CommandInfo> GetAddOnCommands();
// The host's JSON interface (docs/host-layer.md): a request
// {"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":{...},"addOnCommandParameters":{...}}}
// gives {"succeeded":true,"result":{"addOnCommandResponse":{...}}} or
// {"succeeded":false,"error":{"code":...,"message":...}}, as one line of JSON. Parameters are
// checked against the command's input schema before it runs.
std::string ExecuteJsonRequest(const std::string& requestText);
// Calls Execute of the first command of that name directly, without the schema check: the
// commands' own parameter checks are reached this way. False with a message when no
// registered command has that name.
bool RunAddOnCommand(const GS::UniString& name, const GS::ObjectState& parameters, GS::ObjectState* reply,
                     std::string* error);
bool ObjectStateFromJson(const std::string& json, GS::ObjectState* result, std::string* error);
std::string ObjectStateToJson(const GS::ObjectState& state);

// ---- palettes ----
struct PaletteRegistration {
    Int32 referenceID = 0;
    API_Guid guid;
    GSFlags flags = 0;
};
std::vector<PaletteRegistration> GetRegisteredPalettes();
// The next registration of this palette fails with the code.
void FailPaletteRegistration(const API_Guid& guid, GSErrCode code);

}  // namespace Host
