#pragma once
// Finishing pieces drawn as library objects: a linear piece as an object laid along it, a floor
// or ceiling as an object spread over its polygon. The object learns its geometry through GDL
// parameters the finishing library parts read.
#include "API/ElementMemo.hpp"
#include "GDLHelpers.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"
#include "Geometry/Polygon2D.hpp"
#include "Story.hpp"
#include "roombook/records/RoombookRecords.hpp"

namespace Roombook {

// Keyed "{@gdl:" + lower-case parameter name + "}".
using GdlParamTable = GS::HashTable<GS::UniString, GDLHelpers::Param>;

// Outcome in the piece's drawing record: element GUID, error code, write-succeeded and
// created-new. The openings are those cut into the piece.
void Draw_Object_Linear(const GS::Array<Story>& stories, OtdWall& piece, const GS::Array<OtdOpening>& openings);
void Draw_Object_Linear(const GS::Array<Story>& stories, OtdBeam& piece, const GS::Array<OtdOpening>& openings);

// A floor or ceiling piece; level is absolute.
void Object_Draw_Poly(const GS::Array<Story>& stories, const Geometry::Polygon2D& polygon, double level, Int16 story,
                      const GS::UniString& objectText, OtdDrawData& draw);

// Drops from the table every key whose parameter already holds its value (and keys the
// parameter's type cannot take); writes the rest into the memo when any differs. True then.
bool GDLParams_ApplyToMemo(API_ElementMemo& memo, GdlParamTable& params);

// A diagonal from the lower-left vertex of the first contour to another vertex above and right
// of it that crosses no edge: where a ceiling object puts its label.
bool Polygon_FindLabelDiagonal(const Geometry::Polygon2D& polygon, Geometry::Point2D& p, Geometry::Point2D& q);

// True when the segments cross properly or lie on one line and overlap; a shared end point
// alone is no meeting.
bool Segment_Intersects(const Geometry::Point2D& a1, const Geometry::Point2D& a2, const Geometry::Point2D& b1,
                        const Geometry::Point2D& b2);

}  // namespace Roombook
