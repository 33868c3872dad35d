#pragma once
// The project file's 3D settings: the 3D window's `view3D` and a 3D document's `document3D`
// (docs/project-file.md).
#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// Of an object with `cuttingPlanes` and `projection`, both optional.
Model::View3DSettings ReadView3DSettings(const JsonNode& v);
// Nothing when the settings are at their defaults.
void WriteView3DSettings(Writer& w, const char* key, const Model::View3DSettings& settings);

}  // namespace ProjectFile
}  // namespace Host
