/*
 * Builds synthetic projects as JSON text and loads them into the host, so a benchmark can choose
 * the project's size. Two families live here: sync projects, whose text comes from SyncProjectText
 * while their rule targets and source names are listed here, and finish projects, written as a
 * fixed header followed by a grid of rooms. Text building is separate from loading, so a benchmark
 * can build the text once and pass it to LoadFresh whenever it needs a clean start.
 */
#include "BenchProjects.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include <benchmark/benchmark.h>

#include "API/ElementFilter.hpp"
#include "API/Elements.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "PropertyCache.hpp"

namespace Bench {

namespace {

// Rules common to every kind, then three per kind: GDL parameters where the element has them,
// property copies (one of them chained) on walls.
const std::vector<SyncRuleTarget> CommonTargets = {
    {"Mark copy", SyncSource::Property, "Mark"},
    {"Width copy", SyncSource::Property, "Width"},
    {"Note copy", SyncSource::Property, "Note"},
    {"Element ID", SyncSource::Id, ""},
    {"Class", SyncSource::Class, ""},
    {"Width x2", SyncSource::TwiceWidth, ""},
    {"Area", SyncSource::WidthTimesHeight, ""},
};
const std::vector<SyncRuleTarget> GdlTargets = {
    {"Frame width", SyncSource::Gdl, "frame_w"},
    {"Frame height", SyncSource::Gdl, "frame_h"},
    {"Code", SyncSource::Gdl, "code"},
};
// Plan ID is the chained copy: it reads Element ID, which is itself a target in the common rules.
const std::vector<SyncRuleTarget> WallTargets = {
    {"Height copy", SyncSource::Property, "Height"},
    {"Plan mark", SyncSource::Property, "Mark"},
    {"Plan ID", SyncSource::Property, "Element ID"},
};

std::vector<SyncRuleTarget> Joined(const std::vector<SyncRuleTarget>& kindTargets)
{
    std::vector<SyncRuleTarget> all = CommonTargets;
    all.insert(all.end(), kindTargets.begin(), kindTargets.end());
    return all;
}

GS::Array<API_Guid> ElementsOfType(API_ElemTypeID type)
{
    GS::Array<API_Guid> list;
    ACAPI_Element_GetElemList(API_ElemType(type), &list);
    return list;
}

}  // namespace

// Both lists hold ten targets, seven common and three of the kind; windows, objects and zones
// share one. They are joined on the first call from the vectors above, so that call belongs after
// static initialisation. The returned reference stays valid for the rest of the run.
const std::vector<SyncRuleTarget>& SyncRuleTargets(SyncKind kind)
{
    static const std::vector<SyncRuleTarget> wall = Joined(WallTargets);
    static const std::vector<SyncRuleTarget> other = Joined(GdlTargets);
    return kind == SyncKind::Wall ? wall : other;
}

// Not simply the sources of the rules above: Sync_flag is in none of them, and Element ID, which a
// wall rule reads, is not listed here.
const std::vector<const char*>& SyncSourceProperties()
{
    static const std::vector<const char*> names = {"Sync_flag", "Mark", "Note", "Width", "Height"};
    return names;
}

// The same names GdlTargets reads, so the two lists have to change together.
const std::vector<const char*>& SyncGdlParameters()
{
    static const std::vector<const char*> names = {"frame_w", "frame_h", "code"};
    return names;
}

const char* SyncClassificationSystem() { return "Bench classes"; }

bool LoadSyncProject(const SyncProjectShape& shape, std::string* error)
{
    return Host::LoadProjectText(SyncProjectText(shape), "sync-bench.json", error);
}

// Lists what the currently loaded project holds, so a project has to be loaded first.
GS::Array<API_Guid> SyncElements(SyncKind kind)
{
    switch (kind) {
        case SyncKind::Wall: return ElementsOfType(API_WallID);
        case SyncKind::Window: return ElementsOfType(API_WindowID);
        case SyncKind::Object: return ElementsOfType(API_ObjectID);
        case SyncKind::Zone: return ElementsOfType(API_ZoneID);
    }
    // Reached only by a value outside the four kinds. The switch has no default, which lets the
    // compiler warn when a new kind is not handled.
    return {};
}

}  // namespace Bench

namespace Bench {

namespace {

// The attribute makes the compiler check the arguments against the format, as it does for printf.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs, not what it stored. From 1024 up, the
    // buffer holds 1023 characters and a terminator, and only those are appended. Each call must
    // therefore format to less than 1024 characters, or the JSON is cut; this is why a room is
    // written in several pieces.
    out.append(buffer, n < static_cast<int>(sizeof(buffer)) ? n : sizeof(buffer) - 1);
}

constexpr double RoomX = 4.0;
constexpr double RoomY = 3.0;
constexpr double Wall = 0.2;

// Ends inside the open elements array, which FinishProjectText fills and closes. The surface
// names, the ROOM class and the property names are repeated in AppendRoom, so a rename here must
// be made there too.
const char* const FinishHeader = R"({"stories": [{"index": 0, "name": "Ground"}],
  "layers": [{"name": "Walls"}, {"name": "Finish"}],
  "attributes": {"surfaces": [{"index": 1, "name": "Plaster 0"}, {"index": 2, "name": "Plaster 1"},
                              {"index": 3, "name": "Plaster 2"}, {"index": 4, "name": "Paint"}]},
  "library": {"parts": [{"name": "Finish window"}]},
  "layerCombinations": ["All", "Bench qlmrk_fin"],
  "currentLayerCombination": 1,
  "classifications": [
    {"name": "Finishes", "items": [
      {"id": "FIN", "description": "quill_mark_fin_class"},
      {"id": "WALLS", "description": "quill_mark_fin_walls"},
      {"id": "CEILS", "description": "quill_mark_fin_ceils"},
      {"id": "FLOORS", "description": "quill_mark_fin_floors"}]},
    {"name": "Rooms", "items": [{"id": "ROOM"}]}],
  "propertyGroups": [
    {"name": "Links", "properties": [
      {"name": "Zone", "description": "Sync_GUID zone", "availableFor": ["FIN", "WALLS", "CEILS", "FLOORS"]},
      {"name": "Base", "description": "Sync_GUID base element", "availableFor": ["FIN", "WALLS", "CEILS", "FLOORS"]}]},
    {"name": "Finish", "properties": [
      {"name": "Floor", "description": "quill_mark_fin_type_floor", "availableFor": ["ROOM"]},
      {"name": "Skirting", "description": "quill_mark_fin_type_floor_skirting", "availableFor": ["ROOM"]},
      {"name": "Ceiling", "description": "quill_mark_fin_type_ceil", "availableFor": ["ROOM"]},
      {"name": "Main", "description": "quill_mark_fin_main_material", "availableFor": ["ROOM"]},
      {"name": "Ceiling material", "description": "quill_mark_fin_ceil_material", "availableFor": ["ROOM"]},
      {"name": "Create", "type": "boolean", "default": true, "description": "quill_mark_fin_create_elements",
       "availableFor": ["ROOM"]},
      {"name": "Main result", "description": "quill_mark_fin_main_result", "availableFor": ["ROOM"]},
      {"name": "Main by type", "description": "quill_mark_fin_main_result_bytype", "availableFor": ["ROOM"]},
      {"name": "Reveal result", "description": "quill_mark_fin_reveal_result", "availableFor": ["ROOM"]},
      {"name": "Ceiling result", "description": "quill_mark_fin_ceil_result", "availableFor": ["ROOM"]},
      {"name": "Reveal area", "type": "real", "description": "quill_mark_fin_area_reveal", "availableFor": ["ROOM"]},
      {"name": "Skirting length", "type": "real", "description": "quill_mark_fin_length_skirting",
       "availableFor": ["ROOM"]}]}],
  "favorites": [
    {"name": "qlmrk wall", "type": "Wall", "layer": "Finish", "classification": {"Finishes": "WALLS"},
     "construction": {"thickness": 0.02}},
    {"name": "qlmrk floor", "type": "Slab", "layer": "Finish", "classification": {"Finishes": "FLOORS"},
     "construction": {"thickness": 0.02}},
    {"name": "qlmrk ceil", "type": "Slab", "layer": "Finish", "classification": {"Finishes": "CEILS"},
     "construction": {"thickness": 0.02}},
    {"name": "qlmrk reveal side", "type": "Wall", "layer": "Finish", "classification": {"Finishes": "WALLS"},
     "construction": {"thickness": 0.02}},
    {"name": "qlmrk reveal up", "type": "Beam", "layer": "Finish", "classification": {"Finishes": "WALLS"},
     "placement": {"anchor": 1}, "segments": [{"construction": {"nominalWidth": 0.2, "nominalHeight": 0.01}}]},
    {"name": "qlmrk window", "type": "Window", "layer": "Finish", "libraryPart": "Finish window"},
    {"name": "qlmrk skirting", "type": "Beam", "layer": "Finish", "classification": {"Finishes": "FLOORS"},
     "segments": [{"construction": {"nominalWidth": 0.01, "nominalHeight": 0.08}}]},
    {"name": "qlmrk floor edge strip", "type": "Beam", "layer": "Finish", "classification": {"Finishes": "FLOORS"},
     "segments": [{"construction": {"nominalWidth": 0.01, "nominalHeight": 0.02}}]}],
  "elements": [
)";

// Takes two opposite corners and writes a single closed outline, anticlockwise when x0 < x1 and y0
// < y1. %g keeps six significant digits, so 4.4 is written as 4.4 without binary rounding noise.
void AppendRectangle(std::string& out, double x0, double y0, double x1, double y1)
{
    Append(out, R"([{"points": [[%g, %g], [%g, %g], [%g, %g], [%g, %g]]}])", x0, y0, x1, y0, x1, y1, x0, y1);
}

// Walls run anticlockwise round the room, each standing outside its edge.
void AppendRoom(std::string& out, int n, double x, double y)
{
    const double xs[4][4] = {{x, y, x + RoomX, y},
                             {x + RoomX, y, x + RoomX, y + RoomY},
                             {x + RoomX, y + RoomY, x, y + RoomY},
                             {x, y + RoomY, x, y}};
    // Same order as the rows of xs: the first edge, at the lowest y, is S. Room 2 gets walls W2S,
    // W2E, W2N and W2W, and the owner and encloses entries below refer to those ids.
    const char* const sides = "SENW";
    for (int k = 0; k < 4; ++k)
        Append(out,
               R"({"type": "Wall", "id": "W%d%c", "layer": "Walls", "position": [[%g, %g], [%g, %g]],)"
               R"( "placement": {"height": 3}, "construction": {"thickness": %g}},)"
               "\n",
               n, sides[k], xs[k][0], xs[k][1], xs[k][2], xs[k][3], Wall);
    Append(out, R"({"type": "Door", "id": "D%d", "layer": "Walls", "owner": "W%dS", "location": 1.0,)"
                R"( "placement": {"width": 0.9, "height": 2.1}},)"
                "\n", n, n);
    Append(out, R"({"type": "Window", "id": "O%d", "layer": "Walls", "owner": "W%dN", "location": 1.5,)"
                R"( "placement": {"width": 1.2, "height": 1.4, "lowerHeight": 0.9}},)"
                "\n", n, n);
    Append(out, R"({"type": "Slab", "id": "F%d", "layer": "Walls", "construction": {"thickness": 0.2},)"
                R"( "polygon": )", n);
    AppendRectangle(out, x, y, x + RoomX, y + RoomY);
    Append(out, "},\n" R"({"type": "Slab", "id": "C%d", "layer": "Walls", "level": 2.9,)"
                R"( "construction": {"thickness": 0.2}, "polygon": )", n);
    AppendRectangle(out, x, y, x + RoomX, y + RoomY);
    Append(out, "},\n" R"({"type": "Zone", "id": "Z%d", "layer": "Walls", "zone": {"height": 2.7},)"
                R"( "classification": {"Rooms": "ROOM"}, "polygon": )", n);
    AppendRectangle(out, x, y, x + RoomX, y + RoomY);
    // Opens the first reduction, the full room outline, and leaves its object unclosed for the
    // loop below.
    Append(out, R"(, "encloses": ["W%dS", "W%dE", "W%dN", "W%dW", "F%d", "C%d"], "reductions": [)"
                R"({"type": 1, "polygon": )", n, n, n, n, n, n);
    AppendRectangle(out, x, y, x + RoomX, y + RoomY);
    // One strip per wall, lying outside the room outline. For a room at 0, 0 the south strip runs
    // from 0, -0.2 to 4, 0, and the squares at the four corners are in no strip.
    const double walls[4][4] = {{x, y - Wall, x + RoomX, y},
                                {x + RoomX, y, x + RoomX + Wall, y + RoomY},
                                {x, y + RoomY, x + RoomX, y + RoomY + Wall},
                                {x - Wall, y, x, y + RoomY}};
    for (const auto& w : walls) {
        // Closes the previous reduction before opening the next, so the last strip is closed by
        // the Append after the loop.
        out += R"(}, {"type": 2, "polygon": )";
        AppendRectangle(out, w[0], w[1], w[2], w[3]);
    }
    // The remainder picks one of the three Plaster surfaces in the header, so room 4 gets Plaster
    // 1. The text ends without a comma because the caller places the separators.
    Append(out, R"(}], "properties": {"Finish/Floor": "Floor A", "Finish/Skirting": "Skirting A",)"
                R"( "Finish/Ceiling": "Ceiling A", "Finish/Main": "Plaster %d", "Finish/Ceiling material": "Paint"}})",
           n % 3);
}

}  // namespace

// Each room adds nine elements: four walls, a door, a window, two slabs and a zone. Zero rooms
// give a valid project with an empty elements array.
std::string FinishProjectText(int rooms)
{
    std::string out = FinishHeader;
    // A size estimate that spares repeated reallocation; longer text still grows the string. The
    // cast comes before the multiplication so that it is done in size_t, not int.
    out.reserve(static_cast<size_t>(rooms) * 3200 + out.size() + 16);
    // Rounding up keeps the grid close to square: 10 rooms give 4 columns, and room 5 lands in
    // column 1, row 1, at 4.4, 3.4.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(rooms))));
    for (int n = 0; n < rooms; ++n) {
        if (n > 0) out += ",\n";
        // The pitch leaves two wall thicknesses between rooms, as walls stand outside the outline.
        // The first room's east wall fills x 4.0 to 4.2 and its neighbour's west wall 4.2 to 4.4,
        // so they touch without overlapping.
        AppendRoom(out, n, (n % columns) * (RoomX + 2 * Wall), (n / columns) * (RoomY + 2 * Wall));
    }
    out += "]}\n";
    return out;
}

bool LoadFinishProject(int rooms, std::string* error)
{
    return Host::LoadProjectText(FinishProjectText(rooms), "finish-bench.json", error);
}

// On failure the benchmark is already marked as skipped, so the caller only has to return when
// this gives false.
bool LoadFresh(benchmark::State& state, const std::string& text, const char* fileName)
{
    std::string error;
    if (!Host::LoadProjectText(text, fileName, &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    // The cache outlives a project, so it is replaced by an empty one after the load and before
    // the update, which then starts with nothing from the previous project. The report is cleared
    // last, so it does not carry messages from this setup into the run.
    PropertyCache::Instance() = PropertyCache();
    UpdatePropertyCache();
    Host::ClearReport();
    return true;
}

}  // namespace Bench
