#pragma once
#include "GS/Array.hpp"
#include "roombook/FinishResults.hpp"

// The zone-finishing run over the selected editable zones, or all zones.
void RoomBook_FromMenu(GS::Array<Roombook::RoomBookFinishResult>* results = nullptr);
