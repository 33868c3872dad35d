// The checks that a room's floor still rests on the mesh faces and slab pieces its trace names.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "FloorFaces.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/collect/FloorProvenance.hpp"
#include "roombook/collect/MeshFloorDomains.hpp"

namespace {

using namespace FloorFaces;

// A room on one mesh: a flat top at -0.1 over the region and, for code 1, the body's bottom.
struct MeshRoom {
    OtdRoom room;
    // Its shares name floor pieces by their index in room.slabs, so reordering or removing slabs
    // breaks the link between the two.
    FloorDomainTrace trace;
};

// Resolves the region 0..4 x 0..3 at level 0, which fills the room's slabs and the trace in one
// call. A failed resolution is reported with EXPECT because ASSERT cannot be used in a function
// that returns a value.
MeshRoom ResolvedRoom(const MeshFloorSource& mesh, const GS::Array<OtdSlab>& slabs = {})
{
    MeshRoom m;
    m.room.level = 0.0;
    m.room.meshFloorSources = {mesh};
    Geometry::MultiPolygon2D covered;
    EXPECT_TRUE(MeshFloor_ResolveDomainsTraced({Rect(0, 0, 4, 3)}, 0.0, StoryIndex, m.room.meshFloorSources, slabs,
                                               m.room.slabs, covered, &m.trace));
    return m;
}

// Face 0 is the top at -0.1 and face 1 the bottom at -1.0. The change cases address the faces by
// these positions, so their order matters.
MeshFloorSource TopAndBottom(bool codeOne)
{
    return Mesh(MeshA, {Up(0, 0, 4, 3, -0.1, -0.1, 1), Down(0, 0, 4, 3, -1.0, 2)}, codeOne);
}

// The three guids agree and the type is 8, as SlabFloor_AddFiniteSupport requires. The rejection
// cases further down break these conditions in turn.
RoomSurfaceSource SlabSource(const API_Guid& guid = SlabS)
{
    RoomSurfaceSource source;
    source.elementGuid = guid;
    source.elementType = 8;
    source.sourceGuid = guid;
    source.snapshotGuid = guid;
    source.snapshotStatus = 1;
    source.preparationMode = 1;
    return source;
}

TEST(MeshFloorProvenance, ResolvedFloorPassesBothChecks)
{
    for (const bool codeOne : {false, true}) {
        const MeshRoom m = ResolvedRoom(TopAndBottom(codeOne));
        ASSERT_EQ(m.room.slabs.GetSize(), 1u);
        EXPECT_EQ(m.trace.meshSupports.GetSize(), 1u);
        EXPECT_TRUE(MeshFloor_CheckProvenance(m.room, m.trace)) << codeOne;
        EXPECT_TRUE(MeshFloor_CheckFinalDomains(m.room, m.trace)) << codeOne;
    }
    // No supports: nothing to prove.
    EXPECT_TRUE(MeshFloor_CheckProvenance(OtdRoom(), FloorDomainTrace()));
}

// The trace is taken from an intact mesh, then either the room or the trace is altered. The check
// must notice that the two no longer agree, whichever side was changed.
TEST(MeshFloorProvenance, ChangedSourcesFailTheProvenanceCheck)
{
    struct Case {
        const char* name;
        bool codeOne;
        std::function<void(OtdRoom&, FloorDomainTrace&)> change;
    };
    // Duplicates fail just as missing entries do: a support has to lead to one face in one body of
    // one mesh, and a second identical entry makes that ambiguous. The cases with codeOne set also
    // depend on the bottom face, which the others do not touch.
    const Case cases[] = {
        {"face re-read with another attribute", false,
         [](OtdRoom& r, FloorDomainTrace&) { r.meshFloorSources[0].bodies[0].faces[0].polygonAttribute = 5; }},
        {"face re-read facing down", false,
         [](OtdRoom& r, FloorDomainTrace&) {
             RoomSurface& face = r.meshFloorSources[0].bodies[0].faces[0];
             // Reversing the normal and the offset together keeps the same flat plane and turns
             // only its facing, so the failure comes from the direction and not from the height.
             face.normal.z = -face.normal.z;
             face.offset = -face.offset;
         }},
        {"face re-read smaller", false,
         [](OtdRoom& r, FloorDomainTrace&) {
             // The face now ends at x = 3, while the traced support still reaches x = 4.
             r.meshFloorSources[0].bodies[0].faces[0] = Up(0, 0, 3, 3, -0.1, -0.1, 1);
         }},
        {"face re-read higher", false,
         [](OtdRoom& r, FloorDomainTrace&) {
             // The outline stays the same; only the height moves, from -0.1 to -0.05.
             r.meshFloorSources[0].bodies[0].faces[0] = Up(0, 0, 4, 3, -0.05, -0.05, 1);
         }},
        {"face computed", false,
         [](OtdRoom& r, FloorDomainTrace&) { r.meshFloorSources[0].bodies[0].faces[0].analytic = 1; }},
        {"face gone", false,
         [](OtdRoom& r, FloorDomainTrace&) { r.meshFloorSources[0].bodies[0].faces.Delete(0); }},
        {"face listed twice", false,
         [](OtdRoom& r, FloorDomainTrace&) {
             r.meshFloorSources[0].bodies[0].faces.Push(r.meshFloorSources[0].bodies[0].faces[0]);
         }},
        {"body listed twice", false,
         [](OtdRoom& r, FloorDomainTrace&) { r.meshFloorSources[0].bodies.Push(r.meshFloorSources[0].bodies[0]); }},
        {"mesh listed twice", false,
         [](OtdRoom& r, FloorDomainTrace&) { r.meshFloorSources.Push(r.meshFloorSources[0]); }},
        {"mesh gone", false, [](OtdRoom& r, FloorDomainTrace&) { r.meshFloorSources.Clear(); }},
        {"snapshot with read errors", false,
         [](OtdRoom& r, FloorDomainTrace&) { r.meshFloorSources[0].snapshotStatus = 3; }},
        {"support of another source guid", false,
         [](OtdRoom&, FloorDomainTrace& t) { t.meshSupports[0].sourceGuid = MeshB; }},
        {"support of another type", false, [](OtdRoom&, FloorDomainTrace& t) { t.meshSupports[0].sourceType = 8; }},
        {"support without a polygon index", false,
         [](OtdRoom&, FloorDomainTrace& t) { t.meshSupports[0].polygonIndex = 0; }},
        {"support polygon grown", false,
         [](OtdRoom&, FloorDomainTrace& t) { t.meshSupports[0].supportPolygon = {Rect(0, 0, 5, 3)}; }},
        {"room floor below the body's bottom", true, [](OtdRoom& r, FloorDomainTrace&) { r.level = -2.0; }},
        {"bottom gone", true,
         [](OtdRoom& r, FloorDomainTrace&) { r.meshFloorSources[0].bodies[0].faces.Delete(1); }},
    };
    for (const Case& c : cases) {
        // A newly resolved room for each case keeps one change from carrying over into the next.
        MeshRoom m = ResolvedRoom(TopAndBottom(c.codeOne));
        c.change(m.room, m.trace);
        EXPECT_FALSE(MeshFloor_CheckProvenance(m.room, m.trace)) << c.name;
    }
}

// Pieces from slabs and zones need no share in the trace, so they pass with an empty one. A mesh
// piece without a share has nothing to prove where it came from and fails.
TEST(MeshFloorFinalDomains, EmptyTraceFailsOnlyMeshFloorPieces)
{
    OtdRoom room;
    room.slabs.Push(SlabPiece(Rect(0, 0, 1, 1), 0.0));
    OtdSlab zonePiece = SlabPiece(Rect(1, 0, 2, 1), 0.0, APINULLGuid);
    zonePiece.draw.baseType = 17;
    room.slabs.Push(zonePiece);
    EXPECT_TRUE(MeshFloor_CheckFinalDomains(room, FloorDomainTrace()));

    const MeshRoom m = ResolvedRoom(TopAndBottom(false));
    EXPECT_FALSE(MeshFloor_CheckFinalDomains(m.room, FloorDomainTrace()));
}

TEST(MeshFloorFinalDomains, PiecesChangedAfterResolutionFail)
{
    struct Case {
        const char* name;
        // The expected answer. The cases with true are changes that the check has to tolerate.
        bool holds;
        std::function<void(OtdRoom&, FloorDomainTrace&)> change;
    };
    // Keeps only the first polygon of the difference, so the hole must not split the piece. Both
    // holes used here start below y = 0 and bite into the lower edge, which leaves a single part.
    const auto cut = [](OtdRoom& r, const Geometry::Polygon2D& hole) {
        r.slabs[0].polygon = Geometry::Subtract({r.slabs[0].polygon}, {hole})[0];
    };
    // The opening removes 1 * 0.5 = 0.5 of area and fails, while the small cut removes 0.0005 *
    // 0.001 = 5e-7 and is accepted. Levels are held more tightly than outlines: a shift of 1e-5
    // already fails.
    const Case cases[] = {
        {"unchanged", true, [](OtdRoom&, FloorDomainTrace&) {}},
        {"cut by an opening", false, [&](OtdRoom& r, FloorDomainTrace&) { cut(r, Rect(1, -1, 2, 0.5)); }},
        {"cut within the tolerance", true, [&](OtdRoom& r, FloorDomainTrace&) { cut(r, Rect(1, -1, 1.0005, 0.001)); }},
        {"grown beyond its shares", false,
         [](OtdRoom& r, FloorDomainTrace&) { r.slabs[0].polygon = Rect(0, 0, 4, 3.5); }},
        {"raised", false, [](OtdRoom& r, FloorDomainTrace&) { r.slabs[0].level += 1e-5; }},
        {"of another mesh", false, [](OtdRoom& r, FloorDomainTrace&) { r.slabs[0].draw.baseGuid = MeshB; }},
        {"no longer a floor", false, [](OtdRoom& r, FloorDomainTrace&) { r.slabs[0].draw.typeOtd = TypeOtd_Ceil; }},
        {"share of a piece that is gone", false, [](OtdRoom& r, FloorDomainTrace&) { r.slabs.Clear(); }},
        {"share of an unknown support", false,
         [](OtdRoom&, FloorDomainTrace& t) { t.meshWinners[0].supportIndex = 1; }},
        {"share with no polygon", false, [](OtdRoom&, FloorDomainTrace& t) { t.meshWinners[0].polygon.Clear(); }},
        {"share outside its support", false,
         [](OtdRoom&, FloorDomainTrace& t) { t.meshSupports[0].supportPolygon = {Rect(0, 0, 2, 3)}; }},
        {"support outside its face", false,
         [](OtdRoom&, FloorDomainTrace& t) { t.meshSupports[0].facePolygon = {Rect(0, 0, 2, 3)}; }},
        {"support of another type", false, [](OtdRoom&, FloorDomainTrace& t) { t.meshSupports[0].sourceType = 8; }},
        {"a second mesh piece claiming part of the first", false,
         [](OtdRoom& r, FloorDomainTrace& t) {
             // This piece lies wholly inside the first one and gets a share of its own. The share
             // stays within the support's outline, so what is wrong is that two mesh pieces claim
             // the same area.
             OtdSlab second = r.slabs[0];
             second.polygon = Rect(1, 1, 2, 2);
             r.slabs.Push(second);
             t.meshWinners.Push({0, 1, {Rect(1, 1, 2, 2)}});
         }},
        {"a mesh floor piece without shares", false,
         [](OtdRoom& r, FloorDomainTrace&) {
             // Copied from the mesh piece, so it still counts as mesh floor, but no share accounts
             // for it. The last case puts a slab piece in the same place, and that one is
             // accepted.
             OtdSlab extra = r.slabs[0];
             extra.polygon = Rect(5, 0, 6, 1);
             r.slabs.Push(extra);
         }},
        {"a floor piece beside the shares", true,
         [](OtdRoom& r, FloorDomainTrace&) { r.slabs.Push(SlabPiece(Rect(5, 0, 6, 1), 0.0)); }},
    };
    for (const Case& c : cases) {
        MeshRoom m = ResolvedRoom(TopAndBottom(false));
        c.change(m.room, m.trace);
        EXPECT_EQ(MeshFloor_CheckFinalDomains(m.room, m.trace), c.holds) << c.name;
    }
}

TEST(SlabFloorSupport, RecordsOnlyFlatPiecesOfTheirSlab)
{
    const OtdSlab piece = SlabPiece(Rect(0, 0, 2, 1), 0.3);
    // The last argument is the polygon index, the 4 expected below. The body index and the
    // attribute get other numbers so that mixed-up fields would show.
    RoomSurface face = Up(0, 0, 2, 1, 0.3, 0.3, 4);
    face.bodyIndex = 3;
    face.polygonAttribute = 9;

    FloorDomainTrace trace;
    ASSERT_TRUE(SlabFloor_AddFiniteSupport(&trace, SlabSource(), piece, &face, 6));
    // A support without a face is recorded too; its body index and attribute then stay 0.
    ASSERT_TRUE(SlabFloor_AddFiniteSupport(&trace, SlabSource(), piece, nullptr, 7));
    ASSERT_EQ(trace.slabSupports.GetSize(), 2u);
    const SlabFloorFiniteSupport& s = trace.slabSupports[0];
    EXPECT_EQ(s.elementGuid, SlabS);
    EXPECT_EQ(s.sourceGuid, SlabS);
    EXPECT_EQ(s.elementType, 8);
    EXPECT_EQ(s.analytic, 1);
    EXPECT_EQ(s.pieceIndex, 6);
    EXPECT_EQ(s.bodyIndex, 3);
    EXPECT_EQ(s.polygonIndex, 4);
    EXPECT_EQ(s.polygonAttribute, 9);
    EXPECT_EQ(s.piece.level, 0.3);
    EXPECT_EQ(s.piecePolygon, (Geometry::MultiPolygon2D{piece.polygon}));
    EXPECT_EQ(s.supportPolygon, s.piecePolygon);
    EXPECT_EQ(trace.slabSupports[1].bodyIndex, 0);
    EXPECT_EQ(trace.slabSupports[1].polygonAttribute, 0);

    // With no trace there is nothing to record, so the call succeeds before the empty source and
    // piece could be refused.
    EXPECT_TRUE(SlabFloor_AddFiniteSupport(nullptr, RoomSurfaceSource(), OtdSlab(), nullptr, 0));

    struct Case {
        const char* name;
        std::function<void(RoomSurfaceSource&, OtdSlab&)> spoil;
    };
    // The case with a null source guid clears the snapshot guid as well, so the two still match
    // and the null value itself must be the reason. The slope of 1e-9 shows how strictly a piece
    // has to be flat.
    const Case cases[] = {
        {"source without guid", [](RoomSurfaceSource& s, OtdSlab&) { s.elementGuid = APINULLGuid; }},
        {"source not a slab", [](RoomSurfaceSource& s, OtdSlab&) { s.elementType = 1; }},
        {"source guid null", [](RoomSurfaceSource& s, OtdSlab&) { s.sourceGuid = s.snapshotGuid = APINULLGuid; }},
        {"snapshot of another source", [](RoomSurfaceSource& s, OtdSlab&) { s.snapshotGuid = MeshB; }},
        {"piece of another slab", [](RoomSurfaceSource&, OtdSlab& p) { p.draw.baseGuid = MeshB; }},
        {"piece not of a slab", [](RoomSurfaceSource&, OtdSlab& p) { p.draw.baseType = 10; }},
        {"piece disabled", [](RoomSurfaceSource&, OtdSlab& p) { p.enabled = false; }},
        {"piece empty", [](RoomSurfaceSource&, OtdSlab& p) { p.polygon = Geometry::Polygon2D(); }},
        {"level not finite", [](RoomSurfaceSource&, OtdSlab& p) { p.level = std::nan(""); }},
        {"sloped", [](RoomSurfaceSource&, OtdSlab& p) { p.slopeY = 1e-9; }},
    };
    for (const Case& c : cases) {
        RoomSurfaceSource source = SlabSource();
        OtdSlab spoilt = piece;
        c.spoil(source, spoilt);
        FloorDomainTrace empty;
        EXPECT_FALSE(SlabFloor_AddFiniteSupport(&empty, source, spoilt, &face, 0)) << c.name;
        // A refusal must leave no support behind, because SlabFloor_CheckSupportCoverage would
        // later count it as floor.
        EXPECT_TRUE(empty.slabSupports.IsEmpty()) << c.name;
    }
}

TEST(SlabFloorSupport, CoverageMatchesPiecesWithinAMicrometre)
{
    struct Case {
        const char* name;
        double pieceLevel;
        Geometry::Polygon2D piece;
        bool covered;
        // Shares are kept even when the coverage fails: the piece 0..5 gets two, though they cover
        // only 4 of its 5. At 2e-6 above the supports no level matches, so there are none.
        USize shares;
    };
    // Two supports side by side at level 0 make up 0..4 x 0..1.
    const Case cases[] = {
        {"both supports", 0.0, Rect(0, 0, 4, 1), true, 2},
        {"one support", 0.0, Rect(0, 0, 2, 1), true, 1},
        {"1e-6 above", 1e-6, Rect(0, 0, 4, 1), true, 2},
        {"2e-6 above", 2e-6, Rect(0, 0, 4, 1), false, 0},
        {"beyond the supports", 0.0, Rect(0, 0, 5, 1), false, 2},
    };
    for (const Case& c : cases) {
        FloorDomainTrace trace;
        ASSERT_TRUE(SlabFloor_AddFiniteSupport(&trace, SlabSource(), SlabPiece(Rect(0, 0, 2, 1), 0.0), nullptr, 0));
        ASSERT_TRUE(SlabFloor_AddFiniteSupport(&trace, SlabSource(), SlabPiece(Rect(2, 0, 4, 1), 0.0), nullptr, 1));
        // Put first so that the tested piece has index 1 in the shares. It lies away from both
        // supports and at another level, so it would fail if it were tested.
        OtdSlab mesh = SlabPiece(Rect(9, 9, 10, 10), 5.0, MeshA);
        mesh.draw.baseType = 10;  // passes untested
        const GS::Array<OtdSlab> pieces = {mesh, SlabPiece(c.piece, c.pieceLevel)};
        EXPECT_EQ(SlabFloor_CheckSupportCoverage(&trace, pieces), c.covered) << c.name;
        ASSERT_EQ(trace.slabWinners.GetSize(), c.shares) << c.name;
        for (const SlabFloorWinnerContribution& w : trace.slabWinners) EXPECT_EQ(w.pieceIndex, 1) << c.name;
        if (c.shares == 2) {
            EXPECT_EQ(trace.slabWinners[1].supportIndex, 1) << c.name;
        }
    }
    EXPECT_TRUE(SlabFloor_CheckSupportCoverage(nullptr, {SlabPiece(Rect(0, 0, 1, 1), 0.0)}));
    // A slab piece with no support at all is not covered.
    FloorDomainTrace none;
    EXPECT_FALSE(SlabFloor_CheckSupportCoverage(&none, {SlabPiece(Rect(0, 0, 1, 1), 0.0)}));
}

TEST(SlabFloorSupport, SlabSharesTakePartInTheFinalCheck)
{
    // The mesh at -0.2 under the whole region, a slab piece above it in the middle.
    const OtdSlab slab = SlabPiece(Rect(1, 1, 3, 2), -0.1);
    // Resolution leaves two pieces, the rest of the mesh floor and the slab piece at index 1,
    // which the cases below alter.
    MeshRoom m = ResolvedRoom(Mesh(MeshA, {Up(0, 0, 4, 3, -0.2, -0.2)}), {slab});
    ASSERT_EQ(m.room.slabs.GetSize(), 2u);
    ASSERT_TRUE(SlabFloor_AddFiniteSupport(&m.trace, SlabSource(), slab, nullptr, 0));
    // Has to run after the support is added and before the final check, since it writes the slab
    // share that the final check then tests.
    ASSERT_TRUE(SlabFloor_CheckSupportCoverage(&m.trace, m.room.slabs));
    ASSERT_EQ(m.trace.slabWinners.GetSize(), 1u);
    EXPECT_TRUE(MeshFloor_CheckFinalDomains(m.room, m.trace));

    struct Case {
        const char* name;
        std::function<void(OtdRoom&, FloorDomainTrace&)> change;
    };
    // The room has pieces 0 and 1 only, so index 2 is out of range. The enlarged share reaches x =
    // 3.5, past the support's edge at x = 3.
    const Case cases[] = {
        {"support of another type", [](OtdRoom&, FloorDomainTrace& t) { t.slabSupports[0].elementType = 1; }},
        {"piece of another slab", [](OtdRoom& r, FloorDomainTrace&) { r.slabs[1].draw.baseGuid = MeshB; }},
        {"piece lowered", [](OtdRoom& r, FloorDomainTrace&) { r.slabs[1].level -= 1e-5; }},
        {"share out of range", [](OtdRoom&, FloorDomainTrace& t) { t.slabWinners[0].pieceIndex = 2; }},
        {"share beyond its support",
         [](OtdRoom&, FloorDomainTrace& t) { t.slabWinners[0].polygon = {Rect(1, 1, 3.5, 2)}; }},
    };
    for (const Case& c : cases) {
        // Works on a copy, so the resolved room and its trace stay intact for the next case.
        MeshRoom changed = m;
        c.change(changed.room, changed.trace);
        EXPECT_FALSE(MeshFloor_CheckFinalDomains(changed.room, changed.trace)) << c.name;
    }
}

// ---- the floor under openings ----

// A door of the wall piece along the room's edge y = 0; the wall lies on the piece's right.
OtdOpening Door(double position, double bottom)
{
    OtdOpening door;
    // The position is the middle of the opening: at 2.0 with a width of 0.9 the door spans 1.55 to
    // 2.45.
    door.position = position;
    door.width = 0.9;
    door.bottom = bottom;
    door.height = 2.1;
    // Reveal and frame add up to 0.17, which is less than the 0.2 depth of the threshold piece
    // used below.
    door.revealDepth = 0.1;
    door.frameThickness = 0.07;
    return door;
}

// Ends at x = 4, like the resolved region, so the wall runs along the full lower edge of the mesh
// floor.
OtdWall EdgeWall()
{
    OtdWall wall;
    wall.x1 = 4.0;
    return wall;
}

TEST(MeshFloorOpenings, StripUnderAnOpeningMustBeFloored)
{
    struct Case {
        const char* name;
        OtdOpening opening;
        bool withThreshold;
        bool holds;
    };
    // The mesh floor stops at y = 0, so a door standing on it needs a piece of floor in the strip
    // beyond. The window starts at 0.8, well above the floor at -0.1, and the door at 4.6 begins
    // at 4.15, past the wall's end at 4; neither needs a strip.
    const Case cases[] = {
        {"door on the mesh floor", Door(2.0, -0.1), false, false},
        {"door with a threshold piece", Door(2.0, -0.1), true, true},
        {"window above the floor", Door(2.0, 0.8), false, true},
        {"door beyond the wall's end", Door(4.6, -0.1), false, true},
    };
    for (const Case& c : cases) {
        MeshRoom m = ResolvedRoom(TopAndBottom(false));
        // Covers 1.5 to 2.5 and so the door's full width, at the level of the mesh floor. As a
        // slab piece it needs no share in the trace.
        if (c.withThreshold) m.room.slabs.Push(SlabPiece(Rect(1.5, -0.2, 2.5, 0), -0.1));
        EXPECT_EQ(MeshFloor_CheckOpeningFloor(m.room, m.trace, EdgeWall(), c.opening), c.holds) << c.name;
        OtdWall wall = EdgeWall();
        wall.openings.Push(c.opening);
        m.room.walls = {wall};
        EXPECT_EQ(MeshFloor_CheckOpeningFloors(m.room, m.trace), c.holds) << c.name;
        // An invalid wall is passed over together with its openings, so even the door without
        // floor no longer counts.
        m.room.walls[0].valid = false;
        EXPECT_TRUE(MeshFloor_CheckOpeningFloors(m.room, m.trace)) << c.name;
    }
    // Both require the final domains to hold.
    MeshRoom m = ResolvedRoom(TopAndBottom(false));
    // The window below would pass by itself and the room has no walls, so both failures can only
    // come from the raised piece.
    m.room.slabs[0].level += 1e-3;
    EXPECT_FALSE(MeshFloor_CheckOpeningFloor(m.room, m.trace, EdgeWall(), Door(2.0, 0.8)));
    EXPECT_FALSE(MeshFloor_CheckOpeningFloors(m.room, m.trace));
}

}  // namespace
