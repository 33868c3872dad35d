// Input: NUL-separated parts: the description of a result property, then materials, each 8
// bytes of a double area (native byte order, zero-padded) followed by the material text. Byte
// 0 of the description, when odd, installs the table's default font first.
// Checked: every width of the parsed format is finite, its separator, filler and table text stay
// within their caps, and the rows come out in natural order.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "EscapeCodes.hpp"
#include "HostFonts.hpp"
#include "roombook/results/ZoneResults.hpp"

namespace {

using namespace Roombook;

constexpr size_t MaxMaterials = 16;
constexpr size_t MaxCopies = 10000;

void CheckFinite(const char* what, double value, const std::string& description)
{
    if (!std::isfinite(value)) Fuzz::Fail(what, description, std::to_string(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ResetAddOnState();
    const std::string bytes = Fuzz::Bytes(data, size);
    std::vector<std::string> parts = Fuzz::Split(bytes, Fuzz::Nul, MaxMaterials + 1);
    const std::string description = parts[0];
    // The host's reset forgets installed fonts; installing twice is refused and harmless.
    if (!description.empty() && (description[0] & 1) != 0)
        Host::InstallFont("GOST 2.304 type A", "LiberationMono-Italic.ttf");

    ColumnFormatTable formats;
    ColumnFormat_Parse(GS::UniString(description), "key", formats);
    const ColumnFormat& format = formats.Get("key");
    CheckFinite("font size", format.fontSize, description);
    CheckFinite("material width", format.materialWidth, description);
    CheckFinite("area width", format.areaWidth, description);
    CheckFinite("fill 1 width", format.fill1Width, description);
    CheckFinite("fill 2 width", format.fill2Width, description);
    if (format.fill1Width <= 0.0 || format.fill2Width <= 0.0) Fuzz::Fail("a fill of no width", description, "");
    if (format.rowSeparator.GetLength() > MaxCopies + 1)
        Fuzz::Fail("separator too long", description, std::to_string(format.rowSeparator.GetLength()));
    if (format.areaFiller.GetLength() > MaxFillCharacters + 1)
        Fuzz::Fail("filler too long", description, std::to_string(format.areaFiller.GetLength()));

    FinishAreaTable table;
    for (size_t i = 1; i < parts.size(); ++i) {
        double area = 0.0;
        std::memcpy(&area, parts[i].data(), std::min<size_t>(sizeof(area), parts[i].size()));
        const GS::UniString text(parts[i].size() > sizeof(area) ? parts[i].substr(sizeof(area)) : std::string());
        FinishAreaTable_Add(table, TypeOtd_WallMain, text, area);
    }
    const MaterialAreas materials = FinishAreaTable_MergeTypes(table, {TypeOtd_WallMain});
    const GS::Array<MaterialRow> rows = MaterialAreas_Order(materials);
    for (UIndex i = 1; i < rows.GetSize(); ++i) {
        const std::string a = rows[i - 1].first.ToCStr(0, rows[i - 1].first.GetLength(), DefaultCharCode()).Get();
        const std::string b = rows[i].first.ToCStr(0, rows[i].first.GetLength(), DefaultCharCode()).Get();
        if (NaturalCompareBytes(a.c_str(), b.c_str()) >= 0) Fuzz::Fail("rows out of order", a, b);
    }
    const GS::UniString text = ColumnFormat_TableText(format, rows);

    if (text.GetLength() > MaxTableTextCharacters)
        Fuzz::Fail("table text too long", description, std::to_string(text.GetLength()));
    return 0;
}
