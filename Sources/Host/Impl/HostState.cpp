#include "HostState.hpp"

#include "Editing.hpp"
#include "Fonts.hpp"
#include "HostFiles.hpp"
#include "HostInput.hpp"
#include "Project.hpp"

namespace HostImpl {

HostState& State()
{
    static HostState state;
    return state;
}

MenuState* FindMenu(GSResID menuResID)
{
    for (MenuState& menu : State().menus) {
        if (menu.menuResID == menuResID) return &menu;
    }
    return nullptr;
}

}  // namespace HostImpl

namespace Host {

void Reset()
{
    // The module goes first: its FreeData may still call the host.
    UnloadModule();
    HostImpl::State() = HostImpl::HostState();
    ClearPointInputs();
    HostImpl::ResetEditing();
    ResetProject();
    Fonts::ClearInstalled();
    ResetFiles();
}

}  // namespace Host
