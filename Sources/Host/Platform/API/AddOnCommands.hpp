#pragma once
// Add-on commands: named entry points other add-ons and scripts call with JSON-shaped parameters.
#include <memory>

#include "GS/ObjectState.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

class API_AddOnCommand {
public:
    virtual ~API_AddOnCommand() = default;
    virtual GS::UniString GetName() const = 0;
    virtual GS::UniString GetNamespace() const = 0;
    // JSON schema texts; an empty text means none.
    virtual GS::UniString GetInputParametersSchema() const { return GS::UniString(); }
    virtual GS::UniString GetResponseSchema() const { return GS::UniString(); }
    virtual GS::ObjectState Execute(const GS::ObjectState& parameters) const = 0;
};

GSErrCode ACAPI_AddOnAddOnCommunication_InstallAddOnCommandHandler(std::unique_ptr<API_AddOnCommand> command);
