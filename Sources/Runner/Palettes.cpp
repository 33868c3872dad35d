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

std::string PaletteNames()
{
    std::string names;
    for (const NamedPalette* p = Palettes(); p->name != nullptr; ++p) names += (names.empty() ? "" : " or ") + std::string(p->name);
    return names;
}

}  // namespace Runner
