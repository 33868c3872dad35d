#pragma once
// The classification items a project marks for finishing elements, and the finishing type an
// item stands for, both ways.
#include "API/APIGuid.hpp"
#include "ClassificationFunc.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "roombook/records/RoombookRecords.hpp"

namespace Roombook {

// Full class id ("quill_mark_fin_" + class word) → the first item whose description holds it.
using FinishClassMap = GS::HashTable<GS::UniString, ClassificationFunc::ClassificationValues>;
// The item GUIDs of the map, used as a set.
using FinishClassItems = GS::HashTable<API_Guid, bool>;

// The full id of a class word, e.g. "walls" → "quill_mark_fin_walls".
GS::UniString FinishClass_FullId(const char* word);

// Fills both from the classification cache; without classifications both keep what they held.
void FinishClassification_Read(FinishClassMap& classMap, FinishClassItems& classItems);
// The item a finishing element of that type gets; falls back to the "class" item, then null.
API_Guid TypeOtd_ToClassification(Int32 typeOtd, const FinishClassMap& classMap);
// The type an existing element with that item stands for; 0 for no finishing item. A beam
// (element type 3) classified as ceiling is a cornice, as floor a skirting.
TypeOtd Classification_ToTypeOtd(const API_Guid& itemGuid, const FinishClassMap& classMap, Int32 elementType);

}  // namespace Roombook
