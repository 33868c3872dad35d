#pragma once
// The project file's element settings (angle, level, location, materials, structure, zone
// switches, zones beside openings, what a zone encloses with its wall and beam parts, morph
// bodies, 3D models, hotspot pens, drawings and their links) and the favourites
// (docs/project-file.md).
#include <functional>

#include "ProjectFileCommon.hpp"
#include "ProjectFileEditing.hpp"

namespace Host {
namespace ProjectFile {

// Reads those keys into the element; a key its type does not take is an error. The attribute
// tables must be read already.
void ReadElementRecord(const JsonNode& object, const Model::Project& project, Model::Element& element,
                       const ResolveElement& resolveElement);
void WriteElementRecord(Writer& w, const Model::Element& element,
                        const std::function<GS::UniString(const API_Guid&)>& elementRef);

// "favorites" of the root object.

}  // namespace ProjectFile
}  // namespace Host
