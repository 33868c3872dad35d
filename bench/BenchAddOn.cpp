/*
 * Swaps the module held by the process for the linked add-on while a session object lives, then
 * reloads the resources, clearing the add-on's static state on both sides.
 */
#include "BenchAddOn.hpp"

#include <stdlib.h>

#include <filesystem>

#include "AddOnModule.hpp"
#include "AddOnResources.hpp"
#include "Host.hpp"
#include "PropertyCache.hpp"
#include "SyncMemo.hpp"
#include "SyncSettings.hpp"

namespace Bench {

namespace {

std::string MakeSettingsFolder()
{
    // mkdtemp fills in the X characters in place, so the template must be a writable array.
    char folder[] = "/tmp/quillmark-bench-XXXXXX";
    return mkdtemp(folder) != nullptr ? folder : "";
}

// What a fresh load of the module would empty, as it stays linked into this process.
void ResetAddOnState()
{
    ResetSyncSettingsState();
    PropertyCache::Instance() = PropertyCache();
    SyncMemo::Clear();
}

}  // namespace

AddOnSession::AddOnSession(std::string* error) : folder(MakeSettingsFolder())
{
    Host::UnloadModule();
    ResetAddOnState();
    Host::SetSpecialFolder(API_UserDocumentsFolderID, folder);
    ok = TestHost::StartLinkedAddOn(nullptr, error);
}

AddOnSession::~AddOnSession()
{
    Host::Reset();
    ResetAddOnState();
    std::string error;
    TestHost::LoadAddOnResources(&error);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace Bench
