#pragma once
// The add-on's palettes as the runner names them on its command line.
#include <string>

#include "API/APIGuid.hpp"

namespace Runner {

// The GUID the add-on registers the named palette under; null for a name no palette has.
const API_Guid* FindPalette(const std::string& name);
// The menu item that shows and hides the named palette; 0 for a name no palette has.
int PaletteMenuItem(const std::string& name);
// The names, for messages: "property or finish"; only those with a menu item when asked.
std::string PaletteNames(bool withMenuItemOnly = false);

}  // namespace Runner
