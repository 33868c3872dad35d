// Driving the module's menu as a user would.
#include "HostState.hpp"

namespace Host {

// Builds separate Menu values from the host's state, reducing the handler to whether there is one.
std::vector<Menu> GetMenus()
{
    std::vector<Menu> menus;
    for (const HostImpl::MenuState& state : HostImpl::State().menus) {
        Menu menu;
        menu.menuResID = state.menuResID;
        menu.promptResID = state.promptResID;
        menu.title = state.title;
        menu.items = state.items;
        menu.prompts = state.prompts;
        menu.hasHandler = state.handler != nullptr;
        menus.push_back(std::move(menu));
    }
    return menus;
}

// Works on the first registered menu only. False means that no handler ran: error then says why
// and result is left alone. True says only that the handler was called; whether it succeeded is in
// result.
bool RunMenuItem(Int32 item, GSErrCode* result, std::string* error)
{
    const auto& menus = HostImpl::State().menus;
    if (menus.empty()) {
        if (error != nullptr) *error = "the module registered no menu";
        return false;
    }
    const HostImpl::MenuState& menu = menus.front();
    // Items count from 1, so a menu with three items takes 1 to 3.
    if (item < 1 || static_cast<USize>(item) > menu.items.size()) {
        if (error != nullptr) *error = "menu item " + std::to_string(item) + " does not exist";
        return false;
    }
    if (menu.handler == nullptr) {
        if (error != nullptr) *error = "the menu has no handler";
        return false;
    }
    API_MenuParams params;
    params.menuItemRef.menuResID = menu.menuResID;
    params.menuItemRef.itemIndex = item;
    // The handler may change the menu; nothing of it is used after the call.
    const GSErrCode err = menu.handler(&params);
    if (result != nullptr) *result = err;
    return true;
}

// Gives the number RunMenuItem takes: a match at index 0 returns 1. The first match wins, and 0
// means none, which RunMenuItem refuses.
Int32 FindMenuItem(const GS::UniString& text)
{
    const auto& menus = HostImpl::State().menus;
    if (menus.empty()) return 0;
    const auto& items = menus.front().items;
    for (USize i = 0; i < items.size(); ++i) {
        if (items[i].text.IsEqual(text, GS::CaseInsensitive)) return static_cast<Int32>(i + 1);
    }
    return 0;
}

}  // namespace Host
