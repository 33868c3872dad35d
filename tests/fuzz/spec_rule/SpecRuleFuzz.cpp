// Input: a property description, UTF-8, taken whole as a "Spec_rule{" text.
// Checked: nothing crashes; the normaliser's markers never reach a key or the favourite name;
// a rule is valid exactly when it has no error code, and a valid one has groups, output keys
// and sum keys; parsing again gives the same rule; the read set never holds "1" and every
// key of it is requested from the readers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "ParamKeys.hpp"
#include "spec/SpecRuleKeys.hpp"
#include "spec/SpecRuleText.hpp"

namespace {

bool HasMark(const GS::UniString& text)
{
    for (const GS::UniChar c : text)
        if (c == 1 || c == 2 || c == 4) return true;
    return false;
}

void CheckKeys(const GS::Array<GS::UniString>& keys, const std::string& text)
{
    for (const GS::UniString& key : keys)
        if (HasMark(key)) Fuzz::Fail("a marker left in a key", text, key.ToUtf8());
}

void CheckRule(const Spec::SpecRule& rule, const std::string& text)
{
    if (rule.is_valid != (rule.parse_error == 0)) Fuzz::Fail("validity and error code disagree", text, "");
    if (rule.parse_error < 0 || rule.parse_error > 8) Fuzz::Fail("an unknown error code", text, "");
    if (rule.is_valid &&
        (rule.groups.IsEmpty() || rule.out_paramrawname.IsEmpty() || rule.out_sum_paramrawname.IsEmpty()))
        Fuzz::Fail("a valid rule without groups or schema", text, "");
    if (HasMark(rule.favorite_name)) Fuzz::Fail("a marker left in the favourite", text, rule.favorite_name.ToUtf8());
    CheckKeys(rule.out_paramrawname, text);
    CheckKeys(rule.out_sum_paramrawname, text);
    for (const Spec::GroupSpec& group : rule.groups) {
        CheckKeys(group.unic_paramrawname, text);
        CheckKeys(group.out_paramrawname, text);
        CheckKeys(group.sum_paramrawname, text);
        if (HasMark(group.flag_paramrawname)) Fuzz::Fail("a marker left in a flag key", text, "");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = Fuzz::Bytes(data, size);
    Fuzz::ResetAddOnState();

    const GS::UniString normalised = SpecRule_NormalizeText(GS::UniString(text));
    const Spec::SpecRule rule = SpecRule_Parse(normalised);
    CheckRule(rule, text);
    const Spec::SpecRule again = SpecRule_Parse(normalised);
    if (again.parse_error != rule.parse_error || again.groups.GetSize() != rule.groups.GetSize() ||
        again.favorite_name != rule.favorite_name)
        Fuzz::Fail("parsing again gives another rule", text, "");

    SpecKeySet readSet;
    SpecKeySet writeSet;
    SpecRule_CollectParamNames(rule, readSet, writeSet);
    if (readSet.ContainsKey("1")) Fuzz::Fail("the counting key in the read set", text, "");
    ParamDict dict;
    SpecRule_ExpandReadParams(readSet, dict);
    for (const auto& entry : readSet) {
        if (entry.key.IsEmpty()) continue;
        FormatString format;
        if (!dict.ContainsKey(entry.key) && !dict.ContainsKey(GetRawParamName(GetValueContext(), entry.key, format)))
            Fuzz::Fail("a read key not requested", text, entry.key.ToUtf8());
    }
    return 0;
}
