/*
 * Fills the "{@coord:" values of one element: its position in project, local-origin and survey
 * frames, its angle and compass direction, and flags telling whether coordinates, lengths and
 * angles fall on whole values. ReadCoordinates first collects the shared project values from
 * PropertyCache. A curtain wall with a memo is then worked through segment by segment, while other
 * elements are reduced to a common Placed record that the write helpers turn into values. Openings
 * and panels need their owner read before that, because their angle comes from the owner's line.
 * The angle must be settled before direction and rotation are written.
 */
#include "CoordinateReader.hpp"

#include <cmath>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Resources.hpp"
#include "ElementGeometry.hpp"
#include "Helpers.hpp"
#include "ParamDict.hpp"
#include "ProjectValues.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "ResourceIds.hpp"

namespace {

const GS::UniString kFunction = "ReadCoordinates";
const GS::UniString kUndefined = "UNDEF";
// The plain tolerance feeds the flags without a suffix, the hard one those ending in "_hard".
constexpr double kPlainTolerance = 0.001;
constexpr double kHardTolerance = 1e-6;
// Applied to degrees divided by 1000, as CheckAngleCorrect does.
constexpr double kAngleTolerance = 0.00001;

// What the reader takes from the project and the request once per call.
struct Inputs {
    API_Coord offset;       // O
    API_Coord3D origin;     // L
    bool hasNorth = false;  // N
    // Meaningful only while hasNorth is true.
    double north = 0.0;
    bool correct = true;    // C
    // When off, grid and rotation flags are written as passed without testing, except for a
    // curtain wall whose segments could not be read.
    bool surveyOk = false;  // T
    API_Tranmat survey;
};

// On a missing or invalid value number stays untouched, so the caller's default survives.
bool CachedNumber(const char* rawKey, double& number)
{
    ParamValue value;
    if (!PropertyCache::Instance().FindGlob(rawKey, &value) || !value.isValid) return false;
    number = value.val.hasRawDouble ? value.val.rawDoubleValue : value.val.doubleValue;
    return true;
}

Inputs ReadInputs(const ParamDict& params)
{
    Inputs in;
    // A missing offset or origin is no error: the field keeps its initial value. Only for north is
    // the absence remembered, since no direction can be given without it.
    CachedNumber("{@glob:offsetorigin_x}", in.offset.x);
    CachedNumber("{@glob:offsetorigin_y}", in.offset.y);
    CachedNumber("{@glob:locorigin_x}", in.origin.x);
    CachedNumber("{@glob:locorigin_y}", in.origin.y);
    CachedNumber("{@glob:locorigin_z}", in.origin.z);
    in.hasNorth = CachedNumber("{@glob:glob_north_dir}", in.north);
    if (const ParamValue* flag = params.GetPtr("{@property:sync_correct_flag}"); flag != nullptr && flag->isValid)
        in.correct = flag->val.boolValue;
    PropertyCache& cache = PropertyCache::Instance();
    // This has to run before the two cache fields below are taken over. Once surveyRead is set,
    // later elements reuse the cached transformation.
    if (!cache.surveyRead) GetSurveyPointTransformationToParamDict();
    in.surveyOk = cache.surveyOk;
    in.survey = cache.surveyPointTransformation;
    return in;
}

// Writes into keys already present only.
struct Out {
    ParamDict& dict;
    API_Guid guid;

    void Length(const GS::UniString& name, double metres)
    {
        AddLengthValueToParamDict(GetValueContext(), dict, guid, "{@coord:", name, metres, true);
    }
    void Number(const GS::UniString& name, double value) { AddValueToParamDict(dict, guid, "{@coord:", name, value, true); }
    void Flag(const GS::UniString& name, bool value)
    {
        AddValueToParamDict(GetValueContext(), dict, guid, "{@coord:", name, value, true);
    }
    void Text(const GS::UniString& name, const GS::UniString& value)
    {
        AddValueToParamDict(dict, guid, "{@coord:", name, value, true);
    }
};

API_Coord3D Survey(const Inputs& in, const API_Coord3D& point)
{
    // Without a usable transformation the result is a default point, so project coordinates are
    // not passed off as survey ones.
    return in.surveyOk ? TransformPoint3D(point, in.survey) : API_Coord3D();
}

API_Coord Plus(const API_Coord& a, const API_Coord& b) { return {a.x + b.x, a.y + b.y}; }
API_Coord MinusOrigin(const API_Coord& a, const Inputs& in) { return {a.x - in.origin.x, a.y - in.origin.y}; }

// A host angle in degrees, five decimals; a negative angle stays negative.
double HostAngleToDegrees(double radians)
{
    if (std::fabs(radians) <= 1e-7) return 0.0;
    // Rounding comes before the remainder, so 359.999999 becomes 360 and then 0 instead of staying
    // at 360.
    return std::fmod(Round5(radians * 180.0 / Pi), 360.0);
}

// Adds at most one full turn, which is enough for angles above minus 2 Pi.
double NonNegative(double radians) { return radians < 0.0 ? radians + 2.0 * Pi : radians; }

// An inclination folded into 0...90; below 5 the element lies nearly flat and faces nowhere.
bool IsNearlyHorizontal(double degrees)
{
    // The sign and half turns do not matter: -3 gives 3, and 178 folds to 2, so both count as
    // nearly flat, while 90 stays 90.
    double a = std::fabs(std::fmod(degrees, 180.0));
    if (a > 90.0) a = 180.0 - a;
    return a < 5.0;
}

// ---- grid flags ----

struct LineChecks {
    bool sx = false, sy = false, ex = false, ey = false;

    bool S() const { return sx && sy; }
    bool E() const { return ex && ey; }
    bool All() const { return S() && E(); }
};

LineChecks CheckLine(const API_Coord& s, const API_Coord& e, double tolerance)
{
    // The braces fill LineChecks by position, so this order must follow its field order.
    return {is_integer_mm(s.x, tolerance), is_integer_mm(s.y, tolerance), is_integer_mm(e.x, tolerance),
            is_integer_mm(e.y, tolerance)};
}

void WritePointFlags(Out& out, const GS::UniString& frame, const API_Coord3D& p, bool correct)
{
    // Both tolerances write the same set of keys. A point has a single position, so its "s" flags
    // repeat the plain ones, and a rule can ask for the same start keys on points and lines.
    for (const auto& [tolerance, suffix] : {std::pair<double, const char*>{kPlainTolerance, ""},
                                           std::pair<double, const char*>{kHardTolerance, "_hard"}}) {
        const bool x = !correct || is_integer_mm(p.x, tolerance);
        const bool y = !correct || is_integer_mm(p.y, tolerance);
        out.Flag(frame + "x_correct" + suffix, x);
        out.Flag(frame + "sx_correct" + suffix, x);
        out.Flag(frame + "y_correct" + suffix, y);
        out.Flag(frame + "sy_correct" + suffix, y);
        out.Flag(frame + "s_correct" + suffix, x && y);
        out.Flag(frame + "correct" + suffix, x && y);
    }
}

// The nine flags of a line. Over several segments each flag passes when one segment passes
// it, so "s", "e" and "correct" need one segment to pass all their coordinates.
struct LineFlags {
    bool sx = false, sy = false, ex = false, ey = false, s = false, e = false, all = false;

    static LineFlags AllPass() { return {true, true, true, true, true, true, true}; }
    void Add(const LineChecks& c)
    {
        sx = sx || c.sx;
        sy = sy || c.sy;
        ex = ex || c.ex;
        ey = ey || c.ey;
        // Kept apart from sx and sy: if one segment passes only in x and another only in y, both
        // single flags end true while s stays false.
        s = s || c.S();
        e = e || c.E();
        all = all || c.All();
    }
};

LineFlags FlagsOf(bool correct, const LineChecks& c)
{
    // With the switch off the checks in c are ignored.
    if (!correct) return LineFlags::AllPass();
    LineFlags flags;
    flags.Add(c);
    return flags;
}

// suffix "" or "_hard".
void WriteLineFlags(Out& out, const GS::UniString& frame, const GS::UniString& suffix, const LineFlags& f)
{
    // The keys without a start or end letter repeat the start's flags, which is how seven fields
    // fill nine keys.
    out.Flag(frame + "x_correct" + suffix, f.sx);
    out.Flag(frame + "sx_correct" + suffix, f.sx);
    out.Flag(frame + "y_correct" + suffix, f.sy);
    out.Flag(frame + "sy_correct" + suffix, f.sy);
    out.Flag(frame + "ex_correct" + suffix, f.ex);
    out.Flag(frame + "ey_correct" + suffix, f.ey);
    out.Flag(frame + "s_correct" + suffix, f.s);
    out.Flag(frame + "e_correct" + suffix, f.e);
    out.Flag(frame + "correct" + suffix, f.all);
}

// ---- angles and direction ----

void WriteAngleAndRemainders(Out& out, double angle)
{
    out.Number("symb_rotangle", angle);
    // The remainders keep their fraction: 92.5 gives 2.5 for 5, 10, 45 and 90, and 92.5 for 180. A
    // negative angle gives negative remainders.
    for (const int step : {5, 10, 45, 90, 180})
        out.Number("symb_rotangle_mod" + GS::UniString::Printf("%d", step), std::fmod(angle, step));
}

void WriteRotation(Out& out, double angle, bool correct)
{
    WriteAngleAndRemainders(out, angle);
    // These starting values are the passing ones. They are written as they stand when correct is
    // false, because the check is then not run.
    double fraction = 0.0;
    bool correct1000 = true;
    bool whole = true;
    if (correct) whole = CheckAngleCorrect(angle, kAngleTolerance, fraction, correct1000);
    out.Number("symb_rotangle_fraction", fraction);
    out.Flag("symb_rotangle_correct", whole);
    out.Flag("symb_rotangle_correct_1000", correct1000);
}

void WriteAngleKeys(Out& out, const GS::UniString& name, double angle)
{
    double fraction = 0.0;
    bool correct1000 = true;
    const bool whole = CheckAngleCorrect(angle, kAngleTolerance, fraction, correct1000);
    out.Number(name, angle);
    out.Number(name + "_fraction", fraction);
    out.Flag(name + "_correct", whole);
    out.Flag(name + "_correct_1000", correct1000);
}

void WriteSlantAndAxis(Out& out, const API_Element& element)
{
    // Other types get zero angles and passing flags, so requested keys are filled for them too.
    if (element.header.type.typeID != API_ColumnID) {
        for (const char* name : {"symb_rotangle_slant", "symb_rotangle_axis"}) {
            out.Number(name, 0.0);
            out.Number(GS::UniString(name) + "_fraction", 0.0);
            out.Flag(GS::UniString(name) + "_correct", true);
            out.Flag(GS::UniString(name) + "_correct_1000", true);
        }
        return;
    }
    // The host angle is lifted above zero first, so minus a quarter turn is written as 270 and not
    // as -90.
    WriteAngleKeys(out, "symb_rotangle_slant", HostAngleToDegrees(NonNegative(element.column.slantDirectionAngle)));
    WriteAngleKeys(out, "symb_rotangle_axis", HostAngleToDegrees(NonNegative(element.column.axisRotationAngle)));
}

struct Direction {
    // Lies outside the range of real directions, which run from 0 to just below 360, so it marks
    // an undefined one together with the two texts.
    double degrees = -1.0;
    GS::UniString local = kUndefined;
    GS::UniString english = kUndefined;
};

Direction DirectionOf(double north, double angle)
{
    Direction d;
    GetNorthDirection(north, angle, d.degrees, d.local, d.english);
    return d;
}

void WriteDirection(Out& out, const Direction& d)
{
    out.Number("north_dir", d.degrees);
    out.Text("north_dir_str", d.local);
    out.Text("north_dir_eng", d.english);
}

// ---- owners ----

// What an opening or panel takes from its owner: the line it lies on.
struct OwnerLine {
    // While false, start and end hold no line and must not be used for an angle.
    bool known = false;
    API_Coord start;
    API_Coord end;
    bool flip = false;
    double wallHeight = 0.0;
    bool horizontal = false;  // a panel's curtain wall lies nearly flat
};

GSErrCode ReadOwner(const API_Guid& ownerGuid, const API_Guid& elemGuid, API_Element& owner)
{
    owner = API_Element();
    owner.header.guid = ownerGuid;
    const GSErrCode err = ACAPI_Element_Get(&owner);
    // The report carries the element being read, not its owner, so the message leads to the
    // element whose values are missing.
    if (err != NoError) report_error(kFunction, "ACAPI_Element_Get", err, elemGuid);
    return err;
}

OwnerLine WallLine(const API_Element& wall, const Inputs& in)
{
    // An owner of another type yields an unknown line, which leaves the opening without an angle
    // of its own.
    if (wall.header.type.typeID != API_WallID) return {};
    return {true, Plus(wall.wall.begC, in.offset), Plus(wall.wall.endC, in.offset), wall.wall.flipped,
            wall.wall.height, false};
}

GSErrCode ReadSegments(const API_Guid& curtainWall, const API_Guid& elemGuid, GS::Array<API_CWSegmentType>& segments)
{
    API_ElementMemo memo;
    const GSErrCode err = ACAPI_Element_GetMemo(curtainWall, &memo, APIMemoMask_CWallSegments);
    if (err != NoError) {
        report_error(kFunction, "ACAPI_Element_GetMemo", err, elemGuid);
        return err;
    }
    // The segments must be taken over before the memo is disposed of. On failure the array keeps
    // what the caller passed in, which is an empty one at both call sites.
    segments = memo.cWallSegments;
    ACAPI_DisposeElemMemoHdls(&memo);
    return NoError;
}

// The curtain wall is read whether or not north is known: the panel's position and angle do
// not depend on it.
OwnerLine PanelLine(const API_Element& panel, const API_Element& owner, const Inputs& in)
{
    OwnerLine line;
    if (owner.header.type.typeID != API_CurtainWallID || !owner.header.hasMemo) return line;
    // Set before the segments are read, so the panel's lack of a direction is known even when its
    // line is not.
    line.horizontal = IsNearlyHorizontal(owner.curtainWall.angle);
    GS::Array<API_CWSegmentType> segments;
    if (ReadSegments(owner.header.guid, panel.header.guid, segments) != NoError) return line;
    const Int32 index = panel.cwPanel.segmentIndex;
    // The index comes from the panel and the array from its owner, so it is checked before use.
    // Out of range, the line stays unknown.
    if (index < 0 || static_cast<UIndex>(index) >= segments.GetSize()) return line;
    line.known = true;
    line.start = Plus(segments[index].begC, in.offset);
    line.end = Plus(segments[index].endC, in.offset);
    line.flip = owner.curtainWall.flipped;
    return line;
}

// ---- point and line elements ----

struct Placed {
    bool isLine = false;  // walls and beams
    API_Coord3D point;    // P
    OwnerLine line;       // S, E of a line element or an opening's wall, a panel's segment
    double angle = 0.0;   // A
    bool faces = false;   // has a compass direction
    bool correct = true;  // C, forced off for types without a placement
};

// Starts from the common case, with a direction, the owner's line and the caller's switch, and
// lets each type override what differs. Plan positions get the project offset here. Only columns
// and objects get their angle here; angles that follow a line are computed later by
// ReadCoordinates.
Placed PlaceElement(const API_Element& e, const OwnerLine& ownerLine, const Inputs& in)
{
    Placed p;
    p.correct = in.correct;
    p.faces = true;
    p.line = ownerLine;
    switch (e.header.type.typeID) {
        case API_WallID:
            p.isLine = true;
            p.line = WallLine(e, in);
            break;
        case API_BeamID:
            p.isLine = true;
            // The wall height and the flat flag are left out and keep their defaults, as a beam
            // has no use for them.
            p.line = {true, Plus(e.beam.begC, in.offset), Plus(e.beam.endC, in.offset), e.beam.isFlipped};
            break;
        case API_ColumnID: {
            const API_Coord at = Plus(e.column.origoPos, in.offset);
            p.point = {at.x, at.y, 0.0};
            // Each angle is made non-negative before adding. The sum may pass a full turn and is
            // brought back by the remainder: 270 plus 180 gives 450, written as 90.
            p.angle = HostAngleToDegrees(NonNegative(e.column.axisRotationAngle) +
                                         NonNegative(e.column.slantDirectionAngle));
            break;
        }
        case API_ObjectID: {
            const API_Coord at = Plus(e.object.pos, in.offset);
            p.point = {at.x, at.y, e.object.level};
            // The sign is kept here, so an object turned by minus a quarter turn has the angle
            // -90.
            p.angle = HostAngleToDegrees(e.object.angle);
            p.faces = false;
            break;
        }
        case API_ZoneID: {
            const API_Coord at = Plus(e.zone.pos, in.offset);
            p.point = {at.x, at.y, 0.0};
            p.faces = false;
            break;
        }
        case API_CurtainWallPanelID: {
            const API_Coord at = Plus(e.cwPanel.pos, in.offset);
            p.point = {at.x, at.y, e.cwPanel.height};
            p.faces = !ownerLine.horizontal;
            break;
        }
        // The x of an opening is its distance along the wall, not a project coordinate, so no
        // offset is added. The same holds for doors.
        case API_WindowID: p.point = {e.window.objLoc, 0.0, e.window.lower}; break;
        case API_DoorID: p.point = {e.door.objLoc, 0.0, e.door.lower}; break;
        default:
            // Turning the switch off makes the flags pass, since a type without a case has no
            // position to test.
            p.correct = false;
            p.faces = false;
            break;
    }
    // Comes after the switch so that it overrides each case: without north no element has a
    // direction.
    if (!in.hasNorth) p.faces = false;
    return p;
}

bool IsOpening(API_ElemTypeID type) { return type == API_WindowID || type == API_DoorID; }

// The opening's point on its wall line and whether the opening overlaps the wall at all.
void WriteOpeningOnWall(Out& out, const API_Element& e, const Placed& p, const Inputs& in)
{
    const API_WindowType& opening = e.header.type.typeID == API_WindowID ? e.window : e.door;
    const OwnerLine& wall = p.line;
    const double dx = wall.end.x - wall.start.x;
    const double dy = wall.end.y - wall.start.y;
    const double length = std::hypot(dx, dy);
    // Guards the division by length below. For an unknown or zero-length wall the values of this
    // method are not written.
    if (!wall.known || nearly_equal(length, 0.0)) return;
    const double along = opening.objLoc;
    // The share of the wall's length at which the opening sits: on a wall from (0, 0) to (4, 0), a
    // distance of 1 gives 0.25 and the point (1, 0). It is not clamped, so an opening past the end
    // gives a point past the end.
    const double t = along / length;
    const API_Coord onWall{wall.start.x + t * dx, wall.start.y + t * dy};
    const API_Coord local = MinusOrigin(onWall, in);
    const API_Coord3D survey = Survey(in, {onWall.x, onWall.y, 0.0});
    out.Length("symb_pos_sx", onWall.x);
    out.Length("symb_pos_sy", onWall.y);
    out.Length("symb_pos_lo_sx", local.x);
    out.Length("symb_pos_lo_sy", local.y);
    out.Length("symb_pos_sp_sx", survey.x);
    out.Length("symb_pos_sp_sy", survey.y);
    const double halfWidth = opening.width / 2.0;
    // An opening is outside only when it lies wholly beyond the start, top, bottom or end of the
    // wall. On a wall 4 long, an opening 1 wide centred at 4.4 still overlaps, as its near edge is
    // at 3.9; centred at 4.6 it begins at 4.1 and is outside.
    const bool outside = along + halfWidth < 1e-6 || opening.lower - wall.wallHeight > 1e-6 ||
                         opening.lower + opening.height < 1e-6 || along - halfWidth - length > 1e-6;
    out.Flag("windoor_in_wall", !outside);
}

void WritePointElement(Out& out, const API_Element& e, const Placed& p, const Inputs& in)
{
    API_Coord3D local{p.point.x - in.origin.x, p.point.y - in.origin.y, p.point.z - in.origin.z};
    const API_Coord3D survey = Survey(in, p.point);
    if (IsOpening(e.header.type.typeID)) {
        local.y = 0.0;
        local.z = 0.0;
        // Supplies the "sx" and "sy" lengths, which the loop below does not write.
        WriteOpeningOnWall(out, e, p, in);
    } else {
        // Elements that are not openings pass this test.
        out.Flag("windoor_in_wall", true);
    }
    const struct {
        const char* frame;
        API_Coord3D point;
    } frames[] = {{"symb_pos_", p.point}, {"symb_pos_lo_", local}, {"symb_pos_sp_", survey}};
    for (const auto& f : frames) {
        const GS::UniString frame = f.frame;
        out.Length(frame + "x", f.point.x);
        out.Length(frame + "y", f.point.y);
        out.Length(frame + "z", f.point.z);
    }
    for (const auto& f : frames) WritePointFlags(out, f.frame, f.point, p.correct);
}

// A line's x and y are its start's.
void WriteLinePoints(Out& out, const GS::UniString& frame, const API_Coord& start, const API_Coord& end)
{
    out.Length(frame + "x", start.x);
    out.Length(frame + "sx", start.x);
    out.Length(frame + "y", start.y);
    out.Length(frame + "sy", start.y);
    out.Length(frame + "ex", end.x);
    out.Length(frame + "ey", end.y);
}

void WriteLineElement(Out& out, const Placed& p, const Inputs& in)
{
    const API_Coord s = p.line.start;
    const API_Coord e = p.line.end;
    // The line holds plan coordinates only, so the height goes in as zero and only x and y of the
    // result are used.
    const API_Coord3D sSurvey = Survey(in, {s.x, s.y, 0.0});
    const API_Coord3D eSurvey = Survey(in, {e.x, e.y, 0.0});
    const struct {
        const char* frame;
        API_Coord start;
        API_Coord end;
    } frames[] = {{"symb_pos_", s, e},
                  {"symb_pos_lo_", MinusOrigin(s, in), MinusOrigin(e, in)},
                  {"symb_pos_sp_", {sSurvey.x, sSurvey.y}, {eSurvey.x, eSurvey.y}}};
    for (const auto& f : frames) WriteLinePoints(out, f.frame, f.start, f.end);
    out.Flag("windoor_in_wall", true);
    // Both ends carry the same offset, so it cancels out of the length.
    const double length = std::hypot(e.x - s.x, e.y - s.y);
    out.Flag("l_correct", !p.correct || is_integer_mm(length, kPlainTolerance));
    out.Flag("l_correct_hard", !p.correct || is_integer_mm(length, kHardTolerance));
    for (const auto& f : frames) {
        // Each frame is tested on its own coordinates, because a line on whole values in the
        // project can be off them once the local origin is subtracted.
        WriteLineFlags(out, f.frame, "", FlagsOf(p.correct, CheckLine(f.start, f.end, kPlainTolerance)));
        WriteLineFlags(out, f.frame, "_hard", FlagsOf(p.correct, CheckLine(f.start, f.end, kHardTolerance)));
    }
}

// ---- curtain walls ----

void ReadCurtainWall(Out& out, const API_Element& e, const Inputs& in)
{
    // Once true it stays true: no north or a nearly flat wall settles it here, and segments that
    // disagree can set it in the loop.
    bool undefined = !in.hasNorth || IsNearlyHorizontal(e.curtainWall.angle);
    GS::Array<API_CWSegmentType> segments;
    // An empty list counts as not read, so such a wall fails its flags instead of passing with
    // nothing tested.
    const bool read = ReadSegments(e.header.guid, e.header.guid, segments) == NoError && !segments.IsEmpty();

    API_Coord first, firstLocal, last, lastLocal;
    double angle = 0.0, fraction = 0.0;
    bool angleCorrect = false, angleCorrect1000 = false;
    LineFlags project, local;
    Direction direction;
    GS::UniString firstEnglish;
    for (UIndex i = 0; i < segments.GetSize(); ++i) {
        const API_Coord s = Plus(segments[i].begC, in.offset);
        const API_Coord end = Plus(segments[i].endC, in.offset);
        if (i == 0) {
            first = s;
            firstLocal = MinusOrigin(s, in);
        }
        // Moves on with each segment while first stays, so the wall is written as one line from
        // the first start to the last end.
        last = end;
        lastLocal = MinusOrigin(end, in);
        // The angle and fraction are overwritten on each pass, so the last segment's values are
        // written, while the flags gather over all segments.
        CalcSegmentAngle(s.x, s.y, end.x, end.y, e.curtainWall.flipped, angle);
        bool correct1000 = false;
        // The call stands left of the "or" so that it runs for each segment, even after an earlier
        // one passed; it also sets fraction and correct1000.
        angleCorrect = CheckAngleCorrect(angle, kAngleTolerance, fraction, correct1000) || angleCorrect;
        angleCorrect1000 = angleCorrect1000 || correct1000;
        project.Add(CheckLine(s, end, kPlainTolerance));
        local.Add(CheckLine(MinusOrigin(s, in), MinusOrigin(end, in), kPlainTolerance));
        // Skips only the direction; the points and flags above are still gathered for the
        // remaining segments.
        if (undefined) continue;
        direction = DirectionOf(in.north, angle);
        // Segments are compared by sector name, not by degrees: directions of 40 and 50 are both
        // "NE" and agree.
        if (firstEnglish.IsEmpty()) firstEnglish = direction.english;
        // Segments facing different ways give the wall no single direction.
        if (!direction.english.IsEmpty() && direction.english != firstEnglish) undefined = true;
    }
    // Without segments the wall faces nowhere rather than north.
    if (undefined || !read) direction = Direction();
    WriteDirection(out, direction);

    WriteLinePoints(out, "symb_pos_", first, last);
    WriteLinePoints(out, "symb_pos_lo_", firstLocal, lastLocal);
    WriteAngleAndRemainders(out, angle);

    // A wall whose segments could not be read passes no test, whatever the switch says.
    if (!in.correct && read) {
        project = local = LineFlags::AllPass();
        // Cleared along with the flags so that it does not contradict them. The angle itself has
        // been written as measured.
        fraction = 0.0;
        angleCorrect = angleCorrect1000 = true;
    }
    // Curtain walls get flags for the plain tolerance only, in the project and local frames.
    WriteLineFlags(out, "symb_pos_lo_", "", local);
    WriteLineFlags(out, "symb_pos_", "", project);
    out.Number("symb_rotangle_fraction", fraction);
    out.Flag("symb_rotangle_correct", angleCorrect);
    out.Flag("symb_rotangle_correct_1000", angleCorrect1000);
}

}  // namespace

// The difference is taken from end to start and Pi is added to turn it back, which moves the range
// of atan2 to 0...2 Pi. From (0, 0) to (0, 1) dy is -1, atan2 gives -90 degrees and the result is
// 90; with flip it is 270.
void CalcSegmentAngle(double x1, double y1, double x2, double y2, bool flip, double& angle)
{
    const double dx = flip ? x2 - x1 : x1 - x2;
    const double dy = flip ? y2 - y1 : y1 - y2;
    // Coinciding points get 0; otherwise the added Pi would turn them into 180.
    const double radians = nearly_equal(dx, 0.0) && nearly_equal(dy, 0.0) ? 0.0 : std::atan2(dy, dx) + Pi;
    if (std::fabs(radians) <= 1e-9) {
        angle = 0.0;
        return;
    }
    // A line along positive x comes out as a full turn. Rounding to nine decimals makes it exactly
    // 360, which the remainder turns into 0.
    angle = std::fmod(std::round(radians * 180.0 / Pi * 1e9) / 1e9, 360.0);
}

bool CheckAngleCorrect(double angle, double tolerance, double& fraction, bool& correct1000)
{
    const double magnitude = std::fabs(angle);
    // The sign is dropped first, so -45.25 and 45.25 share the part 0.25. It is scaled by the
    // tolerance: 0.25 with 0.00001 gives 25000000.
    fraction = (magnitude - std::floor(magnitude)) * 1000.0 / tolerance;
    // Dividing by 1000 lets the millimetre test work on whole degrees: 45 becomes 0.045. This flag
    // has its own fixed, looser tolerance, so an angle slightly off can pass here and fail the
    // stricter result.
    correct1000 = is_integer_mm(angle / 1000.0, 0.001);
    return is_integer_mm(angle / 1000.0, tolerance);
}

void GetNorthDirection(double north, double angle, double& direction, GS::UniString& localText,
                       GS::UniString& englishText)
{
    // The two tables run in parallel, clockwise from north in steps of 45 degrees, so an entry
    // moved in one must move in the other.
    static const char* const english[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    static const Int32 messages[] = {20, 27, 26, 25, 24, 23, 22, 21};
    // The quarter turn makes an element at right angles to north's angle face north: with north at
    // 90, angle 0 gives 0, "N", and angle 90 gives 90, "E".
    double d = std::fmod(angle - north + 90.0, 360.0);
    // Snapping tiny values first keeps one just below zero from being lifted to almost 360. Other
    // negative values gain a full turn, so -90 becomes 270, "W".
    if (std::fabs(d) < 1e-7)
        d = 0.0;
    else
        d = Round5(d < 0.0 ? d + 360.0 : d);
    if (d >= 360.0) d = 0.0;  // rounding can carry a direction just short of north onto 360
    int sector = -1;
    for (int i = 0; i < 8 && sector < 0; ++i)
        if (nearly_equal(d, i * 45.0 + 22.5)) sector = i;  // a boundary belongs to the lower sector
    // Directions above 337.5 round to 8, which the remainder brings back to "N".
    if (sector < 0) sector = ((static_cast<int>(std::round(d / 45.0)) % 8) + 8) % 8;
    direction = d;
    englishText = english[sector];
    localText = RSGetIndString(ResId::MessageList + GetLanguageResourceOffset(), messages[sector],
                               ACAPI_GetOwnResModule());
}

bool ReadCoordinates(const API_Element& element, ParamDict& params)
{
    const Inputs in = ReadInputs(params);
    Out out{params, element.header.guid};
    out.Flag("has_distant_element", !(nearly_equal(in.offset.x, 0.0) && nearly_equal(in.offset.y, 0.0)));
    const API_ElemTypeID type = element.header.type.typeID;
    // A curtain wall without a memo goes down the general route, where PlaceElement has no case
    // for it, so its direction is undefined and its flags pass.
    if (type == API_CurtainWallID && element.header.hasMemo) {
        ReadCurtainWall(out, element, in);
        return true;
    }

    OwnerLine ownerLine;
    if (IsOpening(type) || type == API_CurtainWallPanelID) {
        const API_Guid ownerGuid = type == API_WindowID ? element.window.owner
                                   : type == API_DoorID ? element.door.owner
                                                        : element.cwPanel.owner;
        API_Element owner;
        // The only failing exit; has_distant_element has been written by then.
        if (ReadOwner(ownerGuid, element.header.guid, owner) != NoError) return false;
        ownerLine = IsOpening(type) ? WallLine(owner, in) : PanelLine(element, owner, in);
    }

    Placed placed = PlaceElement(element, ownerLine, in);
    WriteSlantAndAxis(out, element);
    if (!placed.isLine) WritePointElement(out, element, placed, in);
    // For walls, beams, openings and panels with a known line this replaces the angle from
    // PlaceElement. Columns, objects and zones have no such line and keep theirs.
    if (placed.line.known)
        CalcSegmentAngle(placed.line.start.x, placed.line.start.y, placed.line.end.x, placed.line.end.y,
                         placed.line.flip, placed.angle);
    if (placed.isLine) WriteLineElement(out, placed, in);
    WriteDirection(out, placed.faces ? DirectionOf(in.north, placed.angle) : Direction());
    WriteRotation(out, placed.angle, placed.correct);
    return true;
}
