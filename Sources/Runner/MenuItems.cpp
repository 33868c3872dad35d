/*
 * Reads the module's two prompt lists into numbered items with an English and a Russian text,
 * prints them as help lines, and finds an item by number or text. The vector that ReadMenuItems
 * returns is what the other two functions take, so it has to be filled first.
 */
#include "MenuItems.hpp"

#include <cstdio>

#include "Host.hpp"

namespace Runner {

namespace {

// The prompt lists hold the menu items' plain texts from item 2 on; item 1 is the menu title.
constexpr GSResID EnglishPromptList = 33502;
constexpr GSResID RussianPromptList = 32502;
constexpr int MenuItemCount = 18;

std::string ItemText(const Host::ModuleStringLists& lists, GSResID list, int item)
{
    const auto found = lists.find(list);
    if (found == lists.end()) return {};
    // The title shifts every position by one: menu item 1 is looked up at 2, menu item 18 at 19. A
    // missing list or entry gives an empty text, so the item keeps its number.
    const auto text = found->second.find(item + 1);
    return text == found->second.end() ? std::string() : text->second.ToUtf8();
}

}  // namespace

std::vector<MenuItem> ReadMenuItems(const std::string& modulePath, std::string* error)
{
    Host::ModuleStringLists lists;
    if (!Host::ReadModuleStringLists(modulePath, &lists, error)) return {};
    std::vector<MenuItem> items;
    for (int number = 1; number <= MenuItemCount; ++number)
        items.push_back({number, ItemText(lists, EnglishPromptList, number), ItemText(lists, RussianPromptList, number)});
    return items;
}

std::string MenuItemsText(const std::vector<MenuItem>& items)
{
    std::string text;
    for (const MenuItem& item : items) {
        // Two spaces, two digits, two spaces and the terminator take 7 of the 8 bytes.
        char number[8];
        std::snprintf(number, sizeof number, "  %2d  ", item.number);
        text += number + item.english + " / " + item.russian + "\n";
    }
    return text;
}

int FindMenuItem(const std::vector<MenuItem>& items, const std::string& text)
{
    const GS::UniString wanted(text);
    // Digits name an item by number, a leading zero still decimal.
    if (!text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos) {
        // At most nine digits get here, so stoi cannot overflow: "015" gives 15.
        const int number = std::stoi(text);
        for (const MenuItem& item : items)
            if (item.number == number) return number;
        return 0;
    }
    for (const MenuItem& item : items)
        if (wanted.IsEqual(GS::UniString(item.english), GS::CaseInsensitive) ||
            wanted.IsEqual(GS::UniString(item.russian), GS::CaseInsensitive))
            return item.number;
    return 0;
}

}  // namespace Runner
