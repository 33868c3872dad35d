#pragma once
// The host's undo history and write refusals, as the runner and the tests see them.
// The add-on never includes this.
#include <functional>
#include <string>
#include <vector>

#include "GS/Types.hpp"

namespace Host {

// The names of the undo steps taken, oldest first (UTF-8).
std::vector<std::string> GetUndoSteps();
// Restores the project as it was before the last step and drops that step, as the user's
// undo does; false when there is no step.
bool UndoLastStep();

// How many elements each undo step keeps to put back, oldest first: those the step changed.
std::vector<size_t> GetUndoStepElementCounts();
// How many of those each step keeps whole; the others it keeps as the property values it changed.
std::vector<size_t> GetUndoStepWholeElementCounts();

// How often the named write call ("ACAPI_Element_AddClassificationItem" ...) was refused for
// being made outside an undoable command.
Int32 GetRefusedWriteCount(const std::string& call);

// While on, ACAPI_CallUndoableCommand answers 0x81060388 without running its callback, as the
// host does when it will not open an undo step; changes made without a step are allowed then
// and cannot be undone. Off after a reset.
void SetUndoRefused(bool refused);

// The next count host commands, undoable or not, answer 0x81060388 without running, as the
// host does when it is busy with something else.
void RefuseCommands(Int32 count);

// Runs hook once, when the next undoable command is about to run its callback (a refused one
// does not count), before the host takes its snapshot: what the hook changes stands for another
// user acting just then and is neither rolled back nor undone with the step. A later call
// replaces a hook not yet run; Host::Reset drops it.
void RunAtNextUndoableCommand(std::function<void()> hook);

struct CommandRun {
    std::string name;
    bool undoable = false;
};
// The host commands that ran (refused ones not), oldest first.
std::vector<CommandRun> GetCommandLog();

// Whether groups are suspended, as the element tool command 'SUSP' switches it.
bool IsSuspendGroupOn();

}  // namespace Host
