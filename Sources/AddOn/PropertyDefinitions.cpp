/*
 * Turns the host's property definitions into parameter values keyed "{@property:...}".
 * ReadGroupProperty picks the readable groups, fetches the definitions of each and hands them to
 * GetPropertyDefinitionsToParamDict, which adds new values and refreshes outdated ones. The same
 * array then goes to the rule cache, and by then definitions marked "Sync_name" carry their slot
 * name, so the order of the two calls matters.
 */
#include "PropertyDefinitions.hpp"

#include "ParamConvertHost.hpp"
#include "PropertyCacheRefresh.hpp"
#include "Reporter.hpp"
#include "SyncRules.hpp"

namespace {

constexpr Int32 SyncNameSlots = 20;

GS::UniString SyncNameKey(Int32 slot) { return GS::UniString::Printf("{@property:sync_name%d}", slot); }

void FillDefinitionValue(ParamValue& value, const GS::UniString& rawKey, const GS::UniString& name,
                         const API_PropertyDefinition& definition)
{
    // Starts from an empty value so that nothing of an earlier definition is left when a present
    // entry is refilled.
    value = ParamValue();
    value.rawName = rawKey;
    value.name = name;
    // Named already: no group is looked up, and the units are not read while the cache fills.
    ConvertToParamValue(GetValueContext(), value, definition);
}

// Filled in place: a definition available everywhere carries every classification item, too
// much to copy once more.
void AddDefinitionValue(ParamDict& dict, const GS::UniString& rawKey, const GS::UniString& name,
                        const API_PropertyDefinition& definition)
{
    dict.Add(rawKey, ParamValue());
    // The entry was added on the line before, so the pointer is valid; both callers have checked
    // that the key was free.
    FillDefinitionValue(*dict.GetPtr(rawKey), rawKey, name, definition);
}

// A value already present stays when it is this very definition or came from a source that
// outranks a plain definition; otherwise it is filled again, keeping a format it was given.
bool RefreshPresent(ParamValue& present, const GS::UniString& rawKey, const GS::UniString& fullName,
                    const API_PropertyDefinition& definition)
{
    if (DefinitionGuid(present) == definition.guid || present.fromPropertyDefinition ||
        present.fromMaterialProperty)
        return false;
    // Copied out first, because the refill resets the whole value, its format included.
    const FormatString format = present.val.formatstring;
    FillDefinitionValue(present, rawKey, fullName, definition);
    if (!format.isEmpty) present.val.formatstring = format;
    return true;
}

}  // namespace

bool IsReadableGroup(const API_PropertyGroup& group)
{
    if (group.groupType == API_PropertyCustomGroupType) return true;
    if (group.groupType != API_PropertyStaticBuiltInGroupType) return false;
    static const API_Guid staticGroups[] = {
        APIGuidFromString("3CF63E55-AA52-4AB4-B1C3-0920B2F352BF"),
        APIGuidFromString("6EE946D2-E840-4909-8EF1-F016AE905C52"),
        APIGuidFromString("BF31D3E0-A2B1-4543-A3DA-C1191D059FD8"),
    };
    for (const API_Guid& guid : staticGroups)
        if (guid == group.guid) return true;
    return false;
}

bool ReadGroupProperty(ParamDict& dict)
{
    PropertyCache& cache = PropertyCache::Instance();
    if (!cache.groupsComplete) ReadAllPropertyGroups(cache);
    // The group table may grow while definitions are read, so the readable groups are taken first.
    GS::Array<API_Guid> readable;
    for (const auto& entry : cache.propertyGroups)
        if (IsReadableGroup(entry.value)) readable.Push(entry.key);
    for (const API_Guid& groupGuid : readable) {
        GS::Array<API_PropertyDefinition> definitions;
        const GSErrCode err = ACAPI_Property_GetPropertyDefinitions(groupGuid, definitions);
        if (err != NoError) {
            report_error("GetPropertyByName", "ACAPI_Property_GetPropertyDefinitions", err, APINULLGuid);
            // One unreadable group is skipped and the rest are still read; the result stays true.
            continue;
        }
        GetPropertyDefinitionsToParamDict(dict, definitions);
        for (const API_PropertyDefinition& definition : definitions) GetPropertyRuleFlag(definition);
    }
    return true;
}

bool GetPropertyDefinitionsToParamDict(ParamDict& dict, GS::Array<API_PropertyDefinition>& definitions)
{
    if (definitions.IsEmpty()) return false;
    bool changed = false;
    for (API_PropertyDefinition& definition : definitions) {
        API_PropertyGroup group;
        // The group supplies the first half of the full name, so a definition whose group cannot
        // be found is left out.
        if (!GetGroupFromCache(definition.groupGuid, group)) continue;
        if (definition.description.Contains("Sync_name")) {
            // With slots 0 and 1 taken the scan stops at 2. The dictionary grows inside the loop,
            // so two such definitions in one array get different slots. With all twenty taken the
            // definition is skipped.
            Int32 slot = 0;
            while (slot < SyncNameSlots && dict.ContainsKey(SyncNameKey(slot))) ++slot;
            if (slot == SyncNameSlots) continue;
            definition.name = GS::UniString::Printf("sync_name%d", slot);
            const GS::UniString rawKey = SyncNameKey(slot);
            AddDefinitionValue(dict, rawKey, group.name + "/" + definition.name, definition);
            changed = true;
            continue;
        }
        // A built-in name takes precedence; otherwise the name is put together from group and
        // property.
        GS::UniString fullName = BuiltInPropertyName(definition.guid);
        if (fullName.IsEmpty()) fullName = group.name + "/" + definition.name;
        // The key is lower case while the value's name keeps its case: "General/Fire Rating" is
        // stored under "{@property:general/fire rating}".
        const GS::UniString rawKey = "{@property:" + fullName.ToLowerCase() + "}";
        if (ParamValue* present = dict.GetPtr(rawKey)) {
            // The call stands left of the "or" so that it runs even when an earlier definition has
            // already set the flag.
            changed = RefreshPresent(*present, rawKey, fullName, definition) || changed;
            continue;
        }
        AddDefinitionValue(dict, rawKey, fullName, definition);
        changed = true;
    }
    return changed;
}
