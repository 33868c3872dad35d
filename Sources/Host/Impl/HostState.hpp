#pragma once
// The host's machinery state behind the platform calls and the Host control functions.
// One instance for the process; Host::Reset returns it to its start.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "API/AddOnCommands.hpp"
#include "API/APIGuid.hpp"
#include "API/Environment.hpp"
#include "API/Menus.hpp"
#include "API/Notifications.hpp"
#include "API/Palettes.hpp"
#include "API/Resources.hpp"
#include "API/SpecFolders.hpp"
#include "DG/Palette.hpp"
#include "GS/HashTable.hpp"
#include "Host.hpp"
#include "HostDialogs.hpp"
#include "HostPalettes.hpp"
#include "HostUndo.hpp"
#include "Monitoring.hpp"
#include "ProjectModel.hpp"
#include "PropertyUndo.hpp"

namespace HostImpl {

constexpr GSResModule OwnResModule = 1;

struct MenuState {
    GSResID menuResID = 0;
    GSResID promptResID = 0;
    GS::UniString title;
    std::vector<Host::MenuItem> items;  // items[0] is item 1
    std::vector<GS::UniString> prompts;
    APIMenuCommandProc* handler = nullptr;
};

struct PaletteState {
    Int32 referenceID = 0;
    API_Guid guid;
    GSFlags flags = 0;
    APIPaletteControlCallBackProc* callBack = nullptr;
};

// A string list: item number → text.
using StringList = std::map<Int32, GS::UniString>;

struct ModuleState {
    bool loaded = false;
    void* handle = nullptr;  // dlopen handle; null for entry points already in the process
    Host::ModuleEntryPoints entryPoints;
    std::map<GSResID, StringList> stringLists;
    std::map<std::string, std::string> files;  // resource file name → bytes, copied out of the module
};

// What the user's undo puts back: the elements the step changed, as they were before it (whole,
// or only the property values where it changed nothing else), and the rest of the project (its
// arrays and texts shared with the project where the step left them).
struct UndoStep {
    GS::UniString name;
    Host::Model::Project settings;  // its element table empty
    ElementTable::BeforeMap elements;
    PropertiesBeforeMap properties;
};

// The editing of one element's GDL parameters, between ACAPI_LibraryPart_OpenParameters and
// ACAPI_LibraryPart_CloseParameters.
struct ParameterEditing {
    bool open = false;
    API_Guid owner;
    GS::Array<API_AddParType> params;
};

// One entry of the modal dialogs' answer queue: a number, or the user's actions (Impl/Dg).
struct DialogAnswer {
    Int32 number = 0;
    bool scripted = false;
    std::vector<Host::DialogStep> steps;
};

struct HostState {
    // application
    bool keptInMemory = false;
    GS::UniString language = "INT";
    Int64 clock = 0;
    std::function<Int64()> clockSource;  // empty: the clock stands still
    Int32 highlightClearCount = 0;
    std::map<API_SpecFolderID, std::string> specialFolders;

    // report window, alerts and modal dialogs
    std::string report;
    std::function<void(const std::string&)> reportSink;
    std::vector<Host::Alert> alerts;
    std::function<void(const Host::Alert&)> alertSink;
    std::deque<DialogAnswer> dialogAnswers;
    std::vector<short> invokedDialogs;
    std::vector<Host::DialogRecord> dialogRecords;
    std::function<void(const Host::DialogRecord&)> dialogSink;

    // what the module installed
    ModuleState module;
    std::vector<MenuState> menus;
    GSFlags projectEventMask = 0;
    APIProjectEventHandlerProc* projectEventHandler = nullptr;
    APISelectionChangeHandlerProc* selectionHandler = nullptr;
    std::vector<std::unique_ptr<API_AddOnCommand>> commands;
    std::vector<PaletteState> palettes;
    std::vector<std::pair<API_Guid, GSErrCode>> paletteFailures;

    // palette windows the module made, in the order made; the screens they stand on
    std::vector<DG::Palette*> paletteWindows;
    DG::NativeRect screens{0, 0, 1920, 1080};
    std::vector<std::pair<API_Guid, std::pair<short, short>>> restoredPaletteSizes;
    std::function<void(const std::string&)> pageScriptSink;
    std::function<void()> pageReloadSink;
    std::function<void(const API_Guid&, Int32, Int32)> paletteSizeSink;
    bool idleFinishesLoading = true;
    std::vector<Host::ShellOpen> shellOpens;
    std::function<void(const Host::ShellOpen&)> shellSink;

    // undo steps and where writes are accepted
    std::vector<UndoStep> undoSteps;
    ElementTable::Log elementLog;  // one map per open step, the innermost last
    PropertyLog propertyLog;       // likewise, for elements whose property values alone changed
    Int32 undoDepth = 0;
    Int32 notificationDepth = 0;
    std::map<std::string, Int32> refusedWrites;
    bool suspendGroups = false;
    bool undoRefused = false;  // every undoable command answers APIERR_NOTSUBJECT unrun
    Int32 commandsToRefuse = 0;  // the next ones, undoable or not, answer APIERR_NOTSUBJECT unrun
    std::vector<Host::CommandRun> commandLog;
    std::function<void()> nextUndoableHook;  // run once as the next undoable command starts

    // element observers, reservation changes, view traces
    MonitoringState monitoring;

    // navigation: story and database changes, 3D, zooms and host commands, oldest first
    std::vector<std::string> navigationLog;
    std::function<void(const std::string&)> navigationSink;
    bool databaseInterface = false;  // switched by ACAPI_Database_SetDatabaseInterface

    // library parts
    ParameterEditing parameterEditing;
    std::vector<API_Guid> parameterScriptRuns;  // oldest first

    // memo blocks BMGetPtrSize knows (address → bytes), and the sizes tests make them report
    std::map<const void*, GSSize> memoBlocks;
    GS::HashTable<API_Guid, GSSize> memoSegmentBlockSizes;
};

HostState& State();

MenuState* FindMenu(GSResID menuResID);

// The first palette window with that GUID; null when there is none.
DG::Palette* FindPaletteWindow(const API_Guid& guid);

// Reads the string lists of the module's resource files (the *.json files at the root).
// False with a message naming the file and the place when one is malformed.
bool ParseStringLists(const std::map<std::string, std::string>& files, std::map<GSResID, StringList>* lists,
                      std::string* error);

// NoError where the host accepts a change to the project: inside an undoable command or a
// notification handler. Elsewhere the refusal is counted under the call's name. Every call
// that changes the project starts with it.
GSErrCode CheckWriteScope(const char* call);

// Marks a notification handler's dispatch, inside which the host lets the add-on write.
class NotificationScope {
public:
    NotificationScope() { ++State().notificationDepth; }
    ~NotificationScope() { --State().notificationDepth; }
    NotificationScope(const NotificationScope&) = delete;
    NotificationScope& operator=(const NotificationScope&) = delete;
};

// Adds text to the report window and hands it to the sink.
void AppendReport(const std::string& text);
// Records an alert and hands it to the sink.
void RecordAlert(const Host::Alert& alert);

}  // namespace HostImpl
