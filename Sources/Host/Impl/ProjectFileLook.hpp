#pragma once
// The project file's "display" (slabs, roofs, beams) and "surfaces" (walls, slabs, roofs, beam
// segments, objects, lamps) of an element (docs/project-file.md).
#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// Either key given to another type is an error, and so is a surface (also an edge's side
// surface of the polygon) the project has not.
void ReadLook(const JsonNode& object, const Model::Project& project, Model::Element& element);
// Nothing for what keeps its default.
void WriteLook(Writer& w, const Model::Element& element);

}  // namespace ProjectFile
}  // namespace Host
