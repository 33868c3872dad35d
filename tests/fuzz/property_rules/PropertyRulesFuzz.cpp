// Input: UTF-8, one property description.
// Checked: nothing crashes; every command found is text of the description; the remaining
// text is never longer than the description; the rule cache gives the same answer for the same
// text, and files the definition under "Sync" exactly when the description has a valid Sync
// rule. The summation and renumbering rule readers take the same description without crashing,
// and a renumbering width is never negative.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "PropertyCache.hpp"
#include "ReNum.hpp"
#include "Summ.hpp"
#include "SyncRules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ResetAddOnState();
    const std::string text = Fuzz::Bytes(data, size);
    const GS::UniString description(text);

    const ParsedPropertyRules rules = ParsePropertyRules(description);
    if (rules.remainingText.GetLength() > description.GetLength())
        Fuzz::Fail("the remaining text outgrew the description", text, rules.remainingText.ToUtf8());
    for (const SyncRuleInfo& rule : rules.syncRules) {
        if (!description.Contains(rule.fullCommand))
            Fuzz::Fail("a rule that is not in the description", text, rule.fullCommand.ToUtf8());
    }
    for (const ParsedPropertyCommand& command : rules.otherCommands) {
        if (!description.Contains(command.fullCommand))
            Fuzz::Fail("a command that is not in the description", text, command.fullCommand.ToUtf8());
    }

    API_PropertyDefinition definition;
    definition.guid = APIGuidFromString("70000000-0000-4000-8000-000000000001");
    definition.description = description;
    const bool first = GetPropertyRuleFlag(definition);
    if (GetPropertyRuleFlag(definition) != first) Fuzz::Fail("the rule cache changed its answer", text, "");
    const auto* synced = PropertyCache::Instance().definitionsByKind.GetPtr("Sync");
    const bool filed = synced != nullptr && synced->ContainsKey(definition.guid);
    if (filed != rules.hasSyncRules) Fuzz::Fail("filed under Sync without a valid Sync rule, or not filed", text, "");

    for (const API_PropertyValueType type :
         {API_PropertyRealValueType, API_PropertyStringValueType, API_PropertyBooleanValueType}) {
        definition.valueType = type;
        SumRule sumRule;
        ParseSumRule(definition, sumRule);
    }
    for (const GS::UniString& field : SplitRenumFields(GetRenumRuleContent(description))) {
        Int32 mode = 0;
        Int32 width = 0;
        ParseRenumMode(field, mode, width);
        if (width < 0) Fuzz::Fail("a negative renumbering width", text, field.ToUtf8());
        GetQuotedText(field);
    }
    return 0;
}
