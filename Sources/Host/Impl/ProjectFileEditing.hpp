#pragma once
// The project file's editing state: my Teamwork member id, the current story, and per
// element its position, own lock, reservation and compound-part data (docs/project-file.md).
#include <functional>

#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// The reader's element reference (GUID or element ID); fails itself when it names nothing.
using ResolveElement = std::function<API_Guid(const JsonNode& v)>;

// "project.userId" of the project object.
void ReadUserId(const JsonNode& projectObject, Model::ProjectInfo& info);
// "currentStory" of the root object; the stories must be read already.
void ReadCurrentStory(const JsonNode& root, Model::Project& project);
// "position", "locked", "reservedBy" and "part" of the element object.
void ReadElementEditing(const JsonNode& object, Model::Element& element, const ResolveElement& resolveElement);

// Each writes its members into the open object, leaving out what is at its default.
void WriteUserId(Writer& w, const Model::ProjectInfo& info);
void WriteCurrentStory(Writer& w, const Model::Project& project);
void WriteElementEditing(Writer& w, const Model::Element& element,
                  const std::function<GS::UniString(const API_Guid&)>& elementRef);

}  // namespace ProjectFile
}  // namespace Host
