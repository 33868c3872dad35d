/*
 * Turns a property's description into a specification rule and keeps the rules in a table.
 * Normalising removes spare blanks and swaps the openers of groups and summary for marks made with
 * control characters, on which the parser splits. The parser reads the output schema before the
 * groups, because each group's sums are padded and its lists checked against the schema's key
 * counts. Errors travel inside the rule as a code with is_valid cleared. Registration files each
 * distinct body once, valid or not, and afterwards only appends elements to it.
 */
#include "spec/SpecRuleText.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "API/ErrorCodes.hpp"
#include "Helpers.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "spec/SpecRuleKeys.hpp"

namespace {

// The normaliser's markers use control characters that it strips from the user's text first,
// so an item ending in "g" or "s", or a formula holding "abs(" or "log(", never splits a rule.
constexpr GS::UniChar OpenMark = 1;
constexpr GS::UniChar CloseMark = 2;
// Stands for the blank that the normaliser deletes before an opener, which made it an opener.
constexpr GS::UniChar BlankMark = 4;
const GS::UniString GroupMark = GS::UniString("g") + OpenMark;
const GS::UniString SummaryMark = GS::UniString("s") + OpenMark;
// The two flags follow directly behind GroupMark, as "gm(" and "gl(" become mark plus flag.
// Splitting on GroupMark therefore leaves the flag in the group's own text, where ParseGroup finds
// and deletes it.
const GS::UniString MaterialFlag = GS::UniString("Material_all") + OpenMark;
const GS::UniString ListDataFlag = GS::UniString("libdata") + OpenMark;

const char* const FunctionName = "Spec";
constexpr Int32 MaxArrayRows = 50;
constexpr Int32 DefaultArrayRows = 10;

// Marks inside an item only come from openers the user wrote in the wrong place.
void DeleteMarks(GS::UniString& text)
{
    text.DeleteAll(OpenMark);
    text.DeleteAll(CloseMark);
}

// An opener counts only where a group or the summary can begin, never inside an item.
bool OpensAt(const std::u16string& text, std::size_t i, std::size_t& length, GS::UniString& mark)
{
    // The start of the text counts as a valid place too. In "{g(" the brace allows the opener,
    // while in "log(" the "o" before the "g" rules it out.
    if (i > 0) {
        const char16_t before = text[i - 1];
        if (before != u'{' && before != u';' && before != u')' && before != BlankMark) return false;
    }
    // Near the end of the text this is shorter than three characters and then simply matches fewer
    // openers.
    const std::u16string rest = text.substr(i, 3);
    if (rest == u"gm(") {
        length = 3;
        mark = GroupMark + MaterialFlag;
    } else if (rest == u"gl(") {
        length = 3;
        mark = GroupMark + ListDataFlag;
    } else if (rest.compare(0, 2, u"g(") == 0) {
        length = 2;
        mark = GroupMark;
    } else if (rest.compare(0, 2, u"s(") == 0) {
        length = 2;
        mark = SummaryMark;
    } else {
        return false;
    }
    return true;
}

// Walks the text once and replaces openers and their closing parentheses by marks. "g(a;b) g(c;d)"
// arrives with BlankMark in place of the blank; its first ")" sees the next opener and becomes
// CloseMark, while the last one stays a plain parenthesis.
GS::UniString PlaceMarkers(const GS::UniString& input)
{
    const std::u16string& text = input.ToU16();
    GS::UniString out;
    // Scratch values: the look-ahead at a closing parenthesis overwrites them as well, which does
    // no harm because the opener is matched again once the loop reaches it.
    std::size_t length = 0;
    GS::UniString mark;
    for (std::size_t i = 0; i < text.size();) {
        if (OpensAt(text, i, length, mark)) {
            out += mark;
            i += length;
            continue;
        }
        const char16_t c = text[i];
        // The mark has done its work when the opener behind it is tested, so it never reaches the
        // output.
        if (c == BlankMark) {
            ++i;
            continue;
        }
        if (c == u')') {
            // Steps over a BlankMark, since the opener then stands one place further on.
            const std::size_t next = i + 1 < text.size() && text[i + 1] == BlankMark ? i + 2 : i + 1;
            const bool beforeOpener = next < text.size() && OpensAt(text, next, length, mark);
            // A doubled parenthesis before the end closes both a parameter text and the summary.
            const bool closesSummary = i > 0 && text[i - 1] == u')' && i + 1 < text.size() && text[i + 1] == u'}';
            if (beforeOpener || closesSummary) {
                out += CloseMark;
                ++i;
                continue;
            }
        }
        out += GS::UniChar(c);
        ++i;
    }
    return out;
}

// The closing character is searched behind the opening one, so both may be the same, as with
// quotes. Without an opening character the result is empty; without a closing one it is the rest
// of the text.
GS::UniString Between(const GS::UniString& text, GS::UniChar open, GS::UniChar close)
{
    const UIndex from = text.FindFirst(open);
    if (from == GS::MaxUIndex) return {};
    const UIndex to = text.FindFirst(close, from + 1);
    if (to == GS::MaxUIndex) return text.GetSubstring(from + 1, text.GetLength() - from - 1);
    return text.GetSubstring(from + 1, to - from - 1);
}

// "Spec_rule{a;b} note" gives "Spec_rule{a;b}". Splitting drops the brace, so it is put back, and
// a text already cut this way comes out unchanged.
GS::UniString UpToFirstBrace(const GS::UniString& text)
{
    GS::Array<GS::UniString> parts;
    if (SplitText(text, "}", parts, true) == 0) return text;
    return parts[0] + "}";
}

// Strips the listed characters in whatever order they stand: with all four schema characters
// "{@a%}" becomes "a". A text made up of nothing else becomes empty.
void TrimChars(GS::UniString& text, std::initializer_list<GS::UniChar> chars)
{
    std::size_t from = 0;
    std::size_t to = text.GetLength();
    auto listed = [&chars](GS::UniChar c) {
        for (const GS::UniChar x : chars)
            if (x == c) return true;
        return false;
    };
    while (from < to && listed(text[from])) ++from;
    while (to > from && listed(text[to - 1])) --to;
    if (from == 0 && to == text.GetLength()) return;
    text = text.GetSubstring(from, to - from);
}

// A second call would overwrite the code, so callers stop at their first failure and the code
// names that one.
void Fail(Spec::SpecRule& rule, Int32 code)
{
    rule.parse_error = code;
    rule.is_valid = false;
}

void RemoveFirstBracket(GS::UniString& item)
{
    const UIndex open = item.FindFirst('[');
    if (open == GS::MaxUIndex) return;
    const UIndex close = item.FindFirst(']', open);
    if (close == GS::MaxUIndex) return;
    item.Delete(open, close - open + 1);
}

bool HasBrackets(const GS::UniString& item)
{
    return item.Contains('[') && item.Contains(']');
}

Int32 ArrayRows(const GS::UniString& item)
{
    double number = 0.0;
    const GS::UniString inside = Between(item, '[', ']');
    // A count outside 1 to 50 is not clamped but replaced by the default: "[3]" gives 3, "[80]"
    // and "[x]" give 10. Fractions are cut, so "[2.7]" gives 2. Writing the range test negated
    // also sends a NaN to the default.
    if (!UniStringToDouble(inside, number) || !(number >= 1.0 && number <= MaxArrayRows))
        return DefaultArrayRows;
    return static_cast<Int32>(number);
}

// True for a unique field holding just one placeholder; ParseGroup then identifies rows by the
// output keys.
bool MeansOutputKeys(const GS::Array<GS::UniString>& items)
{
    if (items.GetSize() != 1) return false;
    const GS::UniString& item = items[0];
    return item.IsEmpty() || item == "-" || item == "\"-\"" || item == "\"\"" || item == " ";
}

GS::UniString GroupItemKey(GS::UniString item, const Spec::GroupSpec& group)
{
    // Without a percent sign the item is a plain parameter name, whatever the kind of group.
    if (!item.Contains('%')) {
        FormatString format;
        return GetRawParamName(GetValueContext(), item, format);
    }
    // "%mat.name%" becomes "{@formula:%@listdata:mat.name%<>}". The "<>" is added only when the
    // item has no angle bracket of its own.
    if (group.is_listdata) {
        for (const char* part : {"elem.", "prokat.", "mat.", "arm.", "subpos."})
            item.ReplaceAll(GS::UniString("%") + part, GS::UniString("%@listdata:") + part);
        if (!item.Contains('<') && !item.Contains('>')) item += "<>";
        return "{@formula:" + item + "}";
    }
    // AddMaterialRequest recognises this exact prefix and strips it again, so the two texts must
    // change together.
    if (group.is_material) return "{@material:layers_auto,all;" + item + "}";
    return {};
}

// The position in the group decides the meaning: unique keys, outputs, switch, sums. The switch is
// a single key, so the last of several items wins, and fields after the fourth are ignored.
void AddField(Spec::GroupSpec& group, UIndex field, const GS::UniString& key)
{
    switch (field) {
        case 0: group.unic_paramrawname.Push(key); break;
        case 1: group.out_paramrawname.Push(key); break;
        case 2: group.flag_paramrawname = key; break;
        case 3: group.sum_paramrawname.Push(key); break;
        default: break;
    }
}

// False when the group has fewer than two fields.
bool ParseGroup(GS::UniString text, Spec::SpecRule& rule)
{
    Spec::GroupSpec group;
    Int32 rowCount = 0;
    if (text.Contains(MaterialFlag)) {
        text.DeleteAll(MaterialFlag);
        group.is_material = true;
    } else if (text.Contains(ListDataFlag)) {
        text.DeleteAll(ListDataFlag);
        group.is_listdata = true;
    }
    // The text alone can make a group list data, without the "gl(" opener. If it is a material
    // group as well, GroupItemKey treats its templates as list data.
    if (IsListDataKey(text)) group.is_listdata = true;

    GS::Array<GS::UniString> fields;
    if (SplitText(text, ";", fields, false) < 2) {
        Fail(rule, 2);
        return false;
    }
    bool ownUnique = true;
    for (UIndex i = 0; i < fields.GetSize(); ++i) {
        GS::Array<GS::UniString> items;
        if (SplitText(fields[i], ",", items, false) == 0) continue;
        if (i == 0 && MeansOutputKeys(items)) {
            ownUnique = false;
            continue;
        }
        // Taken by value, because the item is trimmed in place.
        for (GS::UniString item : items) {
            DeleteMarks(item);
            item.Trim('@');
            // Material and list data items keep their percent signs, since GroupItemKey tells
            // templates from plain names by them.
            if (!group.is_material && !group.is_listdata) item.Trim('%');
            item.Trim('{');
            item.Trim('}');
            item.Trim();
            if (item.IsEmpty() || (i == 1 && item == "-")) continue;
            if (HasBrackets(item)) {
                const Int32 rows = ArrayRows(item);
                // The shortest array decides: "a[5],b[3]" gives 3 rows.
                rowCount = rowCount == 0 ? rows : std::min(rowCount, rows);
            }
            // A sum written as "1" counts the elements, as the padding of short sum lists does.
            AddField(group, i, i == 3 && item == "1" ? item : GroupItemKey(item, group));
        }
    }
    // Copied only after the loop, because the outputs are the second field and are not yet known
    // when the first one is read.
    if (!ownUnique) group.unic_paramrawname = group.out_paramrawname;
    // If the schema has two sums and the group names one, a single "1" is appended and the group
    // counts elements for the second. A list that is too long is not shortened here.
    while (group.sum_paramrawname.GetSize() < rule.out_sum_paramrawname.GetSize()) {
        group.sum_paramrawname.Push("1");
        report_error(FunctionName, "Check if the number of quantity parameters matches", NoError, APINULLGuid);
    }
    // The group may still be turned down there. That does not end the parse, so the remaining
    // groups are read all the same.
    GroupSpec_AddToRule(group, rowCount, rule);
    return true;
}

void AddSchemaKeys(const GS::UniString& part, GS::Array<GS::UniString>& keys)
{
    GS::Array<GS::UniString> items;
    SplitText(part, ",", items, true);
    for (GS::UniString item : items) {
        DeleteMarks(item);
        TrimChars(item, {'%', '@', '{', '}'});
        item.Trim();
        if (item.IsEmpty()) continue;
        // The bracket only serves to mark array rows in group items; an output key is looked up
        // without it.
        if (HasBrackets(item)) RemoveFirstBracket(item);
        FormatString format;
        keys.Push(GetRawParamName(GetValueContext(), item, format));
    }
}

bool ReadRoundStep(const GS::UniString& text, double& step)
{
    // Blanks are refused rather than trimmed, and step is written only on success, so the caller's
    // value survives a failure.
    if (text.GetLength() >= 64) return false;
    for (const GS::UniChar c : {GS::UniChar(' '), GS::UniChar('\t'), GS::UniChar('\r'), GS::UniChar('\n')})
        if (text.Contains(c)) return false;
    double number = 0.0;
    if (!UniStringToDouble(text, number) || !std::isfinite(number) || number <= 0.0) return false;
    step = number;
    return true;
}

// Rules are told apart by the text between the first pair of braces alone; what stands before or
// after it does not count.
GS::UniString TableKey(const GS::UniString& normalised)
{
    return Between(UpToFirstBrace(normalised), '{', '}');
}

}  // namespace

GS::UniString SpecRule_NormalizeText(const GS::UniString& description)
{
    GS::UniString text = description;
    // Removing the marks first guarantees that those found later were placed here.
    text.DeleteAll(OpenMark);
    text.DeleteAll(CloseMark);
    text.DeleteAll(BlankMark);
    for (const char* c : {"\n", "\r", "\t"}) text.DeleteAll(GS::UniString(c));
    // Each pass halves a run of blanks, so six passes bring up to 64 of them down to one.
    for (int pass = 0; pass < 6; ++pass) text.ReplaceAll("  ", " ");
    static const char* const replacements[][2] = {
        {" {", "{"},     {"{ ", "{"},    {" }", "}"},    {"} ", "}"},    {" ;", ";"},    {"; ", ";"},
        {"gm (", "gm("}, {"gl (", "gl("}, {"g (", "g("}, {"s (", "s("},
    };
    // Must run before the opener search below: "g (" has to be closed up to "g(" to be recognised.
    for (const auto& r : replacements) text.ReplaceAll(r[0], r[1]);
    const GS::UniString blank(1, BlankMark);
    for (const char* opener : {"gm(", "gl(", "g(", "s("})
        text.ReplaceAll(GS::UniString(" ") + opener, blank + opener);
    return PlaceMarkers(text);
}

Spec::SpecRule SpecRule_Parse(const GS::UniString& normalised)
{
    Spec::SpecRule rule;
    // Needs the whole text, because the variant marker stands in front of the brace and is cut
    // away below.
    SpecRule_SetVariant(normalised, rule);

    GS::UniString text = UpToFirstBrace(normalised);
    GS::UniString name;
    const UIndex open = text.FindFirst('{');
    if (open != GS::MaxUIndex) {
        const UIndex semicolon = text.FindFirst(';', open + 1);
        if (semicolon != GS::MaxUIndex) name = text.GetSubstring(open + 1, semicolon - open - 1);
    }
    // Takes the favourite name out so that the body begins with the first group. With no name,
    // "{;" becomes "{".
    text.ReplaceAll("{" + name + ";", "{");
    text = Between(text, '{', '}');
    // Removes the last closing parenthesis, which PlaceMarkers leaves alone when no opener
    // follows.
    text.Trim(')');
    text.Trim();

    if (name.Contains('"')) name = Between(name, '"', '"');
    DeleteMarks(name);
    name.Trim();
    rule.favorite_name = name;

    GS::Array<GS::UniString> parts;
    // Part 0 holds the groups and part 1 the summary; anything behind a second summary mark is not
    // read.
    if (SplitText(text, SummaryMark, parts, true) < 2) {
        Fail(rule, 4);
        return rule;
    }
    // Has to come before the groups, which are measured against the keys it fills.
    if (!SpecRule_ParseOutputSchema(parts[1], rule)) return rule;
    if (!SpecRule_ParseGroups(parts[0], rule)) return rule;
    // Schema parts that are not empty can still yield no keys, as a lone comma does, so the key
    // lists are checked once more here.
    if (rule.groups.IsEmpty()) {
        Fail(rule, 5);
    } else if (rule.out_paramrawname.IsEmpty()) {
        Fail(rule, 6);
    } else if (rule.out_sum_paramrawname.IsEmpty()) {
        Fail(rule, 7);
    }
    return rule;
}

bool SpecRule_ParseGroups(const GS::UniString& groupPart, Spec::SpecRule& rule)
{
    GS::Array<GS::UniString> parts;
    if (SplitText(groupPart, GroupMark, parts, false) == 0) {
        Fail(rule, 1);
        return false;
    }
    for (const GS::UniString& part : parts) {
        // A body that starts with an opener has an empty part in front of it.
        if (part.IsEmpty()) continue;
        if (!ParseGroup(part, rule)) return false;
    }
    return true;
}

bool SpecRule_ParseOutputSchema(const GS::UniString& summaryPart, Spec::SpecRule& rule)
{
    GS::UniString text = summaryPart;
    // The summary ends at its own closing parenthesis.
    const UIndex close = text.FindFirst(CloseMark);
    if (close != GS::MaxUIndex) text.SetLength(close);
    GS::Array<GS::UniString> parts;
    SplitText(text, ";", parts, false);
    if (parts.GetSize() < 2 || parts.GetSize() > 3 || parts[0].IsEmpty() || parts[1].IsEmpty()) {
        Fail(rule, 3);
        return false;
    }
    // Stays 0 without a third part, and SpecRowTable_RoundSums does nothing for a step of 0.
    double step = 0.0;
    if (parts.GetSize() == 3 && !ReadRoundStep(parts[2], step)) {
        Fail(rule, 8);
        return false;
    }
    AddSchemaKeys(parts[0], rule.out_paramrawname);
    AddSchemaKeys(parts[1], rule.out_sum_paramrawname);
    rule.round_step = step;
    return true;
}

GS::UniString SpecParseError_Text(Int32 code)
{
    switch (code) {
        case 1: return "no group marker g@@ in description";
        case 2: return "group body has no semicolon, cannot split into parts";
        case 3: return "output schema must have two non-empty schema parts and an optional rounding step";
        case 4: return "no summary part s@@ or fewer than two parts";
        case 5: return "no group was accepted by the output schema";
        case 6: return "output schema is empty";
        case 7: return "sum schema is empty";
        case 8: return "rounding step must be a positive finite number";
        default: return "no parse error";
    }
}

Spec::SpecRule SpecRule_ParseDefinition(const API_PropertyDefinition& definition)
{
    Spec::SpecRule rule = SpecRule_Parse(UpToFirstBrace(SpecRule_NormalizeText(definition.description)));
    // An invalid rule goes back without a name, which is why SpecRule_Register reports the
    // definition's name instead.
    if (!rule.is_valid) return rule;
    GS::UniString fullName;
    GetPropertyFullName(definition, fullName);
    rule.name = fullName;
    // SpecRule_FindPlaceMarkers later searches the place descriptions for this text.
    rule.guid_prop_match = fullName;
    rule.rule_name_value = fullName;
    rule.definition = definition;
    return rule;
}

void SpecRule_Register(const API_PropertyDefinition& definition, const API_Guid& elemGuid, SpecRuleTable& table)
{
    const GS::UniString key = TableKey(UpToFirstBrace(SpecRule_NormalizeText(definition.description)));
    // Invalid rules are found here as well, so a faulty description is parsed and reported once,
    // not again for each element.
    if (Spec::SpecRule* known = table.GetPtr(key)) {
        if (known->is_valid && elemGuid != APINULLGuid) known->elements.Push(elemGuid);
        return;
    }
    Spec::SpecRule rule = SpecRule_ParseDefinition(definition);
    if (rule.is_valid) {
        if (elemGuid != APINULLGuid) rule.elements.Push(elemGuid);
        report_error(FunctionName, "Find correct rule: " + definition.name, NoError, APINULLGuid);
    } else {
        report_error(FunctionName,
                     "Rule is not valid: " + definition.name + " (" + SpecParseError_Text(rule.parse_error) +
                         "): " + definition.description,
                     APIERR_GENERAL, APINULLGuid);
    }
    // Added in both cases, after the element is pushed, so that the table holds the complete rule.
    table.Add(key, rule);
}
