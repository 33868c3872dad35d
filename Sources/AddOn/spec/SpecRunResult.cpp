/*
 * Holds the fixed names that a run's answer is written with, the text forms of its status and
 * failure reason, and the two helpers that append to a run result. Rule statistics are found by
 * rule name through an index shared by two parallel arrays. The self-check runs the duplicate
 * counter over the key tables and samples the status texts, adding up whatever is inconsistent.
 */
#include "spec/SpecRunResult.hpp"

#include <cstring>

namespace SpecKeys {
// Namespace-scope constants like these are local to their source file by default; the extern
// declarations in the header make them visible elsewhere, so sizes here and there must change
// together. An initializer shorter than the stated size would still compile and leave null entries
// at the end.
const char* const Result[16] = {"status",          "resultCode",         "elementsToCreate",    "elementsToModify",
                                "elementsToDelete", "elapsedSeconds",     "includeParameters",   "hasPrimaryError",
                                "hasRecoveryError", "hasUnconfirmedCreate", "prepareFailureStage", "created",
                                "modified",         "deleted",            "rules",               "messages"};
const char* const Input[5] = {"placementPoint", "ruleNames", "includeParameters", "x", "y"};
const char* const ElementDump[4] = {"guid", "property", "sourceElement", "gdlParameter"};
const char* const Parameter[2] = {"name", "value"};
const char* const Stage[6] = {"attempted", "succeeded", "failed", "element", "rule", "message"};
const char* const RuleStats[4] = {"name", "created", "modified", "deleted"};
const char* const Message[2] = {"ruleName", "text"};
const char* const StageNames[4] = {"create", "grouping", "gdl", "deleteOld"};
}  // namespace SpecKeys

namespace {

// The size is deduced from the array itself, so a table that grows is checked in full without a
// second number to maintain.
template <std::size_t N>
UInt32 Duplicates(const char* const (&table)[N])
{
    return SpecKeys_CountDuplicates(table, static_cast<UInt32>(N));
}

}  // namespace

UInt32 SpecRunResult_RuleIndex(SpecRunResult& result, const GS::UniString& ruleName)
{
    for (UInt32 i = 0; i < result.rules.GetSize(); ++i)
        if (result.rules[i] == ruleName) return i;
    result.rules.Push(ruleName);
    // Pushed together with the name: both arrays must keep equal length, because the returned
    // index is used for either.
    result.stats.Push(Spec::SpecRuleStats());
    return result.rules.GetSize() - 1;
}

void SpecRunResult_AddMessage(SpecRunResult& result, const GS::UniString& text)
{
    // An empty rule name marks the message as belonging to the whole run rather than to one rule.
    result.messages.Push(Spec::SpecMessage{GS::UniString(), text});
}

const char* SpecStatus_Name(GSErrCode code) { return code == NoError ? "completed" : "failed"; }

const char* SpecFailReason_Name(Int32 reason)
{
    // Position is the SpecFailReason value, so a new reason needs its text at the same place. For
    // example 9 gives "existingElementsLocked", while 10 and -1 give "unknown".
    static const char* const names[] = {"none",
                                        "rulesNotFound",
                                        "readParamsNotFound",
                                        "writeParamsNotFound",
                                        "placeParamsNotFound",
                                        "tooManyErrorElements",
                                        "emptyElementsList",
                                        "nothingCreated",
                                        "canceledByUser",
                                        "existingElementsLocked"};
    if (reason < 0 || reason >= static_cast<Int32>(sizeof(names) / sizeof(names[0]))) return "unknown";
    return names[reason];
}

bool SpecKey_IsValid(const char* text)
{
    return text != nullptr && text[0] != '\0' && std::strchr(text, '/') == nullptr && std::strchr(text, ':') == nullptr;
}

UInt32 SpecKeys_CountDuplicates(const char* const* table, UInt32 size)
{
    UInt32 count = 0;
    for (UInt32 i = 0; i < size; ++i) {
        if (!SpecKey_IsValid(table[i])) continue;
        bool seenBefore = false;
        for (UInt32 j = 0; j < i && !seenBefore; ++j) seenBefore = std::strcmp(table[j], table[i]) == 0;
        // A name is counted at its first occurrence only: for a, b, a, a the first a adds one, and
        // the later two are skipped here, so the result is 1.
        if (seenBefore) continue;
        for (UInt32 j = i + 1; j < size; ++j) {
            if (std::strcmp(table[j], table[i]) == 0) {
                ++count;
                break;
            }
        }
    }
    return count;
}

UInt32 SpecKeys_SelfCheck()
{
    using namespace SpecKeys;
    UInt32 problems = Duplicates(Result) + Duplicates(Input) + Duplicates(ElementDump) + Duplicates(Parameter) +
                      Duplicates(Stage) + Duplicates(RuleStats) + Duplicates(Message) + Duplicates(StageNames);
    // Stage names must also differ from the top-level result keys, which the per-table counts
    // above cannot detect.
    for (const char* stage : StageNames)
        for (const char* key : Result)
            if (std::strcmp(stage, key) == 0) ++problems;
    if (std::strcmp(SpecStatus_Name(NoError), "completed") != 0) ++problems;
    if (std::strcmp(SpecStatus_Name(static_cast<GSErrCode>(0x81060001)), "completed") == 0) ++problems;
    if (std::strcmp(SpecStatus_Name(static_cast<GSErrCode>(0x81060003)), "completed") == 0) ++problems;
    // These two keys stand in none of the tables above, so their form is tested on its own.
    if (!SpecKey_IsValid("errorCode")) ++problems;
    if (!SpecKey_IsValid("errorMessage")) ++problems;
    return problems;
}
