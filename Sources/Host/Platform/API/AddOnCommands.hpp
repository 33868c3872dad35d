#pragma once
// Add-on commands: named entry points other programs call through the host's JSON interface.
// The host converts the request's JSON to a GS::ObjectState, checks it against the command's
// input schema, calls Execute and converts the reply back.
#include <memory>

#include "GS/ObjectState.hpp"
#include "GS/Optional.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

namespace GS {
using String = UniString;
}

// How the host schedules a command; 1: on the host's main thread, between user actions.
enum API_AddOnCommandExecutionPolicy : Int32 {
    API_AddOnCommandRunsInBackground = 0,
    API_AddOnCommandRunsOnMainThread = 1,
};

// What the host hands a running command besides its parameters.
struct API_AddOnCommandContext {
    bool cancelRequested = false;
};

class API_AddOnCommand {
public:
    virtual ~API_AddOnCommand() = default;
    virtual GS::String GetName() const = 0;
    virtual GS::String GetNamespace() const = 0;
    // JSON schema texts; empty: none.
    virtual GS::Optional<GS::UniString> GetSchemaDefinitions() const = 0;
    virtual GS::Optional<GS::UniString> GetInputParametersSchema() const = 0;
    virtual GS::Optional<GS::UniString> GetResponseSchema() const = 0;
    virtual API_AddOnCommandExecutionPolicy GetExecutionPolicy() const = 0;
    virtual bool IsProcessWindowVisible() const = 0;
    virtual GS::ObjectState Execute(const GS::ObjectState& parameters, API_AddOnCommandContext& context) const = 0;
    virtual void OnResponseValidationFailed(const GS::ObjectState& response) const = 0;
};

// Takes ownership of the command when it returns NoError; otherwise the caller keeps it.
GSErrCode ACAPI_AddOnAddOnCommunication_InstallAddOnCommandHandler(std::unique_ptr<API_AddOnCommand>& command);
