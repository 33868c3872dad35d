/*
 * Converts between the host's data and plain values: story settings become a Story list,
 * elevations move between absolute and story-relative form, matrices are applied to points, and
 * memos become polygons and back. The elevation functions work on the list the caller passes, so
 * one call of GetStoryList can serve many conversions. MemoToPolygon and PolygonToMemo are each
 * other's counterpart and share one layout rule: coordinates and contour ends keep a placeholder
 * in entry 0 and real data from entry 1 on, while the memo's arcs have no placeholder. No state is
 * kept between calls.
 */
#include "ElementGeometry.hpp"

#include <algorithm>
#include <new>
#include <utility>

#include "API/ErrorCodes.hpp"
#include "API/Stories.hpp"

// ---- stories ----

GS::Array<Story> GetStoryList()
{
    GS::Array<Story> stories;
    API_StoryInfo info;
    if (ACAPI_ProjectSetting_GetStorySettings(&info) != NoError) return stories;
    // A range that runs backwards gives a negative difference, which the unsigned cast below could
    // turn into a huge count.
    if (info.lastStory < info.firstStory) return stories;
    // The settings' range and their list agree on a sound host; never read past the list.
    const USize count = std::min<USize>(static_cast<USize>(info.lastStory - info.firstStory) + 1,
                                        info.data.GetSize());
    // Stories -1 to 2 give a count of 4. If the list held only 3 entries, the loop would stop
    // there and the third story would get height 0.
    for (UIndex i = 0; i < count; ++i) {
        const API_StoryType& data = info.data[i];
        Story story;
        story.index = data.index;
        // With skipNullFloor the numbering has no zero: indices -1, 0, 1 become numbers -1, 1, 2.
        // Otherwise number and index are the same.
        story.number = data.index >= 0 && info.skipNullFloor ? static_cast<short>(data.index + 1) : data.index;
        story.level = data.level;
        // The topmost story has nothing above it to measure to.
        story.height = i + 1 < count ? info.data[i + 1].level - data.level : 0.0;
        stories.Push(story);
    }
    return stories;
}

double ElevationToAbsolute(double elevation, short storyIndex, const GS::Array<Story>& stories)
{
    // The match is on the stored index, not the array position, since the list may begin below
    // story 0. An elevation of 0.5 on a story at level 3.0 gives 3.5.
    for (const Story& story : stories)
        if (story.index == storyIndex) return elevation + story.level;
    return 0.0;
}

StoryOffset ElevationToStoryOffset(double elevation, const GS::Array<Story>& stories)
{
    StoryOffset result;
    result.elevation = elevation;
    // Without stories the result is story 0 with the elevation unchanged.
    if (stories.IsEmpty()) return result;
    // Starting from the first story gives an elevation below all levels a home too, with a
    // negative offset. For levels 0, 3 and 6, an elevation of 4.2 gives the story at 3 with offset
    // 1.2, and -0.5 gives the story at 0 with offset -0.5.
    const Story* found = &stories[0];
    // The last match wins, so the result is the nearest story below only while levels rise along
    // the list.
    for (const Story& story : stories)
        if (story.level <= elevation) found = &story;
    result.storyIndex = found->index;
    result.elevation = elevation - found->level;
    return result;
}

// ---- transformations ----

API_Coord3D TransformPoint3D(const API_Coord3D& point, const API_Tranmat& tm)
{
    // The matrix is stored row by row, four numbers to a row: three factors for x, y and z, then
    // the shift.
    const double* m = tm.tmx;
    API_Coord3D result;
    result.x = m[0] * point.x + m[1] * point.y + m[2] * point.z + m[3];
    result.y = m[4] * point.x + m[5] * point.y + m[6] * point.z + m[7];
    result.z = m[8] * point.x + m[9] * point.y + m[10] * point.z + m[11];
    return result;
}

API_Coord TransformPoint2D(const API_Coord& point, const API_Tranmat& tm)
{
    // The point is taken at z = 0 and the resulting z is dropped, so a tilting matrix projects the
    // point onto the XY plane.
    const API_Coord3D result = TransformPoint3D(API_Coord3D{point.x, point.y, 0.0}, tm);
    return API_Coord{result.x, result.y};
}

// ---- views ----

GS::UniString GetDatabaseKindName(const API_DatabaseInfo& info)
{
    const char* kind = "";
    switch (info.typeID) {
        case APIWind_FloorPlanID: kind = "FloorPlan"; break;
        case APIWind_SectionID: kind = "Section"; break;
        case APIWind_DetailID: kind = "Detail"; break;
        case APIWind_3DModelID: kind = "3DModel"; break;
        case APIWind_LayoutID: kind = "Layout"; break;
        case APIWind_DrawingID: kind = "Drawing"; break;
        case APIWind_MyTextID: kind = "MyText"; break;
        case APIWind_MyDrawID: kind = "MyDraw"; break;
        case APIWind_MasterLayoutID: kind = "MasterLayout"; break;
        case APIWind_ElevationID: kind = "Elevation"; break;
        case APIWind_InteriorElevationID: kind = "InteriorElevation"; break;
        case APIWind_WorksheetID: kind = "Worksheet"; break;
        case APIWind_DocumentFrom3DID: kind = "DocumentFrom3D"; break;
    }
    return GS::UniString(kind) + " " + info.name;
}

// ---- polygons ----

namespace {

// A negative index would become huge when cast to unsigned, so it is mapped to 0, the placeholder
// entry.
UIndex MemoIndex(Int32 index) { return index > 0 ? static_cast<UIndex>(index) : 0; }

}  // namespace

GSErrCode MemoToPolygon(const API_ElementMemo& memo, Geometry::Polygon2D& polygon)
{
    if (memo.coords.IsEmpty() || memo.pends.IsEmpty()) return APIERR_BADPARS;
    try {
        Geometry::Polygon2DData data;
        // This has to precede the pushes: it sets up entry 0 of the arrays, so that memo entry i
        // lands at index i and the contour ends and arc indices still point at the right vertices.
        Geometry::InitPolygon2DData(data);
        for (UIndex i = 1; i < memo.coords.GetSize(); ++i)
            data.vertices.Push(Geometry::Point2D{memo.coords[i].x, memo.coords[i].y});
        for (UIndex i = 1; i < memo.pends.GetSize(); ++i) data.contourEnds.Push(MemoIndex(memo.pends[i]));
        // Unlike the two arrays above, the memo's arcs are read from their first entry.
        for (const API_PolyArc& arc : memo.parcs)
            data.arcs.Push(Geometry::PolyArcRec{MemoIndex(arc.begIndex), MemoIndex(arc.endIndex), arc.arcAngle});
        Geometry::UpdatePolygon2DDataBoundBox(data);
        // The conversion may split the outline into several polygons, of which one is kept. The
        // caller's polygon is assigned only after all the steps before it have succeeded.
        polygon = GetLargestPolygon(Geometry::ConvertPolygon2DDataToMultiPolygon(data));
    } catch (const std::bad_alloc&) {
        return APIERR_MEMFULL;
    }
    return NoError;
}

GSErrCode PolygonToMemo(const Geometry::Polygon2D& polygon, API_Polygon& counts, API_ElementMemo& memo)
{
    memo.coords.Clear();
    memo.pends.Clear();
    memo.parcs.Clear();
    memo.vertexIDs.Clear();
    // Resetting the counts before the work matters on failure: they are filled in last, so after
    // APIERR_MEMFULL they still hold their reset values even if the arrays are partly filled.
    counts = API_Polygon();
    try {
        const Geometry::Polygon2DData data = Geometry::ConvertPolygon2DToPolygon2DData(polygon);
        // Entry 0 is not a vertex: six stored entries make nCoords 5.
        const USize nCoords = data.vertices.GetSize() - 1;
        for (const Geometry::Point2D& p : data.vertices) memo.coords.Push(API_Coord{p.x, p.y});
        for (const UIndex end : data.contourEnds) memo.pends.Push(static_cast<Int32>(end));
        // The library's arc list has a placeholder in entry 0 that the memo's list lacks, so
        // copying starts at 1.
        for (UIndex i = 1; i < data.arcs.GetSize(); ++i) {
            const Geometry::PolyArcRec& arc = data.arcs[i];
            memo.parcs.Push(
                API_PolyArc{static_cast<Int32>(arc.begIndex), static_cast<Int32>(arc.endIndex), arc.arcAngle});
        }
        memo.vertexIDs.SetSize(nCoords + 1);
        for (UIndex i = 0; i <= nCoords; ++i) memo.vertexIDs[i] = static_cast<UInt32>(i);
        // Overwrites the 0 the loop put here. With nCoords 5 the ids read 5, 1, 2, 3, 4, 5.
        memo.vertexIDs[0] = static_cast<UInt32>(nCoords);
        counts.nCoords = static_cast<Int32>(nCoords);
        // The placeholder is taken off here but not from the arcs below. An outline with one hole
        // has three entries in pends and gives 2.
        counts.nSubPolys = static_cast<Int32>(memo.pends.GetSize() - 1);
        counts.nArcs = static_cast<Int32>(memo.parcs.GetSize());
    } catch (const std::bad_alloc&) {
        return APIERR_MEMFULL;
    }
    return NoError;
}

Geometry::Polygon2D GetLargestPolygon(Geometry::MultiPolygon2D polygons)
{
    if (polygons.IsEmpty()) return Geometry::Polygon2D();
    UIndex largest = 0;
    double largestArea = Geometry::GetArea(polygons[0]);
    for (UIndex i = 1; i < polygons.GetSize(); ++i) {
        const double area = Geometry::GetArea(polygons[i]);
        if (area > largestArea) {
            largest = i;
            largestArea = area;
        }
    }
    // The array is this function's own parameter, so the polygon can be moved out of it; without
    // std::move an array element would be copied.
    return std::move(polygons[largest]);
}
