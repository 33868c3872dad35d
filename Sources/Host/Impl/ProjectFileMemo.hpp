#pragma once
// The project file's element polygons and GDL parameters (docs/project-file.md).
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "ProjectModel.hpp"

namespace Host {
namespace ProjectFileMemo {

struct ReadError {
    std::string path;
    std::string message;
};

// Reads the element object's "polygon" and "gdlParameters", when given, into element.
// False with error set at the first mistake.
bool ReadElementMemo(const rapidjson::Value& object, const std::string& path, Model::Element& element,
                     ReadError* error);

// Writes the element's polygon and GDL parameters as members of the open element object.
void WriteElementMemo(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w, const Model::Element& element);

}  // namespace ProjectFileMemo
}  // namespace Host
