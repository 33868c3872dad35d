#pragma once
// The property palette's check of a "Spec_rule" property against the selection.
#include "GS/Ref.hpp"
#include "GS/Types.hpp"
#include "JS/Values.hpp"

// The property definitions of the selection (or of the project when nothing is selected), with
// whether each holds a specification rule; JSON text.
GS::Ref<JS::Base> GetSpecRuleProperties();
// The payload [propertyGuid, limit]: the rule's findings and each of the first elementLimit
// selected elements (10 when 0); JSON text.
GS::Ref<JS::Base> CheckSpecRuleByPropertyGuid(GS::Ref<JS::Base> argument, UInt32 elementLimit);

// The palette's name of a rule parse error code.
const char* SpecParseError_Name(Int32 code);
