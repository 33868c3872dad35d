#pragma once
// The project file's "units" section: the working units' decimal places and the calculation
// units' use of shown numbers (docs/project-file.md).
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "ProjectModel.hpp"

namespace Host {
namespace ProjectFileUnits {

// The reader's error exit: names the JSON path and does not return.
using FailFunction = void (*)(const std::string& path, const std::string& message);
using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// "units" of the root object, when given.
void ReadUnits(const rapidjson::Value& root, Model::Project& project, FailFunction fail);
// Writes "units" into the open root object unless every value is at its default.
void WriteUnits(Writer& w, const Model::Project& project);

}  // namespace ProjectFileUnits
}  // namespace Host
