#pragma once
// The property palette's one model change: a property of the selected editable elements back
// to its definition's default, in one undo step.
#include "API/APIGuid.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/Ref.hpp"
#include "JS/Values.hpp"

class BrowserPalette;

struct PropertyReset {
    GS::Array<API_Guid> selection;
    GS::Array<API_Guid> elements;      // to reset
    GS::Array<API_Property> properties;  // the i-th for the i-th element, marked default
    Int32 successCount = 0;
    Int32 alreadyDefaultCount = 0;
    Int32 errorCount = 0;
};

// The reply object with the counts, or the refusal; the guard's busy or error text when the
// palette cannot serve or the read is refused.
GS::Ref<JS::Base> ResetPropertyToDefault(BrowserPalette& palette, GS::Ref<JS::Base> argument);
// The read phase, inside a command that changes nothing.
GSErrCode CollectPropertiesToReset(const API_Guid& definitionGuid, UInt32 elementLimit, PropertyReset& reset);
// The write phase, inside the undo step.
GSErrCode ResetPropertyToDefaultCommand(PropertyReset& reset);
