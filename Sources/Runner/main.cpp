// quillmark: loads a project into the host layer, starts the add-on as the host would and
// runs the actions of the command line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "API/Resources.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "HostDialogs.hpp"
#include "HostEditing.hpp"
#include "HostInput.hpp"
#include "HostMonitoring.hpp"
#include "HostNavigation.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "RunnerArgs.hpp"

namespace {

constexpr int ExitBadInput = 2;
constexpr int ExitFailed = 1;

int BadInput(const std::string& message)
{
    std::cerr << "quillmark: " << message << std::endl;
    return ExitBadInput;
}

std::string ExecutableFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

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
    std::size_t start = 0;
    while (start <= action.text.size()) {
        const std::size_t comma = action.text.find(',', start);
        const std::string ref = action.text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        API_Guid guid;
        if (ref.empty() || !Host::FindElement(GS::UniString(ref), &guid)) {
            *error = action.place + ": no element with ID or GUID \"" + ref + "\"";
            return false;
        }
        guids->push_back(guid);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// What an edit sets: the element, the definition and the value read from the text.
struct Edit {
    API_Guid element;
    API_Guid definition;
    Host::Model::PropertyValue value;
};

bool ResolveEdit(const Runner::Action& action, Edit* edit, std::string* error)
{
    std::vector<API_Guid> guids;
    if (!ResolveElements(action, &guids, error)) return false;
    if (guids.size() != 1) {
        *error = action.place + ": one element expected";
        return false;
    }
    edit->element = guids.front();
    const std::size_t equals = action.json.find('=');
    const GS::UniString name(action.json.substr(0, equals));
    const std::string text = action.json.substr(equals + 1);
    const Host::Model::Project& project = Host::GetProject();
    const Host::Model::PropertyDefinition* definition = nullptr;
    for (const auto& entry : project.propertyDefinitions)
        if (Host::Model::PropertyFullName(project, entry.value) == name) definition = &entry.value;
    if (definition == nullptr || definition->collectionType != Host::Model::CollectionType::Single) {
        *error = action.place + ": no single-value property \"" + name.ToUtf8() + "\"";
        return false;
    }
    edit->definition = definition->guid;
    const std::string bad = action.place + ": \"" + text + "\" is not a value of \"" + name.ToUtf8() + "\"";
    Host::Model::Variant variant = Host::Model::MakeText(GS::UniString(text));
    char* end = nullptr;
    switch (definition->valueType) {
        case Host::Model::ValueType::Text:
            break;
        case Host::Model::ValueType::Boolean:
            if (text != "true" && text != "false") {
                *error = bad;
                return false;
            }
            variant = Host::Model::MakeBoolean(text == "true");
            break;
        case Host::Model::ValueType::Integer:
            variant = Host::Model::MakeInteger(static_cast<Int32>(std::strtol(text.c_str(), &end, 10)));
            break;
        default:
            variant = Host::Model::MakeReal(std::strtod(text.c_str(), &end));
            break;
    }
    if (end != nullptr && (text.empty() || *end != '\0')) {
        *error = bad;
        return false;
    }
    edit->value.variants.Push(variant);
    return true;
}

// A menu item by number or by English text; 0 when unknown.
Int32 ResolveMenuItem(const Runner::Action& action)
{
    if (action.number != 0) return static_cast<Int32>(action.number);
    const GS::UniString wanted(action.text);
    constexpr GSResID EnglishPromptList = 33502;
    for (Int32 item = 1; item <= 18; ++item) {
        GS::UniString text;
        if (RSGetIndString(&text, EnglishPromptList, item + 1, ACAPI_GetOwnResModule()) &&
            text.IsEqual(wanted, GS::CaseInsensitive))
            return item;
    }
    return Host::FindMenuItem(wanted);
}

bool IsAddOnCommand(const std::string& name)
{
    for (const Host::CommandInfo& command : Host::GetAddOnCommands())
        if (command.name.ToUtf8() == name) return true;
    return false;
}

int RunAction(const Runner::Action& action)
{
    switch (action.kind) {
        case Runner::Action::Menu: {
            GSErrCode result = NoError;
            std::string error;
            if (!Host::RunMenuItem(ResolveMenuItem(action), &result, &error))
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
            ResolveElements(action, &guids, &error);
            Host::SetSelection(guids);
            return 0;
        }
        case Runner::Action::Command: {
            GS::ObjectState parameters;
            std::string error;
            if (!action.json.empty()) Host::ObjectStateFromJson(action.json, &parameters, &error);
            GS::ObjectState reply;
            if (!Host::RunAddOnCommand(GS::UniString(action.text), parameters, &reply, &error)) {
                std::cerr << "quillmark: " << action.place << ": " << error << std::endl;
                return 0;
            }
            std::cout << Host::ObjectStateToJson(reply) << std::endl;
            return 0;
        }
        case Runner::Action::Event:
            Host::SendProjectEvent(static_cast<API_NotifyEventID>(action.number));
            return 0;
        case Runner::Action::Change: {
            std::vector<API_Guid> guids;
            std::string error;
            ResolveElements(action, &guids, &error);
            for (const API_Guid& guid : guids)
                Host::SendElementEvent(static_cast<API_ElementDBEventID>(action.number), guid);
            return 0;
        }
        case Runner::Action::Edit: {
            Edit edit;
            std::string error;
            if (!ResolveEdit(action, &edit, &error)) return 0;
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
        case Runner::Action::Undo:
            // Like the user's undo with an empty history: nothing happens.
            Host::UndoLastStep();
            return 0;
    }
    return 0;
}

// What a closed modal dialog showed: its title and outcome, its texts line by line, and its list
// boxes with their headers and rows ("[#RRGGBB: tabs]" for coloured tabs, "(greyed)" for a disabled
// row).
void PrintDialog(const Host::DialogRecord& record)
{
    const Host::DialogLayout& layout = record.closed;
    std::cerr << "dialog: " << layout.title << " | " << (record.accepted ? "accepted" : "cancelled") << std::endl;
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
            if (r < item.rowStates.size()) {
                // Coloured tabs (1-based) grouped by colour, in the order the colours first appear.
                std::vector<std::pair<std::string, std::string>> colours;
                const std::vector<Host::DialogListCell>& cells = item.rowStates[r].cells;
                for (size_t c = 0; c < cells.size(); ++c) {
                    if (cells[c].colour.empty()) continue;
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

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    Runner::Options options;
    std::string error;
    if (!Runner::ParseArguments(args, &options, &error)) return BadInput(error);
    if (options.help) {
        std::cout << Runner::UsageText();
        return 0;
    }

    Host::Reset();
    if (!options.projectPath.empty() && !Host::LoadProjectFile(options.projectPath, &error)) return BadInput(error);

    // Every reference is checked before the add-on starts, so bad input changes nothing.
    for (Runner::Action& action : options.actions) {
        if (action.kind == Runner::Action::Command && !action.json.empty()) {
            GS::ObjectState parameters;
            if (!Host::ObjectStateFromJson(action.json, &parameters, &error)) return BadInput(action.place + ": " + error);
        }
        if (action.kind == Runner::Action::Edit) {
            Edit edit;
            if (!ResolveEdit(action, &edit, &error)) return BadInput(error);
            // The user edits this element, whatever ID the add-on gives it before.
            action.text = APIGuidToString(edit.element).ToUtf8();
            continue;
        }
        if (action.kind != Runner::Action::Select && action.kind != Runner::Action::Change) continue;
        std::vector<API_Guid> guids;
        if (!ResolveElements(action, &guids, &error)) return BadInput(error);
    }

    std::string userFolder = options.userFolder;
    if (!options.userFolderGiven) {
        userFolder = DefaultUserFolder();
        std::error_code ec;
        std::filesystem::create_directories(userFolder, ec);
    } else if (!std::filesystem::is_directory(userFolder)) {
        return BadInput("--user-folder " + userFolder + ": not a folder");
    }
    for (API_SpecFolderID id : {API_UserDocumentsFolderID, API_ApplicationFolderID, API_UserPreferencesFolderID})
        Host::SetSpecialFolder(id, userFolder);
    Host::SetApplicationLanguage(GS::UniString(options.language));
    Host::SetClock(options.clock);
    Host::SetUndoRefused(options.refuseUndo);
    for (const Runner::ThrowingCall& throwing : options.throwingCalls)
        Host::ThrowInHostCall(throwing.call, static_cast<Int32>(throwing.nth));

    // Menu texts and command names can only be checked once the module has started; what
    // start-up wrote is held back until they are, so bad input prints nothing else.
    const std::string modulePath = ExecutableFolder() + "/libquillmark_addon.so";
    Host::StartupResult startup;
    if (!Host::LoadModuleFile(modulePath, &startup, &error)) {
        std::cerr << "quillmark: " << error << std::endl;
        return ExitFailed;
    }
    for (const Runner::Action& action : options.actions) {
        if (action.kind == Runner::Action::Menu && ResolveMenuItem(action) == 0) {
            Host::UnloadModule();
            return BadInput(action.place + ": no menu item with the text \"" + action.text + "\"");
        }
        if (action.kind == Runner::Action::Command && !IsAddOnCommand(action.text)) {
            Host::UnloadModule();
            return BadInput(action.place + ": no add-on command named \"" + action.text + "\"");
        }
    }

    const auto printAlert = [](const Host::Alert& alert) {
        std::cerr << "alert: " << alert.title << " | " << alert.text << std::endl;
    };
    std::cout << Host::GetReportText() << std::flush;
    for (const Host::Alert& alert : Host::GetAlerts()) printAlert(alert);
    Host::SetReportSink([](const std::string& text) { std::cout << text << std::flush; });
    Host::SetAlertSink(printAlert);
    // navigation log
    Host::SetNavigationSink([](const std::string& line) { std::cerr << "view: " << line << std::endl; });
    Host::SetDialogSink(PrintDialog);

    for (const Runner::Action& action : options.actions) {
        const int code = RunAction(action);
        if (code != 0) {
            Host::UnloadModule();
            return code;
        }
    }

    Host::UnloadModule();
    // A fault that never fired tested nothing; the run itself went as it would without it.
    for (const Runner::ThrowingCall& throwing : options.throwingCalls) {
        const Int32 made = Host::GetHostCallCount(throwing.call);
        if (made < throwing.nth)
            std::cerr << "quillmark: " << throwing.place << ": " << throwing.call << " was called " << made
                      << " times, nothing was thrown" << std::endl;
    }
    if (!options.outPath.empty() && !Host::SaveProjectFile(options.outPath, &error)) {
        std::cerr << "quillmark: " << error << std::endl;
        return ExitFailed;
    }
    return 0;
}
