#pragma once
// The project file's "units" section: the working units' decimal places and the calculation
// units' use of shown numbers (docs/project-file.md).
#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// "units" of the root object, when given.
void ReadUnits(const JsonNode& root, Model::Project& project);
// Writes "units" into the open root object unless every value is at its default.
void WriteUnits(Writer& w, const Model::Project& project);

}  // namespace ProjectFile
}  // namespace Host
