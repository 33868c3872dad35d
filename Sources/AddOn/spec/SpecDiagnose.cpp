/*
 * Checks one rule property step by step and collects the findings in a RuleCheckResult.
 * SpecRule_Diagnose reads and parses the definition, then compares the rule with its place
 * element. After that it looks for missing read keys on a given element, or, with the null GUID,
 * for keys the project's property cache does not hold. The steps build on each other: without a
 * definition or a valid rule the later ones do not run, and their fields keep their initial
 * values.
 */
#include "spec/SpecDiagnose.hpp"

#include "ElementsReadWrite.hpp"
#include "PropertyCache.hpp"
#include "spec/SpecPlace.hpp"
#include "spec/SpecRuleKeys.hpp"
#include "spec/SpecRuleText.hpp"
#include "spec/SpecRulesOnElements.hpp"

namespace {

// Keys read by formula or layer templates are not names of their own.
bool IsListedReadKey(const GS::UniString& key)
{
    return !key.IsEmpty() && key != "1" && !key.Contains("{@material:") && !key.Contains("{@formula:");
}

// Fills in the favorite, marker, missing output and flag findings for the rule's place element. If
// the place map cannot be read, only the favorite's name and the default element mark are
// recorded, and the missing outputs stay empty.
void DiagnosePlace(Spec::RuleCheckResult& check, const API_Guid& definitionGuid)
{
    SpecPlaceMap placeMap;
    SpecPlaceInfo info;
    const GSErrCode err = SpecPlace_ReadMap(check.rule.favorite_name, placeMap, &info);
    check.favoriteFound = info.favorite_found;
    check.fromDefaultElem = info.from_default || err != NoError;
    if (err != NoError) {
        check.destinationFlag.sourceName = check.rule.favorite_name;
        return;
    }
    // Both checks write into the rule; the record keeps the parsed one.
    Spec::SpecRule copy = check.rule;
    ParamDict writeDict;
    // Has to run before the name marker is tested on the next line, since it works on the copy
    // that the test reads.
    check.destinationGuidPropFound = SpecRule_FindPlaceMarkers(copy, placeMap, writeDict);
    check.destinationNamePropFound = !copy.name_paramrawname.IsEmpty();
    GS::HashTable<GS::UniString, bool> missing;
    SpecRule_CheckPlaceParams(copy, placeMap, missing);
    // Walking the rule's own lists instead of the table gives the missing keys in the rule's
    // order, outputs before sums. The second loop skips a key already listed as an output.
    for (const GS::UniString& key : check.rule.out_paramrawname)
        if (missing.ContainsKey(key)) check.missingWrite.Push(key);
    for (const GS::UniString& key : check.rule.out_sum_paramrawname)
        if (missing.ContainsKey(key) && !check.missingWrite.Contains(key)) check.missingWrite.Push(key);

    check.destinationFlag = Spec::RuleFlagCheck();
    check.destinationFlag.sourceName = check.rule.favorite_name;
    for (const API_Property& property : info.properties) {
        if (property.definition.guid != definitionGuid) continue;
        SpecFlagRecord_FromProperty(property, check.destinationFlag);
        break;
    }
    // A status still Unknown after the loop means the search gave no flag value, which is recorded
    // as not present and not checked.
    if (check.destinationFlag.status == Spec::RuleFlagCheck::Unknown) {
        check.destinationFlag.status = Spec::RuleFlagCheck::NotPresent;
        check.destinationFlag.checked = false;
    }
    // Set after the property has been read, so this origin is the one that stays.
    check.destinationFlag.origin = info.favorite_found ? Spec::RuleFlagCheck::FavoriteValue : Spec::RuleFlagCheck::DefaultElemValue;
}

void ListUnresolved(Spec::RuleCheckResult& check)
{
    PropertyCache& cache = PropertyCache::Instance();
    // With no definitions loaded every key would look unresolved, so nothing is listed at all.
    if (!cache.EnsurePropertyDefinitions() || cache.propertyDict.IsEmpty()) return;
    SpecKeySet readSet;
    SpecKeySet writeSet;
    SpecRule_CollectParamNames(check.rule, readSet, writeSet);
    for (const auto& entry : readSet)
        if (IsListedReadKey(entry.key) && !cache.propertyDict.ContainsKey(entry.key))
            check.unresolvedInProject.Push(entry.key);
    for (const auto& entry : writeSet)
        if (!cache.propertyDict.ContainsKey(entry.key)) check.unresolvedInProject.Push(entry.key);
}

}  // namespace

// The result is reset first, so nothing from an earlier check survives. A rule that does not parse
// still returns true, with the reason in parseError, because its definition exists.
bool SpecRule_Diagnose(const API_Guid& definitionGuid, const API_Guid& elemGuid, Spec::RuleCheckResult& check)
{
    check = Spec::RuleCheckResult();
    // Full names come from the cache's groups, which the palette may not have read yet.
    PropertyCache::Instance().EnsurePropertyDefinitions();
    API_PropertyDefinition definition;
    if (!SpecRule_ReadDefinition(definitionGuid, definition)) {
        check.rule.is_valid = false;
        return false;
    }
    check.definitionFound = true;
    GetPropertyFullName(definition, check.propertyName);
    check.rule = SpecRule_ParseDefinition(definition);
    check.ruleParsed = check.rule.is_valid;
    check.parseError = check.rule.parse_error;
    if (!check.rule.is_valid) return true;
    DiagnosePlace(check, definitionGuid);
    // The two searches exclude each other: an element check fills missingRead, a project check
    // fills unresolvedInProject.
    if (elemGuid != APINULLGuid) {
        check.checkedElement = true;
        SpecRule_DiagnoseElement(check.rule, definitionGuid, elemGuid, check);
    } else {
        ListUnresolved(check);
    }
    return true;
}

void SpecRule_DiagnoseElement(const Spec::SpecRule& rule, const API_Guid& definitionGuid, const API_Guid& elemGuid,
                              Spec::RuleCheckResult& check)
{
    SpecRule_ReadElementFlag(elemGuid, definitionGuid, check.elementFlag, Spec::RuleFlagCheck::ElementValue);
    SpecKeySet readSet;
    SpecKeySet writeSet;
    SpecRule_CollectParamNames(rule, readSet, writeSet);
    ParamDict requests;
    SpecRule_ExpandReadParams(readSet, requests);
    ParamDictByElement read;
    // A rule with nothing to read skips the element read; read then has no entry for the element,
    // and SpecRule_ListMissingReads lists nothing.
    if (!requests.IsEmpty()) {
        read.Add(elemGuid, requests);
        CompositeTablesByElement composites;
        ListDataByElement listData;
        ParamHelpers::ElementsReadWithComponents(read, composites, listData, true, true);
    }
    SpecRule_ListMissingReads(rule, elemGuid, read, check.missingRead);
}

// Compares the rule's own read keys, not the expanded requests, with what was read for the
// element. A null GUID or an element without an entry in read gives 0 and an empty list, so 0
// alone does not prove that every key was found.
UInt32 SpecRule_ListMissingReads(const Spec::SpecRule& rule, const API_Guid& elemGuid, const ParamDictByElement& read,
                                 GS::Array<GS::UniString>& missing)
{
    missing.Clear();
    const ParamDict* dict = elemGuid == APINULLGuid ? nullptr : read.GetPtr(elemGuid);
    if (dict == nullptr) return 0;
    SpecKeySet readSet;
    SpecKeySet writeSet;
    SpecRule_CollectParamNames(rule, readSet, writeSet);
    for (const auto& entry : readSet) {
        if (!IsListedReadKey(entry.key)) continue;
        const ParamValue* value = dict->GetPtr(entry.key);
        if (value == nullptr || !value->isValid) missing.Push(entry.key);
    }
    return missing.GetSize();
}
