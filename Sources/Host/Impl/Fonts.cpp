#include "Fonts.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "API/ErrorCodes.hpp"
#include "HostFonts.hpp"

namespace Host {
namespace Fonts {

namespace {

struct FontEntry {
    short index;
    GS::UniString name;
    std::string file;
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

// Added by tests; emptied by the host's reset.
std::vector<FontEntry>& Installed()
{
    static std::vector<FontEntry> installed;
    return installed;
}

template <class F>
const FontEntry* FirstEntry(F matches)
{
    for (const FontEntry& entry : FontTable)
        if (matches(entry)) return &entry;
    for (const FontEntry& entry : Installed())
        if (matches(entry)) return &entry;
    return nullptr;
}

const FontEntry* Entry(short index)
{
    return FirstEntry([index](const FontEntry& entry) { return entry.index == index; });
}

const FontEntry* Entry(const GS::UniString& name)
{
    return FirstEntry(
        [&name](const FontEntry& entry) { return name.IsEqual(entry.name, GS::CaseInsensitive); });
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

// The file's face, opened on first use and kept by file, so that an index reused after a
// reset never measures with another font's face; nullptr when no file can be opened.
FT_Face Face(const std::string& file)
{
    static std::map<std::string, FT_Face> faces;
    auto found = faces.find(file);
    if (found != faces.end()) return found->second;
    // A name with a folder part would read outside the fixed folders.
    if (file.empty() || file.find('/') != std::string::npos) return nullptr;
    FT_Face face = nullptr;
    if (FT_Library library = Library()) {
        for (const char* folder : FontFolders) {
            const std::string path = std::string(folder) + file;
            if (FT_New_Face(library, path.c_str(), 0, &face) == 0) break;
            face = nullptr;
        }
    }
    if (face != nullptr) faces.emplace(file, face);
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
    const FontEntry* entry = Entry(name);
    if (entry == nullptr) return false;
    if (index != nullptr) *index = entry->index;
    return true;
}

void ClearInstalled() { Installed().clear(); }

GSErrCode MeasureLine(short index, double size, const GS::UniString& text, double* width)
{
    const FontEntry* entry = Entry(index);
    if (entry == nullptr) return APIERR_BADINDEX;
    FT_Face face = Face(entry->file);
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

short InstallFont(const GS::UniString& name, const std::string& fontFile)
{
    if (name.IsEmpty() || Fonts::Entry(name) != nullptr || Fonts::Face(fontFile) == nullptr) return 0;
    short index = 0;
    for (const Fonts::FontEntry& entry : Fonts::FontTable) index = std::max(index, entry.index);
    for (const Fonts::FontEntry& entry : Fonts::Installed()) index = std::max(index, entry.index);
    ++index;
    Fonts::Installed().push_back(Fonts::FontEntry{index, name, fontFile});
    return index;
}

}  // namespace Host
