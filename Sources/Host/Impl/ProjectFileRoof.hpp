#pragma once
// The project file's "roof" of a roof: its class, slope, pivot line and edge trim
// (docs/project-file.md).
#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// A "roof" given to another type is an error.
void ReadRoof(const JsonNode& object, Model::Element& element);
// Nothing when every value keeps its default.
void WriteRoof(Writer& w, const Model::Element& element);

}  // namespace ProjectFile
}  // namespace Host
