#pragma once
// MEP elements: their values and their routing parts.
#include "API/APIGuid.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "ParamValue.hpp"

class SyncSettings;

namespace MEPv1 {
// The "{@mep:" values of a ventilation or piping element; nothing is read yet.
bool ReadMEP(const API_Elem_Head& elemHead, ParamDict& params);
// Appends the elements that belong to the MEP element; nothing is known of them yet.
void GetRelatedElements(const API_Guid& elemGuid, const SyncSettings& syncSettings, GS::Array<API_Guid>& guids);
// Forgets what was read of MEP elements; nothing is kept yet.
void ClearCache();
}  // namespace MEPv1
