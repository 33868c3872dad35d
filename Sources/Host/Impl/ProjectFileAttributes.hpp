#pragma once
// The project file's "attributes" section (every attribute table but the layers) and the
// elements' "ifc" values, read and written for ProjectFileRead.cpp and ProjectFileWrite.cpp.
#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// Reads "attributes" into the project's tables; a missing "guid" stays null until
// AssignAttributeGuids, which runs once every GUID of the file is known.
void ReadAttributes(const JsonNode& v, Model::Project& project, GuidPaths& guidPaths);
void AssignAttributeGuids(Model::Project& project, GuidPaths& guidPaths);
void ReadElementIfc(const JsonNode& v, Model::Element& element);

// Nothing is written for empty tables.
void WriteAttributes(Writer& w, const Model::Project& project);
void WriteElementIfc(Writer& w, const Model::Element& element);

}  // namespace ProjectFile
}  // namespace Host
