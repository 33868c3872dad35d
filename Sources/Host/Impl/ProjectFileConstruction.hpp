#pragma once
// The project file's "construction" of an element: thickness, profile, heights, segment sizes
// and veneer, the drawn cross-section and the quantities per skin (docs/project-file.md).
#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// Reads the element object's "construction", when given. The attribute tables and the
// element's polygon must be read already.
void ReadConstruction(const JsonNode& object, const Model::Project& project, Model::Element& element);
// Nothing for a construction that holds only defaults.
void WriteConstruction(Writer& w, const Model::Element& element);

}  // namespace ProjectFile
}  // namespace Host
