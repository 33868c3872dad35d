#pragma once
// Whether the project is set up for drawing finishing elements: the finishing classes and the
// properties that link finishing elements to their zones and base elements.
#include "GS/UniString.hpp"
#include "roombook/materials/FinishClasses.hpp"

namespace Roombook {

// With a class map and item table read afresh; the text collects the messages of failed tests.
bool RoomBook_CheckFinishConfig(GS::UniString& text);
// The run's check: the table is a copy because the check marks the items it finds covered.
bool FinishConfig_IsValid(const FinishClassMap& classMap, FinishClassItems classItems);
bool FinishConfig_Check(const FinishClassMap& classMap, FinishClassItems& classItems, GS::UniString& text);

}  // namespace Roombook
