/*
 * Fills the rule selection dialog for two uses: choosing the rules of a run, and showing its
 * outcome in report mode. Rules are keyed by name in the dialog data, so rules sharing a name
 * share one line. The selection writes the ticks back into the rules' requested flags, while the
 * summary only reads the run result.
 */
#include "spec/SpecDialogs.hpp"

#include "PropertyCache.hpp"
#include "Quillmark_Main.hpp"
#include "RuleSelectDialog.hpp"

namespace {

// Message numbers of the report's column headings, used in the same order as the counts below
// them.
constexpr Int32 MessageCreated = 88;
constexpr Int32 MessageModified = 89;
constexpr Int32 MessageDeleted = 90;

GS::UniString Decimal(Int32 n) { return GS::UniString::Printf("%d", static_cast<int>(n)); }

}  // namespace

bool SpecRules_SelectDialog(SpecRuleTable& rules)
{
    RuleSelectData data;
    data.title = GetMenuItemText(Item_Spec);
    for (const auto& entry : rules) {
        const Spec::SpecRule& rule = entry.value;
        // A repeated name is skipped, so the line shows the element count of the first such rule.
        if (!rule.is_valid || !rule.requested || data.checked.ContainsKey(rule.name)) continue;
        data.checked.Add(rule.name, true);
        data.counts.Add(rule.name, Decimal(static_cast<Int32>(rule.elements.GetSize())));
    }
    // A false return leaves all requested flags as they were.
    if (!InvokeRuleSelect(data)) return false;
    bool anyTicked = false;
    for (auto& entry : rules) {
        Spec::SpecRule& rule = entry.value;
        // Rules sharing a name all take the same tick. The function returns false if no rule stays
        // ticked, just as for a dialog that returned false.
        const bool* ticked = data.checked.GetPtr(rule.name);
        if (!rule.is_valid || !rule.requested || ticked == nullptr) continue;
        rule.requested = *ticked;
        anyTicked = anyTicked || *ticked;
    }
    return anyTicked;
}

void SpecRun_ShowSummary(const SpecRuleTable&, const SpecRunResult* result)
{
    if (result == nullptr || (result->rules.IsEmpty() && result->messages.IsEmpty())) return;
    RuleSelectData data;
    data.title = GetMenuItemText(Item_Spec);
    data.reportMode = true;
    for (const Int32 item : {MessageCreated, MessageModified, MessageDeleted}) data.headers.Push(GetMessageText(item));
    GS::UniString message;
    const auto addLine = [&message](const GS::UniString& line) {
        if (!message.IsEmpty()) message += "\n";
        message += line;
    };
    for (UIndex i = 0; i < result->rules.GetSize(); ++i) {
        const GS::UniString& name = result->rules[i];
        if (data.checked.ContainsKey(name)) continue;
        data.checked.Add(name, true);
        // The rules and stats arrays run in parallel, so they must have the same length and order.
        const Spec::SpecRuleStats& stats = result->stats[i];
        GS::Array<GS::UniString> columns;
        for (const Int32 n : {stats.created, stats.modified, stats.deleted}) columns.Push(Decimal(n));
        data.columns.Add(name, columns);
        for (const Spec::SpecMessage& m : result->messages) {
            if (m.ruleName != name) continue;
            if (!data.colours.ContainsKey(name)) data.colours.Add(name, Gfx::Color::Red);
            addLine("[" + name + "] " + "\xE2\x80\x94" + " " + m.text);
        }
    }
    // Messages without a rule name follow those of the rules. A message naming a rule that is not
    // in result->rules gets no line, though it still turns the warning on.
    for (const Spec::SpecMessage& m : result->messages)
        if (m.ruleName.IsEmpty()) addLine(m.text);
    data.message = message;
    data.warning = !result->messages.IsEmpty();
    data.messageRed = data.warning;
    InvokeRuleSelect(data);
}
