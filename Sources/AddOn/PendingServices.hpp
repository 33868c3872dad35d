#pragma once
// Services the menu and the handlers call whose own work has not been written yet. Each one
// records that it was called, so the shell around it can be checked; nothing else happens.
#include "GS/Array.hpp"
#include "GS/UniString.hpp"

void PendingService_Called(const char* name);
const GS::Array<GS::UniString>& PendingService_Calls();
void PendingService_ClearCalls();
