#pragma once
// Undo steps: the host accepts changes to the project only inside one, or inside a
// notification handler.
#include <functional>

#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// Runs callback as one undo step named undoString and returns the callback's result. When
// the callback returns non-zero, every change it made is rolled back and no step is kept.
// Called inside another undoable command's callback, it runs as part of that outer step: no
// step of its own and its name is dropped; a failing inner callback rolls back only what the
// inner callback changed, and the outer callback decides what happens to the rest.
GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoString, const std::function<GSErrCode()>& callback);

// Runs callback as a named host command that changes nothing: it opens no undo step, so the
// project refuses writes inside it. Returns the callback's result, or 0x81060388 unrun when the
// host cannot run a command now.
GSErrCode ACAPI_CallCommand(const GS::UniString& name, const std::function<GSErrCode()>& callback);
