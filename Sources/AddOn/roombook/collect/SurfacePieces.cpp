/*
 * Splits the faces of the elements around a room into flat pieces within the zone, each listing
 * the faces that cover it. Usable faces are collected, sorted and freed of duplicates; then each
 * face not yet used opens a group with the others in its plane, and their parts inside the zone
 * are cut against one another into cells. A cell that is kept becomes a 3D piece with an owner and
 * a normal. The `used` marks are shared by the groups, so a face joins one at most. Errors in
 * faces or groups do not stop the rest, but leave `ok` false.
 */
#include "roombook/collect/SurfacePieces.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "GS/Exception.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/collect/RoomSurfaces.hpp"
#include "roombook/records/FaceClipping.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace Roombook {

const char* const PartitionZoneMemo = "PartitionZoneMemo";
const char* const PartitionSourceSnapshot = "PartitionSourceSnapshot";
const char* const PartitionInvalidSourcePlane = "PartitionInvalidSourcePlane";
const char* const PartitionConflictingSourceFace = "PartitionConflictingSourceFace";
const char* const PartitionMemoSourceClip = "PartitionMemoSourceClip";
const char* const PartitionMemoGeometryException = "PartitionMemoGeometryException";
const char* const PartitionMemoCoverage = "PartitionMemoCoverage";
const char* const PartitionMemoContactNormalConflict = "PartitionMemoContactNormalConflict";

namespace {

constexpr double Tiny = 1e-6;
// The least cosine between two normals of one group, an angle of about 0.08 degrees.
constexpr double SamePlane = 0.999999;

void AddError(ZoneMemoPartition& result, const char* code) { RoomSurfaceReadErrors_AddBadParameter(result.readErrors, code); }

std::string GuidText(const API_Guid& guid) { return APIGuidToString(guid).ToUtf8(); }

Vec3 Negated(const Vec3& v) { return {-v.x, -v.y, -v.z}; }

// The part of one face inside the zone, in the plane coordinates of the group's frame; `entry` is
// the face's index in the sorted entries.
struct Clip {
    UInt32 entry = 0;
    Geometry::MultiPolygon2D polygons;
};

enum class Level { Wall, Floor, Ceiling };

// A floor is seen from above and a ceiling from below: an element's face at the floor level that
// looks down (a column's foot) or at the ceiling level that looks up (a beam's top) rests on
// something, alone or against the slab's face, and is no surface of the room.
bool FacesTheRoom(const PartitionCell& cell, const GS::Array<SourceFaceEntry>& entries, Level level)
{
    for (const UInt32 index : cell.faces) {
        const double z = entries[index].surface->normal.z;
        // One face looking the wrong way is enough to reject the cell. The negated tests also
        // reject a z of 0 or NaN, while a cell without faces passes.
        if (level == Level::Floor ? !(z > 0.0) : !(z < 0.0)) return false;
    }
    return true;
}

// The pieces of one group, or false with the group's error recorded.
bool PartitionGroup(const GS::Array<SourceFaceEntry>& entries, UInt32 seed, std::vector<char>& used,
                    const SurfaceFrame& frame, Level level, const Geometry::Polygon2D& zone, double zoneBottom,
                    double zoneTop, ZoneMemoPartition& result, GS::Array<RoomSurfacePiece>& pieces)
{
    GS::Array<Clip> clips;
    Geometry::MultiPolygon2D region;
    // Starting at the seed is enough, because the caller goes through the entries in order and
    // earlier ones have had their turn.
    for (UInt32 i = seed; i < entries.GetSize(); ++i) {
        if (used[i]) continue;
        SurfaceFrame own;
        if (!SurfaceFace_BuildFittedFrame(own, *entries[i].surface)) continue;
        // The absolute value lets faces looking in opposite directions into one group, so that
        // places where two elements touch are found.
        if (!(std::fabs(Vec3_Dot(frame.normal, own.normal)) >= SamePlane)) continue;
        // Tested both ways because a small face may lie within tolerance of a large face's plane,
        // while the large one strays far from the small one's plane when that is extended.
        if (!RoomSurface_LiesInFrame(*entries[i].surface, frame) ||
            !RoomSurface_LiesInFrame(*entries[seed].surface, own))
            continue;
        // Marked before clipping, so a face whose clipping fails is reported once and does not
        // open a group of its own later.
        used[i] = true;
        Clip clip{i, {}};
        if (!RoomSurface_ClipToZone(*entries[i].surface, zone, frame, zoneBottom, zoneTop, clip.polygons)) {
            AddError(result, PartitionMemoSourceClip);
            continue;
        }
        for (const Geometry::Polygon2D& polygon : clip.polygons) region.Push(polygon);
        clips.Push(clip);
    }
    // The union of the clipped parts is the starting region, a set of cells that no face covers
    // yet.
    region = Geometry::Unify(region);
    GS::Array<PartitionCell> cells;
    PartitionCells_Append(region, {}, cells);
    // Each face splits every cell into the part outside it, which keeps its list, and the part
    // inside, which gains the face. With A over 0..3 and B over 2..5 of a strip, A gives 3..5
    // without faces and 0..3 with A; B then gives 3..5 with B, 0..2 with A and 2..3 with both. The
    // lists stay in entry order.
    for (const Clip& clip : clips) {
        GS::Array<PartitionCell> refined;
        for (const PartitionCell& cell : cells) {
            PartitionCells_Append(Geometry::Subtract({cell.polygon}, clip.polygons), cell.faces, refined);
            GS::Array<UInt32> covered = cell.faces;
            covered.Push(clip.entry);
            PartitionCells_Append(Geometry::Intersect({cell.polygon}, clip.polygons), covered, refined);
        }
        cells = refined;
    }
    Geometry::MultiPolygon2D all;
    for (const PartitionCell& cell : cells) all.Push(cell.polygon);
    const Geometry::MultiPolygon2D covered = Geometry::Unify(all);
    // The cells must add up to the region again, with neither loss nor excess. The allowance grows
    // slowly with size: for an area of 20 it is (1 + 1) * 1e-6. Beyond it the group yields no
    // pieces.
    const double tolerance = (Geometry::GetArea(region) * 0.05 + 1.0) * 1e-6;
    if (Geometry::GetArea(Geometry::Subtract(region, covered)) > tolerance ||
        Geometry::GetArea(Geometry::Subtract(covered, region)) > tolerance) {
        AddError(result, PartitionMemoCoverage);
        return false;
    }
    const RoomSurface& groupFace = *entries[seed].surface;
    for (const PartitionCell& cell : cells) {
        RoomSurfacePiece piece;
        // The normal and offset set by this call are those of the group's face; both are replaced
        // below.
        RoomSurfacePiece_FromCell(piece, cell, frame, groupFace, entries);
        piece.normal = Negated(frame.normal);
        // Level pieces get an exact vertical normal in place of the fitted one, which may be
        // slightly off.
        if (level == Level::Floor) piece.normal = {0.0, 0.0, -1.0};
        if (level == Level::Ceiling) piece.normal = {0.0, 0.0, 1.0};
        if (level != Level::Wall && !FacesTheRoom(cell, entries, level)) continue;
        if (level == Level::Wall) {
            // A piece faces into its element: every covering face must look the same way.
            int sign = 0;
            bool conflict = false;
            for (const UInt32 index : cell.faces) {
                const int s = Vec3_Dot(frame.normal, entries[index].surface->normal) > 0.0 ? 1 : -1;
                conflict = conflict || (sign != 0 && s != sign);
                sign = s;
            }
            // Faces of several elements looking at each other are where those elements touch:
            // no surface of the room.
            if (conflict && piece.ownerKind != SurfacePiece_OneElement) continue;
            // Faces of one element that look both ways at the same spot leave no side for the
            // piece to face. Only this cell is dropped; the others of the group go on.
            if (conflict) {
                AddError(result, PartitionMemoContactNormalConflict);
                continue;
            }
            if (piece.ownerKind == SurfacePiece_OneElement && sign < 0) piece.normal = frame.normal;
        }
        // Computed after the normal is final, so that normal · p + offset is 0 on the plane. With
        // the normal (0, 0, -1) and an origin at height 3 the offset is 3.
        piece.offset = -Vec3_Dot(piece.normal, frame.origin);
        pieces.Push(piece);
    }
    return true;
}

}  // namespace

// Gives an order that does not depend on how the sources were delivered. It has to compare the
// same fields as SourceFace_SameKey, otherwise entries with equal keys might not end up side by
// side and duplicates would be missed.
bool SourceFace_Less(const SourceFaceEntry& a, const SourceFaceEntry& b)
{
    const RoomSurfaceSourceFace& x = a.face;
    const RoomSurfaceSourceFace& y = b.face;
    if (a.elementText != b.elementText) return a.elementText < b.elementText;
    if (x.elementType != y.elementType) return x.elementType < y.elementType;
    if (a.sourceText != b.sourceText) return a.sourceText < b.sourceText;
    if (x.analytic != y.analytic) return x.analytic < y.analytic;
    if (x.id != y.id) return x.id < y.id;
    if (x.tag != y.tag) return x.tag < y.tag;
    if (x.bodyIndex != y.bodyIndex) return x.bodyIndex < y.bodyIndex;
    return x.polygonIndex < y.polygonIndex;
}

// The polygon attribute is left out of the key, as it is out of the sort order.
bool SourceFace_SameKey(const SourceFaceEntry& a, const SourceFaceEntry& b)
{
    const RoomSurfaceSourceFace& x = a.face;
    const RoomSurfaceSourceFace& y = b.face;
    return x.elementGuid == y.elementGuid && x.elementType == y.elementType && x.sourceGuid == y.sourceGuid &&
           x.bodyIndex == y.bodyIndex && x.polygonIndex == y.polygonIndex && x.analytic == y.analytic &&
           x.id == y.id && x.tag == y.tag;
}

void SourceFaces_Collect(GS::Array<SourceFaceEntry>& entries, const GS::Array<RoomSurfaceSource>& sources,
                         ZoneMemoPartition& result)
{
    GS::Array<SourceFaceEntry> all;
    for (const RoomSurfaceSource& source : sources) {
        // A source is used only if its snapshot belongs to that very source and has status 1 or 2;
        // otherwise all its faces are left out and one error is recorded.
        if (source.elementGuid == APINULLGuid || source.sourceGuid == APINULLGuid ||
            source.snapshotGuid != source.sourceGuid || (source.snapshotStatus != 1 && source.snapshotStatus != 2)) {
            AddError(result, PartitionSourceSnapshot);
            continue;
        }
        for (const RoomSurfaceBody& body : source.bodies) {
            for (const RoomSurface& surface : body.faces) {
                SurfaceFrame frame;
                // A face must lie in the plane fitted to its own points, since all later cutting
                // takes place in plane coordinates.
                if (!SurfaceFace_BuildFittedFrame(frame, surface) || !RoomSurface_LiesInFrame(surface, frame)) {
                    AddError(result, PartitionInvalidSourcePlane);
                    continue;
                }
                SourceFaceEntry entry;
                entry.face = {source.elementGuid, source.elementType, source.sourceGuid,   body.bodyIndex,
                              surface.polygonIndex, surface.polygonAttribute, surface.analytic, surface.id,
                              surface.tag};
                // Points into `sources`, which must therefore stay alive and unchanged as long as
                // the entries are used.
                entry.surface = &surface;
                entry.elementText = GuidText(source.elementGuid);
                entry.sourceText = GuidText(source.sourceGuid);
                all.Push(entry);
            }
        }
    }
    // The stable sort keeps faces with equal keys in the order they came in, so the first one
    // delivered stands for its duplicates.
    std::stable_sort(all.begin(), all.end(), SourceFace_Less);
    for (UIndex first = 0; first < all.GetSize();) {
        UIndex end = first + 1;
        bool same = true;
        // Walks over one run of equal keys, comparing each surface with the first. Identical
        // copies shrink to one entry; if even one differs, the whole run is left out with a single
        // error, as nothing tells which is right.
        for (; end < all.GetSize() && SourceFace_SameKey(all[first], all[end]); ++end)
            same = same && RoomSurface_Equals(*all[first].surface, *all[end].surface);
        if (same)
            entries.Push(all[first]);
        else
            AddError(result, PartitionConflictingSourceFace);
        first = end;
    }
}

void PartitionCells_Append(const Geometry::MultiPolygon2D& polygons, const GS::Array<UInt32>& faces,
                           GS::Array<PartitionCell>& cells)
{
    for (const Geometry::Polygon2D& polygon : polygons)
        if (Geometry::GetArea(polygon) > 0.0) cells.Push({polygon, faces});
}

void RoomSurfacePiece_FromCell(RoomSurfacePiece& piece, const PartitionCell& cell, const SurfaceFrame& frame,
                               const RoomSurface& groupFace, const GS::Array<SourceFaceEntry>& entries)
{
    piece = RoomSurfacePiece();
    // Holds for a cell without faces; the loop below changes it as soon as there is one.
    piece.ownerKind = SurfacePiece_NoSourceFace;
    piece.normal = groupFace.normal;
    piece.offset = groupFace.offset;
    piece.area = Geometry::GetArea(cell.polygon);
    for (const UInt32 index : cell.faces) {
        const RoomSurfaceSourceFace& face = entries[index].face;
        // The first face makes its element the owner. A face of another element or type turns the
        // piece into a shared one without an owner, and no later face can undo that. The faces are
        // all listed either way.
        if (piece.sourceFaces.IsEmpty()) {
            piece.ownerKind = SurfacePiece_OneElement;
            piece.ownerGuid = face.elementGuid;
            piece.ownerType = face.elementType;
        } else if (piece.ownerKind == SurfacePiece_OneElement &&
                   (face.elementGuid != piece.ownerGuid || face.elementType != piece.ownerType)) {
            piece.ownerKind = SurfacePiece_SeveralElements;
            piece.ownerGuid = APINULLGuid;
            piece.ownerType = 0;
        }
        piece.sourceFaces.Push(face);
    }
    for (UIndex c = 0; c < cell.polygon.contours.GetSize(); ++c) {
        RoomSurfacePieceContour contour;
        contour.hole = c > 0;
        // Leaves the plane coordinates: origin + x * u + y * v gives the point in space.
        for (const Geometry::Point2D& p : cell.polygon.contours[c].vertices)
            contour.points.Push({frame.origin.x + p.x * frame.u.x + p.y * frame.v.x,
                                 frame.origin.y + p.x * frame.u.y + p.y * frame.v.y,
                                 frame.origin.z + p.x * frame.u.z + p.y * frame.v.z});
        piece.contours.Push(contour);
    }
}

ZoneMemoPartition ZoneMemo_Partition(const API_Guid& zoneGuid, const Geometry::Polygon2D& zone, double zoneBottom,
                                     double zoneTop, const GS::Array<RoomSurfaceSource>& sources)
{
    ZoneMemoPartition result;
    result.zoneGuid = zoneGuid;
    const double zoneArea = Geometry::GetArea(zone);
    // Without a usable zone there is nothing to clip against, so this is the one error that ends
    // the work at once. A height of Tiny or less counts as no room.
    if (zoneGuid == APINULLGuid || Geometry::IsEmpty(zone) || !std::isfinite(zoneArea) || zoneArea <= Tiny ||
        !std::isfinite(zoneBottom) || !std::isfinite(zoneTop) || zoneTop - zoneBottom <= Tiny) {
        AddError(result, PartitionZoneMemo);
        result.ok = false;
        return result;
    }
    GS::Array<SourceFaceEntry> entries;
    SourceFaces_Collect(entries, sources, result);
    std::vector<char> used(entries.GetSize(), 0);
    for (UInt32 e = 0; e < entries.GetSize(); ++e) {
        if (used[e]) continue;
        const RoomSurface& face = *entries[e].surface;
        SurfaceFrame frame;
        if (!SurfaceFace_BuildFittedFrame(frame, face)) {
            used[e] = true;
            continue;
        }
        // Turns the fitted frame to the side the face looks to. Reversing v together with the
        // normal keeps the frame's handedness, and u and the origin stay as they are.
        if (Vec3_Dot(frame.normal, face.normal) < 0.0) {
            frame.normal = Negated(frame.normal);
            frame.v = Negated(frame.v);
        }
        Level level = Level::Wall;
        // Only horizontal planes are sorted by height; inclined ones count as walls. In a zone
        // from 0 to 3 a horizontal face at 0.9 is neither floor nor ceiling and is passed over
        // without an error.
        if (std::hypot(frame.normal.x, frame.normal.y) <= Tiny) {
            if (std::fabs(frame.origin.z - zoneBottom) <= Tiny) {
                level = Level::Floor;
            } else if (std::fabs(frame.origin.z - zoneTop) <= Tiny) {
                level = Level::Ceiling;
            } else {
                used[e] = true;
                continue;
            }
        }
        // Collected apart from the result, so that a group that fails or throws halfway adds none
        // of its pieces.
        GS::Array<RoomSurfacePiece> pieces;
        try {
            if (!PartitionGroup(entries, e, used, frame, level, zone, zoneBottom, zoneTop, result, pieces)) continue;
        } catch (const GS::GSException&) {
            AddError(result, PartitionMemoGeometryException);
            continue;
        }
        for (const RoomSurfacePiece& piece : pieces) result.pieces.Push(piece);
    }
    // Pieces found in spite of errors are still returned, so a caller has to look at `ok` to know
    // whether the set is complete.
    result.ok = result.readErrors.IsEmpty();
    return result;
}

// Checks that the normal has unit length, the area is above 1e-6 and every point lies on the
// plane. Hole flags and the match between area and contours are not looked at here. The negated
// comparisons make NaN fail.
bool RoomSurfacePiece_IsValid(const RoomSurfacePiece& piece)
{
    if (!Vec3_IsFinite(piece.normal) || !(std::fabs(Vec3_Length(piece.normal) - 1.0) <= 1e-6)) return false;
    if (!std::isfinite(piece.offset) || !std::isfinite(piece.area) || !(piece.area > 1e-6)) return false;
    if (piece.contours.IsEmpty()) return false;
    for (const RoomSurfacePieceContour& contour : piece.contours) {
        if (contour.points.GetSize() < 3) return false;
        for (const Vec3& p : contour.points)
            if (!Vec3_IsFinite(p) || !(std::fabs(Vec3_Dot(piece.normal, p) + piece.offset) <= 1e-6)) return false;
    }
    return true;
}

}  // namespace Roombook
