#pragma once
// The rows of one rule's source elements: each element's row per group, merged by key, with the
// keys the elements do not provide reported and, for strict rules, turned into error elements.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "spec/SpecRecords.hpp"
#include "spec/SpecRows.hpp"
#include "spec/SpecRunResult.hpp"

// One binding per group, in group order.
GS::Array<Spec::GroupSlotBinding> GroupSlotBindings_Build(const Spec::SpecRule& rule);

// True when visibleOnly is off or the element is shown: visible layer, renovation filter and
// partial structure display.
bool SpecElement_PassesFilter(const API_Guid& elemGuid, bool visibleOnly);

// Fills createTable with the rule's rows and returns the number of new rows. A strict rule that
// misses any required key ends with an empty table, its row keys moved into skipped.
UInt32 SpecRule_ReadElements(const Spec::SpecRule& rule, const Spec::ReadContext& context, SpecRowTable& createTable,
                             GS::HashTable<API_Guid, bool>& errorElements, bool interactive,
                             SpecOutParamMap& outParam, SpecRunResult* result, SpecSkippedKeySet& skipped);
