/*
 * Turns a room's wall pieces into its final finish pieces: they get their layers, their openings
 * get reveals, and everything is cut into lower, main and upper height bands.
 * OtdRoom_BuildWallPieces drives this over one work list, in which the room's own pieces come
 * first and collected walls that only carry openings follow. Layers have to be read before the
 * reveals, which copy them, and before face pieces take core offsets from plain pieces. Reveals
 * pass through the same band split as walls. All results gather in one output list, which gets its
 * materials last and then replaces room.walls.
 */
#include "roombook/calculate/WallPieces.hpp"

#include <algorithm>
#include <cmath>

#include "API/ErrorCodes.hpp"
#include "Helpers.hpp"
#include "Reporter.hpp"
#include "roombook/calculate/FinishComposition.hpp"
#include "roombook/calculate/FloorExtensions.hpp"
#include "roombook/calculate/ProfileWalls.hpp"
#include "roombook/collect/OpeningOwners.hpp"
#include "roombook/collect/ZoneParams.hpp"
#include "roombook/materials/FinishDefaults.hpp"
#include "roombook/materials/FinishMaterials.hpp"
#include "roombook/records/FinishGeometry.hpp"
#include "roombook/records/Tolerances.hpp"

namespace Roombook {

namespace {

// The smallest band height and reveal depth still built; an opening must exceed it in height and
// width to stay in a band.
constexpr double MinBand = 1e-4;
constexpr double MinSurfaceArea = 1e-6;
constexpr double MinRevealSegment = 1e-12;
// A token height for the head piece, whose real size lies in its depth and extent. It has to stay
// above MinBand, or OtdWall_ClipBand would drop every head.
constexpr double HeadHeight = 0.001;
constexpr double SameCoreOffset = 1e-6;
// Not a host element type: marks reveal pieces, which keep their own kind in every band.
constexpr Int32 RevealBaseType = 4;

const GS::UniString ElementOnFlag = "{@flag:rawname_element_onoff}";

double PlanLength(const OtdWall& wall) { return std::hypot(wall.x1 - wall.x0, wall.y1 - wall.y0); }

double Distance(const Vec2& a, const Vec2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The property the element's finishing switch names holds a valid false.
bool ElementSwitchedOff(const ParamDictByElement& requests, const API_Guid& element)
{
    const ParamDict* dict = requests.GetPtr(element);
    // Each missing link, be it the element, the switch or the property it names, counts as
    // switched on; only a valid boolean false switches the element off.
    if (dict == nullptr) return false;
    const ParamValue* flag = dict->GetPtr(ElementOnFlag);
    if (flag == nullptr) return false;
    // A second lookup in the same dictionary: the switch entry holds the name of a property, and
    // that property holds the yes or no.
    const ParamValue* value = dict->GetPtr(flag->val.uniStringValue);
    return value != nullptr && value->isValid && value->val.type == API_PropertyBooleanValueType &&
           !value->val.boolValue;
}

bool OwnsProfileSection(const OtdRoom& room, const API_Guid& wall)
{
    for (const ProfileWallOwnerSection& section : room.profileSections)
        if (section.wall == wall) return true;
    return false;
}

// A source whose bodies were computed from element data may stand for several openings at once.
bool HasComputedSource(const OtdRoom& room, const API_Guid& element)
{
    for (const RoomSurfaceSource& source : room.candidates.sources)
        if (source.elementGuid == element && source.preparationMode == 1) return true;
    return false;
}

// A failure is reported but not passed on, so the wall's pieces and reveals are still made.
void ExtendFloor(OtdRoom& room, const OtdWall& piece, const OtdOpening& opening)
{
    if (FloorOpening_ExtendFloor(room, piece, opening)) return;
    report_error("Floor opening extension", "Contour union failed; original floor retained", APIERR_BADPARS,
                 room.zoneGuid);
}

// A collected wall piece goes on as a carrier of its openings, as the opening pieces of a
// profiled wall, or not at all.
void AddCollectedWall(OtdRoom& room, const OtdWall& wall, const ParamDictByElement& requests,
                      const OpeningParamMap& openingMap, GS::Array<OtdWall>& work)
{
    // A wall outside surfaceWalls goes on unchanged. One inside it was kept out of the partition,
    // and only its profile sections can then place its openings, so a wall that could not be read
    // ends here.
    const API_Guid& base = wall.draw.baseGuid;
    if (!room.surfaceWalls.ContainsKey(base)) {
        work.Push(wall);
        return;
    }
    if (!OwnsProfileSection(room, base) || ElementSwitchedOff(requests, base)) return;
    // The reveal parameters are written into the openings, so they go into a copy and the
    // collected wall stays as it was.
    OtdWall copy = wall;
    for (OtdOpening& opening : copy.openings)
        if (opening.guid != APINULLGuid) OtdOpening_ReadRevealParams(opening, requests, openingMap, copy);
    GS::Array<OtdWall> pieces;
    if (!ProfileWall_OpeningPieces(copy, room.profileSections, pieces, &room)) {
        report_error("Profile opening owner", "Incomplete or ambiguous raw composition", APIERR_BADPARS, base);
        return;
    }
    // Comes after the pieces are known to be complete, so a wall refused above does not reach this
    // floor extension.
    for (const OtdOpening& opening : copy.openings)
        if (opening.guid != APINULLGuid) ExtendFloor(room, copy, opening);
    for (const OtdWall& piece : pieces) work.Push(piece);
}

// Finish layers and Favorite name of a work piece; false when it is not to be finished.
bool ReadPieceLayers(OtdWall& piece, const ParamDictByElement& requests, const ParamValue& layerRule,
                     const CompositesByElement& composites)
{
    // Declared at this level because `composite` may point to it until the layers have been read.
    ParamComposite resolved;
    const ParamComposite* composite = nullptr;
    if (piece.composite.flag) {
        if (!requests.ContainsKey(piece.draw.baseGuid) ||
            !FinishComposition_Build(piece.composite, layerRule, resolved)) {
            piece.valid = false;
            report_error("Profile finish", "Local material resolution failed", APIERR_BADPARS, piece.draw.baseGuid);
            return false;
        }
        piece.layers.Clear();
        composite = &resolved;
    }
    // A face piece or a piece limited in height measures no core of its own.
    OtdWall* coreOf = piece.fromSurface || piece.hasLimit ? nullptr : &piece;
    GS::UniString favoriteName;
    // The reversed flag is passed on only when the piece has no composite of its own.
    if (!ElementFinishLayers_Read(piece.draw.baseGuid, composite == nullptr && piece.reversed, piece.layers, requests,
                                  composites, layerRule, favoriteName, coreOf, composite))
        piece.valid = false;
    // Tests the flag and not just the call's result, so a piece that arrived invalid is refused as
    // well.
    if (!piece.valid) return false;
    piece.draw.favorite.name = favoriteName;
    return true;
}

// Reveal parameters of the piece's openings; a carrier also extends the floor into them and
// makes their reveals.
void AddOpeningReveals(OtdRoom& room, OtdWall& piece, bool carrier, const ParamDictByElement& requests,
                       const OpeningParamMap& openingMap, GS::Array<OtdWall>& output)
{
    if (piece.openings.IsEmpty() || piece.fromSurface) return;
    const double length = PlanLength(piece);
    // Without a plan length there is no direction to place reveals by, and the division below
    // would fail.
    if (!(length > DirectionTolerance)) return;
    // For a piece along x the direction is (1, 0) and the turn gives (0, -1): the piece's right,
    // where the mass it finishes lies.
    const Vec2 direction{(piece.x1 - piece.x0) / length, (piece.y1 - piece.y0) / length};
    Vec2 inward;
    Point2_Rotate(direction, inward, -1.0, 0.0);  // a quarter turn clockwise
    const WallBandHeights heights = WallBandHeights_Of(room);
    for (OtdOpening& opening : piece.openings) {
        if (opening.guid == APINULLGuid) continue;
        // A piece limited in height neither reads the parameters here nor extends the floor below;
        // for the openings of a profiled wall, AddCollectedWall has already done both.
        if (!piece.hasLimit) OtdOpening_ReadRevealParams(opening, requests, openingMap, piece);
        if (!carrier) continue;
        if (!piece.hasLimit) ExtendFloor(room, piece, opening);
        if (opening.revealOn) OtdOpening_AddRevealPieces(piece, opening, inward, output, heights, room.materials);
    }
}

// The positive dot product rules out opposite directions, and the cross product, measured against
// both lengths, bounds the sine of the angle at 1e-6. For lengths 4 and 2 it may reach 0.000008.
// Where the pieces lie is not compared.
bool SameDirection(const OtdWall& a, const OtdWall& b)
{
    const double ax = a.x1 - a.x0, ay = a.y1 - a.y0;
    const double bx = b.x1 - b.x0, by = b.y1 - b.y0;
    const double lengths = PlanLength(a) * PlanLength(b);
    return lengths > 1e-12 && ax * bx + ay * by > 0.0 && std::abs(ax * by - ay * bx) <= lengths * 1e-6;
}

// A face piece has no layers of its own to measure: it takes the core offset its wall's plain
// pieces agree on.
void FacePieces_TakeCoreOffsets(GS::Array<OtdWall>& work)
{
    for (OtdWall& piece : work) {
        if (!piece.fromSurface || piece.draw.baseType != API_WallID || piece.slabSide || piece.composite.flag)
            continue;
        bool found = false;
        bool agree = true;
        double offset = 0.0;
        // Searches the whole work list, including walls that only carry openings, so the layers of
        // all pieces must have been read before.
        for (const OtdWall& other : work) {
            if (other.fromSurface || !other.valid || !other.coreOffsetValid ||
                other.draw.baseGuid != piece.draw.baseGuid || !SameDirection(piece, other))
                continue;
            // The first match sets the offset and the others are held against it. Offsets 0.10 and
            // 0.12 disagree, so the face piece ends with coreOffsetValid false and offset 0 rather
            // than with one of the two.
            if (!found) {
                offset = other.coreOffset;
                found = true;
            } else if (std::abs(other.coreOffset - offset) > SameCoreOffset) {
                agree = false;
            }
        }
        piece.coreOffsetValid = found && agree;
        piece.coreOffset = piece.coreOffsetValid ? offset : 0.0;
    }
}

// An opening that reaches into the band by a sliver, or is itself a sliver, cannot be cut out
// of a face piece.
bool HasSliverOpening(const OtdWall& piece, double bottom, double top)
{
    // For a band from 0 to 2.5, an opening starting at 2.49995 overlaps by 0.00005 and counts as a
    // sliver. One starting at 2.6 gives a negative overlap and does not matter.
    for (const OtdOpening& opening : piece.openings) {
        const double overlap = std::min(top, opening.bottom + opening.height) - std::max(bottom, opening.bottom);
        if (overlap > 0.0 && (overlap <= MinBand || opening.width <= MinBand)) return true;
    }
    return false;
}

// The Favorite's wall settings can draw a slab side only when they are not a profiled wall.
bool SlabSide_IsDrawable(const OtdWall& piece)
{
    const MatarialToFavorite& favorite = piece.draw.favorite;
    API_Element defaults;
    // The host name takes precedence over the Favorite's own name. Defaults that cannot be read
    // make the side undrawable, and `defaults` is then not looked at.
    return Wall_GetDefault(favorite.hostName.IsEmpty() ? favorite.name : favorite.hostName, piece.draw.typeOtd,
                           defaults) &&
           defaults.wall.modelElemStructureType != API_ProfileStructure;
}

}  // namespace

WallBandHeights WallBandHeights_Of(const OtdRoom& room)
{
    WallBandHeights heights;
    heights.level = room.level;
    heights.down = room.downHeight;
    heights.main = room.mainHeight;
    heights.up = room.upHeight;
    heights.height = room.height;
    return heights;
}

// The result is true in every case: a piece that fails is marked invalid and left out by itself,
// so one bad wall does not cost the room its other finishes.
bool OtdRoom_BuildWallPieces(OtdRoom& room, const GS::Array<OtdWall>& collectedWalls,
                             const ParamDictByElement& requests, const ParamValue& layerRule, ParamDict& layerDict,
                             const OpeningParamMap& openingMap, const CompositesByElement& composites,
                             FloorDomainTrace& /*trace*/, FavoriteTable& favorites)
{
    // Kept apart from the work list: these walls are only searched for the owners of a face
    // piece's openings and are not finished from here.
    GS::Array<OtdWall> carriers = collectedWalls;
    for (const OtdWall& piece : room.straightWallPieces) carriers.Push(piece);
    // Works on a copy; room.walls keeps its old content until the finished output replaces it at
    // the end.
    GS::Array<OtdWall> work = room.walls;
    // Pieces from here on only carry openings: they make reveals but are not cut into bands.
    const UIndex n0 = work.GetSize();
    GS::Array<OtdWall> output;
    for (const OtdWall& wall : collectedWalls) AddCollectedWall(room, wall, requests, openingMap, work);

    for (UIndex i = 0; i < work.GetSize(); ++i) {
        // The reference stays good through the loop body because reveals are pushed to `output`,
        // not to `work`.
        OtdWall& piece = work[i];
        if (!ReadPieceLayers(piece, requests, layerRule, composites)) continue;
        // Only one side may make reveals, or they would appear twice. With five room pieces and
        // two collected entries, indexes 5 and 6 are the carriers; without any collected walls the
        // room's own pieces take over.
        const bool carrier = i >= n0 || collectedWalls.IsEmpty();
        AddOpeningReveals(room, piece, carrier, requests, openingMap, output);
    }

    // Needs its own pass after the loop, since the plain piece that gives the offset may stand
    // behind the face piece in the list.
    FacePieces_TakeCoreOffsets(work);

    const WallBandHeights heights = WallBandHeights_Of(room);
    for (UIndex i = 0; i < n0; ++i) {
        OtdWall& piece = work[i];
        if (!piece.valid) continue;
        // Owners are settled before the cut, because each band copies the piece together with its
        // openings and clips them.
        if (piece.fromSurface && !piece.composite.flag &&
            !OtdWall_AssignOpeningOwners(piece, carriers, HasComputedSource(room, piece.draw.baseGuid))) {
            piece.valid = false;
            report_error("Surface finish", "Opening ownership is ambiguous or unrepresentable", APIERR_BADPARS,
                         piece.draw.baseGuid);
            continue;
        }
        OtdWall_SplitByHeightBands(output, piece, heights, room.materials);
    }

    OtdWalls_ResolveMaterials(output, layerDict, layerRule, favorites);

    // Only here is a piece switched off: its Favorite cannot be drawn as a slab side.
    for (OtdWall& piece : output)
        if (piece.slabSide && piece.valid) piece.enabled = SlabSide_IsDrawable(piece);

    room.walls = output;
    return true;
}

// Stacks the bands upwards from the level: with level 0 and heights 0.3, 2.2 and 0.5 they start at
// 0, 0.3 and 2.5. A band without height is skipped. If no band yields a piece, the room's whole
// height is tried once instead.
void OtdWall_SplitByHeightBands(GS::Array<OtdWall>& output, const OtdWall& piece, const WallBandHeights& heights,
                                const MaterialSlots& slots)
{
    const double a = heights.level;
    const double b = heights.down;
    const double c = heights.main;
    const double d = heights.up;
    // Remembers the type of the last band tried, which the whole-height attempt falls back on;
    // when no band has a height it is still the piece's own type.
    TypeOtd last = piece.draw.typeOtd;
    bool made = false;
    if (b > 0.0) {
        last = OtdWall_BandType(piece, WallBand_Lower);
        made = OtdWall_AddBand(piece, output, b, a, last, slots) || made;
    }
    if (c > 0.0) {
        last = OtdWall_BandType(piece, WallBand_Main);
        // The call stands before `|| made` on purpose: the other way round, a lower band that
        // succeeded would keep the main band from being built.
        made = OtdWall_AddBand(piece, output, c, a + b, last, slots) || made;
    }
    if (d > 0.0) {
        last = OtdWall_BandType(piece, WallBand_Upper);
        if (OtdWall_AddBand(piece, output, d, a + b + c, last, slots)) return;
    }
    if (made) return;
    OtdWall_AddBand(piece, output, heights.height, a, OtdWall_WholeHeightType(piece, last), slots);
}

// `height` and `bottom` arrive by value as the full band and are narrowed by OtdWall_ClipBand to
// the part the piece fills; everything after works with the narrowed values. False means that
// nothing was added.
bool OtdWall_AddBand(const OtdWall& piece, GS::Array<OtdWall>& output, double height, double bottom,
                     TypeOtd typeOtd, const MaterialSlots& slots)
{
    double top = 0.0;
    if (!OtdWall_ClipBand(piece, height, bottom, top)) return false;
    if (piece.fromSurface && HasSliverOpening(piece, bottom, top)) return false;
    OtdWall band = piece;
    OtdWall_ClipOpeningsToBand(band, bottom, height, top);
    if (piece.fromSurface) {
        // A slanted face leans out as it rises.
        const double rise = bottom - OtdWall_BaseHeight(piece);
        // The slope is a shift per unit of height: with slopeX 0.1 and a band starting 1.2 above
        // the piece's base, x moves by 0.12. Both ends move alike, so length and direction stay
        // the same.
        band.x0 += piece.slopeX * rise;
        band.y0 += piece.slopeY * rise;
        band.x1 += piece.slopeX * rise;
        band.y1 += piece.slopeY * rise;
    }
    OtdWall_SetBaseHeight(band, bottom);
    band.height = height;
    // Measured only now, when the band has its final height and clipped openings.
    if (piece.fromSurface && OtdWall_Area(band) <= MinSurfaceArea) return false;
    // A head keeps its length as its extent.
    if (band.depth != 0.0 && band.draw.favoriteType != API_BeamID) band.extent = height;
    band.draw.typeOtd = typeOtd;
    OtdWall_ApplyMaterial(band, slots);
    output.Push(band);
    return true;
}

// Reveals get the reveal type of their band. Apart from them, a piece typed floor or ceiling keeps
// that type in all three bands. A slab based piece becomes floor only in the lower band, and a
// column gets its own type only in the main band; elsewhere they are typed as walls.
TypeOtd OtdWall_BandType(const OtdWall& piece, WallBand band)
{
    const TypeOtd t = piece.draw.typeOtd;
    const Int32 k = piece.draw.baseType;
    switch (band) {
        case WallBand_Main:
            return OtdWall_WholeHeightType(piece, TypeOtd_WallMain);
        case WallBand_Upper:
            if (k == RevealBaseType) return TypeOtd_RevealUp;
            if (t == TypeOtd_Floor || t == TypeOtd_Ceil) return t;
            return TypeOtd_WallUp;
        case WallBand_Lower:
            if (t == TypeOtd_Ceil || t == TypeOtd_Floor) return t;
            if (k == RevealBaseType) return TypeOtd_RevealDown;
            if (k == API_SlabID) return TypeOtd_Floor;
            return TypeOtd_WallDown;
    }
    return t;
}

// Serves two callers: the main band, with the main wall type as fallback, and the uncut
// whole-height piece, with the type of the last band tried.
TypeOtd OtdWall_WholeHeightType(const OtdWall& piece, TypeOtd fallback)
{
    const TypeOtd t = piece.draw.typeOtd;
    const Int32 k = piece.draw.baseType;
    if (t == TypeOtd_Ceil || t == TypeOtd_Floor) return t;
    if (k == RevealBaseType) return TypeOtd_RevealMain;
    if (k == API_ColumnID) return TypeOtd_Column;
    return fallback;
}

// Narrows the band to the piece: a band from 0 to 2.5 and a piece from 0.2 to 2.2 give bottom 0.2,
// top 2.2 and height 2.0. The three values are written only on success, so a refused band leaves
// them as they were.
bool OtdWall_ClipBand(const OtdWall& piece, double& height, double& bottom, double& top)
{
    if (height < MinBand || nearly_equal(height, 0.0)) return false;
    const double base = OtdWall_BaseHeight(piece);
    const double pieceTop = base + piece.height;
    // Touching is not overlapping: a piece that starts exactly at the band's top, or ends exactly
    // at its bottom, gets nothing.
    if (base >= bottom + height || bottom >= pieceTop) return false;
    const double clippedTop = std::min(bottom + height, pieceTop);
    const double clippedBottom = std::max(bottom, base);
    const double clippedHeight = std::min(piece.height, clippedTop - clippedBottom);
    if (clippedHeight < MinBand || nearly_equal(clippedHeight, 0.0)) return false;
    height = clippedHeight;
    bottom = clippedBottom;
    top = clippedTop;
    return true;
}

// Cuts the openings to a band whose limits are already narrowed. For a band from 0.3 to 2.5, an
// opening from 0 to 2.0 becomes bottom 0.3 and height 1.7, and one that merely touches the band is
// dropped.
void OtdWall_ClipOpeningsToBand(OtdWall& piece, double bottom, double height, double top)
{
    if (piece.openings.IsEmpty()) return;
    GS::Array<OtdOpening> kept;
    for (OtdOpening opening : piece.openings) {
        const double openingTop = opening.bottom + opening.height;
        if (opening.bottom >= top || nearly_equal(opening.bottom, top) || openingTop <= bottom ||
            nearly_equal(openingTop, bottom))
            continue;
        const double clippedBottom = std::max(bottom, opening.bottom);
        opening.height = std::min(opening.height, std::min(bottom + height, openingTop) - clippedBottom);
        opening.bottom = clippedBottom;
        // `bottom` stays an absolute height, while `lower` counts from the band's bottom: an
        // opening at 0.9 in a band starting at 0.3 gets 0.6.
        opening.lower = clippedBottom - bottom;
        // A sliver is simply dropped from a plain piece; a face piece containing one has already
        // been refused by OtdWall_AddBand.
        if (opening.height > MinBand && opening.width > MinBand) kept.Push(opening);
    }
    piece.openings = kept;
}

// Makes up to two jambs and a head for one opening and sends each through the height bands. The
// opening is not const because it records that reveals were made.
void OtdOpening_AddRevealPieces(const OtdWall& piece, OtdOpening& opening, const Vec2& inward,
                                GS::Array<OtdWall>& output, const WallBandHeights& heights,
                                const MaterialSlots& slots)
{
    if (!opening.revealOn || opening.revealDepth < MinBand) return;
    bool cut = false;
    double bottom = 0.0;
    double height = 0.0;
    if (!OtdWall_ClipOpeningHeight(piece, opening, cut, bottom, height)) return;
    std::array<Vec2, 4> corners;
    if (!OtdWall_IntersectSegment(piece, opening, inward, corners)) return;
    // Shared by jambs and head, which differ in height, extent, Favorite type and the face offset
    // flag.
    const auto add = [&](const Vec2& start, const Vec2& end, double pieceHeight, double base, double extent,
                         Int32 favoriteType, bool head) {
        OtdWall reveal;
        OtdWall_MakeRevealPiece(piece, reveal, pieceHeight, base, opening.revealDepth, extent, start, end,
                                favoriteType);
        reveal.draw.faceOffset = head;
        opening.revealsMade = true;
        OtdWall_SplitByHeightBands(output, reveal, heights, slots);
    };
    // Like every wall piece, a jamb runs with the mass it finishes on its right and the space it
    // faces, the opening, on its left: the first jamb runs into the wall, the second out of it.
    if (Distance(corners[0], corners[1]) >= MinRevealSegment)
        add(corners[0], corners[1], height, bottom, height, API_WallID, false);
    // The corners are taken in reverse here. With a wall along x, an opening from 1 to 2 and depth
    // 0.2, the first jamb runs from (1, 0) to (1, -0.2) and this one from (2, -0.2) to (2, 0), so
    // both have the mass on their right.
    if (Distance(corners[2], corners[3]) >= MinRevealSegment)
        add(corners[3], corners[2], height, bottom, height, API_WallID, false);
    // The head spans the two jamb corners on the room side and starts where the jambs end. With
    // `cut` set it is left out, while the jambs are still made.
    const double headLength = Distance(corners[0], corners[2]);
    if (headLength >= MinRevealSegment && !cut)
        add(corners[0], corners[2], HeadHeight, bottom + height, headLength, API_BeamID, true);
}

void OtdWall_MakeRevealPiece(const OtdWall& piece, OtdWall& reveal, double height, double base, double depth,
                             double extent, const Vec2& start, const Vec2& end, Int32 favoriteType)
{
    // Starts from an empty piece, so the wall's openings, slope and height limit do not come
    // along; only its base element, story, material and layers are copied.
    reveal = OtdWall();
    reveal.draw.baseGuid = piece.draw.baseGuid;
    reveal.story = piece.story;
    reveal.draw.material = piece.draw.material;
    reveal.layers = piece.layers;
    reveal.x0 = start.x;
    reveal.y0 = start.y;
    reveal.x1 = end.x;
    reveal.y1 = end.y;
    OtdWall_SetBaseHeight(reveal, base);
    reveal.height = height;
    reveal.depth = depth;
    reveal.extent = extent;
    reveal.draw.favoriteType = favoriteType;
    // This mark makes OtdWall_BandType choose the reveal types, whatever element the wall piece
    // came from.
    reveal.draw.baseType = RevealBaseType;
    reveal.draw.typeOtd = TypeOtd_RevealMain;
}

}  // namespace Roombook
