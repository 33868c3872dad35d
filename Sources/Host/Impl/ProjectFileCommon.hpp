#pragma once
// What the project file's sections share: the GUIDs the file gives (each once, remembered with
// where it was given), the GUIDs made for the rest, points, and the writer's small pieces.
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "JsonReader.hpp"
#include "ProjectModel.hpp"

namespace Host {
namespace ProjectFile {

// The GUIDs the file gives as objects' own, with where they were given.
using GuidPaths = std::unordered_map<API_Guid, std::string>;
using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

API_Guid ReadGuid(const JsonNode& v);
// The object's own "guid", or the null GUID when it has none.
API_Guid ReadOwnGuid(const JsonNode& object, GuidPaths& guidPaths);
// Every text of the document, value or key, that reads as a GUID, into the project's used GUIDs:
// none of them is made for an object without one, wherever in the file it stands.
void ReserveNamedGuids(const rapidjson::Value& document, Model::Project& project);
// A new GUID when *guid is null; the file's GUIDs must be reserved first.
void AssignGuid(Model::Project& project, API_Guid* guid);
// [x, y]
API_Coord ReadPoint(const JsonNode& v);

void WriteText(Writer& w, const GS::UniString& text);
// Nothing for an empty text.
void WriteTextMember(Writer& w, const char* key, const GS::UniString& text);
void WritePoint(Writer& w, const API_Coord& point);

bool IsOneOf(API_ElemTypeID type, std::initializer_list<API_ElemTypeID> types);
bool IsOpening(API_ElemTypeID type);  // windows and doors
// The object's key, refused with its path when the element's type has no such key.
std::optional<JsonNode> FindFor(const JsonNode& object, const char* key, bool allowed);

}  // namespace ProjectFile
}  // namespace Host
