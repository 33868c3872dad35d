#pragma once
// Counting and failing single host calls, for tests of how the add-on reads and copes. Only
// the calls that read the project's information, attributes, location, property groups and
// definitions, element headers, records and memos, property values, library parts and their
// parameters, element lists, preferences, group suspension, classification writes, definition
// changes, an element's item in a system and all its items, its IFC properties, the
// application's language, tool defaults, favourites, creating, deleting and grouping elements,
// the database lookups and switches, the navigation calls, drawing links, the 3D window's
// settings, 3D documents, an element's 3D model, a wall's connected openings, a zone's relations
// and room reductions and the search by position take part; each is named by its function
// name ("ACAPI_GeoLocation_GetPlaceSets" ...), the tool command 'GRUP' also as
// "ACAPI_Element_Tool/GRUP", a 3D component read also by its kind
// ("ACAPI_ModelAccess_GetComponent/pgon" ...), each room-reduction polygon handed out also as
// "ACAPI_Element_RoomReductions/polygon" (failing it ends the enumeration after the polygons
// before it). Reset clears all three.
#include <string>

#include "GS/Types.hpp"

namespace Host {

Int32 GetHostCallCount(const std::string& call);
// Every later call of that name, after the first `after` of them, returns the code without
// doing anything.
void FailHostCall(const std::string& call, GSErrCode code, Int32 after = 0);
// The nth call of that name from now on (1: the next) throws std::bad_alloc before doing
// anything, as a host that runs out of memory would; the calls before and after it are not
// touched. Nothing for an nth below 1.
void ThrowInHostCall(const std::string& call, Int32 nth);

}  // namespace Host
