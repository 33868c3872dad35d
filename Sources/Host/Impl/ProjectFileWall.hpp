#pragma once
// The project file's "wall" of a wall (footprint and section) and "reductions" of a zone
// (docs/project-file.md).
#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// A key the element's type does not take is an error. After the polygon: a polygonal wall needs
// one, and only a polygonal wall may have one.
void ReadWallAndReductions(const JsonNode& object, Model::Element& element);
// The "wall" of a wall's settings, which hold no polygon: a polygonal footprint needs none there.
void ReadWallSettings(const JsonNode& object, Model::Element& element);
// Nothing for what keeps its defaults.
void WriteWallAndReductions(Writer& w, const Model::Element& element);

}  // namespace ProjectFile
}  // namespace Host
