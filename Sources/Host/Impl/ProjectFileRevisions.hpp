#pragma once
// The project file's layouts and revisions: the layout book, the change fields, a layout
// database's settings, the document revisions, the current window and change markers
// (docs/project-file.md).
#include <functional>

#include "ProjectFileCommon.hpp"
#include "ProjectFileEditing.hpp"

namespace Host {
namespace ProjectFile {

using DatabaseResolver = std::function<API_Guid(const JsonNode&)>;

// "layoutBook" and "changeCustomFields" of the root object; before the databases.
void ReadCustomFields(const JsonNode& root, Model::Project& project, GuidPaths& guidPaths);
// The "layout" of a database object; an error on a database that is no layout.
void ReadLayout(const JsonNode& databaseObject, Model::Database& database, const Model::Revisions& revisions);
// "revisions" and "currentWindow" of the root object; after the databases and currentDatabase.
void ReadRevisions(const JsonNode& root, Model::Project& project, GuidPaths& guidPaths,
                   const DatabaseResolver& resolveDatabase);
// An element's "changeMarker"; the symbol must be an object (typeOf gives a referenced element's type).
void ReadChangeMarker(const JsonNode& object, Model::Element& element, const ResolveElement& resolveElement,
                      const std::function<API_ElemTypeID(const API_Guid&)>& typeOf);

// Each leaves out what is at its default.
void WriteCustomFields(Writer& w, const Model::Revisions& revisions);
void WriteLayout(Writer& w, const Model::Database& database, const Model::Revisions& revisions);
void WriteRevisions(Writer& w, const Model::Workspace& workspace);
void WriteChangeMarker(Writer& w, const Model::Element& element,
                       const std::function<GS::UniString(const API_Guid&)>& elementRef);

}  // namespace ProjectFile
}  // namespace Host
