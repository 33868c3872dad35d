#pragma once
// The project file's "attributes" section (every attribute table but the layers) and the
// elements' "ifc" values, read and written for ProjectFileRead.cpp and ProjectFileWrite.cpp.
#include <string>
#include <unordered_map>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "ProjectModel.hpp"

namespace Host {
namespace ProjectFile {

// The reader's error exit: names the JSON path and does not return.
using FailFunction = void (*)(const std::string& path, const std::string& message);
// The GUIDs the file gives (and the ones made), with where they were given.
using GuidPaths = std::unordered_map<API_Guid, std::string>;
using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Reads "attributes" into the project's tables; a missing "guid" stays null until
// AssignAttributeGuids, which runs once every GUID of the file is known.
void ReadAttributes(const rapidjson::Value& v, const std::string& path, Model::Project& project,
                    GuidPaths& guidPaths, FailFunction fail);
void AssignAttributeGuids(Model::Project& project, GuidPaths& guidPaths);
void ReadElementIfc(const rapidjson::Value& v, const std::string& path, Model::Element& element, FailFunction fail);

// Nothing is written for empty tables.
void WriteAttributes(Writer& w, const Model::Project& project);
void WriteElementIfc(Writer& w, const Model::Element& element);

}  // namespace ProjectFile
}  // namespace Host
