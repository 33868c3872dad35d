#pragma once
// The project file's editing state: my Teamwork member id, the current story, and per
// element its position, own lock, reservation and compound-part data (docs/project-file.md).
#include <functional>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "ProjectModel.hpp"

namespace Host {
namespace ProjectFileEditing {

// The reader's error exit: names the JSON path and does not return.
using FailFunction = void (*)(const std::string& path, const std::string& message);
// The reader's element reference (GUID or element ID); fails itself when it names nothing.
using ResolveElement = std::function<API_Guid(const rapidjson::Value& v, const std::string& path)>;
using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// "project.userId" of the project object at path.
void ReadUserId(const rapidjson::Value& projectObject, const std::string& path, Model::ProjectInfo& info,
                FailFunction fail);
// "currentStory" of the root object; the stories must be read already.
void ReadCurrentStory(const rapidjson::Value& root, Model::Project& project, FailFunction fail);
// "position", "locked", "reservedBy" and "part" of the element object at path.
void ReadElement(const rapidjson::Value& object, const std::string& path, Model::Element& element,
                 FailFunction fail, const ResolveElement& resolveElement);

// Each writes its members into the open object, leaving out what is at its default.
void WriteUserId(Writer& w, const Model::ProjectInfo& info);
void WriteCurrentStory(Writer& w, const Model::Project& project);
void WriteElement(Writer& w, const Model::Element& element,
                  const std::function<GS::UniString(const API_Guid&)>& elementRef);

}  // namespace ProjectFileEditing
}  // namespace Host
