#pragma once


// Creates the add-on commands and registers them with the host.
void RegisterAddOnCommands();
