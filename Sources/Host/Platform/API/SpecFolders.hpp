#pragma once
#include "GS/Types.hpp"
#include "IO/Location.hpp"

// The host's special folders, by number; which folder each number denotes is the host's.
using API_SpecFolderID = Int32;
constexpr API_SpecFolderID API_ApplicationFolderID = 1;
constexpr API_SpecFolderID API_UserDocumentsFolderID = 2;
constexpr API_SpecFolderID API_TemporaryFolderID = 4;
constexpr API_SpecFolderID API_UserPreferencesFolderID = 6;

GSErrCode ACAPI_ProjectSettings_GetSpecFolder(const API_SpecFolderID* specID, IO::Location* location);
