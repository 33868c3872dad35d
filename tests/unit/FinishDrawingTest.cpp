// Finishing walls with their windows, slabs and beams: what is created, what a reused element
// takes, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "API/Classifications.hpp"
#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "roombook/draw/FinishDrawing.hpp"

namespace {

using namespace Roombook;

// Tolerance for values that come out of arithmetic, such as a level of 3.2 less a story height of
// 3.0, whose last bits can differ from the literal in the test.
const double Eps = 1e-9;

// Each test starts from a freshly loaded project with two stories. The Draw helpers run one draw
// function inside an undoable command. The outcome comes back in the piece's draw data (drawError,
// otdGuid, wasCreated, stopRun), so drawing the same piece a second time goes down the path for
// reused elements.
class FinishDrawingTest : public TestHost::AddOnTest {
protected:
    // The report is cleared after loading because several tests compare it with an empty text. The
    // story at index 1 lies at 3.0, which is why a piece at 3.5 on it is expected 0.5 above its
    // story.
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("finish_drawing.json");
        Host::ClearReport();
        Story ground;
        Story first;
        first.index = 1;
        first.level = 3.0;
        stories.Push(ground);
        stories.Push(first);
    }

    // Changes to the project need an undoable command around them. The code the body returns
    // decides the outcome: NoError keeps the changes, an error makes the host undo them, and the
    // same code comes back to the caller.
    static GSErrCode InStep(const std::function<GSErrCode()>& body) { return ACAPI_CallUndoableCommand("t", body); }

    // Looks up BASE in the project loaded at that moment, so a test that loads another fixture
    // must do so before it builds its pieces.
    static OtdWall WallPiece(double x1, double height = 2.5, const char* favorite = "")
    {
        OtdWall piece;
        piece.x1 = x1;
        piece.height = height;
        piece.draw.favorite.name = favorite;
        piece.draw.typeOtd = TypeOtd_WallMain;
        Host::FindElement("BASE", &piece.draw.baseGuid);
        return piece;
    }
    // The beam runs to x = 4.0, the run the slant test divides by. A depth or height left at zero
    // means that the size comes from the Favorite.
    static OtdBeam BeamPiece(const char* favorite, double depth = 0.0, double height = 0.0)
    {
        OtdBeam piece;
        piece.x1 = 4.0;
        piece.depth = depth;
        piece.height = height;
        piece.draw.favorite.name = favorite;
        piece.draw.typeOtd = TypeOtd_Skirting;
        return piece;
    }
    // The position is the middle of the opening: at 0.5 with width 1.0 it spans 0.0 to 1.0. The
    // bottom and lower fields get the same value, and the top is bottom plus height, here 0.9 +
    // 1.2 = 2.1 by default.
    static OtdOpening Opening(double position, double width, double bottom = 0.9, double height = 1.2)
    {
        OtdOpening opening;
        opening.position = position;
        opening.width = width;
        opening.bottom = bottom;
        opening.lower = bottom;
        opening.height = height;
        return opening;
    }
    // Four corners counter-clockwise from the origin, without repeating the first one at the end.
    static Geometry::Polygon2D Rect(double w, double h)
    {
        Geometry::Contour2D contour;
        for (const Geometry::Point2D& p : {Geometry::Point2D{0, 0}, Geometry::Point2D{w, 0}, Geometry::Point2D{w, h},
                                           Geometry::Point2D{0, h}})
            contour.vertices.Push(p);
        Geometry::Polygon2D polygon;
        polygon.contours.Push(contour);
        return polygon;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the lookup
    // fails the test is marked as failed but goes on with an element that holds little more than
    // its guid.
    static API_Element Get(const API_Guid& guid)
    {
        API_Element element;
        element.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError);
        return element;
    }
    // Asks through the error code alone, so a missing element is an answer here and not a test
    // failure as in Get.
    static bool Exists(const API_Guid& guid)
    {
        API_Elem_Head head;
        head.guid = guid;
        return ACAPI_Element_GetHeader(&head) == NoError;
    }
    // Classification items are keyed by guid, so finding one by its readable id takes a search. An
    // unknown id gives a default guid and no failure.
    static API_Guid Item(const char* id)
    {
        for (const auto& entry : Host::GetProject().classificationItems)
            if (entry.value.id == GS::UniString(id)) return entry.key;
        return API_Guid();
    }

    // The body returns NoError even when the drawing failed. The command is therefore kept, and
    // the test can look at what the failure itself left in the project. Failures have to be read
    // from piece.draw.drawError, since this helper checks only the command.
    void DrawWall(OtdWall& piece, double slant = 0.0)
    {
        ASSERT_EQ(InStep([&] {
                      Wall_Draw(stories, piece, piece.draw, slant, piece.openings, context);
                      return NoError;
                  }),
                  NoError);
    }
    // The draw data goes in and out: a guid already in it asks for that slab to be reused, and the
    // result is written back to it. As in DrawWall, a failed drawing does not undo the command.
    void DrawSlab(OtdDrawData& draw, const Geometry::Polygon2D& polygon, double level, short story, bool surface)
    {
        ASSERT_EQ(InStep([&] {
                      Slab_Draw(stories, polygon, level, story, surface, draw);
                      return NoError;
                  }),
                  NoError);
    }
    void DrawBeam(OtdBeam& piece)
    {
        ASSERT_EQ(InStep([&] {
                      Beam_Draw(stories, piece, piece.draw);
                      return NoError;
                  }),
                  NoError);
    }

    GS::Array<Story> stories;
    // Handed to Wall_Draw only. Its classItems name the classifications that count as finishes,
    // which decides whether a window found in a reused wall may be touched.
    RoomBookContext context;
};

// ---- walls ----

TEST_F(FinishDrawingTest, FaceOffsetPutsTheFirstFaceOnTheReferenceLine)
{
    // Locations 0 and 2 mirror each other: the offset is 0 for one and minus the thickness for the
    // other, and flipping the wall swaps them. With thickness 0.02 that gives 0.0 or -0.02.
    // Location 1, a thickness of 0.0001 and NAN are refused.
    struct Case {
        Int32 location;
        bool flipped;
        double thickness;
        bool ok;
        double offset;
    };
    const Case cases[] = {
        {0, false, 0.02, true, 0.0},  {0, true, 0.02, true, -0.02},   {2, false, 0.02, true, -0.02},
        {2, true, 0.02, true, 0.0},   {1, false, 0.02, false, 0.0},   {0, false, 0.0001, false, 0.0},
        {0, false, NAN, false, 0.0},
    };
    for (const Case& c : cases) {
        API_Element wall;
        wall.wall.referenceLineLocation = c.location;
        wall.wall.flipped = c.flipped;
        wall.wall.thickness = c.thickness;
        // Starts at a value no case expects, so a call that reports success without setting the
        // offset is caught.
        double offset = 99.0;
        EXPECT_EQ(Wall_FaceOffset(wall, offset), c.ok) << c.location << c.flipped << c.thickness;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(offset, c.offset) << c.location << c.flipped;
        }
    }
}

TEST_F(FinishDrawingTest, NewWallTakesThePieceAndRecordsItsStructure)
{
    OtdWall piece = WallPiece(3.0);
    piece.x0 = 1.0;
    // Heights are absolute while the wall stores them relative to its story: 3.5 less the 3.0 of
    // story 1 gives the bottomOffset of 0.5 checked below.
    piece.z0 = piece.z1 = 3.5;
    piece.story = 1;
    piece.draw.material.material = 4;
    DrawWall(piece);

    ASSERT_EQ(piece.draw.drawError, NoError);
    EXPECT_TRUE(piece.draw.writeSucceeded);
    EXPECT_TRUE(piece.draw.wasCreated);
    // Creating a wall does not set stopRun; the tests for reused walls show that changing an
    // existing one does.
    EXPECT_FALSE(piece.draw.stopRun);
    const API_Element wall = Get(piece.draw.otdGuid);
    EXPECT_EQ(wall.header.floorInd, 1);
    EXPECT_EQ(wall.wall.begC, (API_Coord{1.0, 0.0}));
    EXPECT_EQ(wall.wall.endC, (API_Coord{3.0, 0.0}));
    EXPECT_DOUBLE_EQ(wall.wall.height, 2.5);
    EXPECT_NEAR(wall.wall.bottomOffset, 0.5, Eps);
    // Without a Favorite: a thin basic wall that leaves zones alone, never flipped.
    EXPECT_DOUBLE_EQ(wall.wall.thickness, 0.001);
    EXPECT_EQ(wall.wall.zoneRel, 2);
    EXPECT_FALSE(wall.wall.flipped);
    // One material index in the piece covers the reference, opposite and side surfaces alike.
    for (const API_OverriddenAttribute& m : {wall.wall.refMat, wall.wall.oppMat, wall.wall.sidMat}) {
        EXPECT_TRUE(m.overridden);
        EXPECT_EQ(m.attributeIndex, 4);
    }
    // The structure is written back into the piece, so the caller learns what the wall was really
    // built with.
    EXPECT_EQ(piece.draw.material.structtype, API_BasicStructure);
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(FinishDrawingTest, SlantAngleGivesASlantedSectionUnlessUpright)
{
    // Angles of 0 and Pi / 2 both mean upright and are stored as Pi / 2. Only another angle, here
    // 1.2, gives a slanted section, and faceOffset overrides even that.
    struct Case {
        double slant;
        bool faceOffset;
        Int32 section;
        double alpha;
    };
    const Case cases[] = {
        {0.0, false, APISect_Normal, Pi / 2},
        {Pi / 2, false, APISect_Normal, Pi / 2},
        {1.2, false, APISect_Slanted, 1.2},
        {1.2, true, APISect_Normal, Pi / 2},  // a reveal head stays upright
    };
    for (const Case& c : cases) {
        OtdWall piece = WallPiece(2.0);
        piece.draw.faceOffset = c.faceOffset;
        DrawWall(piece, c.slant);
        ASSERT_EQ(piece.draw.drawError, NoError) << c.slant;
        const API_Element wall = Get(piece.draw.otdGuid);
        EXPECT_EQ(wall.wall.profileType, c.section) << c.slant << c.faceOffset;
        EXPECT_DOUBLE_EQ(wall.wall.slantAlpha, c.alpha) << c.slant << c.faceOffset;
        // The top is not linked to another story, so the height of the piece alone decides where
        // the wall ends.
        EXPECT_EQ(wall.wall.relativeTopStory, 0);
    }
}

TEST_F(FinishDrawingTest, FaceOffsetNeedsABasicStraightDefault)
{
    OtdWall piece = WallPiece(2.0);
    piece.draw.faceOffset = true;
    // With faceOffset the depth of the piece becomes the wall's thickness. Both thickness fields
    // have to agree, and the offset is derived from them: minus 0.03.
    piece.depth = 0.03;
    DrawWall(piece);
    ASSERT_EQ(piece.draw.drawError, NoError);
    const API_Element wall = Get(piece.draw.otdGuid);
    EXPECT_DOUBLE_EQ(wall.wall.thickness, 0.03);
    EXPECT_DOUBLE_EQ(wall.wall.thickness1, 0.03);
    EXPECT_DOUBLE_EQ(wall.wall.offset, -0.03);  // reference line on the inside face, not flipped

    // A face offset cannot be applied to a composite default, so the piece is refused. The caller
    // sees this only in drawError and the null guid, because nothing is written to the report.
    OtdWall composite = WallPiece(2.0, 2.5, "fin composite");
    composite.draw.faceOffset = true;
    DrawWall(composite);
    EXPECT_EQ(composite.draw.drawError, APIERR_BADPARS);
    EXPECT_EQ(composite.draw.otdGuid, APINULLGuid);
    EXPECT_FALSE(composite.draw.writeSucceeded);
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(FinishDrawingTest, InvalidGeometryFailsWithoutAMessage)
{
    // One piece is too short and two are too low. The values of 0.00005 show that nearly zero is
    // refused just like zero.
    OtdWall shortPiece = WallPiece(0.00005);
    OtdWall flat = WallPiece(2.0, 0.0);
    OtdWall low = WallPiece(2.0, 0.00005);
    for (OtdWall* piece : {&shortPiece, &flat, &low}) {
        // The piece starts with a guid so that the null guid afterwards proves the failure cleared
        // it. A caller can then not mistake the old element for a finished one.
        piece->draw.otdGuid = Id("OLD");
        DrawWall(*piece);
        EXPECT_EQ(piece->draw.drawError, APIERR_BADPARS);
        EXPECT_EQ(piece->draw.otdGuid, APINULLGuid);
    }
    EXPECT_EQ(Host::GetReportText(), "");
}

// Trimmed by the finish thickness wherever the opening does not reach the wall's top or ends.
TEST_F(FinishDrawingTest, AdjustToFinishTrimsTheOpening)
{
    OtdWall piece = WallPiece(4.0, 3.0, "fin composite");  // 0.02 thick
    DrawWall(piece);
    ASSERT_EQ(piece.draw.drawError, NoError);
    const API_Element wall = Get(piece.draw.otdGuid);
    // The expected sizes are built from the thickness the wall really got, and the assertion below
    // makes sure that this is the composite's 0.02 and not a thin default.
    const double t = wall.wall.thickness;
    ASSERT_DOUBLE_EQ(t, 0.02);

    struct Case {
        const char* name;
        OtdOpening opening;
        double width, position, height;
    };
    // The wall is 4.0 long and 3.0 high. The inside opening loses 0.02 on both sides and at the
    // top: 1.0 becomes 0.96 and 1.2 becomes 1.18. One starting at 0.0 gets the same trim. One
    // ending at 4.0 loses 0.02 once, giving 0.98, and its position moves to 3.52. One whose top is
    // at 1.0 + 2.0 = 3.0 keeps its height.
    const Case cases[] = {
        {"inside", Opening(2.0, 1.0), 1.0 - 2 * t, 2.0, 1.2 - t},
        {"left edge at the start", Opening(0.5, 1.0), 1.0 - 2 * t, 0.5, 1.2 - t},
        {"right edge at the end", Opening(3.5, 1.0), 1.0 - t, 3.5 + t, 1.2 - t},
        {"up to the top", Opening(2.0, 1.0, 1.0, 2.0), 1.0 - 2 * t, 2.0, 2.0},
    };
    for (const Case& c : cases) {
        // Drawing trims the opening in place, so the const table entry is copied first.
        OtdOpening opening = c.opening;
        opening.adjustToFinish = true;
        ASSERT_EQ(InStep([&] {
                      OtdOpening_Draw(wall, opening, 0.0);
                      return NoError;
                  }),
                  NoError);
        EXPECT_NEAR(opening.width, c.width, Eps) << c.name;
        EXPECT_NEAR(opening.position, c.position, Eps) << c.name;
        EXPECT_NEAR(opening.height, c.height, Eps) << c.name;
        ASSERT_NE(opening.placedGuid, APINULLGuid) << c.name;
        const API_Element window = Get(opening.placedGuid);
        EXPECT_NEAR(window.window.width, c.width, Eps) << c.name;
        EXPECT_NEAR(window.window.objLoc, c.position, Eps) << c.name;
    }

    // Without the flag the opening is placed as it is; one trimmed below 1e-4 is not placed.
    OtdOpening plain = Opening(2.0, 1.0);
    // The width is 0.04005, and taking 0.02 off both sides leaves 0.00005, too little to place.
    OtdOpening narrow = Opening(2.0, 2 * t + 0.00005);
    narrow.adjustToFinish = true;
    ASSERT_EQ(InStep([&] {
                  OtdOpening_Draw(wall, plain, 0.0);
                  OtdOpening_Draw(wall, narrow, 0.0);
                  return NoError;
              }),
              NoError);
    EXPECT_DOUBLE_EQ(plain.width, 1.0);
    EXPECT_NE(plain.placedGuid, APINULLGuid);
    EXPECT_EQ(narrow.placedGuid, APINULLGuid);
}

TEST_F(FinishDrawingTest, WindowsComeFromTheWindowFavoriteWhenItHoldsAWindow)
{
    // The two fixtures differ in what the window Favorite yields. In the second one the window
    // tool's default has to be used instead.
    struct Case {
        const char* fixture;
        const char* from;
    };
    const Case cases[] = {{"finish_drawing.json", "fav window"}, {"finish_drawing_window_object.json", "tool window"}};
    for (const Case& c : cases) {
        // Replaces the project loaded by SetUp, and so must come before WallPiece looks up its
        // base element.
        Load(c.fixture);
        OtdWall piece = WallPiece(4.0);
        piece.openings.Push(Opening(1.0, 0.9, 0.8, 1.5));
        piece.openings.Push(Opening(3.0, 0.6));
        DrawWall(piece);
        ASSERT_EQ(piece.draw.drawError, NoError) << c.fixture;
        for (const OtdOpening& opening : piece.openings) {
            ASSERT_NE(opening.placedGuid, APINULLGuid) << c.fixture;
            const API_Element window = Get(opening.placedGuid);
            EXPECT_EQ(window.header.type.typeID, API_WindowID);
            EXPECT_EQ(window.window.owner, piece.draw.otdGuid);
            EXPECT_DOUBLE_EQ(window.window.objLoc, opening.position);
            EXPECT_DOUBLE_EQ(window.window.width, opening.width);
            EXPECT_DOUBLE_EQ(window.window.height, opening.height);
            EXPECT_DOUBLE_EQ(window.window.lower, opening.lower);
            API_ElementMemo memo;
            ASSERT_EQ(ACAPI_Element_GetMemo(opening.placedGuid, &memo, APIMemoMask_AddPars), NoError);
            // Where the window's settings came from is visible in its parameters: each default
            // carries one named after its source, and the new window must have taken it over.
            bool found = false;
            for (const API_AddParType& param : memo.params) found |= param.name == GS::UniString(c.from);
            EXPECT_TRUE(found) << c.fixture;
        }
    }
}

TEST_F(FinishDrawingTest, WindowFailingInANewWallRemovesTheWall)
{
    OtdWall piece = WallPiece(4.0);
    piece.openings.Push(Opening(1.0, 0.9));
    piece.openings.Push(Opening(3.0, 0.9));
    // The snapshot is taken before the wall exists, so comparing it at the end proves that the
    // wall and the window already placed in it are both gone.
    const std::string before = Host::SaveProjectText();
    Host::FailHostCall("ACAPI_Element_Create", APIERR_GENERAL, 2);  // the wall and the first window pass
    DrawWall(piece);
    // The piece gets APIERR_BADPARS while the host's own failure shows up only in the report. As
    // the wall could be removed again, the run may go on and stopRun stays false.
    EXPECT_EQ(piece.draw.drawError, APIERR_BADPARS);
    EXPECT_EQ(piece.draw.otdGuid, APINULLGuid);
    EXPECT_FALSE(piece.draw.stopRun);
    EXPECT_FALSE(piece.draw.writeSucceeded);
    // This includes the first opening, which had been placed: its guid would otherwise point to a
    // window that went with the wall.
    for (const OtdOpening& opening : piece.openings) EXPECT_EQ(opening.placedGuid, APINULLGuid);
    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("OtdOpening_Draw err: ACAPI_Element_Create"), std::string::npos) << report;
    EXPECT_NE(report.find("Surface finish: Opening failed; removing incomplete wall"), std::string::npos) << report;
    EXPECT_EQ(Host::SaveProjectText(), before);

    // When the wall cannot be removed either, the run has to roll back.
    Host::ClearReport();
    Host::FailHostCall("ACAPI_Element_Delete", APIERR_NOTEDITABLE);
    OtdWall stuck = WallPiece(4.0);
    stuck.openings.Push(Opening(1.0, 0.9));
    // Lets the wall through and fails on its window. Removing the wall then meets the failing
    // delete, whose code replaces APIERR_BADPARS in drawError. Half a wall is left in the project,
    // which is what stopRun tells the caller.
    Host::FailHostCall("ACAPI_Element_Create", APIERR_GENERAL, 1);
    DrawWall(stuck);
    EXPECT_EQ(stuck.draw.drawError, APIERR_NOTEDITABLE);
    EXPECT_TRUE(stuck.draw.stopRun);
    EXPECT_NE(Host::GetReportText().find("Opening failed; removing incomplete wall"), std::string::npos);
}

TEST_F(FinishDrawingTest, ReusedWallTakesOnlyWhatDiffers)
{
    OtdWall piece = WallPiece(4.0, 3.0);
    piece.draw.material.material = 2;
    DrawWall(piece);
    ASSERT_EQ(piece.draw.drawError, NoError);
    const API_Guid guid = piece.draw.otdGuid;

    // Drawn again unchanged: nothing is written.
    const std::string before = Host::SaveProjectText();
    // The count finds what the snapshot cannot: a change call that writes the same values again
    // would leave the project text equal.
    const Int32 changes = Host::GetHostCallCount("ACAPI_Element_Change");
    // The piece still holds the guid from the first drawing, which makes this a reuse. It counts
    // as a successful write although nothing had to be written.
    DrawWall(piece);
    EXPECT_EQ(piece.draw.drawError, NoError);
    EXPECT_EQ(piece.draw.otdGuid, guid);
    EXPECT_FALSE(piece.draw.wasCreated);
    EXPECT_TRUE(piece.draw.writeSucceeded);
    EXPECT_FALSE(piece.draw.stopRun);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Change"), changes);
    EXPECT_EQ(Host::SaveProjectText(), before);

    // A taller piece changes the same wall and marks the run.
    piece.height = 2.0;
    DrawWall(piece);
    ASSERT_EQ(piece.draw.drawError, NoError);
    EXPECT_EQ(piece.draw.otdGuid, guid);
    EXPECT_TRUE(piece.draw.stopRun);
    EXPECT_DOUBLE_EQ(Get(guid).wall.height, 2.0);
}

TEST_F(FinishDrawingTest, ReusedWallWithAnUnclassifiedWindowIsLeftAlone)
{
    const std::string before = Host::SaveProjectText();
    const API_Guid window = Id("OLD-WIN");
    // Marks Fin as a finish classification. The window in the old wall does not carry it, so it
    // may be someone's own work, and the whole wall is refused rather than the window removed.
    context.classItems.Add(Item("Fin"), true);
    OtdWall piece = WallPiece(4.0);
    piece.draw.otdGuid = Id("OLD");
    DrawWall(piece);
    EXPECT_EQ(piece.draw.drawError, APIERR_BADPARS);
    EXPECT_EQ(piece.draw.otdGuid, APINULLGuid);
    // Nothing was touched before the refusal, so there is nothing to roll back.
    EXPECT_FALSE(piece.draw.stopRun);
    EXPECT_EQ(Host::SaveProjectText(), before);
    EXPECT_EQ(Host::GetReportText(), "");

    // Classified as a finish, the window is removed and the wall changed.
    ASSERT_EQ(InStep([&] { return ACAPI_Element_AddClassificationItem(window, Item("Fin")); }), NoError);
    RoomBookContext fresh;
    fresh.classItems.Add(Item("Fin"), true);
    // The refused drawing cleared the guid, so it has to be set again to ask for the same wall.
    piece.draw.otdGuid = Id("OLD");
    ASSERT_EQ(InStep([&] {
                  // Called directly because DrawWall would pass the fixture's context, and this
                  // drawing needs the fresh one.
                  Wall_Draw(stories, piece, piece.draw, 0.0, piece.openings, fresh);
                  return NoError;
              }),
              NoError);
    EXPECT_EQ(piece.draw.drawError, NoError);
    EXPECT_EQ(piece.draw.otdGuid, Id("OLD"));
    // An element that already existed has been changed, so the run is marked even though the
    // drawing succeeded.
    EXPECT_TRUE(piece.draw.stopRun);
    EXPECT_FALSE(Exists(window));
}

TEST_F(FinishDrawingTest, ReusedWallKeepsTheFinishWindowStandingAtItsOpening)
{
    const API_Guid window = Id("OLD-WIN");
    ASSERT_EQ(InStep([&] { return ACAPI_Element_AddClassificationItem(window, Item("Fin")); }), NoError);
    struct Case {
        const char* what;
        double position;
        bool kept;
    };
    // In this order: the kept window is the one the moved opening then replaces.
    const Case cases[] = {{"same place and size", 1.0, true}, {"moved", 2.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomBookContext fresh;
        fresh.classItems.Add(Item("Fin"), true);
        OtdWall piece = WallPiece(4.0);
        piece.draw.otdGuid = Id("OLD");
        // With position 1.0 this matches the window standing in the wall in place and size, so
        // that window is adopted: no create call, and placedNew stays false. At 2.0 it no longer
        // matches, so the old window goes and exactly one new one is created.
        piece.openings.Push(Opening(c.position, 0.9, 0.0, 1.2));
        // The counter runs on through both cases, so only the difference belongs to this one.
        const Int32 created = Host::GetHostCallCount("ACAPI_Element_Create");
        ASSERT_EQ(InStep([&] {
                      Wall_Draw(stories, piece, piece.draw, 0.0, piece.openings, fresh);
                      return NoError;
                  }),
                  NoError);
        EXPECT_EQ(piece.draw.drawError, NoError);
        EXPECT_EQ(piece.openings[0].placedGuid == window, c.kept);
        EXPECT_EQ(piece.openings[0].placedNew, !c.kept);
        EXPECT_EQ(Exists(window), c.kept);
        EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Create") - created, c.kept ? 0 : 1);
        EXPECT_TRUE(Exists(piece.openings[0].placedGuid));
    }
}

TEST_F(FinishDrawingTest, WindowFailingInAReusedWallStopsTheRun)
{
    const std::string before = Host::SaveProjectText();
    OtdWall piece = WallPiece(4.0);
    piece.draw.otdGuid = Id("OLD-PLAIN");
    // The old window is removed in a step of its own. That step stays in place, so the later
    // rollback must end at the wall without its window and not at the loaded project.
    ASSERT_EQ(InStep([&] { return ACAPI_Element_Delete({Id("PLAIN-WIN")}); }), NoError);
    const std::string withoutWindow = Host::SaveProjectText();
    piece.openings.Push(Opening(1.0, 0.9));
    Host::FailHostCall("ACAPI_Element_Create", APIERR_GENERAL);
    const GSErrCode result = InStep([&] {
        Wall_Draw(stories, piece, piece.draw, 0.0, piece.openings, context);
        // This is how a caller has to treat stopRun: returning the error from the command makes
        // the host undo the partly changed wall. Without stopRun the command is kept even if the
        // piece failed.
        return piece.draw.stopRun ? piece.draw.drawError : NoError;
    });
    EXPECT_EQ(result, APIERR_BADPARS);
    EXPECT_TRUE(piece.draw.stopRun);
    EXPECT_EQ(piece.draw.drawError, APIERR_BADPARS);
    // A new wall is deleted when its window fails, but a reused one was there before and must not
    // be. Rolling back is the only way to restore it.
    EXPECT_EQ(Host::GetReportText().find("removing incomplete wall"), std::string::npos);
    EXPECT_EQ(Host::SaveProjectText(), withoutWindow);  // rolled back
    // Makes sure the deletion really changed the project; otherwise the comparison above would
    // prove less than it seems.
    EXPECT_NE(withoutWindow, before);
}

TEST_F(FinishDrawingTest, HostFailuresAreReportedUnderWallDraw)
{
    OtdWall created = WallPiece(4.0);
    Host::FailHostCall("ACAPI_Element_Create", APIERR_GENERAL);
    DrawWall(created);
    EXPECT_EQ(created.draw.drawError, APIERR_GENERAL);
    EXPECT_NE(Host::GetReportText().find("Wall_Draw err: ACAPI_Element_Create"), std::string::npos);

    // An injected failure stays active until it is set back to NoError, so each one is lifted
    // before the next part of the test.
    Host::FailHostCall("ACAPI_Element_Create", NoError);
    OtdWall reused = WallPiece(4.0);
    reused.draw.otdGuid = Id("OLD-PLAIN");
    Host::FailHostCall("ACAPI_Element_Get", APIERR_BADID);
    DrawWall(reused);
    EXPECT_EQ(reused.draw.drawError, APIERR_BADID);
    EXPECT_NE(Host::GetReportText().find("Wall_Draw err: ACAPI_Element_Get"), std::string::npos);

    // Not a wall: refused without a message.
    Host::FailHostCall("ACAPI_Element_Get", NoError);
    // Removes the messages of the two failures above, so the empty report can be checked for this
    // drawing alone.
    Host::ClearReport();
    OtdWall object = WallPiece(4.0);
    object.draw.otdGuid = Id("NOT-A-WALL");
    DrawWall(object);
    EXPECT_EQ(object.draw.drawError, APIERR_BADPARS);
    EXPECT_EQ(Host::GetReportText(), "");
}

// ---- slabs ----

TEST_F(FinishDrawingTest, SurfaceFloorWithoutFavoriteIsAThinBasicSlab)
{
    OtdDrawData draw;
    draw.typeOtd = TypeOtd_Floor;
    // The level is absolute, as for walls: 3.2 on the story at 3.0 is stored as 0.2.
    DrawSlab(draw, Rect(4, 3), 3.2, 1, true);
    ASSERT_EQ(draw.drawError, NoError);
    EXPECT_TRUE(draw.wasCreated);
    const API_Element slab = Get(draw.otdGuid);
    EXPECT_EQ(slab.slab.modelElemStructureType, API_BasicStructure);
    EXPECT_DOUBLE_EQ(slab.slab.thickness, 0.001);
    EXPECT_EQ(slab.slab.referencePlaneLocation, 0);
    EXPECT_NEAR(slab.slab.level, 0.2, Eps);
    EXPECT_EQ(slab.header.floorInd, 1);
    EXPECT_EQ(draw.material.structtype, API_BasicStructure);

    // With a Favorite its structure and reference plane are kept.
    OtdDrawData tile;
    tile.typeOtd = TypeOtd_Floor;
    tile.favorite.name = "fin tile";
    DrawSlab(tile, Rect(4, 3), 0.0, 0, true);
    ASSERT_EQ(tile.drawError, NoError);
    const API_Element tiled = Get(tile.otdGuid);
    EXPECT_EQ(tiled.slab.referencePlaneLocation, 3);
    EXPECT_EQ(tiled.slab.buildingMaterial, 2);
    // The building material comes from the Favorite and is handed back in the draw data, as the
    // structure is for the slab above.
    EXPECT_EQ(tile.material.bmaterial, 2);
}

TEST_F(FinishDrawingTest, SlabMaterialsOverrideTheSideAndTheFinishedFace)
{
    struct Case {
        TypeOtd type;
        Int16 m;
        bool top, side, bottom;
    };
    // The finished face is the top of a floor and the bottom of a ceiling, and the side goes with
    // it in both. Material 0 means no override at all, so the slab keeps its own surfaces.
    const Case cases[] = {
        {TypeOtd_Floor, 3, true, true, false},
        {TypeOtd_Ceil, 3, false, true, true},
        {TypeOtd_Floor, 0, false, false, false},
    };
    for (const Case& c : cases) {
        OtdDrawData draw;
        draw.typeOtd = c.type;
        draw.material.material = c.m;
        DrawSlab(draw, Rect(2, 2), 0.0, 0, true);
        ASSERT_EQ(draw.drawError, NoError);
        const API_Element slab = Get(draw.otdGuid);
        EXPECT_EQ(slab.slab.topMat.overridden, c.top) << c.type << " " << c.m;
        EXPECT_EQ(slab.slab.sideMat.overridden, c.side) << c.type << " " << c.m;
        EXPECT_EQ(slab.slab.botMat.overridden, c.bottom) << c.type << " " << c.m;
        if (c.side) {
            EXPECT_EQ(slab.slab.sideMat.attributeIndex, c.m);
        }
    }
}

TEST_F(FinishDrawingTest, ReusedSlabWithOtherEdgesIsChangedThoughItsPolygonIsEqual)
{
    OtdDrawData draw;
    draw.typeOtd = TypeOtd_Floor;
    // This slab already has the 4 by 3 outline but other edge trims. Comparing the outline alone
    // would find no difference and leave the trims as they are.
    draw.otdGuid = Id("OTHER-SLAB");
    DrawSlab(draw, Rect(4, 3), 0.0, 0, false);
    ASSERT_EQ(draw.drawError, NoError);
    EXPECT_EQ(draw.otdGuid, Id("OTHER-SLAB"));
    EXPECT_FALSE(draw.wasCreated);
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(draw.otdGuid, &memo, APIMemoMask_Polygon), NoError);
    // Polygon data from the host counts from 1, so four edges need five entries and the loop
    // starts at index 1.
    ASSERT_GE(memo.edgeTrims.GetSize(), 5u);
    for (UIndex i = 1; i < 5; ++i) EXPECT_EQ(memo.edgeTrims[i].kind, 1);

    // Now in line: drawn again, nothing is written.
    const std::string before = Host::SaveProjectText();
    DrawSlab(draw, Rect(4, 3), 0.0, 0, false);
    EXPECT_EQ(draw.drawError, NoError);
    EXPECT_EQ(Host::SaveProjectText(), before);

    // A new outline on a surface piece gets new vertex ids under the same GUID.
    DrawSlab(draw, Rect(5, 3), 0.0, 0, true);
    ASSERT_EQ(draw.drawError, NoError);
    EXPECT_EQ(draw.otdGuid, Id("OTHER-SLAB"));
    ASSERT_EQ(ACAPI_Element_GetMemo(draw.otdGuid, &memo, APIMemoMask_Polygon), NoError);
    // Also counted from 1: the third corner is (5, 3), so its x shows the new width.
    EXPECT_DOUBLE_EQ(memo.coords[3].x, 5.0);
}

TEST_F(FinishDrawingTest, NewSlabDrawnAgainIsNotChanged)
{
    OtdDrawData draw;
    draw.typeOtd = TypeOtd_Ceil;
    draw.material.material = 5;
    draw.favorite.name = "fin tile";
    DrawSlab(draw, Rect(3, 3), 2.7, 0, false);
    ASSERT_EQ(draw.drawError, NoError);
    // Taken after the first drawing. The second one must read back what creation wrote and find it
    // equal, with Favorite, material and level all set; a value stored in another form than it is
    // compared in would show up as a change.
    const std::string before = Host::SaveProjectText();
    DrawSlab(draw, Rect(3, 3), 2.7, 0, false);
    EXPECT_EQ(draw.drawError, NoError);
    EXPECT_FALSE(draw.wasCreated);
    EXPECT_EQ(Host::SaveProjectText(), before);
}

TEST_F(FinishDrawingTest, SlabFailuresAreReportedWithTheFavoriteName)
{
    OtdDrawData draw;
    draw.typeOtd = TypeOtd_Floor;
    draw.favorite.name = "fin tile";
    Host::FailHostCall("ACAPI_Element_Create", APIERR_GENERAL);
    DrawSlab(draw, Rect(2, 2), 0.0, 0, false);
    EXPECT_EQ(draw.drawError, APIERR_GENERAL);
    EXPECT_EQ(draw.otdGuid, APINULLGuid);
    // The message names the Favorite, which tells the user which settings the failed slab was to
    // get.
    EXPECT_NE(Host::GetReportText().find("Slab_Draw: fin tile"), std::string::npos) << Host::GetReportText();

    // A reused element that is no slab is refused without a message.
    Host::ClearReport();
    OtdDrawData wall;
    wall.typeOtd = TypeOtd_Floor;
    // This guid belongs to a wall, so the reuse is refused and the guid cleared.
    wall.otdGuid = Id("OLD-PLAIN");
    DrawSlab(wall, Rect(2, 2), 0.0, 0, false);
    EXPECT_EQ(wall.drawError, APIERR_BADPARS);
    EXPECT_EQ(wall.otdGuid, APINULLGuid);
    EXPECT_EQ(Host::GetReportText(), "");
}

// ---- beams ----

TEST_F(FinishDrawingTest, BeamTakesThePieceSizesOrTheFavorites)
{
    struct Case {
        double depth, height;
        double width, segmentHeight;
    };
    // Depth gives the segment's width and height its height, each falling back to the Favorite
    // separately. A depth of 0.00005 counts as zero and gives 0.015.
    const Case cases[] = {
        {0.0, 0.0, 0.015, 0.08},    // a zero-thickness skirting takes the Favorite's width
        {0.02, 0.12, 0.02, 0.12},
        {0.00005, 0.0, 0.015, 0.08},
    };
    for (const Case& c : cases) {
        OtdBeam piece = BeamPiece("fin skirting", c.depth, c.height);
        piece.draw.material.material = 2;
        DrawBeam(piece);
        ASSERT_EQ(piece.draw.drawError, NoError) << c.depth;
        EXPECT_TRUE(piece.draw.wasCreated);
        API_ElementMemo memo;
        ASSERT_EQ(ACAPI_Element_GetMemo(piece.draw.otdGuid, &memo, APIMemoMask_BeamSegment), NoError);
        ASSERT_EQ(memo.beamSegments.GetSize(), 1u);
        const API_BeamSegmentType& segment = memo.beamSegments[0];
        EXPECT_DOUBLE_EQ(segment.assemblySegmentData.nominalWidth, c.width) << c.depth;
        EXPECT_DOUBLE_EQ(segment.assemblySegmentData.nominalHeight, c.segmentHeight) << c.depth;
        EXPECT_TRUE(segment.topMaterial.overridden);
        EXPECT_EQ(segment.endsMaterial.attributeIndex, 2);
        EXPECT_EQ(piece.draw.material.bmaterial, 2);
    }
}

TEST_F(FinishDrawingTest, BeamEndHeightsGiveTheSlant)
{
    OtdBeam piece = BeamPiece("fin skirting");
    // The beam rises by 1.0 over a length of 4.0, so the slant angle is atan2(1, 4), about 0.245.
    // Its level comes from the start: 3.1 less 3.0 is 0.1.
    piece.z0 = 3.1;
    piece.z1 = 4.1;
    piece.story = 1;
    DrawBeam(piece);
    ASSERT_EQ(piece.draw.drawError, NoError);
    const API_Element beam = Get(piece.draw.otdGuid);
    EXPECT_TRUE(beam.beam.isSlanted);
    EXPECT_NEAR(beam.beam.slantAngle, std::atan2(1.0, 4.0), Eps);
    EXPECT_NEAR(beam.beam.level, 0.1, Eps);
    EXPECT_EQ(beam.header.floorInd, 1);

    // A face-offset piece must lie level; flat, it is shifted by its anchor column.
    OtdBeam head = BeamPiece("");
    head.draw.faceOffset = true;
    DrawBeam(head);
    ASSERT_EQ(head.draw.drawError, NoError);
    EXPECT_NEAR(Get(head.draw.otdGuid).beam.offset, -0.005, Eps);  // anchor 1, width 0.01
    piece.draw.faceOffset = true;
    // Cleared so that the slanted piece is drawn as a new beam and not as a reuse of the first
    // one.
    piece.draw.otdGuid = APINULLGuid;
    DrawBeam(piece);
    EXPECT_EQ(piece.draw.drawError, APIERR_BADPARS);
}

TEST_F(FinishDrawingTest, BeamFavoriteWithTwoSegmentsCannotBeDrawn)
{
    // The piece has one width and one height, which cannot describe two segments. It is refused
    // before anything is created, and without a message.
    OtdBeam piece = BeamPiece("fin two segments");
    DrawBeam(piece);
    EXPECT_EQ(piece.draw.drawError, APIERR_BADPARS);
    EXPECT_EQ(piece.draw.otdGuid, APINULLGuid);
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(FinishDrawingTest, ReusedBeamTakesOnlyWhatDiffers)
{
    // Both sizes are zero and come from the Favorite. The second drawing must not take those zeros
    // for a difference from the sizes already in the beam.
    OtdBeam piece = BeamPiece("fin skirting", 0.0, 0.0);
    DrawBeam(piece);
    ASSERT_EQ(piece.draw.drawError, NoError);
    const API_Guid guid = piece.draw.otdGuid;
    const std::string before = Host::SaveProjectText();
    DrawBeam(piece);
    EXPECT_EQ(piece.draw.drawError, NoError);
    EXPECT_EQ(piece.draw.otdGuid, guid);
    EXPECT_FALSE(piece.draw.wasCreated);
    EXPECT_EQ(Host::SaveProjectText(), before);

    piece.draw.material.material = 3;
    DrawBeam(piece);
    ASSERT_EQ(piece.draw.drawError, NoError);
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_BeamSegment), NoError);
    EXPECT_EQ(memo.beamSegments[0].leftMaterial.attributeIndex, 3);

    Host::FailHostCall("ACAPI_Element_Change", APIERR_GENERAL);
    // Moving the end from 4.0 to 3.0 gives the drawing something to write, so that the failing
    // change call is reached.
    piece.x1 = 3.0;
    DrawBeam(piece);
    EXPECT_EQ(piece.draw.drawError, APIERR_GENERAL);
    EXPECT_NE(Host::GetReportText().find("Beam_Draw err: ACAPI_Element_Change"), std::string::npos);
}

}  // namespace
