// Undo steps keep only the elements they change, and the element table's indexes (search by
// coordinate, groups) follow every create, delete, change, rollback and undo.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "API/ElementRecords.hpp"
#include "API/ElementTool.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"

namespace {

using Host::Model::Element;

// Walls W-0 … W-(count-1), each locked, one metre apart.
std::string LockedWalls(int count)
{
    // Wall i runs from (i, 0) to (i, 3): with i = 2 the position is [[2, 0], [2, 3]]. The single
    // layer "Open" is neither hidden nor locked, so each wall's own lock is the one thing an
    // unlock has to change.
    std::string text = R"({"layers": [{"name": "Open"}], "elements": [)";
    for (int i = 0; i < count; ++i) {
        if (i != 0) text += ",";
        text += R"({"type": "Wall", "id": "W-)" + std::to_string(i) + R"(", "layer": "Open", "locked": true, )" +
                R"("position": [[)" + std::to_string(i) + R"(, 0], [)" + std::to_string(i) + R"(, 3]]})";
    }
    return text + "]}";
}

class HostUndoRecordsTest : public TestHost::HostTest {
protected:
    static GSErrCode Step(const char* name, const std::function<GSErrCode()>& body)
    {
        return ACAPI_CallUndoableCommand(GS::UniString(name), body);
    }

    // Goes through the API, so it has to be called inside a step, unlike Relock, which writes to
    // the model directly.
    static GSErrCode Unlock(const char* id) { return ACAPI_Element_Tool({Id(id)}, APITool_Unlock, nullptr); }

    // Locks again on the model, as a change the same step takes back.
    static void Relock(const char* id) { Host::Model::FindElement(Host::GetProject(), Id(id))->locked = true; }
};

TEST_F(HostUndoRecordsTest, AStepKeepsTheOneElementItChangedAndUndoGivesTheProjectBack)
{
    // With this many walls, a step that kept a copy of the whole table would stand out at once:
    // the expected count is 1, not 3000.
    LoadText(LockedWalls(3000));
    const std::string before = Host::SaveProjectText();
    ASSERT_EQ(Step("One", [] { return Unlock("W-1500"); }), NoError);
    EXPECT_EQ(Host::GetUndoStepElementCounts(), std::vector<size_t>{1});
    const std::string changed = Host::SaveProjectText();
    // Guards the undo checks below, which would prove nothing if the unlock had left the text
    // unchanged.
    ASSERT_NE(changed, before);

    // Deleting an element in the middle and making one: undo puts the first back in its place.
    ASSERT_EQ(Step("Two", [] {
                  const GSErrCode err = ACAPI_Element_Delete({Id("W-1500")});
                  if (err != NoError) return err;
                  Element made;
                  made.guid = Host::Model::NewGuid(Host::GetProject());
                  made.type = API_ObjectID;
                  // The new object goes on the project's one layer, "Open".
                  made.layer = 1;
                  made.id = "NEW";
                  Host::GetProject().elements.Add(made.guid, made);
                  return NoError;
              }),
              NoError);
    // The second step counts two elements: the deleted wall and the added object.
    EXPECT_EQ(Host::GetUndoStepElementCounts(), (std::vector<size_t>{1, 2}));

    // Steps come back newest first. Comparing the saved text also covers the order of the table,
    // so W-1500 has to return between its old neighbours and not at the end.
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Host::SaveProjectText(), changed);
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Host::SaveProjectText(), before);
}

// W-1 is unlocked by the outer step and locked again by the inner one, so over the whole step it
// has not changed. W-2 is unlocked by the inner step and stays so. W-3 is unlocked only in the
// failing step and is rolled back. That leaves W-2 as the one element the outer step keeps.
TEST_F(HostUndoRecordsTest, NestedStepsKeepNothingMoreThanTheOuterStepChanged)
{
    LoadText(LockedWalls(50));
    const std::string before = Host::SaveProjectText();
    ASSERT_EQ(Step("Outer", [] {
                  EXPECT_EQ(Unlock("W-1"), NoError);
                  EXPECT_EQ(Step("Inner", [] {
                                Relock("W-1");  // back as it was before the outer step
                                return Unlock("W-2");
                            }),
                            NoError);
                  EXPECT_EQ(Step("Failing", [] {
                                EXPECT_EQ(Unlock("W-3"), NoError);
                                // W-2 is already unlocked by "Inner", so the change that counts
                                // here is the relock after it. Rolling back must return W-2 to its
                                // state at the start of this step, unlocked, and not to its state
                                // before the outer one.
                                EXPECT_EQ(Unlock("W-2"), NoError);
                                Relock("W-2");
                                return APIERR_CANCEL;
                            }),
                            APIERR_CANCEL);
                  return NoError;
              }),
              NoError);
    EXPECT_EQ(Host::GetUndoStepElementCounts(), std::vector<size_t>{1});
    const Host::Model::Project& project = Host::GetProject();
    EXPECT_TRUE(Host::Model::FindElement(project, Id("W-1"))->locked);
    EXPECT_FALSE(Host::Model::FindElement(project, Id("W-2"))->locked);
    EXPECT_TRUE(Host::Model::FindElement(project, Id("W-3"))->locked);

    // A failing outer step takes back what its inner steps did.
    const std::string afterOuter = Host::SaveProjectText();
    EXPECT_EQ(Step("Outer", [] {
                  EXPECT_EQ(Step("Inner", [] { return Unlock("W-4"); }), NoError);
                  return APIERR_GENERAL;
              }),
              APIERR_GENERAL);
    EXPECT_EQ(Host::SaveProjectText(), afterOuter);
    // The failed outer step left nothing to undo, so this takes back the first "Outer" and with it
    // the unlock of W-2.
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Host::SaveProjectText(), before);
}

// ---- indexes against plain scans ----

constexpr double WallTolerance = 0.001;

double Distance(const API_Coord& a, const API_Coord& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Walls made here are straight, 0.2 thick and centred on their line, 3 high on story 0.
bool WallHolds(const Element& wall, const API_Coord& p)
{
    // Projects the point on the wall's axis: "along" is the distance from the start, "across" the
    // distance sideways. For a wall from (0, 0) to (4, 0), the point (2, 0.08) gives 2 and 0.08
    // and is held, while (2, 0.2) lies beyond 0.101 and is not. The length must not be zero; Make
    // keeps x at least 0.5 apart.
    const API_Coord& s = wall.position[0];
    const API_Coord& e = wall.position[1];
    const double length = Distance(s, e);
    const API_Coord dir{(e.x - s.x) / length, (e.y - s.y) / length};
    const double along = (p.x - s.x) * dir.x + (p.y - s.y) * dir.y;
    const double across = -(p.x - s.x) * dir.y + (p.y - s.y) * dir.x;
    return along >= -WallTolerance && along <= length + WallTolerance && std::fabs(across) <= 0.1 + WallTolerance;
}

bool RectangleHolds(const Element& zone, const API_Coord& p)
{
    // Corners 0 and 2 must be the lower left and upper right ones, which holds for the contours
    // from Make and survives the moves in Change. Points on an edge do not count as inside.
    const GS::Array<API_Coord>& c = zone.polygon[0].points;
    return p.x > c[0].x && p.x < c[2].x && p.y > c[0].y && p.y < c[2].y;
}

// The first element of the type in table order that holds the point: the search as a plain scan.
API_Guid ScanAt(API_ElemTypeID type, const API_Coord& p)
{
    // Elements may overlap, so the order matters: the search under test has to return the same
    // first match, not just some element that holds the point.
    for (const auto& entry : Host::GetProject().elements) {
        const Element& e = entry.value;
        if (e.type != type) continue;
        // Objects have no outline here, so they are held by a radius of 0.01 around their
        // position.
        const bool holds = type == API_WallID   ? WallHolds(e, p)
                           : type == API_ZoneID ? RectangleHolds(e, p)
                                                : Distance(e.position[0], p) <= 0.01;
        if (holds) return e.guid;
    }
    return APINULLGuid;
}

// The outermost group holding the element, by a walk over every group.
API_Guid ScanRootGroup(const API_Guid& element)
{
    const Host::Model::Project& project = Host::GetProject();
    const Host::Model::ElementGroup* group = nullptr;
    for (const Host::Model::ElementGroup& candidate : project.groups)
        if (candidate.elements.Contains(element)) group = &candidate;
    // Climbs from the group that lists the element until one has no parent. An element in no
    // group, or a parent guid that matches no group, ends with the null guid. The parents must not
    // form a circle, or the walk would not end.
    while (group != nullptr && group->parent != APINULLGuid) {
        const Host::Model::ElementGroup* parent = nullptr;
        for (const Host::Model::ElementGroup& candidate : project.groups)
            if (candidate.guid == group->parent) parent = &candidate;
        group = parent;
    }
    return group == nullptr ? APINULLGuid : group->guid;
}

// Drives the project through random changes and compares the host's indexed answers with the plain
// scans above. Act makes one change or undo, Check compares afterwards; Check expects the table to
// hold only elements built by Make, because the scans rely on their shapes.
class IndexDifferential {
public:
    // One seeded generator supplies the changes as well as the search points, so an extra draw
    // anywhere shifts everything that follows it.
    explicit IndexDifferential(unsigned seed) : random_(seed) {}

    double Uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random_); }
    // Gives a number from 0 to n - 1. n must be at least 1, since n - 1 would wrap around for 0;
    // callers test for an empty list first.
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    // Builds a wall, zone or object with equal chance but does not add it to the table; Change
    // does that.
    Element Make()
    {
        Element e;
        e.guid = Host::Model::NewGuid(Host::GetProject());
        e.layer = 1;
        const API_Coord at{Uniform(0.0, 60.0), Uniform(0.0, 60.0)};
        switch (Below(3)) {
            case 0:
                e.type = API_WallID;
                e.position = {at, {at.x + Uniform(0.5, 8.0), at.y + Uniform(-4.0, 4.0)}};
                // WallHolds relies on this thickness: its 0.1 is half of it.
                e.construction.thickness = 0.2;
                e.wall.referenceLineLocation = 1;
                e.placement.height = 3.0;
                break;
            case 1: {
                e.type = API_ZoneID;
                const double w = Uniform(0.5, 9.0), h = Uniform(0.5, 9.0);
                Host::Model::PolygonContour contour;
                // The corners run from the lower left over the lower right, so points[0] and
                // points[2] span the rectangle, as RectangleHolds needs.
                contour.points = {at, {at.x + w, at.y}, {at.x + w, at.y + h}, {at.x, at.y + h}};
                e.polygon = {contour};
                break;
            }
            default:
                e.type = API_ObjectID;
                e.position = {at};
                break;
        }
        return e;
    }

    API_Guid AnyElement()
    {
        const GS::Array<API_Guid> keys = Host::GetProject().elements.GetKeys();
        return keys.IsEmpty() ? APINULLGuid : keys[static_cast<UIndex>(Below(keys.GetSize()))];
    }

    // One random change of the project, in a step or undoing one.
    void Act()
    {
        // Of nine equally likely values, 0 to 3 add an element, 4 deletes one through the API, 5
        // moves one, 6 deletes one on the model, 7 makes a group and 8 undoes. Adding outweighs
        // deleting, so the table grows over the run.
        const size_t what = Below(9);
        if (what == 8) {
            // The result is ignored, as there may be no step left to undo.
            Host::UndoLastStep();
            return;
        }
        // About one step in eight fails after its changes are made, so the indexes also have to
        // follow rollbacks.
        const bool fail = Below(8) == 0;
        ACAPI_CallUndoableCommand("Act", [&]() -> GSErrCode {
            // Repeats the same kind of change one to four times within one step. Elements are
            // picked anew each time, so a later pass can hit one that an earlier pass already
            // changed.
            for (size_t i = 0, n = 1 + Below(4); i < n; ++i) Change(what);
            return fail ? APIERR_CANCEL : NoError;
        });
    }

    // Expects to run inside an open step, as the API's delete and group calls write to the
    // project.
    void Change(size_t what)
    {
        Host::Model::Project& project = Host::GetProject();
        const API_Guid some = AnyElement();
        switch (what) {
            case 0:
            case 1:
            case 2:
            case 3: {
                const Element made = Make();
                project.elements.Add(made.guid, made);
                break;
            }
            case 4:
                if (some != APINULLGuid) {
                    EXPECT_EQ(ACAPI_Element_Delete({some}), NoError);
                }
                break;
            case 5:
                if (some != APINULLGuid) {
                    // Moved by a changeable look-up, as the host's own writes change elements.
                    Element& moved = *Host::Model::FindElement(project, some);
                    // The same offset is used for all points, which keeps a wall's length and a
                    // zone's upright rectangle intact for the scans.
                    const API_Coord by{Uniform(-5.0, 5.0), Uniform(-5.0, 5.0)};
                    for (API_Coord& c : moved.position) c = {c.x + by.x, c.y + by.y};
                    for (Host::Model::PolygonContour& contour : moved.polygon)
                        for (API_Coord& c : contour.points) c = {c.x + by.x, c.y + by.y};
                }
                break;
            case 6:
                if (some != APINULLGuid) project.elements.Delete(some);
                break;
            default: {
                const API_Guid other = AnyElement();
                // A group needs two different elements. With an empty table both picks are null
                // and nothing happens.
                if (some == APINULLGuid || other == some) break;
                API_Guid parent = APINULLGuid;
                // If groups exist, about half the new ones are placed under an existing one, which
                // gives ScanRootGroup chains of more than one level to climb.
                if (!project.groups.IsEmpty() && Below(2) == 0)
                    parent = project.groups[static_cast<UIndex>(Below(project.groups.GetSize()))].guid;
                EXPECT_EQ(ACAPI_ElementGroup_Create({some, other}, nullptr, parent == APINULLGuid ? nullptr : &parent),
                          NoError);
                break;
            }
        }
    }

    // Searches at random points and root groups of random elements, against the scans.
    void Check(int round)
    {
        for (int i = 0; i < 20; ++i) {
            // Twenty searches split into 7 for walls, 7 for zones and 6 for objects.
            const API_ElemTypeID type = i % 3 == 0 ? API_WallID : i % 3 == 1 ? API_ZoneID : API_ObjectID;
            API_Coord at{Uniform(-5.0, 70.0), Uniform(-5.0, 70.0)};
            // Points on objects too, or they would never be found.
            if (type == API_ObjectID) {
                const API_Guid some = AnyElement();
                // The const look-up is enough here; the changeable one is what Change uses to
                // write, and this check should leave the elements alone.
                const Element* e = Host::Model::FindElement(std::as_const(Host::GetProject()), some);
                // An offset of 0.004 stays within the 0.01 radius of an object. The element picked
                // may also be a wall, in which case the point lies by its start and the scan
                // decides whether an object is there.
                if (e != nullptr && !e->position.IsEmpty()) at = {e->position[0].x + 0.004, e->position[0].y};
            }
            API_Elem_Head head;
            head.type = type;
            // Height 1 lies within the walls, which stand 3 high from story 0.
            const API_Coord3D at3{at.x, at.y, 1.0};
            const GSErrCode err = ACAPI_Element_SearchElementByCoord(&at3, APIFilt_None, 0.0, &head);
            const API_Guid expected = ScanAt(type, at);
            if (expected != APINULLGuid) ++found;
            // A search that fails counts as the null guid, so "nothing found" has to agree between
            // index and scan as well.
            ASSERT_EQ(err == NoError ? head.guid : APINULLGuid, expected) << "round " << round << " at " << at.x
                                                                          << "," << at.y;
        }
        for (int i = 0; i < 5; ++i) {
            const API_Guid some = AnyElement();
            if (some == APINULLGuid) break;
            API_Guid root;
            ASSERT_EQ(ACAPI_ElementGroup_GetRootGroup(some, &root), NoError);
            ASSERT_EQ(root, ScanRootGroup(some)) << "round " << round;
            if (root != APINULLGuid) ++grouped;
        }
    }

    // Checks that found something, so the run shows more than empty answers agreeing.
    int found = 0;
    // Root group look-ups that returned a group.
    int grouped = 0;

private:
    std::mt19937 random_;
};

TEST_F(HostUndoRecordsTest, IndexesAnswerAsPlainScansThroughRandomChangesAndUndo)
{
    LoadText(R"({"layers": [{"name": "Open"}]})");
    const std::string empty = Host::SaveProjectText();
    IndexDifferential run(5606);
    for (int round = 0; round < 400; ++round) {
        run.Act();
        run.Check(round);
        // A failed ASSERT inside Check returns from Check alone, so the loop has to stop here
        // itself.
        if (HasFatalFailure()) return;
    }
    // Lower limits that guard against a run in which nearly all comparisons were between empty
    // answers.
    EXPECT_GT(run.found, 500);
    EXPECT_GT(run.grouped, 200);
    EXPECT_GT(Host::GetProject().elements.GetSize(), 100u);
    while (Host::UndoLastStep()) run.Check(-1);
    // After every step is undone, with a check after each, the project must be back to the bare
    // layer it was loaded with.
    EXPECT_EQ(Host::SaveProjectText(), empty);
}

}  // namespace
