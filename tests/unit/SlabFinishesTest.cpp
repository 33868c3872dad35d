// Floor and ceiling pieces of a room from the slabs read around it, its own zone polygon and the
// meshes under it: which slab finishes which part, slab side pieces, same-level overlaps left
// unfinished, and the slab floor resolved against mesh floor domains.
#include <cmath>
#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "FloorFaces.hpp"
#include "Geometry/Polygon2DOperations.hpp"
#include "roombook/calculate/SlabFinishes.hpp"
#include "roombook/collect/FloorProvenance.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/collect/RoomSurfaces.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using namespace Roombook;
using FloorFaces::Area;
using FloorFaces::Rect;

// Tests count these texts as substrings of the whole report, so they must match the reported
// wording character for character; a changed message would otherwise show up as zero occurrences.
const char* const AmbiguousLine = "!! ERROR !!Surface finish: Ambiguous projected slab ownership skipped";
const char* const InvalidLine = "!! ERROR !!Surface finish: Invalid original slab projection";

// Plain sum with no union: where two pieces overlap, the shared part counts twice. That makes it
// useful for checking that an area is both covered once and not covered too much.
double TotalArea(const GS::Array<OtdSlab>& pieces)
{
    double area = 0.0;
    for (const OtdSlab& piece : pieces) area += Geometry::GetArea(piece.polygon);
    return area;
}

// The room's pieces of one source element.
GS::Array<OtdSlab> PiecesOf(const GS::Array<OtdSlab>& pieces, const API_Guid& guid)
{
    // Copies the matches in the order of the room's list and returns an empty array when there are
    // none. Callers therefore assert the size before they index the result.
    GS::Array<OtdSlab> found;
    for (const OtdSlab& piece : pieces)
        if (piece.draw.baseGuid == guid) found.Push(piece);
    return found;
}

// Compares what two regions cover, whatever their vertex order or split into polygons. Both
// differences are needed: with a = x 2..4 and b = x 0..4 of the room, a minus b is empty although
// b is 6 m² larger. Two empty regions count as the same.
bool SameRegion(const Geometry::MultiPolygon2D& a, const Geometry::MultiPolygon2D& b)
{
    return Area(Geometry::Subtract(a, b)) < 1e-9 && Area(Geometry::Subtract(b, a)) < 1e-9;
}

// The slabs come from the loaded project by id, while the room around them is built by hand. A
// test adds slabs to a room, runs the projection, then looks at the pieces, the side walls, the
// trace and the report.
class SlabFinishesTest : public TestHost::AddOnTest {
protected:
    // The base class goes first and the project is loaded before any id is looked up. The report
    // is cleared last, so that tests expecting an empty report see just what their own calls
    // wrote.
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("slab_finishes.json");
        stories.Push(Story{0, 0, 0.0, 3.0});
        Host::ClearReport();
    }

    // A 4 x 3 room on story 0 with a 3 m ceiling and distinct floor and ceiling materials.
    OtdRoom Room()
    {
        // hasFloor is left at its default, which the floor tests rely on. The zone polygon carries
        // the guid of Z, so PiecesOf can tell the zone's own pieces from those of slabs.
        OtdRoom room;
        room.zoneGuid = Id("Z");
        room.level = 0.0;
        room.height = 3.0;
        // Kept different from the height of 3.0, so a ceiling piece shows by its level whether it
        // came from the zone (2.8) or from a slab hanging at 3.0.
        room.mainTop = 2.8;
        room.zoneSlab.polygon = Rect(0, 0, 4, 3);
        room.zoneSlab.draw.baseGuid = Id("Z");
        room.zoneSlab.draw.baseType = 17;
        room.zoneSlab.draw.favoriteType = 8;
        room.materials[Material_Floor].material = 5;
        room.materials[Material_Ceil].material = 6;
        // Ceilings are off and the zone polygon does not fill gaps in the floor, so a basic room
        // yields floor pieces from slabs alone. Tests switch on what else they need.
        room.hasCeil = false;
        room.floorBySlab = true;
        return room;
    }

    // Reads the slab from the project as collection does and lists it under the floor or ceiling.
    void AddSlab(OtdRoom& room, const char* id, bool ceiling = false)
    {
        // A slab has to land in three places: its prepared pieces in slabCandidates, its source in
        // surfaceSources and its guid in the floor or ceiling list. Sources of both kinds share
        // one list; the guid lists alone decide the use. A failing ASSERT here leaves this helper
        // but not the calling test, which goes on with an incomplete room.
        const ElementRead read = ReadCache_GetElement(Id(id), nullptr);
        ASSERT_EQ(read.errorCode, NoError) << id;
        RoomSurfaceSource source;
        ASSERT_TRUE(SlabSource_Read(source, read.element, stories, room.slabCandidates)) << id;
        room.surfaceSources.Push(source);
        (ceiling ? room.ceilingSlabs : room.floorSlabs).Push(Id(id));
    }

    // The order of the ids becomes the order of the sources and guids. Tests count on it when they
    // spoil surfaceSources[0] or index the supports in a trace.
    OtdRoom RoomWith(std::initializer_list<const char*> floorSlabs)
    {
        OtdRoom room = Room();
        for (const char* id : floorSlabs) AddSlab(room, id);
        return room;
    }

    // Handed to SlabSource_Read for each slab, so it must be filled in SetUp before the first
    // AddSlab.
    GS::Array<Story> stories;
};

// ---- which slab finishes what ----

TEST_F(SlabFinishesTest, SameLevelOverlapIsFinishedByNeitherSlab)
{
    // Worked areas for the 3 m deep room: S-A has 3 x 3 = 9 m² and loses the 1 x 3 overlap with
    // S-B, which leaves 6; S-B keeps x 3..4, so 3. The sliver is 0.003 / 3 = 0.001 m wide, which
    // leaves S-A 2.999 x 3.
    struct Case {
        const char* second;
        double firstArea;   // S-A's piece
        double secondArea;  // the second slab's piece
        bool reported;
    };
    // S-A covers x 0..3. S-B overlaps it over 2..3; S-SLIVER only over a 0.003 m² strip, which
    // is negligible: left unfinished all the same, but not reported.
    const Case cases[] = {
        {"S-B", 6.0, 3.0, true},
        {"S-SLIVER", 3 * 2.999, 3.0, false},
    };
    for (const Case& c : cases) {
        // The report accumulates, so without this the second case would still find the line of the
        // first.
        Host::ClearReport();
        OtdRoom room = RoomWith({"S-A", c.second});
        FloorDomainTrace trace;
        // An ambiguous overlap is no failure: the projection succeeds and the rest of the room is
        // still finished.
        ASSERT_TRUE(OtdRoom_ProjectSlabFinishes(room, trace)) << c.second;
        const GS::Array<OtdSlab> a = PiecesOf(room.slabs, Id("S-A"));
        const GS::Array<OtdSlab> b = PiecesOf(room.slabs, Id(c.second));
        ASSERT_EQ(a.GetSize(), 1u) << c.second;
        ASSERT_EQ(b.GetSize(), 1u) << c.second;
        EXPECT_NEAR(Geometry::GetArea(a[0].polygon), c.firstArea, 1e-9) << c.second;
        EXPECT_NEAR(Geometry::GetArea(b[0].polygon), c.secondArea, 1e-9) << c.second;
        // Exactly the two remainders: the contested strip must not come back as a third piece from
        // some other source.
        EXPECT_EQ(room.slabs.GetSize(), 2u) << c.second;
        const std::string report = Host::GetReportText();
        // One line for the pair, not one for each of the two slabs.
        EXPECT_EQ(TestHost::Occurrences(report, AmbiguousLine), c.reported ? 1u : 0u) << report;
        if (c.reported) {
            EXPECT_NE(report.find("APIERR_BADPARS"), std::string::npos) << report;
        }
    }
}

TEST_F(SlabFinishesTest, RaisedSlabGetsItsLevelAndSidePiecesAlongItsFreeEdges)
{
    // The lengths are added up instead of compared side by side, so the test does not depend on
    // the order in which the side pieces are made.
    struct Case {
        const char* raised;
        double level;
        USize sides;
        double sideLength;  // all side pieces together
    };
    const Case cases[] = {
        {"S-STEP", 0.03, 1, 3.0},     // along a wall on three sides: only the edge at x = 2
        {"S-ISLAND", 0.03, 4, 4.0},   // free on all four sides
        {"S-STEP4MM", 0.004, 0, 0.0}, // too low a step for side pieces
    };
    for (const Case& c : cases) {
        OtdRoom room = RoomWith({"S-BASE", c.raised});
        FloorDomainTrace trace;
        ASSERT_TRUE(OtdRoom_ProjectSlabFinishes(room, trace)) << c.raised;
        const GS::Array<OtdSlab> raised = PiecesOf(room.slabs, Id(c.raised));
        ASSERT_EQ(raised.GetSize(), 1u) << c.raised;
        EXPECT_NEAR(raised[0].level, c.level, 1e-12) << c.raised;
        EXPECT_EQ(raised[0].draw.typeOtd, TypeOtd_Floor);
        // Pieces taken from a slab carry the flag; the piece from the zone polygon does not, as
        // the zone test below checks.
        EXPECT_TRUE(raised[0].flag);
        EXPECT_EQ(raised[0].draw.material.material, 5);
        const GS::Array<OtdSlab> base = PiecesOf(room.slabs, Id("S-BASE"));
        ASSERT_EQ(base.GetSize(), 1u) << c.raised;
        // The raised slab wins its area and S-BASE gets what remains. A sum of 4 x 3 = 12 m²
        // proves that the two neither overlap nor leave a gap.
        EXPECT_NEAR(Geometry::GetArea(base[0].polygon) + Geometry::GetArea(raised[0].polygon), 12.0, 1e-9);

        // The room starts without walls, so whatever is in the list was added as a side piece. For
        // S-STEP4MM the loop below does not run and the length stays 0.
        ASSERT_EQ(room.walls.GetSize(), c.sides) << c.raised;
        double length = 0.0;
        for (const OtdWall& side : room.walls) {
            length += std::hypot(side.x1 - side.x0, side.y1 - side.y0);
            // The height is the step itself, 0.03 down to S-BASE at 0.0, and z0 is the lower of
            // the two levels.
            EXPECT_NEAR(side.height, 0.03, 1e-12);
            EXPECT_EQ(side.z0, 0.0);
            EXPECT_EQ(side.z1, 0.0);
            // The side belongs to the raised slab, not to the one it stands on. It takes the
            // floor's material and type although it is stored as a wall, and slabSide sets it
            // apart from other walls.
            EXPECT_EQ(side.draw.baseGuid, Id(c.raised));
            EXPECT_EQ(side.draw.baseType, 8);
            EXPECT_EQ(side.draw.favoriteType, 1);
            EXPECT_EQ(side.draw.typeOtd, TypeOtd_Floor);
            EXPECT_EQ(side.draw.material.material, 5);
            EXPECT_TRUE(side.slabSide);
            EXPECT_TRUE(side.fromSurface);
        }
        EXPECT_NEAR(length, c.sideLength, 1e-9) << c.raised;
    }
    // The side piece runs against the slab's outline: from (2, 3) down to (2, 0).
    OtdRoom room = RoomWith({"S-BASE", "S-STEP"});
    // The direction matters as well as the position, so start and end are checked separately;
    // swapped ends would give the same length in the loop above.
    FloorDomainTrace trace;
    ASSERT_TRUE(OtdRoom_ProjectSlabFinishes(room, trace));
    ASSERT_EQ(room.walls.GetSize(), 1u);
    EXPECT_NEAR(room.walls[0].x0, 2.0, 1e-9);
    EXPECT_NEAR(room.walls[0].y0, 3.0, 1e-9);
    EXPECT_NEAR(room.walls[0].x1, 2.0, 1e-9);
    EXPECT_NEAR(room.walls[0].y1, 0.0, 1e-9);
    // Nothing clears the report within this test, so this also covers the three cases of the loop.
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(SlabFinishesTest, ZonePolygonFillsWhatSlabsLeaveOnlyWithoutFloorBySlab)
{
    // Both settings use the same slabs. S-HALF takes 6 of the 12 m²; the other 6 go to the zone
    // polygon when floorBySlab is off and stay unfinished when it is on.
    for (const bool bySlab : {false, true}) {
        OtdRoom room = RoomWith({"S-HALF", "S-LOW"});
        room.floorBySlab = bySlab;
        FloorDomainTrace trace;
        ASSERT_TRUE(OtdRoom_ProjectSlabFinishes(room, trace)) << bySlab;
        // S-LOW tops out 0.6 below the floor: out of reach, it finishes nothing.
        EXPECT_TRUE(PiecesOf(room.slabs, Id("S-LOW")).IsEmpty());
        const GS::Array<OtdSlab> half = PiecesOf(room.slabs, Id("S-HALF"));
        ASSERT_EQ(half.GetSize(), 1u);
        EXPECT_NEAR(Geometry::GetArea(half[0].polygon), 6.0, 1e-9);
        const GS::Array<OtdSlab> zone = PiecesOf(room.slabs, Id("Z"));
        ASSERT_EQ(zone.GetSize(), bySlab ? 0u : 1u) << bySlab;
        if (!bySlab) {
            EXPECT_NEAR(Geometry::GetArea(zone[0].polygon), 6.0, 1e-9);
            // The zone piece lies at the room's own level and takes its base type from zoneSlab,
            // but gets the same floor material as a slab piece.
            EXPECT_EQ(zone[0].level, 0.0);
            EXPECT_EQ(zone[0].draw.baseType, 17);
            EXPECT_EQ(zone[0].draw.typeOtd, TypeOtd_Floor);
            EXPECT_EQ(zone[0].draw.material.material, 5);
            EXPECT_FALSE(zone[0].flag);
        }
        // Neither the border with the zone piece nor the one with the unfinished half gets a side
        // piece.
        EXPECT_TRUE(room.walls.IsEmpty());
    }
    EXPECT_EQ(Host::GetReportText(), "");
}

// The two slabs lie well to either side of the limit: a top 0.6 below the floor gives no
// candidate, one 0.05 below still gives one.
TEST_F(SlabFinishesTest, SlabHalfAMetreAndMoreBelowGivesNoCandidate)
{
    struct Case {
        const char* slab;
        USize candidates;
    };
    const Case cases[] = {{"S-LOW", 0}, {"S-SUNK", 1}};
    for (const Case& c : cases) {
        OtdRoom room = RoomWith({c.slab});
        // The level and the outline are passed by address. Together they replace the zone
        // snapshot, which is null here.
        const double level = 0.0;
        const Geometry::Polygon2D zone = room.zoneSlab.polygon;
        Geometry::MultiPolygon2D region;
        GS::Array<SlabCandidate> candidates;
        // Finding no candidate is still a success, and the region is the full zone outline in
        // either case, so a caller can tell an empty floor from a failed read.
        ASSERT_TRUE(SlabFinish_CollectCandidates(nullptr, room.surfaceSources, room.floorSlabs, TypeOtd_Floor, 0,
                                                 &room.slabCandidates, region, candidates, nullptr, &level, &zone));
        EXPECT_EQ(candidates.GetSize(), c.candidates) << c.slab;
        EXPECT_TRUE(SameRegion(region, {zone}));
    }
}

TEST_F(SlabFinishesTest, CandidateLevelsAndReachOfPreparedSlabs)
{
    OtdRoom room = RoomWith({"S-STEP", "S-SUNK"});
    // Repeats just the guid, without a second source or second set of prepared pieces, so the
    // duplicate has to be caught while the guid list is walked.
    room.floorSlabs.Push(Id("S-STEP"));
    // Its source joins the shared list, yet it must not turn up among the floor candidates,
    // because its guid is in the ceiling list.
    AddSlab(room, "S-CEIL", true);
    const Geometry::Polygon2D zone = room.zoneSlab.polygon;
    const double floorLevel = 0.0;
    Geometry::MultiPolygon2D region;
    GS::Array<SlabCandidate> floors;
    FloorDomainTrace trace;
    // Story 3 differs from the room's story, which shows that the candidates take the story from
    // the argument.
    ASSERT_TRUE(SlabFinish_CollectCandidates(nullptr, room.surfaceSources, room.floorSlabs, TypeOtd_Floor, 3,
                                             &room.slabCandidates, region, floors, &trace, &floorLevel, &zone));
    // A slab listed twice is a candidate once; floors lie at the slab's reference plane, its top.
    ASSERT_EQ(floors.GetSize(), 2u);
    // Candidates keep the order of the guid list. S-STEP is 0.2 thick: its body runs from -0.17 up
    // to 0.03, and the floor lies at the upper end.
    EXPECT_EQ(floors[0].slab.draw.baseGuid, Id("S-STEP"));
    EXPECT_NEAR(floors[0].slab.level, 0.03, 1e-12);
    EXPECT_NEAR(floors[0].zmin, -0.17, 1e-12);
    EXPECT_NEAR(floors[0].zmax, 0.03, 1e-12);
    EXPECT_EQ(floors[0].slab.story, 3);
    EXPECT_TRUE(floors[0].slab.flag);
    EXPECT_FALSE(floors[0].zonePiece);
    EXPECT_NEAR(floors[1].slab.level, -0.05, 1e-12);
    ASSERT_EQ(trace.slabSupports.GetSize(), 2u);  // each floor candidate is a support
    // Supports are numbered in step with the candidates, so the second support points to
    // floors[1].
    EXPECT_EQ(trace.slabSupports[1].pieceIndex, 1);

    // Ceilings hang at the slab's bottom; a slab whose top is below the ceiling level is out of reach.
    GS::Array<SlabCandidate> ceilings;
    const double ceilingLevel = 3.0;
    ASSERT_TRUE(SlabFinish_CollectCandidates(nullptr, room.surfaceSources, room.ceilingSlabs, TypeOtd_Ceil, 0,
                                             &room.slabCandidates, region, ceilings, nullptr, &ceilingLevel, &zone));
    ASSERT_EQ(ceilings.GetSize(), 1u);
    EXPECT_NEAR(ceilings[0].slab.level, 3.0, 1e-12);
    EXPECT_EQ(ceilings[0].slab.draw.typeOtd, TypeOtd_Ceil);

    // The limits have a tolerance of about a millionth: 1.0 - 9e-7 still passes, 1.0 - 2e-6 does
    // not. The level comes back as it was given, not clamped to the range, hence the exact
    // comparison with z.
    OtdSlab piece;
    double z = 0.0;
    for (const double reference : {1.0, 1.0 - 9e-7, 2.0 + 9e-7}) {
        piece.refLevel = reference;
        EXPECT_TRUE(OtdSlab_LevelInRange(piece, 1.0, 2.0, z)) << reference;
        EXPECT_EQ(z, reference);
    }
    // NaN needs care in the range check: a test of the form "below the minimum or above the
    // maximum" is false for NaN on both counts and would let it through.
    for (const double reference : {1.0 - 2e-6, 2.0 + 2e-6, std::nan("")}) {
        piece.refLevel = reference;
        EXPECT_FALSE(OtdSlab_LevelInRange(piece, 1.0, 2.0, z)) << reference;
    }
}

TEST_F(SlabFinishesTest, CeilingPiecesAndSidesOfALowerCeilingSlab)
{
    // With the floor off, each piece and side in the result must come from the ceiling, so the
    // loop below can demand the ceiling type and material throughout.
    OtdRoom room = Room();
    room.hasFloor = false;
    room.hasCeil = true;
    room.ceilBySlab = true;
    // S-CEIL is listed first on purpose: S-DROP still wins its half because of its lower level,
    // not because of its place in the list.
    AddSlab(room, "S-CEIL", true);
    AddSlab(room, "S-DROP", true);
    FloorDomainTrace trace;
    ASSERT_TRUE(OtdRoom_ProjectSlabFinishes(room, trace));
    // Lowest first: S-DROP's bottom at 2.7 takes its half, S-CEIL's at 3.0 the rest.
    const GS::Array<OtdSlab> drop = PiecesOf(room.slabs, Id("S-DROP"));
    const GS::Array<OtdSlab> ceil = PiecesOf(room.slabs, Id("S-CEIL"));
    ASSERT_EQ(drop.GetSize(), 1u);
    ASSERT_EQ(ceil.GetSize(), 1u);
    EXPECT_NEAR(drop[0].level, 2.7, 1e-12);
    EXPECT_NEAR(ceil[0].level, 3.0, 1e-12);
    EXPECT_NEAR(Geometry::GetArea(ceil[0].polygon), 6.0, 1e-9);
    for (const OtdSlab& piece : room.slabs) {
        EXPECT_EQ(piece.draw.typeOtd, TypeOtd_Ceil);
        EXPECT_EQ(piece.draw.material.material, 6);
    }
    // The zone's ceiling piece is at mainTop (2.8), inside S-DROP's body: a 0.1 step up from its bottom.
    ASSERT_EQ(room.walls.GetSize(), 1u);
    // The side starts at S-DROP's bottom and reaches the zone's ceiling level, 2.8 - 2.7 = 0.1. It
    // does not run the 0.3 up to S-CEIL, even though S-CEIL finishes the neighbouring half.
    EXPECT_NEAR(room.walls[0].z0, 2.7, 1e-12);
    EXPECT_NEAR(room.walls[0].height, 0.1, 1e-12);
    EXPECT_EQ(room.walls[0].draw.typeOtd, TypeOtd_Ceil);
    EXPECT_EQ(room.walls[0].draw.material.material, 6);

    // Without ceilBySlab the zone's own ceiling at 2.8 comes before S-CEIL and takes the rest.
    OtdRoom zoned = room;
    // The copy still holds the pieces and side of the first run; they are removed so that the
    // checks below see the second run alone.
    zoned.slabs.Clear();
    zoned.walls.Clear();
    zoned.ceilBySlab = false;
    ASSERT_TRUE(OtdRoom_ProjectSlabFinishes(zoned, trace));
    // The order by level is now 2.7, 2.8, 3.0. S-DROP takes its half and the zone the other, so no
    // area is left by the time S-CEIL is reached.
    EXPECT_TRUE(PiecesOf(zoned.slabs, Id("S-CEIL")).IsEmpty());
    const GS::Array<OtdSlab> zone = PiecesOf(zoned.slabs, Id("Z"));
    ASSERT_EQ(zone.GetSize(), 1u);
    EXPECT_NEAR(zone[0].level, 2.8, 1e-12);
    EXPECT_EQ(zone[0].draw.material.material, 6);
}

TEST_F(SlabFinishesTest, SmallPartsAreLeftToLaterCandidatesOrUnfinished)
{
    // S-THIN (0.0003 m²) is passed over: S-BASE gets the whole room.
    OtdRoom thin = RoomWith({"S-BASE", "S-THIN"});
    FloorDomainTrace trace;
    ASSERT_TRUE(OtdRoom_ProjectSlabFinishes(thin, trace));
    // A passed-over slab must not cut a hole either: the single piece has the full 12 m², not 12 -
    // 0.0003.
    ASSERT_EQ(thin.slabs.GetSize(), 1u);
    EXPECT_EQ(thin.slabs[0].draw.baseGuid, Id("S-BASE"));
    EXPECT_NEAR(Geometry::GetArea(thin.slabs[0].polygon), 12.0, 1e-9);

    // S-CROSS splits the room into 3 m² and 6 m²: only the larger part stays for S-BASE.
    OtdRoom cross = RoomWith({"S-BASE", "S-CROSS"});
    ASSERT_TRUE(OtdRoom_ProjectSlabFinishes(cross, trace));
    const GS::Array<OtdSlab> base = PiecesOf(cross.slabs, Id("S-BASE"));
    ASSERT_EQ(base.GetSize(), 1u);
    // S-CROSS takes 3 of the 12 m² and cuts the rest into x 0..1 and x 2..4. A slab gives at most
    // one piece here, so the 3 m² at x 0..1 are dropped.
    EXPECT_TRUE(SameRegion({base[0].polygon}, {Rect(2, 0, 4, 3)}));
    // 6 m² of S-BASE and 3 m² of S-CROSS. The dropped 3 m² go to no other piece, and the empty
    // report below shows that this happens silently.
    EXPECT_NEAR(TotalArea(cross.slabs), 9.0, 1e-9);
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(SlabFinishesTest, UnprojectableFloorOrCeilingFailsTheRoom)
{
    // Each case damages one thing in a room that would otherwise succeed. The lambdas capture
    // nothing, as they must to convert to a plain function pointer, so the missing guid is passed
    // in as an argument.
    struct Case {
        const char* what;
        bool ceiling;
        void (*spoil)(OtdRoom& room, const API_Guid& missing);
    };
    // No source in the room has this guid, so a lookup by it finds nothing.
    const API_Guid missing = APIGuidFromString("00000000-0000-4000-8000-00000000dead");
    const Case cases[] = {
        {"floor slab without source", false, [](OtdRoom& r, const API_Guid& g) { r.floorSlabs.Push(g); }},
        {"ceiling slab without source", true, [](OtdRoom& r, const API_Guid& g) { r.ceilingSlabs.Push(g); }},
        {"prepared slab without pieces", false, [](OtdRoom& r, const API_Guid&) { r.slabCandidates.Clear(); }},
        {"source not read", false, [](OtdRoom& r, const API_Guid&) { r.surfaceSources[0].snapshotStatus = 3; }},
        {"no zone polygon", false, [](OtdRoom& r, const API_Guid&) { r.zoneSlab.polygon = {}; }},
    };
    for (const Case& c : cases) {
        Host::ClearReport();
        OtdRoom room = RoomWith({"S-BASE"});
        // The ceiling is switched on just for the case that spoils it; otherwise its guid list
        // would not matter to the result.
        room.hasCeil = c.ceiling;
        c.spoil(room, missing);
        FloorDomainTrace trace;
        EXPECT_FALSE(OtdRoom_ProjectSlabFinishes(room, trace)) << c.what;
        const std::string report = Host::GetReportText();
        // One line for the room, whichever part failed.
        EXPECT_EQ(TestHost::Occurrences(report, InvalidLine), 1u) << c.what << report;
        // In the ceiling case the floor on S-BASE is sound, yet none of its pieces may stay
        // behind: a room gets its slabs completely or not at all.
        EXPECT_TRUE(room.slabs.IsEmpty()) << c.what;
    }
}

// ---- surfaces read from the 3D model ----

// A box body from z0 to z1 over the rectangle, its faces pointing outward.
RoomSurfaceBody Box(double x0, double y0, double x1, double y1, double z0, double z1)
{
    // Three faces are enough: bottom, top and one upright face that must be ignored as neither
    // floor nor ceiling. The point order sets the direction: the top runs counter-clockwise seen
    // from above and so points up, the upright face points to -y.
    RoomSurfaceBody body;
    body.bodyIndex = 1;
    body.faces.Push(FloorFaces::Down(x0, y0, x1, y1, z0, 1));
    body.faces.Push(FloorFaces::Face({{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, 2));
    body.faces.Push(FloorFaces::Face({{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, 3));
    return body;
}

TEST(SlabFinishCollect, ZoneSnapshotAndModelSlabFaces)
{
    // Status 1 marks a snapshot that was read; the refusals further down use 3 and 0.
    RoomSurfaceSnapshot zone;
    zone.elementGuid = FloorFaces::Guid("D0000000-0000-4000-8000-00000000000D");
    zone.status = 1;
    zone.bodies.Push(Box(0, 0, 4, 3, 0.1, 3.0));

    // The slab's top at 0.1 is flush with the zone's underside, and its 2 x 1 outline lies well
    // inside the zone.
    RoomSurfaceSource slab;
    slab.elementGuid = slab.sourceGuid = slab.snapshotGuid = FloorFaces::SlabS;
    slab.elementType = 8;
    slab.snapshotStatus = 1;
    slab.bodies.Push(Box(1, 1, 3, 2, -0.1, 0.1));
    const GS::Array<RoomSurfaceSource> sources = {slab};

    // The zone's lowest downward face sets the level and the region; the slab's top face is a floor.
    Geometry::MultiPolygon2D region;
    GS::Array<SlabCandidate> floors;
    FloorDomainTrace trace;
    // The prepared pieces, the level and the outline are all null, so each has to be derived from
    // the model faces.
    ASSERT_TRUE(SlabFinish_CollectCandidates(&zone, sources, {FloorFaces::SlabS}, TypeOtd_Floor, 2, nullptr, region,
                                             floors, &trace, nullptr, nullptr));
    EXPECT_TRUE(SameRegion(region, {Rect(0, 0, 4, 3)}));
    ASSERT_EQ(floors.GetSize(), 1u);
    EXPECT_NEAR(floors[0].slab.level, 0.1, 1e-12);
    EXPECT_NEAR(floors[0].zmin, -0.1, 1e-12);
    EXPECT_NEAR(floors[0].zmax, 0.1, 1e-12);
    EXPECT_EQ(floors[0].slab.draw.typeOtd, TypeOtd_Floor);
    EXPECT_EQ(floors[0].slab.draw.baseType, 8);
    EXPECT_EQ(floors[0].slab.story, 2);
    EXPECT_NEAR(Geometry::GetArea(floors[0].slab.polygon), 2.0, 1e-9);
    ASSERT_EQ(trace.slabSupports.GetSize(), 1u);
    // The number given to the box's top face, so the trace names the very face that carries the
    // floor.
    EXPECT_EQ(trace.slabSupports[0].polygonIndex, 2);

    // From the ceiling (the zone's top at 3.0) the slab is out of reach; its bottom face would be the one.
    GS::Array<SlabCandidate> ceilings;
    ASSERT_TRUE(SlabFinish_CollectCandidates(&zone, sources, {FloorFaces::SlabS}, TypeOtd_Ceil, 2, nullptr, region,
                                             ceilings, nullptr, nullptr, nullptr));
    EXPECT_TRUE(ceilings.IsEmpty());
    // A level passed in takes precedence over the zone's top at 3.0. Measured from 0.0, the slab's
    // top at 0.1 is no longer below the ceiling level, so its bottom at -0.1 becomes a candidate.
    const double low = 0.0;
    ASSERT_TRUE(SlabFinish_CollectCandidates(&zone, sources, {FloorFaces::SlabS}, TypeOtd_Ceil, 2, nullptr, region,
                                             ceilings, nullptr, &low, nullptr));
    ASSERT_EQ(ceilings.GetSize(), 1u);
    EXPECT_NEAR(ceilings[0].slab.level, -0.1, 1e-12);
    EXPECT_EQ(ceilings[0].slab.draw.typeOtd, TypeOtd_Ceil);

    // Refusals: another kind, nothing to take the region from, an unread zone or slab.
    RoomSurfaceSnapshot unread = zone;
    // Copies are spoiled so that the sound zone and slab stay usable for the other refusals.
    unread.status = 3;
    GS::Array<RoomSurfaceSource> unreadSlab = sources;
    unreadSlab[0].snapshotStatus = 0;
    const Geometry::Polygon2D empty;
    // The slab list is empty in most of these calls, so the refusal has to come from the kind, the
    // region, the zone or the level and not from a slab. The unread slab is the exception and is
    // therefore listed.
    EXPECT_FALSE(SlabFinish_CollectCandidates(&zone, sources, {}, 1, 2, nullptr, region, floors, nullptr, nullptr,
                                              nullptr));
    EXPECT_FALSE(SlabFinish_CollectCandidates(nullptr, sources, {}, 8, 2, nullptr, region, floors, nullptr, &low,
                                              nullptr));
    EXPECT_FALSE(SlabFinish_CollectCandidates(nullptr, sources, {}, 8, 2, nullptr, region, floors, nullptr, &low,
                                              &empty));
    EXPECT_FALSE(SlabFinish_CollectCandidates(&unread, sources, {}, 8, 2, nullptr, region, floors, nullptr, nullptr,
                                              nullptr));
    EXPECT_FALSE(SlabFinish_CollectCandidates(&zone, unreadSlab, {FloorFaces::SlabS}, 8, 2, nullptr, region, floors,
                                              nullptr, nullptr, nullptr));
    const Geometry::Polygon2D room = Rect(0, 0, 4, 3);
    EXPECT_FALSE(SlabFinish_CollectCandidates(nullptr, sources, {}, 8, 2, nullptr, region, floors, nullptr, nullptr,
                                              &room));  // no level at all
}

// ---- merging and replacing pieces ----

TEST(SlabFinishPieces, MergeUnitesOnlyPiecesThatDifferInTheirPolygon)
{
    using FloorFaces::SlabPiece;
    // Each change touches one property of the second piece, so a property left out of the
    // comparison fails exactly one case.
    struct Case {
        const char* what;
        void (*change)(OtdSlab& second);
        USize pieces;
    };
    const Case cases[] = {
        {"same everything", [](OtdSlab&) {}, 1},
        {"other level", [](OtdSlab& s) { s.level = 0.1; }, 2},
        {"other material", [](OtdSlab& s) { s.draw.material.material = 3; }, 2},
        {"other slab", [](OtdSlab& s) { s.draw.baseGuid = FloorFaces::MeshA; }, 2},
        {"sloped", [](OtdSlab& s) { s.slopeX = 0.1; }, 2},
        {"already drawn", [](OtdSlab& s) { s.draw.otdGuid = FloorFaces::MeshB; }, 2},
        {"ceiling", [](OtdSlab& s) { s.draw.typeOtd = TypeOtd_Ceil; }, 2},
        {"other flag", [](OtdSlab& s) { s.flag = true; }, 2},
    };
    for (const Case& c : cases) {
        // The two unit squares share the edge x = 1, so when they are united the area is 1 + 1 = 2
        // in a single outline.
        OtdSlab second = SlabPiece(Rect(1, 0, 2, 1), 0.0);
        c.change(second);
        GS::Array<OtdSlab> pieces = {SlabPiece(Rect(0, 0, 1, 1), 0.0), second};
        OtdSlabs_MergeSameSource(pieces, nullptr);
        ASSERT_EQ(pieces.GetSize(), c.pieces) << c.what;
        if (c.pieces == 1) {
            EXPECT_NEAR(Area(pieces[0].polygon), 2.0, 1e-12);
        }
    }

    // The index map follows each mesh piece to its place after the merge.
    OtdSlab mesh = SlabPiece(Rect(3, 0, 4, 1), 0.0, FloorFaces::MeshA);
    // Base type 10 makes it a mesh piece, the kind the index map follows.
    mesh.draw.baseType = 10;
    GS::Array<OtdSlab> pieces = {SlabPiece(Rect(0, 0, 1, 1), 0.0), SlabPiece(Rect(1, 0, 2, 1), 0.0), mesh};
    GS::Array<Int32> map;
    OtdSlabs_MergeSameSource(pieces, &map);
    EXPECT_EQ(pieces.GetSize(), 2u);
    // The map is indexed by the old position. Two slab pieces become one, so the mesh moves from 2
    // to 1; the slab pieces themselves get -1.
    EXPECT_EQ(map, (GS::Array<Int32>{-1, -1, 1}));
}

TEST(SlabFinishPieces, ReplaceByDomainsKeepsTheSlabOutsideAndRefusesMismatches)
{
    using FloorFaces::SlabPiece;
    // The mesh carries x 2..4 at level 0.0, above a slab that spans the whole room at -0.05.
    OtdSlab mesh = SlabPiece(Rect(2, 0, 4, 3), 0.0, FloorFaces::MeshA);
    mesh.draw.baseType = 10;
    const GS::Array<OtdSlab> slabs = {SlabPiece(Rect(0, 0, 4, 3), -0.05)};
    GS::Array<OtdSlab> result;
    GS::Array<Int32> map;
    ASSERT_TRUE(OtdSlabs_ReplaceByDomains(slabs, {mesh}, {Rect(2, 0, 4, 3)}, result, map));
    // Domains come first and the cut slab after them, so map[0] = 0 leads from the first domain to
    // its place in the result.
    ASSERT_EQ(result.GetSize(), 2u);
    EXPECT_EQ(result[0].draw.baseType, 10);
    EXPECT_TRUE(SameRegion({result[1].polygon}, {Rect(0, 0, 2, 3)}));
    EXPECT_EQ(map[0], 0);
    // Before and after, the pieces cover the same 4 x 3 m, so comparing bare outlines would find
    // no change. The x 2..4 part is returned because another piece carries it now.
    EXPECT_TRUE(SameRegion(Polygons_UnsharedAreas(slabs, result), {Rect(2, 0, 4, 3)}));
    EXPECT_EQ(OtdSlabs_ToPolygons(result).GetSize(), 2u);

    // Domains that miss part of their region, or overlap each other, are refused.
    const GS::Array<OtdSlab> kept = result;
    // The region starts at x = 1 but the domain at x = 2, which leaves 1 x 3 = 3 m² without a
    // floor.
    EXPECT_FALSE(OtdSlabs_ReplaceByDomains(slabs, {mesh}, {Rect(1, 0, 4, 3)}, result, map));
    OtdSlab twice = mesh;
    // Both domains together still cover exactly the region, so a check of the union would pass; it
    // is the 3 m² they share at x 2..3 that has to be noticed.
    twice.polygon = Rect(2, 0, 3, 3);
    EXPECT_FALSE(OtdSlabs_ReplaceByDomains(slabs, {mesh, twice}, {Rect(2, 0, 4, 3)}, result, map));
    // A refused call leaves the earlier result in place.
    EXPECT_EQ(result.GetSize(), kept.GetSize());
}

// ---- floors on meshes ----

class SlabMeshFloorTest : public SlabFinishesTest {
protected:
    // S-SUNK under the whole room 0.05 below the floor; a mesh face at the floor level over x 2..4.
    OtdRoom MeshRoom()
    {
        // The slab's floor is within reach below the mesh, so both could finish x 2..4. This is
        // the conflict the tests resolve in favour of the mesh.
        OtdRoom room = RoomWith({"S-SUNK"});
        room.meshFloorSources.Push(FloorFaces::Mesh(FloorFaces::MeshA, {FloorFaces::Up(2, 0, 4, 3, 0.0, 0.0)}));
        return room;
    }

    // Takes its input from the room just as the room projection holds it, with no zone snapshot,
    // so the level and the outline are passed by address. The trace may be null.
    bool Resolve(const OtdRoom& room, FloorPieceResult& result, FloorDomainTrace* trace)
    {
        const double level = room.level;
        const Geometry::Polygon2D zone = room.zoneSlab.polygon;
        return FloorPieces_FromSlabsAndMeshes(nullptr, room.surfaceSources, room.floorSlabs, room.story,
                                              &room.zoneSlab, room.floorBySlab, &room.slabCandidates, &level, &zone,
                                              room.meshFloorSources, result, trace);
    }
};

TEST_F(SlabMeshFloorTest, MeshDomainsReplaceTheSlabWhereTheyCarryTheFloor)
{
    // Run without and with a trace, because recording must not change the pieces.
    for (const bool traced : {false, true}) {
        const OtdRoom room = MeshRoom();
        FloorPieceResult result;
        FloorDomainTrace trace;
        ASSERT_TRUE(Resolve(room, result, traced ? &trace : nullptr)) << traced;
        ASSERT_EQ(result.pieces.GetSize(), 2u);
        const OtdSlab& mesh = result.pieces[0];
        EXPECT_EQ(mesh.draw.baseType, 10);
        EXPECT_EQ(mesh.draw.baseGuid, FloorFaces::MeshA);
        EXPECT_TRUE(SameRegion({mesh.polygon}, {Rect(2, 0, 4, 3)}));
        EXPECT_EQ(result.pieces[1].draw.baseGuid, Id("S-SUNK"));
        EXPECT_NEAR(result.pieces[1].level, -0.05, 1e-12);
        EXPECT_TRUE(SameRegion({result.pieces[1].polygon}, {Rect(0, 0, 2, 3)}));
        EXPECT_TRUE(SameRegion(result.meshDomainRegion, {Rect(2, 0, 4, 3)}));
        // The changed region equals the mesh region because the slab had covered all of it before;
        // on x 0..2 the slab piece is untouched.
        EXPECT_TRUE(SameRegion(result.changedRegion, {Rect(2, 0, 4, 3)}));
        EXPECT_EQ(result.ambiguousArea, 0.0);
        if (!traced) continue;
        ASSERT_EQ(trace.meshWinners.GetSize(), 1u);
        // Winners point into the final piece list, not the list before the slab was cut: the mesh
        // is piece 0 and the rest of the slab piece 1.
        EXPECT_EQ(trace.meshWinners[0].pieceIndex, 0);
        ASSERT_EQ(trace.slabSupports.GetSize(), 1u);
        ASSERT_EQ(trace.slabWinners.GetSize(), 1u);
        EXPECT_EQ(trace.slabWinners[0].pieceIndex, 1);
    }

    // Without meshes the slab projection stands as it is, its regions empty.
    OtdRoom plain = MeshRoom();
    // The slab then keeps the whole room as one piece, and its winner is still recorded in the
    // trace.
    plain.meshFloorSources.Clear();
    FloorPieceResult result;
    FloorDomainTrace trace;
    ASSERT_TRUE(Resolve(plain, result, &trace));
    ASSERT_EQ(result.pieces.GetSize(), 1u);
    EXPECT_TRUE(result.meshDomainRegion.IsEmpty());
    EXPECT_TRUE(result.changedRegion.IsEmpty());
    EXPECT_EQ(trace.slabWinners.GetSize(), 1u);
}

TEST_F(SlabMeshFloorTest, AccumulatedTracesPointPastEarlierPiecesAndSupports)
{
    const OtdRoom room = MeshRoom();
    const double level = room.level;
    const Geometry::Polygon2D zone = room.zoneSlab.polygon;
    FloorPieceResult total;
    FloorDomainTrace trace;
    // The same input twice: each run yields two pieces, so the second run's indices must be moved
    // by 2, from 0 to 2 for the mesh and from 1 to 3 for the slab. Equal pieces of separate runs
    // are not merged.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(FloorPieces_Accumulate(nullptr, room.surfaceSources, room.floorSlabs, room.story, &room.zoneSlab,
                                           true, &room.slabCandidates, &level, &zone, room.meshFloorSources, total,
                                           &trace));
    ASSERT_EQ(total.pieces.GetSize(), 4u);
    ASSERT_EQ(trace.meshWinners.GetSize(), 2u);
    EXPECT_EQ(trace.meshWinners[1].pieceIndex, 2);
    // Supports are shifted by their own count, not by the number of pieces: one slab support from
    // the first run makes the second one index 1.
    EXPECT_EQ(trace.meshWinners[1].supportIndex, trace.meshWinners[0].supportIndex + 1);
    ASSERT_EQ(trace.slabWinners.GetSize(), 2u);
    EXPECT_EQ(trace.slabWinners[1].pieceIndex, 3);
    EXPECT_EQ(trace.slabWinners[1].supportIndex, 1);
    // The regions are united rather than appended, so the same domain added twice still covers 6
    // m² once.
    EXPECT_TRUE(SameRegion(total.meshDomainRegion, {Rect(2, 0, 4, 3)}));

    // A failing run leaves the totals as they were.
    OtdRoom broken = room;
    // A floor slab without a source makes the slab part fail although the mesh could be resolved.
    // Neither the totals nor the trace may have grown by then.
    broken.floorSlabs.Push(APIGuidFromString("00000000-0000-4000-8000-00000000dead"));
    EXPECT_FALSE(FloorPieces_Accumulate(nullptr, broken.surfaceSources, broken.floorSlabs, room.story,
                                        &room.zoneSlab, true, &room.slabCandidates, &level, &zone,
                                        room.meshFloorSources, total, &trace));
    EXPECT_EQ(total.pieces.GetSize(), 4u);
    EXPECT_EQ(trace.meshWinners.GetSize(), 2u);
}

TEST_F(SlabMeshFloorTest, RoomFloorOnAMeshKeepsItsTraceInStepWithItsPieces)
{
    OtdRoom room = MeshRoom();
    room.hasCeil = true;
    AddSlab(room, "S-CEIL", true);
    room.ceilBySlab = true;
    FloorDomainTrace trace;
    ASSERT_TRUE(OtdRoom_ProjectSlabFinishes(room, trace));
    // Mesh domain, rest of the slab, then the ceiling. Ceiling pieces follow the floor's, so the
    // indices stored in the trace stay valid.
    ASSERT_EQ(room.slabs.GetSize(), 3u);
    ASSERT_EQ(trace.meshWinners.GetSize(), 1u);
    // Looked up through the trace instead of a fixed index, since the link between trace and
    // pieces is what is tested here.
    const OtdSlab& carried = room.slabs[trace.meshWinners[0].pieceIndex];
    EXPECT_EQ(carried.draw.baseType, 10);
    EXPECT_EQ(carried.draw.material.material, 5);
    EXPECT_EQ(room.slabs[2].draw.typeOtd, TypeOtd_Ceil);
    EXPECT_EQ(room.slabs[2].draw.material.material, 6);
    // Takes the room as finished together with its trace, so it holds only while the piece order
    // matches the recorded indices.
    EXPECT_TRUE(MeshFloor_CheckFinalDomains(room, trace));
    EXPECT_EQ(Host::GetReportText(), "");

    // A mesh floor that cannot be resolved stops the room without a report of its own.
    OtdRoom unread = MeshRoom();
    // In contrast to a slab that cannot be projected, this gives no invalid-projection line. The
    // caller learns of it from the return value, and the room again keeps no pieces.
    unread.meshFloorSources[0].snapshotStatus = 3;
    FloorDomainTrace other;
    EXPECT_FALSE(OtdRoom_ProjectSlabFinishes(unread, other));
    EXPECT_EQ(Host::GetReportText(), "");
    EXPECT_TRUE(unread.slabs.IsEmpty());
}

}  // namespace
