#include "API/Undo.hpp"

#include <unordered_set>
#include <utility>

#include "API/ErrorCodes.hpp"
#include "HostState.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "ElementIndex.hpp"

namespace {

// Depth is restored however the callback leaves.
class UndoDepth {
public:
    UndoDepth() { ++HostImpl::State().undoDepth; }
    ~UndoDepth() { --HostImpl::State().undoDepth; }
    UndoDepth(const UndoDepth&) = delete;
    UndoDepth& operator=(const UndoDepth&) = delete;
};

// Everything of the project but its elements and the GUIDs handed out; the arrays and texts stay
// shared with the project until one side changes them.
Host::Model::Project SettingsOf(Host::Model::Project& project)
{
    std::unordered_set<API_Guid> used = std::move(project.usedGuids);
    project.usedGuids = {};
    Host::Model::Project settings = project;
    project.usedGuids = std::move(used);
    // Dropped before anything changes, so the project's table is never copied.
    settings.elements.Clear();
    return settings;
}

// What one step keeps of the elements it changed.
struct ElementsBefore {
    HostImpl::ElementTable::BeforeMap whole;
    HostImpl::PropertiesBeforeMap properties;
};

// The project goes back to the settings and the elements kept, but the GUIDs handed out since stay
// spent.
void RollBack(Host::Model::Project&& settings, ElementsBefore&& elements)
{
    Host::Model::Project& project = Host::GetProject();
    // Whole copies first: one taken after a property change of the same step holds the new value.
    project.elements.Restore(std::move(elements.whole));
    HostImpl::RestoreProperties(project.elements, std::move(elements.properties));
    settings.usedGuids = std::move(project.usedGuids);
    // The table comes back as Restore left it, and the indexes already know what that changed.
    settings.elements.SwapEntries(project.elements);
    HostImpl::ElementTable::Touched* const touched = project.elements.GetTouched();
    project.elements.SetTouched(nullptr);
    project = std::move(settings);
    project.elements.SetTouched(touched);
    HostImpl::NoteProjectChange();
}

// Layout settings, the 3D window's settings, 3D documents and their settings are written
// outside any undo step: a snapshot taken before them takes them over, so that neither a
// rollback nor an undo takes them back.
void KeepDirectWrites(const Host::Model::Project& now, Host::Model::Project& snapshot)
{
    snapshot.workspace.view3D = now.workspace.view3D;
    GS::Array<Host::Model::Database>& kept = snapshot.workspace.databases;
    for (const Host::Model::Database& current : now.workspace.databases) {
        Host::Model::Database* found = nullptr;
        for (Host::Model::Database& database : kept)
            if (database.guid == current.guid) found = &database;
        if (found != nullptr) {
            found->layout.hasCustomData = current.layout.hasCustomData;
            found->layout.customData = current.layout.customData;
            found->document3D = current.document3D;
        } else if (current.type == APIWind_DocumentFrom3DID) {
            kept.Push(current);  // made since: no other call makes databases
        }
    }
}

// Takes one of the refusals a test asked for.
bool RefuseCommand()
{
    Int32& count = HostImpl::State().commandsToRefuse;
    if (count <= 0) return false;
    --count;
    return true;
}

}  // namespace

GSErrCode ACAPI_CallCommand(const GS::UniString& name, const std::function<GSErrCode()>& callback)
{
    if (!callback) return APIERR_BADPARS;
    if (RefuseCommand()) return APIERR_NOTSUBJECT;
    HostImpl::State().commandLog.push_back({name.ToUtf8(), false});
    return callback();
}

GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoString, const std::function<GSErrCode()>& callback)
{
    if (!callback) return APIERR_BADPARS;
    if (RefuseCommand() || HostImpl::State().undoRefused) return APIERR_NOTSUBJECT;
    HostImpl::State().commandLog.push_back({undoString.ToUtf8(), true});
    if (HostImpl::State().nextUndoableHook) {
        const std::function<void()> hook = std::move(HostImpl::State().nextUndoableHook);
        HostImpl::State().nextUndoableHook = nullptr;
        hook();
    }
    const bool outermost = HostImpl::State().undoDepth == 0;
    Host::Model::Project& project = Host::GetProject();
    // The rest of the project, GUID counter included; the GUIDs the step hands out stay spent all the same.
    Host::Model::Project settings = SettingsOf(project);
    HostImpl::ElementTable::Log& log = HostImpl::State().elementLog;
    HostImpl::PropertyLog& propertyLog = HostImpl::State().propertyLog;
    project.elements.SetLog(&log);
    log.steps.emplace_back();
    propertyLog.steps.emplace_back();
    const auto closeStep = [&log, &propertyLog] {
        ElementsBefore changed{std::move(log.steps.back()), std::move(propertyLog.steps.back())};
        log.steps.pop_back();
        propertyLog.steps.pop_back();
        return changed;
    };
    GSErrCode err = NoError;
    try {
        const UndoDepth depth;
        err = callback();
    } catch (...) {
        // A step broken off by an exception is taken back whole; the exception is the caller's.
        KeepDirectWrites(project, settings);
        RollBack(std::move(settings), closeStep());
        throw;
    }
    KeepDirectWrites(project, settings);
    ElementsBefore changed = closeStep();
    if (err != NoError) {
        RollBack(std::move(settings), std::move(changed));
        return err;
    }
    if (!outermost) {
        // What the outer step had not touched yet stood before the inner one as before the outer;
        // the property records go first, while the outer map still holds only its own elements.
        HostImpl::ElementTable::BeforeMap& outer = log.steps.back();
        HostImpl::HandPropertiesOutward(std::move(changed.properties), outer, propertyLog.steps.back());
        for (auto& entry : changed.whole) outer.emplace(entry.first, std::move(entry.second));
        return NoError;
    }
    project.elements.DropUnchanged(changed.whole);
    HostImpl::DropUnchangedProperties(project.elements, changed.whole, changed.properties);
    // A command that changed nothing leaves nothing to undo.
    if (!changed.whole.empty() || !changed.properties.empty() || !settings.SameSettings(project))
        HostImpl::State().undoSteps.push_back(
            {undoString, std::move(settings), std::move(changed.whole), std::move(changed.properties)});
    return NoError;
}

namespace HostImpl {

GSErrCode CheckWriteScope(const char* call)
{
    HostState& state = State();
    if (state.undoDepth > 0 || state.notificationDepth > 0 || state.undoRefused) return NoError;
    ++state.refusedWrites[call];
    return APIERR_NEEDSUNDOSCOPE;
}

}  // namespace HostImpl

namespace Host {

std::vector<std::string> GetUndoSteps()
{
    std::vector<std::string> names;
    for (const HostImpl::UndoStep& step : HostImpl::State().undoSteps) names.push_back(step.name.ToUtf8());
    return names;
}

std::vector<size_t> GetUndoStepElementCounts()
{
    std::vector<size_t> counts;
    for (const HostImpl::UndoStep& step : HostImpl::State().undoSteps) {
        size_t count = step.elements.size();
        for (const auto& entry : step.properties) count += step.elements.count(entry.first) == 0 ? 1 : 0;
        counts.push_back(count);
    }
    return counts;
}

std::vector<size_t> GetUndoStepWholeElementCounts()
{
    std::vector<size_t> counts;
    for (const HostImpl::UndoStep& step : HostImpl::State().undoSteps) counts.push_back(step.elements.size());
    return counts;
}

bool UndoLastStep()
{
    std::vector<HostImpl::UndoStep>& steps = HostImpl::State().undoSteps;
    if (steps.empty()) return false;
    HostImpl::UndoStep& step = steps.back();
    KeepDirectWrites(GetProject(), step.settings);
    RollBack(std::move(step.settings), {std::move(step.elements), std::move(step.properties)});
    steps.pop_back();
    return true;
}

Int32 GetRefusedWriteCount(const std::string& call)
{
    const auto& refused = HostImpl::State().refusedWrites;
    const auto found = refused.find(call);
    return found == refused.end() ? 0 : found->second;
}

bool IsSuspendGroupOn() { return HostImpl::State().suspendGroups; }

void SetUndoRefused(bool refused) { HostImpl::State().undoRefused = refused; }

void RunAtNextUndoableCommand(std::function<void()> hook) { HostImpl::State().nextUndoableHook = std::move(hook); }

void RefuseCommands(Int32 count) { HostImpl::State().commandsToRefuse = count < 0 ? 0 : count; }

std::vector<CommandRun> GetCommandLog() { return HostImpl::State().commandLog; }

}  // namespace Host
