/*
 * Prepares the result properties of zones: text tables of finish materials with their amounts, and
 * the skirting, cornice and reveal totals. ZoneResult_Write handles one room: it queues the
 * totals, parses the column layouts, queues the room's tables and adds its areas to the sums of
 * its wall type. ZoneResult_WriteByType has to follow after the last room, since only then are
 * those sums complete. Both work on one ZoneResultContext, which holds the layouts, the sums, the
 * zones that got tables and the queue. Values are only queued here, under the zone they belong to.
 */
#include "roombook/results/ZoneResults.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EscapeCodes.hpp"
#include "Helpers.hpp"
#include "ParamConvert.hpp"
#include "ParamDict.hpp"
#include "Reporter.hpp"
#include "TextMetrics.hpp"

namespace Roombook {

namespace {

// Applies to the skirting and cornice lengths as well, since they go through the same table.
constexpr double MinArea = 1e-6;
constexpr double MinSkirtingLength = 0.001;
// Widths and copy counts come from property descriptions a user writes: beyond these a table
// would be absurd, and building it would exhaust memory.
constexpr double MaxWidth = 10000.0;
constexpr Int32 MaxCopies = 10000;

const GS::UniString FunctionText = "Roombook";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Stops at the end of the string too, because the closing zero is not a digit.
const char* SkipDigits(const char* p)
{
    while (IsDigit(*p)) ++p;
    return p;
}

// Digit runs compared without converting them, so that no length overflows; runs whose numbers
// fit 32 bits give the difference of the numbers. Both pointers end after their runs.
int CompareDigitRuns(const char*& a, const char*& b)
{
    const char* aEnd = SkipDigits(a);
    const char* bEnd = SkipDigits(b);
    // Leading zeros are passed over so that "007" equals "7"; a run of zeros alone ends up with
    // length 0 and the value 0.
    const char* aFrom = a;
    const char* bFrom = b;
    while (aFrom < aEnd && *aFrom == '0') ++aFrom;
    while (bFrom < bEnd && *bFrom == '0') ++bFrom;
    // The callers' pointers move before any comparison, so they stand after the runs whatever the
    // result is.
    a = aEnd;
    b = bEnd;
    const std::ptrdiff_t aLength = aEnd - aFrom;
    const std::ptrdiff_t bLength = bEnd - bFrom;
    // Ten digits stay below 10^10, which a long long holds; longer runs are left unconverted.
    if (aLength <= 10 && bLength <= 10) {
        const auto number = [](const char* from, const char* end) {
            long long value = 0;
            for (; from < end; ++from) value = value * 10 + (*from - '0');
            return value;
        };
        const long long aValue = number(aFrom, aEnd);
        const long long bValue = number(bFrom, bEnd);
        // Two numbers from 0 to 2147483647 have a difference that fits an int: "12" against "007"
        // gives 5.
        if (aValue < 2147483648LL && bValue < 2147483648LL) return static_cast<int>(aValue - bValue);
    }
    // With the leading zeros gone, the run with more digits is the larger number; at equal length
    // the first differing digit decides.
    if (aLength != bLength) return aLength < bLength ? -1 : 1;
    for (; aFrom < aEnd; ++aFrom, ++bFrom)
        if (*aFrom != *bFrom) return *aFrom < *bFrom ? -1 : 1;
    return 0;
}

// Needs fontIndex and fontSize to be set already; ColumnFormat_Parse settles both before it
// measures anything.
double Measure(const ColumnFormat& format, const GS::UniString& text)
{
    return QueryTextWidth(format.fontIndex, format.fontSize, text);
}

GS::UniString Copies(const GS::UniString& text, Int32 count)
{
    // Also keeps the division below from dividing by zero.
    if (text.IsEmpty()) return GS::UniString();
    const Int32 byLength = static_cast<Int32>(MaxFillCharacters / text.GetLength());
    // The character limit applies to the whole result, so a longer text gets fewer copies. A
    // negative count becomes 0, as it would turn into a huge size in the cast for reserve.
    count = std::max(0, std::min({count, MaxCopies, byLength}));
    std::u16string out;
    out.reserve(text.GetLength() * static_cast<USize>(count));
    for (Int32 i = 0; i < count; ++i) out += text.ToU16();
    return GS::UniString(std::move(out));
}

bool IsUsableWidth(double value) { return std::isfinite(value) && value > 0.0 && value <= MaxWidth; }

double PartNumber(const GS::Array<GS::UniString>& parts, UIndex at, double fallback)
{
    double value = 0.0;
    // A part that is absent, not a number or outside the usable widths gives the fallback: with
    // the fallback 50 both "0" and "20000" lead to 50.
    if (at >= parts.GetSize() || !UniStringToDouble(parts[at], value)) return fallback;
    return IsUsableWidth(value) ? value : fallback;
}

GS::UniString FillFromPart(const GS::UniString& part)
{
    const GS::UniString lower = part.ToLowerCase();
    // The order of the tests matters: "nbs" and "ns" both contain an "s" and would end as a plain
    // space if that test came first. Text with none of these codes is itself the fill, in lower
    // case.
    if (lower.Contains("nbs")) return GS::UniString(u"\u2007");
    if (lower.Contains("ns")) return GS::UniString(u"\u202F");
    if (lower.Contains("s")) return " ";
    return lower;
}

// A fill that measures nothing would leave every count below infinite.
double MeasureFill(const ColumnFormat& format, GS::UniString& fill)
{
    double width = Measure(format, fill);
    if (width >= 0.001 && !nearly_equal(width, 0.0)) return width;
    // The caller's fill is replaced as well, so that the text later built from it matches the
    // width returned. If even a space measures under 0.001, 0.5 is used as the divisor.
    fill = " ";
    width = Measure(format, fill);
    return width < 0.001 ? 0.5 : width;
}

GS::UniString CellName(const GS::UniString& text, const ColumnFormat& format)
{
    GS::UniString name = text;
    name.Trim();
    name.ReplaceAll("  ", " ");
    name.DeleteAll(GS::UniString("0&#& "));
    // Comes last because the steps above look for plain spaces, which are gone once fill 1 has
    // taken their place.
    name.ReplaceAll(" ", format.fill1);
    return name;
}

// The area right-aligned in the area column by copies of fill 2.
GS::UniString CellArea(double area, const ColumnFormat& format)
{
    GS::UniString text = GS::UniString::Printf("%.2f", area);
    const double w2 = format.areaWidth;
    const double fw2 = format.fill2Width;
    double g = Measure(format, text);
    // A number already as wide as the column gets no padding.
    if (g < w2) {
        Int32 k = DoubleToInt32((w2 - g) / fw2, FunctionText, "число пробелов");
        // The count stands only if that many fills meet the gap within 0.01; otherwise one is
        // taken off. For a gap of 12 and a fill of 2, six fit exactly; for a fill of 5, a count of
        // 2 would be off by 2 and drop to 1.
        if (std::fabs(k * fw2 - w2 + g) > 0.01) --k;
        // A single fill is not added; padding starts at two.
        if (k > 1) text = Copies(format.fill2, k) + text;
        g = Measure(format, text);
        if (g - w2 > 0.1) text = format.fill2 + text;
    }
    // The closing space matches the one at the end of rowSeparator and areaFiller, so the lines of
    // a table end alike.
    return text + " ";
}

const ParamDict* ZoneValues(const ParamDictByElement& readDict, const API_Guid& zoneGuid)
{
    return readDict.GetPtr(zoneGuid);
}

// Each distinct part of a ";" list gets the whole area.
void AddLayerText(FinishAreaTable& table, Int32 typeOtd, const GS::UniString& text, double area)
{
    if (!text.Contains(";")) {
        FinishAreaTable_Add(table, typeOtd, text, area);
        return;
    }
    // With "plaster;paint" and an area of 12 both materials get 12, so the rows of a table can add
    // up to more than the surface.
    GS::Array<GS::UniString> parts;
    SortTextParts(text, ";", parts);
    for (const GS::UniString& part : parts) FinishAreaTable_Add(table, typeOtd, part, area);
}

// Walls need both flags, while slabs are judged by `enabled` alone.
bool CountsAsWall(const OtdWall& wall) { return wall.valid && wall.enabled; }

bool IsReveal(TypeOtd type)
{
    return type == TypeOtd_RevealMain || type == TypeOtd_RevealUp || type == TypeOtd_RevealDown;
}

// Types that share a key share a table: ceiling beams go with the ceiling and wall beams with the
// main wall. The order counts, because ZoneResult_Write parses layouts for the first seven entries
// only; a type added behind them gets the default layout unless its key was parsed through another
// entry.
TypeKeyList RoomKeys(const OtdRoom& room)
{
    const auto& m = room.materials;
    return {{TypeOtd_WallUp, m[Material_Up].resultKey},
            {TypeOtd_WallMain, m[Material_Main].resultKey},
            {TypeOtd_WallDown, m[Material_Down].resultKey},
            {TypeOtd_Column, m[Material_Column].resultKey},
            {TypeOtd_RevealMain, m[Material_Reveals].resultKey},
            {TypeOtd_Floor, m[Material_Floor].resultKey},
            {TypeOtd_Ceil, m[Material_Ceil].resultKey},
            {TypeOtd_Skirting, m[Material_FloorSkirting].resultKey},
            {TypeOtd_Cornice, m[Material_CeilCornice].resultKey},
            {TypeOtd_CeilBeam, m[Material_Ceil].resultKey},
            {TypeOtd_WallBeam, m[Material_Main].resultKey}};
}

// Holds seven types, so the loop in ZoneResult_Write covers the list to its end.
TypeKeyList ByTypeKeys(const OtdRoom& room)
{
    const auto& m = room.materials;
    return {{TypeOtd_WallUp, m[Material_Up].resultByTypeKey},
            {TypeOtd_WallMain, m[Material_Main].resultByTypeKey},
            {TypeOtd_WallDown, m[Material_Down].resultByTypeKey},
            {TypeOtd_Column, m[Material_Column].resultByTypeKey},
            {TypeOtd_RevealMain, m[Material_Reveals].resultByTypeKey},
            {TypeOtd_Floor, m[Material_Floor].resultByTypeKey},
            {TypeOtd_Ceil, m[Material_Ceil].resultByTypeKey}};
}

// The names of the missing result properties, as the report lists them.
GS::UniString MissingResultProperties(const OtdRoom& room)
{
    const struct {
        Int32 slot;
        const char* name;
    } required[] = {{Material_Main, "'quill_mark_fin_main_result' "},
                    {Material_Down, "'quill_mark_fin_down_result' "},
                    {Material_Column, "'quill_mark_fin_column_result' "},
                    {Material_Ceil, "'quill_mark_fin_ceil_result' "}};
    GS::UniString missing;
    for (const auto& r : required) {
        const FinishMaterial& material = room.materials[r.slot];
        // One of the two keys is enough; a slot counts as missing only when both the room's and
        // the by-type property are absent.
        if (material.resultKey.IsEmpty() && material.resultByTypeKey.IsEmpty()) missing += r.name;
    }
    return missing;
}

}  // namespace

// ---- the run's calls ----

void ZoneResult_Write(const OtdRoom& room, const ParamDictByElement& readDict, ZoneResultContext& context)
{
    if (!room.createElements || !room.collected) return;
    const ParamDict* zoneValues = ZoneValues(readDict, room.zoneGuid);
    // Without values read from the zone there is nothing to copy a property from, so the zone gets
    // neither totals nor tables.
    if (zoneValues == nullptr) return;
    // Runs before the test for the table properties, so the totals are queued even if the tables
    // are not.
    ZoneResult_WriteTotals(room, *zoneValues, context);

    const GS::UniString missing = MissingResultProperties(room);
    if (!missing.IsEmpty()) {
        report_error("RoomBook",
                     "Properties for recording finish layers to the Zone were not found.\n"
                     "Recording will not be performed. Missing " +
                         missing,
                     NoError, room.zoneGuid);
        // Leaving here also keeps the room out of the by-type sums and its zone out of the by-type
        // tables.
        return;
    }
    const TypeKeyList roomKeys = RoomKeys(room);
    for (const TypeKeyList& keys : {roomKeys, ByTypeKeys(room)}) {
        // The room's keys past the seventh repeat earlier ones or are never filled.
        for (UIndex i = 0; i < keys.GetSize() && i < 7; ++i) {
            const GS::UniString& key = keys[i].second;
            // A layout is parsed once for each key and then serves all zones, so the first zone
            // that holds the property decides it.
            if (key.IsEmpty() || context.formats.ContainsKey(key)) continue;
            const ParamValue* value = zoneValues->GetPtr(key);
            if (value != nullptr) ColumnFormat_Parse(DefinitionOf(*value).description, key, context.formats);
        }
    }
    // Has to follow the parsing above, as the tables look up their layouts in context.formats.
    ZoneResult_WriteRoomTables(room, readDict, context);
    context.zones.Push(room.zoneGuid);
}

void ZoneResult_WriteByType(const GS::HashTable<API_Guid, OtdRoom>& rooms, const ParamDictByElement& readDict,
                            ZoneResultContext& context)
{
    for (const API_Guid& zoneGuid : context.zones) {
        const OtdRoom* room = rooms.GetPtr(zoneGuid);
        if (room == nullptr) continue;
        const FinishAreaTable* sums = context.byType.GetPtr(room->wallType);
        // Zones of one wall type get the same sums, taken over all rooms of that type that were
        // written.
        if (sums == nullptr) continue;
        ZoneResult_WriteTable(context.formats, zoneGuid, context.queue, readDict, *sums, ByTypeKeys(*room));
    }
}

// ---- totals ----

void ZoneResult_WriteTotals(const OtdRoom& room, const ParamDict& zoneValues, ZoneResultContext& context)
{
    double skirting = 0.0;
    double cornice = 0.0;
    for (const OtdSlab& slab : room.slabs) {
        if (!slab.enabled) continue;
        // The slab's edge length means skirting on a floor and cornice on a ceiling; other slab
        // types add to neither total.
        if (slab.draw.typeOtd == TypeOtd_Floor) skirting += slab.skirtingLength;
        if (slab.draw.typeOtd == TypeOtd_Ceil) cornice += slab.skirtingLength;
    }
    double reveals = 0.0;
    for (const OtdWall& wall : room.walls)
        if (CountsAsWall(wall) && IsReveal(wall.draw.typeOtd)) reveals += OtdWall_Area(wall);
    ZoneResult_QueueTotal(room.zoneGuid, zoneValues, room.skirtingLengthKey, skirting, context.queue);
    ZoneResult_QueueTotal(room.zoneGuid, zoneValues, room.corniceLengthKey, cornice, context.queue);
    ZoneResult_QueueTotal(room.zoneGuid, zoneValues, room.revealAreaKey, reveals, context.queue);
}

void ZoneResult_QueueTotal(const API_Guid& zoneGuid, const ParamDict& zoneValues, const GS::UniString& key,
                           double value, ParamDictByElement& queue)
{
    // An empty key or a property the zone does not hold means that this total is not wanted, and
    // nothing is queued.
    if (key.IsEmpty()) return;
    const ParamValue* held = zoneValues.GetPtr(key);
    if (held == nullptr) return;
    // Starting from the value held keeps the other fields of the property as read. Unlike the
    // tables, a total is queued even when it has not changed.
    ParamValue total = *held;
    ConvertDoubleToParamValue(total, total.name, value);
    total.fromGuid = zoneGuid;
    AddParamValue2ParamDictByElement(zoneGuid, total, queue);
}

// ---- areas ----

FinishAreaTable ZoneResult_CollectAreas(const OtdRoom& room)
{
    FinishAreaTable table;
    for (const OtdWall& wall : room.walls) {
        if (!CountsAsWall(wall)) continue;
        const double area = OtdWall_Area(wall);
        // Layers cover the same surface, so each is entered with the wall's full area.
        for (const ParamValueComposite& layer : wall.layers) AddLayerText(table, wall.draw.typeOtd, layer.text, area);
    }
    for (const OtdSlab& slab : room.slabs) {
        if (!slab.enabled) continue;
        // On a mesh the plan area is stretched to the slope: slopes of 1 and 0 give a factor of
        // about 1.414. OtdSlab_ResultArea uses the same formula, and the two have to stay alike
        // for records and tables to agree.
        const double factor = slab.draw.baseType == API_MeshID
                                  ? std::sqrt(1.0 + slab.slopeX * slab.slopeX + slab.slopeY * slab.slopeY)
                                  : 1.0;
        const double area = Geometry::GetArea(slab.polygon) * factor;
        for (const ParamValueComposite& layer : slab.layers) AddLayerText(table, slab.draw.typeOtd, layer.text, area);
        // Lengths share the table with areas; under the skirting and cornice types the number is a
        // length. Slabs that are not floors go under cornice, and the slab's text is entered
        // whole, without splitting at ";".
        if (slab.skirtingLength > MinSkirtingLength) {
            const Int32 type = slab.draw.typeOtd == TypeOtd_Floor ? TypeOtd_Skirting : TypeOtd_Cornice;
            FinishAreaTable_Add(table, type, slab.text, slab.skirtingLength);
        }
    }
    return table;
}

void FinishAreaTable_Add(FinishAreaTable& table, Int32 typeOtd, const GS::UniString& text, double area)
{
    // Written as a negated comparison so that NaN is refused too. The test stands before the
    // lookup, which would otherwise leave an empty entry for the type.
    if (!(area >= MinArea) || text.Contains("----")) return;
    MaterialAreas& materials = table[typeOtd];
    if (double* existing = materials.GetPtr(text)) {
        *existing += area;
        return;
    }
    materials.Add(text, area);
}

MaterialAreas FinishAreaTable_MergeTypes(const FinishAreaTable& table, const GS::Array<Int32>& types)
{
    MaterialAreas merged;
    for (const Int32 type : types) {
        const MaterialAreas* materials = table.GetPtr(type);
        if (materials == nullptr) continue;
        // A material found under several types becomes one sum: 10 on the ceiling and 2 on its
        // beams give 12.
        for (const auto& entry : *materials) merged[entry.key] += entry.value;
    }
    return merged;
}

// ---- tables ----

void ZoneResult_WriteRoomTables(const OtdRoom& room, const ParamDictByElement& readDict, ZoneResultContext& context)
{
    const FinishAreaTable areas = ZoneResult_CollectAreas(room);
    ZoneResult_WriteTable(context.formats, room.zoneGuid, context.queue, readDict, areas, RoomKeys(room));
    FinishAreaTable* sums = context.byType.GetPtr(room.wallType);
    if (sums == nullptr) {
        // The first room of a wall type supplies the starting sums as a copy of its own table;
        // later rooms are added to it.
        context.byType.Add(room.wallType, areas);
        return;
    }
    for (const auto& type : areas)
        for (const auto& material : type.value) FinishAreaTable_Add(*sums, type.key, material.key, material.value);
}

void ZoneResult_WriteTable(const ColumnFormatTable& formats, const API_Guid& zoneGuid, ParamDictByElement& queue,
                           const ParamDictByElement& readDict, const FinishAreaTable& areas, const TypeKeyList& keys)
{
    const ParamDict* zoneValues = ZoneValues(readDict, zoneGuid);
    if (zoneValues == nullptr) return;
    GS::HashTable<GS::UniString, GS::Array<Int32>> typesByKey;
    for (const auto& entry : keys) {
        const GS::UniString& key = entry.second;
        // Groups the types by property, so that a property named for several types is written
        // once, with their areas merged. Properties the zone does not hold are left out.
        if (!key.IsEmpty() && zoneValues->ContainsKey(key)) typesByKey[key].Push(entry.first);
    }

    for (const auto& entry : typesByKey) {
        const MaterialAreas materials = FinishAreaTable_MergeTypes(areas, entry.value);
        GS::UniString text;
        if (!materials.IsEmpty()) {
            const ColumnFormat* format = formats.GetPtr(entry.key);
            const ColumnFormat layout = format != nullptr ? *format : ColumnFormat();
            text = ColumnFormat_TableText(layout, MaterialAreas_Order(materials));
        }
        // A dash replaces the old table when there is nothing to list, so a finish that was
        // removed does not linger in the property.
        if (text.IsEmpty()) text = "-";
        ParamValue value = zoneValues->Get(entry.key);
        // Text equal to what the zone holds is not queued, which spares a needless change.
        if (value.val.uniStringValue == text) continue;
        const ParamDict* queued = queue.GetPtr(zoneGuid);
        // The first value queued for a zone and property stays. If a room key and a by-type key
        // name the same property, the room's table wins, as it is queued earlier.
        if (queued != nullptr && queued->ContainsKey(entry.key)) continue;
        value.val.uniStringValue = text;
        value.isValid = true;
        value.fromGuid = zoneGuid;
        AddParamValue2ParamDictByElement(zoneGuid, value, queue);
    }
}

// ---- layout ----

void ColumnFormat_Parse(const GS::UniString& description, const GS::UniString& key, ColumnFormatTable& formats)
{
    ColumnFormat format;
    // Stands only when the description carries no layout; a layout that leaves out the font gets
    // Arial.
    GS::UniString fontName = "GOST 2.304 type A";
    const UIndex open = description.FindFirst(u'{');
    const UIndex close = open == GS::MaxUIndex ? GS::MaxUIndex : description.FindFirst(u'}', open);
    if (close != GS::MaxUIndex && description.Contains(u';')) {
        GS::Array<GS::UniString> parts;
        // The parts are material width, area width, font size, font, fill 1 and fill 2.
        // "{60;15;3;Arial;s;ns}" gives the widths 60 and 15, size 3, a plain space as fill 1 and a
        // narrow no-break space as fill 2.
        SplitText(description.GetSubstring(open + 1, close - open - 1), ";", parts, false);
        fontName = "Arial";
        format.materialWidth = PartNumber(parts, 0, 50.0);
        format.areaWidth = PartNumber(parts, 1, 20.0);
        format.fontSize = PartNumber(parts, 2, 2.5);
        if (parts.GetSize() > 3) fontName = parts[3];
        if (parts.GetSize() > 4) format.fill1 = FillFromPart(parts[4]);
        if (parts.GetSize() > 5) format.fill2 = FillFromPart(parts[5]);
    }
    format.fontIndex = GetFontIndexByName(fontName);
    if (format.fontIndex == 1) format.fontIndex = GetFontIndexByName("Arial");

    // Measured only once the font and size are final, since all later widths and counts rest on
    // these two.
    format.fill1Width = MeasureFill(format, format.fill1);
    format.fill2Width = MeasureFill(format, format.fill2);
    const double fw2 = format.fill2Width;

    Int32 fills = DoubleToInt32(format.areaWidth / fw2, FunctionText, "число пробелов по ширине");
    // Takes one fill off only when the count misses the width by more than a whole fill.
    if (fw2 < std::fabs(fills * fw2 - format.areaWidth)) --fills;
    format.areaFiller = Copies(format.fill2, fills);
    // The width asked for gives way to what the filler really measures, so padded numbers and
    // empty area cells line up.
    format.areaWidth = Measure(format, format.areaFiller);

    const double dash = Measure(format, "-");
    Int32 dashes = 0;
    // A dash without width would make the division below meaningless; the separator then has no
    // dashes.
    if (dash > 0.0) {
        dashes = DoubleToInt32((format.areaWidth + format.materialWidth) / dash, FunctionText,
                               "число разделителей по ширине");
        if (fw2 < std::fabs(dashes * dash - format.materialWidth - format.areaWidth)) --dashes;
    }
    format.rowSeparator = Copies("-", dashes);
    // The material column takes what the dashes leave beside the area column, so both columns
    // together are as wide as the separator. With widths 50 and 20 and a dash of 3, 23 dashes
    // measure 69 and the material column becomes 49.
    format.materialWidth = Measure(format, format.rowSeparator) - format.areaWidth;

    // Added after measuring, so the column widths do not include these spaces.
    format.rowSeparator += " ";
    format.areaFiller += " ";
    formats.Put(key, format);
}

GS::Array<MaterialRow> MaterialAreas_Order(const MaterialAreas& materials)
{
    struct Entry {
        std::string bytes;
        GS::UniString text;
        double area;
    };
    std::vector<Entry> entries;
    entries.reserve(materials.GetSize());
    for (const auto& material : materials) {
        const GS::UniString& text = material.key;
        // The comparison works on bytes, so each text is converted once here and not again at
        // every comparison.
        entries.push_back({text.ToCStr(0, text.GetLength(), DefaultCharCode()).Get(), text, material.value});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return NaturalCompareBytes(a.bytes.c_str(), b.bytes.c_str()) < 0;
    });
    GS::Array<MaterialRow> rows;
    for (UIndex i = 0; i < entries.size(); ++i) {
        // Sorting has put equal names side by side, so looking at the previous entry is enough.
        // Equal means equal to the comparison: "Paint 07" and "Paint 7" become one row.
        const bool sameAsLast =
            i > 0 && NaturalCompareBytes(entries[i - 1].bytes.c_str(), entries[i].bytes.c_str()) == 0;
        if (!sameAsLast) {
            rows.Push(MaterialRow(entries[i].text, entries[i].area));
            continue;
        }
        MaterialRow& row = rows[rows.GetSize() - 1];
        // The merged row shows the last of the equal texts and the sum of their areas.
        row.first = entries[i].text;
        row.second += entries[i].area;
    }
    return rows;
}

GS::UniString ColumnFormat_TableText(const ColumnFormat& format, const GS::Array<MaterialRow>& rows)
{
    GS::UniString table;
    for (const MaterialRow& row : rows) {
        GS::UniString name = CellName(row.first, format);
        if (name.GetLength() > MaxTableNameCharacters) name.SetLength(MaxTableNameCharacters);
        const GS::UniString area = CellArea(row.second, format);
        // The separator belongs to the row that follows it, so none is left dangling when the
        // table ends early.
        GS::UniString text = table.IsEmpty() ? GS::UniString() : format.rowSeparator;
        const GS::Array<GS::UniString> lines =
            DelimTextLine(format.fontIndex, format.fontSize, format.materialWidth, name, format.fill1, format.fill2);
        for (UIndex i = 0; i < lines.GetSize(); ++i) {
            text += lines[i];
            // The area stands beside the last line of a wrapped name; a name of three lines gets
            // the filler twice and then the number.
            text += i + 1 == lines.GetSize() ? area : format.areaFiller;
        }
        // A row is added whole or not at all, and the first one that does not fit ends the table,
        // even if a later one were short enough.
        if (table.GetLength() + text.GetLength() > MaxTableTextCharacters) break;
        table += text;
    }
    return table;
}

// Negative, zero or positive as in strcmp, but digit runs compare as numbers: "Tile 2" comes
// before "Tile 10". MaterialAreas_Order both sorts and merges by this result, so a change here
// also changes which rows become one.
int NaturalCompareBytes(const char* a, const char* b)
{
    for (;;) {
        // A text that is the beginning of the other comes first.
        if (*a == '\0') return *b != '\0' ? -1 : 0;
        if (*b == '\0') return 1;
        const bool aDigit = IsDigit(*a);
        const bool bDigit = IsDigit(*b);
        if (aDigit && bDigit) {
            const int result = CompareDigitRuns(a, b);
            if (result != 0) return result;
            // CompareDigitRuns has already moved both pointers past the runs, so they must not be
            // advanced again.
            continue;
        }
        // Digits come before all other characters, whatever their byte values.
        if (aDigit) return -1;
        if (bDigit) return 1;
        // The casts fix the order on platforms where plain char is unsigned: bytes from 128 up
        // count as negative and sort before ASCII letters.
        if (*a != *b) return static_cast<signed char>(*a) - static_cast<signed char>(*b);
        ++a;
        ++b;
    }
}

}  // namespace Roombook
