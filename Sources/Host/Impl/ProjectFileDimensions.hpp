#pragma once
// The project file's "dimension" of a linear dimension: its pen, note flag and points
// (docs/project-file.md).
#include <functional>

#include "ProjectFileCommon.hpp"
#include "ProjectFileEditing.hpp"

namespace Host {
namespace ProjectFile {

// A "dimension" key on an element of another type is an error.
void ReadDimension(const JsonNode& object, Model::Element& element, const ResolveElement& resolveElement);
// Nothing for an element without dimension data.
void WriteDimension(Writer& w, const Model::Element& element,
                    const std::function<GS::UniString(const API_Guid&)>& elementRef);

}  // namespace ProjectFile
}  // namespace Host
