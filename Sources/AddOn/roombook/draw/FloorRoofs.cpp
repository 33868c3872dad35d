/*
 * Builds single-plane roofs for floor finishes on meshes and writes them to the model, creating a
 * roof or changing a reused one. The slab Favorite with the piece's material is the source; from
 * it and the piece's slope, level and outline come a roof record and a polygon memo.
 * FloorsAsRoofs_Prepare goes through that construction without writing, to leave an error code on
 * pieces that cannot be built. OtdSlab_DrawAsRoof builds again, hands the result to Roof_Place and
 * records GUID, flags and material on the piece. Whoever declares the memo releases it, whatever
 * the outcome.
 */
#include "roombook/draw/FloorRoofs.hpp"

#include <cmath>

#include "API/Attributes.hpp"
#include "API/ErrorCodes.hpp"
#include "CommonFunction.hpp"
#include "ElementGeometry.hpp"
#include "Helpers.hpp"
#include "Reporter.hpp"
#include "roombook/materials/FinishDefaults.hpp"
#include "roombook/materials/FinishFavorites.hpp"
#include "roombook/materials/FinishLayers.hpp"

namespace Roombook {

namespace {

constexpr double MinArea = 1e-4;

// Used both to look the Favorite up and to name it in reports, so a message shows the name that
// was searched for.
GS::UniString FavoriteNameOf(const OtdDrawData& draw)
{
    return draw.favorite.hostName.IsEmpty() ? draw.favorite.name : draw.favorite.hostName;
}

bool AllFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// The composite's skins as its definition lists them; false when it declares none or holds
// fewer than it declares.
bool CompositeSkins(const API_Attribute& composite, const API_AttributeDef& def, GS::Array<API_CWallComponent>& skins)
{
    // With 3 skins declared, a definition holding 2 is refused, and one holding 4 gives its first
    // 3. Skins are appended, so the caller passes an empty array.
    const Int32 declared = composite.compWall.nComps;
    if (declared < 1 || def.cwall_compItems.GetSize() < static_cast<USize>(declared)) return false;
    for (Int32 i = 0; i < declared; ++i) skins.Push(def.cwall_compItems[i]);
    return true;
}

// The thickness the roof is built with, and the composite's skins when they are wanted.
GSErrCode RoofThickness(const OtdSlab& piece, const API_Element& source, bool withSkins, double& thickness,
                        GS::Array<API_CWallComponent>& skins)
{
    // The slab's own thickness stands for a basic structure only; a composite's total replaces it
    // below, and any other structure is refused.
    thickness = source.slab.thickness;
    switch (source.slab.modelElemStructureType) {
        case API_BasicStructure: return NoError;
        case API_CompositeStructure: break;
        default: return APIERR_BADPARS;
    }
    API_Attribute composite;
    composite.header.typeID = API_CompWallID;
    composite.header.index = source.slab.composite;
    if (const GSErrCode err = ACAPI_Attribute_Get(&composite); err != NoError) return err;
    // The roof takes over the slab's composite, so the composite itself must be allowed for roofs.
    // This failure reports itself, which is why FloorsAsRoofs_Prepare compares line counts.
    if ((composite.compWall.flagBits & APICWall_ForRoof) == 0) {
        report_error("Mesh floor",
                     "Floor composite is not enabled for Roofs. Enable Roof in the composite's Use with settings. "
                     "Favorite: " +
                         FavoriteNameOf(piece.draw) +
                         GS::UniString::Printf(" (composite #%d)", static_cast<int>(source.slab.composite)),
                     APIERR_BADPARS, piece.draw.baseGuid);
        return APIERR_BADPARS;
    }
    thickness = composite.compWall.totalThick;
    // The skins serve only the reference offset, which is left out when neighbours are given.
    if (!withSkins) return NoError;
    API_AttributeDef def;
    const GSErrCode err = ACAPI_Attribute_GetDef(API_CompWallID, source.slab.composite, &def);
    if (err != NoError) return err;
    // The skins are copied out before the definition's handles are released, and the result is
    // judged after that, so a short definition leaks nothing.
    const bool read = CompositeSkins(composite, def, skins);
    ACAPI_DisposeAttrDefsHdls(&def);
    return read ? NoError : APIERR_BADPARS;
}

API_Polygon CountsOf(const API_ElementMemo& memo)
{
    // Entry 0 of coords and pends is not a point or contour end, hence the minus 1; arcs have no
    // such entry. A plain rectangle has 6 coords, the last repeating the first corner, and 2
    // pends, which gives nCoords 5 and nSubPolys 1.
    API_Polygon counts;
    counts.nCoords = memo.coords.IsEmpty() ? 0 : static_cast<Int32>(memo.coords.GetSize()) - 1;
    counts.nSubPolys = memo.pends.IsEmpty() ? 0 : static_cast<Int32>(memo.pends.GetSize()) - 1;
    counts.nArcs = static_cast<Int32>(memo.parcs.GetSize());
    return counts;
}

API_EdgeTrim TrimAt(const API_ElementMemo& memo, UIndex i)
{
    // A memo without trims, or with too few, compares as if the edges it lacks had the default
    // trim.
    return i < memo.edgeTrims.GetSize() ? memo.edgeTrims[i] : API_EdgeTrim();
}

// With equal polygons: an edge trimmed otherwise than the new roof wants, or given a surface.
bool EdgesDiffer(const API_ElementMemo& stored, const API_ElementMemo& wanted)
{
    for (UIndex i = 1; i < stored.coords.GetSize(); ++i) {
        const API_EdgeTrim have = TrimAt(stored, i);
        const API_EdgeTrim want = TrimAt(wanted, i);
        if (have.kind != want.kind) return true;
        // The angle is compared only for kind 3; for other kinds a differing angle does not cause
        // a change.
        if (have.kind == 3 && have.angle != want.angle) return true;
        if (i < stored.sideMaterials.GetSize() && stored.sideMaterials[i].overridden) return true;
    }
    return false;
}

bool SameSurface(const API_OverriddenAttribute& a, const API_OverriddenAttribute& b)
{
    // Indices 5 and 9 are the same surface while neither is overridden, and differ once both are.
    return a.overridden == b.overridden && (!a.overridden || a.attributeIndex == b.attributeIndex);
}

// Each value set from the Favorite and the piece that the stored roof holds otherwise is
// written into it and marked.
bool RoofValuesUpdate(API_RoofType& stored, const API_RoofType& wanted, API_ElementMask& mask)
{
    bool changed = false;
// The comparison is exact, even for doubles, and only a differing field is marked. A rerun thus
// leaves the roof alone only if the wanted values come out identical again.
#define QLMRK_ROOF_FIELD(field)                              \
    if (!(stored.field == wanted.field)) {                  \
        stored.field = wanted.field;                        \
        ACAPI_ELEMENT_MASK_SET(mask, API_RoofType, field); \
        changed = true;                                     \
    }
// The index of a surface that is not overridden shows nothing, and a host need not keep it.
#define QLMRK_ROOF_SURFACE(field)                                       \
    if (!SameSurface(stored.field, wanted.field)) {                     \
        stored.field = wanted.field;                                    \
        ACAPI_ELEMENT_MASK_SET(mask, API_RoofType, field);              \
        changed = true;                                                 \
    }
    // A roof field missing from this list is neither compared nor marked, so a reused roof keeps
    // its stored value. A new setting written in Roof_FromFloorFavourite needs an entry here to
    // reach reused roofs.
    QLMRK_ROOF_FIELD(modelElemStructureType)
    QLMRK_ROOF_FIELD(composite)
    QLMRK_ROOF_FIELD(buildingMaterial)
    QLMRK_ROOF_FIELD(thickness)
    QLMRK_ROOF_FIELD(pen)
    QLMRK_ROOF_FIELD(contLtype)
    QLMRK_ROOF_FIELD(sectContPen)
    QLMRK_ROOF_FIELD(sectContLtype)
    QLMRK_ROOF_FIELD(cutFillPen)
    QLMRK_ROOF_FIELD(cutFillBackgroundPen)
    QLMRK_ROOF_FIELD(floorFillPen)
    QLMRK_ROOF_FIELD(floorFillBGPen)
    QLMRK_ROOF_FIELD(floorFillInd)
    QLMRK_ROOF_FIELD(use3DHatching)
    QLMRK_ROOF_FIELD(hatchOrientationType)
    QLMRK_ROOF_SURFACE(topMat)
    QLMRK_ROOF_SURFACE(sideMat)
    QLMRK_ROOF_SURFACE(botMat)
    QLMRK_ROOF_FIELD(level)
    QLMRK_ROOF_FIELD(slopeAngle)
    QLMRK_ROOF_FIELD(pivotBegC)
    QLMRK_ROOF_FIELD(pivotEndC)
    QLMRK_ROOF_FIELD(sideFlag)
    QLMRK_ROOF_FIELD(edgeTrim)
#undef QLMRK_ROOF_FIELD
#undef QLMRK_ROOF_SURFACE
    return changed;
}

}  // namespace

bool OtdSlab_GetRoofSource(const OtdSlab& piece, API_Element& source)
{
    if (piece.draw.typeOtd != TypeOtd_Floor || piece.draw.favorite.type != API_SlabID) return false;
    if (!FavoriteElement_Get(FavoriteNameOf(piece.draw), source)) return false;
    // The piece says slab, but the Favorite found under the name is checked too, because the
    // fields written next belong to the slab record.
    if (source.header.type.typeID != API_SlabID) return false;
    const API_AttributeIndex m = piece.draw.material.material;
    source.slab.topMat = {true, m};
    source.slab.sideMat = {true, m};
    source.slab.botMat.attributeIndex = m;
    return true;
}

void FloorsAsRoofs_Prepare(const GS::Array<Story>& stories, GS::HashTable<API_Guid, OtdRoom>& rooms)
{
    for (auto& entry : rooms) {
        OtdRoom& room = entry.value;
        for (OtdSlab& piece : room.slabs) {
            if (piece.draw.baseType != API_MeshID || !OtdRoom_IsSlabPieceDrawable(room, piece)) continue;
            // Old results are cleared before anything can fail, so a stale success flag cannot
            // stand beside a new error.
            piece.draw.drawError = NoError;
            piece.draw.writeSucceeded = false;
            piece.draw.wasCreated = false;
            API_Element source;
            if (!OtdSlab_GetRoofSource(piece, source)) {
                report_error("Mesh floor", "Selected floor Favorite cannot be rendered as Roof", APIERR_BADPARS,
                             piece.draw.baseGuid);
                piece.draw.drawError = APIERR_BADPARS;
                continue;
            }
            API_Element roof;
            API_ElementMemo memo;
            // A failure that reported itself is not reported twice.
            const UInt64 reported = ReportedLineCount();
            // The roof and memo are built for the error code alone and then dropped; no element is
            // created or changed here.
            const GSErrCode err = Roof_FromFloorFavourite(stories, piece, source, nullptr, roof, memo);
            piece.draw.drawError = err;
            if (err != NoError && ReportedLineCount() == reported)
                report_error("Mesh floor", "Roof preparation failed; other finishes will continue", err,
                             piece.draw.baseGuid);
            ACAPI_DisposeElemMemoHdls(&memo);
        }
    }
}

GSErrCode Roof_FromFloorFavourite(const GS::Array<Story>& stories, const OtdSlab& piece, const API_Element& source,
                                  const GS::Array<OtdSlab>* neighbours, API_Element& roof, API_ElementMemo& memo)
{
    const double sx = piece.slopeX;
    const double sy = piece.slopeY;
    if (source.header.type.typeID != API_SlabID || piece.draw.typeOtd != TypeOtd_Floor) return APIERR_BADPARS;
    if (!AllFinite({piece.level, piece.x0, piece.y0, sx, sy})) return APIERR_BADPARS;
    // Negated so that a NaN area is refused as well; area < MinArea would let it through.
    if (!(Geometry::GetArea(piece.polygon) >= MinArea)) return APIERR_BADPARS;

    double thickness = 0.0;
    GS::Array<API_CWallComponent> skins;
    const bool alone = neighbours == nullptr;
    if (const GSErrCode err = RoofThickness(piece, source, alone, thickness, skins); err != NoError) return err;
    if (!std::isfinite(thickness) || thickness < 0) return APIERR_BADPARS;

    // The roof's level is its bottom at the pivot; the floor's level is its reference plane.
    double below = 0.0;
    if (alone) {
        // A copy takes the resolved thickness, so a composite's total enters the offset while the
        // caller's source stays as it was.
        API_Element reference = source;
        reference.slab.thickness = thickness;
        double above = 0.0;
        if (!Slab_ReferenceOffsets(reference, skins, above, below)) return APIERR_BADPARS;
    }

    roof = API_Element();
    roof.header.type = API_RoofID;
    roof.roof.roofClass = API_PlaneRoofClass;
    if (const GSErrCode err = ACAPI_Element_GetDefaults(&roof, nullptr); err != NoError) return err;
    // The class is set before the call to ask for plane roof defaults, and again here because the
    // call fills the record.
    roof.roof.roofClass = API_PlaneRoofClass;

    roof.header.layer = source.header.layer;
    roof.header.renovationStatus = source.header.renovationStatus;
    roof.header.floorInd = piece.story;
    // Copies the structure settings that slab and roof share in one step. The thickness follows
    // the copy, so a composite's total wins over the slab's own value.
    static_cast<API_StructuredType&>(roof.roof) = static_cast<const API_StructuredType&>(source.slab);
    roof.roof.thickness = thickness;
    roof.roof.edgeTrim = API_EdgeTrim{0, Pi / 2};

    double level = ElevationFromStory(piece.level, piece.story, stories);
    // The offset is measured square to the floor plane, while the level is vertical, so it is
    // stretched by the slope. With sx 0.75, sy 0 and below 0.2 the factor is 1.25, and an
    // elevation of 3.0 becomes 2.75.
    if (alone) level -= std::sqrt(1 + sx * sx + sy * sy) * below;
    if (!std::isfinite(level)) return APIERR_BADPARS;
    roof.roof.level = level;

    const double g = std::sqrt(sx * sx + sy * sy);
    roof.roof.slopeAngle = std::atan(g);
    roof.roof.pivotBegC = {piece.x0, piece.y0};
    // The pivot line runs level, square to the slope, with length 1. For sx 0.3 and sy 0.4, g is
    // 0.5 and the end lies at (x0 + 0.8, y0 - 0.6), since 0.3 * 0.8 - 0.4 * 0.6 = 0. The slope
    // vector points to the left of this line; sideFlag is fixed for that direction, so the two
    // must change together. A flat floor has no slope direction, and the x axis avoids dividing by
    // 0.
    roof.roof.pivotEndC = g == 0.0 ? API_Coord{piece.x0 + 1, piece.y0} : API_Coord{piece.x0 + sy / g, piece.y0 - sx / g};
    roof.roof.sideFlag = 1;

    // These counts are not passed on; Roof_Place takes its own from the memo through CountsOf.
    API_Polygon counts;
    return PolygonToMemo(piece.polygon, counts, memo);
}

GSErrCode Roof_Place(API_Element& roof, API_ElementMemo& memo, const API_Guid* reuse)
{
    if (reuse == nullptr || *reuse == APINULLGuid) {
        roof.header.guid = APINULLGuid;
        return ACAPI_Element_Create(&roof, &memo);
    }
    API_Element stored;
    stored.header.guid = *reuse;
    if (const GSErrCode err = ACAPI_Element_Get(&stored); err != NoError) return err;
    // Tested before the roof fields are compared and written. A reused element of another kind is
    // an error, not a reason to create a new roof.
    if (stored.header.type.typeID != API_RoofID || stored.roof.roofClass != API_PlaneRoofClass) return APIERR_BADPARS;
    API_ElementMemo storedMemo;
    if (const GSErrCode err = ACAPI_Element_GetMemo(*reuse, &storedMemo, APIMemoMask_Polygon); err != NoError)
        return err;

    bool changed = !Polygon_Equals(memo, CountsOf(memo), storedMemo, CountsOf(storedMemo));
    // Edges are compared by index, which means something only once the polygons are known to be
    // equal.
    if (!changed) changed = EdgesDiffer(storedMemo, memo);
    API_ElementMask mask;
    // This call and the next must run even when changed is already true, because they also write
    // the wanted values into stored and mark the mask. Joining them with || would lose those
    // updates.
    if (ElementHead_Update(stored, mask, roof.header.floorInd, roof.header.layer, roof.header.renovationStatus))
        changed = true;
    if (RoofValuesUpdate(stored.roof, roof.roof, mask)) changed = true;
    // An untouched roof still hands its GUID back, so the caller sees the same success as after a
    // change.
    if (!changed) {
        ACAPI_DisposeElemMemoHdls(&storedMemo);
        roof.header.guid = stored.header.guid;
        return NoError;
    }

    // Entry 0 is written below, so the list must not be empty.
    if (memo.vertexIDs.IsEmpty()) {
        ACAPI_DisposeElemMemoHdls(&storedMemo);
        return APIERR_MEMFULL;
    }
    // The host gives new ids where they are 0; the highest id stays the stored one.
    memo.vertexIDs[0] = storedMemo.vertexIDs.IsEmpty() ? 0 : storedMemo.vertexIDs[0];
    for (UIndex i = 1; i < memo.vertexIDs.GetSize(); ++i) memo.vertexIDs[i] = 0;
    ACAPI_DisposeElemMemoHdls(&storedMemo);
    // The full polygon goes along even when only a setting differs, while the mask limits the
    // record to the marked fields.
    const GSErrCode err = ACAPI_Element_Change(&stored, &mask, &memo, APIMemoMask_Polygon);
    if (err == NoError) roof.header.guid = stored.header.guid;
    return err;
}

GSErrCode OtdSlab_DrawAsRoof(const GS::Array<Story>& stories, OtdSlab& piece, const API_Element& source,
                             const GS::Array<OtdSlab>* neighbours)
{
    // The GUID is remembered and cleared first, so after a failure the piece names no element; it
    // is set again only once the roof stands.
    const API_Guid reuse = piece.draw.otdGuid;
    piece.draw.otdGuid = APINULLGuid;
    piece.draw.writeSucceeded = false;
    piece.draw.wasCreated = false;
    API_Element roof;
    API_ElementMemo memo;
    GSErrCode err = Roof_FromFloorFavourite(stories, piece, source, neighbours, roof, memo);
    // The Favorite's layer, which the roof takes, was opened with the drawing's other layers.
    if (err == NoError) err = Roof_Place(roof, memo, &reuse);
    ACAPI_DisposeElemMemoHdls(&memo);
    piece.draw.drawError = err;
    if (err != NoError) return err;
    piece.draw.otdGuid = roof.header.guid;
    piece.draw.writeSucceeded = true;
    // A reused roof counts as written but not as created, even if nothing in it had to change.
    piece.draw.wasCreated = reuse == APINULLGuid;
    // bmaterial holds either a building material or a composite index, and structtype tells which:
    // composite 12 is stored as 12 with the composite structure.
    const Int32 structure = roof.roof.modelElemStructureType;
    piece.draw.material.structtype = structure;
    piece.draw.material.bmaterial = static_cast<Int16>(structure == API_BasicStructure       ? roof.roof.buildingMaterial
                                                       : structure == API_CompositeStructure ? roof.roof.composite
                                                                                             : 0);
    return NoError;
}

bool Polygon_Equals(const API_ElementMemo& a, const API_Polygon& countsA, const API_ElementMemo& b,
                    const API_Polygon& countsB)
{
    if (countsA.nCoords != countsB.nCoords || countsA.nSubPolys != countsB.nSubPolys || countsA.nArcs != countsB.nArcs)
        return false;
    // Guards the loops below against counts larger than the arrays. Two empty memos fail here,
    // since coords must hold at least entry 0, so they compare as unequal.
    const auto fits = [](const API_ElementMemo& m, const API_Polygon& c) {
        return m.coords.GetSize() >= static_cast<USize>(c.nCoords) + 1 &&
               m.pends.GetSize() >= static_cast<USize>(c.nSubPolys) + 1 && m.parcs.GetSize() >= static_cast<USize>(c.nArcs);
    };
    if (!fits(a, countsA) || !fits(b, countsB)) return false;
    // Points are compared in order, so the same outline starting at another corner counts as
    // different. Coordinates start at 1 to leave out the unused entry, arcs at 0.
    for (Int32 i = 1; i <= countsA.nCoords; ++i)
        if (!(a.coords[i] == b.coords[i])) return false;
    for (Int32 i = 0; i <= countsA.nSubPolys; ++i)
        if (a.pends[i] != b.pends[i]) return false;
    for (Int32 i = 0; i < countsA.nArcs; ++i)
        if (!(a.parcs[i] == b.parcs[i])) return false;
    return true;
}

}  // namespace Roombook
