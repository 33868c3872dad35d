/*
 * Prepares every room of the context for the surface model and, apart from that, cuts a beam's
 * faces to a zone. RoomSurfaces_ReadWallsAndProfiles walks the rooms: one with candidate
 * diagnostics is dropped at once, otherwise ReadRoomSources overwrites its wall and slab
 * candidates with prepared sources and PartitionRoom partitions them. The two steps are linked by
 * room.surfaceWalls, the walls the partition must leave out, so the sources have to be read first.
 * Profiled walls go there and leave sections, pieces and floor sources in the room instead.
 * RoomSurface_ReadBeamZones uses none of this state and works on its arguments alone.
 */
#include "roombook/calculate/SurfaceReading.hpp"

#include <algorithm>
#include <cmath>

#include "API/ErrorCodes.hpp"
#include "ElementGeometry.hpp"
#include "Helpers.hpp"
#include "Reporter.hpp"
#include "roombook/calculate/BeamPieces.hpp"
#include "roombook/calculate/FinishComposition.hpp"
#include "roombook/calculate/ProfileWalls.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/collect/RoomSurfaces.hpp"
#include "roombook/collect/StraightWallSource.hpp"
#include "roombook/collect/SurfacePieces.hpp"

namespace Roombook {

namespace {

constexpr Int32 GenericOpeningFilter = APIFilt_VisibleByRenovation;

// Returns a reference in both cases: a wall missing from the table gets one shared empty list that
// outlives the call, so callers need no null test.
const GS::Array<OtdOpening>& OpeningsOf(const OpeningTable& openings, const API_Guid& wall)
{
    static const GS::Array<OtdOpening> none;
    const GS::Array<OtdOpening>* list = openings.GetPtr(wall);
    return list != nullptr ? *list : none;
}

// The result points into `sources`, so it must not be kept across a change of that array.
// PartitionRoom pushes into the array it searches, but only compares the result with null.
const RoomSurfaceSource* FindSource(const GS::Array<RoomSurfaceSource>& sources, const API_Guid& element)
{
    for (const RoomSurfaceSource& source : sources)
        if (source.elementGuid == element) return &source;
    return nullptr;
}

// The wall's generic openings, which the surface model cannot cut: false, reported, when it
// has any or they cannot be read.
bool NoGenericOpenings(const API_Guid& wall, const char* function, const char* unreadable,
                       const char* unsupported, ReadCache* cache)
{
    const ConnectedElementsRead read = ReadCache_GetConnected(wall, API_OpeningID, GenericOpeningFilter, cache);
    // The error is tested before the list, since an empty list after a failed read would pass for
    // a wall without openings.
    if (read.errorCode != NoError) {
        report_error(function, unreadable, read.errorCode, wall);
        return false;
    }
    if (!read.guids.IsEmpty()) {
        report_error(function, unsupported, NoError, wall);
        return false;
    }
    return true;
}

// Matches the story's own index value, not its position in the array. `level` stays untouched when
// no story matches, so the result must be tested.
bool StoryLevel(const GS::Array<Story>& stories, short index, double& level)
{
    for (const Story& story : stories) {
        if (story.index != index) continue;
        level = story.level;
        return true;
    }
    return false;
}

// A profiled wall with an angle or of log construction is refused here and goes on to the straight
// wall reading, where a refusal costs the whole zone.
bool IsProfiledWall(const API_WallType& wall)
{
    return wall.modelElemStructureType == API_ProfileStructure && nearly_equal(wall.angle, 0.0) && !wall.logWall;
}

// The profile finish of one wall; false when its raw geometry is incomplete.
bool ReadProfileWall(const API_Element& wall, const GS::Array<Story>& stories, const OpeningTable& openings,
                     OtdRoom& room)
{
    double storyLevel = 0.0;
    if (!StoryLevel(stories, wall.header.floorInd, storyLevel)) return false;
    const double baseLevel = storyLevel + wall.wall.bottomOffset;
    if (!std::isfinite(baseLevel)) return false;
    GS::Array<ProfileWallComponent> finishing;
    GS::Array<ProfileWallComponent> all;
    if (!ProfileComponent_ResolveMaterial(wall, finishing, all)) return false;
    // Nothing to finish counts as success: no report is written, and the wall leaves no sections
    // and no floor source.
    if (finishing.IsEmpty()) return true;
    const GS::Array<OtdOpening>& wallOpenings = OpeningsOf(openings, wall.header.guid);
    GS::Array<OtdWall> pieces;
    Geometry::MultiPolygon2D polygons;
    GS::Array<ProfileWallOwnerSection> sections;
    if (!ProfileWall_BuildSections(wall, baseLevel, room, wallOpenings, finishing, pieces, polygons, &sections))
        return false;
    // The results were gathered in locals and are appended only after the last step that can fail,
    // so a false return adds none of them to the room.
    room.profileWallPieces.Append(pieces);
    room.profileSections.Append(sections);
    for (const Geometry::Polygon2D& polygon : polygons) room.profileRegion.Push(polygon);
    ProfileFloorSource floorSource;
    floorSource.wall = wall;
    floorSource.baseLevel = baseLevel;
    // The floor source takes the second component list, not the finishing one from which the
    // sections were built.
    floorSource.components = all;
    floorSource.openings = wallOpenings;
    room.profileFloorSources.Push(std::move(floorSource));
    return true;
}

// Gives the room's walls and slabs their bodies; false when the zone must be skipped, or, with
// `stop` set, when the whole reading stops.
bool ReadRoomSources(RoomBookContext& context, OtdRoom& room, bool& stop)
{
    // These lists are only added to below, so they start empty; otherwise reading the same room
    // twice would double its profile pieces.
    room.profileWallPieces.Clear();
    room.profileSections.Clear();
    room.surfaceWalls.Clear();
    room.profileRegion.Clear();
    room.profileFloorSources.Clear();
    ReadCache* cache = &context.readCache;
    // Taken by reference because a prepared source overwrites its candidate in place.
    for (RoomSurfaceSource& source : room.candidates.sources) {
        if (source.elementType != API_WallID && source.elementType != API_SlabID) continue;
        const API_Guid guid = source.elementGuid;
        if (source.elementType == API_SlabID) {
            // A slab already present among the room's surface sources is copied from there and not
            // read again.
            if (const RoomSurfaceSource* found = FindSource(room.surfaceSources, guid)) {
                source = *found;
                continue;
            }
        }
        const ElementRead read = ReadCache_GetElement(guid, cache);
        // The two kinds fail differently: an unreadable slab ends the whole reading through
        // `stop`, while an unreadable wall is marked in surfaceWalls and the zone goes on without
        // it.
        if (read.errorCode != NoError) {
            if (source.elementType == API_SlabID) {
                report_error("Surface finish", "Cannot read slab; stopped before writing", read.errorCode, guid);
                stop = true;
                return false;
            }
            room.surfaceWalls.Put(guid, true);
            report_error("Wall finish", "Cannot read base wall; wall skipped", read.errorCode, guid);
            continue;
        }
        const API_Element& element = read.element;
        if (source.elementType == API_SlabID) {
            RoomSurfaceSource prepared;
            SlabSource_Read(prepared, element, context.stories, room.slabCandidates);
            source = prepared;
            continue;
        }
        if (IsProfiledWall(element.wall)) {
            // Marked before any check, so the wall stays out of the partition even when its
            // openings or profile are refused. Only this wall is lost then, not the zone.
            room.surfaceWalls.Put(guid, true);
            if (!NoGenericOpenings(guid, "Profile finish", "Cannot read Generic Openings; wall skipped",
                                   "Generic Openings are not supported; wall skipped", cache))
                continue;
            if (!ReadProfileWall(element, context.stories, context.openings, room))
                report_error("Profile finish", "Incomplete raw profile geometry; wall skipped", APIERR_BADPARS, guid);
            continue;
        }
        // Here a failure costs the zone and not just the wall, because this wall's body would
        // enter the partition without its generic openings.
        if (!NoGenericOpenings(guid, "Wall finish", "Cannot read Generic Openings; zone skipped",
                               "Generic Openings are not supported; zone skipped", cache))
            return false;
        const double base = ElevationToAbsolute(element.wall.bottomOffset, element.header.floorInd, context.stories);
        RoomSurfaceSource prepared;
        // Besides the prepared body, the call is handed room.straightWallPieces, which
        // OtdRoom_BuildWallPieces later adds to the walls it searches for opening owners.
        if (!WallSurfaceSource_FromStraightWall(element, base, OpeningsOf(context.openings, guid),
                                                room.straightWallPieces, prepared)) {
            report_error("Wall finish", "Unsupported wall geometry; zone skipped", APIERR_BADPARS, guid);
            return false;
        }
        source = prepared;
    }
    return true;
}

// Completes the candidates with the room's surface sources, leaves out the walls in surfaceWalls
// and partitions the rest over the room's height: level 3.0 and height 2.5 give the range 3.0 to
// 5.5. Read errors are reported, but the room is kept.
void PartitionRoom(const API_Guid& zoneGuid, OtdRoom& room)
{
    for (const RoomSurfaceSource& source : room.surfaceSources)
        if (FindSource(room.candidates.sources, source.elementGuid) == nullptr) room.candidates.sources.Push(source);
    // Filtered into a new array so that room.candidates.sources keeps its full list, which
    // HasComputedSource searches later.
    GS::Array<RoomSurfaceSource> sources;
    for (const RoomSurfaceSource& source : room.candidates.sources)
        if (!room.surfaceWalls.ContainsKey(source.elementGuid)) sources.Push(source);
    room.partition =
        ZoneMemo_Partition(zoneGuid, room.zoneSlab.polygon, room.level, room.level + room.height, sources);
    for (const RoomSurfaceReadError& error : room.partition.readErrors)
        report_error("Surface finish", error.code, error.errorCode, zoneGuid);
}

}  // namespace

// Rooms to drop are gathered in `skipped` and removed after the loop, because deleting from
// context.rooms while walking it would disturb the iteration. A stop returns at once, before any
// room or zone has been removed.
bool RoomSurfaces_ReadWallsAndProfiles(RoomBookContext& context, GS::Array<API_Guid>& zones)
{
    GS::HashTable<API_Guid, bool> skipped;
    for (auto& entry : context.rooms) {
        const API_Guid zoneGuid = entry.key;
        OtdRoom& room = entry.value;
        if (!room.candidates.diagnostics.IsEmpty()) {
            for (const RoomSurfaceCandidateError& diagnostic : room.candidates.diagnostics)
                report_error("Surface finish", diagnostic.code, diagnostic.errorCode, zoneGuid);
            skipped.Put(zoneGuid, true);
            continue;
        }
        bool stop = false;
        if (!ReadRoomSources(context, room, stop)) {
            if (stop) return false;
            skipped.Put(zoneGuid, true);
            continue;
        }
        PartitionRoom(zoneGuid, room);
    }
    // With nothing skipped the result is true even for an empty room table; the test for remaining
    // rooms applies only after a removal.
    if (skipped.IsEmpty()) return true;
    // Runs from the back because Delete shifts the elements behind it. The index is unsigned, so
    // it counts down to 1 and is used as i - 1.
    for (UIndex i = zones.GetSize(); i > 0; --i)
        if (skipped.ContainsKey(zones[i - 1])) zones.Delete(i - 1);
    for (const auto& entry : skipped) context.rooms.Delete(entry.key);
    return !context.rooms.IsEmpty();
}

// Checks its input in stages, sorts the beam's faces by their normals into top, bottom, left and
// right, and lets BeamFace_FinishPieces cut each one to the part and the zone. One face that
// cannot be cut discards the pieces of all faces before it.
void RoomSurface_ReadBeamZones(RoomSurfaceBeamFinish& finish, const RoomSurfaceSource& beam, const Vec2& beamStart,
                               const Vec2& beamEnd, double partStart, double partEnd, double zoneBottom,
                               double zoneTop, GS::Array<RoomSurfaceReadError>& diagnostics,
                               const Geometry::Polygon2D& zone)
{
    // Reset and labelled before any check, so that after a failure the caller can still tell which
    // beam and part the result belongs to.
    finish = RoomSurfaceBeamFinish();
    finish.beamGuid = beam.elementGuid;
    finish.sourceGuid = beam.sourceGuid;
    finish.partStart = partStart;
    finish.partEnd = partEnd;
    const auto fail = [&](const char* code) {
        RoomSurfaceReadError error;
        error.code = code;
        error.errorCode = APIERR_BADPARS;
        diagnostics.Push(error);
        finish.pieces.Clear();
    };
    if (beam.elementType != API_BeamID || (beam.snapshotStatus != 1 && beam.snapshotStatus != 2))
        return fail("beamSourceSnapshot");
    const double dx = beamEnd.x - beamStart.x;
    const double dy = beamEnd.y - beamStart.y;
    const double length = std::hypot(dx, dy);
    // The length is tested for itself as well, since finite but huge coordinates can overflow.
    // Written as !(length > 1e-6), the test also refuses a NaN.
    if (!std::isfinite(beamStart.x) || !std::isfinite(beamStart.y) || !std::isfinite(beamEnd.x) ||
        !std::isfinite(beamEnd.y) || !std::isfinite(length) || !(length > 1e-6))
        return fail("beamAxis");
    BeamAxisFrame frame;
    frame.x0 = beamStart.x;
    frame.y0 = beamStart.y;
    frame.dx = dx / length;
    frame.dy = dy / length;
    frame.length = length;
    // The direction turned a quarter turn anticlockwise, which points to the beam's left:
    // direction (1, 0) gives (0, 1).
    frame.nx = -frame.dy;
    frame.ny = frame.dx;
    if (!std::isfinite(partStart) || !std::isfinite(partEnd) || !std::isfinite(zoneBottom) ||
        !std::isfinite(zoneTop) || partStart > partEnd || zoneBottom > zoneTop)
        return fail("beamInvalidPart");
    // Measured against the beam's length: on a beam 5 long, a part of up to 0.000005 is a point
    // contact. A part without length is therefore accepted, while a zone without height is refused
    // below.
    const bool pointContact = (partEnd - partStart) / length <= 1e-6;
    if (zoneTop - zoneBottom <= 1e-6) return fail("beamEmptyPart");
    // The absolute value lets the outline run either way round. An empty polygon is given area 0
    // and so fails the same test.
    const double zoneArea = Geometry::IsEmpty(zone) ? 0.0 : std::fabs(Geometry::GetArea(zone));
    if (!std::isfinite(zoneArea) || !(zoneArea > 1e-12)) return fail("beamZonePolygon");

    for (const RoomSurfaceBody& body : beam.bodies) {
        for (const RoomSurface& face : body.faces) {
            const Vec3& n = face.normal;
            // A face without a finite normal or without an outline is passed over with no
            // diagnostic, and the remaining faces still count.
            if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) continue;
            if (face.contours.IsEmpty() || face.contours[0].vertices.IsEmpty()) continue;
            double zMin = INFINITY;
            double zMax = -INFINITY;
            for (const RoomSurfaceContour& contour : face.contours) {
                for (const RoomSurfaceVertex& vertex : contour.vertices) {
                    zMin = std::min(zMin, vertex.world.z);
                    zMax = std::max(zMax, vertex.world.z);
                }
            }
            // The heights shared by face and zone: a face from 2.4 to 2.8 in a zone from 0 to 2.5
            // leaves 2.4 to 2.5. Only upright faces are judged by this band, since a level face
            // has no height of its own.
            const double bandBottom = std::max(zoneBottom, zMin);
            const double bandTop = std::min(zoneTop, zMax);
            Int32 kind = 0;
            // The limit allows a tilt of about 0.08 degrees, so the first vertex can stand for the
            // height of the whole face. A face lying on the zone's bottom or top still counts.
            if (std::fabs(n.z) > 0.999999) {
                const double z = face.contours[0].vertices[0].world.z;
                if (z < zoneBottom - 1e-6 || z > zoneTop + 1e-6) continue;
                kind = n.z > 0 ? BeamPiece_Top : BeamPiece_Bottom;
            } else if (std::fabs(n.z) < 1e-6) {
                if (bandTop - bandBottom <= 1e-6) continue;
                if (std::fabs(n.x * frame.dx + n.y * frame.dy) > 1e-6) continue;  // an end face
                // The side is judged by the normal against the frame's left: for a beam running
                // along x, a face looking towards positive y is left, one looking towards negative
                // y is right.
                kind = n.x * frame.nx + n.y * frame.ny > 0 ? BeamPiece_Left : BeamPiece_Right;
            } else {
                // A face that is neither level nor upright matches none of the four kinds and is
                // left out without a diagnostic.
                continue;
            }
            if (!BeamFace_FinishPieces(face, zone, frame, partStart, partEnd, zoneBottom, zoneTop, kind,
                                       pointContact, finish.pieces))
                return fail("beamZoneSection");
        }
    }
}

}  // namespace Roombook
