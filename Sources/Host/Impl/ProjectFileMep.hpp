#pragma once
// The project file's "mep" section: reference sets, MEP systems, preference tables, routing
// elements with their parts, the other MEP elements and failing calls (docs/project-file.md).
#include <functional>

#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// Of the root object; the elements must be stored already.
void ReadMep(const JsonNode& root, Model::Project& project, GuidPaths& guidPaths,
             const std::function<API_Guid(const JsonNode&)>& resolveElement);

// Nothing is written for a project without MEP data.
void WriteMep(Writer& w, const Model::Project& project,
              const std::function<GS::UniString(const API_Guid&)>& elementRef);

}  // namespace ProjectFile
}  // namespace Host
