#pragma once
// What every add-on command shares: the base classes the host's command interface asks for,
// the error and success replies, and the readers of GUID texts and text lists.
#include "API/APIGuid.hpp"
#include "API/AddOnCommands.hpp"
#include "GS/Array.hpp"
#include "GS/ObjectState.hpp"
#include "GS/Optional.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "Reporter.hpp"

constexpr const char* CommandNamespace = "QuillmarkCommand";

class CommandBase : public API_AddOnCommand {
public:
    // 1: the command may change the model; 0: it only reads.
    explicit CommandBase(Int32 changesModel = 1) : changesModel(changesModel) {}

    GS::String GetNamespace() const override { return CommandNamespace; }
    GS::Optional<GS::UniString> GetSchemaDefinitions() const override { return {}; }
    GS::Optional<GS::UniString> GetInputParametersSchema() const override { return {}; }
    GS::Optional<GS::UniString> GetResponseSchema() const override { return {}; }
    API_AddOnCommandExecutionPolicy GetExecutionPolicy() const override { return API_AddOnCommandRunsOnMainThread; }
    bool IsProcessWindowVisible() const override { return true; }
    void OnResponseValidationFailed(const GS::ObjectState&) const override {}

protected:
    const Int32 changesModel;
};

class ReadOnlyCommand : public CommandBase {
public:
    ReadOnlyCommand() : CommandBase(0) {}
};

// The error reply of every command: {"error": {"code": code}, "message": message}.
GS::ObjectState MakeCommandError(GSErrCode code, const GS::UniString& message);
// {"success": true}.
GS::ObjectState MakeCommandSuccess();

// The hyphenated 8-4-4-4-12 form of hexadecimal digits, with or without enclosing braces.
bool IsGuidText(const GS::UniString& text);
// The GUID a caller's text names; the null GUID for a text that is not one.
API_Guid GuidFromCommandText(const GS::UniString& text);

struct TextArrayRead {
    bool present = false;
    GSErrCode error = NoError;
};
// Appends the texts of the list member to texts; a value that is not a text stops the reading
// with -7003. A missing member or one that is not a list is not present.
TextArrayRead ReadTextArrayParameter(const GS::ObjectState& parameters, const GS::UniString& name,
                                     GS::Array<GS::UniString>& texts);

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
