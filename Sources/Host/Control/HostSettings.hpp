#pragma once
// Favourites and tool defaults given whole, as the host's records, for tests to set up values
// the project file has no key for. The add-on never includes this.
#include "API/APIGuid.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "GS/Pair.hpp"
#include "GS/UniString.hpp"

namespace Host {

// Adds the favourite, or replaces the one of that name: its type is element.header.type, its
// layer and story the header's; the classification pairs are (system, item).
void SetFavoriteRecord(const GS::UniString& name, const API_Element& element, const API_ElementMemo& memo,
                       const GS::Array<GS::Pair<API_Guid, API_Guid>>& classifications = {},
                       const GS::UniString& folder = {});

// From now on the tool defaults of element.header.type and its variation read as this record
// and memo (ACAPI_Element_GetDefaults); replaces an earlier one of the same type and variation.
void SetDefaultsRecord(const API_Element& element, const API_ElementMemo& memo);

}  // namespace Host
