#pragma once
// The per-rule step of a specification run: read the rule's rows, round their sums and, for a
// rule that keeps its placed elements in step, plan what to create, modify and delete.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "spec/SpecRecords.hpp"
#include "spec/SpecRunResult.hpp"

// The number of changes: the rows read, or for a rule with sync_existing the rows to create,
// the rows to modify and the placed elements this rule added to deleteList.
UInt32 SpecRule_Process(Spec::SpecRule& rule, const Spec::ReadContext& context, SpecRowTable& createTable,
                        SpecRowTable& modifyTable, GS::Array<API_Guid>& deleteList,
                        GS::HashTable<API_Guid, bool>& errorElements, bool interactive, SpecRunResult* result);
