#include "API/AddOnCommands.hpp"

#include "API/ErrorCodes.hpp"
#include "HostState.hpp"

GSErrCode ACAPI_AddOnAddOnCommunication_InstallAddOnCommandHandler(std::unique_ptr<API_AddOnCommand>& command)
{
    if (command == nullptr) return APIERR_BADPARS;
    auto& commands = HostImpl::State().commands;
    const GS::UniString nameSpace = command->GetNamespace();
    const GS::UniString name = command->GetName();
    for (const auto& existing : commands) {
        if (existing->GetNamespace() == nameSpace && existing->GetName() == name) return APIERR_BADPARS;
    }
    commands.push_back(std::move(command));
    return NoError;
}
