#pragma once
// The project file's "autotexts", "location", "deletedAttributes" and "library" sections, read and written
// for ProjectFileRead.cpp and ProjectFileWrite.cpp (docs/project-file.md).
#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// The four sections of the root object, when given; the attribute tables are read before.
void ReadProjectValues(const JsonNode& root, Model::Project& project);
// Writes each section into the open root object unless it is empty or at its defaults.
void WriteProjectValues(Writer& w, const Model::Project& project);

}  // namespace ProjectFile
}  // namespace Host
