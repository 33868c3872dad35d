#pragma once
// What a specification run accounts for when a caller asks: counters, per-rule statistics,
// messages, dumps of written elements, stage counts and why it stopped early.
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "spec/SpecRecords.hpp"

struct SpecStageCounts {
    Int32 attempted = 0;
    Int32 succeeded = 0;
    Int32 failed = 0;
};

enum SpecFailReason : Int32 {
    SpecFail_None = 0,
    SpecFail_RulesNotFound = 1,
    SpecFail_ReadParamsNotFound = 2,
    SpecFail_WriteParamsNotFound = 3,
    SpecFail_PlaceParamsNotFound = 4,
    SpecFail_TooManyErrorElements = 5,
    SpecFail_EmptyElementsList = 6,
    SpecFail_NothingCreated = 7,
    SpecFail_CanceledByUser = 8,
    SpecFail_ExistingElementsLocked = 9,
};

struct SpecRunResult {
    Int32 elementsToCreate = 0;  // after the creation step: the elements created
    Int32 elementsToModify = 0;
    Int32 elementsToDelete = 0;
    GS::Array<GS::UniString> rules;  // in the order first met
    GS::Array<Spec::SpecRuleStats> stats;  // parallel to rules
    GS::Array<Spec::SpecMessage> messages;
    bool includeParameters = false;
    GS::Array<Spec::SpecElementDump> created;
    GS::Array<Spec::SpecElementDump> modified;
    GS::Array<API_Guid> deleted;
    SpecStageCounts create;
    SpecStageCounts grouping;
    SpecStageCounts gdl;
    SpecStageCounts deleteOld;
    bool hasPrimaryError = false;
    bool hasRecoveryError = false;
    bool hasUnconfirmedCreate = false;
    Int32 prepareFailureStage = SpecFail_None;
};

// The index of the rule's statistics, appended zeroed when the name is new (exact comparison).
UInt32 SpecRunResult_RuleIndex(SpecRunResult& result, const GS::UniString& ruleName);
// A message of the whole run.
void SpecRunResult_AddMessage(SpecRunResult& result, const GS::UniString& text);
// "completed" for 0, "failed" otherwise.
const char* SpecStatus_Name(GSErrCode code);
// The answer's text of a failure stage; "unknown" outside the table.
const char* SpecFailReason_Name(Int32 reason);

// Key names of the "Spec" command's answer, each table in its fixed order.
namespace SpecKeys {
extern const char* const Result[16];
extern const char* const Input[5];
extern const char* const ElementDump[4];
extern const char* const Parameter[2];
extern const char* const Stage[6];
extern const char* const RuleStats[4];
extern const char* const Message[2];
extern const char* const StageNames[4];
}  // namespace SpecKeys

// Not empty and free of "/" and ":".
bool SpecKey_IsValid(const char* text);
// Valid names that occur again later in the table, each counted once.
UInt32 SpecKeys_CountDuplicates(const char* const* table, UInt32 size);
// 0 when the key tables and status texts are consistent.
UInt32 SpecKeys_SelfCheck();
