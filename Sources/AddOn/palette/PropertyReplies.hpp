#pragma once
// The property palette's property list and the value tally of one property over the selection.
#include "GS/Ref.hpp"
#include "GS/Types.hpp"
#include "JS/Values.hpp"

// Every user-defined property of at most elementLimit selected elements (0: all), as JSON text.
GS::Ref<JS::Base> GetPropertiesList(UInt32 elementLimit);
// The distinct values of the property whose definition GUID text is the argument, with counts.
GS::Ref<JS::Base> GetPropertyValue(GS::Ref<JS::Base> argument, UInt32 elementLimit);
