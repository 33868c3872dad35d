#pragma once
#include "json_commands/CommandBase.hpp"

// Creates the nine add-on commands and registers them with the host, in their fixed order; a
// command the host refuses costs one report line and stays unavailable.
void RegisterAddOnCommands();
