/*
 * Creates classification items and rewrites property descriptions for callers of the command
 * interface. Each Execute runs its body through ExecuteAtBoundary, so an exception also ends in a
 * reply. For a description, the definition is found by GUID or by name, in the property cache
 * first and then in the project. It is read from the host, changed inside an undoable command,
 * stored in the cache and read once more for the reply. Both name searches compare lower-case
 * names through NormalizePropertyName, and both work on the shared PropertyCache instance, which
 * the project search may also extend.
 */
#include "json_commands/PropertyCommands.hpp"

#include "API/Classifications.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "PropertyCache.hpp"
#include "PropertyCacheRefresh.hpp"
#include "PropertyDefinitions.hpp"
#include "SyncRules.hpp"

namespace {

const char* const CreateClassificationItemSchema = R"({
    "type": "object",
    "properties": {
        "systemGuid": {"type": "string", "description": "GUID of the classification system."},
        "parentItemGuid": {"type": "string", "description": "GUID of the parent classification item; empty or omitted creates a root item."},
        "itemId": {"type": "string", "description": "Id of the new classification item."},
        "itemName": {"type": "string", "description": "Name of the new classification item."},
        "itemDescription": {"type": "string", "description": "Description of the new classification item."}
    },
    "additionalProperties": false,
    "required": ["systemGuid", "itemId", "itemName", "itemDescription"]
})";

// The schema demands only the description; that a GUID or a name must come with it is checked in
// SetPropertyDescription.
const char* const SetPropertyDescriptionSchema = R"({
    "type": "object",
    "properties": {
        "propertyGuid": {"type": "string", "description": "GUID of the property definition."},
        "name": {"type": "string", "description": "Full property name \"Group/Name\"; used only when propertyGuid is absent."},
        "description": {"type": "string", "description": "New description text; an empty string clears the description."}
    },
    "additionalProperties": false,
    "required": ["description"]
})";

// Must stay in lower case, because it is looked for in text that is already lowered.
const GS::UniString PropertyKeyPrefix = "{@property:";

GS::ObjectState DescriptionReply(const API_Guid& guid, bool changed, const GS::UniString& description)
{
    return GS::ObjectState{
        {"propertyGuid", APIGuidToString(guid)}, {"changed", changed}, {"description", description}};
}

// The definition the caller names, by GUID first; an error reply when none.
std::optional<API_Guid> FindRequestedDefinition(const GS::ObjectState& parameters, GS::ObjectState& error)
{
    GS::UniString guidText;
    // A GUID that is given but unreadable ends the search with an error; the name is not tried in
    // its place.
    if (parameters.Get("propertyGuid", guidText)) {
        const API_Guid guid = GuidFromCommandText(guidText);
        if (guid == APINULLGuid) {
            error = MakeCommandError(APIERR_BADPARS, "propertyGuid is invalid");
            return std::nullopt;
        }
        return guid;
    }
    GS::UniString name;
    // SetPropertyDescription has already refused input with neither member, so the name is present
    // here and the result needs no test.
    parameters.Get("name", name);
    std::optional<API_Guid> found = FindPropertyDefinitionInCache(name);
    // The project search asks the host for the definitions of one group after another, so it runs
    // only when the cache has no match.
    if (!found.has_value()) found = FindPropertyDefinitionInProject(name);
    if (!found.has_value() || *found == APINULLGuid) {
        error = MakeCommandError(APIERR_BADID, "Property definition not found: " + name);
        return std::nullopt;
    }
    return found;
}

GS::ObjectState SetPropertyDescription(const GS::ObjectState& parameters)
{
    GS::UniString description;
    GS::UniString text;
    if (!parameters.Get("description", description))
        return MakeCommandError(APIERR_BADPARS, "description is required");
    // The text only serves to probe for the two members; FindRequestedDefinition reads them again.
    if (!parameters.Get("name", text) && !parameters.Get("propertyGuid", text))
        return MakeCommandError(APIERR_BADPARS, "propertyGuid or name is required");
    GS::ObjectState error;
    const std::optional<API_Guid> guid = FindRequestedDefinition(parameters, error);
    if (!guid.has_value()) return error;

    API_PropertyDefinition definition;
    definition.guid = *guid;
    // The full definition comes from the host, not from the cache, because the change below sends
    // the whole record back with only its description replaced.
    GSErrCode err = ACAPI_Property_GetPropertyDefinition(definition);
    if (err != NoError) return MakeCommandError(err, "ACAPI_Property_GetPropertyDefinition failed");
    // An equal text returns before the undoable command, so a repeated request changes neither the
    // project nor the cache.
    if (definition.description == description) return DescriptionReply(*guid, false, definition.description);

    definition.description = description;
    err = ACAPI_CallUndoableCommand("Set property description",
                                    [&]() -> GSErrCode { return ACAPI_Property_ChangePropertyDefinition(definition); });
    if (err != NoError) return MakeCommandError(err, "ACAPI_Property_ChangePropertyDefinition failed");
    // Done only after the host accepted the change, and ahead of the read-back, so the cache is in
    // step even when that read fails.
    UpdateCachedPropertyDefinition(definition);

    // A fresh record, so the reply carries the description the host now holds and not merely the
    // text that was sent.
    API_PropertyDefinition readBack;
    readBack.guid = *guid;
    err = ACAPI_Property_GetPropertyDefinition(readBack);
    if (err != NoError) return MakeCommandError(err, "Read-back ACAPI_Property_GetPropertyDefinition failed");
    return DescriptionReply(*guid, true, readBack.description);
}

GS::ObjectState CreateClassificationItem(const GS::ObjectState& parameters)
{
    GS::UniString systemText;
    GS::UniString parentText;
    API_ClassificationItem item;
    // The chain stops at the first missing member and may leave the item half filled, which has no
    // effect because the function then returns. The parent is optional and so is read separately.
    const bool complete = parameters.Get("systemGuid", systemText) && parameters.Get("itemId", item.id) &&
                          parameters.Get("itemName", item.name) &&
                          parameters.Get("itemDescription", item.description);
    if (!complete)
        return MakeCommandError(APIERR_BADPARS, "systemGuid, itemId, itemName and itemDescription are required");
    const API_Guid systemGuid = GuidFromCommandText(systemText);
    // An empty or unreadable parent gives the null GUID: a root item.
    const API_Guid parentGuid = parameters.Get("parentItemGuid", parentText) ? GuidFromCommandText(parentText)
                                                                              : APINULLGuid;
    // Unlike the parent, a system that cannot be read is an error: there is no default to fall
    // back on.
    if (systemGuid == APINULLGuid) return MakeCommandError(APIERR_BADPARS, "systemGuid is invalid");

    // The GUID starts out null, and the reply takes the new item's GUID from this same field after
    // the call.
    item.guid = APINULLGuid;
    const GSErrCode err = ACAPI_Classification_CreateClassificationItem(item, systemGuid, parentGuid, APINULLGuid);
    if (err != NoError) return MakeCommandError(err, "ACAPI_Classification_CreateClassificationItem failed");
    return GS::ObjectState{{"itemGuid", APIGuidToString(item.guid)}};
}

}  // namespace

GS::Optional<GS::UniString> RoomBookCreateClassificationItemCommand::GetInputParametersSchema() const
{
    return GS::UniString(CreateClassificationItemSchema);
}

GS::ObjectState RoomBookCreateClassificationItemCommand::Execute(const GS::ObjectState& parameters,
                                                                  API_AddOnCommandContext&) const
{
    return ExecuteAtBoundary("CreateClassificationItem", [&] { return CreateClassificationItem(parameters); });
}

GS::Optional<GS::UniString> RoomBookSetPropertyDescriptionCommand::GetInputParametersSchema() const
{
    return GS::UniString(SetPropertyDescriptionSchema);
}

GS::ObjectState RoomBookSetPropertyDescriptionCommand::Execute(const GS::ObjectState& parameters,
                                                                API_AddOnCommandContext&) const
{
    return ExecuteAtBoundary("SetPropertyDescription", [&] { return SetPropertyDescription(parameters); });
}

GS::UniString NormalizePropertyName(const GS::UniString& name)
{
    GS::UniString normalized = name.ToLowerCase();
    if (normalized.Contains(PropertyKeyPrefix)) normalized.Delete(0, PropertyKeyPrefix.GetLength());
    // All closing braces at the end go, so "walls/finish}}" gives "walls/finish". The emptiness
    // test comes first because a text made only of braces shrinks to nothing, and the index would
    // then run below zero.
    while (!normalized.IsEmpty() && normalized[normalized.GetLength() - 1] == '}')
        normalized.Delete(normalized.GetLength() - 1, 1);
    return normalized;
}

std::optional<API_Guid> FindPropertyDefinitionInCache(const GS::UniString& name)
{
    PropertyCache& cache = PropertyCache::Instance();
    // When the definitions cannot be provided, this counts as not found, and
    // FindRequestedDefinition goes on to the project.
    if (!cache.EnsurePropertyDefinitions()) return std::nullopt;
    const GS::UniString wanted = NormalizePropertyName(name);
    // Names are compared whole, so "finish" alone does not match "walls/finish"; the first match
    // ends the search.
    for (const auto& entry : cache.propertyDict)
        if (entry.value.name.ToLowerCase() == wanted) return DefinitionGuid(entry.value);
    return std::nullopt;
}

std::optional<API_Guid> FindPropertyDefinitionInProject(const GS::UniString& name)
{
    PropertyCache& cache = PropertyCache::Instance();
    // The groups are read only if the cache has not done so yet; later searches reuse its table.
    if (!cache.groupsRead) ReadAllPropertyGroups(cache);
    const GS::UniString wanted = NormalizePropertyName(name);
    // Adding a group's definitions may add groups to the table, so the groups are taken first.
    GS::Array<API_PropertyGroup> groups;
    for (const auto& entry : cache.propertyGroups) groups.Push(entry.value);
    for (const API_PropertyGroup& group : groups) {
        GS::Array<API_PropertyDefinition> definitions;
        const GSErrCode err = ACAPI_Property_GetPropertyDefinitions(group.guid, definitions);
        // A group that fails costs one report line and is skipped, so a match in a later group can
        // still be found.
        if (err != NoError) {
            report_error("SetPropertyDescription", "ACAPI_Property_GetPropertyDefinitions", err, APINULLGuid);
            continue;
        }
        for (const API_PropertyDefinition& definition : definitions) {
            // The full name is built from its two parts: group "Walls" and definition "Finish"
            // compare as "walls/finish".
            if ((group.name + "/" + definition.name).ToLowerCase() != wanted) continue;
            // Copied before the array is handed on, so the answer does not depend on what the
            // calls below do with it.
            const API_Guid found = definition.guid;
            GetPropertyDefinitionsToParamDict(cache.propertyDict, definitions);
            // The whole group has entered the cache, so each of its definitions goes through the
            // rule reading, not just the one asked for.
            for (const API_PropertyDefinition& added : definitions) GetPropertyRuleFlag(added);
            return found;
        }
    }
    return std::nullopt;
}

void UpdateCachedPropertyDefinition(const API_PropertyDefinition& definition)
{
    PropertyCache& cache = PropertyCache::Instance();
    for (auto& entry : cache.propertyDict) {
        // Matched by GUID, not by name; the first entry with that GUID is replaced and the loop
        // ends.
        if (DefinitionGuid(entry.value) != definition.guid) continue;
        SetDefinition(entry.value, definition);
        break;
    }
    // Runs whether or not an entry matched, so the rules follow the new description even for a
    // definition the table does not hold.
    GetPropertyRuleFlag(definition);
    // Comes last, because which table files are needed depends on the rules just read.
    CacheRuleFiles(cache);
}
