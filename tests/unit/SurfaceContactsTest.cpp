// A room's wall and slab pieces rebuilt from its surface contacts: plain walls, faces no other
// stage covers, wall faces cut to the zone's wall parts, and the beams over the room.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "roombook/calculate/SurfaceContacts.hpp"
#include "roombook/calculate/SurfaceReading.hpp"
#include "roombook/collect/RoomCollection.hpp"

namespace {

using namespace Roombook;
using TestHost::Occurrences;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Pieces are matched by the element they were made from, so one beam or wall may count several
// times.
UIndex WallsOf(const OtdRoom& room, const API_Guid& base)
{
    UIndex count = 0;
    for (const OtdWall& wall : room.walls) count += wall.draw.baseGuid == base ? 1 : 0;
    return count;
}

// Returns copies, which stay usable when the room's own list changes.
GS::Array<OtdSlab> SlabsOf(const OtdRoom& room, const API_Guid& base)
{
    GS::Array<OtdSlab> slabs;
    for (const OtdSlab& slab : room.slabs)
        if (slab.draw.baseGuid == base) slabs.Push(slab);
    return slabs;
}

// Put into the read cache in place of a good entry, this makes an element look unreadable without
// altering the loaded project.
ElementRead FailedRead(const API_Guid& guid)
{
    ElementRead read;
    read.element.header.guid = guid;
    read.errorCode = APIERR_BADID;
    return read;
}

// ---- a room read through the run: plain walls, a floor slab and beams ----

class SurfaceContactsRoomTest : public TestHost::AddOnTest {
protected:
    // Runs the collecting stages in the order they depend on each other: zones, rooms, elements,
    // then walls and profiles. A failed stage ends the set-up, so no test works on a half-read
    // room.
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("surface_contacts.json");
        GS::Array<API_Guid> zones = {Id("Z-1")};
        ASSERT_TRUE(RoomBook_PrepareZones(context, zones));
        Int32 counter = 0;
        ASSERT_TRUE(RoomBook_CollectRooms(zones, context, "Collect", counter));
        ASSERT_TRUE(RoomBook_CollectElements(context, "Elements", counter));
        ASSERT_TRUE(RoomSurfaces_ReadWallsAndProfiles(context, zones));
        // Set above the top of B-LOW, which is at 2.5, so that beam counts as low unless a test
        // lowers this value.
        Room().mainTop = 2.7;
        // Lines from collecting are dropped, because the tests count report lines exactly.
        Host::ClearReport();
    }

    // Returns a reference into the context, so changes made through it are what the stage under
    // test sees.
    OtdRoom& Room() { return context.rooms.Get(Id("Z-1")); }

    // Runs the whole contact stage on the room, with the cache that collecting filled. The result
    // is false when the room had to be given up.
    bool Assign() { return OtdRoom_AssignSurfaceContacts(Room(), context.classItems, &context.readCache, trace); }

    // Only the beam parts of one beam.
    void KeepBeamParts(const char* beam)
    {
        GS::Array<RoomBeamPart>& parts = Room().candidates.beamParts;
        // Runs backwards because Delete shifts the later entries down. The index is unsigned, so
        // it counts from the size to 1 and the body uses i - 1.
        for (UIndex i = parts.GetSize(); i > 0; --i)
            if (parts[i - 1].guid != Id(beam)) parts.Delete(i - 1);
    }

    RoomBookContext context;
    FloorDomainTrace trace;
};

// Covers the full stage on an untouched room: which walls remain, in which order, and which beams
// get pieces.
TEST_F(SurfaceContactsRoomTest, PlainWallsKeepTheirStripsAndBeamsAreFinishedOnce)
{
    OtdRoom& room = Room();
    ASSERT_EQ(room.walls.GetSize(), 4u);
    ASSERT_TRUE(Assign());

    // The plain walls' strips come back as collected; their faces are not added again.
    ASSERT_GE(room.walls.GetSize(), 4u);
    // The four collected strips must come first and be the only pieces based on walls. Whatever
    // follows was built from surfaces, here from beams.
    for (UIndex i = 0; i < room.walls.GetSize(); ++i) {
        const OtdWall& wall = room.walls[i];
        EXPECT_EQ(wall.draw.baseType == API_WallID, i < 4) << i;
        EXPECT_EQ(wall.fromSurface, i >= 4) << i;
    }
    // A point contact among two parts: the beam is finished once, its bottom a ceiling piece.
    EXPECT_EQ(WallsOf(room, Id("B-POINT")), 2u);
    const GS::Array<OtdSlab> bottom = SlabsOf(room, Id("B-POINT"));
    ASSERT_EQ(bottom.GetSize(), 1u);
    EXPECT_EQ(bottom[0].draw.typeOtd, TypeOtd_Ceil);
    EXPECT_NEAR(bottom[0].level, 2.4, 1e-9);
    // Two segments: no finish, one report per part. A finishing beam and one the structure
    // display hides: no finish and no report.
    for (const char* beam : {"B-TWO", "B-FIN", "B-HIDDEN"}) {
        EXPECT_EQ(WallsOf(room, Id(beam)), 0u) << beam;
        EXPECT_TRUE(SlabsOf(room, Id(beam)).IsEmpty()) << beam;
    }
    // The last of the three counts covers the whole report. With two lines in all and both naming
    // B-TWO, the finishing beam and the hidden beam are shown to be silent.
    const std::string report = Host::GetReportText();
    EXPECT_EQ(Occurrences(report, "Surface finish: Unsupported beam segment ownership"), 2u) << report;
    EXPECT_EQ(Occurrences(report, "ID:B-TWO"), 2u) << report;
    EXPECT_EQ(Occurrences(report, "Surface finish"), 2u) << report;
}

// The beam's top is at 2.5. With mainTop 2.7 it ends below the ceiling and gets main-wall pieces,
// including a top face. With mainTop 2.5 it reaches the ceiling, so its pieces become ceiling
// pieces and the top face is omitted.
TEST_F(SurfaceContactsRoomTest, LowBeamGivesWallPiecesAndOneReachingTheCeilingCeilingPieces)
{
    struct Case {
        const char* name;
        double mainTop;
        bool hasCeil;
        TypeOtd type;
        UIndex walls;
        UIndex slabs;  // the top face only for a low beam
    };
    // Without a ceiling the level piece is dropped as well, but the two upright sides are still
    // made with the ceiling type.
    const Case cases[] = {
        {"top below mainTop", 2.7, true, TypeOtd_WallMain, 2, 2},
        {"top at mainTop", 2.5, true, TypeOtd_Ceil, 2, 1},
        {"top at mainTop, no ceiling", 2.5, false, TypeOtd_Ceil, 2, 0},
    };
    // A copy taken before the loop, because each case adds pieces to the room and has to start
    // from the collected state.
    const OtdRoom collected = Room();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtdRoom& room = Room();
        room = collected;
        KeepBeamParts("B-LOW");
        room.mainTop = c.mainTop;
        room.hasCeil = c.hasCeil;
        // A number of its own for the ceiling material shows that the level pieces take it even
        // when their type is main wall.
        room.materials[Material_Ceil].material = 7;
        Host::ClearReport();
        ASSERT_TRUE(Assign());
        EXPECT_EQ(Host::GetReportText(), "");
        ASSERT_EQ(WallsOf(room, Id("B-LOW")), c.walls);
        const GS::Array<OtdSlab> slabs = SlabsOf(room, Id("B-LOW"));
        ASSERT_EQ(slabs.GetSize(), c.slabs);
        // The direction check below works like this: a side at y0 = 0.9 that runs 1 towards -x
        // gives -(-1) * (1.0 - 0.9) = 0.1, above zero, so the beam's axis lies on its right. Run
        // the other way, the same side would give -0.1.
        for (const OtdWall& wall : room.walls) {
            if (wall.draw.baseGuid != Id("B-LOW")) continue;
            EXPECT_EQ(wall.draw.typeOtd, c.type);
            EXPECT_EQ(wall.draw.baseType, API_BeamID);
            EXPECT_NEAR(wall.height, 0.3, 1e-9);
            // The finished face looks to the right of the piece, into the beam (axis y = 1).
            EXPECT_GT(-(wall.x1 - wall.x0) * (1.0 - wall.y0), 0.0);
        }
        // Finds the highest level piece without relying on the order in which bottom and top are
        // added.
        double top = 0.0;
        for (const OtdSlab& slab : slabs) {
            EXPECT_EQ(slab.draw.typeOtd, c.type);
            EXPECT_EQ(slab.draw.material.material, 7);
            top = std::fmax(top, slab.level);
        }
        if (c.slabs == 2) {
            EXPECT_NEAR(top, 2.5, 1e-9);
        }
    }
}

// Breaks one input at a time and calls the beam step directly. A broken part costs that part
// alone: one report line with its code and the beam's ID, no pieces, and the unsupported flag left
// clear.
TEST_F(SurfaceContactsRoomTest, BeamPartProblemsSkipThePartWithTheirReport)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        // Takes the context as well as the room, because the unreadable case has to replace a
        // cache entry.
        std::function<void(RoomBookContext&, OtdRoom&)> change;
        const char* report;
        const char* code;
    };
    const Case cases[] = {
        {"start after end", [](RoomBookContext&, OtdRoom& r) { r.candidates.beamParts[0].tBeg = 3.5; },
         "Surface finish: Invalid beam contact interval", "APIERR_BADPARS"},
        {"no end", [nan](RoomBookContext&, OtdRoom& r) { r.candidates.beamParts[0].tEnd = nan; },
         "Surface finish: Invalid beam contact interval", "APIERR_BADPARS"},
        {"no source",
         [](RoomBookContext&, OtdRoom& r) {
             // Clearing the element on the beam sources leaves the part with no source to match,
             // which is reported like a segment with unclear ownership.
             for (RoomSurfaceSource& source : r.candidates.sources)
                 if (source.elementType == API_BeamID) source.elementGuid = APINULLGuid;
         },
         "Surface finish: Unsupported beam segment ownership", "APIERR_BADPARS"},
        {"unreadable",
         [](RoomBookContext& c, OtdRoom&) { c.readCache.elements.Put(Id("B-LOW"), std::make_shared<const ElementRead>(FailedRead(Id("B-LOW")))); },
         "Surface finish: Failed to read beam", "APIERR_BADID"},
        {"no height", [](RoomBookContext&, OtdRoom& r) { r.height = 0.0; },
         "Surface finish: Beam finish rejected: beamEmptyPart", "APIERR_BADPARS"},
        {"no zone polygon", [](RoomBookContext&, OtdRoom& r) { r.zoneSlab.polygon = Geometry::Polygon2D(); },
         "Surface finish: Beam finish rejected: beamZonePolygon", "APIERR_BADPARS"},
    };
    const OtdRoom collected = Room();
    // The cache is copied too, since one case overwrites B-LOW's entry and later cases would
    // otherwise find it unreadable.
    const ReadCache cache = context.readCache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtdRoom& room = Room();
        room = collected;
        context.readCache = cache;
        // Has to come before the change, because the cases address beamParts[0] and rely on it
        // being a part of B-LOW.
        KeepBeamParts("B-LOW");
        c.change(context, room);
        Host::ClearReport();
        bool unsupported = false;
        OtdRoom_AddBeamFinishes(room, context.classItems, &context.readCache, unsupported);
        const std::string report = Host::GetReportText();
        EXPECT_EQ(Occurrences(report, "Surface finish"), 1u) << report;
        EXPECT_TRUE(Contains(report, c.report)) << report;
        EXPECT_TRUE(Contains(report, c.code)) << report;
        EXPECT_TRUE(Contains(report, "ID:B-LOW")) << report;
        // A rejected beam part already has its own line, so it does not raise the flag for skipped
        // pieces.
        EXPECT_FALSE(unsupported);
        EXPECT_EQ(WallsOf(room, Id("B-LOW")), 0u);
        EXPECT_TRUE(SlabsOf(room, Id("B-LOW")).IsEmpty());
    }
}

// W-S is made unreadable after its strips were collected, so the stage has to remove existing
// pieces as well as skip the face. W-E keeps its strip, which shows that the loss stays with one
// wall.
TEST_F(SurfaceContactsRoomTest, UnreadableWallLosesItsStripsAndItsFaceIsSkipped)
{
    OtdRoom& room = Room();
    context.readCache.elements.Put(Id("W-S"), std::make_shared<const ElementRead>(FailedRead(Id("W-S"))));
    ASSERT_TRUE(Assign());
    EXPECT_EQ(WallsOf(room, Id("W-S")), 0u);
    EXPECT_EQ(WallsOf(room, Id("W-E")), 1u);
    const std::string report = Host::GetReportText();
    // Skipped pieces are summed up in one line for the zone instead of one per piece.
    EXPECT_EQ(Occurrences(report, "Surface finish: Unsupported finish pieces were skipped"), 1u) << report;
    EXPECT_TRUE(Contains(report, "type:Zone")) << report;
}

// A union that fails must not leave a partly built room behind: the stage returns false and
// empties both lists, even of strips that were fine before.
TEST_F(SurfaceContactsRoomTest, FailedUnionStopsTheRoomWithItsPiecesEmptied)
{
    OtdRoom& room = Room();
    // A second piece of the same wall face whose recorded area its outline does not give.
    for (const RoomSurfacePiece& piece : room.partition.pieces) {
        if (piece.ownerType != API_WallID) continue;
        // Copied before the change, so the original piece keeps its correct area and the two
        // entries disagree.
        RoomSurfacePiece wrong = piece;
        wrong.area = piece.area / 2;
        room.partition.pieces.Push(wrong);
        // The loop must end here, because Push may move the array that the loop is still walking.
        break;
    }
    EXPECT_FALSE(Assign());
    EXPECT_TRUE(room.walls.IsEmpty());
    EXPECT_TRUE(room.slabs.IsEmpty());
    const std::string report = Host::GetReportText();
    EXPECT_TRUE(Contains(report, "Surface finish: Invalid coplanar wall union")) << report;
    EXPECT_TRUE(Contains(report, "APIERR_BADPARS")) << report;
    EXPECT_TRUE(Contains(report, "type:Zone")) << report;
}

// ---- hand-made rooms over the fixture's walls ----

const API_Guid Zone = APIGuidFromString("C5000000-0000-4000-8000-000000000001");
const API_Guid Column = APIGuidFromString("C5000000-0000-4000-8000-000000000002");
// Used as the owner of wall pieces whose element cannot be read.
const API_Guid Gone = APIGuidFromString("C5000000-0000-4000-8000-000000000003");

// Upright, from a to b, facing to the right of a→b (into the element).
RoomSurfacePiece Upright(const API_Guid& owner, Int32 type, const Vec2& a, const Vec2& b, double z0 = 0.0,
                         double z1 = 2.7)
{
    // The points a and b must differ, because the length divides the normal. For a = (10, 0) and b
    // = (14, 0) it is 4, the normal is (0, -1, 0) and the area with the default heights is 4 * 2.7
    // = 10.8.
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    RoomSurfacePiece piece;
    piece.ownerGuid = owner;
    piece.ownerType = type;
    piece.normal = {(b.y - a.y) / length, -(b.x - a.x) / length, 0.0};
    // Chosen so that normal · point + offset is 0 on the face. For a face along y = 0.3 with
    // normal (0, 1, 0) the offset is -0.3.
    piece.offset = -(piece.normal.x * a.x + piece.normal.y * a.y);
    piece.area = length * (z1 - z0);
    RoomSurfacePieceContour contour;
    // Goes along the bottom from a to b and back along the top, so the outline encloses exactly
    // the area recorded above.
    contour.points = {{a.x, a.y, z0}, {b.x, b.y, z0}, {b.x, b.y, z1}, {a.x, a.y, z1}};
    piece.contours.Push(contour);
    return piece;
}

// Level at z over the box; nz -1 faces down (a floor), +1 up (a ceiling).
RoomSurfacePiece Level(const API_Guid& owner, Int32 type, double x0, double x1, double y0, double y1, double z,
                       double nz)
{
    // Expects x0 < x1 and y0 < y1, otherwise the area turns negative. The outline runs the same
    // way for both values of nz, so the normal alone tells a floor from a ceiling.
    RoomSurfacePiece piece;
    piece.ownerGuid = owner;
    piece.ownerType = type;
    piece.normal = {0.0, 0.0, nz};
    // Follows the same plane rule as the upright pieces: a ceiling at z = 2.7 with nz = 1 gets the
    // offset -2.7.
    piece.offset = -nz * z;
    piece.area = (x1 - x0) * (y1 - y0);
    RoomSurfacePieceContour contour;
    contour.points = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    piece.contours.Push(contour);
    return piece;
}

// The piece as several elements' faces cover it: each (element, element type) one face.
RoomSurfacePiece Shared(RoomSurfacePiece piece, const std::vector<std::pair<API_Guid, Int32>>& faces)
{
    // The piece was passed by value, so the caller's stays as it was. The single owner is cleared
    // because ownership now lies in the source faces, kept in the order given.
    piece.ownerKind = SurfacePiece_SeveralElements;
    piece.ownerGuid = APINULLGuid;
    piece.ownerType = 0;
    for (const auto& [element, type] : faces) {
        RoomSurfaceSourceFace face;
        face.elementGuid = element;
        face.elementType = type;
        piece.sourceFaces.Push(face);
    }
    return piece;
}

// Loads the same project but collects nothing: the tests build their rooms by hand and call single
// steps, so a case contains just the pieces and wall parts it names.
class SurfaceContactsPieceTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("surface_contacts.json");
        Host::ClearReport();
    }

    // A zone along the wall line y = 0 from x 10 to 14, on its +y side.
    static OtdRoom Room()
    {
        // The outline has a single edge, so edge number 1 is valid and 2 refers to nothing.
        // Positions along it start at x = 10.
        OtdRoom room;
        room.zoneGuid = Zone;
        room.height = 2.7;
        room.outlineEdges = {Geometry::Sector{{10, 0}, {14, 0}}};
        // Different numbers for floor and ceiling let a test tell which material a level piece
        // received.
        room.materials[Material_Floor].material = 5;
        room.materials[Material_Ceil].material = 6;
        return room;
    }

    // Starts empty for each test and is shared by the cases within it.
    ReadCache cache;
};

// Each case hands one piece to the step and checks four results: the wall piece made, the
// unsupported flag, the ambiguous owners and the report.
TEST_F(SurfaceContactsPieceTest, SurfacePiecesAreAddedAndWallFacesCutToTheWallParts)
{
    const Vec2 a{10, 0};
    const Vec2 b{14, 0};
    // The two positions are distances along the zone edge, so 1 to 3 on the edge from x = 10 means
    // x from 11 to 13.
    const auto part = [](const char* wall, Int32 edge, double from, double to) {
        return RoomWallPart{Id(wall), edge, from, to};
    };
    struct Case {
        const char* name;
        std::function<RoomSurfacePiece()> piece;
        GS::Array<RoomWallPart> parts;
        double x0, x1;  // of the one wall piece; equal: none
        bool unsupported;
        bool ambiguous;
        const char* report;
    };
    // A wall face is cut to its wall part, or kept whole if the zone has none. A part whose edge
    // does not exist is rejected, and so is a face 0.05 off the edge unless its wall is profiled.
    // Plain walls, beams and level slab faces give nothing and raise no flag. Shared faces are
    // ambiguous only when no owner belongs to one of those groups. The negligible piece measures
    // 0.1 * 0.05 = 0.005.
    const Case cases[] = {
        {"cut to its wall part", [&] { return Upright(Id("W-SLANT"), 1, a, b); }, {part("W-SLANT", 1, 1, 3)}, 11, 13,
         false, false, ""},
        {"no wall part in the zone", [&] { return Upright(Id("W-SLANT"), 1, a, b); }, {}, 10, 14, false, false, ""},
        {"wall part on no zone edge", [&] { return Upright(Id("W-SLANT"), 1, a, b); }, {part("W-SLANT", 2, 1, 3)}, 0,
         0, true, false, "Surface finish: WallPart contact rejected"},
        {"polygonal wall kept as made", [&] { return Upright(Id("W-POLY"), 1, a, b); }, {part("W-POLY", 2, 1, 3)},
         10, 14, false, false, ""},
        {"parallel zone edge, profiled wall", [&] { return Upright(Id("W-PROFILE"), 1, {10, -0.05}, {14, -0.05}); },
         {part("W-PROFILE", 1, 1, 3)}, 11, 13, false, false, ""},
        {"parallel zone edge, other wall", [&] { return Upright(Id("W-SLANT"), 1, {10, -0.05}, {14, -0.05}); },
         {part("W-SLANT", 1, 1, 3)}, 0, 0, true, false, "Surface finish: WallPart contact rejected"},
        {"plain wall", [&] { return Upright(Id("W-S"), 1, {0, 0}, {4, 0}); }, {}, 0, 0, false, false, ""},
        {"unreadable wall", [&] { return Upright(Gone, 1, a, b); }, {}, 0, 0, true, false, ""},
        {"beam", [&] { return Upright(Id("B-LOW"), 3, a, b); }, {}, 0, 0, false, false, ""},
        {"upright slab edge", [&] { return Upright(Id("S-1"), 8, a, b, 0, 0.2); }, {}, 10, 14, false, false, ""},
        {"level slab face", [] { return Level(Id("S-1"), 8, 10, 14, 0, 3, 0, -1); }, {}, 0, 0, false, false, ""},
        {"negligible", [&] { return Upright(Id("W-SLANT"), 1, a, {10.1, 0}, 0, 0.05); }, {}, 0, 0, false, false, ""},
        {"several owners that no stage finishes",
         [&] { return Shared(Upright(APINULLGuid, 0, a, b), {{Id("W-SLANT"), 1}, {Id("W-POLY"), 1}}); }, {}, 0, 0,
         false, true, ""},
        {"several owners, one a plain wall",
         [&] { return Shared(Upright(APINULLGuid, 0, a, b), {{Id("W-SLANT"), 1}, {Id("W-S"), 1}}); }, {}, 0, 0,
         false, false, ""},
        {"several owners, one a beam",
         [&] { return Shared(Upright(APINULLGuid, 0, a, b), {{Id("W-SLANT"), 1}, {Id("B-LOW"), 3}}); }, {}, 0, 0,
         false, false, ""},
        {"several owners of a level slab face",
         [] { return Shared(Level(APINULLGuid, 0, 10, 14, 0, 3, 0, -1), {{Id("S-1"), 8}, {Id("W-SLANT"), 1}}); }, {},
         0, 0, false, false, ""},
        {"no owner and no face",
         [&] {
             // With no owner and no source face there is nothing to finish, so the piece is passed
             // over silently.
             RoomSurfacePiece piece = Upright(APINULLGuid, 0, a, b);
             piece.ownerKind = SurfacePiece_NoSourceFace;
             return piece;
         },
         {}, 0, 0, false, false, ""},
        {"no owner with a face",
         [&] {
             RoomSurfacePiece piece = Upright(APINULLGuid, 0, a, b);
             piece.ownerKind = SurfacePiece_NoSourceFace;
             // A source face without an owner is a contradiction, so this piece has to raise the
             // flag.
             piece.sourceFaces.Push(RoomSurfaceSourceFace());
             return piece;
         },
         {}, 0, 0, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtdRoom room = Room();
        room.partition.pieces.Push(c.piece());
        room.wallParts = c.parts;
        Host::ClearReport();
        bool unsupported = false;
        GS::Array<API_Guid> ambiguous;
        // Returns true even for rejected pieces; the caller learns of them through the flag and
        // the list. An unreadable wall therefore writes no line here, and the summary line appears
        // only when the whole stage runs.
        ASSERT_TRUE(OtdRoom_AddSurfacePieces(room, &cache, unsupported, ambiguous));
        EXPECT_EQ(unsupported, c.unsupported);
        EXPECT_EQ(!ambiguous.IsEmpty(), c.ambiguous);
        EXPECT_TRUE(room.slabs.IsEmpty());
        // Equal bounds mark a case that expects no wall piece, so any pair of equal numbers would
        // do.
        const bool made = c.x0 != c.x1;
        ASSERT_EQ(room.walls.GetSize(), made ? 1u : 0u);
        if (made) {
            const OtdWall& wall = room.walls[0];
            // A piece may run in either direction along the edge, so the ends are compared by
            // minimum and maximum.
            EXPECT_NEAR(std::fmin(wall.x0, wall.x1), c.x0, 1e-9);
            EXPECT_NEAR(std::fmax(wall.x0, wall.x1), c.x1, 1e-9);
            EXPECT_TRUE(wall.fromSurface);
        }
        const std::string report = Host::GetReportText();
        if (std::string(c.report).empty()) {
            EXPECT_EQ(report, "");
        } else {
            EXPECT_EQ(Occurrences(report, c.report), 1u) << report;
            EXPECT_TRUE(Contains(report, "APIERR_BADPARS")) << report;
        }
    }
}

// Fixes the order of the finished list: pieces built from surfaces, then the strips of plain
// walls, then the profile pieces.
TEST_F(SurfaceContactsPieceTest, PlainStripsThenProfilePiecesFollowTheSurfacePieces)
{
    OtdRoom room = Room();
    const auto strip = [](const char* wall) {
        OtdWall piece;
        piece.draw.baseGuid = Id(wall);
        piece.draw.baseType = API_WallID;
        return piece;
    };
    room.hasFloor = false;  // no slab projection
    room.hasCeil = false;
    // Of these three only W-S stays. W-SLANT is not a plain wall, and W-E is entered in
    // surfaceWalls on the next line, which removes its strip although the wall is plain.
    room.walls = {strip("W-SLANT"), strip("W-S"), strip("W-E")};
    room.surfaceWalls.Put(Id("W-E"), true);
    OtdWall profiled = strip("W-PROFILE");
    profiled.height = 1.5;
    room.profileWallPieces.Push(profiled);
    room.partition.pieces.Push(Upright(Id("S-1"), 8, {10, 0}, {14, 0}, 0, 0.2));
    // Switches to a zone that exists in the project, because the report line has to name its
    // number and name.
    room.zoneGuid = Id("Z-1");
    const API_Guid slanted = Id("W-SLANT");
    const API_Guid polygonal = Id("W-POLY");
    // This piece and the next share the same two walls in opposite order, so the single report
    // line must list each wall once, in the order first met.
    room.partition.pieces.Push(Shared(Upright(APINULLGuid, 0, {10, 0}, {12, 0}), {{slanted, 1}, {polygonal, 1}}));
    room.partition.pieces.Push(Shared(Upright(APINULLGuid, 0, {12, 0}, {14, 0}), {{polygonal, 1}, {slanted, 1}}));
    FloorDomainTrace trace;
    ASSERT_TRUE(OtdRoom_AssignSurfaceContacts(room, {}, &cache, trace));
    // One slab edge, one strip and one profile piece; the two ambiguous faces add nothing.
    ASSERT_EQ(room.walls.GetSize(), 3u);
    EXPECT_EQ(room.walls[0].draw.baseGuid, Id("S-1"));
    EXPECT_EQ(room.walls[1].draw.baseGuid, Id("W-S"));
    EXPECT_EQ(room.walls[2].draw.baseGuid, Id("W-PROFILE"));
    const std::string report = Host::GetReportText();
    // One line for the room, naming each element once and the zone by its number and name.
    EXPECT_EQ(Occurrences(report, "Surface finish: Ambiguous surface contacts were not assigned: W-SLANT, W-POLY "
                                  "(zone 1.05 Kitchen)"),
              1u)
        << report;
    EXPECT_EQ(Occurrences(report, "Ambiguous"), 1u) << report;
    EXPECT_TRUE(Contains(report, "ID:Z-1")) << report;
    EXPECT_FALSE(Contains(report, "ERROR")) << report;  // code 0
    EXPECT_FALSE(Contains(report, "Unsupported")) << report;
}

// Side pieces already in the room take precedence over the slab's own face in the same plane, so
// the same surface is not finished twice.
TEST_F(SurfaceContactsPieceTest, ASlabFaceIsFinishedOnlyWhereItsSidePiecesLeaveIt)
{
    // The slab S-1's face along y = 0, x 10..14, 0.2 high; side pieces of the slab along it.
    const auto side = [](double x0, double x1) {
        OtdWall piece;
        piece.draw.baseGuid = Id("S-1");
        piece.draw.baseType = API_SlabID;
        piece.draw.typeOtd = TypeOtd_Floor;
        // Marks the piece as a slab's side; the face piece made by the step must not carry this
        // mark.
        piece.slabSide = true;
        piece.fromSurface = true;
        piece.x0 = x0;
        piece.x1 = x1;
        piece.height = 0.2;
        return piece;
    };
    struct Case {
        const char* name;
        GS::Array<OtdWall> sides;
        double from, to;  // of the face piece left; equal: none
    };
    // Has the same length but lies at y = 1, so it must not reduce the face at y = 0.
    OtdWall elsewhere = side(10, 14);
    elsewhere.y0 = elsewhere.y1 = 1.0;
    // The second case runs from 14 to 10, which shows that the direction of a side piece does not
    // matter. In the third, 10 to 12 is covered and 12 to 14 remains.
    const Case cases[] = {
        {"no side pieces", {}, 10, 14},
        {"a side piece over all of it", {side(14, 10)}, 0, 0},
        {"a side piece over half of it", {side(10, 12)}, 12, 14},
        {"a side piece in another plane", {elsewhere}, 10, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtdRoom room = Room();
        room.walls = c.sides;
        room.partition.pieces.Push(Upright(Id("S-1"), API_SlabID, {10, 0}, {14, 0}, 0, 0.2));
        bool unsupported = false;
        GS::Array<API_Guid> ambiguous;
        ASSERT_TRUE(OtdRoom_AddSurfacePieces(room, &cache, unsupported, ambiguous));
        EXPECT_FALSE(unsupported);
        // The side pieces stay in the list, and at most one face piece is added behind them, which
        // is why the last entry is examined below.
        ASSERT_EQ(room.walls.GetSize(), c.sides.GetSize() + (c.from != c.to ? 1 : 0));
        if (c.from == c.to) continue;
        const OtdWall& face = room.walls.GetLast();
        EXPECT_FALSE(face.slabSide);
        EXPECT_NEAR(std::fmin(face.x0, face.x1), c.from, 1e-9);
        EXPECT_NEAR(std::fmax(face.x0, face.x1), c.to, 1e-9);
        EXPECT_NEAR(face.height, 0.2, 1e-9);
    }
}

// Tests the conversion of a single piece, without the filtering by wall parts and other stages.
// The result is false if the piece cannot be converted, and true if it was converted or may be
// left out.
TEST_F(SurfaceContactsPieceTest, OnePieceBecomesWallOrFloorAndCeilingPieces)
{
    struct Case {
        const char* name;
        RoomSurfacePiece piece;
        // 0 leaves the type to the piece itself; in the cases below 1 gives the main wall type and
        // 9 the ceiling type.
        Int32 forced;
        bool hasFloor;
        bool ok;
        UIndex walls;
        UIndex slabs;
        TypeOtd type;  // of the pieces made
        Int16 material;  // slabs
        double thickness;  // walls
        bool reversed;
    };
    // Keeps a valid owner on purpose, so the refusal can only come from the owner kind.
    RoomSurfacePiece severalOwners = Upright(Column, 2, {10, 0}, {14, 0});
    severalOwners.ownerKind = SurfacePiece_SeveralElements;
    RoomSurfacePiece triangle = Upright(Column, 2, {10, 0}, {14, 0});
    triangle.contours[0].points = {{10, 0, 0}, {14, 0, 0}, {12, 0, 2}};
    // Matches the outline, 4 * 2 / 2 = 4, so the triangle is refused for its shape and not for a
    // wrong area.
    triangle.area = 4.0;
    // A forced type overrides the missing floor and takes the ceiling material 6. It applies to
    // columns and to a wall's long face, but the wall's end face keeps the main wall type and gets
    // thickness 0. The negligible piece has no owner and still succeeds, so size is judged before
    // ownership; the larger piece without an owner is refused.
    const Case cases[] = {
        {"floor", Level(Id("S-1"), 8, 10, 14, 0, 3, 0, -1), 0, true, true, 0, 1, TypeOtd_Floor, 5, 0, false},
        {"floor without a floor", Level(Id("S-1"), 8, 10, 14, 0, 3, 0, -1), 0, false, true, 0, 0, TypeOtd_None, 0, 0,
         false},
        {"ceiling", Level(Id("S-1"), 8, 10, 14, 0, 3, 2.7, 1), 0, true, true, 0, 1, TypeOtd_Ceil, 6, 0, false},
        {"floor forced to a wall type", Level(Id("S-1"), 8, 10, 14, 0, 3, 0, -1), 1, false, true, 0, 1,
         TypeOtd_WallMain, 6, 0, false},
        {"wall face along its flipped wall", Upright(Id("W-SLANT"), 1, {10, 0}, {14, 0}), 9, true, true, 1, 0,
         TypeOtd_Ceil, 0, 0.3, true},
        {"wall face against its flipped wall", Upright(Id("W-SLANT"), 1, {14, 0.3}, {10, 0.3}), 0, true, true, 1, 0,
         TypeOtd_WallMain, 0, 0.3, false},
        {"wall end face keeps its type", Upright(Id("W-SLANT"), 1, {14, 0}, {14, 0.3}), 9, true, true, 1, 0,
         TypeOtd_WallMain, 0, 0, false},
        {"column", Upright(Column, 2, {10, 0}, {14, 0}), 0, true, true, 1, 0, TypeOtd_Column, 0, 0, false},
        {"column forced", Upright(Column, 2, {10, 0}, {14, 0}), 9, true, true, 1, 0, TypeOtd_Ceil, 0, 0, false},
        {"unreadable wall", Upright(Gone, 1, {10, 0}, {14, 0}), 0, true, false, 0, 0, TypeOtd_None, 0, 0,
         false},
        {"several owners", severalOwners, 0, true, false, 0, 0, TypeOtd_None, 0, 0, false},
        {"no owner", Upright(APINULLGuid, 2, {10, 0}, {14, 0}), 0, true, false, 0, 0, TypeOtd_None, 0, 0, false},
        {"negligible", Upright(APINULLGuid, 2, {10, 0}, {10.1, 0}, 0, 0.05), 0, true, true, 0, 0, TypeOtd_None, 0, 0,
         false},
        {"triangle", triangle, 0, true, false, 0, 0, TypeOtd_None, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtdRoom room = Room();
        room.hasFloor = c.hasFloor;
        // Compared with ASSERT, because the counts below mean nothing if the piece was accepted or
        // refused wrongly.
        ASSERT_EQ(OtdRoom_AddSurfacePiece(room, c.piece, &cache, c.forced), c.ok);
        ASSERT_EQ(room.walls.GetSize(), c.walls);
        ASSERT_EQ(room.slabs.GetSize(), c.slabs);
        for (const OtdWall& wall : room.walls) {
            EXPECT_EQ(wall.draw.typeOtd, c.type);
            EXPECT_EQ(wall.baseThickness, c.thickness);
            EXPECT_EQ(wall.reversed, c.reversed);
        }
        for (const OtdSlab& slab : room.slabs) {
            EXPECT_EQ(slab.draw.typeOtd, c.type);
            EXPECT_EQ(slab.draw.material.material, c.material);
        }
    }
    // Checked once after the loop: this step writes no report even when it refuses a piece, so
    // reporting is left to its callers.
    EXPECT_EQ(Host::GetReportText(), "");
}

// Starts from a default wall and changes one field per case, so a wrong result points at the field
// responsible. Composite structure and a trapezoid plan still count as plain; a profile, curve,
// lean, slanted section, log wall or footprint kind does not.
TEST(SurfaceContacts, PlainWallIsStraightUprightAndFollowsItsReferenceLine)
{
    struct Case {
        const char* name;
        std::function<void(API_Element&)> change;
        bool plain;
    };
    const Case cases[] = {
        {"basic", [](API_Element&) {}, true},
        {"composite", [](API_Element& e) { e.wall.modelElemStructureType = API_CompositeStructure; }, true},
        {"trapezoid", [](API_Element& e) { e.wall.type = APIWtyp_Trapez; }, true},
        {"profiled", [](API_Element& e) { e.wall.modelElemStructureType = API_ProfileStructure; }, false},
        {"curved", [](API_Element& e) { e.wall.angle = 0.3; }, false},
        {"leaning", [](API_Element& e) { e.wall.inclination = 0.1; }, false},
        {"slanted face", [](API_Element& e) { e.wall.profileType = APISect_Slanted; }, false},
        {"log wall", [](API_Element& e) { e.wall.logWall = true; }, false},
        {"footprint kind", [](API_Element& e) { e.wall.footprintKind = 1; }, false},
        {"not a wall", [](API_Element& e) { e.header.type = API_ElemType(API_SlabID); }, false},
    };
    for (const Case& c : cases) {
        API_Element element;
        element.header.type = API_ElemType(API_WallID);
        // Applied after the type is set, since the last case replaces that type with a slab's.
        c.change(element);
        EXPECT_EQ(Wall_IsPlain(element), c.plain) << c.name;
    }
}

}  // namespace
