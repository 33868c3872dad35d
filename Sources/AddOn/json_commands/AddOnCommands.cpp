#include "json_commands/AddOnCommands.hpp"

#include "PendingServices.hpp"


void RegisterAddOnCommands() { PendingService_Called("RegisterAddOnCommands"); }
