#pragma once
// How the rule parser reads a description, as the palette's "ACAPI" object shows it.
#include "GS/Ref.hpp"
#include "JS/Values.hpp"

// The commands of the description text: a JSON text, or {ok:false, error} for no argument.
GS::Ref<JS::Base> ParsePropertyDescription(GS::Ref<JS::Base> argument);
// The payload [description, elemGuid] as JSON.stringify writes it: the "Sync" rules and the
// other commands of the description, as a JSON text; refusals as {ok:false, error}.
GS::Ref<JS::Base> ParsePropertyForElement(GS::Ref<JS::Base> argument);
