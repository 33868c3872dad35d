#pragma once
// The host's open project, as the runner and the tests set it up and look into it: the project
// file (docs/project-file.md), the selection and the in-memory model itself.
// The add-on never includes this.
#include <string>
#include <vector>

#include "API/APIGuid.hpp"
#include "GS/UniString.hpp"
#include "ProjectModel.hpp"  // the model's records are part of this interface

namespace Host {

// The open project. Changes made through it are seen by the host's API calls at once, but
// move no element's modification stamp: a change the add-on must notice goes through
// Host::EditElement or Host::CreateElement (HostMonitoring.hpp).
Model::Project& GetProject();

// Empties the project and restarts its GUID counter.
void ResetProject();

// Replace the open project with the file's. On failure the open project stays as it was and
// error holds one line: "SOURCE: $.json.path: what is wrong" (or the line and offset of a
// syntax error). sourceName is the name the messages use for the text.
bool LoadProjectFile(const std::string& path, std::string* error);
bool LoadProjectText(const std::string& json, const std::string& sourceName, std::string* error);

// The open project as a project file (2-space indent, stable order, every GUID written).
std::string SaveProjectText();
bool SaveProjectFile(const std::string& path, std::string* error);

// An element by GUID text, else by element ID; false when there is none or the ID is not unique.
bool FindElement(const GS::UniString& idOrGuid, API_Guid* guid);

void SetSelection(const std::vector<API_Guid>& elements);
std::vector<API_Guid> GetSelection();

}  // namespace Host
