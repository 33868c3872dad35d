/*
 * Turns GUID texts into API GUIDs, records where each object's own GUID stands, and holds the
 * point, text and type helpers the sections share. ReserveNamedGuids walks the whole document into
 * project.usedGuids before AssignGuid makes anything, so a made GUID cannot clash with one named
 * further down. ReadOwnGuid relies on its callers passing the same guidPaths, since duplicates are
 * found only within that map.
 */
#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

API_Guid ReadGuid(const JsonNode& v)
{
    const std::string text = v.Utf8();
    GS::Guid guid;
    if (!guid.ConvertFromString(GS::UniString(text))) v.Fail("expected a GUID, not " + QuoteJsonText(text));
    return GSGuid2APIGuid(guid);
}

API_Guid ReadOwnGuid(const JsonNode& object, GuidPaths& guidPaths)
{
    const std::optional<JsonNode> v = object.Find("guid");
    if (!v) return APINULLGuid;
    const API_Guid guid = ReadGuid(*v);
    // Null is this function's answer for a missing key, so a null GUID written out in the file is
    // refused instead of being mistaken for one.
    if (guid == APINULLGuid) v->Fail("the null GUID names nothing");
    const auto found = guidPaths.find(guid);
    // The map keeps the first path, so the error can name both places.
    if (found != guidPaths.end())
        v->Fail("duplicate GUID " + APIGuidToString(guid).ToUtf8() + " (also at " + found->second + ")");
    guidPaths.emplace(guid, v->Path());
    return guid;
}

namespace {

void ReserveIfGuid(const rapidjson::Value& text, Model::Project& project)
{
    // No shorter text reads as a GUID.
    if (text.GetStringLength() < 36) return;
    GS::Guid guid;
    // Names and notes of 36 characters or more pass through here too; one that is no GUID is
    // skipped, where ReadGuid would fail.
    if (!guid.ConvertFromString(GS::UniString(std::string(text.GetString(), text.GetStringLength())))) return;
    if (!guid.IsNull()) project.usedGuids.insert(GSGuid2APIGuid(guid));
}

}  // namespace

void ReserveNamedGuids(const rapidjson::Value& document, Model::Project& project)
{
    // Nesting is bounded by the parser (MaxJsonDepth).
    if (document.IsString()) {
        ReserveIfGuid(document, project);
    } else if (document.IsArray()) {
        for (const rapidjson::Value& item : document.GetArray()) ReserveNamedGuids(item, project);
    } else if (document.IsObject()) {
        for (const auto& member : document.GetObject()) {
            // A GUID may stand as a key, so member names are reserved as well as values.
            ReserveIfGuid(member.name, project);
            ReserveNamedGuids(member.value, project);
        }
    }
}

void AssignGuid(Model::Project& project, API_Guid* guid)
{
    if (*guid == APINULLGuid) *guid = Model::NewGuid(project);
}

API_Coord ReadPoint(const JsonNode& v)
{
    if (!v.Value().IsArray() || v.Size() != 2) v.Fail("expected a point [x, y]");
    return API_Coord{v.At(0).Number(), v.At(1).Number()};
}

void WriteText(Writer& w, const GS::UniString& text)
{
    const std::string utf8 = text.ToUtf8();
    w.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

void WriteTextMember(Writer& w, const char* key, const GS::UniString& text)
{
    if (text.IsEmpty()) return;
    w.Key(key);
    WriteText(w, text);
}

void WritePoint(Writer& w, const API_Coord& point)
{
    w.StartArray();
    w.Double(point.x);
    w.Double(point.y);
    w.EndArray();
}

bool IsOneOf(API_ElemTypeID type, std::initializer_list<API_ElemTypeID> types)
{
    for (API_ElemTypeID t : types)
        if (t == type) return true;
    return false;
}

bool IsOpening(API_ElemTypeID type) { return IsOneOf(type, {API_WindowID, API_DoorID}); }

std::optional<JsonNode> FindFor(const JsonNode& object, const char* key, bool allowed)
{
    // An absent key gives an empty result even where it is not allowed; only a key that is present
    // can fail.
    std::optional<JsonNode> v = object.Find(key);
    if (v && !allowed) v->Fail(std::string("the element's type has no ") + QuoteJsonText(std::string(key)));
    return v;
}

}  // namespace ProjectFile
}  // namespace Host
