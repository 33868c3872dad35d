/*
 * Reads and writes the "placement" object of an element, which holds its position and shape
 * values. The element's type decides which keys apply, so it must be set before reading. Keys that
 * are missing leave their field alone, and the writer in turn leaves out fields that equal those
 * of a fresh Placement. Both directions therefore depend on the same defaults.
 */
#include "ProjectFilePlacement.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace Host {
namespace ProjectFile {

namespace {

using Model::Placement;

// The types each key belongs to.
bool TakesFlipped(API_ElemTypeID t) { return IsOneOf(t, {API_WallID, API_BeamID, API_CurtainWallID}); }
bool TakesHeight(API_ElemTypeID t) { return IsOneOf(t, {API_WallID, API_WindowID, API_DoorID}); }
bool IsColumnOrBeam(API_ElemTypeID t) { return IsOneOf(t, {API_ColumnID, API_BeamID}); }

// Each item is a pair of points, start first: [[0, 0], [5, 0]] gives begC (0, 0) and endC (5, 0).
// An empty array gives no segments.
GS::Array<Model::CurtainWallSegment> ReadSegments(const JsonNode& v)
{
    v.CheckArray();
    GS::Array<Model::CurtainWallSegment> segments;
    for (const JsonNode& item : v.Items()) {
        item.CheckArray();
        if (item.Size() != 2) item.Fail("expected a segment [[x, y], [x, y]]");
        segments.Push(Model::CurtainWallSegment{ReadPoint(item.At(0)), ReadPoint(item.At(1))});
    }
    return segments;
}

// Leaves out a value equal to its default. The comparison is exact, so even a tiny difference is
// written.
void WriteNumber(Writer& w, const char* key, double value, double fallback)
{
    if (value == fallback) return;
    w.Key(key);
    w.Double(value);
}

}  // namespace

// Changes only the fields whose keys are given.
void ReadPlacement(const JsonNode& object, Model::Element& element)
{
    const std::optional<JsonNode> found = object.Find("placement");
    if (!found) return;
    const JsonNode& v = *found;
    // Lists the keys of all element types together; whether a key suits this type is passed to
    // FindFor below. A new key has to be added here, in a FindFor line and in WritePlacement.
    v.CheckObject({"flipped", "height", "width", "lowerHeight", "revealSide", "slantAngle", "elevation", "segment",
                   "inclination", "segments", "topOffset", "referencePlane", "bottomOffset", "anchor", "slanted", "offset",
                   "curveAngle", "verticalCurveHeight", "profileAngle", "fixPoint", "fixSide"});
    const API_ElemTypeID t = element.type;
    Placement& p = element.placement;
    if (const auto f = FindFor(v, "flipped", TakesFlipped(t))) p.flipped = f->Bool();
    if (const auto f = FindFor(v, "height", TakesHeight(t))) p.height = f->Number();
    if (const auto f = FindFor(v, "width", IsOpening(t))) p.width = f->Number();
    if (const auto f = FindFor(v, "lowerHeight", IsOpening(t))) p.lowerHeight = f->Number();
    if (const auto f = FindFor(v, "revealSide", IsOpening(t))) p.revealSide = f->Bool();
    if (const auto f = FindFor(v, "slantAngle", IsColumnOrBeam(t))) p.slantAngle = f->Number();
    if (const auto f = FindFor(v, "elevation", t == API_CurtainWallPanelID)) p.elevation = f->Number();
    // An index, so negative numbers are refused; the upper limit makes the cast exact.
    if (const auto f = FindFor(v, "segment", t == API_CurtainWallPanelID))
        p.segmentIndex = static_cast<Int32>(f->Integer(0, INT32_MAX));
    if (const auto f = FindFor(v, "inclination", t == API_CurtainWallID)) p.inclination = f->Number();
    if (const auto f = FindFor(v, "segments", t == API_CurtainWallID)) p.segments = ReadSegments(*f);
    if (const auto f = FindFor(v, "topOffset", t == API_SlabID)) p.topOffset = f->Number();
    // Only the values 0 to 3 are accepted.
    if (const auto f = FindFor(v, "referencePlane", t == API_SlabID))
        p.referencePlane = static_cast<Int32>(f->Integer(0, 3));
    if (const auto f = FindFor(v, "bottomOffset", t == API_ColumnID)) p.bottomOffset = f->Number();
    // Nine values are possible, 0 to 8.
    if (const auto f = FindFor(v, "anchor", IsColumnOrBeam(t))) p.anchor = static_cast<Int32>(f->Integer(0, 8));
    if (const auto f = FindFor(v, "slanted", IsColumnOrBeam(t))) p.slanted = f->Bool();
    if (const auto f = FindFor(v, "offset", t == API_BeamID)) p.offset = f->Number();
    if (const auto f = FindFor(v, "curveAngle", t == API_BeamID)) p.curveAngle = f->Number();
    if (const auto f = FindFor(v, "verticalCurveHeight", t == API_BeamID)) p.verticalCurveHeight = f->Number();
    if (const auto f = FindFor(v, "profileAngle", t == API_BeamID)) p.profileAngle = f->Number();
    // The whole Int32 range is allowed, negative numbers included; the limits only keep the cast
    // from changing the number.
    if (const auto f = FindFor(v, "fixPoint", IsOpening(t)))
        p.fixPoint = static_cast<Int32>(f->Integer(INT32_MIN, INT32_MAX));
    // Stored in 16 bits, so the limits are narrower than for fixPoint: 40000 is refused instead of
    // wrapping to a negative number.
    if (const auto f = FindFor(v, "fixSide", IsOpening(t)))
        p.fixSide = static_cast<Int16>(f->Integer(INT16_MIN, INT16_MAX));
}

// Goes by the values alone and does not look at the element's type, so a field that differs from
// its default is written for any type.
void WritePlacement(Writer& w, const Model::Element& element)
{
    const Placement& p = element.placement;
    // Taken from the type itself, so no default is repeated here. If a default changes, files that
    // left the value out will read back with the new one.
    const Placement defaults;
    if (p == defaults) return;
    w.Key("placement");
    w.StartObject();
    // Written only when true, which relies on false being the default; revealSide and slanted work
    // the same way.
    if (p.flipped) {
        w.Key("flipped");
        w.Bool(true);
    }
    WriteNumber(w, "height", p.height, defaults.height);
    WriteNumber(w, "width", p.width, defaults.width);
    WriteNumber(w, "lowerHeight", p.lowerHeight, defaults.lowerHeight);
    if (p.revealSide) {
        w.Key("revealSide");
        w.Bool(true);
    }
    WriteNumber(w, "slantAngle", p.slantAngle, defaults.slantAngle);
    WriteNumber(w, "elevation", p.elevation, defaults.elevation);
    if (p.segmentIndex != defaults.segmentIndex) {
        w.Key("segment");
        w.Int(p.segmentIndex);
    }
    WriteNumber(w, "inclination", p.inclination, defaults.inclination);
    // Same form as ReadSegments expects: each segment is an array of its start and end points.
    if (!p.segments.IsEmpty()) {
        w.Key("segments");
        w.StartArray();
        for (const Model::CurtainWallSegment& segment : p.segments) {
            w.StartArray();
            WritePoint(w, segment.begC);
            WritePoint(w, segment.endC);
            w.EndArray();
        }
        w.EndArray();
    }
    WriteNumber(w, "topOffset", p.topOffset, defaults.topOffset);
    if (p.referencePlane != defaults.referencePlane) {
        w.Key("referencePlane");
        w.Int(p.referencePlane);
    }
    WriteNumber(w, "bottomOffset", p.bottomOffset, defaults.bottomOffset);
    if (p.anchor != defaults.anchor) {
        w.Key("anchor");
        w.Int(p.anchor);
    }
    if (p.slanted) {
        w.Key("slanted");
        w.Bool(true);
    }
    WriteNumber(w, "offset", p.offset, defaults.offset);
    WriteNumber(w, "curveAngle", p.curveAngle, defaults.curveAngle);
    WriteNumber(w, "verticalCurveHeight", p.verticalCurveHeight, defaults.verticalCurveHeight);
    WriteNumber(w, "profileAngle", p.profileAngle, defaults.profileAngle);
    if (p.fixPoint != defaults.fixPoint) {
        w.Key("fixPoint");
        w.Int(p.fixPoint);
    }
    if (p.fixSide != defaults.fixSide) {
        w.Key("fixSide");
        w.Int(p.fixSide);
    }
    w.EndObject();
}

}  // namespace ProjectFile
}  // namespace Host
