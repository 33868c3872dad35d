/*
 * Builds project files as JSON text by appending pieces to one string, from element counts and,
 * for the richer project, a seed. ProjectText writes the layers, property definitions,
 * classifications and library, and then AppendElements adds the elements kind by kind. A null Dice
 * selects the plain project; otherwise one Dice goes by reference through the functions that fill
 * an ElementExtras before the element's text is written. Each roll moves that shared state on, so
 * adding, dropping or reordering rolls changes what is generated afterwards. Commas are placed by
 * hand, so the pieces must keep their order.
 */
#include "GeneratedProjects.hpp"

#include <cstdarg>
#include <cstdio>

namespace GeneratedProjects {

namespace {

// The strings are pasted into the project text without any escaping. An unused field must be ""
// and not null, because AppendDefinition reads its first character.
struct Definition {
    const char* name;
    const char* type;     // project-file value type
    const char* measure;  // "" for none
    const char* description;   // as it stands in the JSON text, escapes included
    const char* availableFor;  // JSON array of item ids, "" for every element
    const char* defaultValue;  // JSON value, "" for none
};

// These are item ids of "Bench classes", not element types. A loose object has GDL parameters too,
// but it is classed "Loose" and so is not covered by this list.
const char* const GdlKinds = R"(["Window", "Object", "Zone"])";
const char* const FlaggedKinds = R"(["Wall", "Window", "Object", "Zone"])";

const std::vector<Definition>& BenchDefinitions()
{
    // Built on the first call and shared afterwards. The definitions reach the project file in
    // this order, ahead of those from AllKindsDefinitions.
    static const std::vector<Definition> definitions = {
        {"Sync_flag", "boolean", "", "Sync_flag", "", "true"},
        {"Mark", "text", "", "", "", ""},
        {"Note", "text", "", "", "", ""},
        {"Width", "real", "length", "", "", ""},
        {"Height", "real", "length", "", "", ""},
        {"Mark copy", "text", "", "Sync_from{Property:Bench/Mark}", "", ""},
        {"Width copy", "real", "length", "Sync_from{Property:Bench/Width}", "", ""},
        {"Note copy", "text", "", "Sync_from{Property:Bench/Note}", "", ""},
        {"Element ID", "text", "", "Sync_from{ID}", "", ""},
        {"Class", "text", "", "Sync_from{Class:Bench classes}", "", ""},
        {"Width x2", "real", "length", "Sync_from{Width; <{@property:bench/width}*2>.1mm}", "", ""},
        {"Area", "real", "area", "Sync_from{Area; <{@property:bench/width}*{@property:bench/height}>.2m}", "", ""},
        {"Frame width", "real", "length", "Sync_from{frame_w}", GdlKinds, ""},
        {"Frame height", "real", "length", "Sync_from{frame_h}", GdlKinds, ""},
        {"Code", "text", "", "Sync_from{code}", GdlKinds, ""},
        {"Height copy", "real", "length", "Sync_from{Property:Bench/Height}", R"(["Wall"])", ""},
        {"Plan mark", "text", "", "Sync_from{Property:Bench/Mark}", R"(["Wall"])", ""},
        {"Plan ID", "text", "", "Sync_from{Property:Bench/Element ID}", R"(["Wall"])", ""},
    };
    return definitions;
}

// Chains are listed once with the rule reading the later link first, once in reading order.
// Walls push into their windows and zones into what they enclose; windows and zones read their
// first related element; objects read and write the wall they link to.
const std::vector<Definition>& AllKindsDefinitions()
{
    // The raw literals with \" keep their backslash, because the description is pasted between
    // JSON quotes and the inner quotes must arrive there escaped.
    static const std::vector<Definition> definitions = {
        {"Correct", "boolean", "", "Sync_correct_flag", R"(["Loose"])", ""},
        {"Layer name", "text", "", "Sync_to{Attribute:Layer}", "", ""},
        {"Group", "text", "", "Sync_to{Class:Bench groups}", "", ""},
        {"Group read", "text", "", "Sync_from{Class:Bench groups}", "", ""},
        {"Label", "text", "", "Sync_to{label}", GdlKinds, ""},
        {"Label echo", "text", "", "Sync_from{label}", GdlKinds, ""},
        {"Position", "text", "", "Sync_to{ID}", R"(["Object"])", ""},
        {"Chain 3", "text", "", "Sync_from{Property:Bench/Chain 2}", "", ""},
        {"Chain 2", "text", "", "Sync_from{Property:Bench/Chain 1}", "", ""},
        {"Chain 1", "text", "", "Sync_from{Property:Bench/Note}", "", ""},
        {"Step 1", "text", "", "Sync_from{Property:Bench/Mark}", "", ""},
        {"Step 2", "text", "", "Sync_from{Property:Bench/Step 1}", "", ""},
        {"Step 3", "text", "", "Sync_from{Property:Bench/Step 2}", "", ""},
        {"Width x4", "real", "length", "Sync_from{Width x4; <{@property:bench/width x2}*2>.1mm}", "", ""},
        {"X", "real", "length", "Sync_from{Coord:symb_pos_x}", R"(["Object", "Loose"])", ""},
        {"Move to", "real", "length", "Sync_to{Coord:symb_pos_x}", R"(["Object", "Loose"])", ""},
        {"Start x", "real", "length", "Sync_from{Coord:symb_pos_sx}", R"(["Wall"])", ""},
        {"Table code", "text", "", R"(Sync_from{File:lookup;\"bench_codes\",3,@property:bench/note,1})", "", ""},
        {"Table code by kind", "text", "",
         R"(Sync_from{File:lookup;\"bench_codes\",3,@property:bench/note,1,@property:bench/class,2})", "", ""},
        {"Host mark out", "text", "", "Sync_from{Property:Bench/Mark} Sync_to_sub{Property:Bench/Host mark}",
         R"(["Wall"])", ""},
        {"Host mark", "text", "", "", R"(["Window"])", ""},
        {"Host tag", "text", "", "Sync_from{Property:Bench/Host mark}", R"(["Window"])", ""},
        {"First opening", "text", "", "Sync_from_sub{Property:Bench/Mark copy}", R"(["Wall"])", ""},
        {"Room", "text", "", "Sync_from_sub{Property:Bench/Mark}", R"(["Window"])", ""},
        {"Zone out", "text", "", "Sync_from{Property:Bench/Mark} Sync_to_sub{Property:Bench/In zone}",
         R"(["Zone"])", ""},
        {"In zone", "text", "", "", R"(["Object"])", ""},
        {"In zone tag", "text", "", "Sync_from{Property:Bench/In zone}", R"(["Object"])", ""},
        {"First inside", "text", "", "Sync_from_sub{Property:Bench/Mark copy}", R"(["Zone"])", ""},
        {"Parent", "text", "", "Sync_GUID", R"(["Object"])", ""},
        {"Parent mark", "text", "", "Sync_from_GUID{Property:Bench/Parent; Property:Bench/Mark}", R"(["Object"])",
         ""},
        {"To parent", "text", "",
         "Sync_from{Property:Bench/Note} Sync_to_GUID{Property:Bench/Parent; Property:Bench/Child note}",
         R"(["Object"])", ""},
        {"Child note", "text", "", "", R"(["Wall"])", ""},
        {"Project note", "text", "", "Sync_to{Info:Note}", R"(["Wall"])", ""},
        {"Project", "text", "", "Sync_from{Info:Project Name}", R"(["Zone"])", ""},
        {"Note echo", "text", "", "Sync_from{Info:Note}", R"(["Zone"])", ""},
    };
    return definitions;
}

// Declared apart from the definition because GCC does not accept the attribute on a function
// definition. It lets the compiler check the arguments against the format.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    // One call adds at most 511 characters and cuts the rest silently. A definition's name, type
    // and description go through a single call, so together with the JSON around them they must
    // fit; the collected extras are added with +=, which has no such limit.
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, not what it stored: for a text of
    // 600 characters n is 600, and the 511 characters before the terminator are appended.
    out.append(buffer, n < static_cast<int>(sizeof(buffer)) ? n : sizeof(buffer) - 1);
}

// The list of kinds comes in as a parameter of its own, so that the caller can replace the one in
// the definition. The measure is put in quotes, while the default and the list are pasted bare
// because they are JSON values already.
void AppendDefinition(std::string& out, const Definition& d, const char* availableFor, bool first)
{
    Append(out, R"(%s{"name": "%s", "type": "%s", "description": "%s")", first ? "" : ",", d.name, d.type,
           d.description);
    if (*d.measure != '\0') Append(out, R"(, "measure": "%s")", d.measure);
    if (*d.defaultValue != '\0') Append(out, R"(, "default": %s)", d.defaultValue);
    if (*availableFor != '\0') Append(out, R"(, "availableFor": %s)", availableFor);
    out += "}";
}

void AppendDefinitions(std::string& out, bool allKinds)
{
    out += R"("propertyGroups": [{"name": "Bench", "properties": [)";
    bool first = true;
    for (const Definition& d : BenchDefinitions()) {
        // Loose elements carry rules but no flag.
        const bool flag = allKinds && d.name == std::string("Sync_flag");
        // Only the all-kinds project narrows the flag to the four flagged kinds; the plain one
        // keeps the empty list of the table, which leaves "availableFor" out.
        AppendDefinition(out, d, flag ? FlaggedKinds : d.availableFor, first);
        first = false;
    }
    // No element of this table is ever the first, since the bench table before it is not empty, so
    // each one takes a leading comma.
    if (allKinds)
        for (const Definition& d : AllKindsDefinitions()) AppendDefinition(out, d, d.availableFor, false);
    out += "]}],";
}

// What the all-kinds project adds to an element: members inside its classification, its
// properties and its GDL parameters, and members of the element itself.
struct ElementExtras {
    // Each of the four strings is either empty or starts with a comma, because it is pasted behind
    // members that are already written. A group, for example, is held as , "Bench groups": "G2".
    std::string classification;
    std::string properties;
    // Reaches the output through AppendGdl alone. Walls do not call that, so text put here for a
    // wall would be lost.
    std::string gdl;
    std::string members;
};

// Writes no comma before or after itself: the caller's text must end in one. The kind given here
// is the classification, which for loose objects differs from the element type.
void AppendSources(std::string& out, const char* kind, const char* idPrefix, int i, const ElementExtras& extras)
{
    Append(out, R"("classification": {"Bench classes": "%s")", kind);
    out += extras.classification;
    // The values repeat with different periods, so neighbouring elements differ without any rolls.
    // Element 45 gets "note 3" (45 % 7), width 0.150 (0.1 + 5 * 0.01) and height 2.100 (45 % 9 is
    // 0).
    Append(out,
           R"(}, "properties": {"Bench/Mark": "%s-%d",)"
           R"( "Bench/Note": "note %d", "Bench/Width": %.3f, "Bench/Height": %.3f)",
           idPrefix, i, i % 7, 0.1 + (i % 40) * 0.01, 2.1 + (i % 9) * 0.1);
    out += extras.properties;
    out += "}";
}

// Starts with a comma and therefore has to follow AppendSources. The extras go inside the array,
// before its closing bracket. Element 14 gets frame_w 0.700, frame_h 1.600 and code C14.
void AppendGdl(std::string& out, int i, const ElementExtras& extras)
{
    Append(out,
           R"(, "gdlParameters": [{"name": "frame_w", "type": "length", "value": %.3f},)"
           R"( {"name": "frame_h", "type": "length", "value": %.3f}, {"name": "code", "type": "text", "value": "C%d"})",
           0.6 + (i % 12) * 0.05, 1.2 + (i % 5) * 0.1, i % 97);
    out += extras.gdl;
    out += "]";
}

// ---- the all-kinds additions ----

// A small portable generator: the standard distributions differ between libraries.
struct Dice {
    std::uint32_t state;
};

// Returns a number from 0 to sides - 1. As sides is the divisor it must be above zero, which is
// why the zone and wall counts are tested before they are rolled on.
int Roll(Dice& dice, int sides)
{
    // The arithmetic is unsigned and wraps at 32 bits, which is well defined and the same on each
    // platform.
    dice.state = dice.state * 1664525u + 1013904223u;
    // Takes the upper 16 bits because the low bits of such a generator repeat after very few
    // steps; the lowest one merely alternates.
    return static_cast<int>((dice.state >> 16) % static_cast<std::uint32_t>(sides));
}

enum class Kind { Wall, Window, Object, Zone, Loose };

// Walls carry GUIDs of their own so that objects can link to them.
std::string WallGuid(int wall)
{
    // Depends on the index alone, so an object can name a wall without looking it up. Wall 0 gets
    // the ending 000000000001.
    std::string guid;
    Append(guid, "5EED0000-0000-4000-8000-%012d", wall + 1);
    return guid;
}

// Most elements name the layer they are on; some ask for the archive, one for a layer that does
// not exist (a report line, nothing written).
void AddLayerName(ElementExtras& extras, const char* layer, Dice& dice, bool missing)
{
    // The element with the missing layer skips the roll, so it uses one number fewer than its
    // neighbours. "Archive" is declared as a layer in the all-kinds project only.
    const char* name = missing ? "No such layer" : Roll(dice, 4) == 0 ? "Archive" : layer;
    Append(extras.properties, R"(, "Bench/Layer name": "%s")", name);
}

// Some elements are in a group already, the same or another than their property asks for.
void AddGroup(ElementExtras& extras, Dice& dice)
{
    // Both rolls are made whatever they give, and 0 means none. With now 1 and asked 3 the element
    // is in G1 and its property asks for G3; with 2 and 2 it is already where it should be. The
    // ids must be among the items of "Bench groups" in ProjectText.
    const int now = Roll(dice, 4);
    if (now > 0) Append(extras.classification, R"(, "Bench groups": "G%d")", now);
    const int asked = Roll(dice, 4);
    if (asked > 0) Append(extras.properties, R"(, "Bench/Group": "G%d")", asked);
}

// The label the GDL parameter holds and the one the property asks for; every sixth asks for
// what is there already.
void AddLabel(ElementExtras& extras, const char* idPrefix, int i, Dice& dice)
{
    Append(extras.gdl, R"(, {"name": "label", "type": "text", "value": "old-%s-%d"})", idPrefix, i);
    if (Roll(dice, 6) == 0)
        Append(extras.properties, R"(, "Bench/Label": "old-%s-%d")", idPrefix, i);
    else
        Append(extras.properties, R"(, "Bench/Label": "lbl-%s-%d")", idPrefix, i);
}

// Some ask for the place they stand at, some to be moved: objects to 500 m and more, loose ones
// to 900 m and more.
void AddPosition(ElementExtras& extras, int i, Dice& dice, bool loose)
{
    // Elements stand two metres apart, loose ones in a row of their own at y = -5 so that they do
    // not share places with the objects at y = 3.
    const double x = i * 2.0;
    Append(extras.members, R"(, "position": [%.3f, %.3f])", x, loose ? -5.0 : 3.0);
    // A 2 leaves the property out altogether. For object 4, standing at x = 8, a 0 asks for 8.000
    // and a 1 asks for 501.000; a loose object 4 would ask for 901.000.
    const int move = Roll(dice, 3);
    if (move == 0) Append(extras.properties, R"(, "Bench/Move to": %.3f)", x);
    if (move == 1) Append(extras.properties, R"(, "Bench/Move to": %.3f)", (loose ? 900.0 : 500.0) + i * 0.25);
}

ElementExtras WallExtras(int i, Dice& dice, bool missingLayer)
{
    ElementExtras extras;
    // Walls lie in one line, each 4 long with a gap of 1 to the next: wall 2 runs from x = 10 to x
    // = 14.
    Append(extras.members, R"(, "guid": "%s", "position": [[%d, 0], [%d, 0]])", WallGuid(i).c_str(), i * 5, i * 5 + 4);
    AddLayerName(extras, "Walls", dice, missingLayer);
    AddGroup(extras, dice);
    Append(extras.properties, R"(, "Bench/Project note": "from W-%d")", i);
    return extras;
}

ElementExtras WindowExtras(int i, const SyncProjectShape& shape, Dice& dice, bool missingLayer)
{
    ElementExtras extras;
    // The count is tested first, so a project without zones makes neither roll. About two windows
    // in three name a zone, always as the first of the two entries, with null as the second.
    if (shape.zones > 0 && Roll(dice, 3) != 0)
        Append(extras.members, R"(, "zones": ["Z-%d", null])", Roll(dice, shape.zones));
    AddLayerName(extras, "Walls", dice, missingLayer);
    AddGroup(extras, dice);
    AddLabel(extras, "D", i, dice);
    return extras;
}

// Most objects link to a wall, some to none, the second one to an element that is not there.
void AddParent(ElementExtras& extras, int i, const SyncProjectShape& shape, Dice& dice)
{
    if (shape.walls == 0 || Roll(dice, 8) == 0) return;
    // The GUID for object 1 contains letters, while WallGuid prints decimal digits in that place,
    // so it can never match a wall. Object 1 still needs to get past the roll above to be linked
    // at all.
    const std::string parent = i == 1 ? "5EED0000-0000-4000-8000-0000DEADBEEF" : WallGuid(Roll(dice, shape.walls));
    Append(extras.properties, R"(, "Bench/Parent": "%s")", parent.c_str());
}

ElementExtras ObjectExtras(int i, const SyncProjectShape& shape, Dice& dice, bool missingLayer)
{
    ElementExtras extras;
    AddPosition(extras, i, dice, false);
    AddLayerName(extras, "Furniture", dice, missingLayer);
    AddGroup(extras, dice);
    AddLabel(extras, "O", i, dice);
    // About one object in five asks for the ID it has already; the others ask for a new one with
    // the same number.
    if (Roll(dice, 5) == 0)
        Append(extras.properties, R"(, "Bench/Position": "O-%d")", i);
    else
        Append(extras.properties, R"(, "Bench/Position": "P-%d")", i);
    AddParent(extras, i, shape, dice);
    // The flag is written only where it is false. The other objects leave it out and rely on the
    // default "true" of the definition.
    if (Roll(dice, 9) == 0) extras.properties += R"(, "Bench/Sync_flag": false)";
    return extras;
}

ElementExtras ZoneExtras(int z, Dice& dice, bool missingLayer)
{
    ElementExtras extras;
    AddLayerName(extras, "Zones", dice, missingLayer);
    AddGroup(extras, dice);
    AddLabel(extras, "Z", z, dice);
    return extras;
}

// Loose objects have no flag: half of them only allow coordinate corrections.
ElementExtras LooseExtras(int i, Dice& dice)
{
    ElementExtras extras;
    AddPosition(extras, i, dice, true);
    AddLayerName(extras, "Furniture", dice, false);
    // "Bench/Correct" is defined for the kind "Loose" alone, so it belongs nowhere but here.
    if (i % 2 == 0) extras.properties += R"(, "Bench/Correct": true)";
    return extras;
}

// Window w sits in wall w * walls / windows; object o stands in zone o * zones / objects.
void AppendElements(std::string& out, const SyncProjectShape& shape, Dice* dice)
{
    const bool allKinds = dice != nullptr;
    // The element that asks for a missing layer.
    const int missingLayer = allKinds ? Roll(*dice, shape.Total()) : -1;
    // Counts the calls of extrasFor across the kinds, so it must be called exactly once per
    // element and in output order. With 8 walls and missingLayer 10, the walls take 0 to 7 and
    // window 2 gets the missing layer. Loose objects come after Total() and are never chosen; in
    // the plain project -1 matches nothing.
    int n = 0;
    const auto extrasFor = [&](Kind kind, int i) {
        const bool missing = n++ == missingLayer;
        if (!allKinds) return ElementExtras();
        switch (kind) {
            case Kind::Wall: return WallExtras(i, *dice, missing);
            case Kind::Window: return WindowExtras(i, shape, *dice, missing);
            case Kind::Object: return ObjectExtras(i, shape, *dice, missing);
            case Kind::Zone: return ZoneExtras(i, *dice, missing);
            case Kind::Loose: return LooseExtras(i, *dice);
        }
        return ElementExtras();
    };
    out += R"("elements": [)";
    // Shared by the loops below, so that the first element written has no comma before it even
    // when there are no walls.
    const char* comma = "";
    for (int i = 0; i < shape.walls; ++i) {
        const ElementExtras extras = extrasFor(Kind::Wall, i);
        Append(out, R"(%s{"type": "Wall", "id": "W-%d", "layer": "Walls", )", comma, i);
        AppendSources(out, "Wall", "W", i, extras);
        out += extras.members + "}";
        comma = ",\n";
    }
    for (int i = 0; i < shape.windows; ++i) {
        const ElementExtras extras = extrasFor(Kind::Window, i);
        // Spreads the windows evenly and rounds down: with 8 walls and 5 windows, window 3 sits in
        // wall 3 * 8 / 5 = 4. The loop does not run without windows, so the divisor is never zero.
        const long wall = static_cast<long>(i) * shape.walls / shape.windows;
        Append(out, R"(%s{"type": "Window", "id": "D-%d", "layer": "Walls", "owner": "W-%ld",)"
                    R"( "libraryPart": "Bench window", )",
               comma, i, wall);
        AppendSources(out, "Window", "D", i, extras);
        AppendGdl(out, i, extras);
        out += extras.members + "}";
        comma = ",\n";
    }
    for (int i = 0; i < shape.objects; ++i) {
        const ElementExtras extras = extrasFor(Kind::Object, i);
        Append(out, R"(%s{"type": "Object", "id": "O-%d", "layer": "Furniture", "libraryPart": "Bench object", )",
               comma, i);
        AppendSources(out, "Object", "O", i, extras);
        AppendGdl(out, i, extras);
        out += extras.members + "}";
        comma = ",\n";
    }
    for (int z = 0; z < shape.zones; ++z) {
        const ElementExtras extras = extrasFor(Kind::Zone, z);
        Append(out, R"(%s{"type": "Zone", "id": "Z-%d", "layer": "Zones", "libraryPart": "Bench zone", )", comma,
               z);
        AppendSources(out, "Zone", "Z", z, extras);
        AppendGdl(out, z, extras);
        out += R"(, "encloses": [)";
        const char* inner = "";
        // The end of one zone's range is the start of the next one's, so each object is enclosed
        // exactly once. With 5 objects and 2 zones, zone 0 takes objects 0 and 1 and zone 1 takes
        // 2, 3 and 4. A zone may stay empty when there are fewer objects than zones.
        for (long o = static_cast<long>(z) * shape.objects / shape.zones;
             o < static_cast<long>(z + 1) * shape.objects / shape.zones; ++o) {
            Append(out, R"(%s"O-%ld")", inner, o);
            inner = ", ";
        }
        out += "]" + extras.members + "}";
        comma = ",\n";
    }
    // One loose object for every five objects, rounded up: 5 give 1, 6 give 2, none give none.
    // They come on top of shape.Total().
    const int loose = allKinds ? (shape.objects + 4) / 5 : 0;
    for (int i = 0; i < loose; ++i) {
        const ElementExtras extras = extrasFor(Kind::Loose, i);
        Append(out, R"(%s{"type": "Object", "id": "L-%d", "layer": "Furniture", "libraryPart": "Bench object", )",
               comma, i);
        AppendSources(out, "Loose", "L", i, extras);
        AppendGdl(out, i, extras);
        out += extras.members + "}";
        comma = ",\n";
    }
    out += "]";
}

// Rows by note and kind; the sixth note has no row, so its lookups find nothing.
std::string TableFileText(std::uint32_t seed)
{
    // A header line and 24 tab-separated rows. With seed 7, the row for note 2 and windows holds
    // the code T7-2-Window. The note texts must match those written by AppendSources.
    std::string text = "Note\tKind\tCode\n";
    for (int note = 0; note < 6; ++note)
        for (const char* kind : {"Wall", "Window", "Object", "Zone"})
            Append(text, "note %d\t%s\tT%u-%d-%s\n", note, kind, seed, note, kind);
    return text;
}

std::string ProjectText(const SyncProjectShape& shape, Dice* dice, std::uint32_t seed)
{
    const bool allKinds = dice != nullptr;
    std::string out;
    // A guess at the final size that only saves reallocations; a text that outgrows it is still
    // complete.
    out.reserve(static_cast<size_t>(shape.Total()) * (allKinds ? 1200 : 480) + 8192);
    out += R"({"format": "quillmark-project", "version": 1,)";
    out += R"( "layers": [{"name": "Walls"}, {"name": "Furniture"}, {"name": "Zones"})";
    out += allKinds ? R"(, {"name": "Archive"}],)" : "],";
    AppendDefinitions(out, allKinds);
    out += R"( "classifications": [{"name": "Bench classes", "items": [{"id": "Wall"}, {"id": "Window"},)"
           R"( {"id": "Object"}, {"id": "Zone"})";
    out += allKinds ? R"(, {"id": "Loose"}]}, {"name": "Bench groups", "items": [{"id": "G1"}, {"id": "G2"},)"
                      R"( {"id": "G3"}]}],)"
                    : "]}],";
    if (allKinds) {
        Append(out,
               R"( "autotexts": [{"name": "Project Name", "key": "autotext-PROJECTNAME", "value": "Generated %u"},)"
               R"( {"name": "Note", "key": "autotext-NOTE", "value": ""}],)",
               seed);
        out += R"( "library": {"folder": "library", "parts": [{"name": "Bench window"}, {"name": "Bench object"},)"
               R"( {"name": "Bench zone"}]},)";
    } else {
        out += R"( "library": {"parts": [{"name": "Bench window"}, {"name": "Bench object"},)"
               R"( {"name": "Bench zone"}]},)";
    }
    // Comes last because the element list ends without a comma, while the sections before it all
    // end with one.
    AppendElements(out, shape, dice);
    out += "}";
    return out;
}

}  // namespace

SyncProjectShape ShapeFor(int elementCount)
{
    SyncProjectShape shape;
    // The divisions round down and the zones take what is left, so the total is always
    // elementCount: 23 elements become 9 walls, 5 windows, 5 objects and 4 zones. A count of 1
    // gives a single zone.
    shape.walls = elementCount * 8 / 20;
    shape.windows = elementCount * 5 / 20;
    shape.objects = elementCount * 5 / 20;
    shape.zones = elementCount - shape.walls - shape.windows - shape.objects;
    return shape;
}

std::string SyncProjectText(const SyncProjectShape& shape) { return ProjectText(shape, nullptr, 0); }

ProjectFiles AllRuleKindsProject(const SyncProjectShape& shape, std::uint32_t seed)
{
    // The product wraps at 32 bits. As the factor is odd, different seeds always start from
    // different states, and seed 0 starts from 1.
    Dice dice{seed * 2654435761u + 1};
    ProjectFiles files;
    files.project = ProjectText(shape, &dice, seed);
    // The name without its extension is what the "Table code" rules look up, so the two must
    // change together.
    files.library.push_back({"bench_codes.txt", TableFileText(seed)});
    return files;
}

}  // namespace GeneratedProjects
