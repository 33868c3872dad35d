#pragma once
// Skirtings along the foot of a room's wall finishes and cornices along their top: the height of
// a floor or ceiling piece's finished surface, the linear pieces where that surface meets the
// wall faces, and the stage that builds them from the room's final pieces.
#include "GS/Array.hpp"
#include "ParamDict.hpp"
#include "ParamValue.hpp"
#include "roombook/materials/FinishFavorites.hpp"
#include "roombook/records/RoombookTables.hpp"
#include "roombook/records/Vec.hpp"

namespace Roombook {

// ---- parameter intervals along a linear piece ----

struct ParamInterval {
    double a = 0.0;
    double b = 1.0;
};

// The parameter of the point's projection on the line start + t·direction; false when the point
// lies further than 1e-6 from the line or the direction has no length.
bool Line_ProjectPoint(const Vec3& start, const Vec3& direction, const Vec3& point, double& t);
// Takes [lo, hi] out of every interval. An interval overlapping it by at most `tolerance` stays
// whole; the remnants of the others are kept when longer than `tolerance`.
void ParamIntervals_Remove(GS::Array<ParamInterval>& intervals, double lo, double hi, double tolerance);

// ---- finished surfaces ----

// The height of the piece's finished surface at its reference point: a slab Favorite's finish
// lies at the level, any other Favorite's on top of a floor (below a ceiling) by its thickness,
// 0.02 for an object and 0.001 without a Favorite. A floor of the zone itself keeps its level.
// False, with z 0, for a level, slope or thickness that is not finite.
bool OtdSlab_FinishPlaneZ(const OtdSlab& piece, double& z);

// ---- linear pieces ----

// Replaces the room's skirtings and cornices by the lines where the prepared floor and ceiling
// pieces meet the faces of its wall and column pieces, outside their openings and over the
// piece's polygon, each stretch of one base element once. False, with both lists empty, for a
// piece that cannot be measured or a face lying in a slab's plane.
bool OtdRoom_BuildSkirtingsAndCornices(OtdRoom& room, const GS::Array<OtdSlab>& slabs);

// Adds the piece's 3D length to the total of its slab piece and its non-empty text to that
// piece; nothing for a piece index outside the room's slabs or a length that is not finite.
void OtdRoom_AddLinearPieceLength(OtdRoom& room, const OtdBeam& piece);

// The skirting stage: builds the room's skirtings and cornices on its enabled floor and ceiling
// pieces lifted to their finished surfaces, totals their lengths per piece and resolves their
// Favorites. A piece the stage cannot lift is reported and gets none; false when a finished
// surface cannot be computed or the linear pieces cannot be built.
bool OtdRoom_BuildSkirtingPieces(OtdRoom& room, ParamDict& layerDict, const ParamValue& layerRule,
                                 FavoriteTable& favorites);

}  // namespace Roombook
