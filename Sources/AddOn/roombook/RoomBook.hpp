#pragma once
#include "GS/Array.hpp"

struct RoomBookResult;

// The zone-finishing run over the selected editable zones, or all zones.
void RoomBook_FromMenu(GS::Array<RoomBookResult>* results = nullptr);
