#pragma once
// Profiled walls beside a zone: the profile cut into vertical face sections, the finishing
// strips, owner sections and floor-level region they give, and the opening pieces of a wall
// piece read back from the owner sections. Section-plane coordinates: x across the wall along
// its left normal, y above its base level; s along the wall from its start point.
#include <array>

#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "Geometry/Polygon2D.hpp"
#include "ParamValue.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// A straight wall's reference line: a point (s, x) lies in plan at start + s·d + x·n.
struct WallAxis {
    Geometry::Point2D start;
    Geometry::Point2D d;  // unit, start to end
    Geometry::Point2D n;  // (−d.y, d.x)
    double length = 0.0;
};

// False when the start point or the length is not finite or the length is not above 1e-6.
bool WallAxis_FromWall(const API_WallType& wall, WallAxis& axis);
Geometry::Point2D WallAxis_Point(const WallAxis& axis, double s, double x);
double WallAxis_Along(const WallAxis& axis, const Geometry::Point2D& point);
double WallAxis_Across(const WallAxis& axis, const Geometry::Point2D& point);
// The plan quadrilateral (s0, x0), (s1, x0), (s1, x1), (s0, x1).
Geometry::Polygon2D WallAxis_Quad(const WallAxis& axis, double s0, double s1, double x0, double x1);

std::array<Geometry::Point2D, 4> Box_Corners(const Geometry::Box2DData& box);

// The modes of ProfileComponents_CutAtLevel.
enum : Int32 {
    ProfileCut_Polygon = 0,  // the polygon cut by the probe segment
    ProfileCut_Edges = 1,    // edge crossings paired up; arc polygons fall back to the polygon cut
};

// Strips, plan region and (when asked) owner sections of the wall for the zone. All outputs are
// emptied first and filled only on success.
bool ProfileWall_BuildSections(const API_Element& wall, double baseLevel, const OtdRoom& zone,
                               const GS::Array<OtdOpening>& openings,
                               const GS::Array<ProfileWallComponent>& components, GS::Array<OtdWall>& strips,
                               Geometry::MultiPolygon2D& region, GS::Array<ProfileWallOwnerSection>* ownerSections);

// The vertical face sections between the two heights (relative to the base level) and the solid
// stretches at the lower one.
bool ProfileWall_CutSections(const GS::Array<ProfileWallComponent>& components, double lower, double upper,
                             ProfileSectionSet& result);

// The solid x-intervals of every component on the line at height y, each with its component.
bool ProfileComponents_CutAtLevel(const GS::Array<ProfileWallComponent>& components, double y, double from,
                                  double to, GS::Array<ProfileLayerInterval>& intervals, Int32 mode);

// The intervals that lie on the material side of the face at x (below it with `side`, above
// it otherwise), nearest the face first.
GS::Array<ProfileLayerInterval> ProfileIntervals_FromFace(const GS::Array<ProfileLayerInterval>& intervals, double x,
                                                          bool side);

// The layers met going from the face at x into the profile, up to and including the core.
// True when at least one layer was taken.
bool ProfileSection_FaceLayers(const GS::Array<ProfileWallComponent>& components,
                               const GS::Array<ProfileLayerInterval>& intervals, double x, bool side,
                               ParamComposite& layers, GS::Array<Int32>& taken);

// One piece per opening of a piece on a profiled wall and height band of the owner sections,
// each limited to its band and carrying the sections' layers. Output emptied first.
bool ProfileWall_OpeningPieces(const OtdWall& piece, const GS::Array<ProfileWallOwnerSection>& ownerSections,
                               GS::Array<OtdWall>& pieces, const OtdRoom* zone);

}  // namespace Roombook
