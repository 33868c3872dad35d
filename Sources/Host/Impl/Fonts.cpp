#include "Fonts.hpp"

#include <map>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "API/ErrorCodes.hpp"

namespace Host {
namespace Fonts {

namespace {

struct FontEntry {
    short index;
    const char* name;
    const char* file;
};

const FontEntry FontTable[] = {
    {1, "Arial", "LiberationSans-Regular.ttf"},
    {2, "Times New Roman", "LiberationSerif-Regular.ttf"},
    {3, "Courier New", "LiberationMono-Regular.ttf"},
};

// Fixed places only, so that a width never depends on what else the machine has installed.
const char* const FontFolders[] = {
    "/usr/share/fonts/truetype/liberation2/",
    "/usr/share/fonts/truetype/liberation/",
};

const FontEntry* Entry(short index)
{
    for (const FontEntry& entry : FontTable)
        if (entry.index == index) return &entry;
    return nullptr;
}

FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

// The font's face, opened on first use and kept; nullptr when no file can be opened.
FT_Face Face(const FontEntry& entry)
{
    static std::map<short, FT_Face> faces;
    auto found = faces.find(entry.index);
    if (found != faces.end()) return found->second;
    FT_Face face = nullptr;
    if (FT_Library library = Library()) {
        for (const char* folder : FontFolders) {
            const std::string path = std::string(folder) + entry.file;
            if (FT_New_Face(library, path.c_str(), 0, &face) == 0) break;
            face = nullptr;
        }
    }
    if (face != nullptr) faces.emplace(entry.index, face);
    return face;
}

// The next code point of a UTF-16 text; a lone surrogate stands for itself.
char32_t NextCodePoint(const GS::UniString& text, UIndex& i)
{
    const char16_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < text.GetLength()) {
        const char16_t low = text[i];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++i;
            return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return c;
}

}  // namespace

bool FindFont(const GS::UniString& name, short* index)
{
    for (const FontEntry& entry : FontTable) {
        if (!name.IsEqual(GS::UniString(entry.name), GS::CaseInsensitive)) continue;
        if (index != nullptr) *index = entry.index;
        return true;
    }
    return false;
}

GSErrCode MeasureLine(short index, double size, const GS::UniString& text, double* width)
{
    const FontEntry* entry = Entry(index);
    if (entry == nullptr) return APIERR_BADINDEX;
    FT_Face face = Face(*entry);
    if (face == nullptr || face->units_per_EM == 0) return APIERR_GENERAL;
    // Unscaled font units: no hinting, so the width is exactly proportional to the size.
    long units = 0;
    FT_UInt previous = 0;
    for (UIndex i = 0; i < text.GetLength();) {
        const FT_UInt glyph = FT_Get_Char_Index(face, NextCodePoint(text, i));
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return APIERR_GENERAL;
        units += advance;
        if (previous != 0 && glyph != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &kern) == 0) units += kern.x;
        }
        previous = glyph;
    }
    *width = size * static_cast<double>(units) / face->units_per_EM;
    return NoError;
}

}  // namespace Fonts
}  // namespace Host
