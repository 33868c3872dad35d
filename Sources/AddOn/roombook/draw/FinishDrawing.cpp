/*
 * Draws one finish at a time as a wall with its windows, a slab or a beam, either as a new element
 * or by bringing an earlier one in line with its Favorite and piece. A wall, slab or beam draw
 * first takes the element to reuse out of the draw record, so that a quiet early return reads as a
 * failure. It then builds the wanted values from the defaults, copies the fields that differ into
 * the stored element while marking them in a mask, and calls the host to change a reused element
 * only when something differs. Walls settle their standing windows before the wall itself is
 * changed and place the new ones afterwards. The outcome goes back through the record: the GUID,
 * the error code, the structure really used and, for walls, a flag that earlier elements were
 * touched or a leftover could not be removed.
 */
#include "roombook/draw/FinishDrawing.hpp"

#include <cmath>
#include <utility>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "ElementGeometry.hpp"
#include "Helpers.hpp"
#include "Reporter.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/materials/FinishDefaults.hpp"

namespace Roombook {

namespace {

// Smallest size that counts as real, in metres: the lower limit for window width and height, for
// the wall thickness in a face offset and for a beam section taken from the piece.
const double MinSize = 1e-4;
// Thickness in metres of a surface slab drawn without a Favorite, which has no structure of its
// own to take one from.
const double SurfaceSlabThickness = 0.001;
// Looked up twice per new window, once for its values and once for the memo it is created with, so
// both must use the same name.
const char* const WindowFavoriteName = "qlmrk window";

// Memo and record buffers are freed on every path, early returns included.
struct MemoGuard {
    API_ElementMemo memo;
    ~MemoGuard() { ACAPI_DisposeElemMemoHdls(&memo); }
};

// The name under which the defaults are looked up. It is empty when the record holds no Favorite
// at all, and Slab_Write relies on that to choose the thin surface structure.
GS::UniString FavoriteHostName(const OtdDrawData& draw)
{
    return draw.favorite.hostName.IsEmpty() ? draw.favorite.name : draw.favorite.hostName;
}

// The common start: the element to reuse (or null) is taken out of the record, which then says
// "bad parameters" until a routine succeeds.
API_Guid Draw_Begin(OtdDrawData& draw)
{
    // The GUID has to be saved before it is cleared: it is the one trace of the earlier element,
    // and on failure the record must not go on pointing at it.
    const API_Guid reuse = draw.otdGuid;
    draw.otdGuid = APINULLGuid;
    draw.drawError = APIERR_BADPARS;
    draw.writeSucceeded = false;
    draw.wasCreated = false;
    return reuse;
}

// Called as the last step, once the host has accepted everything. Structure and attribute index
// are those of the element as written, so the record tells what was built even where the Favorite
// or a kept element decided it.
void Draw_Succeed(OtdDrawData& draw, const API_Guid& guid, bool reused, API_ModelElemStructureType structure,
                  API_AttributeIndex index)
{
    draw.otdGuid = guid;
    draw.writeSucceeded = true;
    draw.wasCreated = !reused;
    draw.drawError = NoError;
    draw.material.structtype = static_cast<Int32>(structure);
    draw.material.bmaterial = static_cast<Int16>(index);
}

// Picks the one index that goes with the structure type. Callers pass 0 for a kind their element
// does not offer: beams for the composite, slabs for the profile.
API_AttributeIndex StructureIndex(API_ModelElemStructureType structure, API_AttributeIndex buildingMaterial,
                                  API_AttributeIndex composite, API_AttributeIndex profile)
{
    switch (structure) {
        case API_BasicStructure: return buildingMaterial;
        case API_CompositeStructure: return composite;
        default: return profile;
    }
}

// Copies value into stored when they differ; true when it did.
template <class T>
bool Take(T& stored, const T& value)
{
    if (stored == value) return false;
    stored = value;
    return true;
}

// Expects the locals stored, fresh, mask and changed in the calling function. Marking just the
// fields that differ keeps the host from touching the others, and changed stays false when a
// redraw finds nothing new.
#define TAKE_FIELD(part, recordType, field)                            \
    if (Take(stored.part.field, fresh.part.field)) {                   \
        ACAPI_ELEMENT_MASK_SET(mask, recordType, field);               \
        changed = true;                                                \
    }

// An index counts only while overridden is set; without the flag the face would go on showing the
// surface of its structure.
API_OverriddenAttribute Overridden(Int16 material)
{
    API_OverriddenAttribute attribute;
    attribute.overridden = true;
    attribute.attributeIndex = material;
    return attribute;
}

// The height a wall stands on when its base line rises or falls: the mean of both ends, so z0 =
// 0.0 and z1 = 0.2 give 0.1. Level pieces return z0 itself.
template <class Piece>
double PieceBaseHeight(const Piece& piece)
{
    if (nearly_equal(piece.z0, piece.z1)) return piece.z0;
    return (piece.z0 + piece.z1) / 2.0;
}

double PlanLength(const API_Coord& a, const API_Coord& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// ---- walls ----

// The windows and doors standing in a reused wall, all of them finishing ones; false with the
// error code set when the wall may not be touched.
bool Wall_FinishOpenings(const API_Guid& wallGuid, OtdDrawData& draw, RoomBookContext& context,
                         GS::Array<API_Guid>& openings)
{
    // Both kinds are read because a door blocks or joins the list just as a window does. A failed
    // read puts its own code in the record.
    for (const API_ElemTypeID type : {API_WindowID, API_DoorID}) {
        const ConnectedElementsRead read = ReadCache_GetConnected(wallGuid, type, 0, &context.readCache);
        if (read.errorCode != NoError) {
            draw.drawError = read.errorCode;
            return false;
        }
        for (const API_Guid& guid : read.guids) {
            API_Guid item;
            // One opening without a class from classItems is not ours to remove, so the whole wall
            // is refused. The record then keeps the "bad parameters" set by Wall_Change.
            if (!ReadCache_FindClassificationIn(guid, context.classItems, item, &context.readCache)) return false;
            openings.Push(guid);
        }
    }
    return true;
}

// The stored wall takes every value of fresh that differs; true when any did.
bool Wall_TakeValues(API_Element& stored, const API_Element& fresh, bool withMaterials, API_ElementMask& mask)
{
    // The head goes first and seeds changed, so a wall that merely moved to another story or layer
    // is still written.
    bool changed = ElementHead_Update(stored, mask, fresh.header.floorInd, fresh.header.layer,
                                      fresh.header.renovationStatus);
    // Copies the geometry and structure fields. The polygon and the profile attribute are not
    // among them, which is why Wall_Change turns away polygonal and profiled walls beforehand.
    TAKE_FIELD(wall, API_WallType, begC)
    TAKE_FIELD(wall, API_WallType, endC)
    TAKE_FIELD(wall, API_WallType, height)
    TAKE_FIELD(wall, API_WallType, bottomOffset)
    TAKE_FIELD(wall, API_WallType, topOffset)
    TAKE_FIELD(wall, API_WallType, relativeTopStory)
    TAKE_FIELD(wall, API_WallType, thickness)
    TAKE_FIELD(wall, API_WallType, thickness1)
    TAKE_FIELD(wall, API_WallType, type)
    TAKE_FIELD(wall, API_WallType, referenceLineLocation)
    TAKE_FIELD(wall, API_WallType, modelElemStructureType)
    if (fresh.wall.modelElemStructureType == API_BasicStructure) TAKE_FIELD(wall, API_WallType, buildingMaterial)
    if (fresh.wall.modelElemStructureType == API_CompositeStructure) TAKE_FIELD(wall, API_WallType, composite)
    TAKE_FIELD(wall, API_WallType, profileType)
    TAKE_FIELD(wall, API_WallType, slantAlpha)
    TAKE_FIELD(wall, API_WallType, slantBeta)
    if (withMaterials) {
        // Compared only when the finish names a surface of its own; otherwise the surfaces the
        // reused wall already shows are left as they are.
        TAKE_FIELD(wall, API_WallType, refMat)
        TAKE_FIELD(wall, API_WallType, oppMat)
        TAKE_FIELD(wall, API_WallType, sidMat)
    }
    TAKE_FIELD(wall, API_WallType, zoneRel)
    TAKE_FIELD(wall, API_WallType, flipped)
    TAKE_FIELD(wall, API_WallType, offset)
    return changed;
}

// The wall record to create or to compare with, from the defaults and the piece; false when the
// piece cannot be drawn.
template <class Piece>
bool Wall_Build(const GS::Array<Story>& stories, const Piece& piece, const OtdDrawData& draw, double slantAngle,
                API_Element& element)
{
    if (!OtdPiece_IsSegmentValid(piece, true)) return false;
    // The piece holds absolute heights while the wall stores an offset from its story. A result
    // that is not finite ends the piece before anything is written.
    const double baseOffset = ElevationFromStory(PieceBaseHeight(piece), piece.story, stories);
    if (!std::isfinite(baseOffset)) return false;
    if (!Wall_GetDefault(FavoriteHostName(draw), draw.typeOtd, element)) return false;
    API_WallType& wall = element.wall;
    // Saved because the face offset below is worked out for the default's orientation, and that
    // orientation has to be the one the wall ends up with.
    const bool defaultFlipped = wall.flipped;
    // With a face offset the wall body must lie wholly on one side of the reference line, which is
    // worked out here for straight basic walls alone. A positive piece depth replaces the
    // Favorite's thickness, and both thickness fields get it so the wall does not taper.
    if (draw.faceOffset) {
        if (wall.modelElemStructureType != API_BasicStructure || wall.type != APIWtyp_Normal) return false;
        const double thickness = !nearly_equal(piece.depth, 0.0) && piece.depth > 0.0 ? piece.depth : wall.thickness;
        wall.thickness = thickness;
        wall.thickness1 = thickness;
        double offset = 0.0;
        // Needs the final thickness, so it comes after the depth was applied: a depth of 0.02 on a
        // flipped wall with reference line location 0 gives an offset of -0.02.
        if (!Wall_FaceOffset(element, offset)) return false;
        wall.offset = offset;
    }
    wall.begC = {piece.x0, piece.y0};
    wall.endC = {piece.x1, piece.y1};
    wall.height = piece.height;
    element.header.floorInd = piece.story;
    wall.bottomOffset = baseOffset;
    // An angle of 0 keeps the default's section. Pi / 2 is an upright wall and becomes a normal
    // section, other positive angles a slanted one. The top is taken off its story link, so the
    // height set above decides where the wall ends.
    if (slantAngle > 0.0 && !draw.faceOffset) {
        wall.profileType = nearly_equal(slantAngle, Pi / 2) ? APISect_Normal : APISect_Slanted;
        wall.slantAlpha = slantAngle;
        wall.relativeTopStory = 0;
    }
    // A material of 0 or less means no surface of its own, so the defaults' surfaces stay.
    const Int16 m = draw.material.material;
    if (m > 0) {
        wall.refMat = Overridden(m);
        wall.oppMat = Overridden(m);
        wall.sidMat = Overridden(m);
    }
    // Without a face offset the orientation is forced to unflipped, whatever the Favorite says;
    // with one it must match the value Wall_FaceOffset worked with.
    wall.flipped = draw.faceOffset ? defaultFlipped : false;
    return true;
}

// Shrinks the opening by the finish thickness on every side that does not reach the wall's
// top or ends, so the window fits the finished reveal.
void Opening_AdjustToFinish(const API_Element& wall, OtdOpening& opening, double baseHeight)
{
    // Changes the opening itself, so it must run once per draw. With t = 0.02 on a wall 4 long and
    // 2.7 high at base 0, an opening at position 2, width 1, bottom 0.9 and height 1.2 becomes
    // 1.18 high; the two side steps take the width to 0.98, then 0.96, and the position to 1.98
    // and back to 2. The lower edge is left alone.
    const double t = wall.wall.thickness;
    const double length = PlanLength(wall.wall.begC, wall.wall.endC);
    if (!nearly_equal(opening.bottom + opening.height, baseHeight + wall.wall.height)) opening.height -= t;
    if (!nearly_equal(opening.position + opening.width / 2, length)) {
        opening.width -= t;
        opening.position -= t;
    }
    if (!nearly_equal(opening.position - opening.width / 2, 0.0)) {
        opening.width -= t;
        opening.position += t;
    }
}

// The window an opening asks for, from the window defaults, the wall and the opening (adjusted to
// the finish when it says so); false when none can be placed.
bool Opening_Window(const API_Element& wall, OtdOpening& opening, double baseHeight, API_Element& window,
                    API_ElementMemo& memo)
{
    if (wall.wall.type == APIWtyp_Poly) return false;
    if (!Window_GetDefault(WindowFavoriteName, window, memo)) return false;
    // The wall must already carry its real GUID here: a new wall has it from its creation, a
    // reused one gets it from the copy made in Wall_Change.
    window.window.owner = wall.header.guid;
    window.header.floorInd = wall.header.floorInd;
    if (opening.clearValues) {
        window.window.fixPoint = 0;
        window.window.fixSide = 0;
    }
    // Runs before the size test, since an opening that was just large enough may shrink to nothing
    // once the finish thickness is taken off.
    if (opening.adjustToFinish) Opening_AdjustToFinish(wall, opening, baseHeight);
    if (opening.width < MinSize || opening.height < MinSize) return false;
    window.window.objLoc = opening.position;
    window.window.width = opening.width;
    window.window.height = opening.height;
    window.window.lower = opening.lower;
    return true;
}

// The windows of the openings in order, up to the first one that cannot be placed; false when
// one could not.
bool Openings_Prepare(const API_Element& wall, GS::Array<OtdOpening>& openings, double baseHeight,
                      GS::Array<API_Element>& windows)
{
    // Stops at the first failure, so windows[i] belongs to openings[i] for every index the windows
    // array has. Openings_Settle and Wall_DrawPiece count on that pairing.
    for (OtdOpening& opening : openings) {
        opening.placedGuid = APINULLGuid;
        opening.placedNew = false;
        API_Element window;
        MemoGuard memo;
        // The memo is dropped after each opening and just the element is kept; Window_Place loads
        // a fresh memo when it creates the window.
        if (!Opening_Window(wall, opening, baseHeight, window, memo.memo)) return false;
        windows.Push(window);
    }
    return true;
}

// The standing window of the same library part, place and size as the one asked for, taken out
// of the list; the null GUID when none is.
API_Guid Window_TakeStanding(const API_Element& window, GS::Array<API_Guid>& standing)
{
    // Goes through the windows still unclaimed. Doors and elements that cannot be read are passed
    // over and stay in the list, so the caller removes them with the rest.
    for (UIndex i = 0; i < standing.GetSize(); ++i) {
        API_Element stored;
        stored.header.guid = standing[i];
        if (ACAPI_Element_Get(&stored) != NoError || stored.header.type.typeID != API_WindowID) continue;
        const API_WindowType& a = stored.window;
        const API_WindowType& b = window.window;
        // Compares what the opening dictates and nothing else; differences in other settings do
        // not cost a standing window its place.
        if (a.openingBase.libInd != b.openingBase.libInd || !nearly_equal(a.objLoc, b.objLoc) ||
            !nearly_equal(a.lower, b.lower) || !nearly_equal(a.width, b.width) || !nearly_equal(a.height, b.height))
            continue;
        const API_Guid guid = standing[i];
        // Taken out so that two openings with equal values cannot claim the same window, and so
        // that the removal afterwards spares it.
        standing.Delete(i);
        return guid;
    }
    return APINULLGuid;
}

// Gives no result of its own: the caller sees a failure by placedGuid still being null. The
// prepared element supplies place and size, the defaults only the memo.
void Window_Place(const API_Element& wall, const API_Element& prepared, OtdOpening& opening)
{
    API_Element window = prepared;
    MemoGuard memo;
    API_Element defaults;
    if (!Window_GetDefault(WindowFavoriteName, defaults, memo.memo)) return;
    const GSErrCode err = ACAPI_Element_Create(&window, &memo.memo);
    if (err != NoError) {
        report_error("OtdOpening_Draw err", "ACAPI_Element_Create", err, wall.header.guid);
        return;
    }
    opening.placedGuid = window.header.guid;
    opening.placedNew = true;
}

// The windows of the openings, in order up to the first that cannot be placed (allPrepared
// tells), with the standing ones that fit kept in their openings and the other standing ones
// removed; false with the record's error code set when the removal fails.
bool Openings_Settle(const API_Element& wall, GS::Array<OtdOpening>& openings, double baseHeight,
                     GS::Array<API_Guid>& standing, OtdDrawData& draw, GS::Array<API_Element>& windows,
                     bool& allPrepared)
{
    // A failed preparation does not end the step here. The caller learns of it through allPrepared
    // and decides, as a new wall and a reused one need different clean-up.
    allPrepared = Openings_Prepare(wall, openings, baseHeight, windows);
    // A window that stands where its opening asks for it is kept, with what users gave it.
    for (UIndex i = 0; i < windows.GetSize(); ++i) openings[i].placedGuid = Window_TakeStanding(windows[i], standing);
    if (standing.IsEmpty()) return true;
    // Raised before the call and left up when it succeeds: from here on, elements from before this
    // draw are gone, and removing a new wall could not bring them back.
    draw.stopRun = true;
    const GSErrCode err = ACAPI_Element_Delete(standing);
    if (err == NoError) return true;
    report_error("Wall_Draw err", "ACAPI_Element_Delete", err, wall.header.guid);
    draw.drawError = err;
    return false;
}

// Reads the reused wall, settles its windows and brings it in line with fresh; the wall to place
// the new windows in is left in stored. False with the record's error code set when the piece
// fails.
bool Wall_Change(const API_Guid& reuse, const API_Element& fresh, Int16 material, OtdDrawData& draw,
                 RoomBookContext& context, GS::Array<OtdOpening>& openings, double baseHeight, API_Element& stored,
                 GS::Array<API_Element>& windows, bool& allPrepared)
{
    stored = API_Element();
    stored.header.guid = reuse;
    GSErrCode err = ACAPI_Element_Get(&stored);
    if (err != NoError) {
        report_error("Wall_Draw err", "ACAPI_Element_Get", err, reuse);
        draw.drawError = err;
        return false;
    }
    // Set again for the quiet returns below, which report nothing and leave just this code behind.
    draw.drawError = APIERR_BADPARS;
    if (stored.header.type.typeID != API_WallID) return false;
    // Checks the stored wall and the wanted one alike, because a change of either from or to these
    // kinds would need data that Wall_TakeValues does not carry.
    for (const API_Element* wall : {static_cast<const API_Element*>(&stored), &fresh})
        if (wall->wall.type == APIWtyp_Poly || wall->wall.modelElemStructureType == API_ProfileStructure)
            return false;
    GS::Array<API_Guid> standing;
    if (!Wall_FinishOpenings(reuse, draw, context, standing)) return false;
    // The windows are settled against the wall as it will be, before the change, which may take
    // with it what no longer fits.
    API_Element changed = fresh;
    // fresh comes from the defaults and does not carry the reused wall's GUID, yet the windows
    // prepared from this copy need that wall as their owner.
    changed.header.guid = reuse;
    if (!Openings_Settle(changed, openings, baseHeight, standing, draw, windows, allPrepared)) return false;
    API_ElementMask mask;
    // Nothing differs, so the wall is not written and the host does not mark it as modified; its
    // windows may still have been replaced above.
    if (!Wall_TakeValues(stored, fresh, material > 0, mask)) return true;
    draw.stopRun = true;
    err = ACAPI_Element_Change(&stored, &mask, nullptr, 0, true);
    if (err == NoError) return true;
    report_error("Wall_Draw err", "ACAPI_Element_Change", err, reuse);
    draw.drawError = err;
    return false;
}

// A new wall is created first, since its windows need an owner; a reused one goes through
// Wall_Change. Then the missing windows are placed. If one fails, a new wall is taken away again
// with the windows it got, while a reused wall sets stopRun, as its earlier state cannot be
// rebuilt here.
template <class Piece>
void Wall_DrawPiece(const GS::Array<Story>& stories, const Piece& piece, OtdDrawData& draw, double slantAngle,
                    GS::Array<OtdOpening>& openings, RoomBookContext& context)
{
    const API_Guid reuse = Draw_Begin(draw);
    draw.stopRun = false;
    API_Element fresh;
    // Nothing in the project has been touched yet, so a return here costs just this piece: the
    // code stays "bad parameters" and stopRun stays false.
    if (!Wall_Build(stories, piece, draw, slantAngle, fresh)) return;

    API_Element wall;
    const bool reused = reuse != APINULLGuid;
    const double baseHeight = PieceBaseHeight(piece);
    GS::Array<API_Element> windows;
    bool allPrepared = true;
    if (!reused) {
        wall = fresh;
        const GSErrCode err = ACAPI_Element_Create(&wall, nullptr);
        if (err != NoError) {
            report_error("Wall_Draw err", "ACAPI_Element_Create", err, reuse);
            draw.drawError = err;
            return;
        }
        // A new wall has no standing windows. With an empty list nothing is removed and the call
        // cannot fail, so its result is not looked at; allPrepared carries the news.
        GS::Array<API_Guid> none;
        Openings_Settle(wall, openings, baseHeight, none, draw, windows, allPrepared);
    } else if (!Wall_Change(reuse, fresh, draw.material.material, draw, context, openings, baseHeight, wall, windows,
                            allPrepared)) {
        return;
    }

    GS::Array<API_Guid> placed;
    // Starting from allPrepared keeps the loop from placing anything in a wall that is bound to
    // fail: with three openings of which the second cannot be prepared, the first is not created
    // either.
    bool allPlaced = allPrepared;
    for (UIndex i = 0; i < windows.GetSize() && allPlaced; ++i) {
        if (openings[i].placedGuid != APINULLGuid) continue;  // kept
        // A new window in an earlier wall changes that wall too, so the flag goes up before the
        // attempt.
        if (reused) draw.stopRun = true;
        Window_Place(wall, windows[i], openings[i]);
        if (openings[i].placedGuid == APINULLGuid) {
            allPlaced = false;
            break;
        }
        placed.Push(openings[i].placedGuid);
    }
    if (allPlaced) {
        Draw_Succeed(draw, wall.header.guid, reused, wall.wall.modelElemStructureType,
                     StructureIndex(wall.wall.modelElemStructureType, wall.wall.buildingMaterial, wall.wall.composite,
                                    wall.wall.profileAttr));
        return;
    }

    // Set again so that an incomplete wall does not leave with another code; a failed removal
    // below replaces it.
    draw.drawError = APIERR_BADPARS;
    if (reused) {
        draw.stopRun = true;  // the run rolls back
        return;
    }
    // The windows already placed go with the wall they sit in.
    GS::Array<API_Guid> removed = placed;
    // The wall goes at the head of the list, and the windows follow in the order they were placed.
    removed.Insert(0, wall.header.guid);
    const GSErrCode err = ACAPI_Element_Delete(removed);
    // Sent whether or not the removal worked, because the finish is lost in both cases; err then
    // tells how the removal ended.
    report_error("Surface finish", "Opening failed; removing incomplete wall", err, draw.baseGuid);
    if (err != NoError) {
        // The incomplete wall is still in the project, and undoing the whole command is what can
        // take it out.
        draw.stopRun = true;
        draw.drawError = err;
        return;
    }
    // The windows were deleted with the wall, so their GUIDs must not reach later steps that would
    // look them up.
    for (OtdOpening& opening : openings) opening.placedGuid = APINULLGuid;
}

// ---- slabs ----

bool Slab_TakeDisplay(API_Element& stored, const API_Element& fresh, API_ElementMask& mask)
{
    // Pens, line types and fills follow the Favorite on a redraw too, so a changed Favorite
    // reaches slabs drawn earlier.
    bool changed = false;
    TAKE_FIELD(slab, API_SlabType, pen)
    TAKE_FIELD(slab, API_SlabType, contLtype)
    TAKE_FIELD(slab, API_SlabType, sectContPen)
    TAKE_FIELD(slab, API_SlabType, sectContLtype)
    TAKE_FIELD(slab, API_SlabType, cutFillPen)
    TAKE_FIELD(slab, API_SlabType, cutFillBackgroundPen)
    TAKE_FIELD(slab, API_SlabType, floorFillPen)
    TAKE_FIELD(slab, API_SlabType, floorFillBGPen)
    TAKE_FIELD(slab, API_SlabType, floorFillInd)
    TAKE_FIELD(slab, API_SlabType, use3DHatching)
    TAKE_FIELD(slab, API_SlabType, hatchOrientationType)
    return changed;
}

// Structure and reference plane of a piece built from a room surface: the Favorite's, or a thin
// basic slab referenced at its top when the piece has none.
bool Slab_TakeSurfaceStructure(API_Element& stored, const API_Element& defaults, bool hasFavorite,
                               API_ElementMask& mask)
{
    // Starts as a copy of the stored slab, so a value not set below compares equal and is left out
    // of the mask.
    API_Element fresh = stored;
    fresh.slab.referencePlaneLocation = hasFavorite ? defaults.slab.referencePlaneLocation : 0;
    if (hasFavorite) {
        fresh.slab.modelElemStructureType = defaults.slab.modelElemStructureType;
        fresh.slab.buildingMaterial = defaults.slab.buildingMaterial;
        fresh.slab.composite = defaults.slab.composite;
    } else {
        // The building material is not touched in this branch, so a slab without a Favorite keeps
        // the one it has.
        fresh.slab.modelElemStructureType = API_BasicStructure;
        fresh.slab.thickness = SurfaceSlabThickness;
    }
    bool changed = false;
    TAKE_FIELD(slab, API_SlabType, referencePlaneLocation)
    TAKE_FIELD(slab, API_SlabType, modelElemStructureType)
    TAKE_FIELD(slab, API_SlabType, thickness)
    if (hasFavorite && fresh.slab.modelElemStructureType == API_BasicStructure)
        TAKE_FIELD(slab, API_SlabType, buildingMaterial)
    if (hasFavorite && fresh.slab.modelElemStructureType == API_CompositeStructure)
        TAKE_FIELD(slab, API_SlabType, composite)
    return changed;
}

bool Slab_TakeMaterials(API_Element& stored, Int16 m, TypeOtd typeOtd, API_ElementMask& mask)
{
    // No surface asked for: the faces stay as they are, including overrides from an earlier draw.
    if (m <= 0) return false;
    API_Element fresh = stored;
    for (API_OverriddenAttribute* face : {&fresh.slab.topMat, &fresh.slab.sideMat, &fresh.slab.botMat})
        face->attributeIndex = m;
    // The side is overridden for floors and ceilings alike, as Slab_Write copies it to the edges.
    // With m = 7 a floor shows 7 on top and sides; its bottom takes 7 only if it was overridden
    // already, else it gets its old index back below.
    fresh.slab.sideMat.overridden = true;
    if (typeOtd == TypeOtd_Floor) fresh.slab.topMat.overridden = true;
    if (typeOtd == TypeOtd_Ceil) fresh.slab.botMat.overridden = true;
    // A face that is not overridden shows the structure's own surface whatever index it holds.
    for (auto [face, was] : {std::pair{&fresh.slab.topMat, &stored.slab.topMat},
                             std::pair{&fresh.slab.botMat, &stored.slab.botMat}})
        if (!face->overridden) face->attributeIndex = was->attributeIndex;
    bool changed = false;
    TAKE_FIELD(slab, API_SlabType, topMat)
    TAKE_FIELD(slab, API_SlabType, sideMat)
    TAKE_FIELD(slab, API_SlabType, botMat)
    return changed;
}

// Point 0 is left out because the host counts polygon points from 1. Contour ends and arcs must
// match exactly, coordinates within tolerance. The order matters: the same outline begun at
// another corner counts as different and leads to a rewrite.
bool Memo_SamePolygon(const API_ElementMemo& a, const API_ElementMemo& b)
{
    if (a.pends != b.pends || a.parcs != b.parcs || a.coords.GetSize() != b.coords.GetSize()) return false;
    for (UIndex i = 1; i < a.coords.GetSize(); ++i)
        if (!nearly_equal(a.coords[i].x, b.coords[i].x) || !nearly_equal(a.coords[i].y, b.coords[i].y)) return false;
    return true;
}

// Every edge square-cut (kind 1) and of the slab's side surface.
bool Memo_EdgesFinished(const API_ElementMemo& memo, const API_OverriddenAttribute& sideMaterial)
{
    // The last point of a contour repeats its first and has no edge, so it is skipped: a single
    // square with pends 0 and 5 has points 1 to 4 tested. Arrays shorter than the points count as
    // unfinished.
    const USize count = memo.coords.GetSize();
    if (count < 2 || memo.edgeTrims.GetSize() < count || memo.sideMaterials.GetSize() < count) return false;
    for (Int32 contour = 1; contour < static_cast<Int32>(memo.pends.GetSize()); ++contour)
        for (Int32 i = memo.pends[contour - 1] + 1; i < memo.pends[contour]; ++i)
            if (memo.edgeTrims[i].kind != 1 || memo.sideMaterials[i] != sideMaterial) return false;
    return true;
}

// Writes one entry per coordinate, the unused first and the closing points included, so both
// arrays stay parallel to coords.
void Memo_FinishEdges(API_ElementMemo& memo, const API_OverriddenAttribute& sideMaterial)
{
    API_EdgeTrim trim;
    trim.kind = 1;
    trim.angle = Pi / 2;
    memo.edgeTrims.Clear();
    memo.sideMaterials.Clear();
    for (UIndex i = 0; i < memo.coords.GetSize(); ++i) {
        memo.edgeTrims.Push(trim);
        memo.sideMaterials.Push(sideMaterial);
    }
}

// New vertex ids for the host to hand out: the first entry kept, all others 0.
GSErrCode Memo_ResetVertexIds(API_ElementMemo& memo)
{
    // An empty array means the memo never got its ids, so the change is refused before the host
    // sees it.
    if (memo.vertexIDs.IsEmpty()) return APIERR_MEMFULL;
    for (UIndex i = 1; i < memo.vertexIDs.GetSize(); ++i) memo.vertexIDs[i] = 0;
    return NoError;
}

// Returns a code instead of filling the record, which Slab_Draw does for it. The stored element is
// left holding the values as written, and the caller reads GUID and structure from there.
GSErrCode Slab_Write(const GS::Array<Story>& stories, const Geometry::Polygon2D& polygon, double level, short story,
                     bool surfacePiece, const API_Guid& reuse, OtdDrawData& draw, API_Element& stored,
                     bool& reportable)
{
    const GS::UniString name = FavoriteHostName(draw);
    API_Element defaults;
    if (!Slab_GetDefault(name, draw.typeOtd, defaults)) return APIERR_BADPARS;
    MemoGuard storedMemo;
    const bool reused = reuse != APINULLGuid;
    if (reused) {
        // An element that is gone or is no slab fails the piece rather than being replaced by a
        // new one.
        if (!GetExsist(reuse, stored, storedMemo.memo) || stored.header.type.typeID != API_SlabID)
            return APIERR_BADPARS;
    } else {
        stored = defaults;
        stored.header.guid = APINULLGuid;
    }
    API_ElementMask mask;
    bool changed = ElementHead_Update(stored, mask, story, defaults.header.layer, defaults.header.renovationStatus);
    // Joined with |= rather than ||, so this step runs even when the head already differed; a
    // short circuit would leave its fields out of the mask.
    changed |= Slab_TakeDisplay(stored, defaults, mask);
    if (surfacePiece) changed |= Slab_TakeSurfaceStructure(stored, defaults, !name.IsEmpty(), mask);
    // Copied again after the steps above, so the level is the one field that can still differ.
    API_Element fresh = stored;
    fresh.slab.level = ElevationFromStory(level, story, stories);
    TAKE_FIELD(slab, API_SlabType, level)
    changed |= Slab_TakeMaterials(stored, draw.material.material, draw.typeOtd, mask);

    MemoGuard memo;
    API_Polygon counts;
    const GSErrCode polygonErr = PolygonToMemo(polygon, counts, memo.memo);
    if (polygonErr != NoError) return polygonErr;
    // The edges are looked at only when all else is equal: any other change writes the new edges
    // with the polygon anyway.
    if (reused) {
        changed |= !Memo_SamePolygon(storedMemo.memo, memo.memo);
        if (!changed) changed = !Memo_EdgesFinished(storedMemo.memo, stored.slab.sideMat);
    }
    // A created slab gets the finished edges too, so that drawing it again finds nothing to change.
    Memo_FinishEdges(memo.memo, stored.slab.sideMat);
    // From here on an error is worth a message of its own; the earlier ones reach the caller
    // through the returned code alone.
    reportable = true;
    if (!reused) return ACAPI_Element_Create(&stored, &memo.memo);
    // An earlier slab that already fits counts as a success without being written.
    if (!changed) return NoError;
    // A surface piece may come back with another outline, so the old ids are not carried over to
    // its points.
    if (surfacePiece) {
        const GSErrCode err = Memo_ResetVertexIds(memo.memo);
        if (err != NoError) return err;
    }
    return ACAPI_Element_Change(&stored, &mask, &memo.memo, APIMemoMask_Polygon, false);
}

// ---- beams ----

// One segment, two end cuts and one scheme; the defaults need the segment only in their memo.
bool Beam_IsSimple(const API_Element& element, const API_ElementMemo& memo, bool needsAllParts)
{
    // The code that follows reads entry 0 of the segments and schemes directly, so a beam that
    // fails this test must not get past it.
    if (element.header.type.typeID != API_BeamID || element.beam.nSegments != 1) return false;
    if (memo.beamSegments.GetSize() != 1) return false;
    if (!needsAllParts) return true;
    return memo.assemblySegmentCuts.GetSize() == 2 && memo.assemblySegmentSchemes.GetSize() == 1;
}

// These settings follow the Favorite on a redraw. The offset is among them, so a face offset has
// to be worked out after this step.
bool Beam_TakeDefaults(API_Element& stored, const API_Element& fresh, API_ElementMask& mask)
{
    bool changed = false;
    TAKE_FIELD(beam, API_BeamType, isFlipped)
    TAKE_FIELD(beam, API_BeamType, offset)
    TAKE_FIELD(beam, API_BeamType, profileAngle)
    TAKE_FIELD(beam, API_BeamType, anchorPoint)
    TAKE_FIELD(beam, API_BeamType, refPen)
    TAKE_FIELD(beam, API_BeamType, refLtype)
    TAKE_FIELD(beam, API_BeamType, sectContPen)
    TAKE_FIELD(beam, API_BeamType, cutFillPen)
    TAKE_FIELD(beam, API_BeamType, cutFillBackgroundPen)
    TAKE_FIELD(beam, API_BeamType, aboveViewLinePen)
    TAKE_FIELD(beam, API_BeamType, holeContureOn)
    TAKE_FIELD(beam, API_BeamType, showProjection)
    return changed;
}

// Sizes are compared exactly, not within tolerance, as both sides normally hold copies of the same
// numbers; the slightest difference leads to a rewrite.
bool SameSegment(const API_BeamSegmentType& a, const API_BeamSegmentType& b)
{
    const API_AssemblySegmentData& x = a.assemblySegmentData;
    const API_AssemblySegmentData& y = b.assemblySegmentData;
    return x.modelElemStructureType == y.modelElemStructureType && x.buildingMaterial == y.buildingMaterial &&
           x.profileAttr == y.profileAttr && x.nominalHeight == y.nominalHeight && x.nominalWidth == y.nominalWidth &&
           x.isCircular == y.isCircular && x.shapeCode == y.shapeCode && x.isHomogeneous == y.isHomogeneous &&
           a.leftMaterial == b.leftMaterial && a.topMaterial == b.topMaterial && a.rightMaterial == b.rightMaterial &&
           a.bottomMaterial == b.bottomMaterial && a.endsMaterial == b.endsMaterial;
}

bool SameScheme(const API_AssemblySegmentSchemeData& a, const API_AssemblySegmentSchemeData& b)
{
    return a.lengthType == b.lengthType && a.lengthProportion == b.lengthProportion && a.fixedLength == b.fixedLength;
}

// The beam's own fields are compared through the mask, but its section, surfaces and length scheme
// live in the memo and are compared by hand, each raising changed. Up to the host call only local
// copies are altered, so a return before it leaves the project as it was.
template <class Piece>
void Beam_DrawPiece(const GS::Array<Story>& stories, const Piece& piece, OtdDrawData& draw)
{
    const API_Guid reuse = Draw_Begin(draw);
    if (!OtdPiece_IsSegmentValid(piece, false)) return;
    const double level = ElevationFromStory(piece.z0, piece.story, stories);
    if (!std::isfinite(level)) return;

    API_Element defaults;
    MemoGuard defaultMemo;
    if (!Beam_GetDefault(FavoriteHostName(draw), draw.typeOtd, defaults, defaultMemo.memo)) return;
    if (!Beam_IsSimple(defaults, defaultMemo.memo, false)) return;

    const bool reused = reuse != APINULLGuid;
    API_Element stored;
    MemoGuard memo;
    if (reused) {
        if (!GetExsist(reuse, stored, memo.memo)) return;
    } else {
        stored = defaults;
        stored.header.guid = APINULLGuid;
        memo.memo = defaultMemo.memo;
    }
    // Tested for new beams as well: the defaults passed above without their cuts and scheme, but a
    // created beam needs them.
    if (!Beam_IsSimple(stored, memo.memo, true)) return;

    API_ElementMask mask;
    bool changed = ElementHead_Update(stored, mask, piece.story, defaults.header.layer,
                                      defaults.header.renovationStatus);
    changed |= Beam_TakeDefaults(stored, defaults, mask);

    // The level is taken at z0 and the slope carries the beam to z1: a rise of 1 over a plan
    // length of 1 gives Pi / 4, a rise of 0 gives a level beam.
    const double rise = piece.z1 - piece.z0;
    API_Element fresh = stored;
    fresh.beam.begC = {piece.x0, piece.y0};
    fresh.beam.endC = {piece.x1, piece.y1};
    fresh.beam.level = level;
    fresh.beam.curveAngle = 0.0;
    fresh.beam.verticalCurveHeight = 0.0;
    fresh.beam.isSlanted = rise != 0.0;
    fresh.beam.slantAngle = std::atan2(rise, std::hypot(piece.x1 - piece.x0, piece.y1 - piece.y0));

    // One segment over the full length, whatever split the Favorite or the earlier beam had.
    API_AssemblySegmentSchemeData scheme;
    scheme.lengthType = APIAssemblySegment_Proportional;
    scheme.lengthProportion = 1.0;
    scheme.fixedLength = 0.0;
    if (!SameScheme(memo.memo.assemblySegmentSchemes[0], scheme)) {
        memo.memo.assemblySegmentSchemes[0] = scheme;
        changed = true;
    }

    // Starts from the beam's own segment and takes over section and surfaces from the Favorite, so
    // other values of the segment survive a redraw.
    API_BeamSegmentType segment = memo.memo.beamSegments[0];
    const API_BeamSegmentType& model = defaultMemo.memo.beamSegments[0];
    segment.assemblySegmentData = model.assemblySegmentData;
    segment.leftMaterial = model.leftMaterial;
    segment.topMaterial = model.topMaterial;
    segment.rightMaterial = model.rightMaterial;
    segment.bottomMaterial = model.bottomMaterial;
    segment.endsMaterial = model.endsMaterial;
    API_AssemblySegmentData& data = segment.assemblySegmentData;
    // Depth becomes the width of the section and height its height. A size of 0 or below the
    // minimum, such as 0.00005, leaves the Favorite's value in force.
    if (!nearly_equal(piece.depth, 0.0) && piece.depth > MinSize) data.nominalWidth = piece.depth;
    if (!nearly_equal(piece.height, 0.0) && piece.height > MinSize) data.nominalHeight = piece.height;

    // The shift uses the nominal width, so it has to follow the sizes above. Anchor points run
    // from 0 to 8 in rows of three, and the remainder by 3 is the column: a width of 0.2 gives 0,
    // -0.1 or -0.2.
    if (draw.faceOffset) {
        if (data.modelElemStructureType != API_BasicStructure || data.shapeCode != 0) return;
        // A sloping beam is not shifted to a face; the piece ends as "bad parameters".
        if (fresh.beam.slantAngle != 0.0) return;
        if (fresh.beam.anchorPoint < 0 || fresh.beam.anchorPoint > 8) return;
        fresh.beam.offset = -(fresh.beam.anchorPoint % 3) * data.nominalWidth / 2;
    }
    // Comes after the Favorite's surfaces were copied, which would otherwise overwrite the finish
    // on all five faces.
    const Int16 m = draw.material.material;
    if (m > 0) {
        segment.leftMaterial = Overridden(m);
        segment.topMaterial = Overridden(m);
        segment.rightMaterial = Overridden(m);
        segment.bottomMaterial = Overridden(m);
        segment.endsMaterial = Overridden(m);
    }
    if (!SameSegment(memo.memo.beamSegments[0], segment)) {
        memo.memo.beamSegments[0] = segment;
        changed = true;
    }
    TAKE_FIELD(beam, API_BeamType, begC)
    TAKE_FIELD(beam, API_BeamType, endC)
    TAKE_FIELD(beam, API_BeamType, level)
    TAKE_FIELD(beam, API_BeamType, curveAngle)
    TAKE_FIELD(beam, API_BeamType, verticalCurveHeight)
    TAKE_FIELD(beam, API_BeamType, isSlanted)
    TAKE_FIELD(beam, API_BeamType, slantAngle)
    TAKE_FIELD(beam, API_BeamType, offset)

    GSErrCode err = NoError;
    // Kept beside the call so the report names the one that failed.
    const char* call = "ACAPI_Element_Create";
    if (!reused) {
        err = ACAPI_Element_Create(&stored, &memo.memo);
    } else if (changed) {
        call = "ACAPI_Element_Change";
        // The changed segment and scheme live in the memo, so the host must be told to read these
        // parts; the mask covers just the beam's own fields.
        const UInt64 parts =
            APIMemoMask_BeamSegment | APIMemoMask_AssemblySegmentScheme | APIMemoMask_AssemblySegmentCut;
        err = ACAPI_Element_Change(&stored, &mask, &memo.memo, parts, false);
    }
    if (err != NoError) {
        report_error("Beam_Draw err", call, err, reuse);
        draw.drawError = err;
        return;
    }
    // Read from the memo rather than the element, since a beam keeps its structure in its segment.
    // This is also right when an unchanged beam was not written.
    const API_AssemblySegmentData& built = memo.memo.beamSegments[0].assemblySegmentData;
    Draw_Succeed(draw, stored.header.guid, reused, built.modelElemStructureType,
                 StructureIndex(built.modelElemStructureType, built.buildingMaterial, 0, built.profileAttr));
}

}  // namespace

// Offset that puts the wall body on one side of its reference line. Location 0 gives 0, or minus
// the thickness when flipped; location 2 is the reverse, so 0.02 unflipped gives -0.02. Other
// locations and a thickness that is not finite or not above the minimum are refused, with offset
// left as it was.
bool Wall_FaceOffset(const API_Element& wall, double& offset)
{
    const double thickness = wall.wall.thickness;
    if (!std::isfinite(thickness) || thickness <= MinSize) return false;
    switch (wall.wall.referenceLineLocation) {
        case 0: offset = wall.wall.flipped ? -thickness : 0.0; return true;
        case 2: offset = wall.wall.flipped ? 0.0 : -thickness; return true;
        default: return false;
    }
}

// Places a single window straight away in a wall that already exists, without looking for a
// standing one to keep. On failure the opening's GUID stays as the caller left it, so clear it
// beforehand to tell the two outcomes apart.
void OtdOpening_Draw(const API_Element& wall, OtdOpening& opening, double baseHeight)
{
    API_Element window;
    MemoGuard memo;
    if (!Opening_Window(wall, opening, baseHeight, window, memo.memo)) return;
    const GSErrCode err = ACAPI_Element_Create(&window, &memo.memo);
    if (err != NoError) {
        report_error("OtdOpening_Draw err", "ACAPI_Element_Create", err, wall.header.guid);
        return;
    }
    opening.placedGuid = window.header.guid;
    opening.placedNew = true;
}

void Wall_Draw(const GS::Array<Story>& stories, const OtdWall& piece, OtdDrawData& draw, double slantAngle,
               GS::Array<OtdOpening>& openings, RoomBookContext& context)
{
    Wall_DrawPiece(stories, piece, draw, slantAngle, openings, context);
}

// Lets a beam piece be drawn as a wall; the shared template needs just the end points, heights,
// depth and story that both records have.
void Wall_Draw(const GS::Array<Story>& stories, const OtdBeam& piece, OtdDrawData& draw, double slantAngle,
               GS::Array<OtdOpening>& openings, RoomBookContext& context)
{
    Wall_DrawPiece(stories, piece, draw, slantAngle, openings, context);
}

// The host's work is done in Slab_Write; this wraps it in the record's start and end, so a failed
// slab leaves a null GUID and the code that stopped it.
void Slab_Draw(const GS::Array<Story>& stories, const Geometry::Polygon2D& polygon, double level, short story,
               bool surfacePiece, OtdDrawData& draw)
{
    const API_Guid reuse = Draw_Begin(draw);
    API_Element stored;
    bool reportable = false;
    const GSErrCode err = Slab_Write(stories, polygon, level, story, surfacePiece, reuse, draw, stored, reportable);
    if (err != NoError) {
        // A message is sent only for errors from the writing part; a missing default or an outline
        // that could not be converted is told through the record.
        if (reportable) report_error("Slab_Draw", draw.favorite.name, err, reuse);
        draw.drawError = err;
        return;
    }
    const API_SlabType& slab = stored.slab;
    Draw_Succeed(draw, stored.header.guid, reuse != APINULLGuid, slab.modelElemStructureType,
                 StructureIndex(slab.modelElemStructureType, slab.buildingMaterial, slab.composite, 0));
}

void Beam_Draw(const GS::Array<Story>& stories, const OtdBeam& piece, OtdDrawData& draw)
{
    Beam_DrawPiece(stories, piece, draw);
}

// The counterpart for a wall piece drawn as a beam: its depth becomes the width of the section and
// its height the section height.
void Beam_Draw(const GS::Array<Story>& stories, const OtdWall& piece, OtdDrawData& draw)
{
    Beam_DrawPiece(stories, piece, draw);
}

}  // namespace Roombook
