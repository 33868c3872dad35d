#pragma once
// The project file's layer combinations, databases, add-on preferences and parameter-script
// effects (docs/project-file.md).
#include <functional>

#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// Of the root object; the elements, with their GDL parameters, must be stored already.
void ReadWorkspace(const JsonNode& root, Model::Project& project, GuidPaths& guidPaths,
                   const std::function<API_Guid(const JsonNode&)>& resolveElement);

// Writes the root object's members, leaving out what is at its default.
void WriteWorkspace(Writer& w, const Model::Project& project,
                    const std::function<GS::UniString(const API_Guid&)>& elementRef);

}  // namespace ProjectFile
}  // namespace Host
