#pragma once
// The Favorites finishing elements are drawn from: the run's Favorite table, the Favorite each
// piece takes, the readers of a Favorite's element, and making a Favorite for a finishing type.
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "GS/UniString.hpp"
#include "roombook/RoombookRecords.hpp"

namespace Roombook {

// ---- readers of a Favorite's element ----

// False for an empty name or when the host has no such Favorite (not reported).
bool FavoriteElement_Get(const GS::UniString& name, API_Element& element);
// As FavoriteElement_Get, and the element's layer is made visible and unlocked.
bool FavoriteElement_GetVisible(const GS::UniString& name, API_Element& element);
// Element and memo, the layer made visible and unlocked; on failure the memo is released.
bool FavoriteElement_GetWithMemo(const GS::UniString& name, API_Element& element, API_ElementMemo& memo);
// The element type of the Favorite's element; 0 for an empty name or a host error.
Int32 FavoriteElement_GetType(const GS::UniString& name);

}  // namespace Roombook
