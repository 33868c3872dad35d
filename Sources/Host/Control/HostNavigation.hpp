#pragma once
// What the tests and the runner read of the host's navigation calls: story, database and window
// changes, the database interface, showing all in 3D, zooms and host commands. They change
// nothing in the project but the current story, database and window, so this log is the only
// trace they leave.
#include <functional>
#include <string>
#include <vector>

#include "API/APIGuid.hpp"
#include "API/Attributes.hpp"

namespace Host {

// One line per call that succeeded, oldest first: "story 2", "database S-1" (by name),
// "database FloorPlan", "window L-1" (by name), "window Floor Plan", "database interface on",
// "database interface off", "show all in 3D", "zoom W-1,W-2" (element IDs, a GUID where the ID is
// empty), "command DOOM".
std::vector<std::string> GetNavigationLog();
void ClearNavigationLog();
// Called with each line as it is logged; an empty function stops it. Host::Reset clears it.
void SetNavigationSink(std::function<void(const std::string&)> sink);

// The layer combinations put in force (ACAPI_Navigator_ChangeCurrLayerComb), oldest first.
std::vector<API_AttributeIndex> GetLayerCombinationChanges();

// The database whose window is in front; null: the floor plan's.
API_Guid GetCurrentWindow();
// Whether the add-on left the database interface switched on.
bool IsDatabaseInterfaceOn();

}  // namespace Host
