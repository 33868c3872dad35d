// The draw stage of a finishing run: pieces drawn in one undo step with earlier finishing
// elements reused or removed, then linked to their zone and base element in a second one.
#include <string>
#include <vector>

#include "API/ElementTool.hpp"
#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "ElementsReadWrite.hpp"
#include "HostCalls.hpp"
#include "HostEditing.hpp"
#include "HostUndo.hpp"
#include "LinkedElements.hpp"
#include "Project.hpp"
#include "SyncSettings.hpp"
#include "TestHost.hpp"
#include "roombook/calculate/FinishCalculation.hpp"
#include "roombook/calculate/SurfaceReading.hpp"
#include "roombook/collect/FinishLinks.hpp"
#include "roombook/collect/ReadParamMap.hpp"
#include "roombook/collect/RoomCollection.hpp"
#include "roombook/draw/FinishDrawStage.hpp"
#include "roombook/materials/FinishFavorites.hpp"

namespace {

using namespace Roombook;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs the draw stage apart from the steps before it: Calculate fills context, toPrepare and
// queue, and Draw works on them. A test that needs a changed room, piece or host call makes the
// change between the two; Run does both when there is nothing to change.
class FinishDrawStageTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        // Sync settings outlive a fixture, so they are reset before and after each test. Otherwise
        // monitoring switched off in one test would still be off in the next.
        ResetSyncSettingsState();
        // Redirected before the project is loaded and before a test saves settings, so that the
        // user documents folder is a temporary one by then.
        Host::SetSpecialFolder(API_UserDocumentsFolderID, TestHost::MakeTempDir());
        Load("finish_draw_stage.json");
    }

    void TearDown() override
    {
        TestHost::AddOnTest::TearDown();
        ResetSyncSettingsState();
    }

    // A new host and project, for the cases of one test.
    void Fresh()
    {
        // The fixture's own fields are left as they are; Calculate resets them. References to
        // rooms and pointers to layers taken before this call must not be used after it.
        TearDown();
        SetUp();
    }

    // The run up to its calculation, as the zone-finishing command takes it.
    void Calculate()
    {
        GS::Array<API_Guid> zones = {Id("Z-R"), Id("Z-M")};
        // A test may calculate twice on one project, so the results of the previous calculation
        // are dropped first. This also ends the life of references obtained through Room or
        // MeshFloor.
        context = RoomBookContext();
        toPrepare.Clear();
        queue.Clear();
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // with an incomplete context.
        ASSERT_TRUE(RoomBook_PrepareZones(context, zones));
        Int32 counter = 0;
        ASSERT_TRUE(RoomBook_CollectRooms(zones, context, "Collect", counter));
        ASSERT_TRUE(RoomBook_CollectElements(context, "Elements", counter));
        ASSERT_TRUE(RoomSurfaces_ReadWallsAndProfiles(context, zones));
        OpeningParamMap openingMap;
        ZoneParamMap zoneMap;
        ReadParamMap_BuildOpening(openingMap);
        ReadParamMap_BuildZone(zoneMap);
        // Gathers what the two maps ask for into context.requests. It has to come before
        // ElementsReadWithComponents, which reads the values for all requests at once.
        RoomBook_BuildReadRequests(context, openingMap, zoneMap);
        ListDataByElement listData;
        CompositesByElement composites;
        ParamHelpers::ElementsReadWithComponents(context.requests, composites, listData, true, false);
        MatarialToFavorite_Collect(context.favorites);
        bool hasExisting = false;
        // Finds the finishing elements already linked to these zones. The draw stage decides from
        // this table what to reuse or remove, so it must be read anew after a first run for the
        // second to recognise its own elements.
        FinishLinks_ReadZoneFinishes(context.existingFinishes, zones, context.classItems, context.classMap,
                                     hasExisting, toPrepare, context.readCache);
        GS::UniString title;
        ASSERT_TRUE(RoomBook_CalcFinishing(context, openingMap, zoneMap, composites, hasExisting, title, counter));
        // Leaves messages and progress events of the draw stage alone for the checks. Host call
        // counts and undo steps are not cleared and run on.
        Host::ClearReport();
        Host::ClearProcessWindowEvents();
    }

    // The code returned is that of the whole stage; most tests ignore it and judge by the report
    // and the project. Without results, the stage is run with no list to fill.
    GSErrCode Draw(GS::Array<RoomBookFinishResult>* results = nullptr)
    {
        Int32 counter = 0;
        return Roombook_Draw(context.existingFinishes, context.remainingFinishes, context.rooms, context.stories, context,
                      toPrepare, queue, context.relationKinds, context.relationKindCount, counter, results);
    }

    void Run(GS::Array<RoomBookFinishResult>* results = nullptr)
    {
        Calculate();
        Draw(results);
    }

    // Returns the room inside context, so a test can change its switches and pieces in place
    // before Draw.
    OtdRoom& Room(const char* zone) { return context.rooms.Get(Id(zone)); }

    OtdSlab& MeshFloor()
    {
        for (OtdSlab& piece : Room("Z-M").slabs)
            if (piece.draw.baseType == API_MeshID) return piece;
        // A missing mesh floor is recorded as a failure, and the first slab is returned because
        // the function must give a reference to something.
        ADD_FAILURE() << "no mesh floor";
        return Room("Z-M").slabs[0];
    }

    static bool Exists(const API_Guid& guid) { return Host::GetProject().elements.ContainsKey(guid); }
    // Looks up elements of the loaded project by their id; the overload above serves drawn
    // elements, which are known by guid.
    static bool Exists(const char* id)
    {
        API_Guid guid;
        return Host::FindElement(GS::UniString(id), &guid);
    }

    // The element's own text of the property "Group/Name"; "-" when it has none.
    static std::string Value(const API_Guid& element, const char* group, const char* name)
    {
        GS::Array<API_PropertyDefinition> definitions;
        ACAPI_Element_GetPropertyDefinitions(element, API_PropertyDefinitionFilter_All, definitions);
        for (const API_PropertyDefinition& definition : definitions) {
            if (definition.name != name) continue;
            API_PropertyGroup propertyGroup;
            propertyGroup.guid = definition.groupGuid;
            // A property is identified by group and name together, so a definition with the right
            // name in another group is passed over and the search goes on.
            if (ACAPI_Property_GetPropertyGroup(propertyGroup) != NoError || propertyGroup.name != group) continue;
            API_Property property;
            if (ACAPI_Element_GetPropertyValue(element, definition.guid, property) != NoError || property.isDefault)
                return "-";
            const API_Variant& v = property.value.singleVariant.variant;
            // Five characters are enough for the lengths used here: 14.0 becomes "14.000000" and
            // is cut to "14.00".
            if (v.type == API_PropertyRealValueType) return std::to_string(v.doubleValue).substr(0, 5);
            return v.uniStringValue.ToUtf8();
        }
        // Unlike "-", this means that the element has no such property at all.
        return "?";
    }
    static std::string Guid(const char* id) { return APIGuidToString(Id(id)).ToUtf8(); }

    static std::vector<std::string> PhaseTexts()
    {
        std::vector<std::string> texts;
        // Phase events that repeat the text before them are merged, so a phase that is announced
        // several times in a row counts once and the tests can check phases by position.
        for (const Host::ProcessWindowEvent& event : Host::GetProcessWindowEvents())
            if (event.kind == Host::ProcessWindowEvent::Phase &&
                (texts.empty() || texts.back() != event.text))
                texts.push_back(event.text);
        return texts;
    }

    RoomBookContext context;
    GS::HashTable<API_Guid, bool> toPrepare;
    // Property values per element, collected while pieces are drawn and linked, and written to the
    // project in the second undo step.
    ParamDictByElement queue;
};

TEST_F(FinishDrawStageTest, PiecesAreDrawnInOneStepAndLinkedInASecond)
{
    // The whole project as text, compared at the end to show that undoing both steps brings
    // everything back, the removed elements included.
    const std::string before = Host::SaveProjectText();
    GS::Array<RoomBookFinishResult> results;
    Run(&results);
    const std::string report = Host::GetReportText();
    EXPECT_FALSE(Contains(report, "ERROR")) << report;

    // The finish of a base element no piece uses any more goes; the mesh's old slab gives way to
    // the roof drawn for its floor.
    EXPECT_FALSE(Exists("OLD-W"));
    EXPECT_FALSE(Exists("OLD-MF"));
    // The guid comes from the piece itself: drawing stores the element it made there, and the
    // links below are checked on that element.
    const API_Guid roof = MeshFloor().draw.otdGuid;
    ASSERT_TRUE(Exists(roof));
    EXPECT_EQ(Value(roof, "Links", "Zone"), Guid("Z-M"));
    EXPECT_EQ(Value(roof, "Links", "Base"), Guid("M-1"));

    const OtdRoom& room = Room("Z-R");
    // The count is asserted because the loop below would pass without checking anything if there
    // were no walls.
    ASSERT_EQ(room.walls.GetSize(), 4u);
    for (const OtdWall& wall : room.walls) {
        EXPECT_EQ(Value(wall.draw.otdGuid, "Links", "Zone"), Guid("Z-R"));
        EXPECT_EQ(Value(wall.draw.otdGuid, "Links", "Base"), APIGuidToString(wall.draw.baseGuid).ToUtf8());
    }
    // The floor carries its skirting; the ceiling's empty type and zero length leave the defaults.
    const OtdSlab& floor = room.slabs[0];
    // Floor first, ceiling second: the checks rely on this order of slabs, so the types are
    // asserted before the values are read.
    ASSERT_EQ(floor.draw.typeOtd, TypeOtd_Floor);
    EXPECT_EQ(Value(floor.draw.otdGuid, "Skirting", "Type"), "Skirting A");
    EXPECT_EQ(Value(floor.draw.otdGuid, "Skirting", "Length"), "14.00");
    const OtdSlab& ceiling = room.slabs[1];
    ASSERT_EQ(ceiling.draw.typeOtd, TypeOtd_Ceil);
    EXPECT_EQ(Value(ceiling.draw.otdGuid, "Skirting", "Type"), "-");
    EXPECT_EQ(Value(ceiling.draw.otdGuid, "Skirting", "Length"), "-");

    // Monitoring is on by default: the linked elements are synchronised.
    EXPECT_TRUE(Contains(report, "SyncSelected - read")) << report;
    const std::vector<std::string> phases = PhaseTexts();
    ASSERT_GE(phases.size(), 4u);
    EXPECT_EQ(phases[0], "Draw finishing element(s)");
    EXPECT_EQ(phases[1], "Create link with base element");
    // Both count the write queue: the twenty drawn elements.
    EXPECT_EQ(phases[2], "Write GUID base and GUID zone to 20 finishing element(s)");
    EXPECT_EQ(phases[3], "Sync 20 finishing element with base and zone");

    // One header per creating room, then its pieces.
    ASSERT_FALSE(results.IsEmpty());
    std::vector<API_Guid> headers;
    for (const RoomBookFinishResult& result : results)
        if (!result.present) headers.push_back(result.zone);
    EXPECT_EQ(headers.size(), 2u);
    EXPECT_FALSE(results[0].present);

    const std::vector<std::string> steps = Host::GetUndoSteps();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], "Create finishing elements for the zones");
    EXPECT_EQ(steps[1], "Write property to finishing element");
    ASSERT_TRUE(Host::UndoLastStep());
    // Undoing the second step takes back the links but not the drawing: the roof is still there
    // with its property at the default.
    EXPECT_EQ(Value(roof, "Links", "Zone"), "-");
    EXPECT_TRUE(Exists(roof));
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Host::SaveProjectText(), before);
}

TEST_F(FinishDrawStageTest, DrawingStepIsNamedInTheApplicationLanguage)
{
    Host::SetApplicationLanguage("RUS");
    // The property cache is one shared instance, so its contents are replaced to drop what was
    // read before the language changed.
    PropertyCache::Instance() = PropertyCache();
    Run();
    const std::vector<std::string> steps = Host::GetUndoSteps();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], "Создание элементов отделки");
    // The name of the linking step stays English; the application language affects the drawing
    // step alone.
    EXPECT_EQ(steps[1], "Write property to finishing element");
}


TEST_F(FinishDrawStageTest, RerunWithoutChangeChangesNoElement)
{
    Run();
    const std::string first = Host::SaveProjectText();
    // The counts run on through both runs, so an equal number afterwards means that the second run
    // made no such call.
    const Int32 created = Host::GetHostCallCount("ACAPI_Element_Create");
    const Int32 deleted = Host::GetHostCallCount("ACAPI_Element_Delete");
    // The project is kept, so this run's calculation finds the elements drawn by the first and can
    // reuse them.
    Run();
    EXPECT_FALSE(Contains(Host::GetReportText(), "ERROR")) << Host::GetReportText();
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Create"), created);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Delete"), deleted);
    // Covers what the counts can't show: a change written to an element that was kept.
    EXPECT_EQ(Host::SaveProjectText(), first);
}

TEST_F(FinishDrawStageTest, FailedStepsReportAndLeaveTheModelAsItWas)
{
    struct Case {
        const char* call;
        Int32 after;
        const char* report;
    };
    // The second number is how many calls succeed before the failure. Delete with 0 fails the
    // removal of obsolete elements; with 1 that removal passes and the one for mesh finishes
    // fails, which also shows their order. The last case breaks the grouping of the drawn pieces.
    const Case cases[] = {
        {"ACAPI_Element_Delete", 0, "Cannot remove obsolete finishing elements"},
        {"ACAPI_Element_Delete", 1, "Cannot remove obsolete Mesh finishes"},
        {"ACAPI_Element_Tool/GRUP", 0, "ACAPI_Grouping_CreateGroup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " after " + std::to_string(c.after));
        Fresh();
        Calculate();
        const std::string before = Host::SaveProjectText();
        // Set after Calculate, so that the countdown starts with the calls of the draw stage.
        Host::FailHostCall(c.call, APIERR_GENERAL, c.after);
        GS::Array<RoomBookFinishResult> results;
        // An entry from the caller. The size must still be 1 afterwards, so a rollback neither
        // adds results nor clears what was there.
        results.Push(RoomBookFinishResult());
        Draw(&results);

        const std::string report = Host::GetReportText();
        EXPECT_TRUE(Contains(report, c.report)) << report;
        EXPECT_TRUE(Contains(report, "RoomBook: Finish update rolled back")) << report;
        EXPECT_EQ(Host::SaveProjectText(), before);
        // A rolled-back step leaves no undo entry, and the linking step isn't started after it.
        EXPECT_TRUE(Host::GetUndoSteps().empty());
        // No results and no links for a rolled-back drawing.
        EXPECT_EQ(results.GetSize(), 1u);
        // Group suspension must be off again after a failure too, or the user would be left with
        // groups suspended.
        EXPECT_FALSE(Host::IsSuspendGroupOn());
    }
}

TEST_F(FinishDrawStageTest, FailedReusePreparationEndsTheStageBeforeAnyChange)
{
    // The first run supplies elements to reuse; without them there would be nothing whose
    // preparation could fail.
    Run();
    Calculate();
    const std::string before = Host::SaveProjectText();
    Host::FailHostCall("ACAPI_Element_Get", APIERR_GENERAL);
    Draw();
    const std::string report = Host::GetReportText();
    EXPECT_TRUE(Contains(report, "RoomBook: Cannot prepare existing finish updates")) << report;
    // Preparation takes place before the drawing step is opened, so there is nothing to roll back.
    EXPECT_FALSE(Contains(report, "rolled back")) << report;
    EXPECT_EQ(Host::SaveProjectText(), before);
    // Both steps belong to the first run.
    EXPECT_EQ(Host::GetUndoSteps().size(), 2u);
}

TEST_F(FinishDrawStageTest, CancelWhileDrawingRollsBackTheRoomsDrawnBefore)
{
    Calculate();
    const std::string before = Host::SaveProjectText();
    GS::Array<RoomBookFinishResult> results;
    // The first room is drawn; cancel is pressed at the second.
    Host::SetProcessCancelAfter(2);
    Draw(&results);
    Host::SetProcessCancelAfter(-1);
    USize drawn = 0;
    // Pieces keep the guid they got while drawing, even though the rollback removed the element.
    // That makes it possible to prove that something had been drawn before the cancel, but these
    // guids no longer name anything in the project.
    for (const auto& entry : context.rooms)
        for (const OtdWall& wall : entry.value.walls) drawn += wall.draw.otdGuid != APINULLGuid ? 1 : 0;
    EXPECT_GT(drawn, 0u);
    const std::string report = Host::GetReportText();
    EXPECT_TRUE(Contains(report, "RoomBook: Finish update rolled back")) << report;
    EXPECT_EQ(Host::SaveProjectText(), before);
    EXPECT_TRUE(results.IsEmpty());
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

TEST_F(FinishDrawStageTest, ACancelWhileLinkingIsTakenOnlyOnceTheLinksAreWritten)
{
    Calculate();
    GS::Array<RoomBookFinishResult> results;
    // Two room steps, then the first parent to link: the links are written all the same and only
    // the closing synchronisation is left out.
    Host::SetProcessCancelAfter(3);
    // The cancel is returned although both steps are complete, so this code doesn't mean that the
    // model is unchanged.
    EXPECT_EQ(Draw(&results), APIERR_CANCEL);
    Host::SetProcessCancelAfter(-1);
    const std::string report = Host::GetReportText();
    EXPECT_FALSE(Contains(report, "rolled back")) << report;
    EXPECT_FALSE(Contains(report, "SyncSelected")) << report;
    EXPECT_FALSE(results.IsEmpty());
    const std::vector<std::string> steps = Host::GetUndoSteps();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1], "Write property to finishing element");
    for (const auto& entry : context.rooms)
        for (const OtdWall& wall : entry.value.walls)
            EXPECT_EQ(Value(wall.draw.otdGuid, "Links", "Zone"), APIGuidToString(entry.key).ToUtf8());
}

TEST_F(FinishDrawStageTest, TheFinishLayerIsOpenedInsideTheDrawingStepAndSaidSo)
{
    struct Case {
        bool hidden;
        bool locked;
        const char* report;
    };
    const Case cases[] = {
        {false, true, "RoomBook: Layer \"Finish\" unlocked for the finishing elements"},
        {true, false, "RoomBook: Layer \"Finish\" shown for the finishing elements"},
        {true, true, "RoomBook: Layer \"Finish\" unlocked and shown for the finishing elements"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        Fresh();
        Host::Model::Layer* layer = Host::Model::FindLayer(Host::GetProject(), 2);
        layer->hidden = c.hidden;
        layer->locked = c.locked;
        // Saved after the layer is hidden or locked, because undoing must bring back that state
        // and not the one from the project file.
        const std::string before = Host::SaveProjectText();
        Run();
        const std::string report = Host::GetReportText();
        // One message for the layer, however many pieces are placed on it.
        EXPECT_EQ(TestHost::Occurrences(report, c.report), 1u) << report;
        EXPECT_FALSE(Contains(report, "ERROR")) << report;
        // The old finish on the layer is gone, the new ones stand on it.
        EXPECT_FALSE(Exists("OLD-W"));
        EXPECT_NE(Room("Z-R").walls[0].draw.otdGuid, APINULLGuid);
        // Looked up again, since the pointer taken before the run may no longer be good after the
        // project has changed.
        layer = Host::Model::FindLayer(Host::GetProject(), 2);
        EXPECT_FALSE(layer->hidden || layer->locked);
        // Undone, the layer is as it was.
        ASSERT_TRUE(Host::UndoLastStep());
        ASSERT_TRUE(Host::UndoLastStep());
        // Undoing the links and then the drawing also restores the layer, which shows that it was
        // opened inside one of these steps and not beforehand.
        EXPECT_EQ(Host::SaveProjectText(), before);
    }

    // A layer that cannot be read rolls the drawing back.
    Fresh();
    Host::Model::FindLayer(Host::GetProject(), 2)->locked = true;
    Calculate();
    const std::string before = Host::SaveProjectText();
    // Injected after Calculate, so that the failure hits the draw stage and not the steps before
    // it.
    Host::FailHostCall("ACAPI_Attribute_Get", APIERR_GENERAL);
    Draw();
    const std::string report = Host::GetReportText();
    EXPECT_TRUE(Contains(report, "!! ERROR !!RoomBook: ACAPI_Attribute_Get")) << report;
    EXPECT_TRUE(Contains(report, "RoomBook: Finish update rolled back")) << report;
    EXPECT_EQ(Host::SaveProjectText(), before);
}

TEST_F(FinishDrawStageTest, MeshFloorWhoseRoofIsNotDrawnKeepsItsOldElement)
{
    Calculate();
    // Both names are replaced so that neither leads to a Favorite from which the roof could be
    // made.
    MeshFloor().draw.favorite.name = "missing";
    MeshFloor().draw.favorite.hostName = "missing";
    Draw();
    EXPECT_TRUE(Contains(Host::GetReportText(), "cannot be rendered as Roof")) << Host::GetReportText();
    EXPECT_NE(MeshFloor().draw.drawError, NoError);
    // The old finish of a mesh is removed only once its replacement is drawn. The failure of this
    // one piece doesn't roll the step back either: OLD-W is removed all the same.
    EXPECT_TRUE(Exists("OLD-MF"));
    EXPECT_FALSE(Exists("OLD-W"));
}

TEST_F(FinishDrawStageTest, ResultsHoldAHeaderForEveryCreatingRoom)
{
    Calculate();
    // Two opposite cases in one run: Z-R has pieces but may not create them and gets no header,
    // while Z-M may create but has no pieces and still gets one.
    Room("Z-R").createElements = false;
    OtdRoom& bare = Room("Z-M");
    bare.walls.Clear();
    bare.slabs.Clear();
    bare.cornices.Clear();
    bare.skirtings.Clear();
    bare.floorEdgeStrips.Clear();
    GS::Array<RoomBookFinishResult> results;
    Draw(&results);
    ASSERT_EQ(results.GetSize(), 1u);
    EXPECT_EQ(results[0].zone, Id("Z-M"));
    EXPECT_FALSE(results[0].present);
    for (const OtdWall& wall : Room("Z-R").walls) EXPECT_EQ(wall.draw.otdGuid, APINULLGuid);
}

TEST_F(FinishDrawStageTest, MonitoringOffWritesLinksWithoutSynchronising)
{
    SyncSettings settings;
    settings.Load(false);
    settings.SetSyncMon(false);
    // Saved before Run because the stage reads the settings itself; they aren't passed to it.
    ASSERT_TRUE(settings.Save());
    Run();
    const std::string report = Host::GetReportText();
    EXPECT_FALSE(Contains(report, "SyncSelected")) << report;
    const OtdWall& wall = Room("Z-R").walls[0];
    EXPECT_EQ(Value(wall.draw.otdGuid, "Links", "Zone"), Guid("Z-R"));
    // Synchronisation adds no undo step of its own to the list, so the count is two with or
    // without it.
    EXPECT_EQ(Host::GetUndoSteps().size(), 2u);
}

TEST_F(FinishDrawStageTest, GroupSuspensionIsRestoredOnlyWhenTheStageSwitchedIt)
{
    for (const bool suspended : {false, true}) {
        SCOPED_TRACE(suspended);
        Fresh();
        if (suspended) {
            // The call toggles the suspension and takes no wanted state. The stage therefore has
            // to ask for the current state first; toggling blindly would switch off a suspension
            // the user had set.
            ASSERT_EQ(ACAPI_Element_Tool({}, APITool_SuspendGroups, nullptr), NoError);
            ASSERT_TRUE(Host::IsSuspendGroupOn());
        }
        Run();
        EXPECT_EQ(Host::IsSuspendGroupOn(), suspended);
        EXPECT_GT(Host::GetHostCallCount("ACAPI_View_IsSuspendGroupOn"), 0);
    }
}

TEST_F(FinishDrawStageTest, LinearPieceOnABaseOutsideTheLinkKindsGetsOnlyItsZoneLink)
{
    Calculate();
    OtdBeam& skirting = Room("Z-R").skirtings[0];
    // The base is exchanged after the calculation, so the piece is still drawn as planned and just
    // its link is affected.
    skirting.draw.baseGuid = Id("R-1");
    skirting.draw.baseType = API_RoofID;
    Draw();
    ASSERT_TRUE(Exists(skirting.draw.otdGuid));
    EXPECT_EQ(Value(skirting.draw.otdGuid, "Links", "Zone"), Guid("Z-R"));
    EXPECT_EQ(Value(skirting.draw.otdGuid, "Links", "Base"), "-");
    // A neighbour with its calculated base, to show that leaving out one base link doesn't affect
    // the others.
    const OtdBeam& other = Room("Z-R").skirtings[1];
    EXPECT_EQ(Value(other.draw.otdGuid, "Links", "Base"), APIGuidToString(other.draw.baseGuid).ToUtf8());
}

TEST_F(FinishDrawStageTest, SkirtingValuesAreQueuedForDrawnPiecesOnly)
{
    const API_Guid element = Id("S-RF");
    struct Case {
        const char* name;
        double length;
        bool enabled;
        bool written;
        API_Guid guid;
        const char* type;  // nullptr: nothing queued
    };
    // A length of 0 still queues both values, with an empty type even though the piece's text is
    // "Skirting A", so earlier values are overwritten. The last three cases each lack one
    // condition for a drawn piece: enabled, written, or an element.
    const Case cases[] = {
        {"drawn", 2.5, true, true, element, "Skirting A"},
        {"no skirting", 0.0, true, true, element, ""},
        {"switched off", 2.5, false, true, element, nullptr},
        {"not written", 2.5, true, false, element, nullptr},
        {"no element", 2.5, true, true, APINULLGuid, nullptr},
    };
    // Shared by all cases: the property descriptions are found once and used again for later
    // pieces, as in a real run over many slabs.
    ParamValue type;
    ParamValue length;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtdSlab piece;
        piece.skirtingLength = c.length;
        piece.text = "Skirting A";
        piece.enabled = c.enabled;
        piece.draw.writeSucceeded = c.written;
        piece.draw.otdGuid = c.guid;
        ParamDictByElement queued;
        OtdSlab_QueueSkirtingInfo(queued, type, length, piece);
        if (c.type == nullptr) {
            EXPECT_TRUE(queued.IsEmpty());
            continue;
        }
        ASSERT_TRUE(queued.ContainsKey(element));
        const ParamDict& values = queued.Get(element);
        ASSERT_EQ(values.GetSize(), 2u);
        EXPECT_EQ(values.Get(type.rawName).val.uniStringValue, c.type);
        EXPECT_DOUBLE_EQ(values.Get(length.rawName).val.doubleValue, c.length);
        EXPECT_EQ(values.Get(length.rawName).fromGuid, element);
    }

    // Without the two properties nothing is queued, and they are not looked for again.
    LoadAndRefresh(R"({"elements": [{"type": "Slab", "id": "S"}]})");
    // Drops the property definitions of the previous project, which the cache would otherwise
    // still offer.
    PropertyCache::Instance() = PropertyCache();
    ParamValue noType;
    ParamValue noLength;
    OtdSlab piece;
    piece.skirtingLength = 1.0;
    piece.draw.writeSucceeded = true;
    piece.draw.otdGuid = Id("S");
    ParamDictByElement queued;
    OtdSlab_QueueSkirtingInfo(queued, noType, noLength, piece);
    EXPECT_TRUE(queued.IsEmpty());
    // A single blank marks a property as looked for and not found, which an empty name wouldn't
    // distinguish from one not looked for yet.
    EXPECT_EQ(noType.name, " ");
    EXPECT_EQ(noLength.name, " ");
}

TEST_F(FinishDrawStageTest, MeshFloorFinishesAreFoundUnderThePieceTypeItsClassTypeAndNone)
{
    Calculate();
    const API_Guid zone = Id("Z-M");
    const API_Guid mesh = Id("M-1");
    // These guids serve as distinct keys and nothing more; that R-1 is a roof and is filed under a
    // wall type doesn't matter here.
    const API_Guid typed = Id("OLD-MF");
    const API_Guid untyped = Id("W-FAR");
    const API_Guid walls = Id("R-1");
    FinishLinkTable existing;
    // The table goes from zone to base element to piece type to finishing element. Of the three
    // entries, those under floor and under none belong to a mesh floor, and the one under
    // TypeOtd_WallMain must be left out.
    auto& byType = existing[zone][mesh];
    byType[TypeOtd_Floor][typed] = true;
    byType[TypeOtd_None][untyped] = true;
    byType[TypeOtd_WallMain][walls] = true;

    GS::HashSet<API_Guid> found = MeshFloor_CollectFinishes(context.rooms, existing, context, false);
    EXPECT_EQ(found.GetSize(), 2u);
    EXPECT_TRUE(found.Contains(typed));
    EXPECT_TRUE(found.Contains(untyped));
    // Only failed pieces: none has failed yet.
    EXPECT_TRUE(MeshFloor_CollectFinishes(context.rooms, existing, context, true).IsEmpty());
    // After this the piece counts as failed, and the same two finishes are found that the
    // unrestricted search returned.
    MeshFloor().draw.drawError = APIERR_BADPARS;
    EXPECT_EQ(MeshFloor_CollectFinishes(context.rooms, existing, context, true).GetSize(), 2u);
    // A piece that is not drawn has nothing to replace.
    Room("Z-M").createFloor = false;
    EXPECT_TRUE(MeshFloor_CollectFinishes(context.rooms, existing, context, false).IsEmpty());

    GS::Array<API_Guid> remaining = {Id("Z-R")};
    FinishLinks_CollectRemaining(existing, remaining);
    // The three elements of the table are added to the one already in the list, which stays in
    // front.
    EXPECT_EQ(remaining.GetSize(), 4u);
    EXPECT_EQ(remaining[0], Id("Z-R"));
}

}  // namespace

// The links are chosen against the project as drawn and written a batch at a time: whatever the
// batch size, the project ends as one queue of every link, written at once, leaves it. A second
// zone taking the same elements makes each of them the target of two links to one property.
TEST_F(FinishDrawStageTest, LinksWrittenInBatchesLeaveTheProjectAsOneQueue)
{
    // Draws from a fresh project, then writes the links in one of two ways: 0 selects the single
    // queue that serves as the reference, another number goes through FinishLinks_Write with that
    // batch size.
    const auto drawAndLink = [this](USize batchSize) {
        Fresh();
        // Comes after Fresh, which resets the sync settings.
        SyncSettings settings;
        settings.Load(false);
        settings.SetSyncMon(false);
        EXPECT_TRUE(settings.Save());
        Calculate();
        LinkTable links;
        Int32 counter = 0;
        // Stops after the drawing step, leaving the links collected in the table but not yet
        // written, so that they can be altered here.
        EXPECT_EQ(Roombook_DrawPieces(context.existingFinishes, context.remainingFinishes, context.rooms,
                                      context.stories, context, toPrepare, queue, links, counter, nullptr),
                  NoError);
        GS::HashTable<API_Guid, GS::Array<API_Guid>>& zones = links[API_ZoneID];
        EXPECT_TRUE(zones.ContainsKey(Id("Z-R")));
        // The entry is added before the loop that fills it, so that the table doesn't change while
        // the elements of Z-R are being read.
        zones.Put(Id("Z-M"), GS::Array<API_Guid>());
        for (const API_Guid& element : zones.Get(Id("Z-R"))) zones.Get(Id("Z-M")).Push(element);
        if (batchSize == 0) {
            // One queue: every parent's links, then one write.
            GS::Array<Int32> kinds;
            for (Int32 i = 0; i < context.relationKindCount; ++i) kinds.Push(context.relationKinds[i]);
            // Mesh parents can be in the link table without being among the relation kinds, and
            // their links would otherwise be missing from the reference.
            if (!kinds.Contains(API_MeshID)) kinds.Push(API_MeshID);
            for (const Int32 kind : kinds) {
                const auto* parents = links.GetPtr(kind);
                if (parents == nullptr) continue;
                for (const auto& parent : *parents) {
                    API_Elem_Head head;
                    head.guid = parent.key;
                    LinkSubelementsToParent(head, parent.value, queue, kind == API_ZoneID ? "zone" : "base element",
                                            true);
                }
            }
            // The same name as the stage's own second step; all values gathered in the queue are
            // written in it at once.
            ACAPI_CallUndoableCommand("Write property to finishing element", [&]() -> GSErrCode {
                ParamHelpers::ElementsWrite(queue);
                return NoError;
            });
        } else {
            EXPECT_TRUE(FinishLinks_Write(links, queue, context.relationKinds, context.relationKindCount, counter,
                                          batchSize));
        }
        const OtdWall& wall = Room("Z-R").walls[0];
        // Each element was linked to Z-R and to Z-M through the same property, and Z-M must be the
        // one that remains. The base link uses another property and is unaffected.
        EXPECT_EQ(Value(wall.draw.otdGuid, "Links", "Zone"), Guid("Z-M"));
        EXPECT_EQ(Value(wall.draw.otdGuid, "Links", "Base"), APIGuidToString(wall.draw.baseGuid).ToUtf8());
        return Host::SaveProjectText();
    };
    const std::string expected = drawAndLink(0);
    // Batches of 1 put a boundary after each unit of work and 3 gives larger groups; the last is
    // the default size. Comparing whole project texts also requires that a fresh host gives the
    // drawn elements the same guids each time.
    for (const USize batchSize : {USize(1), USize(3), LinkBatchSize}) {
        SCOPED_TRACE(batchSize);
        EXPECT_EQ(drawAndLink(batchSize), expected);
    }
}
