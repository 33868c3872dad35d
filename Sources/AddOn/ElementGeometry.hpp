#pragma once
// Stories and elevations, the host's transformation matrices, view names and the conversion
// between polygon memos and the geometry library's polygons.
#include "API/Coords.hpp"
#include "API/Database.hpp"
#include "API/ElementMemo.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "Geometry/Polygon2D.hpp"
#include "Story.hpp"

// ---- stories ----

// The project's stories from the first to the last; empty when the host's story settings
// cannot be read.
GS::Array<Story> GetStoryList();

// The elevation plus the level of the story with that index; 0 when there is none.
double ElevationToAbsolute(double elevation, short storyIndex, const GS::Array<Story>& stories);

struct StoryOffset {
    short storyIndex = 0;
    double elevation = 0.0;  // above the story's level
};

// The story an absolute elevation lies on, and the elevation relative to it.
StoryOffset ElevationToStoryOffset(double elevation, const GS::Array<Story>& stories);

// ---- transformations ----

API_Coord3D TransformPoint3D(const API_Coord3D& point, const API_Tranmat& tm);
API_Coord TransformPoint2D(const API_Coord& point, const API_Tranmat& tm);

// ---- views ----

// "FloorPlan Name", "Section Name" ...; " Name" for a kind without a word.
GS::UniString GetDatabaseKindName(const API_DatabaseInfo& info);

// ---- polygons ----

// The polygon of largest area the memo's coordinates, contour ends and arcs make.
// APIERR_BADPARS when the memo has no coordinates or no contour ends, APIERR_MEMFULL when
// memory runs out.
GSErrCode MemoToPolygon(const API_ElementMemo& memo, Geometry::Polygon2D& polygon);

// Replaces the memo's coordinates, contour ends, arcs and vertex ids by the polygon's and
// sets the counts; vertex ids run 1..nCoords with entry 0 = nCoords.
GSErrCode PolygonToMemo(const Geometry::Polygon2D& polygon, API_Polygon& counts, API_ElementMemo& memo);

// The first polygon of largest area; an empty polygon when there is none.
Geometry::Polygon2D GetLargestPolygon(Geometry::MultiPolygon2D polygons);
