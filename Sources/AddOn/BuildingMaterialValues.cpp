/*
 * Turns the requests in a parameter table into values of single building materials, one result key
 * per request and material. ReadBuildingMaterialValues walks the layers of the composites and
 * calls GetAttributeValues for each. That call writes index values and system-less classification
 * texts at once, then sorts the remaining requests into queued values and property definitions to
 * be read together. A MaterialSource created per call keeps the host's answers. Property texts
 * that refer to other values register them in a second table, which gets its definitions from the
 * cache and is then read in turn.
 */
#include "BuildingMaterialValues.hpp"

#include "API/AttributeValues.hpp"
#include "ClassificationFunc.hpp"
#include "Definitions.hpp"
#include "ElementReaders.hpp"
#include "FormatStrings.hpp"
#include "GS/Pair.hpp"
#include "ParamConvert.hpp"
#include "ParamDict.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "ValueTransfer.hpp"

namespace {

const GS::UniString FunctionName = "materialString::GetAttributeValues";
const GS::UniString CutFillWord = "buildingmaterialproperties/building material cutfill";
const GS::UniString CutFillInxKey = "{" + MaterialKey::CutfillInx + "}";
const GS::UniString BmatInxKey = "{" + MaterialKey::BmatInx + "}";
// Left without a closing brace so that it matches every numbered slot as a prefix.
const GS::UniString SyncNameStart = "{" + PropertyKey::SyncName;

enum class ClassPart { Id, Name, Description };
struct ClassKey {
    GS::UniString stem;  // the key without its closing "}" or ";system}"
    ClassPart part;
};
// Both classification forms use these stems: one appends the closing brace for an exact lookup,
// the other searches for the stem inside the longer key. No stem is part of another.
const ClassKey ClassKeys[] = {
    {"{@property:material class id", ClassPart::Id},
    {"{@property:material class name", ClassPart::Name},
    {"{@property:material class description", ClassPart::Description},
};

// The result refers into item, so the item must outlive it.
const GS::UniString& ItemText(const API_ClassificationItem& item, ClassPart part)
{
    switch (part) {
        case ClassPart::Id: return item.id;
        case ClassPart::Name: return item.name;
        case ClassPart::Description: break;
    }
    return item.description;
}

// "sync_name3" of "{@property:sync_name3}".
GS::UniString PropertyName(const GS::UniString& rawKey)
{
    // In the example above, start is 11 and the length is 22 - 11 - 1 = 10, which also drops the
    // closing brace.
    const USize start = 1 + PropertyKey::Prefix.GetLength();
    return rawKey.GetSubstring(start, rawKey.GetLength() - start - 1);
}

// What one call reads from the host at most once.
class MaterialSource {
public:
    explicit MaterialSource(API_AttributeIndex index) : index_(index) {}

    // The pointer goes into this object and is null after a failed read.
    const API_Attribute* Material()
    {
        if (!materialRead_) {
            // Set before the outcome is known, so that a failed read is neither repeated nor
            // reported twice.
            materialRead_ = true;
            material_.header.typeID = API_BuildingMaterialID;
            material_.header.index = index_;
            const GSErrCode err = ACAPI_Attribute_Get(&material_);
            materialOk_ = err == NoError;
            if (!materialOk_) report_error(FunctionName, "ACAPI_Attribute_Get", err, APINULLGuid);
        }
        return materialOk_ ? &material_ : nullptr;
    }

    // (system, item) pairs with the cache key of each pair's system; a failed read counts as
    // a material without items.
    const GS::Array<GS::Pair<API_Guid, API_Guid>>& ClassificationItems()
    {
        if (!itemsRead_) {
            itemsRead_ = true;
            API_Attr_Head head;
            head.typeID = API_BuildingMaterialID;
            head.index = index_;
            const GSErrCode err = ACAPI_Attribute_GetClassificationItems(head, items_);
            if (err != NoError) {
                report_error(FunctionName, "ACAPI_Attribute_GetClassificationItems", err, APINULLGuid);
                items_.Clear();
            }
            // Runs parallel to items_: systemKeys_[i] names the system of items_[i], and Item
            // depends on that. Lower case matches the form in which ClassificationWithSystem
            // passes its key.
            for (const auto& pair : items_) systemKeys_.Push(GetClassificationSystemName(pair.first).ToLowerCase());
        }
        return items_;
    }

    // The item of the pair whose system is cached under systemKey, else of the first pair.
    API_ClassificationItem Item(const GS::UniString& systemKey)
    {
        const auto& items = ClassificationItems();
        // The empty record has empty texts, which the caller treats as nothing to store.
        if (items.IsEmpty()) return {};
        UIndex chosen = 0;
        for (UIndex i = 0; i < items.GetSize(); ++i) {
            if (systemKeys_[i] == systemKey) {
                chosen = i;
                break;
            }
        }
        return GetClassificationItemByGuids(items[chosen].first, items[chosen].second);
    }

private:
    API_AttributeIndex index_;
    API_Attribute material_;
    bool materialRead_ = false;
    bool materialOk_ = false;
    GS::Array<GS::Pair<API_Guid, API_Guid>> items_;
    GS::Array<GS::UniString> systemKeys_;
    bool itemsRead_ = false;
};

// An existing entry wins, and the false result keeps it from being counted as added.
bool AddIfMissing(ParamValue& value, ParamDict& params)
{
    if (params.ContainsKey(value.rawName)) return false;
    AddParamValue2ParamDict(value.fromGuid, value, params);
    return true;
}

// Needs no host read, since the material index itself is the value. For index 7, each of the two
// keys that was requested yields a 7 under its per-material key.
bool AddIndexValues(API_AttributeIndex index, const GS::UniString& suffix, ParamDict& params)
{
    bool added = false;
    const struct {
        const GS::UniString& key;
        const char* name;
    } keys[] = {{CutFillInxKey, "cutfill_inx"}, {BmatInxKey, "bmat_inx"}};
    for (const auto& k : keys) {
        const ParamValue* requested = params.GetPtr(k.key);
        if (requested == nullptr) continue;
        // Works on a copy, so the request stays in the table unchanged for the next material.
        ParamValue value = *requested;
        value.rawName = PerMaterialKey(k.key, suffix);
        value.name = k.name;
        ConvertIntToParamValue(GetValueContext(), value, "", index);
        added |= AddIfMissing(value, params);
    }
    return added;
}

bool AddClassificationWithoutSystem(MaterialSource& source, const GS::UniString& suffix, ParamDict& params)
{
    bool asked = false;
    // Checked first so that a table without such keys costs no host read of the items.
    for (const ClassKey& key : ClassKeys) asked |= params.ContainsKey(key.stem + Text::CloseBrace);
    if (!asked || source.ClassificationItems().IsEmpty()) return false;
    // With no system in the key, the material's first pair decides which item is used.
    const auto& first = source.ClassificationItems()[0];
    const API_ClassificationItem item = GetClassificationItemByGuids(first.first, first.second);
    bool added = false;
    for (const ClassKey& key : ClassKeys) {
        const GS::UniString rawKey = key.stem + Text::CloseBrace;
        const ParamValue* requested = params.GetPtr(rawKey);
        const GS::UniString& text = ItemText(item, key.part);
        // An empty text leaves the per-material key out instead of storing an empty value.
        if (requested == nullptr || text.IsEmpty()) continue;
        ParamValue value = *requested;
        ConvertStringToParamValue(value, "", text);
        value.rawName = PerMaterialKey(rawKey, suffix);
        value.isValid = true;
        added |= AddIfMissing(value, params);
    }
    return added;
}

// The second classification form, "...;system}"; false when the key is not one.
bool ClassificationWithSystem(const ParamValue& requested, MaterialSource& source, const GS::UniString& suffix,
                              GS::Array<ParamValue>& queued)
{
    const GS::UniString& rawKey = requested.rawName;
    const UIndex semicolon = rawKey.FindFirst(Char::Semicolon);
    if (semicolon == GS::MaxUIndex) return false;
    const ClassKey* matched = nullptr;
    for (const ClassKey& key : ClassKeys)
        if (rawKey.Contains(key.stem)) matched = &key;
    if (matched == nullptr) return false;
    // True although nothing is queued: the key has this form, so the caller must not go on to
    // treat it as a property.
    if (source.ClassificationItems().IsEmpty()) return true;

    // For "{@property:material class id; Main}" this takes " Main}", and the next steps reduce it
    // to "main", the lower-case form of the cached system keys.
    GS::UniString systemKey = rawKey.GetSubstring(semicolon + 1, rawKey.GetLength() - semicolon - 1);
    systemKey.DeleteAll(Char::CloseBrace);
    systemKey.Trim();
    systemKey.SetToLowerCase();
    const API_ClassificationItem item = source.Item(systemKey);
    const GS::UniString& text = ItemText(item, matched->part);
    if (text.IsEmpty()) return true;
    ParamValue value = requested;
    ConvertStringToParamValue(value, "", text);
    value.rawName = PerMaterialKey(rawKey, suffix);
    value.isValid = true;
    // Queued, not inserted, because the caller is still iterating over the table that holds the
    // requests.
    queued.Push(value);
    return true;
}

bool QueueCutFill(const ParamValue& requested, MaterialSource& source, const GS::UniString& suffix,
                  GS::Array<ParamValue>& queued)
{
    const API_Attribute* material = source.Material();
    // A material without a cut fill has nothing to name; an index of 0 would look a fill up by name.
    if (material == nullptr || material->buildingMaterial.cutFill == 0) return false;
    // Second of two host reads: the material record gives only the fill's index, the fill record
    // gives the name that becomes the text.
    API_Attribute fill;
    fill.header.typeID = API_FilltypeID;
    fill.header.index = material->buildingMaterial.cutFill;
    const GSErrCode err = ACAPI_Attribute_Get(&fill);
    if (err != NoError) {
        report_error(FunctionName, "ACAPI_Attribute_Get", err, APINULLGuid);
        return false;
    }
    ParamValue value = requested;
    ConvertStringToParamValue(value, "", fill.header.name);
    value.name = requested.name + suffix;
    value.rawName = PerMaterialKey(requested.rawName, suffix);
    value.isValid = true;
    queued.Push(value);
    return true;
}

// A value text that names other values gets them registered in paramsAdd and is stored
// rewritten as their keys.
void RegisterReferences(API_Property& property, ParamDict& paramsAdd)
{
    GS::UniString text = PropertyValueToString(property);
    // A cheap test before parsing. "50%" has one percent sign and is left alone; "%a%" has two and
    // is parsed, as is a text with both an opening and a closing brace.
    const bool mayRefer =
        text.Count(Text::Percent) > 1 || (text.Contains(Char::OpenBrace) && text.Contains(Char::CloseBrace));
    // Parsing works on the local text, so when it finds nothing the property keeps its value and
    // type.
    if (!mayRefer || !AddParamsFromRuleText(GetValueContext(), text, paramsAdd, true)) return;
    // The property may have had another type or held a list. Definition and variant must both say
    // single string, or a later conversion would look for the value in the wrong member.
    property.definition.valueType = API_PropertyStringValueType;
    property.definition.collectionType = API_PropertySingleCollectionType;
    property.value.variantStatus = API_VariantStatusNormal;
    property.value.singleVariant.variant.type = API_PropertyStringValueType;
    property.value.singleVariant.variant.uniStringValue = text;
    property.isDefault = false;
}

bool ReadProperties(MaterialSource& source, API_AttributeIndex index, const GS::UniString& suffix,
                    const GS::Array<API_PropertyDefinition>& definitions,
                    const GS::HashTable<API_Guid, GS::UniString>& syncNameSlots, ParamDict& params,
                    ParamDict& paramsAdd)
{
    // Uses the answer kept in source, so a material that already failed to load does not lead to a
    // property request.
    if (source.Material() == nullptr) return false;
    API_Attr_Head head;
    head.typeID = API_BuildingMaterialID;
    head.index = index;
    GS::Array<API_Property> properties;
    const GSErrCode err = ACAPI_Attribute_GetPropertyValues(head, definitions, properties);
    if (err != NoError) {
        report_error(FunctionName, "ACAPI_Attribute_GetPropertyValues", err, APINULLGuid);
        return false;
    }
    for (API_Property& property : properties) {
        // A sync-name definition is known by its slot, as the cache renamed it; the host
        // gives its own name.
        const GS::UniString* slot = syncNameSlots.GetPtr(property.definition.guid);
        if (slot != nullptr) property.definition.name = *slot;
        // Appended after the slot name is put in; the other way round the slot name would
        // overwrite the suffix.
        property.definition.name += suffix;
        // Must come before the values are stored below, so that the table receives the rewritten
        // text.
        RegisterReferences(property, paramsAdd);
    }
    return AddPropertyValuesToParamDict(params, properties, APINULLGuid);
}

}  // namespace

namespace ParamHelpers {

// params and paramsAdd may be the same table, as in the second pass of ReadBuildingMaterialValues.
// So neither may gain entries while the loop over params runs; insertions wait until it has ended.
bool GetAttributeValues(API_AttributeIndex index, ParamDict& params, ParamDict& paramsAdd)
{
    const GS::UniString suffix = MaterialKeySuffix(index);
    MaterialSource source(index);
    bool added = AddIndexValues(index, suffix, params);
    added |= AddClassificationWithoutSystem(source, suffix, params);

    GS::Array<ParamValue> queued;
    GS::Array<API_PropertyDefinition> definitions;
    GS::HashTable<API_Guid, GS::UniString> syncNameSlots;  // definition -> "sync_name<n>"
    for (const auto& entry : params) {
        const ParamValue& value = entry.value;
        // Values already read and those with the sub-key mark are not open requests; taking them
        // up would put a second suffix on a key that has one.
        if (value.isValid || value.rawName.Contains(SubKeyMark) || DefinitionOf(value).name.Contains(SubKeyMark))
            continue;
        // Comes before the definition test, which would drop a classification key that has no
        // property definition.
        if (ClassificationWithSystem(value, source, suffix, queued)) continue;
        if (!value.fromMaterialProperty || DefinitionGuid(value) == APINULLGuid) continue;
        // When two layers use the same material, the second finds its value valid here and saves
        // another host read.
        const ParamValue* done = params.GetPtr(PerMaterialKey(value.rawName, suffix));
        if (done != nullptr && done->isValid) continue;
        // The cut fill is answered with the fill's name, so it must not join the definitions sent
        // to the host as properties.
        if (value.rawName.Contains(CutFillWord)) {
            QueueCutFill(value, source, suffix, queued);
            continue;
        }
        definitions.Push(DefinitionOf(value));
        if (value.rawName.BeginsWith(SyncNameStart))
            syncNameSlots.Put(DefinitionGuid(value), PropertyName(value.rawName));
    }
    // The iteration is over, so the table may grow now.
    for (ParamValue& value : queued) added |= AddIfMissing(value, params);

    // All collected definitions go to the host in one request per material.
    if (!definitions.IsEmpty())
        added |= ReadProperties(source, index, suffix, definitions, syncNameSlots, params, paramsAdd);
    return added;
}

void ReadBuildingMaterialValues(ParamDict& paramsAdd, ParamCompositeTable& composites, ParamDict& params,
                                bool withQuantities)
{
    if (paramsAdd.IsEmpty()) return;
    // Added before the update below, so that these entries get their cached definitions together
    // with the others.
    if (withQuantities) {
        const ValueContext context = GetValueContext();
        AddEmptyParamToParamDict(context, paramsAdd, PropertyKey::BuildingMaterialTh);
        AddEmptyParamToParamDict(context, paramsAdd, PropertyKey::BuildingMaterialUnits);
        AddEmptyParamToParamDict(context, paramsAdd, PropertyKey::BuildingMaterialKzap);
    }
    PropertyCache& cache = PropertyCache::Instance();
    if (!cache.EnsurePropertyDefinitions()) return;
    // Brings in the property definitions; GetAttributeValues skips a material property whose
    // definition GUID is null.
    UpdateParamDictValues(cache.propertyDict, paramsAdd);

    for (const auto& entry : composites) {
        const ParamComposite& composite = entry.value;
        // A composite name without an opening brace contains no key, so there is nothing to read
        // for its layers.
        if (!composite.name.Contains(Char::OpenBrace)) continue;
        // Shared by the layers of one composite and started afresh for the next, while paramsAdd
        // collects results across all of them.
        ParamDict nested;
        for (const ParamValueComposite& layer : composite.layers) {
            GetAttributeValues(layer.index, paramsAdd, nested);
            if (nested.IsEmpty()) continue;
            // The references were registered as bare keys; only the cached definitions make
            // them readable.
            UpdateParamDictValues(cache.propertyDict, nested);
            // The second pass: the references are now the requests, and their results go into the
            // same table.
            GetAttributeValues(layer.index, nested, nested);
        }
        if (composite.layers.IsEmpty()) continue;
        // Entries already in params are kept. paramsAdd is merged before nested, so for a key
        // found in both its value is the one that arrives.
        for (const auto& value : paramsAdd)
            if (!params.ContainsKey(value.key)) params.Add(value.key, value.value);
        for (const auto& value : nested)
            if (!params.ContainsKey(value.key)) params.Add(value.key, value.value);
    }
}

}  // namespace ParamHelpers
