#pragma once
// The add-on's palettes as the runner names them on its command line.
#include <string>

#include "API/APIGuid.hpp"

namespace Runner {

// How the user opens a palette: a menu item, and the answer its dialog first asks for (0: none).
struct PaletteOpening {
    int menuItem = 0;
    int answer = 0;
};

// The GUID the add-on registers the named palette under; null for a name no palette has.
const API_Guid* FindPalette(const std::string& name);
// The palette --bridge names: the palette's own name, or another name it is known by; empty for none.
std::string BridgePaletteName(const std::string& name);
// How the named palette is opened; a menu item 0 for a name no palette has.
PaletteOpening OpenPaletteBy(const std::string& name);
// The names, for messages: "property or finish".
std::string PaletteNames();

}  // namespace Runner
