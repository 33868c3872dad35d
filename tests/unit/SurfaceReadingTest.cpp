// The rooms' walls and slabs read as surfaces, the zones the surface model cannot describe
// dropped, and the faces of a beam that lie in a zone.
#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "roombook/calculate/SurfaceReading.hpp"
#include "roombook/collect/RoomCollection.hpp"
#include "roombook/collect/RoomSurfaces.hpp"

namespace {

using namespace Roombook;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Searches the candidates of the room, not its surfaceSources, which hold what discovery found.
// The result points into the room's own array, so it must not be used after that array changes; it
// is null when the element has no source.
const RoomSurfaceSource* SourceOf(const OtdRoom& room, const API_Guid& element)
{
    for (const RoomSurfaceSource& source : room.candidates.sources)
        if (source.elementGuid == element) return &source;
    return nullptr;
}

// Loads the same project for every test. GoogleTest creates a new fixture object per test, so the
// context starts empty each time and changes to its rooms or cache do not carry over.
class SurfaceReadingTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("surface_reading.json");
    }

    // The run up to the surface reading: zones prepared, rooms and their elements collected.
    void Collect(const GS::Array<API_Guid>& zones)
    {
        // The steps build on each other through the context, so their order matters. A failed
        // ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(RoomBook_PrepareZones(context, zones));
        Int32 counter = 0;
        ASSERT_TRUE(RoomBook_CollectRooms(zones, context, "Collect", counter));
        ASSERT_TRUE(RoomBook_CollectElements(context, "Elements", counter));
        // Drops messages from the collection, so the report texts the tests look for can only come
        // from the surface reading.
        Host::ClearReport();
    }

    // Carries the rooms and the read cache from one step to the next. Tests change it between
    // Collect and the reading to set up failures.
    RoomBookContext context;
};

TEST_F(SurfaceReadingTest, ZonesTheSurfaceModelCannotDescribeLeaveTheRun)
{
    GS::Array<API_Guid> zones = {Id("Z-A"), Id("Z-B"), Id("Z-C"), Id("Z-D")};
    Collect(zones);
    ASSERT_EQ(context.rooms.GetSize(), 4u);
    // Dropping some zones is not a failure: the call returns true and removes them from both the
    // zone list and the rooms.
    ASSERT_TRUE(RoomSurfaces_ReadWallsAndProfiles(context, zones));

    // A generic opening in a plain wall and a curved wall each drop their zone.
    EXPECT_EQ(zones, (GS::Array<API_Guid>{Id("Z-B"), Id("Z-C")}));
    EXPECT_EQ(context.rooms.GetSize(), 2u);
    const std::string report = Host::GetReportText();
    EXPECT_TRUE(Contains(report, "Generic Openings are not supported; zone skipped")) << report;
    EXPECT_TRUE(Contains(report, "Unsupported wall geometry; zone skipped")) << report;
    // A generic opening in a profiled wall drops only that wall.
    EXPECT_TRUE(Contains(report, "Generic Openings are not supported; wall skipped")) << report;
    const OtdRoom& profiled = context.rooms.Get(Id("Z-C"));
    // The wall stays registered in surfaceWalls even though it was skipped and gave no pieces.
    EXPECT_TRUE(profiled.surfaceWalls.ContainsKey(Id("W-CW")));
    EXPECT_TRUE(profiled.profileWallPieces.IsEmpty());
    // At four strips per plain wall, 12 strips are three walls; the skipped profiled wall adds
    // none.
    EXPECT_EQ(profiled.straightWallPieces.GetSize(), 12u);

    // The plain walls are read from their records, four strips each, the door on its wall.
    const OtdRoom& plain = context.rooms.Get(Id("Z-B"));
    EXPECT_EQ(plain.straightWallPieces.GetSize(), 16u);
    const RoomSurfaceSource* south = SourceOf(plain, Id("W-BS"));
    ASSERT_NE(south, nullptr);
    EXPECT_EQ(south->preparationMode, 1);
    EXPECT_EQ(south->snapshotStatus, 1);
    // Counts the strips that carry an opening. The door shows up on two of the 16, so openings
    // must not be counted as one per door.
    UIndex withDoor = 0;
    for (const OtdWall& piece : plain.straightWallPieces) withDoor += piece.openings.IsEmpty() ? 0 : 1;
    EXPECT_EQ(withDoor, 2u);
    EXPECT_EQ(plain.partition.zoneGuid, Id("Z-B"));
    EXPECT_FALSE(plain.partition.pieces.IsEmpty());
}

TEST_F(SurfaceReadingTest, DiscoveredSlabIsPreparedOnceFromTheDiscovery)
{
    GS::Array<API_Guid> zones = {Id("Z-B")};
    Collect(zones);
    OtdRoom& room = context.rooms.Get(Id("Z-B"));
    ASSERT_EQ(room.surfaceSources.GetSize(), 1u);
    // The slab is already a candidate before the reading starts, so a second preparation would
    // show up as extra pieces.
    ASSERT_NE(SourceOf(room, Id("S-B")), nullptr);
    // Marks the discovery's entry, so the candidate shows where its data came from.
    room.surfaceSources[0].readErrors.Push(RoomSurfaceReadError{"discovered", 0});
    // Taken before the reading and compared after it: an equal count means the slab was not added
    // twice.
    const USize slabPieces = room.slabCandidates.GetSize();
    ASSERT_TRUE(RoomSurfaces_ReadWallsAndProfiles(context, zones));
    // Looked up afresh, as the reading can remove rooms from the table.
    const OtdRoom& read = context.rooms.Get(Id("Z-B"));
    const RoomSurfaceSource* slab = SourceOf(read, Id("S-B"));
    ASSERT_NE(slab, nullptr);
    ASSERT_EQ(slab->readErrors.GetSize(), 1u);
    EXPECT_EQ(slab->readErrors[0].code, "discovered");
    EXPECT_EQ(read.slabCandidates.GetSize(), slabPieces);
}

TEST_F(SurfaceReadingTest, UnreadableSlabStopsTheRun)
{
    GS::Array<API_Guid> zones = {Id("Z-B")};
    Collect(zones);
    // Without the discovery's entry the slab has to be read, which is where the failure planted
    // below takes effect.
    context.rooms.Get(Id("Z-B")).surfaceSources.Clear();
    ElementRead failed;
    failed.element.header.guid = Id("S-B");
    failed.errorCode = APIERR_BADID;
    // A failed read in the cache stands in for an unreadable element, so the project itself needs
    // no broken slab.
    context.readCache.elements.Put(Id("S-B"), std::make_shared<const ElementRead>(failed));
    // A slab that cannot be read ends the whole run, while an unreadable wall, as in the next
    // test, is merely skipped.
    EXPECT_FALSE(RoomSurfaces_ReadWallsAndProfiles(context, zones));
    EXPECT_TRUE(Contains(Host::GetReportText(), "Cannot read slab; stopped before writing"));
}

TEST_F(SurfaceReadingTest, UnreadableWallIsLeftOutOfThePartition)
{
    GS::Array<API_Guid> zones = {Id("Z-B")};
    Collect(zones);
    ElementRead failed;
    failed.element.header.guid = Id("W-BN");
    failed.errorCode = APIERR_BADID;
    context.readCache.elements.Put(Id("W-BN"), std::make_shared<const ElementRead>(failed));
    ASSERT_TRUE(RoomSurfaces_ReadWallsAndProfiles(context, zones));
    EXPECT_TRUE(Contains(Host::GetReportText(), "Cannot read base wall; wall skipped"));
    const OtdRoom& room = context.rooms.Get(Id("Z-B"));
    // The wall remains listed in surfaceWalls, yet its four strips are missing: 16 - 4 = 12.
    EXPECT_TRUE(room.surfaceWalls.ContainsKey(Id("W-BN")));
    EXPECT_EQ(room.straightWallPieces.GetSize(), 12u);
}

TEST_F(SurfaceReadingTest, ProfiledWallGivesItsStripsSectionsAndFloorSource)
{
    GS::Array<API_Guid> zones = {Id("Z-E")};
    Collect(zones);
    ASSERT_TRUE(RoomSurfaces_ReadWallsAndProfiles(context, zones));
    const std::string report = Host::GetReportText();
    EXPECT_FALSE(Contains(report, "finish")) << report;
    const OtdRoom& room = context.rooms.Get(Id("Z-E"));
    EXPECT_TRUE(room.surfaceWalls.ContainsKey(Id("W-EW")));
    // Strips of a profiled wall go into their own array. The 12 straight pieces checked below
    // therefore belong to the three plain walls.
    EXPECT_FALSE(room.profileWallPieces.IsEmpty());
    EXPECT_FALSE(room.profileSections.IsEmpty());
    ASSERT_EQ(room.profileFloorSources.GetSize(), 1u);
    EXPECT_EQ(room.profileFloorSources[0].wall.header.guid, Id("W-EW"));
    EXPECT_EQ(room.profileFloorSources[0].components.GetSize(), 2u);  // every component, not only the finished
    EXPECT_EQ(room.straightWallPieces.GetSize(), 12u);
}

// Needs no project: the room is built by hand and already carries a failed candidate.
TEST(SurfaceReading, OnlyZoneWithADiagnosticEndsTheRun)
{
    RoomBookContext context;
    const API_Guid zone = APIGuidFromString("C1000000-0000-4000-8000-000000000001");
    OtdRoom room;
    room.candidates.ok = false;
    room.candidates.diagnostics.Push(RoomSurfaceCandidateError{"wallBody", APIERR_GENERAL});
    context.rooms.Put(zone, room);
    GS::Array<API_Guid> zones = {zone};
    Host::ClearReport();
    // With its only zone dropped, nothing is left to work on and the call returns false. In the
    // first test two zones remained, so it returned true.
    EXPECT_FALSE(RoomSurfaces_ReadWallsAndProfiles(context, zones));
    // The list and the rooms are emptied even though the call fails, and the diagnostic's code
    // still reaches the report.
    EXPECT_TRUE(zones.IsEmpty());
    EXPECT_TRUE(context.rooms.IsEmpty());
    EXPECT_TRUE(Contains(Host::GetReportText(), "wallBody"));
}

// ---- beams ----

const API_Guid BeamGuid = APIGuidFromString("B3000000-0000-4000-8000-000000000001");
// Differs from the beam's own guid, so a finish that mixed up beamGuid and sourceGuid would be
// noticed.
const API_Guid SegmentGuid = APIGuidFromString("B3000000-0000-4000-8000-000000000002");

// A beam 6 long along x, 0.2 wide, between z0 and z1, as six analytic faces.
RoomSurfaceSource Beam(double z0, double z1)
{
    // Type 3 and status 1 are what the beam reader accepts; the problem cases below change one of
    // them to be refused.
    RoomSurfaceSource source;
    source.elementGuid = BeamGuid;
    source.sourceGuid = SegmentGuid;
    source.elementType = 3;
    source.snapshotStatus = 1;
    const double x0 = 0, x1 = 6, y0 = -0.1, y1 = 0.1;
    const struct {
        GS::Array<Vec3> points;
        Vec3 normal;
    } faces[] = {
        {{{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}, {0, 0, -1}},
        {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {0, 0, 1}},
        {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, {0, -1, 0}},
        {{{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, {0, 1, 0}},
        {{{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}}, {-1, 0, 0}},
        {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, {1, 0, 0}},
    };
    // All six faces share one body and get ids 1 to 6. The normals are passed in because the point
    // order does not give them: the bottom and top lists run the same way round although they face
    // opposite directions.
    RoomSurfaceBody body;
    Int32 id = 0;
    for (const auto& f : faces) {
        RoomSurface face;
        RoomSurface_FromPlanarPolygon(face, f.points, f.normal, ++id, -1);
        body.faces.Push(face);
    }
    source.bodies.Push(body);
    return source;
}

// Reaches from y = -1 to 1, well past the beam's 0.2 width, so the zone limits the beam only along
// x.
Geometry::Polygon2D Zone(double x0, double x1)
{
    Geometry::Polygon2D zone;
    Geometry::Contour2D contour;
    contour.vertices = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}};
    zone.contours.Push(contour);
    return zone;
}

TEST(SurfaceReading, BeamPartGivesItsSideAndBottomPiecesInsideTheZone)
{
    RoomSurfaceBeamFinish finish;
    GS::Array<RoomSurfaceReadError> diagnostics;
    // The part from 3 to 5 matches the zone's x range, and the height range is 0 to 2.7. The
    // bottom at 2.4 lies inside it and the top at 2.9 does not, while the sides start at 2.4 and
    // so reach into the zone.
    RoomSurface_ReadBeamZones(finish, Beam(2.4, 2.9), {0, 0}, {6, 0}, 3.0, 5.0, 0.0, 2.7, diagnostics, Zone(3, 5));
    EXPECT_TRUE(diagnostics.IsEmpty());
    EXPECT_EQ(finish.beamGuid, BeamGuid);
    EXPECT_EQ(finish.sourceGuid, SegmentGuid);
    EXPECT_EQ(finish.partStart, 3.0);
    EXPECT_EQ(finish.partEnd, 5.0);
    // Indexed by piece kind, so several pieces of one kind set the same entry and their number
    // does not matter.
    bool kinds[4] = {false, false, false, false};
    for (const RoomSurfaceBeamPiece& piece : finish.pieces) {
        kinds[piece.kind] = true;
        for (const Vec3& p : piece.contour) {
            EXPECT_GE(p.x, 3.0 - 1e-9);
            EXPECT_LE(p.x, 5.0 + 1e-9);
        }
    }
    // The top lies above the zone and the end faces run across the axis: neither gives a piece.
    EXPECT_TRUE(kinds[BeamPiece_Bottom]);
    EXPECT_FALSE(kinds[BeamPiece_Top]);
    EXPECT_TRUE(kinds[BeamPiece_Right]);
    EXPECT_TRUE(kinds[BeamPiece_Left]);
}

TEST(SurfaceReading, BeamBottomJustAboveTheZoneTopIsUsedWithinTolerance)
{
    // The bottom lies 5e-7 or 2e-6 above the zone top of 2.7. The first is still taken and the
    // second is not, which places the tolerance between them.
    for (const auto& c : {std::pair<double, bool>{5e-7, true}, std::pair<double, bool>{2e-6, false}}) {
        RoomSurfaceBeamFinish finish;
        GS::Array<RoomSurfaceReadError> diagnostics;
        RoomSurface_ReadBeamZones(finish, Beam(2.7 + c.first, 3.0), {0, 0}, {6, 0}, 0.0, 6.0, 0.0, 2.7, diagnostics,
                                  Zone(1, 5));
        // A beam entirely above the zone is a normal result without pieces, not a problem to
        // record.
        EXPECT_TRUE(diagnostics.IsEmpty()) << c.first;
        EXPECT_EQ(!finish.pieces.IsEmpty(), c.second) << c.first;
        // The sides start above the zone top as well, so the tolerance lets in the bottom but no
        // side pieces.
        for (const RoomSurfaceBeamPiece& piece : finish.pieces) EXPECT_EQ(piece.kind, BeamPiece_Bottom);
    }
}

TEST(SurfaceReading, BeamProblemsAreRecordedAndGiveNoPieces)
{
    RoomSurfaceSource notABeam = Beam(2.4, 2.9);
    notABeam.elementType = 1;
    RoomSurfaceSource unread = Beam(2.4, 2.9);
    unread.snapshotStatus = 3;
    // Every case spoils one input of an otherwise accepted call, so the expected code can be
    // traced to that input.
    const struct {
        const char* code;
        RoomSurfaceSource source;
        // The axis starts at (0, 0), so an end of (0, 0) leaves it without length or direction.
        Vec2 end;
        // Reversed ranges, 5 to 3 along the axis or 2.7 to 0 in height, are invalid. Equal heights
        // of 2.7 are reported under a separate code as an empty part.
        double partStart, partEnd, bottom, top;
        Geometry::Polygon2D zone;
    } cases[] = {
        {"beamSourceSnapshot", notABeam, {6, 0}, 3, 5, 0, 2.7, Zone(3, 5)},
        {"beamSourceSnapshot", unread, {6, 0}, 3, 5, 0, 2.7, Zone(3, 5)},
        {"beamAxis", Beam(2.4, 2.9), {0, 0}, 3, 5, 0, 2.7, Zone(3, 5)},
        {"beamInvalidPart", Beam(2.4, 2.9), {6, 0}, 5, 3, 0, 2.7, Zone(3, 5)},
        {"beamInvalidPart", Beam(2.4, 2.9), {6, 0}, 3, 5, 2.7, 0, Zone(3, 5)},
        {"beamEmptyPart", Beam(2.4, 2.9), {6, 0}, 3, 5, 2.7, 2.7, Zone(3, 5)},
        {"beamZonePolygon", Beam(2.4, 2.9), {6, 0}, 3, 5, 0, 2.7, Geometry::Polygon2D()},
    };
    for (const auto& c : cases) {
        RoomSurfaceBeamFinish finish;
        GS::Array<RoomSurfaceReadError> diagnostics;
        RoomSurface_ReadBeamZones(finish, c.source, {0, 0}, c.end, c.partStart, c.partEnd, c.bottom, c.top,
                                  diagnostics, c.zone);
        // One problem gives exactly one entry. ASSERT is needed because the next lines read the
        // first entry.
        ASSERT_EQ(diagnostics.GetSize(), 1u) << c.code;
        EXPECT_EQ(diagnostics[0].code, c.code);
        EXPECT_EQ(diagnostics[0].errorCode, APIERR_BADPARS) << c.code;
        EXPECT_TRUE(finish.pieces.IsEmpty()) << c.code;
        // The requested part is recorded in the finish even when it is refused.
        EXPECT_EQ(finish.partStart, c.partStart) << c.code;
    }
}

}  // namespace
