#include <string>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "HostInput.hpp"
#include "HostNavigation.hpp"
#include "HostUndo.hpp"
#include "ProjectModel.hpp"
#include "tq/AlignDrawings.hpp"

namespace {

// Each drawing's own database holds its hotspots (align_drawings.json):
//   D-2   "План" "P.2"   ratio 0.01  marks 1 and 6 (a 143 on layer 2 and a pen-7 mark ignored)
//   D-FIX "План" "P.3"   ratio 0.5   one fixing mark at 4
//   D-ONE "План" "P.5"   ratio 1     one mark: too few
//   D-163FIRST "P.7"     ratio 1     fixing mark at 2 listed first, then marks at 1 and -10
//   D-10  "План" "P.10"  ratio 0.02  marks 0 and 2
//   D-A, D-B "Разрез" "Q.1" (equal keys) ratio 1, marks 0 and 1
//   D-NOLINK (link type 0) and D-BROKEN (link flag set) take no part.
class AlignDrawingsTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("align_drawings.json");
        sheet = Host::GetProject().workspace.currentDatabase;
    }

    static std::string Align(std::initializer_list<const char*> selected, double x = 100, double y = 50)
    {
        GS::Array<API_Guid> guids;
        for (const char* id : selected) guids.Push(Id(id));
        Host::GetProject().selection = guids;
        Host::QueuePointInput({x, y, 0});
        Host::ClearReport();
        AlignDrawingsByPoints();
        return Host::GetReportText();
    }

    static API_Coord Position(const char* id) { return Host::Model::FindElement(Host::GetProject(), Id(id))->position[0]; }

    API_Guid sheet;
};

const std::initializer_list<const char*> All = {"D-10", "D-2",    "D-FIX",      "D-ONE", "D-163FIRST",
                                                "D-A",  "D-B",    "D-NOLINK",   "D-BROKEN", "W-1"};

TEST_F(AlignDrawingsTest, PlacesTheDrawingsSideBySideInTheOrderOfTheirViews)
{
    const std::string report = Align(All);

    struct Row {
        const char* id;
        double x;
        double y;
    } rows[] = {
        {"D-2", 100 - 0.01 * 1, 50},          // first, at the clicked point; the row grows by 0.05
        {"D-FIX", 100 - 0.5 * 4, 50},         // its fixing mark on the clicked point; the row stays
        {"D-163FIRST", 100 - 1 * 1, 50},      // the fixing mark and the first ordinary one: min 1
        {"D-10", 100.05 - 0.02 * 0, 50},      // 2 before 10; the row grows by 0.04
        {"D-B", 100.09, 50},                  // the later of two equal keys
        {"D-ONE", 0, 0},                      // too few marks: reported, not moved
        {"D-A", 0, 0},                        // replaced by D-B
        {"D-NOLINK", 0, 0},
        {"D-BROKEN", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_NEAR(Position(row.id).x, row.x, 1e-9);
        EXPECT_NEAR(Position(row.id).y, row.y, 1e-9);
        const bool moved = row.y != 0;
        const API_Element element = Read(row.id);
        EXPECT_EQ(element.drawing.useOwnOrigoAsAnchor, moved);
        EXPECT_EQ(element.drawing.isCutWithFrame, !moved);
    }

    const std::string tooFew = "AlignDrawingsByPoints: AlignOneDrawingsByPoints";
    ASSERT_NE(report.find(tooFew), std::string::npos) << report;
    EXPECT_NE(report.find("APIERR_GENERAL"), std::string::npos) << report;
    EXPECT_EQ(report.find(tooFew), report.rfind(tooFew)) << report;  // D-ONE alone

    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"Move drawing"});
    EXPECT_EQ(Host::GetProject().workspace.currentDatabase, sheet);
    EXPECT_EQ(Host::GetCurrentWindow(), sheet);
    EXPECT_FALSE(Host::IsDatabaseInterfaceOn());
    const std::vector<std::string> log = Host::GetNavigationLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "zoom all");

    ASSERT_TRUE(Host::UndoLastStep());
    for (const Row& row : rows) EXPECT_EQ(Position(row.id), (API_Coord{0, 0})) << row.id;
}

TEST_F(AlignDrawingsTest, AFailedMoveIsReportedAndTakesEveryMoveBack)
{
    Host::FailHostCall("ACAPI_Element_Change", APIERR_NOTEDITABLE, 1);
    const std::string report = Align({"D-2", "D-10", "D-B"});
    // The second and third moves fail: each has its line, and the first move is taken back too.
    const std::string line = "AlignOneDrawingsByPoints: ACAPI_Element_Change";
    ASSERT_NE(report.find(line), std::string::npos) << report;
    EXPECT_NE(report.find(line), report.rfind(line)) << report;
    for (const char* id : {"D-2", "D-10", "D-B"}) EXPECT_EQ(Position(id), (API_Coord{0, 0})) << id;
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    EXPECT_FALSE(Host::IsDatabaseInterfaceOn());
}

TEST_F(AlignDrawingsTest, NothingUsableMovesNothing)
{
    EXPECT_EQ(Align({"D-NOLINK", "W-1"}), "");  // left out of the order without a line
    const std::string report = Align({"D-ONE"});
    EXPECT_NE(report.find("AlignDrawingsByPoints: AlignOneDrawingsByPoints"), std::string::npos) << report;
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    EXPECT_EQ(Position("D-ONE"), (API_Coord{0, 0}));
    EXPECT_FALSE(Host::IsDatabaseInterfaceOn());
    // A cancelled click: nothing at all.
    Host::GetProject().selection = {Id("D-2")};
    Host::ClearNavigationLog();
    AlignDrawingsByPoints();
    EXPECT_TRUE(Host::GetNavigationLog().empty());
    EXPECT_EQ(Position("D-2"), (API_Coord{0, 0}));
}

TEST_F(AlignDrawingsTest, AnUnreachableDrawingDatabaseIsReportedAndNothingMoves)
{
    Host::FailHostCall("ACAPI_Database_ChangeCurrentDatabase", APIERR_BADDATABASE, 0);
    const std::string report = Align({"D-2"});
    EXPECT_NE(report.find("AlignOneDrawingsByPoints: APIDb_ChangeCurrentDatabaseID"), std::string::npos) << report;
    EXPECT_EQ(Position("D-2"), (API_Coord{0, 0}));
    EXPECT_FALSE(Host::IsDatabaseInterfaceOn());
}

}  // namespace
