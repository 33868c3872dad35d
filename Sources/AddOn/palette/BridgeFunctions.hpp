#pragma once
// The property palette bridge's own small functions and the replies every guarded call shares.
#include "GS/Ref.hpp"
#include "GS/UniString.hpp"
#include "JS/Values.hpp"

// The guard's fixed reply: the busy form when true, the error form otherwise; its members from
// "ok" on are the empty form of every guarded reply.
GS::UniString MakeBusyReply(bool busy);

// The settings' filter presets as {"presets":[{"label","query"}…]}.
GS::Ref<JS::Base> GetFilterPresets();
// The elements named by the quoted GUIDs of the argument, highlighted and zoomed to; selection
// changes are ignored meanwhile. True when both host calls succeeded.
GS::Ref<JS::Base> HighlightElements(GS::Ref<JS::Base> argument);
// Whether the palette is ignoring selection changes it causes itself.
bool IsIgnoringSelectionChanges();
// Stores whether the palette follows the selection; true also when the settings cannot be saved.
GS::Ref<JS::Base> SetCatchSelectionChanges(bool catchChanges);
