#pragma once
// Floor areas of profiled walls: what a wall occupies at floor level, what of that a zone's floor
// may use again up to the depth of the facing finish, the plan cut of a wall's body at a level,
// and the free stretches of a rectangle. Coordinates as in ProfileWalls.hpp.
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "Geometry/Polygon2D.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

struct AlongInterval {
    double start = 0.0;
    double end = 0.0;
};

// The occupied, freed and extension areas of the source for one floor piece of the zone. All
// three are emptied first; on false they are not to be used.
bool ProfileFloorSource_Areas(const ProfileFloorSource& source, const OtdRoom& zone, const OtdSlab& floor,
                              Geometry::MultiPolygon2D& occupied, Geometry::MultiPolygon2D& freed,
                              Geometry::MultiPolygon2D& extension);

// Where the floor finish facing the face at x ends. Side false: the face starts a solid stretch
// and the material lies at larger x; true: it ends one.
bool ProfileFace_FinishDepth(const GS::Array<ProfileWallComponent>& components,
                             const GS::Array<ProfileLayerInterval>& intervals, double x, bool side, double& depth);

// The plan footprint of the wall's body at the absolute cut level, less the openings reaching
// it (each opening's bottom absolute). Region emptied first.
bool FloorOpening_ToPolygons(const Geometry::MultiPolygon2D& body, const API_Element& wall, double baseLevel,
                             double cutLevel, const GS::Array<OtdOpening>& openings,
                             Geometry::MultiPolygon2D& region);

// The x-stretches of the box on the line y = yMin + minLength that no listed box covers and
// that are longer than minLength. False for an invalid box or length.
bool Box_FreeIntervals(const Geometry::Box2DData& box, const GS::Array<Geometry::Box2DData>& others,
                       double minLength, GS::Array<AlongInterval>& intervals);

}  // namespace Roombook
