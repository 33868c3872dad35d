#pragma once
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "RelatedElements.hpp"
#include "RenumPositions.hpp"
class SyncSettings;

GSErrCode ReNumSelected(SyncSettings& syncSettings);

// Per-rule counters of the report, in column order.
struct RenumRuleStats {
    Int32 elements = 0;
    Int32 changed = 0;
    Int32 ignored = 0;
    Int32 skipped = 0;
    Int32 errors = 0;
};

// An empty rule name marks a general message.
struct RenumMessage {
    GS::UniString ruleName;
    GS::UniString text;
};

struct RenumReport {
    Int32 changedElements = 0;
    GS::Array<GS::UniString> ruleNames;
    GS::Array<RenumRuleStats> stats;  // parallel to ruleNames
    GS::Array<RenumMessage> messages;

    UIndex RuleRow(const GS::UniString& ruleName);
    void AddMessage(const GS::UniString& text);
};

// The first field of the flag rule's content without "Property:", as the user wrote it.
GS::UniString GetRenumRuleName(const GS::UniString& description);
// 0 criteria, 1 delimiter.
GS::UniString GetRenumFieldName(Int32 field);
GS::UniString MakeRenumFormulaKey(const GS::UniString& name, const GS::UniString& text);
// The trimmed text between the first two double quotes; empty without two quotes.
GS::UniString GetQuotedText(const GS::UniString& text);
GS::UniString GetKeyBareName(const GS::UniString& key);
bool HasRenumFlag(const GS::Array<API_PropertyDefinition>& definitions);
// The content between the first "{" and the following "}", "\/" read as "/"; empty without it.
GS::UniString GetRenumRuleContent(const GS::UniString& description);
// The ";"-separated fields of a rule content, trimmed, empty ones dropped.
GS::Array<GS::UniString> SplitRenumFields(const GS::UniString& content);
// "{@" + field + "}"; a field that cannot name a property becomes a GDL key.
GS::UniString MakeRenumKey(const GS::UniString& field);
// Rule name -> raw keys the rules name that the property cache does not hold.
using RenumMissingKeys = GS::HashTable<GS::UniString, GS::Array<GS::UniString>>;

void AddMissingRenumKey(RenumMissingKeys& missing, const GS::UniString& ruleName, const GS::UniString& key,
                        const GS::UniString& literalText);
// Reads the quoted text as the formula value name for the element, with the values it refers to.
void AddRenumFormulaParam(const API_Guid& elemGuid, const GS::UniString& name, const GS::UniString& text,
                          ParamDictByElement& read);
// Builds the rules of the element's flag definitions not built yet and queues their values; true
// when one of the element's rules is built.
bool ParseRenumRules(const API_Guid& elemGuid, ParamDictByElement& read, RenumRules& rules,
                     RenumMissingKeys& missing, const GS::Array<API_PropertyDefinition>& definitions);
// Mode and width of the flag rule's optional second field (lower case).
void ParseRenumMode(const GS::UniString& field, Int32& mode, Int32& width);
// Builds the rules of the elements (only those of ruleDefinitions when it is not empty), lets the
// user choose, reads the values and queues the changed positions; true when write is not empty.
bool GetRenumElements(const GS::Array<API_Guid>& elements, ParamDictByElement& write,
                      const RuleDefinitions& ruleDefinitions, bool warning, RenumReport* report);
// The choice dialog over the active rules; true when a rule stays active.
bool SelectRenumRules(RenumRules& rules, bool warning);
void ShowRenumReport(const RenumReport* report);
