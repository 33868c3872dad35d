#pragma once
// The zone-finishing run end to end: zones chosen, collected, calculated, results written into
// the zones and finishing elements drawn.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "roombook/results/FinishResults.hpp"

// An empty zone list means the selected editable zones, else all editable zones. The results,
// when given, are emptied first and filled only by a drawing stage that succeeded. Without
// leanReading every element's requests are made at once and keep all their read values (tests
// compare both ways).
void RoomBook(GS::Array<Roombook::RoomBookFinishResult>* results, const GS::Array<API_Guid>& zones,
              bool leanReading = true);
void RoomBook_FromMenu(GS::Array<Roombook::RoomBookFinishResult>* results = nullptr);
// False when no zone can be used.
bool RoomBook_GetZones(GS::Array<API_Guid>& zones);
// True when a layer combination whose name ends "qlmrk_fin" was made current.
bool FinishLayerCombination_Activate();
