#include "json_commands/AddOnCommands.hpp"

#include "PendingServices.hpp"

void RegisterAddOnCommands() { PendingService_Called("RegisterAddOnCommands"); }

GS::ObjectState MakeCommandError(GSErrCode code, const GS::UniString& message)
{
    return GS::ObjectState{{"error", GS::ObjectState{{"code", static_cast<Int32>(code)}}}, {"message", message}};
}
