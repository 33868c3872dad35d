#include "API/AddOnCommands.hpp"

#include "API/ErrorCodes.hpp"
#include "CommandSchema.hpp"
#include "HostState.hpp"

namespace {

// The host converts and checks by the schemas it is given: one it cannot read is refused
// when the command registers, not when a caller first reaches it.
bool SchemasAreReadable(const API_AddOnCommand& command)
{
    if (const auto definitions = command.GetSchemaDefinitions())
        if (!HostImpl::CheckCommandSchemaDefinitions(definitions->ToUtf8(), nullptr)) return false;
    for (const auto& schema : {command.GetInputParametersSchema(), command.GetResponseSchema()})
        if (schema && !HostImpl::CheckCommandSchema(schema->ToUtf8(), nullptr)) return false;
    return true;
}

}  // namespace

GSErrCode ACAPI_AddOnAddOnCommunication_InstallAddOnCommandHandler(std::unique_ptr<API_AddOnCommand>& command)
{
    if (command == nullptr || !SchemasAreReadable(*command)) return APIERR_BADPARS;
    auto& commands = HostImpl::State().commands;
    const GS::UniString nameSpace = command->GetNamespace();
    const GS::UniString name = command->GetName();
    for (const auto& existing : commands) {
        if (existing->GetNamespace() == nameSpace && existing->GetName() == name) return APIERR_BADPARS;
    }
    commands.push_back(std::move(command));
    return NoError;
}
