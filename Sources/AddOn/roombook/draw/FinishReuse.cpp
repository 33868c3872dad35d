/*
 * Matches finish pieces that have no element yet with elements already in the model, then reduces
 * the link table to the elements no piece holds. Control runs from the rooms to each qualifying
 * wall, slab and linear piece, finds candidates by zone, base element and finish type, reads the
 * Favorite's defaults and picks one compatible candidate. One state is shared by the whole run:
 * its taken set keeps two pieces from getting the same element, and its cache saves repeated
 * reads. Held elements are collected before matching; the table is reduced last, because matching
 * and wall openings both add to the set.
 */
#include "roombook/draw/FinishReuse.hpp"

#include <cmath>
#include <string>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Relations.hpp"
#include "Geometry/Polygon2D.hpp"
#include "roombook/materials/FinishClasses.hpp"
#include "roombook/materials/FinishDefaults.hpp"

namespace Roombook {

namespace {

// One bound serves as a length for wall height and run and as an area for slabs. A wall from (0,
// 0) to (0.00003, 0.00004) runs 0.00005, so it is passed over.
constexpr double MinSize = 1e-4;
constexpr double PlaceTolerance = 1e-6;
// Requests just the parts IsPlainBeam counts; a further check there needs its mask bit here as
// well.
constexpr UInt64 BeamShapeMemo =
    APIMemoMask_BeamSegment | APIMemoMask_AssemblySegmentCut | APIMemoMask_AssemblySegmentScheme;

enum class PieceKind { Wall, Slab, Linear };

// Skip leaves the piece without an existing element and is no error; Failed becomes APIERR_BADPARS
// in ReusePiece.
enum class DefaultRead { Read, Skip, Failed };

// NaN counts as too small.
bool AtLeast(double value, double least) { return value >= least; }

const GS::UniString& FavoriteName(const OtdDrawData& drawing)
{
    const MatarialToFavorite& favorite = drawing.favorite;
    return favorite.hostName.IsEmpty() ? favorite.name : favorite.hostName;
}

// Only a beam of one segment with its two end cuts can be changed into another such beam.
bool IsPlainBeam(const API_ElementMemo& memo)
{
    return memo.beamSegments.GetSize() == 1 && memo.assemblySegmentCuts.GetSize() == 2 &&
           memo.assemblySegmentSchemes.GetSize() == 1;
}

DefaultRead ReadDefaults(const OtdDrawData& drawing, PieceKind kind, bool geometryReset, API_Element& element,
                         API_ElementMemo& memo)
{
    const GS::UniString& name = FavoriteName(drawing);
    const Int32 drawType = drawing.favorite.type;
    auto readOrFail = [](bool ok) { return ok ? DefaultRead::Read : DefaultRead::Failed; };
    switch (kind) {
        case PieceKind::Wall:
            if (drawType == API_WallID) {
                if (!Wall_GetDefault(name, drawing.typeOtd, element)) return DefaultRead::Failed;
                // IsCompatible refuses polygonal walls on either side. With geometryReset a
                // polygonal Favorite is matched as a normal wall; without it the same Favorite
                // would find no candidate.
                if (geometryReset) element.wall.type = APIWtyp_Normal;
                return DefaultRead::Read;
            }
            if (drawType == API_ObjectID) return readOrFail(Object_GetDefault(name, drawing.typeOtd, element, memo));
            if (drawType == API_BeamID) return readOrFail(Beam_GetDefault(name, drawing.typeOtd, element, memo));
            return DefaultRead::Skip;
        case PieceKind::Slab:
            if (drawing.baseType == API_MeshID) {
                // Drawn as a single-plane roof; nothing of its settings matters for the match.
                element = API_Element();
                element.header.type = API_ElemType(API_RoofID);
                element.roof.roofClass = API_PlaneRoofClass;
                return DefaultRead::Read;
            }
            if (drawType == API_SlabID) return readOrFail(Slab_GetDefault(name, drawing.typeOtd, element));
            if (drawType == API_ObjectID) return readOrFail(Object_GetDefault(name, drawing.typeOtd, element, memo));
            return DefaultRead::Failed;
        case PieceKind::Linear:
            if (!Beam_GetDefault(name, drawing.typeOtd, element, memo)) return DefaultRead::Failed;
            // A Favorite beam of several segments can be read but not matched, so the piece goes
            // on without an existing element and the run continues.
            return element.beam.nSegments == 1 && IsPlainBeam(memo) ? DefaultRead::Read : DefaultRead::Skip;
    }
    return DefaultRead::Skip;
}

GSErrCode ReusePiece(OtdDrawData& drawing, PieceKind kind, bool geometryReset, const FinishPlace& place,
                     GS::HashTable<API_Guid, GS::HashTable<Int32, FinishCandidates>>& zoneLinks,
                     const RoomBookContext& context, FinishReuseState& state)
{
    // The lookups come before the defaults are read, so a missing Favorite is an error only for a
    // piece that has candidates waiting. A piece without classification, links or candidates
    // returns NoError unchanged.
    const API_Guid item = TypeOtd_ToClassification(drawing.typeOtd, context.classMap);
    if (item == APINULLGuid) return NoError;
    auto* byType = zoneLinks.GetPtr(drawing.baseGuid);
    if (byType == nullptr) return NoError;
    // A floor edge strip is filed as the beam its floor item makes of it.
    const bool strip = drawing.typeOtd == TypeOtd_Floor && drawing.favoriteType == API_BeamID;
    const Int32 key = Classification_ToTypeOtd(item, context.classMap, strip ? API_BeamID : 0);
    FinishCandidates* candidates = byType->GetPtr(key);
    if (candidates == nullptr || candidates->IsEmpty()) return NoError;

    API_Element defaults;
    API_ElementMemo memo;
    const DefaultRead read = ReadDefaults(drawing, kind, geometryReset, defaults, memo);
    GSErrCode err = NoError;
    if (read == DefaultRead::Failed) err = APIERR_BADPARS;
    if (read == DefaultRead::Read) err = FinishReuse_AssignExisting(drawing, defaults, *candidates, state, place);
    // The one release point for the memo, reached after a read, a skip and a failure alike; a
    // return placed above it would leak the handles.
    ACAPI_DisposeElemMemoHdls(&memo);
    return err;
}

template <class Piece>
FinishPlace PlaceOf(const Piece& piece)
{
    return FinishPlace{true, API_Coord{piece.x0, piece.y0}, API_Coord{piece.x1, piece.y1}};
}

bool WallQualifies(const OtdRoom& room, const OtdWall& wall)
{
    return OtdRoom_IsWallPieceDrawable(room, wall) && wall.draw.otdGuid == APINULLGuid &&
           AtLeast(wall.height, MinSize) && AtLeast(std::hypot(wall.x1 - wall.x0, wall.y1 - wall.y0), MinSize);
}

bool SlabQualifies(const OtdRoom& room, const OtdSlab& slab)
{
    if (!OtdRoom_IsSlabPieceDrawable(room, slab) || !slab.flag || slab.draw.otdGuid != APINULLGuid) return false;
    const double area = Geometry::GetArea(slab.polygon);
    // The finite test is needed besides the bound: NaN compares false with area < MinSize and
    // would pass, and so would infinity.
    if (!std::isfinite(area) || area < MinSize || !std::isfinite(slab.level)) return false;
    // FloorsAsRoofs_Prepare writes drawError for mesh floors, so it has to run before this; a
    // floor that failed there takes no candidate.
    return !(slab.draw.baseType == API_MeshID && slab.draw.drawError != NoError);
}

bool LinearQualifies(const OtdBeam& beam)
{
    return beam.draw.otdGuid == APINULLGuid && beam.draw.favorite.type == API_BeamID &&
           OtdPiece_IsSegmentValid(beam, false);
}

void AddTaken(const OtdDrawData& drawing, GS::HashSet<API_Guid>& taken)
{
    if (drawing.otdGuid != APINULLGuid) taken.Add(drawing.otdGuid);
}

void CollectTaken(const GS::HashTable<API_Guid, OtdRoom>& rooms, GS::HashSet<API_Guid>& taken)
{
    for (const auto& entry : rooms) {
        const OtdRoom& room = entry.value;
        for (const OtdWall& piece : room.walls) AddTaken(piece.draw, taken);
        for (const OtdSlab& piece : room.slabs) AddTaken(piece.draw, taken);
        for (const OtdBeam& piece : room.skirtings) AddTaken(piece.draw, taken);
        for (const OtdBeam& piece : room.cornices) AddTaken(piece.draw, taken);
        for (const OtdBeam& piece : room.floorEdgeStrips) AddTaken(piece.draw, taken);
    }
}

GSErrCode PrepareRoom(OtdRoom& room, GS::HashTable<API_Guid, GS::HashTable<Int32, FinishCandidates>>& zoneLinks,
                      const RoomBookContext& context, FinishReuseState& state)
{
    for (OtdWall& wall : room.walls) {
        if (!WallQualifies(room, wall)) continue;
        const GSErrCode err =
            ReusePiece(wall.draw, PieceKind::Wall, wall.geometryReset, PlaceOf(wall), zoneLinks, context, state);
        if (err != NoError) return err;
    }
    for (OtdSlab& slab : room.slabs) {
        if (!SlabQualifies(room, slab)) continue;
        // Slabs pass an empty place, so LiesAt is false for them and the smallest GUID text
        // decides.
        const GSErrCode err = ReusePiece(slab.draw, PieceKind::Slab, false, FinishPlace(), zoneLinks, context, state);
        if (err == NoError) continue;
        if (slab.draw.baseType != API_MeshID) return err;
        slab.draw.drawError = err;
    }
    // WallQualifies and SlabQualifies are given the room, but LinearQualifies sees only the beam,
    // so the room's flags are tested here once for the three lists.
    if (!room.createElements || !room.collected) return NoError;
    for (GS::Array<OtdBeam>* list : {&room.skirtings, &room.cornices, &room.floorEdgeStrips}) {
        for (OtdBeam& beam : *list) {
            if (!LinearQualifies(beam)) continue;
            if (const GSErrCode err =
                    ReusePiece(beam.draw, PieceKind::Linear, false, PlaceOf(beam), zoneLinks, context, state))
                return err;
        }
    }
    return NoError;
}

// The windows and doors standing in the walls pieces take over go with those walls: drawing a
// wall keeps the ones it still needs and removes the rest, so none of them is obsolete here.
GSErrCode TakeStandingOpenings(const GS::HashTable<API_Guid, OtdRoom>& rooms, GS::HashSet<API_Guid>& taken)
{
    for (const auto& entry : rooms) {
        for (const OtdWall& piece : entry.value.walls) {
            // Runs after matching, so it covers walls held from the start as well as those just
            // assigned. Pieces drawn as objects or beams are not asked for openings.
            if (piece.draw.otdGuid == APINULLGuid || piece.draw.favorite.type != API_WallID) continue;
            GS::Array<API_Guid> openings;
            for (const API_ElemTypeID type : {API_WindowID, API_DoorID})
                if (const GSErrCode err =
                        ACAPI_Element_GetConnectedElements(piece.draw.otdGuid, API_ElemType(type), &openings))
                    return err;
            for (const API_Guid& guid : openings) taken.Add(guid);
        }
    }
    return NoError;
}

bool IsCompatible(const API_Element& candidate, const API_Element& defaults)
{
    if (candidate.header.type.typeID != defaults.header.type.typeID) return false;
    switch (defaults.header.type.typeID) {
        case API_WallID: {
            // Both sides are tested: a plain candidate is refused too when the Favorite itself is
            // polygonal or has a profile.
            auto reshapable = [](const API_WallType& wall) {
                return wall.type != APIWtyp_Poly && wall.modelElemStructureType != API_ProfileStructure;
            };
            return reshapable(candidate.wall) && reshapable(defaults.wall);
        }
        case API_BeamID: return candidate.beam.nSegments == 1 && defaults.beam.nSegments == 1;
        case API_ObjectID: return candidate.object.libInd == defaults.object.libInd;
        case API_SlabID: return true;
        case API_RoofID:
            return candidate.roof.roofClass == API_PlaneRoofClass && defaults.roof.roofClass == API_PlaneRoofClass;
        default: return false;
    }
}

bool SamePoint(const API_Coord& a, const API_Coord& b)
{
    // The tolerance applies to each axis by itself: an x of 2.0000005 matches 2.0, while 2.00001
    // does not.
    return std::fabs(a.x - b.x) <= PlaceTolerance && std::fabs(a.y - b.y) <= PlaceTolerance;
}

bool LiesAt(const API_Element& candidate, const FinishPlace& place)
{
    if (!place.linear) return false;
    switch (candidate.header.type.typeID) {
        // Direction counts: a wall from (0, 0) to (4, 0) does not lie at a piece running from (4,
        // 0) to (0, 0). It stays an ordinary candidate without the preference.
        case API_WallID: return SamePoint(candidate.wall.begC, place.beg) && SamePoint(candidate.wall.endC, place.end);
        case API_BeamID: return SamePoint(candidate.beam.begC, place.beg) && SamePoint(candidate.beam.endC, place.end);
        default: return false;
    }
}

}  // namespace

GSErrCode Roombook_PrepareFinishReuse(GS::HashTable<API_Guid, OtdRoom>& rooms, FinishLinkTable& existing,
                                      const RoomBookContext& context)
{
    FinishReuseState state;
    CollectTaken(rooms, state.taken);
    for (auto& entry : rooms) {
        OtdRoom& room = entry.value;
        auto* zoneLinks = existing.GetPtr(room.zoneGuid);
        if (zoneLinks == nullptr) continue;
        if (const GSErrCode err = PrepareRoom(room, *zoneLinks, context, state)) return err;
    }
    if (const GSErrCode err = TakeStandingOpenings(rooms, state.taken)) return err;
    // The whole table is swept, not just the lists matched against, because elements held from the
    // start and the openings added above have not been deleted from any list yet. The error
    // returns before this point skip the sweep, so after an error the table may still list held
    // elements.
    const GS::Array<API_Guid> taken = state.taken.ToArray();
    for (auto& zone : existing)
        for (auto& base : zone.value)
            for (auto& type : base.value)
                for (const API_Guid& guid : taken) type.value.Delete(guid);
    return NoError;
}

GSErrCode FinishReuse_AssignExisting(OtdDrawData& drawing, const API_Element& defaults, FinishCandidates& candidates,
                                     FinishReuseState& state, const FinishPlace& place)
{
    // Fitting candidates go into a separate set: the original is being iterated, and one that does
    // not suit this piece must stay available to later pieces.
    FinishCandidates acceptable;
    for (const auto& candidate : candidates) {
        const API_Guid& guid = candidate.key;
        if (!candidate.value || state.taken.Contains(guid)) continue;
        // The cache outlives this piece, so a candidate turned down now is not read again for the
        // next one.
        if (!state.elements.ContainsKey(guid)) {
            API_Element element;
            element.header.guid = guid;
            if (const GSErrCode err = ACAPI_Element_Get(&element)) return err;
            state.elements.Add(guid, element);
        }
        // The segment count in the element record says nothing of cuts and schemes, so a beam
        // needs its memo as well. Other type pairings avoid this read and are judged by
        // IsCompatible.
        if (defaults.header.type.typeID == API_BeamID &&
            state.elements.Get(guid).header.type.typeID == API_BeamID) {
            API_ElementMemo memo;
            const GSErrCode err = ACAPI_Element_GetMemo(guid, &memo, BeamShapeMemo);
            const bool plain = err == NoError && IsPlainBeam(memo);
            // Released ahead of both the error return and the continue, so neither leaks it.
            ACAPI_DisposeElemMemoHdls(&memo);
            if (err != NoError) return err;
            if (!plain) continue;
        }
        acceptable.Add(guid, true);
    }
    const API_Guid chosen = FinishReuse_PickCandidate(acceptable, defaults, state.elements, place);
    if (chosen == APINULLGuid) return NoError;
    drawing.otdGuid = chosen;
    // The picker removed the GUID from the filtered copy only. Here it joins the taken set, which
    // blocks it in other lists too, and then leaves the caller's candidates.
    state.taken.Add(chosen);
    candidates.Delete(chosen);
    return NoError;
}

API_Guid FinishReuse_PickCandidate(FinishCandidates& candidates, const API_Element& defaults,
                                   const GS::HashTable<API_Guid, API_Element>& elements, const FinishPlace& place)
{
    API_Guid chosen = APINULLGuid;
    std::string chosenText;
    bool chosenInPlace = false;
    // Say 2C lies elsewhere while 7A and 9B lie at the place. 2C is chosen first, 7A replaces it
    // because inPlace differs, 9B loses on text, and a later 1D lying elsewhere is skipped by the
    // chosenInPlace test. Comparing texts keeps the result independent of the table's iteration
    // order.
    for (const auto& candidate : candidates) {
        if (!candidate.value) continue;
        const API_Element* element = elements.GetPtr(candidate.key);
        if (element == nullptr || !IsCompatible(*element, defaults)) continue;
        const bool inPlace = LiesAt(*element, place);
        if (chosenInPlace && !inPlace) continue;
        const std::string text = APIGuidToString(candidate.key).ToUtf8();
        if (chosen == APINULLGuid || inPlace != chosenInPlace || text < chosenText) {
            chosen = candidate.key;
            chosenText = text;
            chosenInPlace = inPlace;
        }
    }
    if (chosen != APINULLGuid) candidates.Delete(chosen);
    return chosen;
}

}  // namespace Roombook
