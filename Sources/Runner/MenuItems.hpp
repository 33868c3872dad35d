#pragma once
// The add-on's menu items as the runner names them: number, English and Russian text.
#include <string>
#include <vector>

namespace Runner {

struct MenuItem {
    int number = 0;
    std::string english;
    std::string russian;
};

// Read from the module file's string lists, without starting it; empty with a message when
// the file cannot be read.
std::vector<MenuItem> ReadMenuItems(const std::string& modulePath, std::string* error);
// One line per item: "   2  Sync all / Синхронизировать все".
std::string MenuItemsText(const std::vector<MenuItem>& items);
// The item whose number, English or Russian text (any case) is given; 0 when none is.
int FindMenuItem(const std::vector<MenuItem>& items, const std::string& text);

}  // namespace Runner
