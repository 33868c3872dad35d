#pragma once
// The final wall pieces of a room: every wall piece cut into the lower, main and upper bands of
// the zone, each band with its own material, and the jambs and heads of the openings as reveal
// pieces of their own.
#include <array>

#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "ParamValue.hpp"
#include "roombook/collect/ReadParamMap.hpp"
#include "roombook/materials/FinishFavorites.hpp"
#include "roombook/materials/FinishLayers.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"
#include "roombook/records/Vec.hpp"

namespace Roombook {

using MaterialSlots = std::array<FinishMaterial, MaterialSlotCount>;

// The bands a piece is cut into, absolute: lower [level, level + down], main above it for
// `main`, upper above that for `up`; the whole [level, level + height] when none yields a piece.
struct WallBandHeights {
    double level = 0.0;
    double down = 0.0;
    double main = 0.0;
    double up = 0.0;
    double height = 0.0;
};

WallBandHeights WallBandHeights_Of(const OtdRoom& room);

// The bands of OtdWall_BandType.
enum WallBand : Int32 {
    WallBand_Main = 1,
    WallBand_Upper = 2,
    WallBand_Lower = 3,
};

// Replaces the room's walls by their bands and the reveal pieces of their openings, each with
// its material and Favorite; surface pieces get their openings' owners from the collected walls
// and the room's straight wall pieces. Always true: a piece that fails is reported and left out.
bool OtdRoom_BuildWallPieces(OtdRoom& room, const GS::Array<OtdWall>& collectedWalls,
                             const ParamDictByElement& requests, const ParamValue& layerRule, ParamDict& layerDict,
                             const OpeningParamMap& openingMap, const CompositesByElement& composites,
                             FloorDomainTrace& trace, FavoriteTable& favorites);

// Appends the piece's lower, main and upper bands, or the piece at the room's whole height when
// none of them yields anything.
void OtdWall_SplitByHeightBands(GS::Array<OtdWall>& output, const OtdWall& piece, const WallBandHeights& heights,
                                const MaterialSlots& slots);

// Appends the part of the piece within [bottom, bottom + height] as a piece of that type with
// its material; false when nothing usable of it lies there.
bool OtdWall_AddBand(const OtdWall& piece, GS::Array<OtdWall>& output, double height, double bottom,
                     TypeOtd typeOtd, const MaterialSlots& slots);

// Floors, ceilings, reveals, columns and slab sides keep their own kind in every band.
TypeOtd OtdWall_BandType(const OtdWall& piece, WallBand band);
TypeOtd OtdWall_WholeHeightType(const OtdWall& piece, TypeOtd fallback);

// The band [bottom, bottom + height] cut to the piece: height and bottom become the part on the
// piece, top its upper end. False when less than 1e-4 of it lies on the piece.
bool OtdWall_ClipBand(const OtdWall& piece, double& height, double& bottom, double& top);

// Keeps the openings' parts within the band, their lower edges measured from its bottom.
void OtdWall_ClipOpeningsToBand(OtdWall& piece, double bottom, double height, double top);

// The two jambs and, when the opening's top lies within the piece, the head of the opening, each
// cut into bands; `inward` is the unit direction from the piece's face into the wall. Marks the
// opening when it made any.
void OtdOpening_AddRevealPieces(const OtdWall& piece, OtdOpening& opening, const Vec2& inward,
                                GS::Array<OtdWall>& output, const WallBandHeights& heights,
                                const MaterialSlots& slots);

// A reveal piece from start to end, taking the piece's base element, story, material and layers.
void OtdWall_MakeRevealPiece(const OtdWall& piece, OtdWall& reveal, double height, double base, double depth,
                             double extent, const Vec2& start, const Vec2& end, Int32 favoriteType);

}  // namespace Roombook
