#pragma once
// The linked add-on started on a project given as text, as the host starts it on an open
// project: for the targets that run whole commands.
#include <stdlib.h>

#include <string>

#include "AddOnModule.hpp"
#include "Host.hpp"
#include "HostUndo.hpp"
#include "MEPv1.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"
#include "SyncMemo.hpp"
#include "SyncSettings.hpp"

namespace Fuzz {

// False when the text is not a project file; the add-on is then not started.
inline bool StartAddOnOnProject(const std::string& projectText)
{
    // The settings file goes to a folder of this process's own.
    static const std::string userFolder = [] {
        char name[] = "/tmp/quillmark-fuzz-XXXXXX";
        return std::string(mkdtemp(name) != nullptr ? name : "/tmp");
    }();
    Host::Reset();
    // The module stays linked into this process: what a fresh load would empty is emptied here.
    ResetSyncSettingsState();
    PropertyCache::Instance() = PropertyCache();
    SyncMemo::Clear();
    MEPv1::ClearCache();
    std::string error;
    if (!Host::LoadProjectText(projectText, "input", &error)) return false;
    Host::SetSpecialFolder(API_UserDocumentsFolderID, userFolder);
    if (!TestHost::StartLinkedAddOn(nullptr, &error)) return false;
    Host::SetReportSink(nullptr);
    return true;
}

// Runs a menu item by its English text with a clean report.
inline void RunMenu(const char* text)
{
    Host::ClearReport();
    GSErrCode result = NoError;
    std::string error;
    Host::RunMenuItem(Host::FindMenuItem(GS::UniString(text)), &result, &error);
}

}  // namespace Fuzz
