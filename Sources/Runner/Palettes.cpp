#include "Palettes.hpp"

namespace Runner {

namespace {

struct NamedPalette {
    const char* name;
    API_Guid guid;
    int menuItem;
};

const NamedPalette* Palettes()
{
    static const NamedPalette palettes[] = {
        {"property", APIGuidFromString("FEE27B6B-3873-5844-88B6-F0083AA4CD49"), 18},
        // Menu item 15 asks first: the finishing palette has no menu item of its own.
        {"finish", APIGuidFromString("7A1C4B2E-9D38-4C6F-A1B5-2E8F53D7C904"), 0},
        {nullptr, APINULLGuid, 0},
    };
    return palettes;
}

}  // namespace

const API_Guid* FindPalette(const std::string& name)
{
    for (const NamedPalette* p = Palettes(); p->name != nullptr; ++p)
        if (name == p->name) return &p->guid;
    return nullptr;
}

int PaletteMenuItem(const std::string& name)
{
    for (const NamedPalette* p = Palettes(); p->name != nullptr; ++p)
        if (name == p->name) return p->menuItem;
    return 0;
}

std::string PaletteNames(bool withMenuItemOnly)
{
    std::string names;
    for (const NamedPalette* p = Palettes(); p->name != nullptr; ++p)
        if (!withMenuItemOnly || p->menuItem != 0) names += (names.empty() ? "" : " or ") + std::string(p->name);
    return names;
}

}  // namespace Runner
