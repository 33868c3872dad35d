#pragma once
// The project file's "placement" of an element: flips, heights, a column's slant, a curtain
// wall's segments and inclination, a panel's segment and height (docs/project-file.md).
#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// A key the element's type does not keep is an error.
void ReadPlacement(const JsonNode& object, Model::Element& element);
// Nothing when every field keeps its default.
void WritePlacement(Writer& w, const Model::Element& element);

}  // namespace ProjectFile
}  // namespace Host
