/*
 * Reads and writes a wall's shape and a zone's room reductions. The reading entry points check
 * through FindFor that the key suits the element's type, then fill element.wall or
 * element.zone.reductions in place; the full reader also checks the wall's geometry against the
 * polygon, so element.polygon must be filled before it is called. Writing leaves out members at
 * their defaults, and each default used there has to match what a missing key leaves behind on
 * reading.
 */
#include "ProjectFileWall.hpp"

#include <cstdint>
#include <string>

#include "ProjectFileMemo.hpp"

namespace Host {
namespace ProjectFile {

namespace {

using Model::WallShape;

double ReadNonNegative(const JsonNode& v)
{
    const double value = v.Number();
    if (value < 0.0) v.Fail("expected a number ≥ 0");
    return value;
}

// The accepted codes have gaps, so a plain range does not do: 2 and 4 are refused although they
// lie between valid ones.
Int32 ReadSection(const JsonNode& v)
{
    const Int64 code = v.Integer();
    if (code != 0 && code != 1 && code != 3 && code != 5) v.Fail("expected 0, 1, 3 or 5, not " + v.Shown());
    return static_cast<Int32>(code);
}

// A missing key leaves the element's present value, except "logWall", which becomes false. The
// element should therefore come in with a default shape.
void ReadWall(const JsonNode& v, Model::Element& element)
{
    v.CheckObject({"bottomOffset", "thicknessAtEnd", "referenceLineLocation", "offset", "geometry", "arcAngle",
                   "inclination", "logWall", "footprintKind", "section", "slantAlpha", "slantBeta",
                   "offsetFromOutside", "zoneRelation", "relativeTopStory", "topOffset"});
    WallShape& s = element.wall;
    if (const auto f = v.Find("bottomOffset")) s.bottomOffset = f->Number();
    if (const auto f = v.Find("thicknessAtEnd")) s.thicknessAtEnd = ReadNonNegative(*f);
    if (const auto f = v.Find("referenceLineLocation")) s.referenceLineLocation = static_cast<Int32>(f->Integer(0, 2));
    if (const auto f = v.Find("offset")) s.offset = f->Number();
    if (const auto f = v.Find("geometry")) s.geometry = static_cast<Int32>(f->Integer(0, 2));
    if (const auto f = v.Find("arcAngle")) s.arcAngle = f->Number();
    if (const auto f = v.Find("inclination")) s.inclination = f->Number();
    s.logWall = v.Bool("logWall", false);
    // The bounds are those of the Int16 field, so the cast cannot cut the value.
    if (const auto f = v.Find("footprintKind")) s.footprintKind = static_cast<Int16>(f->Integer(INT16_MIN, INT16_MAX));
    if (const auto f = v.Find("section")) s.section = ReadSection(*f);
    if (const auto f = v.Find("slantAlpha")) s.slantAlpha = f->Number();
    if (const auto f = v.Find("slantBeta")) s.slantBeta = f->Number();
    if (const auto f = v.Find("offsetFromOutside")) s.offsetFromOutside = f->Number();
    if (const auto f = v.Find("zoneRelation")) s.zoneRelation = static_cast<Int32>(f->Integer(0, 2));
    if (const auto f = v.Find("relativeTopStory"))
        s.relativeTopStory = static_cast<Int16>(f->Integer(INT16_MIN, INT16_MAX));
    if (const auto f = v.Find("topOffset")) s.topOffset = f->Number();
}

// Reductions are appended in file order to what the zone already holds. An empty array is accepted
// and adds none.
void ReadReductions(const JsonNode& v, Model::Element& element)
{
    v.CheckArray();
    for (const JsonNode& item : v.Items()) {
        item.CheckObject({"type", "polygon"});
        Model::RoomReduction reduction;
        reduction.type = static_cast<Int32>(item.Require("type").Integer(0, INT32_MAX));
        const JsonNode polygon = item.Require("polygon");
        polygon.CheckArray();
        for (const JsonNode& contour : polygon.Items()) reduction.contours.Push(ReadPolygonContour(contour));
        // Checked after the loop, when an empty "polygon" array shows as no contours. The failure
        // is raised on the polygon, so the message points there and not at the whole item.
        if (reduction.contours.IsEmpty()) polygon.Fail("a reduction needs at least one contour");
        element.zone.reductions.Push(reduction);
    }
}

// The comparison is exact, with no tolerance: a value that differs from the default by the
// smallest step is still written.
void WriteNumber(Writer& w, const char* key, double value, double byDefault = 0.0)
{
    if (value == byDefault) return;
    w.Key(key);
    w.Double(value);
}

void WriteInt(Writer& w, const char* key, Int32 value)
{
    if (value == 0) return;
    w.Key(key);
    w.Int(value);
}

void WriteWall(Writer& w, const WallShape& s)
{
    w.Key("wall");
    w.StartObject();
    WriteNumber(w, "bottomOffset", s.bottomOffset);
    // Presence is tested, not the value: a thickness of 0.0 that was set is written, and so stays
    // distinct from one that was not given. The same holds for "offset" below.
    if (s.thicknessAtEnd) {
        w.Key("thicknessAtEnd");
        w.Double(*s.thicknessAtEnd);
    }
    WriteInt(w, "referenceLineLocation", s.referenceLineLocation);
    if (s.offset) {
        w.Key("offset");
        w.Double(*s.offset);
    }
    WriteInt(w, "geometry", s.geometry);
    WriteNumber(w, "arcAngle", s.arcAngle);
    WriteNumber(w, "inclination", s.inclination);
    if (s.logWall) {
        w.Key("logWall");
        w.Bool(true);
    }
    WriteInt(w, "footprintKind", s.footprintKind);
    WriteInt(w, "section", s.section);
    // An upright face is the default here instead of 0, so a slant of 0 is written out.
    WriteNumber(w, "slantAlpha", s.slantAlpha, Model::UprightFace);
    WriteNumber(w, "slantBeta", s.slantBeta, Model::UprightFace);
    WriteNumber(w, "offsetFromOutside", s.offsetFromOutside);
    WriteInt(w, "zoneRelation", s.zoneRelation);
    WriteInt(w, "relativeTopStory", s.relativeTopStory);
    WriteNumber(w, "topOffset", s.topOffset);
    w.EndObject();
}

}  // namespace

// The type test is made for both keys even when the element is neither wall nor zone, so that a
// misplaced key is reported. The polygon rules after it concern walls alone.
void ReadWallAndReductions(const JsonNode& object, Model::Element& element)
{
    const bool wall = element.type == API_WallID;
    if (const auto v = FindFor(object, "wall", wall)) ReadWall(*v, element);
    if (const auto v = FindFor(object, "reductions", element.type == API_ZoneID)) ReadReductions(*v, element);
    if (!wall) return;
    // Tested also when "wall" is missing: the element's geometry then stands as it came in, and a
    // polygon without geometry 2 is refused.
    const bool polygonal = element.wall.geometry == 2;
    if (polygonal && element.polygon.IsEmpty())
        object.Require("wall").Require("geometry").Fail("a polygonal wall needs a \"polygon\"");
    if (!polygonal && !element.polygon.IsEmpty())
        object.Require("polygon").Fail("only a polygonal wall (\"wall\": {\"geometry\": 2}) has a polygon");
}

void ReadWallSettings(const JsonNode& object, Model::Element& element)
{
    if (const auto v = FindFor(object, "wall", element.type == API_WallID)) ReadWall(*v, element);
}

void WriteWallAndReductions(Writer& w, const Model::Element& element)
{
    // The type is not tested. An element with a default shape and no reductions writes nothing, so
    // this can be called for elements of any type.
    if (element.wall != WallShape()) WriteWall(w, element.wall);
    const GS::Array<Model::RoomReduction>& reductions = element.zone.reductions;
    if (reductions.IsEmpty()) return;
    w.Key("reductions");
    w.StartArray();
    for (const Model::RoomReduction& reduction : reductions) {
        w.StartObject();
        w.Key("type");
        w.Int(reduction.type);
        w.Key("polygon");
        w.StartArray();
        for (const Model::PolygonContour& contour : reduction.contours) WritePolygonContour(w, contour);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace ProjectFile
}  // namespace Host
