/*
 * Produces the JSON for listing the properties that may hold a specification rule and for checking
 * one such rule against the selection. The check diagnoses the rule once, then runs an element
 * diagnosis on a copy of that result for each element within the limit. Findings about the rule go
 * into the common part of the reply, findings about an element into its own entry. When the work
 * throws, both entry points answer with a fixed text that has the same top-level keys as a normal
 * reply.
 */
#include "palette/SpecRuleCheckReplies.hpp"

#include "API/Properties.hpp"
#include "CommonFunction.hpp"
#include "GS/HashSet.hpp"
#include "PropertyCache.hpp"
#include "PropertyCacheRefresh.hpp"
#include "palette/PaletteJson.hpp"
#include "spec/SpecDiagnose.hpp"
#include "spec/SpecRecords.hpp"
#include "spec/SpecRuleText.hpp"

namespace {

// Has the keys of CheckJson's full reply, with a null common part, and serves both for unusable
// arguments and for exceptions.
const char* const DefaultCheckReply =
    R"({"ok":false,"checked":0,"totalSelected":0,"truncated":false,"common":null,"elements":[]})";
// Must keep the same keys as the text CommonJson builds, since it takes that text's place when the
// definition is missing.
const char* const NotFoundCommon =
    R"({"definitionFound":false,"ruleParsed":false,"parseError":"","parseErrorText":"определение свойства не найдено в проекте",)"
    R"("propertyName":"","favoriteFound":false,"fromDefaultElem":false,"destinationNamePropFound":false,)"
    R"("destinationGuidPropFound":false,"destinationFlag":null,"missingWrite":[],"unresolvedInProject":[]})";

GS::Ref<JS::Base> Text(const GS::UniString& text) { return GS::NewRef<JS::Value>(text); }

GS::UniString Quoted(const GS::UniString& text) { return "\"" + JsonEscape(text) + "\""; }

GS::UniString Bool(bool value) { return value ? "true" : "false"; }

GS::UniString Number(Int32 value) { return GS::UniString::Printf("%d", value); }

GS::UniString FlagJson(const Spec::RuleFlagCheck& flag)
{
    return "{\"checked\":" + Bool(flag.checked) + ",\"value\":" + Bool(flag.value) + ",\"status\":\"" +
           SpecFlagStatus_Name(flag.status) + "\",\"origin\":\"" + SpecFlagOrigin_Name(flag.origin) +
           "\",\"sourceName\":" + Quoted(flag.sourceName) + "}";
}

GS::UniString CommonJson(const Spec::RuleCheckResult& result)
{
    if (!result.definitionFound) return NotFoundCommon;
    return "{\"definitionFound\":true,\"ruleParsed\":" + Bool(result.ruleParsed) + ",\"parseError\":\"" +
           SpecParseError_Name(result.parseError) + "\",\"parseErrorText\":" +
           Quoted(result.ruleParsed ? GS::UniString() : SpecParseError_Text(result.parseError)) +
           ",\"propertyName\":" + Quoted(result.propertyName) + ",\"favoriteFound\":" + Bool(result.favoriteFound) +
           ",\"fromDefaultElem\":" + Bool(result.fromDefaultElem) +
           ",\"destinationNamePropFound\":" + Bool(result.destinationNamePropFound) +
           ",\"destinationGuidPropFound\":" + Bool(result.destinationGuidPropFound) +
           ",\"destinationFlag\":" + FlagJson(result.destinationFlag) +
           ",\"missingWrite\":" + JsonStringArray(result.missingWrite) +
           ",\"unresolvedInProject\":" + JsonStringArray(result.unresolvedInProject) + "}";
}

// Carries only what differs between elements; the rest of the result is written once by
// CommonJson.
GS::UniString ElementJson(const API_Guid& element, const Spec::RuleCheckResult& result)
{
    return "{\"guid\":\"" + APIGuidToString(element) + "\",\"checkedElement\":" + Bool(result.checkedElement) +
           ",\"elementFlag\":" + FlagJson(result.elementFlag) + ",\"missingRead\":" + JsonStringArray(result.missingRead) +
           "}";
}

// The project's definitions group by group, or the user-defined ones of each selected element;
// each once, in the order met.
GS::Array<API_PropertyDefinition> CandidateDefinitions(const GS::Array<API_Guid>& selected)
{
    GS::Array<API_PropertyDefinition> found;
    GS::HashSet<API_Guid> seen;
    // Elements often share definitions, so the GUID set lets only the first occurrence through,
    // while the array preserves the order.
    const auto keep = [&](const GS::Array<API_PropertyDefinition>& definitions) {
        for (const API_PropertyDefinition& definition : definitions) {
            if (seen.Contains(definition.guid)) continue;
            seen.Add(definition.guid);
            found.Push(definition);
        }
    };
    if (selected.IsEmpty()) {
        PropertyCache& cache = PropertyCache::Instance();
        // The group list is read only if the cache has not done so yet; the definitions of each
        // group are asked from the host on every call.
        if (!cache.groupsRead) ReadAllPropertyGroups(cache);
        for (const auto& group : cache.propertyGroups) {
            GS::Array<API_PropertyDefinition> definitions;
            // A group that fails to read is passed over and the others are still listed.
            if (ACAPI_Property_GetPropertyDefinitions(group.key, definitions) == NoError) keep(definitions);
        }
        return found;
    }
    for (const API_Guid& element : selected) {
        GS::Array<API_PropertyDefinition> definitions;
        if (ACAPI_Element_GetPropertyDefinitions(element, API_PropertyDefinitionFilter_UserDefined, definitions) ==
            NoError)
            keep(definitions);
    }
    return found;
}

GS::UniString SpecRulePropertiesJson()
{
    const GS::Array<API_Guid> selected = GetSelectedGuids(false, false);
    GS::UniString properties;
    for (const API_PropertyDefinition& definition : CandidateDefinitions(selected)) {
        GS::UniString name;
        GetPropertyFullName(definition, name);
        if (name.IsEmpty()) name = definition.name;
        // Lower-casing makes the search ignore case, so both "Spec_rule" and "SPEC_RULE" in a
        // description match. This is a text search only; the rule is not parsed here.
        const bool hasRule =
            !definition.description.IsEmpty() && definition.description.ToLowerCase().Contains("pec_rule");
        // The explicit GS::UniString is needed because two C string literals cannot be joined with
        // +.
        properties += GS::UniString(properties.IsEmpty() ? "" : ",") + "{\"id\":\"" +
                      APIGuidToString(definition.guid) + "\",\"name\":" + Quoted(name) +
                      ",\"hasSpecRule\":" + Bool(hasRule) + "}";
    }
    return GS::UniString("{\"source\":\"") + (selected.IsEmpty() ? "project" : "selection") +
           "\",\"selectionCount\":" + Number(static_cast<Int32>(selected.GetSize())) + ",\"properties\":[" +
           properties + "]}";
}

GS::UniString CheckJson(const GS::Ref<JS::Base>& argument, UInt32 elementLimit)
{
    const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(argument);
    if (value == nullptr) return DefaultCheckReply;
    // Only the first string is read; the page's own limit, the second, must be there.
    GS::UniString guidText;
    GS::UniString pageLimit;
    if (!FirstTwoQuoted(value->GetString(), guidText, pageLimit)) return DefaultCheckReply;
    const API_Guid definitionGuid = APIGuidFromString(guidText.ToUtf8().c_str());
    if (definitionGuid == APINULLGuid) return DefaultCheckReply;

    const GS::Array<API_Guid> selected = GetSelectedGuids(false, false);
    // Zero means ten elements here, not all of them as in LimitSelectionGuids. With 25 selected
    // and a limit of 0, toCheck is 10 and the reply says truncated; with 4 selected, all 4 are
    // checked and it does not.
    const UInt32 limit = elementLimit == 0 ? 10 : elementLimit;
    const UIndex toCheck = selected.GetSize() < limit ? selected.GetSize() : limit;
    Spec::RuleCheckResult result;
    // The rule is diagnosed without an element, so this part of the work does not grow with the
    // selection.
    const bool found = SpecRule_Diagnose(definitionGuid, APINULLGuid, result);
    GS::UniString elements;
    for (UIndex i = 0; i < toCheck; ++i) {
        // Each element starts from the shared findings in a fresh copy, so what one element adds
        // cannot show up in the next, nor in the common part written from result.
        Spec::RuleCheckResult copy = result;
        copy.checkedElement = true;
        SpecRule_DiagnoseElement(result.rule, definitionGuid, selected[i], copy);
        elements += GS::UniString(i > 0 ? "," : "") + ElementJson(selected[i], copy);
    }
    // The ok key repeats what SpecRule_Diagnose returned; whether the rule could be parsed is told
    // separately in the common part.
    return "{\"ok\":" + Bool(found) + ",\"checked\":" + Number(static_cast<Int32>(toCheck)) +
           ",\"totalSelected\":" + Number(static_cast<Int32>(selected.GetSize())) +
           ",\"truncated\":" + Bool(toCheck < selected.GetSize()) + ",\"common\":" + CommonJson(result) +
           ",\"elements\":[" + elements + "]}";
}

}  // namespace

// The code is the index into the table, so the order of the names matters and the bound must match
// their number: 8 gives "BadRoundingStep", while 9 and -1 give "Unknown". A new name needs the
// bound raised as well, or it is never returned.
const char* SpecParseError_Name(Int32 code)
{
    static const char* const Names[] = {"None",     "NoGroupMarker",    "GroupNotSplit",     "OutputPartCount", "NoSummary",
                                        "NoGroupsAccepted", "EmptyOutputSchema", "EmptySumSchema", "BadRoundingStep"};
    return code >= 0 && code < 9 ? Names[code] : "Unknown";
}

GS::Ref<JS::Base> GetSpecRuleProperties()
{
    // Both kinds of exception give the same empty list, and the source "none" sets it apart from a
    // real reply, which says "project" or "selection".
    return ReplyOrExceptionText([] { return Text(SpecRulePropertiesJson()); },
                                R"({"source":"none","selectionCount":0,"properties":[]})",
                                R"({"source":"none","selectionCount":0,"properties":[]})");
}

GS::Ref<JS::Base> CheckSpecRuleByPropertyGuid(GS::Ref<JS::Base> argument, UInt32 elementLimit)
{
    return ReplyOrExceptionText([&] { return Text(CheckJson(argument, elementLimit)); }, DefaultCheckReply,
                                DefaultCheckReply);
}
