/*
 * Runs one rule from reading to counted changes. Rows are read and merged first and their sums
 * rounded afterwards, so the change plan compares final values. Without sync_existing it stops
 * there.
 */
#include "spec/SpecProcess.hpp"

#include "FormatStrings.hpp"
#include "PropertyCache.hpp"
#include "spec/SpecChangePlan.hpp"
#include "spec/SpecReadRows.hpp"
#include "spec/SpecRows.hpp"

UInt32 SpecRule_Process(Spec::SpecRule& rule, const Spec::ReadContext& context, SpecRowTable& createTable,
                        SpecRowTable& modifyTable, GS::Array<API_Guid>& deleteList,
                        GS::HashTable<API_Guid, bool>& errorElements, bool interactive, SpecRunResult* result)
{
    // Output texts in this format are what the change plan matches placed elements by.
    const FormatString format = ParseFormatString(GetValueContext(), ".2m");
    SpecOutParamMap outParam;
    SpecSkippedKeySet skipped;
    UInt32 changes =
        SpecRule_ReadElements(rule, context, createTable, errorElements, interactive, outParam, result, skipped);
    SpecRowTable_RoundSums(createTable, rule.round_step);
    if (!rule.sync_existing) return changes;

    // The delete list may already hold entries from before this call, so only its growth counts: 5
    // entries before and 7 after add 2 to the changes.
    const USize deletedBefore = deleteList.GetSize();
    SpecRule_BuildChangePlan(rule, context, format, outParam, skipped, createTable, modifyTable, deleteList);
    changes = static_cast<UInt32>(deleteList.GetSize() - deletedBefore + modifyTable.GetSize() + createTable.GetSize());
    return changes;
}
