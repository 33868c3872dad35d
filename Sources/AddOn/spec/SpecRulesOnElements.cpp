/*
 * Finds the source elements of each specification rule and ties the rule to the properties it
 * reads and writes. Rules come either from the properties of one element or from those of the
 * default object, in which case the elements are gathered through the classifications the property
 * is available for. An element becomes a source when the rule's boolean property is on for it.
 * With the table filled, the rule's reads are registered, its output keys are checked against the
 * place map, and the properties marking placed elements are looked up there.
 */
#include "spec/SpecRulesOnElements.hpp"

#include "API/Classifications.hpp"
#include "API/ErrorCodes.hpp"
#include "ElementGeometry.hpp"
#include "ParamDict.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "spec/SpecRuleKeys.hpp"
#include "spec/SpecRuleText.hpp"
#include "spec/SpecRunResult.hpp"

namespace {

const UInt32 SpecMessageRulesOff = 66;

// Dimensions, drafting and view elements never carry a schedule rule.
bool IsFilteredOutType(Int32 typeId)
{
    return typeId == 0 || (typeId >= 11 && typeId <= 16) || (typeId >= 18 && typeId <= 35) || typeId == 46;
}

bool SameDatabase(const API_DatabaseInfo& a, const API_DatabaseInfo& b)
{
    // Both the kind and the set id must agree for two records to count as one database.
    return a.typeID == b.typeID && a.databaseUnId.elemSetId == b.databaseUnId.elemSetId;
}

// False when the element must leave the list; an element whose database cannot be read stays.
bool KeepInDatabase(const API_Guid& elemGuid, const API_DatabaseInfo& currentDb)
{
    API_Elem_Head head;
    head.guid = elemGuid;
    // A header that cannot be read leaves the decision to the database lookup, which reports.
    if (ACAPI_Element_GetHeader(&head) == NoError && IsFilteredOutType(head.type.typeID)) return false;
    API_DatabaseInfo elementDb;
    const GSErrCode err = ACAPI_Database_GetContainingDatabase(&elemGuid, &elementDb);
    if (err != NoError) {
        report_error("SpecFilter", "APIDb_GetCurrentDatabaseID", err, elemGuid);
        return true;
    }
    if (SameDatabase(elementDb, currentDb)) return true;
    report_error("SpecFilter",
                 "Filter element in diff DB: " + GetDatabaseKindName(currentDb) + " <-> " + GetDatabaseKindName(elementDb),
                 NoError, elemGuid);
    return false;
}

}  // namespace

// Only a quick sieve: a text that passes can still fail in the parser, which then records the
// error.
bool SpecRule_IsRuleDescription(const GS::UniString& description)
{
    return !description.IsEmpty() && description.Contains("Spec_rule") && description.Contains("{") &&
           description.Contains("}");
}

// Expects a boolean property with a single value.
bool SpecProperty_EffectiveBool(const API_Property& property)
{
    // A default left undefined by the user carries no usable value of its own, so the definition's
    // default decides. Otherwise the property's own value counts, even if it is a default.
    if (property.isDefault && property.value.variantStatus == API_VariantStatusUserUndefined)
        return property.definition.defaultValue.basicValue.singleVariant.variant.boolValue;
    return property.value.singleVariant.variant.boolValue;
}

GSErrCode SpecRules_FromElement(const API_Guid& elemGuid, SpecRuleTable& table)
{
    GS::Array<API_PropertyDefinition> definitions;
    const GSErrCode err =
        ACAPI_Element_GetPropertyDefinitions(elemGuid, API_PropertyDefinitionFilter_UserDefined, definitions);
    // Only a failed list of definitions is an error for the caller; a single property that cannot
    // be read is passed over below.
    if (err != NoError) return err;
    for (const API_PropertyDefinition& definition : definitions) {
        if (!SpecRule_IsRuleDescription(definition.description)) continue;
        API_Property property;
        if (ACAPI_Element_GetPropertyValue(elemGuid, definition.guid, property) != NoError) continue;
        // A rule switched off for this element is not registered at all, so the table gains
        // nothing from it.
        if (SpecProperty_EffectiveBool(property)) SpecRule_Register(definition, elemGuid, table);
    }
    return NoError;
}

// Works in two passes: the first registers rules without elements, the second reads the rule
// property on classified elements and collects those where it is on. The result tells whether at
// least one value could be read, not whether a rule is on.
bool SpecRules_FromDefaultElements(SpecRuleTable& table, const API_DatabaseInfo& currentDb, bool& defaultRuleOn,
                                   bool showMessages, SpecRunResult* result)
{
    GS::Array<API_PropertyDefinition> definitions;
    const GSErrCode err = ACAPI_Element_GetPropertyDefinitionsOfDefaultElem(
        API_ElemType(API_ObjectID), API_PropertyDefinitionFilter_UserDefined, definitions);
    if (err != NoError) {
        report_error("Spec", "ACAPI_Element_GetPropertyDefinitionsOfDefaultElem", err, APINULLGuid);
        return false;
    }
    for (const API_PropertyDefinition& definition : definitions) {
        // The null GUID registers the rule alone; its elements are added in the second pass.
        if (SpecRule_IsRuleDescription(definition.description)) SpecRule_Register(definition, APINULLGuid, table);
    }
    if (table.IsEmpty()) return false;

    bool valueRead = false;
    GS::Array<GS::UniString> disabledRules;
    for (auto& entry : table) {
        Spec::SpecRule& rule = entry.value;
        if (!rule.is_valid) continue;
        // The availability list holds classification items, so the elements are looked up item by
        // item.
        for (const API_Guid& itemGuid : rule.definition.availability) {
            GS::Array<API_Guid> elements;
            if (ACAPI_Element_GetElementsWithClassification(itemGuid, elements) != NoError) continue;
            // Filtered before reading, so elements of another database neither become sources nor
            // count as a value read.
            SpecFilter(elements, currentDb);
            for (const API_Guid& elemGuid : elements) {
                API_Property property;
                const GSErrCode readErr = ACAPI_Element_GetPropertyValue(elemGuid, rule.definition.guid, property);
                if (readErr != NoError) {
                    report_error("Spec", "ACAPI_Element_GetPropertyValue", readErr, elemGuid);
                    continue;
                }
                valueRead = true;
                if (SpecProperty_EffectiveBool(property)) {
                    // An element classified in two systems of the availability list is one source.
                    if (!rule.elements.Contains(elemGuid)) rule.elements.Push(elemGuid);
                    // Only ever set, never cleared here, so the caller must initialise it. If it
                    // comes in as true, the message about switched-off rules is suppressed.
                    defaultRuleOn = true;
                } else if (!disabledRules.Contains(rule.name)) {
                    // A rule gets here as soon as one element has it off, even if others have it
                    // on. The list is used only when no element had a rule on, and then it is
                    // accurate.
                    disabledRules.Push(rule.name);
                }
            }
        }
    }
    if (valueRead && !defaultRuleOn) {
        report_error("Spec", "All elements is off", APIERR_GENERAL, APINULLGuid);
        // The error is reported in any case; the user's message needs both the flag and a result
        // to hold it.
        if (showMessages && result != nullptr) {
            GS::UniString text = GetMessageText(SpecMessageRulesOff);
            for (const GS::UniString& name : disabledRules) text += "\n" + name;
            SpecRunResult_AddMessage(*result, text);
        }
    }
    return valueRead;
}

void SpecRule_RegisterReads(const Spec::SpecRule& rule, ParamDictByElement& readRequests, ParamDict& writeDict)
{
    SpecKeySet readSet;
    SpecKeySet writeSet;
    SpecRule_CollectParamNames(rule, readSet, writeSet);
    ParamDict readDict;
    SpecRule_ExpandReadParams(readSet, readDict);
    if (!readDict.IsEmpty()) {
        // Merged into what the element already has, so an element serving several rules collects
        // the requests of all of them.
        for (const API_Guid& elemGuid : rule.elements) AddParamDict2ParamDictByElement(elemGuid, readDict, readRequests);
    }
    for (const auto& entry : writeSet) {
        if (entry.value) AddEmptyParamToParamDict(GetValueContext(), writeDict, entry.key);
    }
}

bool SpecRule_CheckPlaceParams(Spec::SpecRule& rule, const SpecPlaceMap& placeMap,
                               GS::HashTable<GS::UniString, bool>& missing)
{
    // Goes through both lists to the end, so that missing names each absent key rather than just
    // the first.
    for (const GS::Array<GS::UniString>* keys : {&rule.out_paramrawname, &rule.out_sum_paramrawname}) {
        for (const GS::UniString& key : *keys) {
            if (placeMap.ContainsKey(key)) continue;
            // The flag is only cleared here, so a rule that was already marked as failed stays
            // failed.
            rule.place_params_ok = false;
            missing.Add(key, true);
        }
    }
    return rule.place_params_ok;
}

namespace {

// False when the project's cache does not know the key.
bool AddCachedToWriteDict(const GS::UniString& key, ParamDict& writeDict)
{
    // A key that is already present counts as known without asking the cache.
    if (writeDict.ContainsKey(key)) return true;
    ParamValue value;
    if (!PropertyCache::Instance().GetParamValue(key, value)) return false;
    writeDict.Add(key, value);
    return true;
}

}  // namespace

bool SpecRule_FindPlaceMarkers(Spec::SpecRule& rule, const SpecPlaceMap& placeMap, ParamDict& writeDict)
{
    bool found = false;
    GS::UniString match = rule.guid_prop_match;
    for (const auto& entry : placeMap) {
        const GS::UniString& key = entry.key;
        const GS::UniString& description = entry.value;
        // The descriptions are expected in lower case: this marker is written that way, and the
        // rule's full name is lowered before the comparison below.
        if (description.Contains("spec_rule_name")) {
            if (!AddCachedToWriteDict(key, writeDict)) continue;
            rule.name_paramrawname = key;
        }
        if (!match.IsEmpty() && description.Contains(match.ToLowerCase()) && description.Contains("sync_guid")) {
            if (!AddCachedToWriteDict(key, writeDict)) continue;
            rule.guid_paramrawname = key;
            match = key;
            found = true;
        }
        // Both markers may turn up in either order, so the search goes on until it has the two of
        // them.
        if (found && !rule.name_paramrawname.IsEmpty()) break;
    }
    // Reports the guid marker alone; a missing name marker does not make the search fail.
    return found;
}

void SpecRule_SetExistingElements(Spec::SpecRule& rule, const GS::Array<API_Guid>& found,
                                  const GS::HashTable<API_Guid, bool>& selected)
{
    // An empty selection means no restriction, so all the found elements are taken. Otherwise only
    // selected ones are appended, in the order they were found.
    if (selected.IsEmpty()) {
        rule.existing_elements = found;
        return;
    }
    for (const API_Guid& guid : found) {
        if (selected.ContainsKey(guid)) rule.existing_elements.Push(guid);
    }
}

bool SpecRule_ReadDefinition(const API_Guid& definitionGuid, API_PropertyDefinition& definition)
{
    // Reset first, so that nothing from an earlier definition remains; the lookup goes by the
    // GUID.
    definition = API_PropertyDefinition();
    definition.guid = definitionGuid;
    return ACAPI_Property_GetPropertyDefinition(definition) == NoError;
}

bool SpecRule_ReadElementFlag(const API_Guid& elemGuid, const API_Guid& definitionGuid, Spec::RuleFlagCheck& flag,
                              UInt8 origin)
{
    flag = Spec::RuleFlagCheck();
    // Set before the property is evaluated, because SpecFlagRecord_FromProperty replaces the
    // origin when the value comes from the definition.
    flag.origin = origin;
    flag.sourceName = APIGuidToString(elemGuid);
    API_Property property;
    if (ACAPI_Element_GetPropertyValue(elemGuid, definitionGuid, property) != NoError) {
        // A failed read leaves the flag unchecked, with the source name still filled in for
        // reporting.
        flag.status = Spec::RuleFlagCheck::NotPresent;
        return false;
    }
    SpecFlagRecord_FromProperty(property, flag);
    return true;
}

void SpecFlagRecord_FromProperty(const API_Property& property, Spec::RuleFlagCheck& flag)
{
    // Cleared up front because several paths below return without a value; checked turns true only
    // when value can be relied on. The origin is left as the caller set it.
    flag.checked = false;
    flag.value = false;
    flag.is_default = property.isDefault;
    flag.single_valued = property.definition.collectionType == API_PropertySingleCollectionType;
    flag.has_value = property.status == API_Property_HasValue;
    // A list property or one that is not boolean cannot act as a switch, so it is treated as if
    // the element did not have it.
    if (!flag.single_valued || property.definition.valueType != API_PropertyBooleanValueType) {
        flag.status = Spec::RuleFlagCheck::NotPresent;
        return;
    }
    switch (property.status) {
        case API_Property_NotAvailable: flag.status = Spec::RuleFlagCheck::NotAvailable; break;
        case API_Property_NotEvaluated: flag.status = Spec::RuleFlagCheck::NotEvaluated; break;
        case API_Property_HasValue: flag.status = Spec::RuleFlagCheck::HasValue; break;
    }
    const bool evaluated = flag.status == Spec::RuleFlagCheck::NotEvaluated || flag.status == Spec::RuleFlagCheck::HasValue;
    // An unavailable property, or one whose variant is not in normal state, keeps its status but
    // stays unchecked.
    if (!evaluated || property.value.variantStatus != API_VariantStatusNormal) return;
    flag.checked = true;
    // For a default that has not been evaluated the definition supplies the value, and the origin
    // says so. A default with status HasValue takes the other branch and keeps its origin.
    if (property.isDefault && property.status == API_Property_NotEvaluated) {
        flag.value = property.definition.defaultValue.basicValue.singleVariant.variant.boolValue;
        flag.origin = Spec::RuleFlagCheck::DefaultDefinition;
    } else {
        flag.value = property.value.singleVariant.variant.boolValue;
    }
}

void SpecFilter(GS::Array<API_Guid>& elements, const API_DatabaseInfo& currentDb)
{
    // Without a current database there is nothing to compare with, so the list stays whole,
    // including the element types otherwise filtered out.
    if (currentDb.databaseUnId.elemSetId == APINULLGuid) return;
    GS::Array<API_Guid> kept;
    for (const API_Guid& elemGuid : elements) {
        if (KeepInDatabase(elemGuid, currentDb)) kept.Push(elemGuid);
    }
    // The order is kept, and the list is replaced only when something was dropped.
    if (kept.GetSize() != elements.GetSize()) elements = kept;
}

void SpecFilter_One(API_Guid& elemGuid, const API_DatabaseInfo& currentDb)
{
    if (currentDb.databaseUnId.elemSetId == APINULLGuid) return;
    // The null GUID tells the caller that the element was filtered out, so it must be tested for
    // after the call.
    if (!KeepInDatabase(elemGuid, currentDb)) elemGuid = APINULLGuid;
}
