#pragma once
// The project file's "attributes" section (every attribute table but the layers) and the
// elements' "ifc" values, read and written for ProjectFileRead.cpp and ProjectFileWrite.cpp.
#include <functional>
#include <vector>

#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// An attribute's object kept for what it names beyond the attribute tables.
struct AttributeNode {
    API_AttributeIndex index = 0;
    JsonNode json;
};

// Reads "attributes" into the project's tables; a missing "guid" stays null until
// AssignAttributeGuids, which runs once every GUID of the file is known. A building material's
// "classification" and "properties" name systems, items and definitions, known only later: its
// object goes to materialValues for the reader of those.
void ReadAttributes(const JsonNode& v, Model::Project& project, GuidPaths& guidPaths,
                    std::vector<AttributeNode>* materialValues);
void AssignAttributeGuids(Model::Project& project);
void ReadElementIfc(const JsonNode& v, Model::Element& element);

// Writes a building material's "classification" and "properties" inside its object.
using MaterialValuesWriter = std::function<void(Writer&, const Model::BuildingMaterial&)>;

// Nothing is written for empty tables.
void WriteAttributes(Writer& w, const Model::Project& project, const MaterialValuesWriter& writeValues = {});
void WriteElementIfc(Writer& w, const Model::Element& element);

}  // namespace ProjectFile
}  // namespace Host
