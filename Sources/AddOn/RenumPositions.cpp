/*
 * Turns the values read for one rule's elements into new position values.
 * RenumRule_AssignPositions drives the work: elements are sorted into nested groups, positions
 * already held are recorded, groups still without one get a number, and changed values are padded
 * and queued. The passes share two tables, the texts taken and the position held by a criteria
 * text. Their order matters, since a free number can be picked only once the existing ones are
 * known, and padding needs the greatest position. Elements with unusable values are reported and
 * counted on the rule without stopping the rest.
 */
#include "RenumPositions.hpp"

#include "API/ErrorCodes.hpp"
#include "API/Resources.hpp"
#include "Helpers.hpp"
#include "ParamConvert.hpp"
#include "ParamDict.hpp"
#include "PropertyCache.hpp"
#include "RelatedElements.hpp"
#include "Reporter.hpp"
#include "ResourceIds.hpp"
#include "SyncSettings.hpp"

namespace {

const char* const FunctionName = "ReNumSelected";

// Words of the text flag, the same in both languages' string lists.
constexpr Int32 MessageIgnoreWord = 13;
constexpr Int32 MessageSkipWord = 15;


std::string Bytes(const GS::UniString& text) { return text.ToUtf8(); }

void ReportBad(RenumRule& rule, const char* message, const GS::UniString& key, const API_Guid& elemGuid)
{
    report_error(FunctionName, GS::UniString(message) + key, APIERR_GENERAL, elemGuid);
    ++rule.errors;
}

bool Less(const std::string& a, const std::string& b) { return NaturalCompare_ReNum(a, b) < 0; }

// The number is copied only when the value is marked numeric; otherwise Compose leaves the text as
// it was read. The element falls back to elemGuid when the value names none, because WriteGroups
// uses it to find the element's values again.
RenumPos PositionFromValue(const ParamValue& position, const API_Guid& elemGuid)
{
    RenumPos pos;
    pos.element = position.fromGuid != APINULLGuid ? position.fromGuid : elemGuid;
    pos.text = Bytes(position.val.uniStringValue);
    pos.hasNumber = position.val.isNumeric;
    if (pos.hasNumber) pos.number = position.val.intValue;
    pos.charCode = GS::CC_UTF8;
    return pos;
}

// Steps 1-2 of a group: the element's state and its current position.
Int32 ReadState(RenumRule& rule, const ParamDict& dict, const API_Guid& elemGuid, RenumPos& pos, bool& errorMark)
{
    const ParamValue* flag = dict.GetPtr(rule.flagKey);
    const ParamValue* position = dict.GetPtr(rule.positionKey);
    if (flag == nullptr || position == nullptr) return RenumSkip;
    if (!flag->isValid) {
        ReportBad(rule, "Skip element with not valid value in flag: ", rule.flagKey, elemGuid);
        errorMark = true;
        return RenumSkip;
    }
    // The state is settled before the position is checked, so an element that its flag leaves out
    // is not reported for a bad position.
    const Int32 state = GetRenumState(*flag, *position);
    if (state == RenumSkip) return state;
    if (!position->isValid) {
        ReportBad(rule, "Skip element with not valid position: ", rule.positionKey, elemGuid);
        errorMark = true;
        return RenumSkip;
    }
    pos = PositionFromValue(*position, elemGuid);
    return state;
}

// Records what is already taken under one delimiter. It must run before AssignGroups, which would
// otherwise hand out numbers that existing elements still hold.
void FillExisting(const RenumStateGroups& states, const std::string& d, RenumUsedTable& used,
                  RenumRepresentatives& representatives, RenumPos& globalRef, RenumPos& delimiterRef)
{
    RenumPos h;
    const auto ignoredIt = states.find(RenumIgnore);
    if (ignoredIt != states.end()) {
        for (const auto& [c, group] : ignoredIt->second) {
            const RenumPos rep = RenumPos_MostFrequent(group.positions);
            representatives[d][c] = rep;
            used[d][rep.text] = c;
            // The other texts of an ignored group are taken too, because its elements are not
            // rewritten and go on showing them. With 5, 5 and 8 the group is represented by 5, yet
            // 8 is also barred from new groups.
            for (const RenumPos& pos : group.positions)
                if (pos.text != rep.text) used[d][pos.text] = c;
            h.KeepGreater(rep);
        }
    }
    const auto keptIt = states.find(RenumKeep);
    if (keptIt != states.end()) {
        for (const auto& [c, group] : keptIt->second) {
            auto& reps = representatives[d];
            // An ignored group with the same criteria has already set the position, so the kept
            // elements move to that one instead of holding their own.
            if (reps.find(c) != reps.end()) continue;
            const RenumPos rep = RenumPos_MostFrequent(group.positions);
            reps[c] = rep;
            // A kept number is taken: a new group must not receive it too.
            auto& usedHere = used[d];
            if (usedHere.find(rep.text) == usedHere.end()) usedHere[rep.text] = c;
        }
    }
    globalRef.KeepGreater(h);
    delimiterRef.KeepGreater(h);
}

// Kept groups find the position that FillExisting recorded. A group to be numbered takes over a
// recorded position too if its criteria match, and so shares it with the kept or ignored elements.
// The others draw free numbers in the natural order of their criteria, so "2" is served before
// "10".
void AssignGroups(RenumStateGroups& states, const std::string& d, RenumUsedTable& used,
                  RenumRepresentatives& representatives, RenumPos& globalRef, RenumPos& delimiterRef)
{
    RenumPos f;
    for (const Int32 state : {RenumKeep, RenumNumber}) {
        const auto it = states.find(state);
        if (it == states.end()) continue;
        for (auto& [c, group] : it->second) {
            auto& reps = representatives[d];
            const auto rep = reps.find(c);
            if (rep != reps.end()) {
                group.assigned = rep->second;
                continue;
            }
            group.assigned = RenumPos_NextFree(used, representatives, d, c);
            f.KeepGreater(group.assigned);
        }
    }
    globalRef.KeepGreater(f);
    delimiterRef.KeepGreater(f);
}

// Ignored groups are passed over, which is what leaves their elements untouched. An element
// without a position value in read is not written either.
void WriteGroups(RenumRule& rule, const RenumStateGroups& states, const RenumPos& reference,
                 const ParamDictByElement& read, ParamDictByElement& write)
{
    for (const Int32 state : {RenumKeep, RenumNumber}) {
        const auto it = states.find(state);
        if (it == states.end()) continue;
        for (const auto& [c, group] : it->second) {
            RenumPos p = group.assigned;
            p.Pad(reference, rule.mode, rule.width);
            ParamValue target = p.ToParamValue(rule.positionKey);
            for (const RenumPos& pos : group.positions) {
                const ParamDict* dict = read.GetPtr(pos.element);
                const ParamValue* current = dict != nullptr ? dict->GetPtr(rule.positionKey) : nullptr;
                if (current == nullptr) continue;
                // Starting from the element's own value preserves its other fields, as only val is
                // replaced. Validity and type are made equal on both sides before comparing, so
                // neither counts as a change by itself.
                ParamValue value = *current;
                value.isValid = true;
                target.val.type = value.val.type;
                if (!(value != target)) continue;
                ++rule.changed;
                value.val = target.val;
                AddParamValue2ParamDictByElement(pos.element, value, write);
            }
        }
    }
}

}  // namespace

int NaturalCompare_ReNum(const std::string& left, const std::string& right)
{
    return NaturalCompare(left.c_str(), right.c_str());
}

void RenumPos::Compose()
{
    if (hasNumber) text = prefix + std::to_string(number) + suffix;
}

// The target is the length of the reference, raised to width if it is shorter. With reference 120
// and no width, 7 becomes "007" in mode 1 or 2 and gets two spaces in front in mode 3 or 4; with
// width 4 it becomes "0007" in mode 1. A position already that long is not cut, and one without a
// number is left alone.
void RenumPos::Pad(const RenumPos& reference, Int32 mode, Int32 width)
{
    if (mode == 0 || !hasNumber) return;
    const size_t numberLength = std::to_string(number).size();
    const size_t prefixLength = prefix.size();
    const size_t referenceLength = reference.hasNumber
                                       ? reference.prefix.size() + std::to_string(reference.number).size()
                                       : reference.text.size();
    const size_t target =
        width > 0 && referenceLength < static_cast<size_t>(width) ? static_cast<size_t>(width) : referenceLength;
    if (numberLength + prefixLength >= target) return;
    const char fill = (mode == 1 || mode == 2) ? '0' : ' ';
    prefix.append(target - numberLength - prefixLength, fill);
    Compose();
}

void RenumPos::KeepGreater(const RenumPos& other)
{
    // Compose brings the text up to date with the number before comparing. The natural order makes
    // 10 greater than 9, which plain text order would not.
    Compose();
    if (Less(text, other.text)) *this = other;
}

ParamValue RenumPos::ToParamValue(const GS::UniString& rawKey)
{
    Compose();
    ParamValue value;
    ConvertStringToParamValue(value, rawKey, GS::UniString(text.c_str(), charCode));
    value.rawName = rawKey;
    value.isValid = true;
    return value;
}

// The order of the tests decides the outcome. A skip word comes before the editability check, so
// such an element is not reported, while an ignore word comes after it. A true boolean flag asks
// for a new number whatever the position holds; a text flag without these words keeps a nonzero
// position.
Int32 GetRenumState(const ParamValue& flag, const ParamValue& position)
{
    if (!flag.isValid) return RenumSkip;
    const API_Guid elemGuid = flag.fromGuid;
    const bool editable = IsElementEditable(elemGuid, SyncSettings(), false);
    const auto notEditable = [&]() {
        report_error(FunctionName, GS::UniString("Ignore not editable element for rule: ") + flag.name, NoError,
                     elemGuid);
        // Ignoring rather than skipping keeps the element in the grouping, so its position stays
        // reserved. NoError makes the line a notice, not an error.
        return RenumIgnore;
    };
    if (flag.val.type == API_PropertyBooleanValueType) {
        if (!flag.val.boolValue) return RenumSkip;
        return editable ? RenumNumber : notEditable();
    }
    if (flag.val.type != API_PropertyStringValueType) return RenumSkip;
    const GS::UniString text = flag.val.uniStringValue.ToLowerCase();
    if (text.Contains(GetMessageText(MessageSkipWord)) || text.Contains("skip")) return RenumSkip;
    if (!editable) return notEditable();
    if (text.Contains(GetMessageText(MessageIgnoreWord)) || text.Contains("ignore")) return RenumIgnore;
    return position.val.intValue != 0 ? RenumKeep : RenumNumber;
}

// Texts are counted exactly, so "07" and "7" are different here. If none repeats, the first
// position is returned, and on a tie the text that reaches the count first wins: 5, 7, 7, 5 gives
// 7. An empty list gives an empty position.
RenumPos RenumPos_MostFrequent(const GS::Array<RenumPos>& positions)
{
    if (positions.IsEmpty()) return RenumPos();
    std::map<std::string, Int32> counts;
    Int32 bestCount = 0;
    UIndex bestIndex = 0;
    for (UIndex i = 0; i < positions.GetSize(); ++i) {
        const Int32 count = ++counts[positions[i].text];
        if (count > 1 && count > bestCount) {
            bestCount = count;
            bestIndex = i;
        }
    }
    return positions[bestIndex];
}

// The search restarts at 1 on each call and so fills gaps: with 1, 2 and 4 taken it returns 3. The
// table compares naturally, so an existing "03" also blocks 3. Recording the result in both tables
// stops the next call from returning it again.
RenumPos RenumPos_NextFree(RenumUsedTable& used, RenumRepresentatives& representatives, const std::string& delimiter,
                           const std::string& criteria)
{
    RenumPos p;
    p.hasNumber = true;
    p.number = 1;
    p.Compose();
    auto& usedHere = used[delimiter];
    while (usedHere.find(p.text) != usedHere.end()) {
        ++p.number;
        p.Compose();
    }
    usedHere[p.text] = criteria;
    representatives[delimiter][criteria] = p;
    return p;
}

bool RenumRule_CollectPositions(RenumRule& rule, const ParamDictByElement& read, RenumGrouping& grouping,
                                bool& errorMark)
{
    bool grouped = false;
    for (const API_Guid& elemGuid : rule.elements) {
        const ParamDict* dict = read.GetPtr(elemGuid);
        if (dict == nullptr) continue;
        RenumPos pos;
        Int32 state = ReadState(rule, *dict, elemGuid, pos, errorMark);

        // Without a delimiter value the text stays empty, and such elements share one sequence.
        std::string d;
        if (const ParamValue* delimiter = dict->GetPtr(rule.delimiterKey)) {
            if (delimiter->isValid) {
                d = Bytes(delimiter->val.uniStringValue);
            } else {
                errorMark = errorMark || state != RenumSkip;
                if (errorMark) ReportBad(rule, "Skip element with not valid value in delimetr: ", rule.delimiterKey, elemGuid);
                state = RenumSkip;
            }
        }

        std::string c;
        if (const ParamValue* criteria = dict->GetPtr(rule.criteriaKey)) {
            if (!criteria->isValid) {
                ReportBad(rule, "Skip element with not valid value in criteria: ", rule.criteriaKey, elemGuid);
                errorMark = true;
                // Leaving the loop here counts the element as skipped once, even if its flag or
                // delimiter was already rejected.
                ++rule.skipped;
                continue;
            }
            if (criteria->val.uniStringValue.IsEmpty()) {
                errorMark = errorMark || state != RenumSkip;
                if (errorMark) ReportBad(rule, "Skip element with empty value in criteria: ", rule.criteriaKey, elemGuid);
                ++rule.skipped;
                continue;
            }
            c = Bytes(criteria->val.uniStringValue);
        }

        if (state == RenumSkip) {
            ++rule.skipped;
            continue;
        }
        if (state == RenumIgnore) ++rule.ignored;
        // Ignored elements are stored as well, since FillExisting needs their positions.
        grouping[d][state][c].positions.Push(pos);
        grouped = true;
    }
    return grouped;
}

void RenumRule_AssignPositions(RenumRule& rule, const ParamDictByElement& read, ParamDictByElement& write,
                               bool& errorMark)
{
    errorMark = false;
    RenumGrouping grouping;
    if (!RenumRule_CollectPositions(rule, read, grouping, errorMark)) return;

    RenumUsedTable used;
    RenumRepresentatives representatives;
    RenumPos globalRef;
    std::map<std::string, RenumPos> delimiterRefs;
    // This loop finishes for all delimiters before any number is assigned. The shared tables
    // compare delimiters naturally, so "01" and "1" use the same entries, and existing positions
    // of both must be known first.
    for (const auto& [d, states] : grouping)
        FillExisting(states, d, used, representatives, globalRef, delimiterRefs[d]);
    for (auto& [d, states] : grouping)
        AssignGroups(states, d, used, representatives, globalRef, delimiterRefs[d]);

    const bool padGlobally = rule.mode == 2 || rule.mode == 4;
    const bool padPerDelimiter = rule.mode == 1 || rule.mode == 3;
    // Writing waits until the references are final, because a late group may raise the greatest
    // position and with it the padding of earlier ones. In mode 0 the reference is empty and Pad
    // returns at once.
    for (const auto& [d, states] : grouping) {
        const RenumPos reference = padGlobally ? globalRef : padPerDelimiter ? delimiterRefs[d] : RenumPos();
        WriteGroups(rule, states, reference, read, write);
    }
}
