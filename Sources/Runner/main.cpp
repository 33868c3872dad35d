// quillmark: loads a project into the host layer, starts the add-on as the host would and
// runs the actions of the command line.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "API/Resources.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "HostDialogs.hpp"
#include "HostFiles.hpp"
#include "HostEditing.hpp"
#include "HostInput.hpp"
#include "HostMonitoring.hpp"
#include "HostNavigation.hpp"
#include "HostPalettes.hpp"
#include "HostUndo.hpp"
#include "Bridge.hpp"
#include "ElementRefs.hpp"
#include "Listener.hpp"
#include "MenuItems.hpp"
#include "Palettes.hpp"
#include "Project.hpp"
#include "ProjectSummary.hpp"
#include "RunnerArgs.hpp"

namespace {

// Input the run can't use ends with 2: a malformed command line, a project that does not load, a
// reference, menu item, palette or page function that is not there, and also an undo with nothing
// to take back. Trouble with the add-on module, an exception that reached a page and a failed save
// end with 1.
constexpr int ExitBadInput = 2;
constexpr int ExitFailed = 1;

int BadInput(const std::string& message)
{
    std::cerr << "quillmark: " << message << std::endl;
    return ExitBadInput;
}

// Follows the link the kernel keeps to the running binary, so the result does not depend on the
// working directory: for /opt/q/bin/quillmark it is /opt/q/bin. When the link can't be read, the
// current folder stands in.
std::string ExecutableFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// A variable that is set but empty counts as unset, otherwise the path would start at the root.
// With neither variable the folder is relative to the working directory. Nothing is created here;
// main does that.
std::string DefaultUserFolder()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
        return std::string(xdg) + "/quillmark";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.config/quillmark";
    return ".quillmark";
}

// Element references of --select and --change: element IDs or GUIDs, comma-separated.
bool ResolveElements(const Runner::Action& action, std::vector<API_Guid>* guids, std::string* error)
{
    std::string missing;
    // The first reference that finds nothing comes back in missing, so the message can quote that
    // one and not the whole list.
    if (Runner::FindElements(Runner::SplitRefs(action.text), guids, &missing)) return true;
    *error = action.place + ": no element with ID or GUID \"" + missing + "\"";
    return false;
}

// What an edit sets: the element, the definition and the value read from the text.
struct Edit {
    // Filled by ResolveEdit alone; after ResolveEditValue by itself only the other two fields hold
    // anything.
    API_Guid element;
    API_Guid definition;
    Host::Model::PropertyValue value;
};

// The property and the value, checked before anything runs; the element is found when the edit
// runs, by the ID it has then.
bool ResolveEditValue(const Runner::Action& action, Edit* edit, std::string* error)
{
    // ResolveEdit takes the front of the found elements and relies on this count.
    if (Runner::SplitRefs(action.text).size() != 1) {
        *error = action.place + ": one element expected";
        return false;
    }
    // The first '=' splits the text, so a value may hold more of them but a property name may not:
    // "Notes/Rule=a=b" gives the name "Notes/Rule" and the value "a=b".
    const std::size_t equals = action.json.find('=');
    const GS::UniString name(action.json.substr(0, equals));
    const std::string text = action.json.substr(equals + 1);
    const Host::Model::Project& project = Host::GetProject();
    const Host::Model::PropertyDefinition* definition = nullptr;
    // The loop does not stop at a match, so of several definitions with the same full name the
    // last one is taken.
    for (const auto& entry : project.propertyDefinitions)
        if (Host::Model::PropertyFullName(project, entry.value) == name) definition = &entry.value;
    // The null test has to come first, as the second half reads through the pointer. A property
    // that takes several values is refused, because an edit carries one.
    if (definition == nullptr || definition->collectionType != Host::Model::CollectionType::Single) {
        *error = action.place + ": no single-value property \"" + name.ToUtf8() + "\"";
        return false;
    }
    edit->definition = definition->guid;
    const std::string bad = action.place + ": \"" + text + "\" is not a value of \"" + name.ToUtf8() + "\"";
    // Text is the starting case and needs no check. For text and boolean values end stays null,
    // which is how the test after the switch knows that no number was parsed.
    Host::Model::Variant variant = Host::Model::MakeText(GS::UniString(text));
    char* end = nullptr;
    switch (definition->valueType) {
        case Host::Model::ValueType::Text:
            break;
        case Host::Model::ValueType::Boolean:
            // Only these two lower-case words count; "1", "yes" or "True" are refused.
            if (text != "true" && text != "false") {
                *error = bad;
                return false;
            }
            variant = Host::Model::MakeBoolean(text == "true");
            break;
        case Host::Model::ValueType::Integer:
            variant = Host::Model::MakeInteger(static_cast<Int32>(std::strtol(text.c_str(), &end, 10)));
            break;
        // Every type that is not text, boolean or integer is read as a real number.
        default:
            variant = Host::Model::MakeReal(std::strtod(text.c_str(), &end));
            break;
    }
    // The whole text must be used up: for "12mm" parsing stops at the 'm' and the value is
    // refused. Empty text needs its own test, because there end points at the closing zero just as
    // it does after a complete number.
    if (end != nullptr && (text.empty() || *end != '\0')) {
        *error = bad;
        return false;
    }
    edit->value.variants.Push(variant);
    return true;
}

// Called when the action runs. The value is worked out again here, since the Edit that main filled
// while checking was thrown away.
bool ResolveEdit(const Runner::Action& action, Edit* edit, std::string* error)
{
    std::vector<API_Guid> guids;
    if (!ResolveEditValue(action, edit, error) || !ResolveElements(action, &guids, error)) return false;
    edit->element = guids.front();
    return true;
}

// A reference is looked up as the project stands when its action runs: an earlier action may
// have renamed or made the element. One that names nothing stops the run like bad input.
int RefusedReference(const std::string& error)
{
    // The nonzero code makes main leave its action loop and unload the module. Actions that
    // already ran stay done, but no summary, changes or output file follow.
    std::cerr << "quillmark: " << error << std::endl;
    return ExitBadInput;
}

// The add-on module beside the runner.
std::string ModulePath() { return ExecutableFolder() + "/libquillmark_addon.so"; }

// A file the run writes at the end must have a folder to go to: found out afterwards, the
// run's work would be lost.
bool CheckOutPath(const std::string& path, std::string* error)
{
    namespace fs = std::filesystem;
    const fs::path out(path);
    // A bare file name such as "out.json" has no parent path, and an empty path is not a folder,
    // so the working directory is used.
    const fs::path folder = out.has_parent_path() ? out.parent_path() : fs::path(".");
    // The overloads that take ec return false on an error instead of throwing, so a path that
    // can't be looked at is reported as having no folder.
    std::error_code ec;
    // The order matters: an existing folder has a parent too and would pass the later tests.
    // Making a file in a folder takes both write and search permission, hence the two flags.
    if (fs::is_directory(out, ec)) {
        *error = "--out " + path + ": is a folder";
    } else if (!fs::is_directory(folder, ec)) {
        *error = "--out " + path + ": no folder " + folder.string();
    } else if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *error = "--out " + path + ": cannot write into " + folder.string() + ": " + std::strerror(errno);
    } else {
        return true;
    }
    return false;
}

// A menu item by number, by English or Russian text, or by the text the add-on gave it;
// 0 when unknown.
Int32 ResolveMenuItem(const Runner::Action& action, const std::vector<Runner::MenuItem>& items)
{
    // The list read from the module file is tried first. Texts given at start-up are known to the
    // host only, so that second lookup is useful only after the module has been loaded.
    if (const int item = Runner::FindMenuItem(items, action.text)) return item;
    return Host::FindMenuItem(GS::UniString(action.text));
}

bool IsNumber(const std::string& text)
{
    // Digits alone count, so "12" is a number while "-1" and "3a" are menu texts. The empty test
    // is needed because a search in an empty string finds no wrong character either.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Prints and picks the exit code, nothing more. A caller that has already started the module
// unloads it first.
int UnknownMenuItem(const Runner::Action& action, const std::vector<Runner::MenuItem>& items)
{
    std::cerr << "quillmark: " << action.place << ": no menu item \"" << action.text << "\"; the items are:\n"
              << Runner::MenuItemsText(items) << std::flush;
    return ExitBadInput;
}

// The add-on's own namespace, the one --command reaches.
const char* const AddOnNamespace = "QuillmarkCommand";

// Both the namespace and the name must match exactly, including case. The answer means something
// only after start-up, when the add-on has registered its commands.
bool IsAddOnCommand(const std::string& name)
{
    for (const Host::CommandInfo& command : Host::GetAddOnCommands())
        if (command.nameSpace.ToUtf8() == AddOnNamespace && command.name.ToUtf8() == name) return true;
    return false;
}

// --command as a request of the host's JSON interface; the parameters were checked to be an object.
std::string CommandRequest(const std::string& name, const std::string& parameters)
{
    // For the name Foo and the parameters {"a":1} this builds
    // {"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":{"commandNamespace":"QuillmarkCommand","commandName":"Foo"},"addOnCommandParameters":{"a":1}}}.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("command");
    writer.String("API.ExecuteAddOnCommand");
    writer.Key("parameters");
    writer.StartObject();
    writer.Key("addOnCommandId");
    writer.StartObject();
    writer.Key("commandNamespace");
    writer.String(AddOnNamespace);
    writer.Key("commandName");
    // The writer escapes quotes and backslashes in the name, so whatever was typed stays one JSON
    // string.
    writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    writer.EndObject();
    // Without parameters the key is left out altogether. RawValue copies its text into the request
    // unparsed, so malformed parameters would spoil the whole request; main parses them once
    // beforehand for this reason.
    if (!parameters.empty()) {
        writer.Key("addOnCommandParameters");
        writer.RawValue(parameters.c_str(), parameters.size(), rapidjson::kObjectType);
    }
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The command's own reply, as the host wrote it, or the interface's error as one line on
// standard error.
void PrintCommandReply(const Runner::Action& action, const std::string& reply)
{
    // The reply is cut as text, not parsed and rewritten, so the command's answer keeps its exact
    // form. The match depends on the host's key order and on there being no spaces.
    const std::string prefix = "{\"succeeded\":true,\"result\":{\"addOnCommandResponse\":";
    if (reply.compare(0, prefix.size(), prefix) == 0) {
        // The two characters dropped at the end close "result" and the outer object: from
        // {"succeeded":true,"result":{"addOnCommandResponse":{"n":1}}} there remains {"n":1}.
        std::cout << reply.substr(prefix.size(), reply.size() - prefix.size() - 2) << std::endl;
        return;
    }
    rapidjson::Document document;
    document.Parse(reply.c_str(), reply.size());
    // The raw reply is the fallback: if it does not parse, or its error lacks an integer code or a
    // string message, it is printed whole. Otherwise a code of 7 with the message "bad" becomes
    // "error 7: bad".
    std::string message = reply;
    if (document.IsObject() && document.HasMember("error") && document["error"].IsObject()) {
        const rapidjson::Value& error = document["error"];
        if (error.HasMember("code") && error["code"].IsInt() && error.HasMember("message") && error["message"].IsString())
            message = "error " + std::to_string(error["code"].GetInt()) + ": " + error["message"].GetString();
    }
    std::cerr << "quillmark: " << action.place << ": " << message << std::endl;
}

// --request @FILE: the file's bytes; otherwise the argument itself.
bool ReadRequest(Runner::Action& action, std::string* error)
{
    // Either way the request ends up in action.json, which is what RunAction sends; action.text
    // keeps what was typed.
    if (action.text.empty() || action.text[0] != '@') {
        action.json = action.text;
        return true;
    }
    const std::string path = action.text.substr(1);
    std::error_code ec;
    // On Linux a folder can be opened for reading and fails only at the first read, so it is
    // caught here to give a clearer message.
    if (std::filesystem::is_directory(path, ec)) {
        *error = action.place + ": " + path + ": is a folder";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = action.place + ": " + path + ": cannot open the file: " + std::strerror(errno);
        return false;
    }
    // A file of 100000 bytes takes two full-or-partial reads, 65536 and then 34464. Appending by
    // count keeps zero bytes, which a string copy would stop at.
    char chunk[65536];
    std::size_t n = 0;
    action.json.clear();
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) action.json.append(chunk, n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it must be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) *error = action.place + ": " + path + ": cannot read the file";
    return !failed;
}

// Whether the palette's page can call the function: the palette window exists and its browser
// registered an "ACAPI" object holding it.
bool HasBridgeFunction(const API_Guid& palette, const std::string& function)
{
    Host::PaletteWindowState state;
    if (!Host::GetPaletteState(palette, &state)) return false;
    // A palette may hold several browsers, and one that offers the function is enough.
    for (const Host::BrowserState& browser : state.browsers)
        for (const Host::BrowserState::Object& object : browser.objects)
            if (object.name == "ACAPI")
                for (const std::string& name : object.functions)
                    if (name == function) return true;
    return false;
}

// Tests from the outside in, so each failure gets its own message: the palette is open, its page
// has the function, then the call itself. The first two are bad input, the last a failure of the
// run.
int RunPageCall(const Runner::Action& action)
{
    // The result of FindPalette is used without a test, so the action must carry the name of a
    // known palette.
    const API_Guid& palette = *Runner::FindPalette(action.text);
    Host::PaletteWindowState state;
    if (!Host::GetPaletteState(palette, &state)) {
        std::cerr << "quillmark: " << action.place << ": the " << action.text << " palette is not open" << std::endl;
        return ExitBadInput;
    }
    if (!HasBridgeFunction(palette, action.function)) {
        std::cerr << "quillmark: " << action.place << ": the " << action.text << " palette's page has no function "
                  << action.function << std::endl;
        return ExitBadInput;
    }
    std::string reply;
    std::string error;
    if (!Host::CallBridgeFunction(palette, action.function, action.json, &reply, &error)) {
        // The add-on let an exception reach the page.
        std::cerr << "quillmark: " << action.place << ": " << error << std::endl;
        return ExitFailed;
    }
    std::cout << "reply: " << reply << std::endl;
    return 0;
}

// Fails only when the palette is not registered. The add-on's own result code is received but
// neither printed nor turned into an exit code.
int SendPaletteMessage(const Runner::Action& action)
{
    GSErrCode result = NoError;
    bool visible = false;
    if (!Host::SendPaletteMessage(*Runner::FindPalette(action.text), static_cast<Int32>(action.number), &result,
                                  &visible)) {
        std::cerr << "quillmark: " << action.place << ": the " << action.text << " palette is not registered"
                  << std::endl;
        return ExitBadInput;
    }
    // Visible is an answer to this one message; after the others it would say nothing, so it is
    // not printed.
    if (action.number == APIPalMsg_IsPaletteVisible) std::cout << "visible: " << (visible ? "true" : "false") << std::endl;
    return 0;
}

// Zero lets the run go on and anything else ends it. Answers, dialog scripts and points are only
// queued here, so on the command line they stand before the action that will use them.
int RunAction(const Runner::Action& action, const std::vector<Runner::MenuItem>& items)
{
    switch (action.kind) {
        case Runner::Action::Menu: {
            GSErrCode result = NoError;
            std::string error;
            // An error from the menu item is reported, but the remaining actions still run and the
            // exit code is unaffected.
            if (!Host::RunMenuItem(ResolveMenuItem(action, items), &result, &error))
                std::cerr << "quillmark: " << action.place << ": " << error << std::endl;
            return 0;
        }
        case Runner::Action::Answer:
            Host::QueueDialogAnswer(static_cast<Int32>(action.number));
            return 0;
        case Runner::Action::Dialog: {
            std::vector<Host::DialogStep> steps;
            std::string error;
            Host::ParseDialogScript(action.text, &steps, &error);  // checked with the arguments
            Host::QueueDialogScript(steps);
            return 0;
        }
        case Runner::Action::Point:
            Host::QueuePointInput({action.point[0], action.point[1], action.point[2]});
            return 0;
        case Runner::Action::Select: {
            std::vector<API_Guid> guids;
            std::string error;
            if (!ResolveElements(action, &guids, &error)) return RefusedReference(error);
            Runner::SelectAsUser(guids);
            return 0;
        }
        case Runner::Action::Command:
            // A command that fails prints its error and the run continues, as with a menu item.
            PrintCommandReply(action, Host::ExecuteJsonRequest(CommandRequest(action.text, action.json)));
            return 0;
        case Runner::Action::Request:
            // Unlike --command, the reply is printed whole, envelope included, whether it
            // succeeded or not.
            std::cout << Host::ExecuteJsonRequest(action.json) << std::endl;
            return 0;
        case Runner::Action::Event:
            Host::SendProjectEvent(static_cast<API_NotifyEventID>(action.number));
            return 0;
        case Runner::Action::Change: {
            std::vector<API_Guid> guids;
            std::string error;
            if (!ResolveElements(action, &guids, &error)) return RefusedReference(error);
            // One event for each element, in the order the references were resolved.
            for (const API_Guid& guid : guids)
                Host::SendElementEvent(static_cast<API_ElementDBEventID>(action.number), guid);
            return 0;
        }
        case Runner::Action::Edit: {
            Edit edit;
            std::string error;
            if (!ResolveEdit(action, &edit, &error)) return RefusedReference(error);
            // The value is stored under the definition's GUID, not its name. The lambda refers to
            // the local edit, which is gone once this case ends.
            Host::EditElement(edit.element, [&](Host::Model::Element& element) {
                element.properties.Put(edit.definition, edit.value);
            });
            return 0;
        }
        case Runner::Action::CancelAfter:
            Host::SetProcessCancelAfter(static_cast<Int32>(action.number));
            return 0;
        case Runner::Action::Wait:
            Host::AdvanceClock(action.number);
            return 0;
        case Runner::Action::Idle:
            Host::SendIdle();
            return 0;
        case Runner::Action::PaletteMessage:
            return SendPaletteMessage(action);
        case Runner::Action::Js:
            return RunPageCall(action);
        case Runner::Action::RefuseCommands:
            Host::RefuseCommands(static_cast<Int32>(action.number));
            return 0;
        case Runner::Action::Undo: {
            // The names are copied before the undo, so steps.back() can still name the step just
            // taken back. With no steps the host is not asked at all; a refusal by the host gives
            // the same message.
            const std::vector<std::string> steps = Host::GetUndoSteps();
            if (steps.empty() || !Host::UndoLastStep()) {
                std::cerr << "quillmark: " << action.place << ": nothing to undo" << std::endl;
                return 2;
            }
            std::cerr << "undo: " << steps.back() << std::endl;
            return 0;
        }
    }
    // Reached only by a kind outside the enum, since each enumerator has a case that returns.
    return 0;
}

// What a closed modal dialog showed: its title and outcome, its texts line by line, and its list
// boxes with their headers and rows ("[#RRGGBB: tabs]" for coloured tabs, "(greyed)" for a disabled
// row).
void PrintDialog(const Host::DialogRecord& record)
{
    // Set as the host's dialog sink, and writes to standard error so that replies on standard
    // output stay apart. Buttons come first, then texts and lists in layout order; hidden items
    // are skipped.
    const Host::DialogLayout& layout = record.closed;
    std::cerr << "dialog: " << layout.title << " | " << (record.accepted ? "accepted" : "cancelled") << std::endl;
    // The numbers --answer and --dialog "click N" take.
    for (const Host::DialogItemLayout& item : layout.items)
        if (item.visible && item.kind == "button")
            std::cerr << "dialog button: " << item.index << " " << item.text << std::endl;
    const auto joined = [](const std::vector<std::string>& cells) {
        std::string line;
        for (size_t i = 0; i < cells.size(); ++i) line += (i == 0 ? "" : " | ") + cells[i];
        return line;
    };
    for (const Host::DialogItemLayout& item : layout.items) {
        if (!item.visible) continue;
        if (item.kind == "text" && !item.text.empty()) {
            const std::string colour = item.textColour.empty() ? "" : "[" + item.textColour + "] ";
            size_t start = 0;
            // The limit includes the size itself, so a text ending in a line break gives a last
            // empty line: for "a\n" start becomes 2, equal to the size, and an empty line is
            // printed. At the last line end is npos, and substr then takes all that is left.
            while (start <= item.text.size()) {
                const size_t end = item.text.find('\n', start);
                std::cerr << "dialog text: " << colour << item.text.substr(start, end - start) << std::endl;
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
        if (item.kind != "list") continue;
        std::vector<std::string> headers;
        for (const Host::DialogListColumn& column : item.columns) headers.push_back(column.header);
        std::cerr << "dialog list: " << joined(headers) << std::endl;
        for (size_t r = 0; r < item.rows.size(); ++r) {
            std::string marks;
            // The states may be fewer than the rows; a row without one is printed plain.
            if (r < item.rowStates.size()) {
                // Coloured tabs (1-based) grouped by colour, in the order the colours first appear.
                std::vector<std::pair<std::string, std::string>> colours;
                const std::vector<Host::DialogListCell>& cells = item.rowStates[r].cells;
                for (size_t c = 0; c < cells.size(); ++c) {
                    if (cells[c].colour.empty()) continue;
                    // A linear search keeps the colours in order of appearance, which a map would
                    // sort. With red in tabs 1 and 3 and blue in tab 2, the row ends in "
                    // [#FF0000: 1,3] [#0000FF: 2]".
                    auto found = colours.begin();
                    while (found != colours.end() && found->first != cells[c].colour) ++found;
                    if (found == colours.end()) {
                        colours.emplace_back(cells[c].colour, std::to_string(c + 1));
                    } else {
                        found->second += "," + std::to_string(c + 1);
                    }
                }
                for (const auto& colour : colours) marks += " [" + colour.first + ": " + colour.second + "]";
                if (!item.rowStates[r].enabled) marks += " (greyed)";
            }
            std::cerr << "dialog row: " << joined(item.rows[r]) << marks << std::endl;
        }
    }
}

// Opens the palette unless the actions left it showing, then answers standard input.
void RunBridge(const std::string& name, const std::string& loadedText, const std::string& userFolder,
               std::ostream& protocol)
{
    // The bridge writes through the stream passed in, not std::cout, which main has by now pointed
    // at standard error. Each line is flushed at once, because a reader at the other end of a pipe
    // waits for it.
    Runner::Bridge bridge;
    bridge.palette = *Runner::FindPalette(name);
    bridge.loadedProject = loadedText;
    bridge.settingsPath = userFolder + "/QuillmarkAddonConfig.json";
    bridge.write = [&protocol](const std::string& line) { protocol << line << '\n' << std::flush; };
    Host::PaletteWindowState state;
    // A palette that has no window and one that is hidden are treated alike: its menu item is run.
    if (!Host::GetPaletteState(bridge.palette, &state) || !state.visible) {
        const Runner::PaletteOpening opening = Runner::OpenPaletteBy(name);
        // The answer must be queued before the menu item runs, since the item's dialog takes it
        // while it is open. Zero means that no answer is needed.
        if (opening.answer != 0) Host::QueueDialogAnswer(opening.answer);
        GSErrCode result = NoError;
        std::string error;
        // A failure is reported only; the bridge is still announced and goes on to read its input.
        if (!Host::RunMenuItem(opening.menuItem, &result, &error))
            std::cerr << "quillmark: --bridge " << name << ": " << error << std::endl;
    }
    Runner::AnnounceBridge(bridge);
    Runner::ConnectBridge(bridge);
    // The qualified name is needed: a bare RunBridge is the name of this function.
    Runner::RunBridge(bridge, std::cin);
}

}  // namespace

// Runs in stages whose order matters: parse, check all that can be checked, set up the host, load
// the module, check what only the started add-on knows, run the actions, serve or bridge, unload,
// then report and save. Once the module is loaded, each way out unloads it exactly once.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    Runner::Options options;
    std::string error;
    if (!Runner::ParseArguments(args, &options, &error)) return BadInput(error);
    // Read from the module file without starting the add-on, because the help text lists the items
    // too. Help is still printed when this fails; any other run stops at the empty list, with the
    // error set here.
    const std::vector<Runner::MenuItem> items = Runner::ReadMenuItems(ModulePath(), &error);
    if (options.help) {
        std::cout << Runner::UsageText(Runner::MenuItemsText(items));
        return 0;
    }
    if (items.empty()) {
        std::cerr << "quillmark: " << error << std::endl;
        return ExitFailed;
    }
    // In bridge mode standard output carries the protocol alone; what the run prints otherwise
    // goes to standard error.
    std::ostream protocol(std::cout.rdbuf());
    // The protocol stream took the original buffer on the line before; after this swap it would
    // get the one of standard error. The swap is not undone, so reports, replies and --changes
    // lines all go to standard error in bridge mode.
    if (!options.bridge.empty()) std::cout.rdbuf(std::cerr.rdbuf());
    if (!options.outPath.empty() && !CheckOutPath(options.outPath, &error)) return BadInput(error);
    // Only a folder that was named must exist already; the default one is created further down.
    if (options.userFolderGiven && !std::filesystem::is_directory(options.userFolder))
        return BadInput("--user-folder " + options.userFolder + ": no such folder");
    if (options.fileRootGiven && !std::filesystem::is_directory(options.fileRoot))
        return BadInput("--file-root " + options.fileRoot + ": no such folder");
    // Texts the add-on gave its items at start-up are checked once it has started.
    for (const Runner::Action& action : options.actions)
        if (action.kind == Runner::Action::Menu && IsNumber(action.text) && Runner::FindMenuItem(items, action.text) == 0)
            return UnknownMenuItem(action, items);

    // Comes before the project is loaded and before any setting below, so that these start from a
    // cleared host. Without a project path the run works on what the reset leaves.
    Host::Reset();
    if (!options.projectPath.empty() && !Host::LoadProjectFile(options.projectPath, &error)) return BadInput(error);
    const std::string loadedText =
        options.summary || options.changes || !options.bridge.empty() ? Host::SaveProjectText() : std::string();

    // What can be checked before the add-on starts is, so bad input changes nothing; element
    // references wait for their action.
    for (Runner::Action& action : options.actions) {
        // The parsed parameters are dropped; only their validity counts, since CommandRequest
        // later inserts the text as it is.
        if (action.kind == Runner::Action::Command && !action.json.empty()) {
            GS::ObjectState parameters;
            if (!Host::ObjectStateFromJson(action.json, &parameters, &error)) return BadInput(action.place + ": " + error);
        }
        // The file is read now, so an action that rewrites it does not change the request.
        if (action.kind == Runner::Action::Request && !ReadRequest(action, &error)) return BadInput(error);
        if (action.kind == Runner::Action::Edit) {
            // A throwaway: property and value are checked early, while the element may not exist
            // yet.
            Edit edit;
            if (!ResolveEditValue(action, &edit, &error)) return BadInput(error);
            continue;
        }
        if (action.kind != Runner::Action::Select && action.kind != Runner::Action::Change) continue;
        // Only the form is tested, as in "A1,,A2"; whether the elements exist is decided when the
        // action runs.
        for (const std::string& ref : Runner::SplitRefs(action.text))
            if (ref.empty()) return BadInput(action.place + ": an empty element reference");
    }

    // A port taken is found before anything runs; requests wait until the actions are done.
    Runner::Listener listener;
    // The default of -1 means no port was asked for, while 0 is a valid request for a free one.
    if (options.servePort >= 0 && !Runner::OpenListener(options.servePort, &listener, &error))
        return BadInput("--serve " + std::to_string(options.servePort) + ": " + error);

    // A failure to create the default folder is not reported here. The folder given by the user is
    // taken as it is.
    std::string userFolder = options.userFolder;
    if (!options.userFolderGiven) {
        userFolder = DefaultUserFolder();
        std::error_code ec;
        std::filesystem::create_directories(userFolder, ec);
    }
    // All three host folders are the same place, so the add-on finds its files there whichever it
    // asks for.
    for (API_SpecFolderID id : {API_UserDocumentsFolderID, API_ApplicationFolderID, API_UserPreferencesFolderID})
        Host::SetSpecialFolder(id, userFolder);
    std::string fileRoot = options.fileRoot;
    if (!options.fileRootGiven) {
        fileRoot = userFolder + "/files";
        std::error_code ec;
        std::filesystem::create_directories(fileRoot, ec);
    }
    Host::SetFileRoot(fileRoot);
    // Language, clock and undo setting are in place before the module is loaded, so the add-on's
    // start-up already sees them.
    Host::SetApplicationLanguage(GS::UniString(options.language));
    if (options.clockGiven) {
        Host::SetClock(options.clock);
    } else {
        Host::FollowSteadyClock();
    }
    Host::SetUndoRefused(options.refuseUndo);
    // The harness's page says when it has loaded.
    Host::SetIdleFinishesLoading(options.bridge.empty());
    // Armed before start-up, unlike the file failures below, so a host call made while the add-on
    // starts can be the one that throws.
    for (const Runner::ThrowingCall& throwing : options.throwingCalls)
        Host::ThrowInHostCall(throwing.call, static_cast<Int32>(throwing.nth));

    // Menu texts and command names can only be checked once the module has started; what
    // start-up wrote is held back until they are, so bad input prints nothing else.
    Host::StartupResult startup;
    if (!Host::LoadModuleFile(ModulePath(), &startup, &error)) {
        std::cerr << "quillmark: " << error << std::endl;
        return ExitFailed;
    }
    // The module is unloaded before the message, and the sinks are not set yet, so what the add-on
    // reports while closing is not printed.
    for (const Runner::Action& action : options.actions) {
        if (action.kind == Runner::Action::Menu && ResolveMenuItem(action, items) == 0) {
            Host::UnloadModule();
            return UnknownMenuItem(action, items);
        }
        if (action.kind == Runner::Action::Command && !IsAddOnCommand(action.text)) {
            Host::UnloadModule();
            return BadInput(action.place + ": no add-on command named \"" + action.text + "\"");
        }
    }

    const auto printAlert = [](const Host::Alert& alert) {
        std::cerr << "alert: " << alert.title << " | " << alert.text << std::endl;
    };
    // What start-up collected is printed first and the sinks are set afterwards. Set earlier, they
    // would have printed start-up output before the names were checked.
    std::cout << Host::GetReportText() << std::flush;
    for (const Host::Alert& alert : Host::GetAlerts()) printAlert(alert);
    Host::SetReportSink([](const std::string& text) { std::cout << text << std::flush; });
    Host::SetAlertSink(printAlert);
    // navigation log
    Host::SetNavigationSink([](const std::string& line) { std::cerr << "view: " << line << std::endl; });
    Host::SetDialogSink(PrintDialog);
    Host::SetPageScriptSink([](const std::string& script) { std::cerr << "page: " << script << std::endl; });
    // An empty operation is the shell's default one and is shown as "open".
    Host::SetShellSink([](const Host::ShellOpen& open) {
        std::cerr << "shell: " << (open.operation.empty() ? "open" : open.operation) << " " << open.file << std::endl;
    });

    // Counted from here, so what start-up reads takes no failure meant for an action.
    for (const Runner::FailingFileCall& failing : options.failingFileCalls)
        Host::FailFileOperation(failing.operation,
            failing.shortTransfer ? Host::ShortTransfer : Host::DefaultFileFailure(failing.operation),
            static_cast<Int32>(failing.nth));
    // The first nonzero code ends the run without serving, bridging or saving.
    for (const Runner::Action& action : options.actions) {
        const int code = RunAction(action, items);
        if (code != 0) {
            std::cout << std::flush;
            Host::UnloadModule();
            return code;
        }
    }
    // Serving has to return before a bridge can start. Requests go through the same host function
    // as --request.
    if (listener.socket >= 0) Runner::Serve(listener, options.serveLimits, Host::ExecuteJsonRequest);
    if (!options.bridge.empty()) RunBridge(options.bridge, loadedText, userFolder, protocol);

    // Unloaded before the counts and the final texts are taken, so changes the add-on makes while
    // closing are included.
    Host::UnloadModule();
    // A fault that never fired tested nothing; the run itself went as it would without it.
    for (const Runner::ThrowingCall& throwing : options.throwingCalls) {
        // With N at 5, three calls give the message and five or more give none. The exit code
        // stays as it is.
        const Int32 made = Host::GetHostCallCount(throwing.call);
        if (made < throwing.nth)
            std::cerr << "quillmark: " << throwing.place << ": " << throwing.call << " was called " << made
                      << " times, nothing was thrown" << std::endl;
    }
    for (const Runner::FailingFileCall& failing : options.failingFileCalls) {
        const Int32 made = Host::GetFileOperationCount(failing.operation);
        if (made < failing.nth)
            std::cerr << "quillmark: " << failing.place << ": " << failing.operation << " was called " << made
                      << " times, nothing failed" << std::endl;
    }
    // Both reports compare the text saved before the add-on started with the project as it is now,
    // so start-up changes show up too. Changes go to standard output and the summary to standard
    // error, which lets them be captured apart.
    if (options.changes)
        for (const std::string& line : Runner::ChangeLines(loadedText, Host::SaveProjectText()))
            std::cout << line << std::endl;
    if (options.summary)
        for (const std::string& line : Runner::SummaryLines(loadedText, Host::SaveProjectText()))
            std::cerr << "summary: " << line << std::endl;
    // Saving comes last, so a run that stopped earlier leaves the output path untouched.
    if (!options.outPath.empty() && !Host::SaveProjectFile(options.outPath, &error)) {
        std::cerr << "quillmark: " << error << std::endl;
        return ExitFailed;
    }
    return 0;
}
