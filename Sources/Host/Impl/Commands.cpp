// The add-on commands the module registered, run by name.
#include "HostState.hpp"

namespace Host {

std::vector<CommandInfo> GetAddOnCommands()
{
    std::vector<CommandInfo> result;
    for (const auto& command : HostImpl::State().commands) {
        result.push_back({command->GetNamespace(), command->GetName()});
    }
    return result;
}

// Commands are matched by name alone, without their namespace, so when two share a name the first
// in the list runs. False means that no command has the name; what Execute throws passes through
// to the caller. Both reply and error may be null.
bool RunAddOnCommand(const GS::UniString& name, const GS::ObjectState& parameters, GS::ObjectState* reply,
                     std::string* error)
{
    for (const auto& command : HostImpl::State().commands) {
        if (command->GetName() != name) continue;
        API_AddOnCommandContext context;
        GS::ObjectState result = command->Execute(parameters, context);
        if (reply != nullptr) *reply = std::move(result);
        return true;
    }
    if (error != nullptr) *error = "no add-on command named \"" + name.ToUtf8() + "\"";
    return false;
}

}  // namespace Host
