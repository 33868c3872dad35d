/*
 * Replaces a room's wall and slab pieces with finishes for the surfaces that touch the room.
 * OtdRoom_AssignSurfaceContacts sets aside the pieces of plain walls, empties the lists, and then
 * lets the slab projection, the remaining surfaces and the beams add their pieces in turn. That
 * order matters: slab faces are reduced by the side pieces the projection has already put into
 * room.walls. Stages skip surfaces that belong to another stage, to avoid finishing them twice.
 * Pieces that cannot be represented set one shared flag, and shared surfaces without a stage are
 * collected by element; both are reported at the end.
 */
#include "roombook/calculate/SurfaceContacts.hpp"

#include <cmath>

#include "API/ElementFilter.hpp"
#include "API/Elements.hpp"
#include "API/ErrorCodes.hpp"
#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "Reporter.hpp"
#include "roombook/calculate/CoplanarWalls.hpp"
#include "roombook/calculate/SlabFinishes.hpp"
#include "roombook/calculate/SurfaceReading.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/collect/SurfacePieceConversion.hpp"
#include "roombook/records/GeometryPrimitives.hpp"
#include "roombook/records/WallPartClipping.hpp"

namespace Roombook {

namespace {

constexpr const char* Category = "Surface finish";
constexpr double Tiny = 1e-6;

// Equal ends are valid: such an interval is a point contact, which the beam stage treats on its
// own.
bool IsFiniteInterval(const RoomBeamPart& part)
{
    return std::isfinite(part.tBeg) && std::isfinite(part.tEnd) && part.tBeg <= part.tEnd;
}

// Wall parts name stretches of the reference line, which a polygonal or curved wall's faces do
// not follow.
bool Wall_FollowsWallParts(const API_WallType& wall) { return wall.type != APIWtyp_Poly && wall.angle == 0.0; }

// The base wall of a wall-sourced piece, when it can be read.
bool ReadWall(const API_Guid& guid, ReadCache* cache, API_Element& wall)
{
    const ElementRead read = ReadCache_GetElement(guid, cache);
    if (read.errorCode != NoError) return false;
    wall = read.element;
    return true;
}

// A forced type of 0 keeps the converted type. Another value reaches only pieces parallel to the
// wall, since the end faces are skipped before it is set.
void MarkWallPiecesOfWall(GS::Array<OtdWall>& pieces, const API_WallType& wall, Int32 forcedType)
{
    const double wx = wall.endC.x - wall.begC.x;
    const double wy = wall.endC.y - wall.begC.y;
    const double wallLength = std::hypot(wx, wy);
    for (OtdWall& piece : pieces) {
        const double px = piece.x1 - piece.x0;
        const double py = piece.y1 - piece.y0;
        const double pieceLength = std::hypot(px, py);
        // Faces across the wall (its ends) keep what the conversion gave them.
        if (!(std::fabs(px * wy - py * wx) <= Tiny * pieceLength * wallLength)) continue;
        piece.baseThickness = wall.thickness;
        // An opposite running direction and a flipped wall cancel out. For a wall from (0, 0) to
        // (5, 0) and a piece from (4, 0) to (1, 0) the dot product is -15, so the piece is
        // reversed if the wall is not flipped.
        piece.reversed = wall.flipped != (px * wx + py * wy < 0.0);
        if (forcedType != 0) piece.draw.typeOtd = static_cast<TypeOtd>(forcedType);
    }
}

// The beam's top over all vertices of its snapshot.
double SnapshotTop(const RoomSurfaceSource& source)
{
    // Stays at this value for a source without vertices, so the beam then counts as low.
    double top = -1e9;
    for (const RoomSurfaceBody& body : source.bodies)
        for (const RoomSurface& face : body.faces)
            for (const RoomSurfaceContour& contour : face.contours)
                for (const RoomSurfaceVertex& vertex : contour.vertices) top = std::fmax(top, vertex.world.z);
    return top;
}

bool LiesOnFace(const RoomSurface& face, const GS::Array<Vec3>& points)
{
    for (const Vec3& p : points)
        if (!(std::fabs(Vec3_Dot(face.normal, p) + face.offset) <= Tiny)) return false;
    return true;
}

// A beam face with one four-cornered contour that the conversions can represent.
bool IsRepresentableFace(const RoomSurface& face, Int16 story)
{
    if (face.contours.GetSize() != 1 || face.contours[0].vertices.GetSize() != 4) return false;
    RoomSurfacePiece piece;
    piece.ownerGuid = APINULLGuid;
    piece.normal = face.normal;
    piece.offset = face.offset;
    RoomSurfacePieceContour contour;
    for (const RoomSurfaceVertex& vertex : face.contours[0].vertices) contour.points.Push(vertex.world);
    const GS::Array<Vec3>& p = contour.points;
    // The area of the parallelogram spanned at the first corner; a face 3 by 0.4 gives 1.2.
    piece.area = Vec3_Length(Vec3_Cross(Vec3_Sub(p[1], p[0]), Vec3_Sub(p[3], p[0])));
    piece.contours.Push(contour);
    OtdWall wall;
    GS::Array<OtdSlab> slabs;
    return RoomSurfacePiece_ToOtdWall(piece, story, wall) || RoomSurfacePiece_ToOtdSlab(piece, story, slabs);
}

// The room's piece of one beam face piece: on the first representable beam face it lies on,
// facing from the room into the beam. False when no face serves or the piece is refused.
bool AddBeamPiece(OtdRoom& room, const RoomSurfaceSource& source, const RoomSurfaceBeamPiece& beamPiece,
                  ReadCache* cache, bool low)
{
    RoomSurfacePiece piece;
    piece.ownerKind = SurfacePiece_OneElement;
    piece.ownerGuid = source.elementGuid;
    piece.ownerType = API_BeamID;
    piece.area = beamPiece.size;
    RoomSurfacePieceContour contour;
    contour.points = beamPiece.contour;
    piece.contours.Push(contour);
    for (const RoomSurfaceBody& body : source.bodies) {
        for (const RoomSurface& face : body.faces) {
            if (!LiesOnFace(face, beamPiece.contour) || !IsRepresentableFace(face, room.story)) continue;
            // Normal and offset are negated together, which keeps the plane and turns only its
            // facing: (0, 0, -1) with offset 2.5 becomes (0, 0, 1) with -2.5, both at height 2.5.
            piece.normal = Vec3{-face.normal.x, -face.normal.y, -face.normal.z};
            piece.offset = -face.offset;
            return OtdRoom_AddSurfacePiece(room, piece, cache, low ? TypeOtd_WallMain : TypeOtd_Ceil);
        }
    }
    return false;
}

// Per beam, the part with the shortest valid interval; the first of equal ones.
GS::HashTable<API_Guid, RoomBeamPart> ShortestParts(const GS::Array<RoomBeamPart>& parts)
{
    GS::HashTable<API_Guid, RoomBeamPart> shortest;
    for (const RoomBeamPart& part : parts) {
        if (!IsFiniteInterval(part)) continue;
        const RoomBeamPart* kept = shortest.GetPtr(part.guid);
        if (kept == nullptr || kept->tEnd - kept->tBeg > part.tEnd - part.tBeg) shortest.Put(part.guid, part);
    }
    return shortest;
}

// Finishing beams and beams the user does not see are no contacts.
bool IsContactBeam(const API_Guid& beam, const GS::HashTable<API_Guid, bool>& classItems, ReadCache* cache)
{
    if (!Element_PassesFilter(beam)) return false;
    if (!ACAPI_Element_Filter(beam, APIFilt_InStructureDisplay, APIVarId_Generic, APINULLGuid)) return false;
    API_Guid item;
    return !ReadCache_FindClassificationIn(beam, classItems, item, cache);
}

// A vertical plane with face coordinates: s along the plan direction, z the height.
struct VerticalFrame {
    Vec3 normal;  // unit, level
    Vec3 u;
    Vec3 origin;

    // The height is taken as it is, not measured from the origin. Unmap reverses this only for
    // points in the plane; others come back moved onto it.
    Geometry::Point2D Map(const Vec3& p) const
    {
        return {(p.x - origin.x) * u.x + (p.y - origin.y) * u.y, p.z};
    }
    Vec3 Unmap(const Geometry::Point2D& f) const { return {origin.x + f.x * u.x, origin.y + f.x * u.y, f.y}; }
    bool Holds(double x, double y) const
    {
        return std::fabs(normal.x * (x - origin.x) + normal.y * (y - origin.y)) <= Tiny;
    }
};

// Refuses level, sloping and zero normals. The frame's origin is the plane's point nearest the
// world origin: normal (0, 2, 0) with offset -6 gives the unit normal (0, 1, 0), origin (0, 3, 0)
// and u (-1, 0, 0), so the point (5, 3, 1.2) maps to s -5 and height 1.2.
bool VerticalFrame_Of(const RoomSurfacePiece& piece, VerticalFrame& frame)
{
    const double length = Vec3_Length(piece.normal);
    const double plan = std::hypot(piece.normal.x, piece.normal.y);
    if (!(length > 0.0) || !(std::fabs(piece.normal.z) <= Tiny * length) || !(plan > 0.0)) return false;
    frame.normal = {piece.normal.x / plan, piece.normal.y / plan, 0.0};
    const double offset = piece.offset / plan;
    frame.u = {-frame.normal.y, frame.normal.x, 0.0};
    frame.origin = {-offset * frame.normal.x, -offset * frame.normal.y, 0.0};
    return true;
}

// What of a slab's face the slab's side pieces leave unfinished. The projection finishes a step's
// face as its side pieces; the face itself would finish it a second time. False when the
// geometry fails.
bool SlabFace_LessSidePieces(const RoomSurfacePiece& piece, const GS::Array<OtdWall>& walls,
                             GS::Array<RoomSurfacePiece>& rest)
{
    VerticalFrame frame;
    // The early returns hand the face back whole: it is not a slab's, is not vertical, or has no
    // side pieces in its plane.
    rest = {piece};
    if (piece.ownerType != API_SlabID || !VerticalFrame_Of(piece, frame)) return true;
    Geometry::MultiPolygon2D sides;
    for (const OtdWall& wall : walls) {
        if (!wall.slabSide || wall.draw.baseGuid != piece.ownerGuid) continue;
        if (!frame.Holds(wall.x0, wall.y0) || !frame.Holds(wall.x1, wall.y1)) continue;
        // A side piece may run against u, so its ends are sorted before the box is made.
        const double s0 = frame.Map({wall.x0, wall.y0, 0.0}).x;
        const double s1 = frame.Map({wall.x1, wall.y1, 0.0}).x;
        const double base = OtdWall_BaseHeight(wall);
        Geometry::Polygon2D side;
        Polygon_FromBox(side, std::min(s0, s1), std::max(s0, s1), base, base + wall.height);
        sides.Push(side);
    }
    if (sides.IsEmpty()) return true;

    // From here on `rest` holds only uncovered parts. If the geometry fails it stays empty, so the
    // face is left out rather than finished twice.
    rest.Clear();
    GS::Array<Geometry::Point2D> points;
    GS::Array<UIndex> ends;
    for (const RoomSurfacePieceContour& contour : piece.contours) {
        for (const Vec3& p : contour.points) points.Push(frame.Map(p));
        // The polygon builder gets the index of each contour's last point: an outline and a hole
        // of four corners each give 3 and 7.
        if (!points.IsEmpty()) ends.Push(points.GetSize() - 1);
    }
    Geometry::MultiPolygon2D uncovered;
    try {
        const Geometry::MultiPolygon2D face =
            Geometry::CreatePolygons(points, ends, {}, Geometry::PolyCreate_Regularize);
        uncovered = Geometry::Subtract(face, sides);
    } catch (const GS::GSException&) {
        return false;
    }
    // A face 4 long and 0.3 high with a side piece over s 1 to 3 in its full height leaves two
    // parts of 0.3 each; a face fully covered leaves none.
    for (const Geometry::Polygon2D& polygon : uncovered) {
        RoomSurfacePiece part = piece;
        part.area = Geometry::GetArea(polygon);
        part.contours.Clear();
        for (UIndex c = 0; c < polygon.contours.GetSize(); ++c) {
            RoomSurfacePieceContour contour;
            contour.hole = c > 0;
            for (const Geometry::Point2D& vertex : polygon.contours[c].vertices)
                contour.points.Push(frame.Unmap(vertex));
            part.contours.Push(contour);
        }
        rest.Push(part);
    }
    return true;
}

// Whether the stage of its own finishes this element's share of a piece: a plain wall's strips,
// the beam stage, the slab projection for a level slab face.
bool IsFinishedByItsStage(const API_Guid& element, Int32 type, const RoomSurfacePiece& piece, ReadCache* cache)
{
    if (type == API_BeamID) return true;
    if (type == API_SlabID) return std::hypot(piece.normal.x, piece.normal.y) <= Tiny;
    if (type != API_WallID) return false;
    API_Element wall;
    return ReadWall(element, cache, wall) && Wall_IsPlain(wall);
}

// One element with a stage of its own is enough to settle a shared piece; it is ambiguous only
// when none of its elements has one.
bool IsLeftUnfinished(const RoomSurfacePiece& piece, ReadCache* cache)
{
    for (const RoomSurfaceSourceFace& face : piece.sourceFaces)
        if (IsFinishedByItsStage(face.elementGuid, face.elementType, piece, cache)) return false;
    return true;
}

GS::UniString ElementName(const API_Guid& guid)
{
    GS::UniString id;
    if (ACAPI_Element_GetElementInfoString(&guid, &id) == NoError && !id.IsEmpty()) return id;
    return APIGuidToString(guid);
}

// The elements whose faces no stage finished, by the IDs users give them, and the zone by its
// number and name.
GS::UniString AmbiguousContactsText(const OtdRoom& room, const GS::Array<API_Guid>& elements, ReadCache* cache)
{
    GS::UniString text = "Ambiguous surface contacts were not assigned: ";
    for (UIndex i = 0; i < elements.GetSize(); ++i) {
        if (i > 0) text += ", ";
        text += ElementName(elements[i]);
    }
    const ElementRead zone = ReadCache_GetElement(room.zoneGuid, cache);
    if (zone.errorCode != NoError) return text;
    GS::UniString name = zone.element.zone.roomNoStr;
    // The space is added only between two given parts: number 12 and name Kitchen give "(zone 12
    // Kitchen)", while a name alone gets no leading blank.
    if (!name.IsEmpty() && !zone.element.zone.roomName.IsEmpty()) name += " ";
    name += zone.element.zone.roomName;
    if (!name.IsEmpty()) text += GS::UniString(" (zone ") + name + ")";
    return text;
}

}  // namespace

// Decides which route finishes a wall: OtdRoom_CollectPlainWallPieces keeps the existing pieces of
// plain walls, and OtdRoom_AddSurfacePieces skips the surfaces of such walls. Both must use this
// one test, or a wall could be finished twice or left out.
bool Wall_IsPlain(const API_Element& element)
{
    if (element.header.type.typeID != API_WallID) return false;
    const API_WallType& wall = element.wall;
    if (wall.modelElemStructureType == API_ProfileStructure) return false;
    // Curved, leaning or with a slanted face: the finish does not follow the reference line.
    if (wall.angle != 0.0 || wall.inclination != 0.0 || wall.profileType != APISect_Normal) return false;
    return !wall.logWall && wall.footprintKind == 0;
}

// Must run before the room's walls are cleared, as it copies the pieces from there. Walls listed
// in surfaceWalls are left out, and so are pieces whose wall cannot be read.
void OtdRoom_CollectPlainWallPieces(const OtdRoom& room, ReadCache* cache, GS::Array<OtdWall>& pieces)
{
    for (const OtdWall& piece : room.walls) {
        if (piece.draw.baseType != API_WallID || room.surfaceWalls.ContainsKey(piece.draw.baseGuid)) continue;
        API_Element wall;
        if (ReadWall(piece.draw.baseGuid, cache, wall) && Wall_IsPlain(wall)) pieces.Push(piece);
    }
}

// Tries the wall conversion first and the slab conversion only if that one refuses. Pieces are
// added only after the checks that can return false, so a refused piece leaves the room unchanged.
bool OtdRoom_AddSurfacePiece(OtdRoom& room, const RoomSurfacePiece& piece, ReadCache* cache, Int32 forcedType)
{
    // True, because a piece too small to matter should not raise the caller's flag for unsupported
    // pieces.
    if (Area_IsNegligible(piece.area)) return true;
    if (piece.ownerKind != SurfacePiece_OneElement || piece.ownerGuid == APINULLGuid) return false;

    GS::Array<OtdWall> walls;
    if (RoomSurfacePiece_ToOtdWallWithOpenings(piece, room.story, walls)) {
        if (piece.ownerType == API_WallID) {
            API_Element wall;
            if (!ReadWall(piece.ownerGuid, cache, wall)) return false;
            MarkWallPiecesOfWall(walls, wall.wall, forcedType);
        } else if (forcedType != 0) {
            for (OtdWall& made : walls) made.draw.typeOtd = static_cast<TypeOtd>(forcedType);
        }
        for (const OtdWall& made : walls) room.walls.Push(made);
        return true;
    }

    GS::Array<OtdSlab> slabs;
    if (!RoomSurfacePiece_ToOtdSlab(piece, room.story, slabs)) return false;
    for (OtdSlab& slab : slabs) {
        if (forcedType != 0) slab.draw.typeOtd = static_cast<TypeOtd>(forcedType);
        const TypeOtd type = slab.draw.typeOtd;
        if ((type == TypeOtd_Floor && !room.hasFloor) || (type == TypeOtd_Ceil && !room.hasCeil)) continue;
        slab.draw.material = room.materials[type == TypeOtd_Floor ? Material_Floor : Material_Ceil];
        room.slabs.Push(slab);
    }
    return true;
}

// Works in two passes: first the partition's surfaces are added to the room, then the wall pieces
// among them are clipped to the wall parts. False only when uniting coplanar walls fails, before
// the room is changed; refused pieces just set `unsupported`, and shared ones fill `ambiguous`.
bool OtdRoom_AddSurfacePieces(OtdRoom& room, ReadCache* cache, bool& unsupported, GS::Array<API_Guid>& ambiguous)
{
    GS::Array<RoomSurfacePiece> pieces;
    if (!RoomSurfacePieces_UniteCoplanarWalls(room.partition.pieces, room.story, pieces)) {
        report_error(Category, "Invalid coplanar wall union", APIERR_BADPARS, room.zoneGuid);
        return false;
    }
    for (const RoomSurfacePiece& piece : pieces) {
        if (Area_IsNegligible(piece.area)) continue;
        if (piece.ownerKind == SurfacePiece_NoSourceFace && piece.sourceFaces.IsEmpty()) continue;
        if (piece.ownerKind == SurfacePiece_SeveralElements) {
            if (!IsLeftUnfinished(piece, cache)) continue;
            for (const RoomSurfaceSourceFace& face : piece.sourceFaces)
                if (!ambiguous.Contains(face.elementGuid)) ambiguous.Push(face.elementGuid);
            continue;
        }
        // Beams have their own stage, level slab faces the slab projection.
        if (piece.ownerType == API_BeamID) continue;
        // Sloping and vertical slab faces go on and are finished here.
        if (piece.ownerType == API_SlabID && std::hypot(piece.normal.x, piece.normal.y) <= Tiny) continue;
        if (piece.ownerType == API_WallID) {
            API_Element wall;
            if (ReadWall(piece.ownerGuid, cache, wall) && Wall_IsPlain(wall)) continue;
        }
        GS::Array<RoomSurfacePiece> parts;
        if (!SlabFace_LessSidePieces(piece, room.walls, parts)) unsupported = true;
        for (const RoomSurfacePiece& part : parts)
            if (!OtdRoom_AddSurfacePiece(room, part, cache, 0)) unsupported = true;
    }

    // The result goes to a separate list because each clipping also receives the whole of
    // room.walls, which must not change during the loop.
    GS::Array<OtdWall> reworked;
    for (const OtdWall& piece : room.walls) {
        if (piece.draw.baseType != API_WallID || !piece.fromSurface || piece.slabSide || piece.ownFinish) {
            reworked.Push(piece);
            continue;
        }
        API_Element wall;
        if (!ReadWall(piece.draw.baseGuid, cache, wall)) continue;
        const API_WallType& w = wall.wall;
        if (!Wall_FollowsWallParts(w)) {
            reworked.Push(piece);
            continue;
        }
        const GS::Array<OtdWall> clipped =
            OtdWall_ClipToWallParts(piece, {w.begC.x, w.begC.y}, {w.endC.x, w.endC.y}, room.wallParts,
                                    room.outlineEdges, room.level, room.walls,
                                    w.modelElemStructureType == API_ProfileStructure);
        // No result means the contact was rejected: the piece is dropped and reported, and the
        // others go on.
        if (clipped.IsEmpty()) {
            unsupported = true;
            report_error(Category, "WallPart contact rejected", APIERR_BADPARS, piece.draw.baseGuid);
            continue;
        }
        for (const OtdWall& made : clipped) reworked.Push(made);
    }
    room.walls = reworked;
    return true;
}

void OtdRoom_AddBeamFinishes(OtdRoom& room, const GS::HashTable<API_Guid, bool>& classItems, ReadCache* cache,
                             bool& unsupported)
{
    const GS::Array<RoomBeamPart>& parts = room.candidates.beamParts;
    const GS::HashTable<API_Guid, RoomBeamPart> shortest = ShortestParts(parts);
    // Holds only beams handled at a point contact; for other beams each valid part is finished by
    // itself.
    GS::HashTable<API_Guid, bool> processed;
    for (const RoomBeamPart& part : parts) {
        const API_Guid& beam = part.guid;
        if (!IsContactBeam(beam, classItems, cache)) continue;
        if (!IsFiniteInterval(part)) {
            report_error(Category, "Invalid beam contact interval", APIERR_BADPARS, beam);
            continue;
        }
        if (processed.ContainsKey(beam)) continue;

        const RoomSurfaceSource* source = nullptr;
        UIndex owners = 0;
        for (const RoomSurfaceSource& candidate : room.candidates.sources) {
            if (candidate.elementType != API_BeamID || candidate.elementGuid != beam) continue;
            source = &candidate;
            ++owners;
        }
        // The pieces are read from a single snapshot; with none or several it is unclear which
        // applies, so the beam is reported and skipped.
        if (owners != 1) {
            report_error(Category, "Unsupported beam segment ownership", APIERR_BADPARS, beam);
            continue;
        }
        const ElementRead read = ReadCache_GetElement(beam, cache);
        if (read.errorCode != NoError) {
            report_error(Category, "Failed to read beam", read.errorCode, beam);
            continue;
        }

        const Vec2 start{read.element.beam.begC.x, read.element.beam.begC.y};
        const Vec2 end{read.element.beam.endC.x, read.element.beam.endC.y};
        const double length = std::hypot(end.x - start.x, end.y - start.y);
        double partStart = part.tBeg;
        double partEnd = part.tEnd;
        const RoomBeamPart* point = shortest.GetPtr(beam);
        // A point contact is met by every part of the beam: finish it once, at that point.
        if (!Geometry::IsEmpty(room.zoneSlab.polygon) && std::isfinite(length) && length > Tiny &&
            point != nullptr && (point->tEnd - point->tBeg) / length <= Tiny) {
            // Take parts 0 to 5 and 2 to 2 of a beam 5 long: the second is the shortest, with a
            // share of 0, so the first part is already finished at 2 and the second is skipped.
            partStart = point->tBeg;
            partEnd = point->tEnd;
            // Set before the beam's zones are read, so a rejection there is also reported once and
            // not for each part.
            processed.Put(beam, true);
        }
        // At level 0 with mainTop 2.8, a beam whose top is at 2.5 is low: its top face is finished
        // too and its pieces are typed as wall. With its top at 2.8 it is not low, and its pieces
        // are typed as ceiling.
        const bool low = SnapshotTop(*source) < room.level + room.mainTop - Tiny;

        RoomSurfaceBeamFinish finish;
        GS::Array<RoomSurfaceReadError> diagnostics;
        RoomSurface_ReadBeamZones(finish, *source, start, end, partStart, partEnd, room.level,
                                  room.level + room.height, diagnostics, room.zoneSlab.polygon);
        if (!diagnostics.IsEmpty()) {
            report_error(Category, GS::UniString("Beam finish rejected: ") + diagnostics[0].code,
                         diagnostics[0].errorCode, beam);
            continue;
        }
        for (const RoomSurfaceBeamPiece& beamPiece : finish.pieces) {
            if (Area_IsNegligible(beamPiece.size)) continue;
            if (beamPiece.kind == BeamPiece_Top && !low) continue;
            if (!AddBeamPiece(room, *source, beamPiece, cache, low)) unsupported = true;
        }
    }
}

// False only when the slab projection or the union of coplanar walls fails, and both piece lists
// are then empty. Beam errors, skipped pieces and ambiguous contacts are reported, but the room
// keeps its other pieces and the result stays true.
bool OtdRoom_AssignSurfaceContacts(OtdRoom& room, const GS::HashTable<API_Guid, bool>& classItems, ReadCache* cache,
                                   FloorDomainTrace& trace)
{
    GS::Array<OtdWall> plainWalls;
    OtdRoom_CollectPlainWallPieces(room, cache, plainWalls);
    room.walls.Clear();
    room.slabs.Clear();
    bool unsupported = false;
    GS::Array<API_Guid> ambiguous;  // the elements of surfaces left unfinished

    // A room that fails is skipped by its caller with nothing of it left half built.
    if (!OtdRoom_ProjectSlabFinishes(room, trace) || !OtdRoom_AddSurfacePieces(room, cache, unsupported, ambiguous)) {
        room.walls.Clear();
        room.slabs.Clear();
        return false;
    }
    // Put back after OtdRoom_AddSurfacePieces, whose clipping pass could otherwise run over these
    // pieces as well.
    for (const OtdWall& piece : plainWalls) room.walls.Push(piece);
    for (const OtdWall& piece : room.profileWallPieces) room.walls.Push(piece);
    OtdRoom_AddBeamFinishes(room, classItems, cache, unsupported);

    if (!ambiguous.IsEmpty())
        report_error(Category, AmbiguousContactsText(room, ambiguous, cache), NoError, room.zoneGuid);
    if (unsupported) report_error(Category, "Unsupported finish pieces were skipped", NoError, room.zoneGuid);
    return true;
}

}  // namespace Roombook
