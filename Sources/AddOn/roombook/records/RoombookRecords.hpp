#pragma once
// Records, the floor of zone finishing: the plain values every later stage hands on (pieces,
// rooms, surfaces, the run's tables), its tolerances, plane primitives, plan boxes, surface
// frames and clipping. It reads nothing of the project; every stage above builds on it.
//
// The finishing pieces of a zone: wall strips, floor and ceiling areas, linear pieces and the
// openings on strips, each with the drawing record it is drawn from. Plain values, copied whole.
#include <array>

#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "Geometry/Polygon2D.hpp"
#include "Helpers.hpp"
#include "ParamValue.hpp"
#include "Story.hpp"
#include "roombook/records/Vec.hpp"

namespace Roombook {

// The kind of a finishing piece.
enum TypeOtd : Int32 {
    TypeOtd_None = 0,
    TypeOtd_WallMain = 1,
    TypeOtd_WallUp = 2,    // above the main height
    TypeOtd_WallDown = 3,  // below the down height
    TypeOtd_RevealMain = 4,  // reveal material, else the main material
    TypeOtd_RevealUp = 5,    // reveal material, else the upper part's
    TypeOtd_RevealDown = 6,  // reveal material, else the lower part's
    TypeOtd_Column = 7,
    TypeOtd_Floor = 8,
    TypeOtd_Ceil = 9,
    TypeOtd_Skirting = 10,
    TypeOtd_Cornice = 11,
    TypeOtd_CeilBeam = 12,
    TypeOtd_WallBeam = 13,
};

// One finish material: ten in every room, one in every drawing record.
struct FinishMaterial {
    Int16 material = 0;   // surface material index; 0 none
    Int16 bmaterial = 0;  // building material, composite or profile index
    Int32 structtype = 0;
    GS::UniString text;             // "0&#& " and the zone's material value
    GS::UniString resultKey;        // raw key of the zone property for the result text
    GS::UniString resultByTypeKey;  // raw key of the zone property for the by-type table
};

// A Favorite a piece is drawn from, and an entry of the run's Favorite table.
struct MatarialToFavorite {
    GS::UniString name;  // lower-cased and trimmed; empty: tool defaults
    GS::UniString hostName;  // as the host lists it: the host finds a Favorite by this exact name
    Int32 type = 0;      // element type the Favorite's element is drawn as
    GS::Array<ParamValueComposite> layers;
    bool layersRead = false;  // set before reading, so a failed read is not retried
    double thickness = 0.0;   // slab Favorites
    double refDepth = 0.0;    // reference plane below the top face, slab Favorites
    bool refDepthValid = false;
};

struct OtdDrawData {
    API_Guid baseGuid;      // the finished element
    API_Guid otdGuid;       // the finishing element drawn or reused
    Int32 baseType = 0;     // 17 for the zone itself
    Int32 favoriteType = 0; // 1 wall-like, 3 beam-like, 8 slab-like, 9 a mesh floor drawn as roof
    TypeOtd typeOtd = TypeOtd_None;
    FinishMaterial material;
    MatarialToFavorite favorite;
    Int32 drawError = 0;
    bool faceOffset = false;  // head of a reveal
    bool writeSucceeded = false;
    bool wasCreated = false;
    bool stopRun = false;  // drawing already changed the model for this piece
};

// A window or door: as read, as clipped to one wall strip, or as built for a finishing wall.
struct OtdOpening {
    double bottom = 0.0;    // absolute z; set on a clipped copy
    double height = 0.0;
    double width = 0.0;     // on a clipped copy, the part on the strip
    double position = 0.0;  // centre along the owner wall, or along the strip on a clipped copy
    double lower = 0.0;     // bottom above the owner wall's base
    bool side = false;
    bool flipped = false;   // clipped copy: the strip's reversed flag differs from side
    bool revealsMade = false;
    bool revealOn = true;
    bool adjustToFinish = false;
    bool clearValues = false;
    double revealDepth = 0.0;
    double frameThickness = 0.0;
    bool isWindow = false;  // else a door
    API_Guid guid;
    GS::Array<API_Guid> guids;  // the read openings a built one stands for
    API_Guid placedGuid;
    bool placedNew = false;  // the window was placed by this drawing, not kept from an earlier one
};

// A vertical finishing strip along a straight segment.
struct OtdWall {
    double x0 = 0.0, y0 = 0.0, z0 = 0.0;  // start, with its absolute base height
    double x1 = 0.0, y1 = 0.0, z1 = 0.0;
    double angleStart = Pi / 2;  // square ends
    double angleEnd = Pi / 2;
    double height = 0.0;
    double depth = 0.0;   // reveal pieces; also the fixed thickness
    double extent = 0.0;  // jamb height or head length of a reveal
    Int16 story = 0;
    OtdDrawData draw;
    double coreOffset = 0.0;
    bool coreOffsetValid = false;
    double baseThickness = 0.0;
    bool reversed = false;  // runs against its base wall
    GS::Array<ParamValueComposite> layers;
    ParamComposite composite;
    GS::Array<OtdOpening> openings;
    bool valid = true;
    double slantAngle = 0.0;  // 0 unset; positive and not a right angle: drawn slanted
    bool fromSurface = false;
    bool hasLimit = false;  // openings are clipped to [limitMin, limitMax]
    double limitMin = 0.0, limitMax = 0.0;
    double slopeX = 0.0, slopeY = 0.0;  // face shift per unit of height
    bool slabSide = false;
    bool enabled = true;
    bool ownFinish = false;  // finished through its own Favorite
    bool ownFinishUsable = false;
    bool geometryReset = false;
};

// A linear piece: skirting, cornice, floor edge strip or beam finish.
struct OtdBeam {
    double x0 = 0.0, y0 = 0.0, z0 = 0.0;
    double x1 = 0.0, y1 = 0.0, z1 = 0.0;
    double angleStart = Pi / 2;
    double angleEnd = Pi / 2;
    double height = 0.0;
    double depth = 0.0;
    double extent = 0.0;
    Int16 story = 0;
    OtdDrawData draw;
    GS::UniString text;  // the Favorite name text
    Int32 wallIndex = -1;
    Int32 slabIndex = -1;  // the floor or ceiling piece in the room's slabs
};

// A horizontal or sloped finishing area; its plane is
// z = (x − x0)·slopeX + level + (y − y0)·slopeY.
struct OtdSlab {
    Geometry::Polygon2D polygon;
    OtdDrawData draw;  // baseType 10 mesh, 17 the zone, 8 slab
    double level = 0.0;
    Int16 story = 0;
    double thickness = 0.0;  // of the source slab
    double skirtingLength = 0.0;
    GS::UniString text;  // of the skirtings and cornices built on it
    double refLevel = 0.0;  // the source slab's reference plane; the level for floor planes
    double x0 = 0.0, y0 = 0.0;
    double slopeX = 0.0, slopeY = 0.0;
    GS::UniString typeText;
    GS::Array<ParamValueComposite> layers;
    bool enabled = true;
    // Built from a surface or a prepared slab piece. The zone's own piece keeps it clear; only
    // pieces without it get skirtings and cornices, and only they may reuse existing finishes.
    bool flag = false;
};

// One entry of a zone or opening parameter map.
struct ReadParam {
    bool found = false;
    GS::Array<GS::UniString> candidates;  // raw keys such as "{@gdl:ispot}", best first
    ParamValueData value;
};

// ---- pieces ----

double OtdWall_BaseHeight(const OtdWall& wall);
void OtdWall_SetBaseHeight(OtdWall& wall, double value);
// The base height relative to the piece's story.
double OtdWall_StoryBaseHeight(const OtdWall& wall, const GS::Array<Story>& stories);
// A main wall strip along a zone edge; false, and the strip untouched, for an edge shorter
// than 1e-4. Sets the geometry and the drawing kinds only, so openings added before stay.
bool OtdWall_FromSector(OtdWall& wall, const API_Guid& sourceGuid, const Geometry::Sector& sector, bool reversed,
                        double height, double baseHeight, Int16 story, double baseThickness);
// Never negative.
double OtdWall_Area(const OtdWall& wall);
bool OtdSlab_IsSameSource(const OtdSlab& a, const OtdSlab& b);

// ---- openings on strips ----

// The part of the opening over [start, end] along its wall, as an opening of the strip; false
// when nothing of it lies there. A reversed strip measures the position back from end.
bool Opening_ClipToPiece(const OtdOpening& opening, bool reversed, double baseZ, double start, double end,
                         double wallLength, OtdOpening& clipped);
void Opening_AddToWallPiece(const OtdOpening& opening, bool reversed, double baseZ, double start, double end,
                            double wallLength, OtdWall& wall);
// From the wall face to the middle of the frame.
double Opening_CenterOffset(const OtdOpening& opening);
// The reveal footprint of the opening on the strip: the corners at its two sides, each with its
// twin moved revealDepth along the unit direction. False for a strip of no length.
bool OtdWall_IntersectSegment(const OtdWall& wall, const OtdOpening& opening, const Vec2& direction,
                              std::array<Vec2, 4>& corners);
// The opening's bottom and height within the strip (and its limit range); cut tells that the
// opening reached above. False when less than 1e-4 of it remains.
bool OtdWall_ClipOpeningHeight(const OtdWall& wall, const OtdOpening& opening, bool& cut, double& bottom,
                               double& height);

}  // namespace Roombook
