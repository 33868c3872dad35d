#include "API/Undo.hpp"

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

// The project goes back to the snapshot, but the GUIDs handed out since stay spent.
void RollBack(Host::Model::Project&& before)
{
    before.usedGuids = std::move(Host::GetProject().usedGuids);
    Host::GetProject() = std::move(before);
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
    // The whole project, GUID counter included; the GUIDs the step hands out stay spent all the same.
    Host::Model::Project before = Host::GetProject();
    GSErrCode err = NoError;
    try {
        const UndoDepth depth;
        err = callback();
    } catch (...) {
        // A step broken off by an exception is taken back whole; the exception is the caller's.
        KeepDirectWrites(Host::GetProject(), before);
        RollBack(std::move(before));
        throw;
    }
    KeepDirectWrites(Host::GetProject(), before);
    if (err != NoError) {
        RollBack(std::move(before));
        return err;
    }
    // A command that changed nothing leaves nothing to undo.
    if (outermost && !(before == Host::GetProject()))
        HostImpl::State().undoSteps.push_back({undoString, std::move(before)});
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

bool UndoLastStep()
{
    std::vector<HostImpl::UndoStep>& steps = HostImpl::State().undoSteps;
    if (steps.empty()) return false;
    KeepDirectWrites(GetProject(), steps.back().before);
    RollBack(std::move(steps.back().before));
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
