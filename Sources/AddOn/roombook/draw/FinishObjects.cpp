/*
 * Turns a finishing piece into a placed library object by converting its geometry into GDL
 * parameters in the object's own coordinates. Both drawing paths, linear and polygon, load the
 * tool or Favorite defaults, take either those or the stored object, fill a parameter table,
 * reduce it to what differs, update placement through an element mask, and then create, change or
 * leave the object. The drawing record carries the state: its GUID chooses between reuse and
 * creation, and it receives the outcome. The geometric helpers at the end serve the label
 * placement of ceilings.
 */
#include "roombook/draw/FinishObjects.hpp"

#include <algorithm>
#include <cmath>

#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "Helpers.hpp"
#include "Reporter.hpp"
#include "roombook/materials/FinishDefaults.hpp"

namespace Roombook {

namespace {

// Serves both as a length tolerance for coordinates and as a tolerance for cross products, which
// are areas, so changing it shifts the label order and the crossing test together.
constexpr double Eps = 1e-9;
constexpr double MinOpeningSize = 1e-4;
constexpr USize MaxGdlTextLength = 255;

// What a linear piece gives the object: its segment, height, end angles, story and base.
struct LinearPiece {
    // The direction from (x0, y0) to (x1, y1) matters: the object is inserted at the second point
    // and looks back to the first.
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    double height = 0.0;
    double angleStart = Pi / 2, angleEnd = Pi / 2;
    Int16 story = 0;
    double storyBase = 0.0;  // base height relative to the story
};

GDLHelpers::Param Number(double value)
{
    GDLHelpers::Param param;
    param.number = value;
    return param;
}

GDLHelpers::Param Text(const GS::UniString& value)
{
    GDLHelpers::Param param;
    param.text = value;
    return param;
}

// The values are given row by row and must number at least rows times columns.
// GDLParams_ApplyToMemo drops a table that is shorter, or one with a zero dimension, instead of
// writing it.
GDLHelpers::Param Array(Int32 rows, Int32 columns, GS::Array<double> values)
{
    GDLHelpers::Param param;
    param.dim1 = rows;
    param.dim2 = columns;
    param.numbers = std::move(values);
    return param;
}

// A host name takes precedence over the plain name. The defaults lookup and the error reports both
// go through here, so a message names the same Favorite that was asked for.
GS::UniString FavoriteNameOf(const OtdDrawData& draw)
{
    return draw.favorite.hostName.IsEmpty() ? draw.favorite.name : draw.favorite.hostName;
}

// The stored object to change, or a copy of the defaults to create; false when neither can be had.
bool ObjectToDraw(const API_Guid& reuse, const API_Element& defaults, const API_ElementMemo& defaultMemo,
                  API_Element& element, API_ElementMemo& memo, bool& create)
{
    // A null GUID means nothing is there to reuse. The flag is set before the stored object is
    // read, so the caller knows which path was taken even when the read fails.
    create = reuse == APINULLGuid;
    if (create) {
        element = defaults;
        memo = defaultMemo;
        return true;
    }
    return GetExsist(reuse, element, memo);
}

// Creates the object, or changes what differs of the stored one; NoError when nothing differs.
GSErrCode PlaceObject(API_Element& element, API_ElementMemo& memo, const API_ElementMask& mask, bool paramsChanged,
                      bool create, const char*& call)
{
    // The mask plays no part here: a new element is passed whole, together with its memo.
    if (create) {
        call = "ACAPI_Element_Create";
        element.header.guid = APINULLGuid;
        return ACAPI_Element_Create(&element, &memo);
    }
    // A stored object that already matches is not touched at all. The call name then stays empty,
    // which does no harm because it is only read after an error.
    if (mask.fields.IsEmpty() && !paramsChanged) return NoError;
    call = "ACAPI_Element_Change";
    // The memo mask names the parameters only if one of them changed; with 0 the change covers
    // just the masked element fields.
    return ACAPI_Element_Change(&element, &mask, &memo, paramsChanged ? APIMemoMask_AddPars : 0);
}

// Position, angle and level of the stored object take the given ones where they differ.
void UpdatePlacement(API_Element& element, API_ElementMask& mask, const API_Coord& pos, double angle, double level)
{
    // The comparisons are exact, so the caller has to compute its values the same way on every
    // run. A difference in the last bit is enough to mark the field and cause a change.
    API_ObjectType& object = element.object;
    if (object.pos.x != pos.x || object.pos.y != pos.y) {
        object.pos = pos;
        ACAPI_ELEMENT_MASK_SET(mask, API_ObjectType, pos);
    }
    if (object.angle != angle) {
        object.angle = angle;
        ACAPI_ELEMENT_MASK_SET(mask, API_ObjectType, angle);
    }
    if (object.level != level) {
        object.level = level;
        ACAPI_ELEMENT_MASK_SET(mask, API_ObjectType, level);
    }
}

void Succeed(OtdDrawData& draw, const API_Element& element, bool created)
{
    // Read after the API call, when a created element's header holds its new GUID; for a reused
    // object this is the GUID it already had.
    draw.otdGuid = element.header.guid;
    draw.writeSucceeded = true;
    draw.wasCreated = created;
    draw.drawError = NoError;
}

// One row of 9 per opening of some size; the object measures along its x axis from the end.
GDLHelpers::Param OpeningRows(double length, const GS::Array<OtdOpening>& openings,
                              double baseHeight)
{
    GS::Array<double> values;
    Int32 rows = 0;
    for (const OtdOpening& opening : openings) {
        // An opening without real width or height gets no row, so the row count can be lower than
        // the number of openings.
        if (opening.width < MinOpeningSize || opening.height < MinOpeningSize) continue;
        // The position is the opening's centre measured from the piece's start, so it is mirrored
        // here. With length 5, position 2 and width 1, the opening runs from x1 = 2.5 to x2 = 3.5
        // in the object.
        const double x1 = length - opening.position - opening.width / 2.0;
        const double x2 = length - opening.position + opening.width / 2.0;
        // Opening heights share the reference of baseHeight, while the object counts from its own
        // base: bottom 3.9 over a base of 3.0 gives a sill of 0.9, and a height of 1.2 puts the
        // top at 2.1.
        const double sill = opening.bottom - baseHeight;
        const double top = sill + opening.height;
        // The four corners follow the first value in the order lower x1, upper x1, upper x2, lower
        // x2, which makes the 9 columns of the row.
        for (double v : {0.106, x1, sill, x1, top, x2, top, x2, sill}) values.Push(v);
        ++rows;
    }
    // A table without rows would be dropped by GDLParams_ApplyToMemo, and a reused object would
    // keep its former openings. The 1 by 2 table of zeros overwrites them instead.
    if (rows == 0) return Array(1, 2, {0.0, 0.0});
    return Array(rows, 9, std::move(values));
}

void LinearParams(const LinearPiece& piece, double length, Int16 material, const GS::Array<OtdOpening>& openings,
                  double baseHeight, GdlParamTable& params)
{
    const double h = piece.height;
    const double m = material;
    params.Put("{@gdl:ac_refside}", Number(1));
    params.Put("{@gdl:gs_bw_mat}", Number(m));
    params.Put("{@gdl:matp1}", Number(m));
    params.Put("{@gdl:ac_wall_height}", Number(h));
    params.Put("{@gdl:ac_wall_length}", Number(length));
    params.Put("{@gdl:ac_wall_radius}", Number(0));
    params.Put("{@gdl:ac_side_poly}", Array(1, 2, {0.0, 0.0}));
    // Each row is one point as distance along the piece and height. For length 4 and height 2.5
    // the top edge is (0, 2.5), (4, 2.5) and the bottom edge (0, 0), (4, 0).
    params.Put("{@gdl:ac_top_poly}", Array(2, 2, {0.0, h, length, h}));
    params.Put("{@gdl:ac_bot_poly}", Array(2, 2, {0.0, 0.0, length, 0.0}));
    params.Put("{@gdl:ac_angles}", Array(1, 2, {piece.angleStart, piece.angleEnd}));
    params.Put("{@gdl:ac_wd_poly}", OpeningRows(length, openings, baseHeight));
}

void DrawLinear(const LinearPiece& piece, double baseHeight, bool segmentValid,
                OtdDrawData& draw, const GS::Array<OtdOpening>& openings)
{
    // The error is set in advance so that every early return below reports a failure; only a
    // successful placement resets it, and a failed API call replaces it with its own code.
    draw.drawError = APIERR_BADPARS;
    if (!segmentValid || !std::isfinite(piece.storyBase)) return;
    API_Element defaults;
    API_ElementMemo defaultMemo;
    if (!Object_GetDefault(FavoriteNameOf(draw), draw.typeOtd, defaults, defaultMemo)) return;
    API_Element element;
    API_ElementMemo memo;
    bool create = false;
    if (!ObjectToDraw(draw.otdGuid, defaults, defaultMemo, element, memo, create)) return;
    // The stored GUID can belong to an element of another kind, which cannot take object
    // parameters. Clearing it makes a later draw with this record go the creation way in
    // ObjectToDraw.
    if (element.header.type.typeID != API_ObjectID) {
        draw.otdGuid = APINULLGuid;
        return;
    }
    const double dx = piece.x1 - piece.x0;
    const double dy = piece.y1 - piece.y0;
    const double length = std::hypot(dx, dy);
    // Written as a negated comparison so that a NaN length is refused as well as a zero one; the
    // second test refuses an infinite one.
    if (!(length > 1e-12) || !std::isfinite(length)) return;

    GdlParamTable params;
    LinearParams(piece, length, draw.material.material, openings, baseHeight, params);
    const bool paramsChanged = GDLParams_ApplyToMemo(memo, params);

    // The object's x axis runs from the piece's end back to its start.
    double angle = std::fmod(std::atan2(dy, dx) + Pi, 2 * Pi);
    // Keeps the angle in the range from 0 up to but not including 2 Pi, so one direction has one
    // value for the exact comparison in UpdatePlacement. A piece running along +x gets Pi; one
    // running along -x reaches 2 Pi before the fmod and ends at 0.
    if (angle < 0) angle += 2 * Pi;
    if (angle >= 2 * Pi) angle = 0;
    API_ElementMask mask;
    // Layer and renovation status are taken from the defaults on reuse too, not from the stored
    // object.
    ElementHead_Update(element, mask, piece.story, defaults.header.layer, defaults.header.renovationStatus);
    UpdatePlacement(element, mask, API_Coord{piece.x1, piece.y1}, angle, piece.storyBase);
    const API_AttributeIndex material = draw.material.material;
    if (element.object.mat != material) {
        element.object.mat = material;
        ACAPI_ELEMENT_MASK_SET(mask, API_ObjectType, mat);
    }

    const char* call = "";
    const GSErrCode err = PlaceObject(element, memo, mask, paramsChanged, create, call);
    if (err == NoError) {
        Succeed(draw, element, create);
        return;
    }
    // A library index of 0 means the object refers to no library part, so the user gets advice on
    // the library and the Favorite instead of the bare API call name.
    if (element.object.libInd != 0) {
        report_error("Draw_Object_Linear err", call, err, draw.baseGuid);
    } else {
        report_error("RoomBook",
                     "Cannot create or update the wall finish: the GDL object has no valid library part (library "
                     "index is 0). Favorite: '" +
                         FavoriteNameOf(draw) +
                         "'. Check that the required library is loaded and reselect the GDL object in the Favorite. "
                         "If no Favorite is used, check the Object tool defaults.",
                     err, draw.baseGuid);
    }
    draw.drawError = err;
}

// The start height when both ends are equal, else their mean.
double BaseHeightOf(double z0, double z1)
{
    return nearly_equal(z0, z1) ? z0 : (z0 + z1) / 2.0;
}

// Works for any piece type with these field names, here OtdWall and OtdBeam. The object has a
// single level, so a piece with ends at heights 2 and 4 is based at 3 before the conversion to the
// story.
template <typename Piece>
LinearPiece LinearOf(const GS::Array<Story>& stories, const Piece& p)
{
    LinearPiece piece;
    piece.x0 = p.x0;
    piece.y0 = p.y0;
    piece.x1 = p.x1;
    piece.y1 = p.y1;
    piece.height = p.height;
    piece.angleStart = p.angleStart;
    piece.angleEnd = p.angleEnd;
    piece.story = p.story;
    piece.storyBase = ElevationFromStory(BaseHeightOf(p.z0, p.z1), p.story, stories);
    return piece;
}

// Distinct vertices of a contour: a closing repeat of the first is left out.
GS::Array<Geometry::Point2D> DistinctVertices(const Geometry::Contour2D& contour)
{
    GS::Array<Geometry::Point2D> vertices;
    for (const Geometry::Point2D& v : contour.vertices) {
        // Repeats that follow each other are dropped here and the closing one below, so A, B, B,
        // C, A becomes A, B, C. A contour that is one repeated point keeps that single vertex.
        if (!vertices.IsEmpty() && vertices[vertices.GetSize() - 1] == v) continue;
        vertices.Push(v);
    }
    while (vertices.GetSize() > 1 && vertices[vertices.GetSize() - 1] == vertices[0]) vertices.Pop();
    return vertices;
}

void PolyParams(const Geometry::Polygon2D& polygon, double originX, double originY, GdlParamTable& params)
{
    GS::Array<double> whole;
    // Only the first contour goes into this table, as one row of alternating x and y: a triangle
    // gives 1 by 6. The other contours appear only in the coordinate table below.
    if (!polygon.contours.IsEmpty()) {
        for (const Geometry::Point2D& v : DistinctVertices(polygon.contours[0])) {
            whole.Push(v.x - originX);
            whole.Push(v.y - originY);
        }
    }
    // The count is taken before the array is moved into the parameter, since its size cannot be
    // relied on afterwards.
    const Int32 wholeCount = static_cast<Int32>(whole.GetSize());
    params.Put("{@gdl:ac_whole_poly}", Array(1, wholeCount, std::move(whole)));
    GS::Array<double> coords;
    Int32 rows = 0;
    for (const Geometry::Contour2D& contour : polygon.contours) {
        const GS::Array<Geometry::Point2D> vertices = DistinctVertices(contour);
        if (vertices.IsEmpty()) continue;
        for (const Geometry::Point2D& v : vertices) {
            for (double value : {0.025, v.x - originX, v.y - originY}) coords.Push(value);
            ++rows;
        }
        // Each contour is closed by repeating its first vertex with a different leading value.
        // That is why DistinctVertices removes a closing repeat beforehand: otherwise the point
        // would appear twice. A square with a triangular hole gives 5 + 4 = 9 rows.
        for (double value : {0.051, vertices[0].x - originX, vertices[0].y - originY}) coords.Push(value);
        ++rows;
    }
    params.Put("{@gdl:ac_coords}", Array(rows, 3, std::move(coords)));
}

// Label and field points; only for a new object, so a user's later placement stays.
void LabelParams(const Geometry::Polygon2D& polygon, TypeOtd type, double originX, double originY,
                 const Geometry::Box2DData& box, GdlParamTable& params)
{
    const double width = box.xMax - box.xMin;
    const double height = box.yMax - box.yMin;
    if (type == TypeOtd_Ceil) {
        Geometry::Point2D p, q;
        // The diagonal comes in model coordinates, so the origin is subtracted from both ends; the
        // text goes to its midpoint.
        if (Polygon_FindLabelDiagonal(polygon, p, q)) {
            params.Put("{@gdl:pos_x1}", Number(p.x - originX));
            params.Put("{@gdl:pos_y1}", Number(p.y - originY));
            params.Put("{@gdl:pos_x2}", Number(q.x - originX));
            params.Put("{@gdl:pos_y2}", Number(q.y - originY));
            params.Put("{@gdl:pos_xtxt}", Number((p.x + q.x) / 2.0 - originX));
            params.Put("{@gdl:pos_ytxt}", Number((p.y + q.y) / 2.0 - originY));
        } else {
            // Without a usable diagonal the bounding box stands in, and the first point keeps its
            // default. A box of 4 by 3 puts the second point at (3.9, 2.9) and the text at (1.95,
            // 1.45).
            params.Put("{@gdl:pos_x2}", Number(width - 0.1));
            params.Put("{@gdl:pos_y2}", Number(height - 0.1));
            params.Put("{@gdl:pos_xtxt}", Number((width - 0.1) / 2.0));
            params.Put("{@gdl:pos_ytxt}", Number((height - 0.1) / 2.0));
        }
    }
    if (type == TypeOtd_Floor) {
        params.Put("{@gdl:pos_x1}", Number(width / 2.0));
        params.Put("{@gdl:pos_y1}", Number(height / 2.0));
    }
    if (type == TypeOtd_Floor || type == TypeOtd_Ceil)
        params.Put("{@gdl:fieldorig}", Array(1, 2, {width / 2.0, height / 2.0}));
}

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a, negative on the right, zero on it. For (0, 0), (1, 0), (0, 1) it is 1.
double Cross(const Geometry::Point2D& o, const Geometry::Point2D& a, const Geometry::Point2D& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// A value within Eps of zero has no side, so a segment that merely touches the other's line does
// not count as crossing it.
bool StrictlyOpposite(double a, double b)
{
    return (a > Eps && b < -Eps) || (a < -Eps && b > Eps);
}

// The shared length must exceed Eps: 0..2 and 1..3 share 1 and overlap, while 0..1 and 1..2 share
// only a point and do not. The ends may be given in either order.
bool RangesOverlap(double a1, double a2, double b1, double b2)
{
    return std::min(std::max(a1, a2), std::max(b1, b2)) - std::max(std::min(a1, a2), std::min(b1, b2)) > Eps;
}

// Smaller x + y first; sums within 1e-9 by x.
bool LabelOrderBefore(const Geometry::Point2D& a, const Geometry::Point2D& b)
{
    const double sa = a.x + a.y;
    const double sb = b.x + b.y;
    if (std::fabs(sa - sb) <= Eps) return a.x < b.x;
    return sa < sb;
}

}  // namespace

void Draw_Object_Linear(const GS::Array<Story>& stories, OtdWall& piece, const GS::Array<OtdOpening>& openings)
{
    // An invalid segment is still passed on, so that DrawLinear records the refusal in the piece's
    // drawing record.
    const bool valid = OtdPiece_IsSegmentValid(piece, true);
    DrawLinear(LinearOf(stories, piece), OtdWall_BaseHeight(piece), valid, piece.draw, openings);
}

void Draw_Object_Linear(const GS::Array<Story>& stories, OtdBeam& piece, const GS::Array<OtdOpening>& openings)
{
    const bool valid = OtdPiece_IsSegmentValid(piece, true);
    // The openings are measured from the same base height that LinearOf turns into the object's
    // level, so sills and object base agree.
    DrawLinear(LinearOf(stories, piece), BaseHeightOf(piece.z0, piece.z1), valid, piece.draw, openings);
}

void Object_Draw_Poly(const GS::Array<Story>& stories, const Geometry::Polygon2D& polygon, double level, Int16 story,
                      const GS::UniString& objectText, OtdDrawData& draw)
{
    // The GUID is saved before the record is cleared. From here on every failing return leaves a
    // null GUID and no success flag; Succeed puts the GUID back, also when the object needed no
    // change.
    const API_Guid reuse = draw.otdGuid;
    draw.otdGuid = APINULLGuid;
    draw.writeSucceeded = false;
    draw.wasCreated = false;
    draw.drawError = APIERR_BADPARS;
    API_Element defaults;
    API_ElementMemo defaultMemo;
    if (!Object_GetDefault(FavoriteNameOf(draw), draw.typeOtd, defaults, defaultMemo)) return;
    API_Element element;
    API_ElementMemo memo;
    bool create = false;
    if (!ObjectToDraw(reuse, defaults, defaultMemo, element, memo, create)) return;
    if (element.header.type.typeID != API_ObjectID) return;

    // The lower-left corner of the bounding box becomes the object's insertion point, and all
    // polygon coordinates are given relative to it.
    const Geometry::Box2DData box = Geometry::GetBoundBox(polygon);
    const double x0 = box.xMin;
    const double y0 = box.yMin;
    const double m = draw.material.material;
    GdlParamTable params;
    // A floor receives the absolute level here, while the level of the element itself is made
    // relative to the story further down.
    if (draw.typeOtd == TypeOtd_Floor) params.Put("{@gdl:ac_ref_height}", Number(level));
    if (draw.typeOtd == TypeOtd_Ceil) params.Put("{@gdl:ac_ref_height}", Number(0));
    params.Put("{@gdl:tip_pol}", Text(objectText));
    params.Put("{@gdl:mun_zone}", Number(1));
    params.Put("{@gdl:ac_pitch}", Number(0));
    params.Put("{@gdl:ac_ceilling_side}", Number(0));
    params.Put("{@gdl:ac_ceiling_type}", Number(0));
    params.Put("{@gdl:ceil_mat}", Number(m));
    params.Put("{@gdl:matedge}", Number(m));
    params.Put("{@gdl:matceipanel}", Number(m));
    params.Put("{@gdl:ceil_thk}", Number(0.02));
    params.Put("{@gdl:ac_thickness}", Number(0.02));
    params.Put("{@gdl:ac_slab_side}", Number(0));
    PolyParams(polygon, x0, y0, params);
    if (create) LabelParams(polygon, draw.typeOtd, x0, y0, box, params);
    const bool paramsChanged = GDLParams_ApplyToMemo(memo, params);

    // Types other than floor and ceiling keep the level of the stored object or of the defaults.
    double objectLevel = element.object.level;
    if (draw.typeOtd == TypeOtd_Floor || draw.typeOtd == TypeOtd_Ceil)
        objectLevel = ElevationFromStory(level, story, stories);
    API_ElementMask mask;
    ElementHead_Update(element, mask, story, defaults.header.layer, defaults.header.renovationStatus);
    // The object's own angle is handed back, so only position and level can differ here.
    UpdatePlacement(element, mask, API_Coord{x0, y0}, element.object.angle, objectLevel);

    const char* call = "";
    const GSErrCode err = PlaceObject(element, memo, mask, paramsChanged, create, call);
    if (err == NoError) {
        Succeed(draw, element, create);
        return;
    }
    report_error("Object_Draw_Poly", FavoriteNameOf(draw), err, draw.baseGuid);
    draw.drawError = err;
}

bool GDLParams_ApplyToMemo(API_ElementMemo& memo, GdlParamTable& params)
{
    bool changed = false;
    // The loop runs over the memo's parameters and not over the table, so keys can be deleted on
    // the way. A key that no parameter matches stays in the table and does not count as a change.
    for (const API_AddParType& parameter : memo.params) {
        const GS::UniString key = "{@gdl:" + parameter.name.ToLowerCase() + "}";
        const GDLHelpers::Param* value = params.GetPtr(key);
        if (value == nullptr) continue;
        const Int32 type = parameter.typeID;
        const bool isArray = parameter.typeMod == API_ParArray;
        bool equal = false;
        if (type < APIParT_Integer || type > APIParT_Profile || type == APIParT_LightSw ||
            type == APIParT_Separator || type == APIParT_Title) {
            equal = true;  // not ours to write
        } else if (type == APIParT_CString) {
            // Text arrays are left alone. A single text is compared by its first 255 characters,
            // so a longer one counts as equal when the stored value is exactly that prefix.
            equal = isArray || value->text.GetPrefix(MaxGdlTextLength) == parameter.value.uStr;
        } else if (isArray) {
            // Multiplied in 64 bits so that large dimensions cannot overflow.
            const Int64 count = static_cast<Int64>(value->dim1) * value->dim2;
            if (count <= 0 || static_cast<Int64>(value->numbers.GetSize()) < count) {
                // The shape has to match as well as the values: a stored 1 by 4 table differs from
                // a new 2 by 2 one with the same numbers. Extra stored values beyond the count are
                // ignored.
                equal = true;  // a table short of values cannot be written
            } else if (parameter.dim1 == value->dim1 && parameter.dim2 == value->dim2 &&
                       static_cast<Int64>(parameter.value.realArray.GetSize()) >= count) {
                equal = true;
                for (UIndex i = 0; i < static_cast<UIndex>(count) && equal; ++i)
                    equal = parameter.value.realArray[i] == value->numbers[i];
            }
        } else {
            equal = parameter.value.real == value->number;
        }
        if (equal)
            params.Delete(key);
        else
            changed = true;
    }
    // Written once, after the loop has removed the matching keys, so a table that matches
    // throughout leaves the memo as it was.
    if (changed) WriteGdlParamsToMemo(memo, params);
    return changed;
}

bool Polygon_FindLabelDiagonal(const Geometry::Polygon2D& polygon, Geometry::Point2D& p, Geometry::Point2D& q)
{
    if (polygon.contours.IsEmpty()) return false;
    const GS::Array<Geometry::Point2D>& first = polygon.contours[0].vertices;
    if (first.GetSize() < 3) return false;
    // The start is the vertex with the smallest x + y, which need not be the one with the smallest
    // x or the smallest y.
    Geometry::Point2D lowest = first[0];
    for (const Geometry::Point2D& v : first)
        if (LabelOrderBefore(v, lowest)) lowest = v;
    GS::Array<Geometry::Point2D> candidates;
    for (const Geometry::Point2D& v : first) {
        // A vertex level with the start or straight above it is no candidate, since the diagonal
        // would span a box without height or width.
        if (!(v.x > lowest.x + Eps && v.y > lowest.y + Eps)) continue;
        // Insertion keeps the candidates sorted by LabelOrderBefore, so the first one that passes
        // the test below is the one with the smallest x + y, not the longest diagonal.
        UIndex at = candidates.GetSize();
        while (at > 0 && LabelOrderBefore(v, candidates[at - 1])) --at;
        candidates.Insert(at, v);
    }
    for (const Geometry::Point2D& candidate : candidates) {
        bool crosses = false;
        // Edges of all contours are tested, holes included, and the modulo adds the closing edge.
        // If the contour repeats its first vertex, that edge has zero length and never counts as a
        // crossing.
        for (const Geometry::Contour2D& contour : polygon.contours) {
            const USize n = contour.vertices.GetSize();
            for (UIndex i = 0; i < n && !crosses; ++i)
                crosses = Segment_Intersects(lowest, candidate, contour.vertices[i], contour.vertices[(i + 1) % n]);
            if (crosses) break;
        }
        // A diagonal lying along an edge counts as crossing. The triangle (0, 0), (4, 0), (4, 3)
        // has only the candidate (4, 3), which is joined to the start by an edge, so the search
        // fails and LabelParams uses the bounding box.
        if (!crosses) {
            p = lowest;
            q = candidate;
            return true;
        }
    }
    return false;
}

bool Segment_Intersects(const Geometry::Point2D& a1, const Geometry::Point2D& a2, const Geometry::Point2D& b1,
                        const Geometry::Point2D& b2)
{
    // The signs tell on which side of one segment's line the other's ends lie. For (0, 0)-(2, 2)
    // and (0, 2)-(2, 0) they are -4, 4 and 4, -4: both pairs are opposite, so the segments cross.
    const double d1 = Cross(b1, b2, a1);
    const double d2 = Cross(b1, b2, a2);
    const double d3 = Cross(a1, a2, b1);
    const double d4 = Cross(a1, a2, b2);
    if (StrictlyOpposite(d1, d2) && StrictlyOpposite(d3, d4)) return true;
    const bool aOnB = std::fabs(d1) <= Eps && std::fabs(d2) <= Eps;
    const bool bOnA = std::fabs(d3) <= Eps && std::fabs(d4) <= Eps;
    // Either axis is enough, because collinear vertical segments have no extent in x and
    // horizontal ones none in y.
    if (aOnB || bOnA) return RangesOverlap(a1.x, a2.x, b1.x, b2.x) || RangesOverlap(a1.y, a2.y, b1.y, b2.y);
    return false;
}

}  // namespace Roombook
