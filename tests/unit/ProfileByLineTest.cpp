#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "API/Database.hpp"
#include "API/ErrorCodes.hpp"
#include "API/View3D.hpp"
#include "AddOnTest.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "HostInput.hpp"
#include "HostNavigation.hpp"
#include "HostUndo.hpp"
#include "Helpers.hpp"
#include "ProjectModel.hpp"
#include "tq/ProfileByLine.hpp"
#include "tq/ProfilePath.hpp"

namespace {

using Host::Model::Project;

Geometry::Sector Seg(double x1, double y1, double x2, double y2) { return {{x1, y1}, {x2, y2}}; }

TEST(ProfilePathSettingsTest, ReadsBaseFactorAndDepthFromTheIdText)
{
    struct Case {
        const char* id;
        double factor;
        double depth;
        const char* base;
    } cases[] = {
        {"Профиль", 0.2, 0.01, "Профиль"},
        {"Профиль @ 500 @ 100", 0.2, 1.0, "Профиль"},
        {"base@250", 0.4, 0.01, "base"},
        {"base@12,5@0,5", 8.0, 200.0, "base"},
        {"base@x@-1", 0.2, 0.01, "base"},
        {"base@0@0", 0.2, 0.01, "base"},
        {"base@@50", 2.0, 0.01, "base"},  // empty parts drop out: 50 is part 2
        {"base@1e-320", 0.2, 0.01, "base"},  // 100 / H would not be finite
        {"base@1e400@1e309", 0.2, 0.01, "base"},  // nor above 0
        {"@500", 0.2, 0.01, "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ProfilePathSettings settings = ReadProfilePathSettings(c.id);
        EXPECT_DOUBLE_EQ(settings.factor, c.factor);
        EXPECT_DOUBLE_EQ(settings.depth, c.depth);
        EXPECT_EQ(settings.baseName, GS::UniString(c.base));
    }
}

TEST(ProfileChainTest, WalksFromTheClickedEnd)
{
    const GS::Array<Geometry::Sector> path = {Seg(0, 0, 10, 0), Seg(10, 0, 10, 5), Seg(10, 5, 20, 5)};
    // Clicked near the last point: the last segment comes first, walked backwards.
    const GS::Array<AutoFunc::SSectLine> lines = WalkProfileChain(path, {19, 5.5});
    ASSERT_EQ(lines.GetSize(), 3u);
    EXPECT_EQ(lines[0].segment.c1, (Geometry::Point2D{10, 5}));
    EXPECT_EQ(lines[0].segment.c2, (Geometry::Point2D{20, 5}));
    // From the far end (10, 5) to the near end (20, 5): along +x, as 2 pi.
    EXPECT_NEAR(lines[0].angle, 2 * Pi, 1e-12);
    EXPECT_NEAR(lines[0].anglePlus, 2.5 * Pi, 1e-12);
    EXPECT_NEAR(lines[0].angleMinus, 1.5 * Pi, 1e-12);
    EXPECT_EQ(lines[1].segment.c1, (Geometry::Point2D{10, 0}));
    EXPECT_NEAR(lines[1].angle, Pi / 2, 1e-12);
    EXPECT_EQ(lines[2].segment.c2, (Geometry::Point2D{10, 0}));

    // Clicked near the first point: walked as drawn.
    const GS::Array<AutoFunc::SSectLine> forward = WalkProfileChain(path, {0, 1});
    ASSERT_EQ(forward.GetSize(), 3u);
    EXPECT_EQ(forward[0].segment.c1, (Geometry::Point2D{10, 0}));
    EXPECT_NEAR(forward[0].angle, Pi, 1e-12);
}

TEST(ProfileChainTest, ATinySegmentDropsOutAndIsNotAnEnd)
{
    GS::Array<Geometry::Sector> path = {Seg(0, 0, 10, 0), Seg(10, 0, 10, 0.00009), Seg(10, 0, 10, 5)};
    const GS::Array<Geometry::Sector> kept = KeepProfileSegments(path);
    ASSERT_EQ(kept.GetSize(), 2u);
    // Counted, the tiny segment's far point would be a chain end nearer the click than (10, 5).
    const GS::Array<AutoFunc::SSectLine> lines = WalkProfileChain(kept, {10, 0.5});
    ASSERT_EQ(lines.GetSize(), 2u);
    EXPECT_EQ(lines[0].segment.c2, (Geometry::Point2D{10, 5}));
}

TEST(ProfileChainTest, ABrokenChainStopsAtTheBreak)
{
    const GS::Array<Geometry::Sector> path = {Seg(0, 0, 10, 0), Seg(30, 0, 40, 0)};
    EXPECT_EQ(WalkProfileChain(path, {0, 0}).GetSize(), 1u);
}

TEST(ProfilePlanesTest, FourPlanesBoundTheSegmentAndTheViewLooksFromItsSide)
{
    // Along +x walked forwards; the origin's perpendicular foot is the segment's midpoint.
    const GS::Array<AutoFunc::SSectLine> lines = WalkProfileChain({Seg(-5, 2, 5, 2)}, {-5, 2});
    ASSERT_EQ(lines.GetSize(), 1u);
    EXPECT_DOUBLE_EQ(ProfileAzimuth(lines[0]), 270.0);
    const GS::Array<API_3DCutShapeType> shapes = ProfileCutShapes(lines[0], 0.5);
    ASSERT_EQ(shapes.GetSize(), 4u);
    const double expected[4][3] = {{0, -1, -2}, {0, 1, 2.5}, {1, 0, 5}, {-1, 0, 5}};
    for (UIndex i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(shapes[i].pa, expected[i][0], 1e-12);
        EXPECT_NEAR(shapes[i].pb, expected[i][1], 1e-12);
        EXPECT_EQ(shapes[i].pc, 0.0);
        EXPECT_NEAR(shapes[i].pd, expected[i][2], 1e-12);
        EXPECT_EQ(shapes[i].cutStatus, 0);
        EXPECT_EQ(shapes[i].cutPen, 3);
    }

    API_Tranmat tranmat;
    for (int i = 0; i < 12; ++i) tranmat.tmx[i] = i + 1;
    ScaleProfileProjection(tranmat, 0.5);
    const double scaled[12] = {0.5, 1, 3, 4, 2.5, 3, 7, 8, 9, 10, 11, 12};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(tranmat.tmx[i], scaled[i]) << i;
}

class ProfileByLineTest : public TestHost::AddOnTest {
protected:
    static void Select(const API_Guid& guid) { Host::GetProject().selection = {guid}; }

    static std::string Run(const API_Guid& path, double x, double y)
    {
        Select(path);
        Host::QueuePointInput({x, y, 0});
        ProfileByLine();
        return Host::GetReportText();
    }

    struct Document {
        std::string name;
        std::string ref;
        API_Guid guid;
    };

    static std::vector<Document> Documents()
    {
        std::vector<Document> documents;
        for (const Host::Model::Database& db : Host::GetProject().workspace.databases)
            if (db.type == APIWind_DocumentFrom3DID) documents.push_back({db.name.ToUtf8(), db.ref.ToUtf8(), db.guid});
        return documents;
    }

    // (x, y, pen, layer) of the hotspots placed in the database, in the project's order.
    static std::vector<std::vector<double>> Hotspots(const API_Guid& database)
    {
        std::vector<std::vector<double>> marks;
        const Project& project = Host::GetProject();
        for (const auto& entry : project.elements) {
            const Host::Model::Element& e = entry.value;
            const API_Guid* placed = project.workspace.elementDatabases.GetPtr(e.guid);
            if (e.type != API_HotspotID || placed == nullptr || *placed != database) continue;
            marks.push_back({e.position[0].x, e.position[0].y, double(e.record.pen), double(e.layer)});
        }
        return marks;
    }
};

TEST_F(ProfileByLineTest, MakesOneMarkedDocumentPerSegmentAndRestoresTheStart)
{
    Load("profile_path.json");
    const API_Guid sheet = Host::GetProject().workspace.currentDatabase;
    const std::string report = Run(Id("Профиль@500@100"), 0.1, 0.1);
    EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;

    const std::vector<Document> documents = Documents();
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(documents[0].name, "Участок  1");  // the one the file had
    EXPECT_EQ(documents[0].ref, "Профиль.1");
    EXPECT_EQ(documents[1].name, "Участок  2");
    EXPECT_EQ(documents[1].ref, "Профиль.2");
    EXPECT_EQ(documents[2].ref, "Профиль.3");

    // Factor 100/500: the view's horizontal coordinate is 0.2 times the distance along the walk.
    const std::vector<std::vector<double>> ends[3] = {{{2.0, 0, 143, 1}, {0, 0, 143, 1}},
                                                      {{1.0, 0, 143, 1}, {0, 0, 143, 1}},
                                                      {{4.0, 0, 143, 1}, {2.0, 0, 143, 1}}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::vector<double>> marks = Hotspots(documents[i].guid);
        if (i == 0) {
            // The old mark is replaced; the user's fixing mark and the mark on another layer stay.
            ASSERT_EQ(marks.size(), 4u);
            EXPECT_EQ(marks[0], (std::vector<double>{0.5, 0, 163, 1}));
            EXPECT_EQ(marks[1], (std::vector<double>{0.7, 0, 143, 2}));
            marks.erase(marks.begin(), marks.begin() + 2);
        }
        ASSERT_EQ(marks.size(), 2u);
        for (size_t m = 0; m < 2; ++m)
            for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(marks[m][k], ends[i][m][k], 1e-9) << m << "," << k;
    }

    // Each document keeps the planes and the stretched side view it was made with.
    const Host::Model::Database* second = nullptr;
    for (const Host::Model::Database& db : Host::GetProject().workspace.databases)
        if (db.guid == documents[1].guid) second = &db;
    ASSERT_NE(second, nullptr);
    API_DatabaseUnId id{documents[1].guid};
    API_DocumentFrom3DType settings;
    ASSERT_EQ(ACAPI_Database_GetDocumentFrom3DSettings(&id, &settings), NoError);
    EXPECT_TRUE(settings.cutSetting.isCutPlanes);
    EXPECT_EQ(settings.cutSetting.shapes.GetSize(), 4u);
    EXPECT_EQ(settings.projectionSetting.axono.projMod, 15);
    EXPECT_NEAR(std::fmod(settings.projectionSetting.axono.azimuth, 360.0), 0.0, 1e-9);
    const double terms[12] = {0, 0.2, 0, 0, -0.2, 0, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(settings.projectionSetting.axono.tranmat.tmx[i], terms[i], 1e-12) << i;

    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>(3, "Create text"));
    EXPECT_EQ(Host::GetProject().workspace.currentDatabase, sheet);
    EXPECT_EQ(Host::GetCurrentWindow(), sheet);
    EXPECT_FALSE(Host::IsDatabaseInterfaceOn());
    API_3DCutPlanesInfo planes;
    ASSERT_EQ(ACAPI_View_Get3DCuttingPlanes(&planes), NoError);
    EXPECT_FALSE(planes.isCutPlanes);

    // A second run finds the same documents and leaves two marks of its own in each.
    Host::ClearReport();
    Run(Id("Профиль@500@100"), 0.1, 0.1);
    ASSERT_EQ(Documents().size(), 3u);
    EXPECT_EQ(Hotspots(documents[0].guid).size(), 4u);
    EXPECT_EQ(Hotspots(documents[1].guid).size(), 2u);
    EXPECT_EQ(Hotspots(documents[2].guid).size(), 2u);
}

TEST_F(ProfileByLineTest, AWireMorphIsReadThroughItsTransformation)
{
    Load("profile_path.json");
    const std::string report = Run(Id("Wire"), 5, 6);
    EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;
    const std::vector<Document> documents = Documents();
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[1].ref, "Wire.1");
    // Placed by the morph at (5, 6)-(6, 6) and walked along +x: a side view of x.
    const std::vector<std::vector<double>> marks = Hotspots(documents[1].guid);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0][0], 0.2 * 6, 1e-9);
    EXPECT_NEAR(marks[1][0], 0.2 * 5, 1e-9);
}

TEST_F(ProfileByLineTest, PathsThatGiveNoSegmentsReportAndStillRestore)
{
    struct Case {
        const char* what;
        API_Guid path;
        const char* line;  // nullptr: nothing reported
    };
    Load("profile_path.json");
    const API_Guid noId = APIGuidFromString("00000000-0000-4000-8000-0000000000a1");
    const Case cases[] = {
        {"solid morph", Id("Solid"), "GetSectLine: memo.morphBody->IsWireBody"},
        {"morph without a body", Id("NoBody"), "GetSectLine: memo.morphBody == nullptr"},
        {"path without an ID", noId, "GetSectLine: memo.elemInfoString == nullptr"},
        {"broken chain", Id("Broken"), "GetSectLine: Diff size lines"},
        {"a wall", Id("W-1"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load("profile_path.json");
        Host::ClearReport();
        const API_Guid sheet = Host::GetProject().workspace.currentDatabase;
        const std::string report = Run(c.path, 0, 0);
        if (c.line != nullptr) {
            EXPECT_NE(report.find(c.line), std::string::npos) << report;
        } else {
            EXPECT_EQ(report, "");
        }
        EXPECT_EQ(Host::GetProject().workspace.currentDatabase, sheet);
        EXPECT_EQ(Host::GetCurrentWindow(), sheet);
        EXPECT_FALSE(Host::IsDatabaseInterfaceOn());
    }
    // The broken chain still gets its first segment's document; the others none.
    EXPECT_EQ(Documents().size(), 1u);
}

TEST_F(ProfileByLineTest, NothingSelectedOrNoClickDoesNothing)
{
    Load("profile_path.json");
    const Project unselected = Host::GetProject();
    ProfileByLine();  // nothing selected: the alert alone
    EXPECT_TRUE(Host::GetProject() == unselected);
    Select(Id("Профиль@500@100"));
    const Project selected = Host::GetProject();
    ProfileByLine();  // no click queued: cancelled
    EXPECT_TRUE(Host::GetProject() == selected);
    EXPECT_TRUE(Host::GetNavigationLog().empty());
}

TEST_F(ProfileByLineTest, AFailedPlacementIsReportedAndTheOthersArePlaced)
{
    Load("profile_path.json");
    // The first document's two marks are made, then the second's second mark fails.
    Host::FailHostCall("ACAPI_Element_Create", APIERR_GENERAL, 3);
    const std::string report = Run(Id("Профиль@500@100"), 0.1, 0.1);
    EXPECT_NE(report.find("PlaceDocSect: ACAPI_Element_Create"), std::string::npos) << report;
    EXPECT_NE(report.find("ProfileByLine: PlaceDocSect"), std::string::npos) << report;
    // The second document's step is taken back whole, its first mark with it.
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>(1, "Create text"));
    const std::vector<Document> documents = Documents();
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(Hotspots(documents[0].guid).size(), 4u);
    EXPECT_TRUE(Hotspots(documents[1].guid).empty());
}

// The way back itself broken off by the host: the planes and the flag still go off, and the
// exception goes on to the menu's boundary.
TEST_F(ProfileByLineTest, AThrowOnTheWayBackStillSwitchesThePlanesAndTheFlagOff)
{
    const char* const restore = "ACAPI_Database_ChangeCurrentDatabase";
    Load("profile_path.json");
    const Int32 before = Host::GetHostCallCount(restore);
    Run(Id("Профиль@500@100"), 0.1, 0.1);
    const Int32 perRun = Host::GetHostCallCount(restore) - before;  // the last one goes back

    Load("profile_path.json");
    Host::ThrowInHostCall(restore, perRun);
    EXPECT_THROW(Run(Id("Профиль@500@100"), 0.1, 0.1), std::bad_alloc);
    EXPECT_FALSE(Host::IsDatabaseInterfaceOn());
    API_3DCutPlanesInfo planes;
    ASSERT_EQ(ACAPI_View_Get3DCuttingPlanes(&planes), NoError);
    EXPECT_FALSE(planes.isCutPlanes);
}

}  // namespace
