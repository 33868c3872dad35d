/*
 * Lists the custom property definitions for the page and writes new descriptions into the ones it
 * picks, with JSON text in both directions. A write request is read and checked as a whole before
 * the first property is touched. After that each item is applied on its own and gets its own
 * status, so one failure does not stop the rest. A format block in braces found in the old
 * description is carried over into the new one.
 */
#include "palette/FinishPropertiesBridge.hpp"

#include <string>
#include <vector>

#include "API/APIGuid.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/Guid.hpp"
#include "palette/FinishJson.hpp"

namespace {

// The values lie above the signed 32-bit range, hence the casts. Replies print them as signed
// decimals: 0x81060068 appears as -2130313112.
constexpr GSErrCode kArgumentError = static_cast<GSErrCode>(0x81060068);
constexpr GSErrCode kBadIdError = static_cast<GSErrCode>(0x81060065);
constexpr GSErrCode kBuiltInError = static_cast<GSErrCode>(0x8106038A);
constexpr GSErrCode kVerifyError = static_cast<GSErrCode>(0x81060001);
constexpr const char kMarkerPrefix[] = "quill_mark_fin_";

// The marker is only searched for in the old description; it is not added to the new one.
struct DescriptionItem {
    GS::UniString id;
    GS::UniString marker;
    GS::UniString description;
};

GS::UniString Utf8Text(const rapidjson::Value& value)
{
    return GS::UniString(std::string(value.GetString(), value.GetStringLength()));
}

bool ReadItem(const rapidjson::Value& value, DescriptionItem& item)
{
    // Must come first: it makes sure that the three members looked up below exist.
    if (!HasExactFinishKeys(value, {"id", "marker", "description"})) return false;
    for (const char* key : {"id", "marker", "description"})
        if (!IsFinishJsonString(value[key], false)) return false;
    item.id = Utf8Text(value["id"]);
    item.marker = Utf8Text(value["marker"]);
    item.description = Utf8Text(value["description"]);
    // On false the item may be partly filled, so the caller has to drop it.
    if (item.id.IsEmpty() || item.id.GetLength() > 256) return false;
    if (!IsFinishMarker(item.marker)) return false;
    return IsFinishText(item.description) && item.description.GetLength() <= 1024;
}

GS::UniString ResultJson(const GS::UniString& id, const char* status, GSErrCode code)
{
    return "{\"id\":" + JsonEscapeFinish(id) + ",\"status\":" + JsonEscapeFinish(status) +
           GS::UniString::Printf(",\"errorCode\":%d}", static_cast<int>(code));
}

// The checks run from the id to the stored definition, and the first that applies decides the
// status. Nothing is changed before the call to ACAPI_Property_ChangePropertyDefinition.
GS::UniString ApplyItem(const DescriptionItem& item, bool overwrite)
{
    GS::Guid parsed;
    parsed.ConvertFromString(item.id);
    const API_Guid guid = GSGuid2APIGuid(parsed);
    if (guid == APINULLGuid) return ResultJson(item.id, "badid", kBadIdError);
    API_PropertyDefinition definition;
    definition.guid = guid;
    if (const GSErrCode err = ACAPI_Property_GetPropertyDefinition(definition))
        return ResultJson(item.id, "missing", err);
    if (definition.definitionType != API_PropertyCustomDefinitionType)
        return ResultJson(item.id, "builtin", kBuiltInError);

    // With the old description "Old {a;b}" and "New" sent, the text to write becomes "New {a;b}".
    // If the sent text already contains "{a;b}", it stays as it is.
    GS::UniString wanted = item.description;
    const GS::UniString block = KeepDescriptionFormatBlock(definition.description);
    if (!block.IsEmpty() && !wanted.Contains(block)) wanted += " " + block;
    // Plain containment: a shorter marker inside a longer one counts as present.
    if (!overwrite && definition.description.Contains(item.marker)) return ResultJson(item.id, "skipped", NoError);
    // Compared after the block is added, so sending "New" again to a property that holds "New
    // {a;b}" writes nothing.
    if (definition.description == wanted) return ResultJson(item.id, "unchanged", NoError);

    // The definition read above is sent back with just this field replaced, which keeps its other
    // settings.
    definition.description = wanted;
    if (const GSErrCode err = ACAPI_Property_ChangePropertyDefinition(definition))
        return ResultJson(item.id, "failed", err);
    // Read into a fresh object, so the comparison is with what was stored and not with what was
    // sent. "verify" carries the read's own code, or kVerifyError when the texts differ.
    API_PropertyDefinition readBack;
    readBack.guid = guid;
    if (const GSErrCode err = ACAPI_Property_GetPropertyDefinition(readBack))
        return ResultJson(item.id, "verify", err);
    if (readBack.description != wanted) return ResultJson(item.id, "verify", kVerifyError);
    return ResultJson(item.id, "written", NoError);
}

}  // namespace

// An error in one group ends the call with an error reply; the entries gathered so far are
// dropped.
GS::UniString BuildFinishPropertiesReply()
{
    GS::Array<API_PropertyGroup> groups;
    if (const GSErrCode err = ACAPI_Property_GetPropertyGroups(groups))
        return MakeFinishErrorJson("propertyGroups", err);
    GS::UniString entries;
    for (const API_PropertyGroup& group : groups) {
        if (group.groupType != API_PropertyCustomGroupType) continue;
        GS::Array<API_PropertyDefinition> definitions;
        if (const GSErrCode err = ACAPI_Property_GetPropertyDefinitions(group.guid, definitions))
            return MakeFinishErrorJson("propertyDefinitions", err);
        for (const API_PropertyDefinition& definition : definitions) {
            if (definition.definitionType != API_PropertyCustomDefinitionType) continue;
            if (!entries.IsEmpty()) entries += ",";
            entries += "{\"id\":" + JsonEscapeFinish(APIGuid2GSGuid(definition.guid).ToUniString()) +
                       ",\"name\":" + JsonEscapeFinish(group.name + "/" + definition.name) +
                       ",\"description\":" + JsonEscapeFinish(definition.description) + "}";
        }
    }
    return "{\"success\":true,\"properties\":[" + entries + "]}";
}

bool IsFinishMarker(const GS::UniString& text)
{
    if (!IsFinishText(text) || text.GetLength() > 64) return false;
    const std::string bytes = text.ToUtf8();
    const std::string prefix = kMarkerPrefix;
    // At least one character must follow the 15 of the prefix: "quill_mark_fin_a1" passes,
    // "quill_mark_fin_" alone does not.
    if (bytes.size() < prefix.size() + 1 || bytes.compare(0, prefix.size(), prefix) != 0) return false;
    // Tested by byte, so capitals, spaces and the bytes of non-ASCII characters are all refused.
    for (const char c : bytes)
        if (!((c >= '0' && c <= '9') || c == '_' || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Looks at the first brace pair only, and it counts as a format block if it holds a semicolon:
// "{x} {a;b}" gives an empty text.
GS::UniString KeepDescriptionFormatBlock(const GS::UniString& description)
{
    const UIndex open = description.FindFirst(GS::UniChar('{'));
    // An index at or past the end is taken as not found, here and for the closing brace.
    if (open >= description.GetLength()) return GS::UniString();
    const UIndex close = description.FindFirst(GS::UniChar('}'), open + 1);
    if (close >= description.GetLength()) return GS::UniString();
    // For "Wall {a;b} x" open is 5 and close is 9, so 3 characters from index 6 are taken: "a;b".
    const GS::UniString inner = description.GetSubstring(open + 1, close - open - 1);
    if (inner.IsEmpty() || !inner.Contains(GS::UniChar(';'))) return GS::UniString();
    return "{" + inner + "}";
}

GS::UniString ApplyFinishDescriptionsToProperties(const GS::UniString& argument)
{
    rapidjson::Document document;
    if (!ParseFinishJsonArgument(argument, document) || !HasExactFinishKeys(document, {"overwrite", "items"}) ||
        !document["overwrite"].IsBool() || !document["items"].IsArray() || document["items"].Size() > 64)
        return MakeFinishErrorJson("argument", kArgumentError);
    const bool overwrite = document["overwrite"].GetBool();

    // Reading everything first means that a malformed last item refuses the request while the
    // properties are still unchanged.
    std::vector<DescriptionItem> items;
    for (const rapidjson::Value& value : document["items"].GetArray()) {
        DescriptionItem item;
        if (!ReadItem(value, item)) return MakeFinishErrorJson("item", kArgumentError);
        items.push_back(std::move(item));
    }

    GS::UniString results;
    // In the order sent, so a second item with the same id meets the description the first one
    // wrote.
    for (const DescriptionItem& item : items) {
        if (!results.IsEmpty()) results += ",";
        results += ApplyItem(item, overwrite);
    }
    // Success means that the request was carried out; whether a property was written is told by
    // its own status.
    return "{\"success\":true,\"results\":[" + results + "]}";
}
