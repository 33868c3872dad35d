#include "API/Menus.hpp"

#include "API/ErrorCodes.hpp"
#include "HostState.hpp"

namespace {

// Null both when no module is loaded and when the module has no such list; callers treat the two
// alike.
const HostImpl::StringList* FindStringList(GSResID resID)
{
    const HostImpl::ModuleState& module = HostImpl::State().module;
    if (!module.loaded) return nullptr;
    const auto list = module.stringLists.find(resID);
    return list == module.stringLists.end() ? nullptr : &list->second;
}

// Lines 2.. of a list as items 1..; a missing line is an empty text.
std::vector<GS::UniString> ItemLines(const HostImpl::StringList& list)
{
    std::vector<GS::UniString> lines;
    if (list.empty()) return lines;
    // The last entry has to carry the highest line number, so the loop relies on the list being
    // ordered by line.
    const Int32 last = list.rbegin()->first;
    for (Int32 line = 2; line <= last; ++line) {
        const auto item = list.find(line);
        lines.push_back(item == list.end() ? GS::UniString() : item->second);
    }
    return lines;
}

// The caret stays with the second part: "Open^E3" gives the text "Open" and the resource flags
// "^E3". Without a caret the whole line is text.
Host::MenuItem ItemFromLine(const GS::UniString& line)
{
    Host::MenuItem item;
    const UIndex caret = line.FindFirst(u'^');
    if (caret == GS::MaxUIndex) {
        item.text = line;
        return item;
    }
    item.text = line.GetPrefix(caret);
    item.resourceFlags = line.GetSubstring(caret, line.GetLength() - caret);
    return item;
}

// The item a reference points at; null with the error code when there is none.
Host::MenuItem* FindItem(const API_MenuItemRef* itemRef, GSErrCode* err)
{
    if (itemRef == nullptr) {
        *err = APIERR_BADPARS;
        return nullptr;
    }
    HostImpl::MenuState* menu = HostImpl::FindMenu(itemRef->menuResID);
    if (menu == nullptr) {
        *err = APIERR_BADID;
        return nullptr;
    }
    // Items count from 1. The first test is what turns away 0, which would otherwise pass the size
    // test and index before the first item.
    if (itemRef->itemIndex < 1 || static_cast<USize>(itemRef->itemIndex) > menu->items.size()) {
        *err = APIERR_BADINDEX;
        return nullptr;
    }
    *err = NoError;
    return &menu->items[itemRef->itemIndex - 1];
}

}  // namespace

GSErrCode ACAPI_MenuItem_RegisterMenu(GSResID menuStrResID, GSResID promptStrResID, APIMenuCodeID menuPosCode,
                                      GSFlags menuFlags)
{
    // A resource ID names one menu at most, since the other calls find menus by it.
    if (HostImpl::FindMenu(menuStrResID) != nullptr) return APIERR_BADPARS;
    const HostImpl::StringList* lines = FindStringList(menuStrResID);
    if (lines == nullptr || lines->empty()) return APIERR_BADID;

    HostImpl::MenuState menu;
    menu.menuResID = menuStrResID;
    menu.promptResID = promptStrResID;
    const auto title = lines->find(1);
    if (title != lines->end()) menu.title = title->second;
    for (const GS::UniString& line : ItemLines(*lines)) menu.items.push_back(ItemFromLine(line));
    // Prompts are optional: an unknown prompt list leaves them empty and registration still
    // succeeds.
    if (const HostImpl::StringList* prompts = FindStringList(promptStrResID)) menu.prompts = ItemLines(*prompts);
    HostImpl::State().menus.push_back(std::move(menu));
    return NoError;
}

GSErrCode ACAPI_MenuItem_InstallMenuHandler(GSResID menuStrResID, APIMenuCommandProc* handlerProc)
{
    HostImpl::MenuState* menu = HostImpl::FindMenu(menuStrResID);
    if (menu == nullptr) return APIERR_BADID;
    // Replaces an earlier handler; a null pointer is stored as given.
    menu->handler = handlerProc;
    return NoError;
}

GSErrCode ACAPI_MenuItem_GetMenuItemFlags(const API_MenuItemRef* itemRef, GSFlags* itemFlags)
{
    if (itemFlags == nullptr) return APIERR_BADPARS;
    GSErrCode err = NoError;
    const Host::MenuItem* item = FindItem(itemRef, &err);
    if (item == nullptr) return err;
    *itemFlags = item->flags;
    return NoError;
}

GSErrCode ACAPI_MenuItem_SetMenuItemFlags(const API_MenuItemRef* itemRef, GSFlags* itemFlags)
{
    if (itemFlags == nullptr) return APIERR_BADPARS;
    GSErrCode err = NoError;
    Host::MenuItem* item = FindItem(itemRef, &err);
    if (item == nullptr) return err;
    item->flags = *itemFlags;
    return NoError;
}

GSErrCode ACAPI_MenuItem_GetMenuItemText(const API_MenuItemRef* itemRef, GS::UniString* text)
{
    if (text == nullptr) return APIERR_BADPARS;
    // Index 0 addresses the title, which FindItem would refuse as out of range.
    if (itemRef != nullptr && itemRef->itemIndex == 0) {
        const HostImpl::MenuState* menu = HostImpl::FindMenu(itemRef->menuResID);
        if (menu == nullptr) return APIERR_BADID;
        *text = menu->title;
        return NoError;
    }
    GSErrCode err = NoError;
    const Host::MenuItem* item = FindItem(itemRef, &err);
    if (item == nullptr) return err;
    *text = item->text;
    return NoError;
}

GSErrCode ACAPI_MenuItem_SetMenuItemText(const API_MenuItemRef* itemRef, const GS::UniString& text)
{
    // The title belongs to the menu resource; only items can be renamed.
    if (itemRef != nullptr && itemRef->itemIndex == 0) return APIERR_BADPARS;
    GSErrCode err = NoError;
    Host::MenuItem* item = FindItem(itemRef, &err);
    if (item == nullptr) return err;
    item->text = text;
    return NoError;
}
