/*
 * Reads an element's "roof" object into its RoofShape and writes it back. Reading checks each
 * value's range and leaves members that are not given as they were in the element. Writing
 * compares with a default RoofShape and puts out only what differs, so the two sides rely on the
 * same defaults.
 */
#include "ProjectFileRoof.hpp"

#include <cmath>
#include <string>

namespace Host {
namespace ProjectFile {

namespace {

using Model::RoofShape;

constexpr double Pi = 3.14159265358979323846;

// A plane steeper than upright is no roof.
double ReadSlope(const JsonNode& v)
{
    // The bounds themselves are refused: 0.785 passes, while 1.6 fails because π/2 is about 1.571.
    // Writing the test as a negated "less than" also refuses NaN, for which every such comparison
    // is false.
    const double angle = v.Number();
    if (!(std::fabs(angle) < Pi / 2.0)) v.Fail("expected a slope angle between -π/2 and π/2, not " + v.Shown());
    return angle;
}

void ReadPivotLine(const JsonNode& v, RoofShape& shape)
{
    v.CheckArray();
    if (v.Size() != 2) v.Fail("expected a pivot line [[x, y], [x, y]]");
    shape.pivotBegin = ReadPoint(v.At(0));
    shape.pivotEnd = ReadPoint(v.At(1));
    // The comparison is exact, so only identical ends are refused, such as [[1, 2], [1, 2]]. This
    // also rules out a line of four zeros, which WriteRoof treats as no pivot line.
    if (shape.pivotBegin.x == shape.pivotEnd.x && shape.pivotBegin.y == shape.pivotEnd.y)
        v.Fail("the pivot line's ends must differ");
}

// Kind and angle are independent; giving one leaves the other unchanged. The angle must lie
// strictly between 0 and π.
void ReadEdgeTrim(const JsonNode& v, RoofShape& shape)
{
    v.CheckObject({"kind", "angle"});
    if (const auto kind = v.Find("kind")) shape.edgeTrimKind = static_cast<Int32>(kind->Integer(0, 3));
    if (const auto angle = v.Find("angle")) {
        shape.edgeTrimAngle = angle->Number();
        if (!(shape.edgeTrimAngle > 0.0 && shape.edgeTrimAngle < Pi))
            angle->Fail("expected an angle between 0 and π, not " + angle->Shown());
    }
}

}  // namespace

void ReadRoof(const JsonNode& object, Model::Element& element)
{
    const auto found = FindFor(object, "roof", element.type == API_RoofID);
    if (!found) return;
    const JsonNode& v = *found;
    v.CheckObject({"class", "slopeAngle", "pivotLine", "sideFlag", "edgeTrim"});
    // A reference, so the values below go straight into the element.
    RoofShape& shape = element.roof;
    if (const auto f = v.Find("class")) shape.roofClass = static_cast<Int32>(f->Integer(0, 1));
    if (const auto f = v.Find("slopeAngle")) shape.slopeAngle = ReadSlope(*f);
    if (const auto f = v.Find("pivotLine")) ReadPivotLine(*f, shape);
    if (const auto f = v.Find("sideFlag")) shape.sideFlag = static_cast<Int32>(f->Integer(0, 1));
    if (const auto f = v.Find("edgeTrim")) ReadEdgeTrim(*f, shape);
}

void WriteRoof(Writer& w, const Model::Element& element)
{
    const RoofShape& shape = element.roof;
    const RoofShape defaults;
    if (shape == defaults) return;
    w.Key("roof");
    w.StartObject();
    if (shape.roofClass != defaults.roofClass) {
        w.Key("class");
        w.Int(shape.roofClass);
    }
    if (shape.slopeAngle != defaults.slopeAngle) {
        w.Key("slopeAngle");
        w.Double(shape.slopeAngle);
    }
    // Four zero coordinates stand for "not given". A line that merely starts at the origin, such
    // as (0, 0) to (5, 0), is still written because one coordinate differs from zero.
    const bool pivotGiven = shape.pivotBegin.x != 0.0 || shape.pivotBegin.y != 0.0 || shape.pivotEnd.x != 0.0 ||
                            shape.pivotEnd.y != 0.0;
    if (pivotGiven) {
        w.Key("pivotLine");
        w.StartArray();
        WritePoint(w, shape.pivotBegin);
        WritePoint(w, shape.pivotEnd);
        w.EndArray();
    }
    if (shape.sideFlag != defaults.sideFlag) {
        w.Key("sideFlag");
        w.Int(shape.sideFlag);
    }
    // The trim is written as a pair: when either value differs from its default, both appear.
    if (shape.edgeTrimKind != defaults.edgeTrimKind || shape.edgeTrimAngle != defaults.edgeTrimAngle) {
        w.Key("edgeTrim");
        w.StartObject();
        w.Key("kind");
        w.Int(shape.edgeTrimKind);
        w.Key("angle");
        w.Double(shape.edgeTrimAngle);
        w.EndObject();
    }
    w.EndObject();
}

}  // namespace ProjectFile
}  // namespace Host
