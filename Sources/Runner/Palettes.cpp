/*
 * Keeps one table of palettes and answers every lookup from it: GUID, way of opening, name for
 * --bridge and the list of names for messages. Lookups walk the table until the entry with a null
 * name.
 */
#include "Palettes.hpp"

namespace Runner {

namespace {

struct NamedPalette {
    const char* name;
    const char* otherName;  // accepted by --bridge only
    API_Guid guid;
    PaletteOpening opening;
};

// The table is built on the first call and lives until the program ends, so pointers into it, such
// as the one FindPalette returns, stay valid. A new palette goes before the null entry, or no loop
// reaches it.
const NamedPalette* Palettes()
{
    static const NamedPalette palettes[] = {
        {"property", nullptr, APIGuidFromString("FEE27B6B-3873-5844-88B6-F0083AA4CD49"), {18, 0}},
        // No menu item of its own: menu item 15 asks first, and its "Configure" button opens it.
        {"finish", "finishing", APIGuidFromString("7A1C4B2E-9D38-4C6F-A1B5-2E8F53D7C904"), {15, 1}},
        {nullptr, nullptr, APINULLGuid, {}},
    };
    return palettes;
}

const NamedPalette* Find(const std::string& name)
{
    for (const NamedPalette* p = Palettes(); p->name != nullptr; ++p)
        if (name == p->name) return p;
    return nullptr;
}

}  // namespace

const API_Guid* FindPalette(const std::string& name)
{
    const NamedPalette* palette = Find(name);
    return palette == nullptr ? nullptr : &palette->guid;
}

std::string BridgePaletteName(const std::string& name)
{
    // Either name gives the palette's own one: "finishing" returns "finish", which Find accepts.
    for (const NamedPalette* p = Palettes(); p->name != nullptr; ++p)
        if (name == p->name || (p->otherName != nullptr && name == p->otherName)) return p->name;
    return std::string();
}

PaletteOpening OpenPaletteBy(const std::string& name)
{
    const NamedPalette* palette = Find(name);
    return palette == nullptr ? PaletteOpening() : palette->opening;
}

std::string PaletteNames()
{
    std::string names;
    for (const NamedPalette* p = Palettes(); p->name != nullptr; ++p)
        names += (names.empty() ? "" : " or ") + std::string(p->name);
    return names;
}

}  // namespace Runner
