/*
 * Checks how ZoneMemo_Partition turns the faces of the elements around a zone into pieces of the
 * room's surface, each with its owner, area and a normal that points out of the zone. The helpers
 * build everything by hand: Face makes a flat polygon, Source wraps faces as one element, and Zone
 * is a 4 x 4 square, so the expected areas can be worked out on paper. The tests pass the zone a
 * floor level of 0, mostly a top of 2.7, and a list of sources. Problems don't stop the partition
 * but are gathered as codes, which Codes joins into one text to compare.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "API/ErrorCodes.hpp"
#include "Host.hpp"
#include "HostGeometry.hpp"
#include "roombook/collect/SurfacePieces.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using Roombook::RoomSurface;
using Roombook::RoomSurfaceSource;
using Roombook::Vec3;

// Puts the number, padded with zeros, into the last twelve digits: 7 ends in 000000000007.
// Elements can so be told apart and found again by their small number.
API_Guid Guid(int n)
{
    char text[64];
    std::snprintf(text, sizeof(text), "00000000-0000-4000-8000-%012d", n);
    return APIGuidFromString(text);
}

// World and local coordinates are the same here. The offset makes normal · p + offset zero on the
// plane: for the wall at x = 4 with normal (-1, 0, 0) the product is -4 and the offset 4. It comes
// from the first point alone, so there must be at least one, and moving a later point takes it off
// the plane.
RoomSurface Face(int polygonIndex, const Vec3& normal, std::initializer_list<Vec3> points)
{
    RoomSurface face;
    face.polygonIndex = polygonIndex;
    face.normal = normal;
    Roombook::RoomSurfaceContour contour;
    for (const Vec3& p : points) contour.vertices.Push({p, p});
    face.contours.Push(contour);
    face.offset = -Roombook::Vec3_Dot(normal, *points.begin());
    return face;
}

// The element is its own source and its own snapshot, in a single body. A snapshot status of 1 is
// what the partition accepts; one test sets it to 0 to have the source turned away.
RoomSurfaceSource Source(int element, Int32 type, std::initializer_list<RoomSurface> faces)
{
    RoomSurfaceSource source;
    source.elementGuid = Guid(element);
    source.elementType = type;
    source.sourceGuid = source.elementGuid;
    source.snapshotGuid = source.elementGuid;
    source.snapshotStatus = 1;
    Roombook::RoomSurfaceBody body;
    body.bodyIndex = 1;
    body.faces = faces;
    source.bodies.Push(body);
    return source;
}

// The room-side face of a wall along one edge of the 4 x 4 zone, 3 high; its normal points
// into the room, as a wall's face does.
RoomSurface WallFace(int edge)
{
    // The edges run around the zone: y = 0, x = 4, y = 4, and x = 0 for any other number. The
    // faces are 3 high, more than the 2.7 the tests use, so pieces have to be cut at the top.
    switch (edge) {
        case 0: return Face(1, {0, 1, 0}, {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}});
        case 1: return Face(1, {-1, 0, 0}, {{4, 0, 0}, {4, 4, 0}, {4, 4, 3}, {4, 0, 3}});
        case 2: return Face(1, {0, -1, 0}, {{4, 4, 0}, {0, 4, 0}, {0, 4, 3}, {4, 4, 3}});
        default: return Face(1, {1, 0, 0}, {{0, 4, 0}, {0, 0, 0}, {0, 0, 3}, {0, 4, 3}});
    }
}

Geometry::Polygon2D Zone()
{
    Geometry::Polygon2D zone;
    zone.contours.Push({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {}});
    return zone;
}

// Each code is followed by a blank, the last one too, which is why the expected texts end in one.
// No errors give an empty text. It also checks that every recorded error carries the same error
// number.
std::string Codes(const Roombook::ZoneMemoPartition& partition)
{
    std::string codes;
    for (const Roombook::RoomSurfaceReadError& error : partition.readErrors) {
        codes += error.code.ToUtf8() + " ";
        EXPECT_EQ(error.errorCode, APIERR_BADPARS);
    }
    return codes;
}

class ZoneMemoPartitionTest : public ::testing::Test {
protected:
    // A failure that a test ordered but didn't use up would otherwise strike in the next test.
    void TearDown() override { Host::ClearGeometryFailure(); }
};

TEST_F(ZoneMemoPartitionTest, FourWallsGiveOnePiecePerFaceAsHighAsTheZone)
{
    GS::Array<RoomSurfaceSource> sources;
    // The walls are numbered 1 to 4 after their edges, so a piece's owner tells which edge it lies
    // on.
    for (int edge = 0; edge < 4; ++edge) sources.Push(Source(edge + 1, 1, {WallFace(edge)}));
    const Roombook::ZoneMemoPartition partition = Roombook::ZoneMemo_Partition(Guid(99), Zone(), 0, 2.7, sources);
    EXPECT_TRUE(partition.ok) << Codes(partition);
    ASSERT_EQ(partition.pieces.GetSize(), 4u);
    for (const Roombook::RoomSurfacePiece& piece : partition.pieces) {
        EXPECT_EQ(piece.ownerKind, Roombook::SurfacePiece_OneElement);
        EXPECT_EQ(piece.ownerType, 1);
        // The face is 4 x 3, but the piece ends at the zone's top: 4 x 2.7 = 10.8.
        EXPECT_NEAR(piece.area, 4 * 2.7, 1e-9);
        EXPECT_TRUE(Roombook::RoomSurfacePiece_IsValid(piece));
        double top = 0.0;
        for (const Vec3& p : piece.contours[0].points) top = std::max(top, p.z);
        EXPECT_NEAR(top, 2.7, 1e-9);
        ASSERT_EQ(piece.sourceFaces.GetSize(), 1u);
        // From the zone into the wall: against the wall face's own normal.
        for (int edge = 0; edge < 4; ++edge) {
            // The wall is looked up by its owner id, so this check doesn't depend on the order of
            // the pieces. The one after the loop does: it takes the first piece to be the first
            // wall's.
            if (piece.ownerGuid != Guid(edge + 1)) continue;
            const Vec3 expected = WallFace(edge).normal;
            EXPECT_NEAR(piece.normal.x, -expected.x, 1e-12) << edge;
            EXPECT_NEAR(piece.normal.y, -expected.y, 1e-12) << edge;
        }
    }
    EXPECT_NEAR(partition.pieces[0].normal.y, -1.0, 1e-12);  // the wall along y = 0 lies at -y
}

TEST_F(ZoneMemoPartitionTest, CoplanarFacesOfTwoWallsShareTheirCells)
{
    // Two walls in the plane y = 0: one over x 0..3, one over x 2..4.
    GS::Array<RoomSurfaceSource> sources;
    // The overlap splits the plane into three cells: x 0..2 for the first wall, 2..3 for both and
    // 3..4 for the second.
    sources.Push(Source(1, 1, {Face(1, {0, 1, 0}, {{0, 0, 0}, {3, 0, 0}, {3, 0, 3}, {0, 0, 3}})}));
    sources.Push(Source(2, 1, {Face(1, {0, 1, 0}, {{2, 0, 0}, {4, 0, 0}, {4, 0, 3}, {2, 0, 3}})}));
    const Roombook::ZoneMemoPartition partition = Roombook::ZoneMemo_Partition(Guid(99), Zone(), 0, 2.7, sources);
    EXPECT_TRUE(partition.ok) << Codes(partition);
    ASSERT_EQ(partition.pieces.GetSize(), 3u);
    double shared = 0.0;
    int several = 0;
    for (const Roombook::RoomSurfacePiece& piece : partition.pieces) {
        if (piece.ownerKind != Roombook::SurfacePiece_SeveralElements) continue;
        ++several;
        shared = piece.area;
        EXPECT_EQ(piece.sourceFaces.GetSize(), 2u);
        // A piece with two elements behind it has no single owner, so its owner id is the null one
        // and the elements are found through its source faces.
        EXPECT_EQ(piece.ownerGuid, APINULLGuid);
    }
    EXPECT_EQ(several, 1);
    EXPECT_NEAR(shared, 1 * 2.7, 1e-9);
}

TEST_F(ZoneMemoPartitionTest, SlabFacesAtTheFloorLevelGiveFloorPieces)
{
    // The slab reaches 1 m past the zone on every side, yet the piece is cut to the zone: 4 x 4 =
    // 16.
    const RoomSurface top = Face(2, {0, 0, 1}, {{-1, -1, 0}, {5, -1, 0}, {5, 5, 0}, {-1, 5, 0}});
    // The same slab 1 cm higher is no longer at the floor level. It gives no piece, and that isn't
    // an error.
    const RoomSurface raised = Face(2, {0, 0, 1}, {{-1, -1, 0.01}, {5, -1, 0.01}, {5, 5, 0.01}, {-1, 5, 0.01}});
    Roombook::ZoneMemoPartition partition =
        Roombook::ZoneMemo_Partition(Guid(99), Zone(), 0, 2.7, {Source(1, 8, {top})});
    ASSERT_EQ(partition.pieces.GetSize(), 1u);
    // The slab's top looks up into the room, but the piece's normal goes from the zone into the
    // slab, so it is turned downwards.
    EXPECT_EQ(partition.pieces[0].normal, (Vec3{0, 0, -1}));
    EXPECT_NEAR(partition.pieces[0].area, 16, 1e-9);
    EXPECT_TRUE(Roombook::RoomSurfacePiece_IsValid(partition.pieces[0]));
    partition = Roombook::ZoneMemo_Partition(Guid(99), Zone(), 0, 2.7, {Source(1, 8, {raised})});
    EXPECT_TRUE(partition.pieces.IsEmpty());
    EXPECT_TRUE(partition.ok);
}

TEST_F(ZoneMemoPartitionTest, FacesWhereElementsTouchAreNoSurfaceOfTheRoom)
{
    // Over x 1..2, y 1..2 of the 4 x 4 zone: a column's foot on the floor and its head under the
    // ceiling, facing away from the room.
    const RoomSurface foot = Face(3, {0, 0, -1}, {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}});
    const RoomSurface head = Face(4, {0, 0, 1}, {{1, 1, 2.7}, {2, 1, 2.7}, {2, 2, 2.7}, {1, 2, 2.7}});
    const RoomSurface slabTop = Face(2, {0, 0, 1}, {{-1, -1, 0}, {5, -1, 0}, {5, 5, 0}, {-1, 5, 0}});
    const RoomSurface slabBottom = Face(5, {0, 0, -1}, {{-1, -1, 2.7}, {-1, 5, 2.7}, {5, 5, 2.7}, {5, -1, 2.7}});
    // Two walls in the plane y = 0 over x 2..3 looking at each other; and one wall's two faces.
    const RoomSurface front = Face(1, {0, 1, 0}, {{0, 0, 0}, {3, 0, 0}, {3, 0, 3}, {0, 0, 3}});
    const RoomSurface back = Face(6, {0, -1, 0}, {{4, 0, 0}, {2, 0, 0}, {2, 0, 3}, {4, 0, 3}});
    // The column takes its 1 x 1 out of the floor and the ceiling, so 15 of 16 remain on each. The
    // front wall keeps all of x 0..3, overlap included, while the other wall's 3..4 faces away and
    // gives nothing. The same two faces within one wall give the same area but are recorded as a
    // conflict.
    const struct {
        const char* what;
        GS::Array<RoomSurfaceSource> sources;
        double area;  // of all pieces
        const char* codes;
    } cases[] = {
        {"a column without slabs", {Source(1, 2, {foot, head})}, 0.0, ""},
        {"a column between slabs", {Source(1, 2, {foot, head}), Source(2, 8, {slabTop, slabBottom})}, 2 * 15.0, ""},
        {"walls touching in a plane", {Source(1, 1, {front}), Source(2, 1, {back})}, 3 * 2.7, ""},
        {"one wall's faces back to back", {Source(1, 1, {front, back})}, 3 * 2.7,
         "PartitionMemoContactNormalConflict "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Roombook::ZoneMemoPartition partition =
            Roombook::ZoneMemo_Partition(Guid(99), Zone(), 0, 2.7, c.sources);
        EXPECT_EQ(Codes(partition), c.codes);
        double area = 0.0;
        for (const Roombook::RoomSurfacePiece& piece : partition.pieces) {
            EXPECT_EQ(piece.ownerKind, Roombook::SurfacePiece_OneElement);
            // Type 2 is the column's in these cases: it cuts the slabs but owns no piece itself.
            EXPECT_NE(piece.ownerType, 2);
            area += piece.area;
        }
        EXPECT_NEAR(area, c.area, 1e-9);
    }
}

TEST_F(ZoneMemoPartitionTest, ProblemsAreRecordedAndCostOnlyWhatTheyConcern)
{
    // Element and polygon number are those of the first wall's face, while one upper corner lies
    // lower. The corner stays in the plane y = 0, so the face is flat and only the mismatch can be
    // reported.
    RoomSurface moved = WallFace(0);
    moved.contours[0].vertices[2].world.z = 2.9;  // same identity, other geometry
    moved.contours[0].vertices[2].local.z = 2.9;
    RoomSurfaceSource unprepared = Source(7, 1, {WallFace(1)});
    unprepared.snapshotStatus = 0;
    // One corner is pushed 1 cm out of the plane y = 4, while the normal and offset still describe
    // the old plane.
    RoomSurface warped = WallFace(2);
    warped.contours[0].vertices[2].world.y += 0.01;
    // An exact repeat counts once and isn't an error. Two shapes under one identity drop that face
    // altogether, as neither can be preferred, and the other wall still gives its piece. A band
    // only 1e-7 high is refused as a whole.
    const struct {
        const char* what;
        GS::Array<RoomSurfaceSource> sources;
        double top;
        const char* codes;
        size_t pieces;
    } cases[] = {
        {"the same face twice", {Source(1, 1, {WallFace(0), WallFace(0)})}, 2.7, "", 1},
        {"one identity, two shapes", {Source(1, 1, {WallFace(0), moved}), Source(2, 1, {WallFace(1)})}, 2.7,
         "PartitionConflictingSourceFace ", 1},
        {"a source without its snapshot", {unprepared, Source(2, 1, {WallFace(1)})}, 2.7, "PartitionSourceSnapshot ", 1},
        {"a face off its plane", {Source(3, 1, {warped})}, 2.7, "PartitionInvalidSourcePlane ", 0},
        {"a band of 1e-7", {Source(1, 1, {WallFace(0)})}, 1e-7, "PartitionZoneMemo ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Roombook::ZoneMemoPartition partition = Roombook::ZoneMemo_Partition(Guid(99), Zone(), 0, c.top, c.sources);
        EXPECT_EQ(Codes(partition), c.codes);
        EXPECT_EQ(partition.pieces.GetSize(), c.pieces);
        // The partition is ok exactly when no error was recorded; pieces may well exist when it
        // isn't.
        EXPECT_EQ(partition.ok, std::string(c.codes).empty());
    }

    // A failing geometry operation drops the group it happened in; the next group is made.
    Host::FailNextGeometryOperation();
    // The walls lie in different planes and so in different groups, which is why one piece is
    // left.
    const Roombook::ZoneMemoPartition partition = Roombook::ZoneMemo_Partition(
        Guid(99), Zone(), 0, 2.7, {Source(1, 1, {WallFace(0)}), Source(2, 1, {WallFace(1)})});
    EXPECT_EQ(Codes(partition), "PartitionMemoGeometryException ");
    EXPECT_EQ(partition.pieces.GetSize(), 1u);
}

}  // namespace
