/*
 * Reads an element's "construction" object into Model::Construction and writes it back.
 * ReadConstruction checks the set of keys once, then uses FindFor to refuse keys the element's
 * type does not have, and passes nested objects to the helpers above it, which check material and
 * profile indices against the project's tables. WriteConstruction mirrors it and leaves out values
 * that equal the defaults, so reading and writing agree only while an absent key and the model's
 * default mean the same. Bad values are reported through Fail on the node that holds them.
 */
#include "ProjectFileConstruction.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "ProjectFileMemo.hpp"

namespace Host {
namespace ProjectFile {

namespace {

using Model::Construction;

bool IsWallLike(API_ElemTypeID type) { return IsOneOf(type, {API_WallID, API_SlabID, API_RoofID, API_ShellID}); }
bool IsSegment(API_ElemTypeID type) { return IsOneOf(type, {API_ColumnSegmentID, API_BeamSegmentID}); }
// Wider than the types that take "profile": a whole column or beam may have a drawn cross-section,
// while its profile index belongs to its segments.
bool CanBeProfiled(API_ElemTypeID type)
{
    return IsOneOf(type, {API_WallID, API_ColumnID, API_BeamID, API_ColumnSegmentID, API_BeamSegmentID});
}

// The position in this table is the stored veneerType: 0 is core, 1 finish, 2 other. Reading and
// writing both index it, so reordering the words would change what stored values mean.
const char* const VeneerTypes[] = {"core", "finish", "other"};

API_AttributeIndex ReadBuildingMaterial(const JsonNode& v, const Model::Project& project)
{
    // Indices start at 1 because 0 stands for "none" in the model; WriteConstruction leaves out a
    // profile or veneer whose index is 0.
    const auto index = static_cast<API_AttributeIndex>(v.Integer(1, INT32_MAX));
    if (Model::FindBuildingMaterial(project, index) == nullptr)
        v.Fail("unknown building material index " + std::to_string(index));
    return index;
}

API_AttributeIndex ReadProfile(const JsonNode& v, const Model::Project& project)
{
    const auto index = static_cast<API_AttributeIndex>(v.Integer(1, INT32_MAX));
    for (const Model::Profile& profile : project.profiles)
        if (profile.index == index) return index;
    // Reached only when no profile has the index. Nothing is returned after it, so Fail must not
    // come back to the caller.
    v.Fail("unknown profile index " + std::to_string(index));
}

double ReadLength(const JsonNode& v)
{
    // Zero is accepted. Where a length must be above 0, as for a radius or a fixed segment, the
    // caller makes its own check.
    const double value = v.Number();
    if (value < 0.0) v.Fail("expected a length of 0 or more");
    return value;
}

Geometry::Point2D ToPoint(const API_Coord& c) { return Geometry::Point2D{c.x, c.y}; }
API_Coord ToCoord(const Geometry::Point2D& p) { return API_Coord{p.x, p.y}; }

// A fill's polygon: the boundary, then its holes, each a contour of the element polygon's form.
Geometry::Polygon2D ReadFillPolygon(const JsonNode& v)
{
    v.CheckArray();
    // The first contour is the boundary, so an empty list would leave a polygon without an
    // outline.
    if (v.Size() == 0) v.Fail("a polygon needs its boundary");
    Geometry::Polygon2D polygon;
    for (const JsonNode& item : v.Items()) {
        const Model::PolygonContour read = ReadPolygonContour(item);
        // The reference is used only within this turn, before the next PushNew can move the
        // contours in memory.
        Geometry::Contour2D& contour = polygon.contours.PushNew();
        for (const API_Coord& point : read.points) contour.vertices.Push(ToPoint(point));
        // The arc's start index carries over unchanged because the vertices were pushed in the
        // order they were read.
        for (const Model::PolygonArc& arc : read.arcs) contour.arcs.Push(Geometry::ContourArc{arc.from, arc.angle});
    }
    return polygon;
}

Model::ProfileDrawing ReadDrawing(const JsonNode& v, const Model::Project& project)
{
    v.CheckObject({"lines", "arcs", "fills"});
    Model::ProfileDrawing drawing;
    if (const auto lines = v.FindArray("lines")) {
        for (const JsonNode& item : lines->Items()) {
            item.CheckObject({"from", "to", "pen"});
            Model::ProfileLine line;
            line.begin = ToPoint(ReadPoint(item.Require("from")));
            line.end = ToPoint(ReadPoint(item.Require("to")));
            // Without "pen" the line keeps the model's default pen. Pen 0 is accepted here, unlike
            // in a dimension.
            if (const auto pen = item.Find("pen")) line.pen = static_cast<Int32>(pen->Integer(0, 255));
            drawing.lines.Push(line);
        }
    }
    if (const auto arcs = v.FindArray("arcs")) {
        for (const JsonNode& item : arcs->Items()) {
            item.CheckObject({"centre", "radius", "from", "to", "pen"});
            Model::ProfileArc arc;
            arc.centre = ToPoint(ReadPoint(item.Require("centre")));
            // The node is kept, not just its number, so that a bad radius is reported at its own
            // path.
            const JsonNode radius = item.Require("radius");
            arc.radius = radius.Number();
            if (arc.radius <= 0.0) radius.Fail("expected a radius above 0");
            // Both angles are taken as given; neither their range nor their order is checked.
            arc.begAngle = item.Require("from").Number();
            arc.endAngle = item.Require("to").Number();
            if (const auto pen = item.Find("pen")) arc.pen = static_cast<Int32>(pen->Integer(0, 255));
            drawing.arcs.Push(arc);
        }
    }
    if (const auto fills = v.FindArray("fills")) {
        for (const JsonNode& item : fills->Items()) {
            item.CheckObject({"buildingMaterial", "core", "finish", "polygons"});
            Model::ProfileFill fill;
            fill.buildingMaterial = ReadBuildingMaterial(item.Require("buildingMaterial"), project);
            fill.core = item.Bool("core", false);
            fill.finish = item.Bool("finish", false);
            const JsonNode polygons = item.Require("polygons");
            // An empty list is accepted and gives a fill without polygons, while each polygon that
            // is listed needs at least its boundary.
            polygons.CheckArray();
            for (const JsonNode& polygon : polygons.Items()) fill.polygons.Push(ReadFillPolygon(polygon));
            drawing.fills.Push(fill);
        }
    }
    return drawing;
}

Model::SkinQuantity ReadQuantity(const JsonNode& v, const Model::Project& project)
{
    v.CheckObject({"buildingMaterial", "core", "finish", "volume", "projectedArea"});
    Model::SkinQuantity quantity;
    quantity.buildingMaterial = ReadBuildingMaterial(v.Require("buildingMaterial"), project);
    // The two keys are independent bits: with both true the skin carries both flags, and with
    // neither it keeps the default flags.
    if (v.Bool("core", false)) quantity.flags |= APICWallComp_Core;
    if (v.Bool("finish", false)) quantity.flags |= APICWallComp_Finish;
    if (const auto volume = v.Find("volume")) quantity.volume = ReadLength(*volume);
    if (const auto area = v.Find("projectedArea")) quantity.projectedArea = ReadLength(*area);
    return quantity;
}

void ReadVeneer(const JsonNode& v, const Model::Project& project, Construction& c)
{
    v.CheckObject({"buildingMaterial", "thickness", "type"});
    // The material is required because a non-zero veneerMaterial is what tells WriteConstruction
    // that there is a veneer at all.
    c.veneerMaterial = ReadBuildingMaterial(v.Require("buildingMaterial"), project);
    if (const auto thickness = v.Find("thickness")) c.veneerThickness = ReadLength(*thickness);
    if (const auto type = v.Find("type")) {
        const std::string word = type->Utf8();
        // -1 marks a word not in the table. "finish" matches at i = 1 and is stored as 1; "Finish"
        // matches nothing and fails, as the comparison is exact.
        Int32 found = -1;
        for (Int32 i = 0; i < 3; ++i)
            if (word == VeneerTypes[i]) found = i;
        if (found < 0) type->Fail("expected \"core\", \"finish\" or \"other\", not " + QuoteJsonText(word));
        c.veneerType = found;
    }
}

Model::BeamHole ReadHole(const JsonNode& v)
{
    v.CheckObject({"type", "centerX", "centerZ", "width", "height"});
    Model::BeamHole hole;
    if (const auto type = v.Find("type")) hole.type = static_cast<Int32>(type->Integer(0, INT32_MAX));
    // The centre may be negative and falls back to the model's default, but the size has to be
    // given. WriteConstruction therefore writes width and height even when they are 0.
    if (const auto x = v.Find("centerX")) hole.centerX = x->Number();
    if (const auto z = v.Find("centerZ")) hole.centerZ = z->Number();
    hole.width = ReadLength(v.Require("width"));
    hole.height = ReadLength(v.Require("height"));
    return hole;
}

// Exactly two: the start, then the end.
std::array<Model::EndCut, 2> ReadEndCuts(const JsonNode& v)
{
    v.CheckArray();
    if (v.Size() != 2) v.Fail("expected two cuts, the start's and the end's, not " + std::to_string(v.Size()));
    // Position alone tells the cuts apart: item 0 is the start's and item 1 the end's, so both
    // must be listed even if only one differs from the default.
    std::array<Model::EndCut, 2> cuts;
    for (UIndex i = 0; i < 2; ++i) {
        const JsonNode item = v.At(i);
        item.CheckObject({"type", "angle"});
        cuts[i].type = static_cast<Int32>(item.Require("type").Integer(0, INT32_MAX));
        if (const auto angle = item.Find("angle")) cuts[i].angle = angle->Number();
    }
    return cuts;
}

// A beam's segment lengths: {"fixed": metres} or {"proportion": 0-1}, one per segment.
GS::Array<Model::SegmentScheme> ReadSchemes(const JsonNode& v)
{
    v.CheckArray();
    GS::Array<Model::SegmentScheme> schemes;
    for (const JsonNode& item : v.Items()) {
        item.CheckObject({"fixed", "proportion"});
        const auto fixed = item.Find("fixed");
        const auto proportion = item.Find("proportion");
        // Equal answers mean both keys or neither: {} compares false with false, and an item with
        // both compares true with true. Either way the segment's length would be undecided.
        if (fixed.has_value() == proportion.has_value()) item.Fail("expected one of \"fixed\" and \"proportion\"");
        Model::SegmentScheme scheme;
        if (fixed) {
            // The first number is lengthType, and the unused member gets a neutral value:
            // {"fixed": 2.5} becomes {0, 2.5, 1.0} and {"proportion": 0.4} becomes {1, 0.0, 0.4}.
            scheme = {0, fixed->Number(), 1.0};
            if (!(scheme.fixedLength > 0.0)) fixed->Fail("expected a length above 0");
        } else {
            scheme = {1, 0.0, proportion->Number()};
            // Each proportion is checked by itself; the sum over the segments is not looked at.
            if (!(scheme.proportion > 0.0 && scheme.proportion <= 1.0)) proportion->Fail("expected a number in (0, 1]");
        }
        schemes.Push(scheme);
    }
    return schemes;
}

USize PolygonPointCount(const Model::Element& element)
{
    // Counts the points of every contour, not just the first: contours of 4 and 3 points give 7,
    // the number of "meshHeights" such a mesh needs.
    USize count = 0;
    for (const Model::PolygonContour& contour : element.polygon) count += contour.points.GetSize();
    return count;
}

// ---- writing ----

void WriteNumber(Writer& w, const char* key, double value)
{
    // Fits only optional keys whose absence reads as 0. Keys the reader requires, such as a hole's
    // width or an arc's radius, are written directly so that a 0 is not lost.
    if (value == 0.0) return;
    w.Key(key);
    w.Double(value);
}

void WriteFlag(Writer& w, const char* key, bool value)
{
    // For flags that are false when absent. "homogeneous" works the other way round and is written
    // by hand.
    if (!value) return;
    w.Key(key);
    w.Bool(true);
}

void WritePoint2D(Writer& w, const char* key, const Geometry::Point2D& point)
{
    w.Key(key);
    WritePoint(w, ToCoord(point));
}

void WritePen(Writer& w, Int32 pen)
{
    // Pen 1 is left out, so the defaults of ProfileLine and ProfileArc have to stay 1 for a
    // drawing to read back the same.
    if (pen == 1) return;
    w.Key("pen");
    w.Int(pen);
}

void WriteFillPolygon(Writer& w, const Geometry::Polygon2D& polygon)
{
    w.StartArray();
    for (const Geometry::Contour2D& contour : polygon.contours) {
        // Repacked into the element polygon's form so that fills and elements share one contour
        // format, the one ReadFillPolygon expects.
        Model::PolygonContour written;
        for (const Geometry::Point2D& point : contour.vertices) written.points.Push(ToCoord(point));
        for (const Geometry::ContourArc& arc : contour.arcs)
            written.arcs.Push(Model::PolygonArc{static_cast<UInt32>(arc.begIndex), arc.arcAngle});
        WritePolygonContour(w, written);
    }
    w.EndArray();
}

void WriteDrawing(Writer& w, const Model::ProfileDrawing& drawing)
{
    // Writes its own key, so it must be called inside an open object. The three arrays are written
    // even when empty.
    w.Key("profileDrawing");
    w.StartObject();
    w.Key("lines");
    w.StartArray();
    for (const Model::ProfileLine& line : drawing.lines) {
        w.StartObject();
        WritePoint2D(w, "from", line.begin);
        WritePoint2D(w, "to", line.end);
        WritePen(w, line.pen);
        w.EndObject();
    }
    w.EndArray();
    w.Key("arcs");
    w.StartArray();
    for (const Model::ProfileArc& arc : drawing.arcs) {
        w.StartObject();
        WritePoint2D(w, "centre", arc.centre);
        w.Key("radius");
        w.Double(arc.radius);
        w.Key("from");
        w.Double(arc.begAngle);
        w.Key("to");
        w.Double(arc.endAngle);
        WritePen(w, arc.pen);
        w.EndObject();
    }
    w.EndArray();
    w.Key("fills");
    w.StartArray();
    for (const Model::ProfileFill& fill : drawing.fills) {
        w.StartObject();
        // The reader requires this key, so it is written whatever its value, unlike the two flags
        // after it.
        w.Key("buildingMaterial");
        w.Int(fill.buildingMaterial);
        WriteFlag(w, "core", fill.core);
        WriteFlag(w, "finish", fill.finish);
        w.Key("polygons");
        w.StartArray();
        for (const Geometry::Polygon2D& polygon : fill.polygons) WriteFillPolygon(w, polygon);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace

void ReadConstruction(const JsonNode& object, const Model::Project& project, Model::Element& element)
{
    const auto found = object.Find("construction");
    if (!found) return;
    const JsonNode& v = *found;
    v.CheckObject({"thickness", "profile", "height", "meshLevel", "meshHeights", "meshSkirt", "nominalWidth",
                   "nominalHeight", "circular", "shape", "homogeneous", "veneer", "profileDrawing", "quantities",
                   "holes", "cuts", "schemes"});
    // The type decides which keys are allowed, so it must be set on the element before this call.
    const API_ElemTypeID type = element.type;
    Construction& c = element.construction;
    if (const auto t = FindFor(v, "thickness", IsWallLike(type))) c.thickness = ReadLength(*t);
    // Walls and segments only: a profile given on a whole column or beam is refused here.
    if (const auto p = FindFor(v, "profile", IsOneOf(type, {API_WallID}) || IsSegment(type)))
        c.profile = ReadProfile(*p, project);
    if (const auto h = FindFor(v, "height", type == API_ColumnID)) c.height = ReadLength(*h);
    if (const auto level = FindFor(v, "meshLevel", type == API_MeshID)) c.meshLevel = level->Number();
    if (const auto heights = FindFor(v, "meshHeights", type == API_MeshID)) {
        heights->CheckArray();
        for (const JsonNode& height : heights->Items()) c.meshHeights.Push(height.Number());
        // The count comes from the polygon already on the element; were it read later, the count
        // would be 0 and any non-empty list would be refused. An empty list fails as well when the
        // polygon has points.
        const USize points = PolygonPointCount(element);
        if (c.meshHeights.GetSize() != points)
            heights->Fail("expected one height per point of the polygon (" + std::to_string(points) + "), not " +
                          std::to_string(c.meshHeights.GetSize()));
    }
    if (const auto skirt = FindFor(v, "meshSkirt", type == API_MeshID))
        c.meshSkirt = static_cast<Int16>(skirt->Integer(1, 3));
    if (const auto width = FindFor(v, "nominalWidth", IsSegment(type))) c.nominalWidth = ReadLength(*width);
    if (const auto height = FindFor(v, "nominalHeight", IsSegment(type))) c.nominalHeight = ReadLength(*height);
    if (const auto circular = FindFor(v, "circular", IsSegment(type))) c.circular = circular->Bool();
    if (const auto shape = FindFor(v, "shape", IsSegment(type)))
        c.shapeCode = static_cast<Int32>(shape->Integer(0, INT32_MAX));
    if (const auto homogeneous = FindFor(v, "homogeneous", IsSegment(type))) c.homogeneous = homogeneous->Bool();
    if (const auto veneer = FindFor(v, "veneer", type == API_ColumnSegmentID)) ReadVeneer(*veneer, project, c);
    if (const auto drawing = FindFor(v, "profileDrawing", CanBeProfiled(type)))
        c.profileDrawing = ReadDrawing(*drawing, project);
    // The one key looked up without FindFor: quantities are accepted on an element of any type.
    if (const auto quantities = v.FindArray("quantities"))
        for (const JsonNode& item : quantities->Items()) c.quantities.Push(ReadQuantity(item, project));
    if (const auto holes = FindFor(v, "holes", type == API_BeamID)) {
        holes->CheckArray();
        for (const JsonNode& item : holes->Items()) c.holes.Push(ReadHole(item));
    }
    // Both cuts are replaced at once, whereas holes are appended one by one.
    if (const auto cuts = FindFor(v, "cuts", type == API_BeamID)) c.endCuts = ReadEndCuts(*cuts);
    if (const auto schemes = FindFor(v, "schemes", type == API_BeamID)) c.schemes = ReadSchemes(*schemes);
}

void WriteConstruction(Writer& w, const Model::Element& element)
{
    const Construction& c = element.construction;
    // Compares the whole struct with a fresh one. A new field has to take part in this comparison,
    // or an element that differs only there loses its construction on writing.
    if (c == Construction()) return;
    w.Key("construction");
    w.StartObject();
    WriteNumber(w, "thickness", c.thickness);
    if (c.profile != 0) {
        w.Key("profile");
        w.Int(c.profile);
    }
    WriteNumber(w, "height", c.height);
    WriteNumber(w, "meshLevel", c.meshLevel);
    if (!c.meshHeights.IsEmpty()) {
        w.Key("meshHeights");
        w.StartArray();
        for (double height : c.meshHeights) w.Double(height);
        w.EndArray();
    }
    // Compared with the model's own default instead of a literal, so the test follows if that
    // default changes.
    if (c.meshSkirt != Construction().meshSkirt) {
        w.Key("meshSkirt");
        w.Int(c.meshSkirt);
    }
    WriteNumber(w, "nominalWidth", c.nominalWidth);
    WriteNumber(w, "nominalHeight", c.nominalHeight);
    WriteFlag(w, "circular", c.circular);
    if (c.shapeCode != 0) {
        w.Key("shape");
        w.Int(c.shapeCode);
    }
    // Only false is written, so a missing key has to read as true.
    if (!c.homogeneous) {
        w.Key("homogeneous");
        w.Bool(false);
    }
    // Without a material the veneer's thickness and type are not written either, since the reader
    // would refuse a veneer that lacks one.
    if (c.veneerMaterial != 0) {
        w.Key("veneer");
        w.StartObject();
        w.Key("buildingMaterial");
        w.Int(c.veneerMaterial);
        WriteNumber(w, "thickness", c.veneerThickness);
        // Type 0 is left out and reads back as the default. A value outside the table, such as 5
        // or -1, is written as "other" and so comes back as 2.
        if (c.veneerType != 0) {
            w.Key("type");
            w.String(c.veneerType >= 0 && c.veneerType < 3 ? VeneerTypes[c.veneerType] : "other");
        }
        w.EndObject();
    }
    // Tests whether a drawing exists, not whether it has content: an empty one is written as three
    // empty arrays and stays distinct from none.
    if (c.profileDrawing) WriteDrawing(w, *c.profileDrawing);
    if (!c.quantities.IsEmpty()) {
        w.Key("quantities");
        w.StartArray();
        for (const Model::SkinQuantity& quantity : c.quantities) {
            w.StartObject();
            w.Key("buildingMaterial");
            w.Int(quantity.buildingMaterial);
            // Only these two bits have keys in the file; they are split here and joined again by
            // ReadQuantity.
            WriteFlag(w, "core", (quantity.flags & APICWallComp_Core) != 0);
            WriteFlag(w, "finish", (quantity.flags & APICWallComp_Finish) != 0);
            WriteNumber(w, "volume", quantity.volume);
            WriteNumber(w, "projectedArea", quantity.projectedArea);
            w.EndObject();
        }
        w.EndArray();
    }
    if (!c.holes.IsEmpty()) {
        w.Key("holes");
        w.StartArray();
        for (const Model::BeamHole& hole : c.holes) {
            w.StartObject();
            if (hole.type != 0) {
                w.Key("type");
                w.Int(hole.type);
            }
            WriteNumber(w, "centerX", hole.centerX);
            WriteNumber(w, "centerZ", hole.centerZ);
            w.Key("width");
            w.Double(hole.width);
            w.Key("height");
            w.Double(hole.height);
            w.EndObject();
        }
        w.EndArray();
    }
    // If either cut differs from the default, both are written, because the reader wants exactly
    // two and tells them apart by position.
    if (c.endCuts != Construction().endCuts) {
        w.Key("cuts");
        w.StartArray();
        for (const Model::EndCut& cut : c.endCuts) {
            w.StartObject();
            w.Key("type");
            w.Int(cut.type);
            WriteNumber(w, "angle", cut.angle);
            w.EndObject();
        }
        w.EndArray();
    }
    if (!c.schemes.IsEmpty()) {
        w.Key("schemes");
        w.StartArray();
        for (const Model::SegmentScheme& scheme : c.schemes) {
            w.StartObject();
            // Only the member in use is written. Any lengthType other than 0 counts as a
            // proportion, and the neutral value of the other member is filled in again on reading.
            w.Key(scheme.lengthType == 0 ? "fixed" : "proportion");
            w.Double(scheme.lengthType == 0 ? scheme.fixedLength : scheme.proportion);
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
}

}  // namespace ProjectFile
}  // namespace Host
