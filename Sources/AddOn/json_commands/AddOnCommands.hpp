#pragma once
#include "GS/ObjectState.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "Reporter.hpp"

// Creates the add-on commands and registers them with the host.
void RegisterAddOnCommands();

// The error reply of every command: {"error": {"code": code}, "message": message}.
GS::ObjectState MakeCommandError(GSErrCode code, const GS::UniString& message);

// Runs a command's Execute body, which returns its reply: an exception leaving it ends in one
// report line under the command's name and in the error reply with the reported code and the
// exception's text, so the caller always gets an answer.
template <typename Body>
GS::ObjectState ExecuteAtBoundary(const char* commandName, Body&& body)
{
    GS::ObjectState reply;
    GS::UniString what;
    const GSErrCode caught = RunAtBoundary(commandName, [&] { reply = body(); }, &what);
    return caught != NoError ? MakeCommandError(caught, what) : reply;
}
