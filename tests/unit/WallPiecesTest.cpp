// Wall pieces of a room: height bands, openings cut to them, reveal pieces and the stage that
// turns a room's walls into its final pieces.
#include <cmath>
#include <string>
#include <vector>

#include "API/ElementMemo.hpp"
#include "API/Properties.hpp"
#include "AddOnTest.hpp"
#include "HostSettings.hpp"
#include "roombook/calculate/WallPieces.hpp"
#include "roombook/records/GeometryPrimitives.hpp"

namespace {

using namespace Roombook;

const API_Guid WallGuid = APIGuidFromString("A6000000-0000-4000-8000-000000000001");
const API_Guid SlabGuid = APIGuidFromString("A6000000-0000-4000-8000-000000000008");
const API_Guid ZoneGuid = APIGuidFromString("A6000000-0000-4000-8000-000000000017");
const API_Guid DoorGuid = APIGuidFromString("B6000000-0000-4000-8000-000000000001");
const API_Guid WindowA = APIGuidFromString("B6000000-0000-4000-8000-000000000002");
const API_Guid WindowB = APIGuidFromString("B6000000-0000-4000-8000-000000000003");

FinishMaterial Slot(const char* text, const char* resultKey, Int16 material)
{
    FinishMaterial slot;
    slot.text = text;
    slot.resultKey = resultKey;
    slot.material = material;
    return slot;
}

// Every slot set and counted apart, so a band's kind survives the material choice.
MaterialSlots Slots()
{
    MaterialSlots slots;
    slots[Material_Up] = Slot("Up", "{up}", 1);
    slots[Material_Main] = Slot("Main", "{main}", 2);
    slots[Material_Down] = Slot("Down", "{down}", 3);
    slots[Material_Reveals] = Slot("Reveal", "{reveal}", 4);
    slots[Material_Floor] = Slot("Floor", "{floor}", 5);
    slots[Material_Zone] = Slot("Zone", "{zone}", 9);
    return slots;
}

// The default height 3.3 equals the default height of Piece, so the bands 0.9, 2.1 and 0.3 fill
// the piece exactly.
WallBandHeights Bands(double down, double main, double up, double height = 3.3)
{
    WallBandHeights bands;
    bands.down = down;
    bands.main = main;
    bands.up = up;
    bands.height = height;
    return bands;
}

// A plain wall piece along x from 0 to 4, its base at 0.
OtdWall Piece(double height = 3.3, double base = 0.0)
{
    OtdWall piece;
    piece.x1 = 4.0;
    OtdWall_SetBaseHeight(piece, base);
    piece.height = height;
    piece.draw.baseGuid = WallGuid;
    piece.draw.baseType = API_WallID;
    piece.draw.favoriteType = API_WallID;
    piece.draw.typeOtd = TypeOtd_WallMain;
    return piece;
}

OtdOpening Opening(const API_Guid& guid, double position, double width, double bottom, double height)
{
    OtdOpening opening;
    opening.guid = guid;
    opening.position = position;
    opening.width = width;
    opening.bottom = bottom;
    // The bottom is a height, while lower is measured from the base of the piece. They agree here
    // because the uncut piece stands at 0, and cutting to a higher band makes them differ.
    opening.lower = bottom;
    opening.height = height;
    // Deep enough for reveals to be made. The shallow case overrides it with 5e-5.
    opening.revealDepth = 0.2;
    return opening;
}

// One expected piece: its kind as a number, the height of its base and its own height.
struct Band {
    Int32 typeOtd;
    double bottom;
    double height;
};

void ExpectBands(const GS::Array<OtdWall>& pieces, const std::vector<Band>& bands)
{
    // The count comes first because the loop indexes both lists. Pieces are expected in the order
    // lower, main, upper.
    ASSERT_EQ(pieces.GetSize(), bands.size());
    for (UIndex i = 0; i < pieces.GetSize(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].draw.typeOtd, bands[i].typeOtd);
        EXPECT_NEAR(OtdWall_BaseHeight(pieces[i]), bands[i].bottom, 1e-9);
        EXPECT_NEAR(pieces[i].height, bands[i].height, 1e-9);
    }
}

// Bands stack from the floor: 0.9, 2.1 and 0.3 give the ranges 0 to 0.9, 0.9 to 3.0 and 3.0 to
// 3.3. A piece 2.0 high therefore gets 1.1 of the main band and nothing of the upper one.
TEST(WallPiecesTest, PieceCutIntoTheRoomsBands)
{
    struct Case {
        const char* what;
        OtdWall piece;
        WallBandHeights bands;
        std::vector<Band> expected;
    };
    // In the last case the piece would reach 4.09995 by its own height. The expected 2.40005 is
    // 3.3 minus the base 0.89995, so the whole height still ends at the height given with the
    // bands.
    const Case cases[] = {
        {"three bands", Piece(), Bands(0.9, 2.1, 0.3), {{3, 0.0, 0.9}, {1, 0.9, 2.1}, {2, 3.0, 0.3}}},
        {"no bands: whole with its own kind", Piece(), Bands(0, 0, 0), {{1, 0.0, 3.3}}},
        {"a lower piece stops below the upper band", Piece(2.0), Bands(0.9, 2.1, 0.3), {{3, 0, 0.9}, {1, 0.9, 1.1}}},
        // Nothing in the upper band: the whole height, of the upper band's kind.
        {"only an upper band that misses", Piece(1.0, 1.0), Bands(0, 0, 0.3), {{2, 1.0, 1.0}}},
        // Less than 1e-4 of the lower band on the piece: the whole height, of the lower band's kind.
        {"5e-5 of a band on the piece", Piece(3.2, 0.89995), Bands(0.9, 0, 0), {{3, 0.89995, 2.40005}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GS::Array<OtdWall> out;
        OtdWall_SplitByHeightBands(out, c.piece, c.bands, Slots());
        ExpectBands(out, c.expected);
    }
}

// The kind depends on what the piece came from as well as on the band. Columns differ from walls
// in the main band only, and slab sides of a floor or ceiling keep one kind throughout. A slab
// side counted as wall becomes a floor piece in the lower band but a wall piece above it.
TEST(WallPiecesTest, KindOfEachBand)
{
    struct Case {
        const char* what;
        Int32 typeOtd;
        Int32 baseType;
        TypeOtd lower, main, upper, whole;
    };
    const Case cases[] = {
        {"wall", 1, API_WallID, TypeOtd_WallDown, TypeOtd_WallMain, TypeOtd_WallUp, TypeOtd_WallUp},
        {"reveal", 4, 4, TypeOtd_RevealDown, TypeOtd_RevealMain, TypeOtd_RevealUp, TypeOtd_RevealMain},
        {"column", 1, API_ColumnID, TypeOtd_WallDown, TypeOtd_Column, TypeOtd_WallUp, TypeOtd_Column},
        {"slab side of a floor", 8, API_SlabID, TypeOtd_Floor, TypeOtd_Floor, TypeOtd_Floor, TypeOtd_Floor},
        {"slab side of a ceiling", 9, API_SlabID, TypeOtd_Ceil, TypeOtd_Ceil, TypeOtd_Ceil, TypeOtd_Ceil},
        {"slab side counted as wall", 1, API_SlabID, TypeOtd_Floor, TypeOtd_WallMain, TypeOtd_WallUp, TypeOtd_WallUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OtdWall piece;
        piece.draw.typeOtd = static_cast<TypeOtd>(c.typeOtd);
        piece.draw.baseType = c.baseType;
        EXPECT_EQ(OtdWall_BandType(piece, WallBand_Lower), c.lower);
        EXPECT_EQ(OtdWall_BandType(piece, WallBand_Main), c.main);
        EXPECT_EQ(OtdWall_BandType(piece, WallBand_Upper), c.upper);
        // The upper wall kind is what the caller asks for. Walls and slab sides counted as wall
        // take it, while reveals, columns and the other slab sides answer with their own kind.
        EXPECT_EQ(OtdWall_WholeHeightType(piece, TypeOtd_WallUp), c.whole);
    }
}

// Height and bottom are passed in and come back clipped, and top is filled in. For the piece from
// 0 to 3.3, a band from -1 to 9 comes back as 0 to 3.3. A remainder below 1e-4 is refused, as 5e-5
// and 9e-5 show.
TEST(WallPiecesTest, BandClippedToThePiece)
{
    struct Case {
        const char* what;
        double height, bottom;
        bool ok;
        double clippedHeight, clippedBottom, top;
    };
    const Case cases[] = {
        {"inside", 1.0, 1.0, true, 1.0, 1.0, 2.0},
        {"reaching below and above", 10.0, -1.0, true, 3.3, 0.0, 3.3},
        {"ending 5e-5 above the base", 1.0, -1.0 + 5e-5, false, 0, 0, 0},
        {"starting at the top", 1.0, 3.3, false, 0, 0, 0},
        {"ending at the base", 1.0, -1.0, false, 0, 0, 0},
        {"too thin", 9e-5, 1.0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double height = c.height;
        double bottom = c.bottom;
        double top = -1.0;
        ASSERT_EQ(OtdWall_ClipBand(Piece(), height, bottom, top), c.ok);
        // After a refusal the three numbers are not checked, so callers should not rely on them.
        if (!c.ok) continue;
        EXPECT_NEAR(height, c.clippedHeight, 1e-12);
        EXPECT_NEAR(bottom, c.clippedBottom, 1e-12);
        EXPECT_NEAR(top, c.top, 1e-12);
    }
    GS::Array<OtdWall> out;
    // The same sliver through the next level up: a refused band must leave the output list
    // untouched.
    EXPECT_FALSE(OtdWall_AddBand(Piece(), out, 1.0, -1.0 + 5e-5, TypeOtd_WallDown, Slots()));
    EXPECT_TRUE(out.IsEmpty());
}

// The door from 0 to 2.1 gives 0.9 to the lower band and the remaining 1.2 to the main one. The
// upper band starts at 3.0, above the door, and gets no opening.
TEST(WallPiecesTest, OpeningsCutToEachBand)
{
    OtdWall piece = Piece();
    piece.openings = {Opening(DoorGuid, 1.0, 0.9, 0.0, 2.1)};
    GS::Array<OtdWall> out;
    OtdWall_SplitByHeightBands(out, piece, Bands(0.9, 2.1, 0.3), Slots());
    ASSERT_EQ(out.GetSize(), 3u);
    ASSERT_EQ(out[0].openings.GetSize(), 1u);
    EXPECT_NEAR(out[0].openings[0].height, 0.9, 1e-12);
    EXPECT_NEAR(out[0].openings[0].lower, 0.0, 1e-12);
    ASSERT_EQ(out[1].openings.GetSize(), 1u);
    EXPECT_NEAR(out[1].openings[0].height, 1.2, 1e-12);
    EXPECT_NEAR(out[1].openings[0].bottom, 0.9, 1e-12);
    // The main band's share starts at the band's own base, so lower is 0 although bottom is 0.9.
    EXPECT_NEAR(out[1].openings[0].lower, 0.0, 1e-12);
    EXPECT_TRUE(out[2].openings.IsEmpty());

    // Openings ending at the band's bottom or starting at its top, and slivers, are dropped.
    OtdWall band = Piece();
    band.openings = {Opening(DoorGuid, 1.0, 0.9, 0.0, 1.0), Opening(WindowA, 2.0, 0.5, 2.0, 0.5),
                     Opening(WindowB, 3.0, 5e-5, 1.2, 0.5), Opening(WindowA, 3.5, 0.3, 1.5, 0.2)};
    // The band runs from 1.0 to 2.0. Of the four openings the door ends at 1.0, the first window
    // starts at 2.0 and the second is 5e-5 wide, which leaves the last one.
    OtdWall_ClipOpeningsToBand(band, 1.0, 1.0, 2.0);
    ASSERT_EQ(band.openings.GetSize(), 1u);
    // The opening starts at 1.5 and the band at 1.0, so it lies 0.5 above the band's base.
    EXPECT_NEAR(band.openings[0].lower, 0.5, 1e-12);
}

// Face pieces are stricter than plain ones: a sliver of a hole is not dropped but makes the whole
// band fail.
TEST(WallPiecesTest, FacePieceBands)
{
    OtdWall face = Piece();
    face.fromSurface = true;
    face.slopeX = 0.1;
    GS::Array<OtdWall> out;
    // The band is given as height, then bottom. A bottom of 0.9 with a lean of 0.1 shifts the
    // piece by 0.09.
    ASSERT_TRUE(OtdWall_AddBand(face, out, 2.1, 0.9, TypeOtd_WallMain, Slots()));
    EXPECT_NEAR(out[0].x0, 0.09, 1e-12);  // leaning out as it rises
    EXPECT_NEAR(out[0].x1, 4.09, 1e-12);

    // A hole that only touches the band by a sliver, or is a sliver, cannot be cut out of it.
    struct Case {
        const char* what;
        OtdOpening hole;
        bool ok;
    };
    // A hole that ends exactly at 0.9 leaves the band alone and passes, but one that ends at
    // 0.90005 fails.
    const Case cases[] = {
        {"reaching 5e-5 into the band", Opening(APINULLGuid, 2.0, 1.0, 0.0, 0.9 + 5e-5), false},
        {"5e-5 wide", Opening(APINULLGuid, 2.0, 5e-5, 1.0, 1.0), false},
        {"ending at the band", Opening(APINULLGuid, 2.0, 1.0, 0.0, 0.9), true},
        {"well inside", Opening(APINULLGuid, 2.0, 1.0, 1.0, 1.0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        face.openings = {c.hole};
        // A successful case adds its piece, so the list is emptied before the next one.
        out.Clear();
        EXPECT_EQ(OtdWall_AddBand(face, out, 2.1, 0.9, TypeOtd_WallMain, Slots()), c.ok);
    }
    // A face with nothing left of it.
    face.openings = {Opening(APINULLGuid, 2.0, 4.0, 0.0, 3.3)};
    EXPECT_FALSE(OtdWall_AddBand(face, out, 2.1, 0.9, TypeOtd_WallMain, Slots()));
}

// A window gives two jambs and a head, unless the piece ends below the window's top, when there is
// no head to make. The sill never counts among the pieces.
TEST(WallPiecesTest, RevealsOfAWindow)
{
    // Points into the room, so reveals 0.2 deep reach from y = 0 to y = -0.2.
    const Vec2 inward{0.0, -1.0};
    struct Case {
        const char* what;
        OtdOpening window;
        double pieceHeight;
        size_t pieces;  // two jambs, then the head
    };
    OtdOpening off = Opening(WindowA, 2.0, 1.0, 0.9, 1.5);
    off.revealOn = false;
    OtdOpening shallow = Opening(WindowA, 2.0, 1.0, 0.9, 1.5);
    // Below the smallest depth that still makes a reveal.
    shallow.revealDepth = 5e-5;
    const Case cases[] = {
        {"jambs and head", Opening(WindowA, 2.0, 1.0, 0.9, 1.5), 3.3, 3},
        {"top cut by the piece: jambs only", Opening(WindowA, 2.0, 1.0, 0.9, 1.5), 2.0, 2},
        {"reveals off", off, 3.3, 0},
        {"too shallow", shallow, 3.3, 0},
        {"above the piece", Opening(WindowA, 2.0, 1.0, 0.9, 1.5), 0.9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Works on a copy, because the call marks the window once its reveals are made.
        OtdOpening window = c.window;
        GS::Array<OtdWall> out;
        OtdOpening_AddRevealPieces(Piece(c.pieceHeight), window, inward, out, Bands(0, 0, 0), Slots());
        ASSERT_EQ(out.GetSize(), c.pieces);
        // The mark is set only when pieces were really added, so a refused window stays unmarked.
        EXPECT_EQ(window.revealsMade, c.pieces > 0);
        for (const OtdWall& reveal : out) {
            EXPECT_EQ(reveal.draw.baseGuid, WallGuid);
            EXPECT_EQ(reveal.draw.baseType, 4);
            EXPECT_EQ(reveal.draw.typeOtd, TypeOtd_RevealMain);
            EXPECT_NEAR(reveal.depth, 0.2, 1e-12);
        }
        if (c.pieces == 0) continue;
        // With the piece cut at 2.0, the jambs are 1.1 high and not 1.5.
        const double jambHeight = std::min(1.5, c.pieceHeight - 0.9);
        for (UIndex i = 0; i < 2; ++i) {
            const OtdWall& jamb = out[i];
            EXPECT_EQ(jamb.draw.favoriteType, API_WallID);
            EXPECT_FALSE(jamb.draw.faceOffset);
            // Both jambs stand in the opening: a piece's body lies on the left of its run.
            EXPECT_NEAR(jamb.x0, i == 0 ? 1.5 : 2.5, 1e-12);
            EXPECT_NEAR(jamb.x1, jamb.x0, 1e-12);
            EXPECT_NEAR(std::min(jamb.y0, jamb.y1), -0.2, 1e-12);
            EXPECT_NEAR(std::max(jamb.y0, jamb.y1), 0.0, 1e-12);
            // Turning the run (dx, dy) to its left gives (-dy, dx), and this is the x part. For
            // the jamb at 1.5 it must be positive and for the one at 2.5 negative, so the two
            // jambs run in opposite directions.
            const double leftX = -(jamb.y1 - jamb.y0);
            EXPECT_GT(leftX * (2.0 - jamb.x0), 0.0) << "jamb " << i << " faces away from the opening";
            EXPECT_NEAR(OtdWall_BaseHeight(jamb), 0.9, 1e-12);
            EXPECT_NEAR(jamb.height, jambHeight, 1e-12);
            // For a jamb the extent is its height, not its run of 0.2. The head below uses its
            // length.
            EXPECT_NEAR(jamb.extent, jambHeight, 1e-12);
        }
        if (c.pieces < 3) continue;
        const OtdWall& head = out[2];
        // The head is drawn with a beam and the jambs with walls, which is why the two expect
        // different favorite types.
        EXPECT_EQ(head.draw.favoriteType, API_BeamID);
        EXPECT_TRUE(head.draw.faceOffset);
        EXPECT_NEAR(head.height, 0.001, 1e-12);
        // The window's bottom 0.9 plus its height 1.5 puts the head at 2.4.
        EXPECT_NEAR(OtdWall_BaseHeight(head), 2.4, 1e-12);
        EXPECT_NEAR(head.extent, 1.0, 1e-12);
    }
}

// The reveal material overrides the band's own, and the kind then follows from how that material
// is counted.
TEST(WallPiecesTest, RevealBandsTakeTheRevealMaterial)
{
    // A jamb from 0.5 to 3.2 crosses all three bands: kinds 6, 4 and 5 before the material.
    OtdOpening window = Opening(WindowA, 2.0, 1.0, 0.5, 2.7);
    MaterialSlots countedAsMain = Slots();
    // Sharing the main slot's result key makes the pieces count as main wall, kind 1, while they
    // keep the reveal's material 4.
    countedAsMain[Material_Reveals].resultKey = "{main}";
    MaterialSlots noReveals = Slots();
    // An empty slot leaves no material to override with. The bands keep 3, 2 and 1 for lower, main
    // and upper, but the kind is still that of a reveal.
    noReveals[Material_Reveals] = FinishMaterial();
    struct Case {
        const char* what;
        MaterialSlots slots;
        std::vector<Int32> kinds;
        std::vector<Int16> materials;
    };
    const Case cases[] = {
        {"reveal slot", Slots(), {4, 4, 4}, {4, 4, 4}},
        {"reveal slot counted with the main", countedAsMain, {1, 1, 1}, {4, 4, 4}},
        {"no reveal slot: the band's own", noReveals, {4, 4, 4}, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GS::Array<OtdWall> out;
        OtdOpening_AddRevealPieces(Piece(), window, {0.0, -1.0}, out, Bands(0.9, 2.1, 0.3), c.slots);
        ASSERT_EQ(out.GetSize(), 7u);  // two jambs of three bands and the head in the upper band
        // The first three pieces are the first jamb's bands, from the lowest up.
        for (UIndex i = 0; i < 3; ++i) {
            EXPECT_EQ(out[i].draw.typeOtd, c.kinds[i]);
            EXPECT_EQ(out[i].draw.material.material, c.materials[i]);
        }
        // After the split a jamb's extent is the height of its band, here the main band's 2.1, and
        // no longer the full 2.7.
        EXPECT_NEAR(out[1].extent, 2.1, 1e-12);
        EXPECT_NEAR(out[6].extent, 1.0, 1e-12);  // the head keeps its length
        // The window's top lies at 0.5 plus 2.7, inside the upper band from 3.0 to 3.3.
        EXPECT_NEAR(OtdWall_BaseHeight(out[6]), 3.2, 1e-12);
    }
}

// ---- the stage ----

class WallPiecesStageTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        LoadAndRefresh("{}");
    }

    // The zone is 4 by 3 with one side on y = 0 from 0 to 4, which is where Piece puts its wall.
    static OtdRoom Room()
    {
        OtdRoom room;
        room.zoneGuid = ZoneGuid;
        room.height = 2.7;
        room.materials = Slots();
        Polygon_Rectangle(room.zoneSlab.polygon, 0.0, 4.0, 0.0, 3.0);
        return room;
    }

    // Runs the stage with the given dictionaries and returns the report.
    static std::string Build(OtdRoom& room, const GS::Array<OtdWall>& collected,
                             const ParamDictByElement& requests = {}, FavoriteTable favorites = {})
    {
        // Clearing first means that the returned text holds the messages of this run only.
        Host::ClearReport();
        ParamValue rule;
        ParamDict layerDict;
        FloorDomainTrace trace;
        // An expectation and not an assertion, because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(OtdRoom_BuildWallPieces(room, collected, requests, rule, layerDict, OpeningParamMap(),
                                            CompositesByElement(), trace, favorites));
        return Host::GetReportText();
    }

    // Counts reveals by their base type, which stays the same when the material changes a piece's
    // kind.
    static size_t Reveals(const OtdRoom& room)
    {
        size_t count = 0;
        for (const OtdWall& piece : room.walls)
            if (piece.draw.baseType == 4) ++count;
        return count;
    }
};

// When collected walls are given, they alone supply the openings. The room's own piece has the
// same door here, so taking both would make six reveals and not three.
TEST_F(WallPiecesStageTest, RevealsComeFromTheCarriersOnly)
{
    OtdWall wall = Piece(2.7);
    wall.openings = {Opening(DoorGuid, 1.0, 0.9, 0.0, 2.1)};
    struct Case {
        const char* what;
        GS::Array<OtdWall> collected;
        size_t bands;
    };
    const Case cases[] = {
        {"collected walls carry the openings", {wall}, 1},
        {"without collected walls the room's own pieces do", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OtdRoom room = Room();
        room.walls = {wall};
        EXPECT_EQ(Build(room, c.collected), "");
        EXPECT_EQ(Reveals(room), 3u);  // two jambs and the head: made once
        EXPECT_EQ(room.walls.GetSize(), c.bands + 3);
        // The wall's own band comes after the reveals in the final list.
        EXPECT_EQ(room.walls[room.walls.GetSize() - 1].draw.typeOtd, TypeOtd_WallMain);
    }
}

// For a profiled wall the opening pieces depend on its sections: they must cover the door, the
// wall's finishing must be on, and the layers must be resolvable from the element's dictionary.
TEST_F(WallPiecesStageTest, ProfiledWallOpeningPieces)
{
    OtdWall wall = Piece(2.7);
    wall.openings = {Opening(DoorGuid, 1.0, 0.9, 0.0, 2.1)};
    // Describes the wall's composition between two distances along x, with a single layer.
    const auto owner = [](double s0, double s1) {
        ProfileWallOwnerSection section;
        section.wall = WallGuid;
        section.segment = {{s0, 0.0}, {s1, 0.0}};
        section.height = 2.7;
        section.layers.flag = true;
        section.layers.structureType = 2;
        section.layers.elemGuid = WallGuid;
        section.layers.layers.SetSize(1);
        section.layers.layers[0].index = 1;
        return section;
    };
    // The wall's finishing switch names a boolean property.
    const auto switched = [](bool on) {
        ParamDict dict;
        ParamValue flag;
        flag.rawName = "{@flag:rawname_element_onoff}";
        // The switch is indirect: this value holds the name of another entry, and that entry has
        // the boolean.
        flag.val.uniStringValue = "{@property:elem_on}";
        dict.Add(flag.rawName, flag);
        ParamValue value;
        value.rawName = flag.val.uniStringValue;
        value.isValid = true;
        value.val.type = API_PropertyBooleanValueType;
        value.val.boolValue = on;
        dict.Add(value.rawName, value);
        ParamDictByElement requests;
        requests.Add(WallGuid, dict);
        return requests;
    };
    struct Case {
        const char* what;
        GS::Array<ProfileWallOwnerSection> sections;
        ParamDictByElement requests;
        size_t reveals;
        const char* report;
    };
    const Case cases[] = {
        {"switched on", {owner(0, 4)}, switched(true), 3, nullptr},
        {"switched off", {owner(0, 4)}, switched(false), 0, nullptr},
        {"switched off: not even looked at", {owner(2, 4)}, switched(false), 0, nullptr},
        {"no dictionary to resolve the layers", {owner(0, 4)}, {}, 0,
         "Profile finish: Local material resolution failed"},
        {"sections missing under the door", {owner(2, 4)}, switched(true), 0,
         "Profile opening owner: Incomplete or ambiguous raw composition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OtdRoom room = Room();
        room.surfaceWalls.Add(WallGuid, true);
        room.profileSections = c.sections;
        const std::string report = Build(room, {wall}, c.requests);
        EXPECT_EQ(Reveals(room), c.reveals);
        EXPECT_EQ(room.walls.GetSize(), c.reveals);  // opening pieces are never cut into bands
        if (c.report == nullptr) {
            EXPECT_EQ(report, "");
        } else {
            EXPECT_EQ(TestHost::Occurrences(report, c.report), 1u) << report;
        }
    }
    // A wall in the surface walls without a profile section is left out.
    OtdRoom room = Room();
    room.surfaceWalls.Add(WallGuid, true);
    EXPECT_EQ(Build(room, {wall}, switched(true)), "");
    EXPECT_TRUE(room.walls.IsEmpty());
}

TEST_F(WallPiecesStageTest, FacePieceOpeningOwners)
{
    // A hole over two windows that overlap: one cell under both.
    OtdWall carrier = Piece(2.7);
    carrier.openings = {Opening(WindowA, 1.5, 1.0, 0.9, 1.2), Opening(WindowB, 2.0, 1.0, 0.9, 1.2)};
    OtdWall face = Piece(2.7);
    face.fromSurface = true;
    face.openings = {Opening(APINULLGuid, 1.75, 1.5, 0.9, 1.2)};
    for (const bool computed : {false, true}) {
        SCOPED_TRACE(computed);
        OtdRoom room = Room();
        room.walls = {face};
        RoomSurfaceSource source;
        source.elementGuid = WallGuid;
        source.preparationMode = computed ? 1 : 0;
        room.candidates.sources = {source};
        const std::string report = Build(room, {carrier});
        const size_t faces = computed ? 1 : 0;
        EXPECT_EQ(room.walls.GetSize(), faces + 6);  // and the two windows' reveals
        EXPECT_EQ(TestHost::Occurrences(report, "Surface finish: Opening ownership is ambiguous or unrepresentable"),
                  1 - faces);
    }
}

TEST_F(WallPiecesStageTest, FacePiecesTakeTheCoreOffsetTheirWallAgreesOn)
{
    // Limited pieces keep the core offset they carry.
    const auto plain = [](double offset, bool reversed = false) {
        OtdWall piece = Piece(2.7);
        piece.hasLimit = true;
        piece.coreOffset = offset;
        piece.coreOffsetValid = true;
        if (reversed) std::swap(piece.x0, piece.x1);
        return piece;
    };
    OtdWall face = Piece(2.7);
    face.fromSurface = true;
    struct Case {
        const char* what;
        GS::Array<OtdWall> collected;
        bool valid;
        double offset;
    };
    const Case cases[] = {
        {"one plain piece", {plain(0.03)}, true, 0.03},
        {"agreeing within 1e-6", {plain(0.03), plain(0.03 + 5e-7)}, true, 0.03},
        {"disagreeing", {plain(0.03), plain(0.05)}, false, 0.0},
        {"the other face does not count", {plain(0.03), plain(0.05, true)}, true, 0.03},
        {"none", {}, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OtdRoom room = Room();
        face.coreOffset = 0.7;
        room.walls = {face};
        Build(room, c.collected);
        ASSERT_EQ(room.walls.GetSize(), 1u);
        EXPECT_EQ(room.walls[0].coreOffsetValid, c.valid);
        EXPECT_NEAR(room.walls[0].coreOffset, c.offset, 1e-12);
    }
}

TEST_F(WallPiecesStageTest, SlabSideOfAProfiledWallFavoriteIsDisabled)
{
    // The host knows the Favorite by its own spelling; the run's table by the lower-cased one.
    FavoriteTable favorites;
    MatarialToFavorite entry;
    entry.name = "qlmrk wall";
    entry.hostName = "QLMRK Wall";
    entry.type = API_WallID;
    entry.layersRead = true;
    favorites.Add(entry.name, entry);
    OtdWall side = Piece(0.3);
    side.draw.baseGuid = SlabGuid;
    side.draw.baseType = API_SlabID;
    side.draw.typeOtd = TypeOtd_Floor;
    side.fromSurface = true;
    side.slabSide = true;
    OtdWall wall = Piece(2.7);
    for (const API_ModelElemStructureType structure : {API_ProfileStructure, API_CompositeStructure}) {
        SCOPED_TRACE(structure);
        API_Element settings;
        settings.header.type = API_ElemType(API_WallID);
        settings.wall.modelElemStructureType = structure;
        Host::SetFavoriteRecord("QLMRK Wall", settings, API_ElementMemo());
        OtdRoom room = Room();
        room.walls = {side, wall};
        Build(room, {}, {}, favorites);
        ASSERT_EQ(room.walls.GetSize(), 2u);
        EXPECT_EQ(room.walls[0].draw.favorite.name, "qlmrk wall");
        EXPECT_EQ(room.walls[0].draw.typeOtd, TypeOtd_Floor);
        EXPECT_EQ(room.walls[0].enabled, structure != API_ProfileStructure);
        EXPECT_TRUE(room.walls[1].enabled);  // not a slab side
    }
}

}  // namespace
