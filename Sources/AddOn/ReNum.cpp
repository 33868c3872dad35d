/*
 * Numbers the selected elements by rules written in property descriptions. A property marked
 * "Renum_flag" names a position property, whose own "Renum" description names the criteria and the
 * delimiter. ReNumSelected collects the elements, GetRenumElements turns their definitions into
 * rules, lets the user choose among them, reads the values and has positions assigned, and the
 * result is written in one undoable command. The rules are keyed by the flag definition, values
 * wait in one dictionary for reading and one for writing, and a RenumReport gathers counts and
 * messages for the closing dialog.
 */
#include "ReNum.hpp"

#include <algorithm>
#include <cmath>

#include "API/ElementTool.hpp"
#include "API/Environment.hpp"
#include "API/ErrorCodes.hpp"
#include "API/ProcessWindow.hpp"
#include "API/Undo.hpp"
#include "CommonFunction.hpp"
#include "ElementsReadWrite.hpp"
#include "Helpers.hpp"
#include "ParamDict.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "RuleSelectDialog.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"

namespace {

const char* const FunctionName = "ReNumSelected";

// Items of the add-on's message list.
constexpr Int32 MessageUndo = 3;
constexpr Int32 MessageMissing = 71;
constexpr Int32 MessageNoChanges = 73;
constexpr Int32 MessageRuleError = 75;
// First of five consecutive items, 91 to 95, that head the columns of the report.
constexpr Int32 MessageFirstHeader = 91;
constexpr Int32 MessageChangedCount = 96;
constexpr Int32 MessageNoRules = 97;
constexpr Int32 MessageWriteFailed = 98;
constexpr Int32 MessagePropertyErrors = 99;
constexpr Int16 ReportColumnWidth = 90;

void ReportRuleError(const GS::UniString& message) { report_error(FunctionName, message, APIERR_GENERAL, APINULLGuid); }
void Report(const GS::UniString& message) { report_error(FunctionName, message, NoError, APINULLGuid); }


// Tests that both brackets are present, not their order; for "}{" GetRenumRuleContent later finds
// no closing bracket and returns an empty text.
bool CheckBrackets(const API_PropertyDefinition& definition)
{
    if (!definition.description.Contains("{")) {
        ReportRuleError(definition.name + " Renum_flag: check the opening bracket, there should be {");
        return false;
    }
    if (!definition.description.Contains("}")) {
        ReportRuleError(definition.name + " Renum_flag: check the closing bracket, there should be }");
        return false;
    }
    return true;
}

// Steps of the position property: the criteria and delimiter of the rule; false when it is not
// complete or its description is wrong.
bool ReadPositionRule(RenumRule& rule, RenumMissingKeys& missing, const ParamValue& position,
                      const API_PropertyDefinition& flag)
{
    PropertyCache& cache = PropertyCache::Instance();
    GS::UniString description = DefinitionOf(position).description;
    // Turns the escaped slash into a plain one before the text is searched and split.
    description.ReplaceAll("\\/", "/");
    if (!description.Contains("Renum")) {
        ReportRuleError("Renum_flag must refer to a property with the description Renum, check property description " +
                        flag.name);
        return false;
    }
    const GS::UniString where = ", in property description " + DefinitionOf(position).name;
    const bool hasOpen = description.Contains("{");
    const bool hasClose = description.Contains("}");
    // Both brackets are checked before returning, so a description lacking the two is reported for
    // both at once.
    if (!hasOpen) ReportRuleError("Renum: check the opening bracket, there should be {" + where);
    if (!hasClose) ReportRuleError("Renum: check the closing bracket, there should be }" + where);
    if (!hasOpen || !hasClose) return false;

    const GS::UniString content = GetRenumRuleContent(description);
    // Two views of one text: the raw parts keep their case for quoted literals, while the trimmed
    // fields are lower case because cache keys are. For Property:Zone/Floor; "-" the criteria has
    // no literal and gets the key "{@property:zone/floor}", and the delimiter has the literal "-"
    // and needs no key.
    GS::Array<GS::UniString> raw;
    content.Split(";", &raw);
    rule.criteriaText = raw.GetSize() > 0 ? GetQuotedText(raw[0]) : GS::UniString();
    rule.delimiterText = raw.GetSize() > 1 ? GetQuotedText(raw[1]) : GS::UniString();
    const GS::Array<GS::UniString> fields = SplitRenumFields(content.ToLowerCase());
    GS::UniString criteriaKey;
    GS::UniString delimiterKey;
    if (content.Contains(";")) {
        if (rule.criteriaText.IsEmpty() && fields.GetSize() > 0) criteriaKey = MakeRenumKey(fields[0]);
        if (rule.delimiterText.IsEmpty() && fields.GetSize() > 1) delimiterKey = MakeRenumKey(fields[1]);
    } else if (rule.criteriaText.IsEmpty()) {
        // Without a semicolon the whole content is the criteria and the rule has no delimiter.
        GS::UniString whole = content.ToLowerCase();
        whole.Trim();
        criteriaKey = MakeRenumKey(whole);
    }
    // Criteria must be a literal or a known parameter. A delimiter may be left out altogether, but
    // one that is named has to exist.
    const bool complete = (!rule.criteriaText.IsEmpty() || cache.HasParam(criteriaKey)) &&
                          (!rule.delimiterText.IsEmpty() || delimiterKey.IsEmpty() || cache.HasParam(delimiterKey));
    if (!complete) {
        // Both keys can be passed as they are, since AddMissingRenumKey drops those that are
        // empty, known or replaced by a literal.
        AddMissingRenumKey(missing, rule.name, criteriaKey, rule.criteriaText);
        AddMissingRenumKey(missing, rule.name, delimiterKey, rule.delimiterText);
        return false;
    }
    // A literal is turned into a formula key. AddRenumFormulaParam builds the same key from the
    // same name and text, so the value it queues can be found under it.
    rule.criteriaKey =
        rule.criteriaText.IsEmpty() ? criteriaKey : MakeRenumFormulaKey(GetRenumFieldName(0), rule.criteriaText);
    rule.delimiterKey =
        rule.delimiterText.IsEmpty() ? delimiterKey : MakeRenumFormulaKey(GetRenumFieldName(1), rule.delimiterText);
    return true;
}

// Returns a usable rule or an inactive one that has at least its name for the report. The flag
// definition is filled in just on the complete path, and ParseRenumRules recognises a built rule
// by it.
RenumRule BuildRule(const API_PropertyDefinition& flag, RenumMissingKeys& missing)
{
    RenumRule rule;
    rule.name = GetRenumRuleName(flag.description);
    const GS::Array<GS::UniString> fields = SplitRenumFields(GetRenumRuleContent(flag.description).ToLowerCase());
    const GS::UniString positionKey = MakeRenumKey(fields.IsEmpty() ? GS::UniString() : fields[0]);
    // The optional second field sets the fill mode; without it the rule keeps its initial mode and
    // width.
    if (fields.GetSize() > 1) ParseRenumMode(fields[1], rule.mode, rule.width);
    ParamValue position;
    if (!PropertyCache::Instance().GetParamValue(positionKey, position)) {
        AddMissingRenumKey(missing, rule.name, positionKey, GS::UniString());
        return rule;
    }
    if (!ReadPositionRule(rule, missing, position, flag)) return rule;
    // From here the rule is complete, so no step below may return early and leave it active with
    // keys unset.
    rule.active = true;
    rule.unbuilt = false;
    rule.positionKey = positionKey;
    GS::UniString fullName;
    GetPropertyFullName(flag, fullName);
    // Lower case, because the cached definitions are keyed that way.
    rule.flagKey = "{@property:" + fullName.ToLowerCase() + "}";
    rule.flagDefinition = flag.guid;
    return rule;
}

// Queues what one rule needs from one element. The cached entry serves as a template: it is
// copied, marked with the element and put into the read list. Keys that are empty or not cached
// are passed over, and literals are added separately as formulas.
void QueueRuleValues(const API_Guid& elemGuid, const RenumRule& rule, ParamDictByElement& read)
{
    for (const GS::UniString* key : {&rule.positionKey, &rule.flagKey, &rule.criteriaKey, &rule.delimiterKey}) {
        ParamValue value;
        if (key->IsEmpty() || !PropertyCache::Instance().GetParamValue(*key, value)) continue;
        value.fromGuid = elemGuid;
        AddParamValue2ParamDictByElement(elemGuid, value, read);
    }
    if (!rule.criteriaText.IsEmpty()) AddRenumFormulaParam(elemGuid, GetRenumFieldName(0), rule.criteriaText, read);
    if (!rule.delimiterText.IsEmpty()) AddRenumFormulaParam(elemGuid, GetRenumFieldName(1), rule.delimiterText, read);
}

}  // namespace

// Finds the row of a rule or appends one. Names and statistics are parallel arrays and must grow
// together, as they do here. Rules with the same name share a row. The result is an index because
// an append may move the statistics in memory.
UIndex RenumReport::RuleRow(const GS::UniString& ruleName)
{
    for (UIndex i = 0; i < ruleNames.GetSize(); ++i)
        if (ruleNames[i] == ruleName) return i;
    ruleNames.Push(ruleName);
    stats.Push(RenumRuleStats());
    return ruleNames.GetSize() - 1;
}

// An empty rule name marks a message as general; ShowRenumReport puts these after the messages of
// the rules.
void RenumReport::AddMessage(const GS::UniString& text) { messages.Push(RenumMessage{GS::UniString(), text}); }

// Takes the text between the first "{" and the next "}". In Renum_flag{Property:Mark;null} these
// are at 10 and 29, which gives the 18 characters "Property:Mark;null". A missing bracket gives an
// empty text, the same as empty brackets.
GS::UniString GetRenumRuleContent(const GS::UniString& description)
{
    const UIndex open = description.FindFirst(GS::UniString("{"));
    if (open == GS::MaxUIndex) return GS::UniString();
    const UIndex close = description.FindFirst(GS::UniString("}"), open + 1);
    if (close == GS::MaxUIndex) return GS::UniString();
    GS::UniString content = description.GetSubstring(open + 1, close - open - 1);
    content.ReplaceAll("\\/", "/");
    return content;
}

// Blank fields are dropped, so later ones move up: "a; ;b" gives two fields, with "b" at index 1.
GS::Array<GS::UniString> SplitRenumFields(const GS::UniString& content)
{
    GS::Array<GS::UniString> parts;
    content.Split(";", &parts);
    GS::Array<GS::UniString> fields;
    for (GS::UniString part : parts) {
        part.Trim();
        if (!part.IsEmpty()) fields.Push(part);
    }
    return fields;
}

GS::UniString GetRenumRuleName(const GS::UniString& description)
{
    GS::UniString content = GetRenumRuleContent(description);
    // Works on the original case, so just this spelling is removed: "Property:Mark;null" becomes "
    // Mark;null", and the split trims the first field to "Mark".
    content.ReplaceAll("Property:", " ");
    const GS::Array<GS::UniString> fields = SplitRenumFields(content);
    return fields.IsEmpty() ? GS::UniString() : fields[0];
}

// Both sides of the formula key take the name from here, so its spelling must stay the same for
// them.
GS::UniString GetRenumFieldName(Int32 field) { return field == 0 ? "renum_criteria" : "renum_delimetr"; }

// A literal delimiter "-" gives "{@formula:renum_delimetr;-}".
GS::UniString MakeRenumFormulaKey(const GS::UniString& name, const GS::UniString& text)
{
    return "{@formula:" + name + ";" + text + "}";
}

// An empty result means that no literal was given. Because the text is trimmed, quotes around
// nothing but blanks count as none as well, and a delimiter " - " becomes "-".
GS::UniString GetQuotedText(const GS::UniString& text)
{
    const UIndex first = text.FindFirst(GS::UniString("\""));
    if (first == GS::MaxUIndex) return GS::UniString();
    const UIndex second = text.FindFirst(GS::UniString("\""), first + 1);
    if (second == GS::MaxUIndex) return GS::UniString();
    GS::UniString quoted = text.GetSubstring(first + 1, second - first - 1);
    quoted.Trim();
    return quoted;
}

// Strips a key down to what a user would recognise: "{@property:zone/floor}" becomes "zone/floor".
// With a prefix outside the list just "{@" and the closing bracket go, so the kind stays in the
// text.
GS::UniString GetKeyBareName(const GS::UniString& key)
{
    for (const char* prefix : {"{@property:", "{@material:", "{@formula:", "{@gdl:"}) {
        if (!key.BeginsWith(prefix)) continue;
        GS::UniString bare = key.GetSubstring(GS::UniString(prefix).GetLength(), GS::MaxUSize);
        if (bare.EndsWith("}")) bare.SetLength(bare.GetLength() - 1);
        return bare;
    }
    GS::UniString bare = key;
    if (bare.BeginsWith("{@")) bare.Delete(0, 2);
    if (bare.EndsWith("}")) bare.SetLength(bare.GetLength() - 1);
    return bare;
}

bool HasRenumFlag(const GS::Array<API_PropertyDefinition>& definitions)
{
    for (const API_PropertyDefinition& definition : definitions)
        if (definition.description.Contains("Renum_flag")) return true;
    return false;
}

// Expects lower case, since the test for "property" is case-sensitive: "property:zone/floor"
// becomes "{@property:zone/floor}", while "width" becomes "{@gdl:width}".
GS::UniString MakeRenumKey(const GS::UniString& field)
{
    if (!field.Contains("property")) return "{@gdl:" + field + "}";
    return "{@" + field + "}";
}

void ParseRenumMode(const GS::UniString& field, Int32& mode, Int32& width)
{
    // Both results are reset first, so a field with no mode word gives 0 and 0 whatever the caller
    // passed in.
    mode = 0;
    width = 0;
    // The last test that holds wins, so "allnull" beats "null".
    if (field.Contains("null")) mode = 1;
    if (field.Contains("allnull")) mode = 2;
    if (field.Contains("space")) mode = 3;
    // "allspace" passes the test for "space" too and ends as 4, so this test has to stay behind
    // that one.
    if (field.Contains("allspace")) mode = 4;
    // A width counts just together with a mode; without a mode word or an underscore it stays 0.
    if (mode == 0 || !field.Contains("_")) return;
    GS::Array<GS::UniString> parts;
    field.Split("_", &parts);
    for (const GS::UniString& part : parts) {
        if (part.IsEmpty()) continue;
        double number = 0.0;
        // Out-of-range numbers would make the conversion undefined; a width is never negative.
        if (UniStringToDouble(part, number))
            width = number >= 0.0 ? static_cast<Int32>(std::trunc(std::min(number, 2147483647.0))) : 0;
        return;
    }
}

void AddMissingRenumKey(RenumMissingKeys& missing, const GS::UniString& ruleName, const GS::UniString& key,
                        const GS::UniString& literalText)
{
    // Nothing is missing when a literal stands in for the parameter, when no key was asked for, or
    // when the cache knows it.
    if (!literalText.IsEmpty() || key.IsEmpty() || PropertyCache::Instance().HasParam(key)) return;
    if (!missing.ContainsKey(ruleName)) missing.Add(ruleName, GS::Array<GS::UniString>());
    GS::Array<GS::UniString>& keys = missing.Get(ruleName);
    // Each key is listed once per rule name, even when several rules share the name.
    for (const GS::UniString& known : keys)
        if (known == key) return;
    keys.Push(key);
}

void AddRenumFormulaParam(const API_Guid& elemGuid, const GS::UniString& name, const GS::UniString& text,
                          ParamDictByElement& read)
{
    // A working copy, because the text is handed on to be parsed for parameters and the original
    // is still needed for the key.
    GS::UniString formula = text;
    ParamDict dict;
    AddParamsFromRuleText(GetValueContext(), formula, dict, true);
    ParamValue value;
    // Built from the original text, not from the working copy, so that it equals the key stored in
    // the rule by ReadPositionRule.
    value.rawName = MakeRenumFormulaKey(name, text);
    value.name = name;
    value.fromType = ParamKind::Formula;
    value.val.hasFormula = true;
    value.val.uniStringValue = formula;
    AddParamValue2ParamDict(elemGuid, value, dict);
    // The dictionary now holds the formula and the parameters found in its text, and all of them
    // are queued for this element together.
    AddParamDict2ParamDictByElement(elemGuid, dict, read);
}

bool ParseRenumRules(const API_Guid& elemGuid, ParamDictByElement& read, RenumRules& rules,
                     RenumMissingKeys& missing, const GS::Array<API_PropertyDefinition>& definitions)
{
    // Rules are checked against the cached definitions, so without these no rule can be built.
    if (!PropertyCache::Instance().EnsurePropertyDefinitions()) return false;
    bool built = false;
    for (const API_PropertyDefinition& definition : definitions) {
        if (!definition.description.Contains("Renum_flag") || !CheckBrackets(definition)) continue;
        // The rule is built for the first element that carries the flag and reused for later ones,
        // so its description is parsed and its missing keys are reported once.
        if (!rules.ContainsKey(definition.guid)) rules.Add(definition.guid, BuildRule(definition, missing));
        RenumRule& rule = rules.Get(definition.guid);
        if (rule.flagDefinition != APINULLGuid) built = true;
        // Inactive rules collect their elements too, because the report counts them.
        rule.elements.Push(elemGuid);
        QueueRuleValues(elemGuid, rule, read);
    }
    return built;
}

// Carries a run from the elements to the values in write. The result is true just when there is
// something to write; false covers a cancelled run, no usable rules, a refused dialog and
// positions that are already right. Except where the user stopped it, the reason is left in the
// report.
bool GetRenumElements(const GS::Array<API_Guid>& elements, ParamDictByElement& write,
                      const RuleDefinitions& ruleDefinitions, bool warning, RenumReport* report)
{
    // Stands in when the caller wants no report, so the code below can write to one without
    // testing.
    RenumReport scratch;
    RenumReport& rep = report != nullptr ? *report : scratch;
    RenumRules rules;
    ParamDictByElement read;
    RenumMissingKeys missing;
    const GS::UniString progressText =
        GS::UniString::Printf("Reading data from %d elements", static_cast<int>(elements.GetSize()));
    Int32 progress = 0;
    GS::Array<API_PropertyDefinition> definitions;
    for (const API_Guid& elemGuid : elements) {
        definitions.Clear();
        const GSErrCode err = ACAPI_Element_GetPropertyDefinitions(elemGuid, API_PropertyDefinitionFilter_All, definitions);
        if (err != NoError) {
            report_error("GetRenumElements", "ACAPI_Element_GetPropertyDefinitions", err, elemGuid);
            // An element whose definitions cannot be read is logged and left out; the others go
            // on.
            continue;
        }
        bool counts = false;
        if (ruleDefinitions.IsEmpty()) {
            counts = HasRenumFlag(definitions);
        } else {
            // Runs backwards because a deletion shifts the entries behind it. The test before the
            // decrement also ends the loop at 0, where an unsigned index could not go below.
            for (UIndex i = definitions.GetSize(); i-- > 0;) {
                if (!definitions[i].description.Contains("Renum_flag")) continue;
                if (ruleDefinitions.ContainsKey(definitions[i].guid))
                    counts = true;
                else
                    definitions.Delete(i);
            }
        }
        // A true answer stops the run here, before anything has been read or written.
        if (StepProgress(progressText, progress)) return false;
        if (counts) ParseRenumRules(elemGuid, read, rules, missing, definitions);
    }

    if (!missing.IsEmpty()) {
        GS::UniString general;
        for (const auto& entry : missing) {
            GS::UniString list;
            for (const GS::UniString& key : entry.value) {
                if (!list.IsEmpty()) list += "\n";
                list += GetKeyBareName(key);
            }
            if (entry.key.IsEmpty()) {
                if (!general.IsEmpty()) general += "\n";
                general += list;
            } else {
                // Called for its side effect: ShowRenumReport shows a rule's message just when the
                // rule has a row.
                rep.RuleRow(entry.key);
                rep.messages.Push(RenumMessage{entry.key, list});
            }
        }
        ReportRuleError("Can't find property, check name: " + general);
        rep.AddMessage(GetMessageText(MessageMissing) + (general.IsEmpty() ? GS::UniString() : "\n" + general));
    }
    if (!read.IsEmpty()) Report(GS::UniString::Printf("Find elements - %d ", static_cast<int>(read.GetSize())));
    if (!rules.IsEmpty()) Report(GS::UniString::Printf("Find rules - %d ", static_cast<int>(rules.GetSize())));
    // Incomplete rules are counted before the dialog, because afterwards rules the user unticked
    // are inactive as well. Active ones are counted in the later loop, so no rule is counted
    // twice.
    for (const auto& entry : rules) {
        if (entry.value.active) continue;
        rep.stats[rep.RuleRow(entry.value.name)].elements += static_cast<Int32>(entry.value.elements.GetSize());
    }
    if (read.IsEmpty() || rules.IsEmpty()) {
        if (read.IsEmpty()) Report("Parameters for read not found");
        if (rules.IsEmpty()) Report("Rules not found");
        rep.AddMessage(GetMessageText(MessageRuleError));
        return false;
    }
    // A dialog closed without agreement and one with nothing ticked both end the run here.
    if (!SelectRenumRules(rules, warning)) {
        Report("Execution interrupted by user");
        return false;
    }
    // Reads the values of all elements in one go, and after the dialog, so a refusal costs no
    // reading.
    ParamHelpers::ElementsRead(read);
    for (auto& entry : rules) {
        RenumRule& rule = entry.value;
        if (!rule.active) continue;
        const UIndex row = rep.RuleRow(rule.name);
        rep.stats[row].elements += static_cast<Int32>(rule.elements.GetSize());
        bool errorMark = false;
        if (!rule.elements.IsEmpty()) RenumRule_AssignPositions(rule, read, write, errorMark);
        // Taken after the calls above, and no row is added while it is in use, so the reference
        // stays valid. The counts are added up because rules with the same name share the row.
        RenumRuleStats& stats = rep.stats[row];
        stats.changed += rule.changed;
        stats.ignored += rule.ignored;
        stats.skipped += rule.skipped;
        stats.errors += rule.errors;
        if (errorMark)
            rep.messages.Push(
                RenumMessage{rule.name, GetMessageText(MessagePropertyErrors) + GS::UniString::Printf("%d", static_cast<int>(rule.errors))});
    }
    // Rules may have run and still found each position in place; that is reported as no changes.
    if (write.IsEmpty()) {
        Report("No position changes required");
        rep.AddMessage(GetMessageText(MessageNoChanges));
        return false;
    }
    return true;
}

// The dialog knows rules by name, so rules with the same name appear as one line, with the element
// count of the first, and share the user's choice.
bool SelectRenumRules(RenumRules& rules, bool warning)
{
    RuleSelectData data;
    data.title = GetMessageText(MessageUndo);
    data.warning = warning;
    for (const auto& entry : rules) {
        const RenumRule& rule = entry.value;
        if (!rule.active || data.checked.ContainsKey(rule.name)) continue;
        // Rules start ticked, so agreeing without a change runs them all.
        data.checked.Add(rule.name, true);
        data.counts.Add(rule.name, GS::UniString::Printf("%d", static_cast<int>(rule.elements.GetSize())));
    }
    if (!InvokeRuleSelect(data)) return false;
    bool anyActive = false;
    for (auto& entry : rules) {
        RenumRule& rule = entry.value;
        rule.active = IsRuleChosen(data, rule.name, rule.active);
        anyActive = anyActive || rule.active;
    }
    // False when no rule is left to run, which the caller treats like a cancel.
    return anyActive;
}

void ShowRenumReport(const RenumReport* report)
{
    // Stays silent when there is neither a rule nor a message to show.
    if (report == nullptr || (report->ruleNames.IsEmpty() && report->messages.IsEmpty())) return;
    RuleSelectData data;
    data.title = GetMessageText(MessageUndo);
    data.reportMode = true;
    data.columnWidth = ReportColumnWidth;
    // The headers must keep the order of the figures below: elements, changed, ignored, skipped,
    // errors.
    for (Int32 item = MessageFirstHeader; item < MessageFirstHeader + 5; ++item) data.headers.Push(GetMessageText(item));
    GS::UniString message;
    const auto append = [&message](const GS::UniString& text) {
        if (!message.IsEmpty()) message += "\n";
        message += text;
    };
    for (UIndex i = 0; i < report->ruleNames.GetSize(); ++i) {
        const GS::UniString& name = report->ruleNames[i];
        const RenumRuleStats& s = report->stats[i];
        if (data.checked.ContainsKey(name)) continue;
        data.checked.Add(name, true);
        GS::Array<GS::UniString> columns;
        for (const Int32 n : {s.elements, s.changed, s.ignored, s.skipped, s.errors})
            columns.Push(GS::UniString::Printf("%d", static_cast<int>(n)));
        data.columns.Add(name, columns);
        bool hasMessage = false;
        for (const RenumMessage& m : report->messages) {
            if (m.ruleName != name) continue;
            hasMessage = true;
            append(m.text);
        }
        // A rule with at least one message is shown in red, whatever its figures are.
        if (hasMessage) data.colours.Add(name, Gfx::Color::Red);
    }
    for (const RenumMessage& m : report->messages)
        if (m.ruleName.IsEmpty()) append(m.text);
    if (report->changedElements != 0)
        append(GetMessageText(MessageChangedCount) + GS::UniString::Printf("%d", static_cast<int>(report->changedElements)));
    data.message = message;
    // Decided by the collected messages alone, so a run that just appends the changed count is not
    // shown as a warning.
    data.warning = !report->messages.IsEmpty();
    data.messageRed = data.warning;
    InvokeRuleSelect(data);
}

GSErrCode ReNumSelected(SyncSettings& syncSettings)
{
    const Int64 start = ACAPI_GetClockMilliseconds();
    const GS::UniString title = "Numbering";
    const Int32 nPhase = 1;
    ACAPI_ProcessWindow_InitProcessWindow(&title, &nPhase);
    // Closes the process window on each way out of the function, the early returns included.
    CloseProcessWindowGuard closeWindow;
    const GS::UniString undoName = GetMessageText(MessageUndo);
    GS::Array<API_Guid> elements = GetSelectedElements(true, false, syncSettings, false, false, false, true);
    if (elements.IsEmpty()) return NoError;
    // With a single element selected, the rule dialog is opened with its warning flag set.
    const bool warning = elements.GetSize() == 1;
    RenumReport report;
    RuleDefinitions ruleDefinitions;
    if (!GetRulesFromSelection(elements, ruleDefinitions, "Renum_flag", false)) {
        Report("No Num rule found.\nCheck that the description of the user property contains Renum_flag");
        report.AddMessage(GetMessageText(MessageNoRules));
        ShowRenumReport(&report);
        return NoError;
    }
    ParamDictByElement write;
    if (!GetRenumElements(elements, write, ruleDefinitions, warning, &report)) {
        Report("No data to write");
        ShowRenumReport(&report);
        return NoError;
    }
    Int32 progress = 0;
    // Last chance to cancel: the positions are worked out, but nothing has been written yet and no
    // report appears.
    if (StepProgress(GS::UniString::Printf("Writing data to %d elements", static_cast<int>(write.GetSize())), progress))
        return NoError;
    // Lives until the function returns, so groups stay suspended through the write and the
    // synchronisation after it.
    const GroupSuspensionGuard suspension;
    const GSErrCode err = ACAPI_CallUndoableCommand(undoName, [&]() -> GSErrCode {
        ParamHelpers::ElementsWrite(write);
        return NoError;
    });
    // The host refused to open an undo step, so the command body is taken as not run and the
    // values are written directly. The run then goes on as a success.
    if (err == APIERR_NOTSUBJECT) {
        // The values still belong in the model; they just cannot be undone.
        ParamHelpers::ElementsWrite(write);
        report_error(FunctionName, "Undo is disabled", err, APINULLGuid);
    } else if (err != NoError) {
        report_error(FunctionName, "ACAPI_CallUndoableCommand", err, APINULLGuid);
        report.AddMessage(GetMessageText(MessageWriteFailed));
        ShowRenumReport(&report);
        return err;
    }
    // Runs after the write so that synchronised parameters can pick up the new positions, and
    // covers the whole selection, not just the elements that changed.
    SyncSelected(syncSettings, elements);
    // Counts the elements that had values to write, not the single values.
    report.changedElements = static_cast<Int32>(write.GetSize());
    // The clock was started at the top of the function, so the time spent in the rule dialog is
    // included.
    Report(GS::UniString::Printf("Time spent %.3f s",
                                 static_cast<double>(ACAPI_GetClockMilliseconds() - start) / 1000.0));
    ShowRenumReport(&report);
    return NoError;
}
