/*
 * Draws a room's finishing pieces in a fixed order: walls, slabs, cornices and skirtings, then
 * floor edge strips, which depend on how their slab came out. The drawers leave their result in
 * the piece's OtdDrawData. OtdRoom_Draw reads drawError there to skip a failed piece, or to end
 * the room when a wall or beam piece also has stopRun set. A drawn piece is linked to its base
 * element and zone, given its finishing class and pushed to one array, which is grouped at the
 * end. A class or grouping failure ends the room with its code.
 */
#include "roombook/draw/RoomDrawing.hpp"

#include <cmath>

#include "API/ElementTool.hpp"
#include "API/ErrorCodes.hpp"
#include "Reporter.hpp"
#include "roombook/draw/FinishDrawing.hpp"
#include "roombook/draw/FinishObjects.hpp"
#include "roombook/draw/FloorRoofs.hpp"
#include "roombook/materials/FinishClasses.hpp"
#include "roombook/materials/FinishDefaults.hpp"

namespace Roombook {

namespace {

// Refusals made here travel in the same drawError field as codes from the host, so callers test
// both alike against NoError.
constexpr GSErrCode BadPiece = APIERR_BADPARS;
// Link kinds: the element type of the parent, 17 for the zone.
constexpr Int32 ZoneLink = 17;
constexpr Int32 WallLink = 1;
constexpr Int32 WindowLink = 4;
constexpr Int32 SlabLink = 8;
constexpr Int32 MeshLink = 10;
const char* const RoomDraw = "OtdRoom_Draw";
const char* const StripFavorite = "qlmrk floor edge strip";

// A piece that cannot be drawn as it asks: reported, its element forgotten.
void WrongType(OtdDrawData& draw, const char* message, bool forget = true)
{
    // The report goes first, while the GUID still names the element.
    report_error("Roombook", message, BadPiece, draw.otdGuid);
    if (forget) draw.otdGuid = APINULLGuid;
    draw.drawError = BadPiece;
}

// The zone link, the finishing class and a place in the room's group of a drawn piece.
GSErrCode Piece_Register(const API_Guid& zone, const OtdDrawData& draw, Int32 typeOtd, LinkTable& links,
                         const RoomBookContext& context, GS::Array<API_Guid>& group)
{
    LinkTable_Add(zone, draw.otdGuid, ZoneLink, links);
    // wasCreated is passed as the replace flag. A failure returns before the push, so the piece
    // stays out of the group and the caller ends the room.
    if (const GSErrCode err = Class_SetByType(typeOtd, draw.otdGuid, context, draw.wasCreated); err != NoError)
        return err;
    group.Push(draw.otdGuid);
    return NoError;
}

// True when the elements make up one whole group already: grouping them again would wrap that
// group in a new one on every run.
bool Group_Exists(const GS::Array<API_Guid>& elements)
{
    // Looks for one root group shared by the elements, then compares that group's members with
    // them. With A and B under a root holding A and B the answer is true; if the root also holds
    // C, 3 members against 2 give false and a new group is made.
    API_Guid root = APINULLGuid;
    for (const API_Guid& guid : elements) {
        API_Guid own = APINULLGuid;
        // One element without a group settles it, since the set then cannot be a whole group.
        if (ACAPI_ElementGroup_GetRootGroup(guid, &own) != NoError || own == APINULLGuid) return false;
        if (root == APINULLGuid) root = own;
        if (own != root) return false;
    }
    GS::Array<API_Guid> grouped;
    // The root is still null here when the array was empty.
    if (root == APINULLGuid || ACAPI_ElementGroup_GetAllGroupedElems(root, &grouped) != NoError) return false;
    // With equal sizes and no element listed twice, checking containment one way below is enough
    // to prove both sets equal.
    if (grouped.GetSize() != elements.GetSize()) return false;
    for (const API_Guid& guid : grouped)
        if (!elements.Contains(guid)) return false;
    return true;
}

}  // namespace

void OtdWall_Draw(const GS::Array<Story>& stories, OtdWall& piece, LinkTable& links, RoomBookContext& context)
{
    OtdDrawData& draw = piece.draw;
    draw.drawError = NoError;
    draw.wasCreated = false;
    draw.writeSucceeded = false;
    const Int32 type = draw.favorite.type;
    // A beam may come with height 0, while a wall or object needs a real height. The outcome
    // fields are reset above, so this early return leaves only the refusal in the record.
    if (!OtdPiece_IsSegmentValid(piece, type != API_BeamID)) {
        draw.otdGuid = APINULLGuid;
        draw.drawError = BadPiece;
        return;
    }
    switch (type) {
        case API_WallID: Wall_Draw(stories, piece, draw, piece.slantAngle, piece.openings, context); break;
        case API_BeamID: Beam_Draw(stories, piece, draw); break;
        case API_ObjectID: Draw_Object_Linear(stories, piece, piece.openings); break;
        default: WrongType(draw, "OtdWall_Draw - wrong type"); break;
    }
    // Links are made only for a wall that was drawn; a failed one leaves the link table as it was.
    if (draw.drawError != NoError) return;
    LinkTable_Add(draw.baseGuid, draw.otdGuid, WallLink, links);
    for (const OtdOpening& opening : piece.openings) LinkTable_Add(opening.guid, opening.placedGuid, WindowLink, links);
}

void OtdSlab_Draw(const GS::Array<Story>& stories, OtdSlab& piece, LinkTable& links)
{
    OtdDrawData& draw = piece.draw;
    draw.writeSucceeded = false;
    draw.wasCreated = false;
    const double area = Geometry::GetArea(piece.polygon);
    // Refuses a degenerate outline before a drawer sees it: 0.005 by 0.01 gives 0.00005, below the
    // limit of 0.0001. The finite test stands first because a NaN area would pass the comparison.
    if (!std::isfinite(area) || area < 1e-4 || !std::isfinite(piece.level)) {
        draw.otdGuid = APINULLGuid;
        draw.drawError = BadPiece;
        return;
    }
    // A piece based on a mesh is drawn as a roof whatever type its Favorite has; the Favorite's
    // type decides only in the other branch.
    const bool onMesh = draw.baseType == API_MeshID;
    if (onMesh) {
        // The record is marked as failed before the roof source is looked up, so the early return
        // needs no cleanup. Once a source is found, the remembered GUID goes back for the roof
        // drawer.
        const API_Guid remembered = draw.otdGuid;
        draw.otdGuid = APINULLGuid;
        draw.drawError = BadPiece;
        API_Element source;
        if (!OtdSlab_GetRoofSource(piece, source)) return;
        draw.otdGuid = remembered;
        draw.drawError = OtdSlab_DrawAsRoof(stories, piece, source, nullptr);
    } else {
        switch (draw.favorite.type) {
            case API_ObjectID:
                Object_Draw_Poly(stories, piece.polygon, piece.level, piece.story, piece.text, draw);
                break;
            case API_SlabID: Slab_Draw(stories, piece.polygon, piece.level, piece.story, piece.flag, draw); break;
            default: WrongType(draw, "OtdSlab_Draw - wrong type"); break;
        }
    }
    if (draw.drawError != NoError) return;
    LinkTable_Add(draw.baseGuid, draw.otdGuid, onMesh ? MeshLink : SlabLink, links);
}

void OtdBeam_Draw(const GS::Array<Story>& stories, OtdBeam& piece, LinkTable& links, RoomBookContext& context)
{
    OtdDrawData& draw = piece.draw;
    draw.drawError = NoError;
    draw.writeSucceeded = false;
    draw.wasCreated = false;
    draw.stopRun = false;
    // The wall and object drawers are shared with OtdWall and take a list of openings; a beam
    // piece has none to give.
    GS::Array<OtdOpening> noOpenings;
    switch (draw.favorite.type) {
        case API_WallID: Wall_Draw(stories, piece, draw, 0.0, noOpenings, context); break;
        case API_BeamID: Beam_Draw(stories, piece, draw); break;
        case API_ObjectID: Draw_Object_Linear(stories, piece, noOpenings); break;
        // Passing false keeps the GUID, so the room's own report can still name the element.
        default: WrongType(draw, "OtdBeam_Draw - wrong type", false); break;
    }
    if (draw.drawError != NoError) return;
    // A strip laid round a zone's own floor is filed as a floor of the zone.
    const bool zoneStrip = draw.typeOtd == TypeOtd_Floor && draw.favorite.name == StripFavorite &&
                           draw.baseType == ZoneLink;
    // baseType can serve as the link kind because link kinds are element types of the parent. A
    // strip matching all three tests is filed under 8 in place of the zone's 17.
    LinkTable_Add(draw.baseGuid, draw.otdGuid, zoneStrip ? SlabLink : draw.baseType, links);
}

GSErrCode Class_SetByType(Int32 typeOtd, const API_Guid& element, const RoomBookContext& context, bool replace)
{
    // A type without an item in the map yields a null GUID, which Class_Set accepts and ignores.
    return Class_Set(element, TypeOtd_ToClassification(typeOtd, context.classMap), replace);
}

GSErrCode OtdOpening_SetClass(const OtdOpening& opening, const RoomBookContext& context)
{
    // TypeOtd_None has no word of its own, so this lookup can find only the "class" item. The
    // second lookup tries "walls".
    API_Guid item = TypeOtd_ToClassification(TypeOtd_None, context.classMap);
    if (item == APINULLGuid) item = TypeOtd_ToClassification(TypeOtd_WallMain, context.classMap);
    // A window kept from an earlier run keeps the other classes a user gave it.
    return Class_Set(opening.placedGuid, item, opening.placedNew);
}

GSErrCode OtdRoom_Draw(const GS::Array<Story>& stories, OtdRoom& room, LinkTable& links, RoomBookContext& context)
{
    // A room that was not collected counts as a success with nothing drawn.
    if (!room.createElements || !room.collected) return NoError;
    const API_Guid zone = room.zoneGuid;
    GS::Array<API_Guid> group;

    for (OtdWall& piece : room.walls) {
        // Cleared before the filter, so a skipped piece does not keep the success of an earlier
        // run.
        piece.draw.writeSucceeded = false;
        if (!OtdRoom_IsWallPieceDrawable(room, piece)) continue;
        OtdWall_Draw(stories, piece, links, context);
        if (piece.draw.drawError != NoError) {
            report_error(RoomDraw, "OtdWall_Draw err", piece.draw.drawError, piece.draw.otdGuid);
            // Without stopRun the failure costs this one piece and the loop goes on; with it the
            // code is returned and later pieces are not drawn.
            if (piece.draw.stopRun) return piece.draw.drawError;
            continue;
        }
        for (const OtdOpening& opening : piece.openings) LinkTable_Add(zone, opening.placedGuid, ZoneLink, links);
        if (const GSErrCode err = Piece_Register(zone, piece.draw, piece.draw.typeOtd, links, context, group))
            return err;
        for (const OtdOpening& opening : piece.openings) {
            // An opening where no window was placed has no element to classify.
            if (opening.placedGuid == APINULLGuid) continue;
            if (const GSErrCode err = OtdOpening_SetClass(opening, context)) return err;
        }
    }

    for (OtdSlab& piece : room.slabs) {
        // The strip loop below reads this flag, so it must be false for slabs that the next two
        // tests skip.
        piece.draw.writeSucceeded = false;
        if (!OtdRoom_IsSlabPieceDrawable(room, piece)) continue;
        // A mesh piece that already carries an error is passed over without a report; OtdSlab_Draw
        // would overwrite that error.
        if (piece.draw.baseType == API_MeshID && piece.draw.drawError != NoError) continue;
        OtdSlab_Draw(stories, piece, links);
        if (piece.draw.drawError != NoError) {
            // A floor or ceiling that fails never stops the room.
            report_error(RoomDraw, "OtdSlab_Draw err", piece.draw.drawError, piece.draw.otdGuid);
            continue;
        }
        if (const GSErrCode err = Piece_Register(zone, piece.draw, piece.draw.typeOtd, links, context, group))
            return err;
    }

    for (GS::Array<OtdBeam>* list : {&room.cornices, &room.skirtings}) {
        for (OtdBeam& piece : *list) {
            piece.draw.writeSucceeded = false;
            OtdBeam_Draw(stories, piece, links, context);
            if (piece.draw.drawError != NoError) {
                report_error(RoomDraw, "OtdBeam_Draw err", piece.draw.drawError, piece.draw.otdGuid);
                if (piece.draw.stopRun) return piece.draw.drawError;
                continue;
            }
            if (const GSErrCode err = Piece_Register(zone, piece.draw, piece.draw.typeOtd, links, context, group))
                return err;
        }
    }

    for (OtdBeam& strip : room.floorEdgeStrips) {
        const Int32 floor = strip.slabIndex;
        // The sign is tested before the cast, as a negative index would turn into a huge unsigned
        // one. With 3 slabs, -1 and 3 are both skipped, and so is a strip whose slab was not
        // written in this run.
        if (floor < 0 || static_cast<USize>(floor) >= room.slabs.GetSize() ||
            !room.slabs[static_cast<UIndex>(floor)].draw.writeSucceeded)
            continue;
        OtdBeam_Draw(stories, strip, links, context);
        if (strip.draw.drawError != NoError) {
            report_error(RoomDraw, "Floor edge strip err", strip.draw.drawError, strip.draw.otdGuid);
            if (strip.draw.stopRun) return strip.draw.drawError;
            continue;
        }
        // The type is given outright, so a strip gets the floors class whatever its own record
        // says.
        if (const GSErrCode err = Piece_Register(zone, strip.draw, TypeOtd_Floor, links, context, group)) return err;
    }

    // A lone element needs no group, and a group left whole from an earlier run is kept.
    if (group.GetSize() > 1 && !Group_Exists(group)) {
        if (const GSErrCode err = ACAPI_Element_Tool(group, APITool_Group, nullptr); err != NoError) {
            report_error(RoomDraw, "ACAPI_Grouping_CreateGroup", err, zone);
            return err;
        }
    }
    return NoError;
}

}  // namespace Roombook
