// The host's editing machinery: element filter, selection, unlocking, reservations, layers,
// process window, point input, search by position, element records and part memos.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "API/Attributes.hpp"
#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ElementTool.hpp"
#include "API/Environment.hpp"
#include "API/ErrorCodes.hpp"
#include "API/ProcessWindow.hpp"
#include "API/Selection.hpp"
#include "API/Teamwork.hpp"
#include "API/Undo.hpp"
#include "API/UserInput.hpp"
#include "Host.hpp"
#include "HostEditing.hpp"
#include "HostInput.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

// The host takes these writes only inside an undo step.
GSErrCode InUndoStep(const std::function<GSErrCode()>& write) { return ACAPI_CallUndoableCommand("test", write); }

// Tests load a project, act through the API and then look at the host's side through Elem or the
// Host functions, so a call that returns NoError without doing its work is still caught.
class HostEditingTest : public TestHost::HostTest {
protected:
    // Gives the live element, so a test can also set a state directly, past the API's checks and
    // undo steps. The ID must exist, since the pointer is dereferenced unchecked, and the
    // reference should not be kept across a Load.
    static Host::Model::Element& Elem(const char* id) { return *Host::Model::FindElement(Host::GetProject(), Id(id)); }
};

// ---- element filter ----

TEST_F(HostEditingTest, FilterBitsFollowLayersLocksHotlinksStoriesAndParts)
{
    Load("layers_editing.json");
    struct Case {
        const char* id;
        API_ElemFilterFlags bits;
        bool passes;
    };
    // Most rows pair a bit that fails with one that passes on the same element, showing that each
    // bit tests its own condition: W-HIDDEN is still editable and W-LOCKED still visible. 0x1613
    // and 0x1612 differ only in bit 0; W-HOTLINK passes the second although it is not editable.
    const Case cases[] = {
        {"W-1", APIFilt_None, true},
        {"W-1", 0x1613, true},
        {"W-HIDDEN", APIFilt_OnVisibleLayer, false},
        {"W-HIDDEN", APIFilt_IsEditable, true},
        {"W-LOCKED", APIFilt_IsEditable, false},
        {"W-LOCKED", APIFilt_OnVisibleLayer, true},
        {"W-OWNLOCK", APIFilt_IsEditable, false},
        {"W-OWNLOCK", APIFilt_InMyWorkspace, true},
        {"W-HOTLINK", APIFilt_IsEditable, false},
        {"W-HOTLINK", 0x1612, true},
        {"W-UP", APIFilt_OnCurrentStory, false},
        {"W-UP", APIFilt_OnVisibleLayer, true},
        {"DIM-1", APIFilt_In3D, false},
        {"W-1", APIFilt_In3D, true},
        {"CWP-1", APIFilt_IsIndependent, false},
        {"CWP-1", 0x211, true},
        {"CW-1", APIFilt_IsIndependent, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ACAPI_Element_Filter(Id(c.id), c.bits), c.passes) << c.id << " bits " << c.bits;

    // The null guid fails even when no condition is asked for, because there is no element to
    // pass.
    EXPECT_FALSE(ACAPI_Element_Filter(APINULLGuid, APIFilt_None));
    // A variation asked for must be the element's.
    EXPECT_FALSE(ACAPI_Element_Filter(Id("W-1"), APIFilt_None, 0x41424344));
}

// With no current story set, the filter falls back to the first one. Setting story 1 swaps the
// results: W-UP now passes and W-1 no longer does.
TEST_F(HostEditingTest, CurrentStoryIsTheFirstUnlessSet)
{
    Load("layers_editing.json");
    EXPECT_FALSE(ACAPI_Element_Filter(Id("W-UP"), APIFilt_OnCurrentStory));
    Host::GetProject().currentStory = 1;
    EXPECT_TRUE(ACAPI_Element_Filter(Id("W-UP"), APIFilt_OnCurrentStory));
    EXPECT_FALSE(ACAPI_Element_Filter(Id("W-1"), APIFilt_OnCurrentStory));
}

// In a teamwork project a free element counts as neither editable nor in my workspace; it has to
// be reserved first. An element held by another user gives the same answers as a free one.
TEST_F(HostEditingTest, TeamworkEditableMeansReservedByMe)
{
    Load("teamwork_reservations.json");
    struct Case {
        const char* id;
        bool editable;
    };
    for (const Case& c : {Case{"FREE", false}, Case{"MINE", true}, Case{"OTHER", false}}) {
        EXPECT_EQ(ACAPI_Element_Filter(Id(c.id), APIFilt_IsEditable), c.editable) << c.id;
        EXPECT_EQ(ACAPI_Element_Filter(Id(c.id), APIFilt_InMyWorkspace), c.editable) << c.id;
    }
}

// ---- selection ----

TEST_F(HostEditingTest, SelectionListsEditableElementsInOrder)
{
    Load("layers_editing.json");
    API_SelectionInfo info;
    GS::Array<API_Neig> neigs;
    // An empty selection is reported through the error code, and the info record is still filled
    // in to say so.
    EXPECT_EQ(ACAPI_Selection_Get(&info, &neigs, false), APIERR_NOSEL);
    EXPECT_EQ(info.typeID, API_SelEmpty);

    // Set on the host's side, in an order that differs from the file's kinds, to check that the
    // list comes back in selection order.
    Host::SetSelection({Id("W-LOCKED"), Id("D-1"), Id("W-1")});
    ASSERT_EQ(ACAPI_Selection_Get(&info, &neigs, false), NoError);
    ASSERT_EQ(neigs.GetSize(), 3u);
    EXPECT_EQ(neigs[0].guid, Id("W-LOCKED"));
    EXPECT_EQ(neigs[1].neigID, APINeig_Door);
    EXPECT_EQ(neigs[2].neigID, APINeig_Wall);
    EXPECT_EQ(info.sel_nElem, 3);
    // The count of editable elements is kept apart from the total of 3, although this call lists
    // all of them. Only W-1 qualifies, and it is the one left when the next call asks for editable
    // elements alone.
    EXPECT_EQ(info.sel_nElemEdit, 1);

    ASSERT_EQ(ACAPI_Selection_Get(&info, &neigs, true), NoError);
    ASSERT_EQ(neigs.GetSize(), 1u);
    EXPECT_EQ(neigs[0].guid, Id("W-1"));
}

TEST_F(HostEditingTest, SelectAddsRemovesAndRefusesUnknownElements)
{
    Load("layers_editing.json");
    API_Neig wall;
    // The guid is enough to select by; the neighbour's kind stays at its default.
    wall.guid = Id("W-1");
    API_Neig door;
    door.guid = Id("D-1");
    // The wall is passed twice but selected once, at its first place. The flag says whether to add
    // or, as in the next call, to remove.
    ASSERT_EQ(ACAPI_Selection_Select({wall, door, wall}, true), NoError);
    EXPECT_EQ(Host::GetSelection(), (std::vector<API_Guid>{Id("W-1"), Id("D-1")}));
    ASSERT_EQ(ACAPI_Selection_Select({wall}, false), NoError);
    EXPECT_EQ(Host::GetSelection(), (std::vector<API_Guid>{Id("D-1")}));

    API_Neig unknown;
    unknown.guid = APIGuidFromString("00000000-0000-4000-8000-00000000DEAD");
    // One unknown guid refuses the whole call: the wall before it in the list is not added either.
    EXPECT_EQ(ACAPI_Selection_Select({wall, unknown}, true), APIERR_BADID);
    EXPECT_EQ(Host::GetSelection(), (std::vector<API_Guid>{Id("D-1")}));

    ASSERT_EQ(ACAPI_Selection_DeselectAll(), NoError);
    EXPECT_TRUE(Host::GetSelection().empty());
}

TEST_F(HostEditingTest, NeighbourIdsConvertToTheirTypes)
{
    API_ElemType type;
    ASSERT_EQ(ACAPI_Element_NeigIDToElemType(APINeig_CurtainWallPanel, type), NoError);
    EXPECT_EQ(type.typeID, API_CurtainWallPanelID);
    ASSERT_EQ(ACAPI_Element_NeigIDToElemType(APINeig_Drawing, type), NoError);
    EXPECT_EQ(type.typeID, API_DrawingID);
    // Neither "none" nor a number without a known kind converts to a type; both are refused as bad
    // parameters.
    EXPECT_EQ(ACAPI_Element_NeigIDToElemType(APINeig_None, type), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_Element_NeigIDToElemType(static_cast<API_NeigID>(2), type), APIERR_BADPARS);
}

// ---- unlocking and reserving ----

TEST_F(HostEditingTest, UnlockClearsOwnLocksButNotThoseOfHotlinks)
{
    Load("layers_editing.json");
    // Unlocking is a write, so each attempt gets an undo step of its own.
    const auto unlock = [](const GS::Array<API_Guid>& guids) {
        return InUndoStep([&] { return ACAPI_Element_Tool(guids, APITool_Unlock, nullptr); });
    };
    ASSERT_EQ(unlock({Id("W-OWNLOCK"), Id("W-BOTH")}), NoError);
    EXPECT_FALSE(Elem("W-OWNLOCK").locked);
    EXPECT_FALSE(Elem("W-BOTH").locked);

    // Locked again directly in the model, so the next call has something it could wrongly unlock.
    Elem("W-OWNLOCK").locked = true;
    // The hotlinked wall can't be unlocked, and this refuses the whole list. W-OWNLOCK comes first
    // in it and still has to keep its lock.
    EXPECT_EQ(unlock({Id("W-OWNLOCK"), Id("W-HOTLINK")}), APIERR_NOTEDITABLE);
    EXPECT_TRUE(Elem("W-OWNLOCK").locked);
    EXPECT_EQ(unlock({APIGuidFromString("00000000-0000-4000-8000-00000000DEAD")}), APIERR_BADID);
    // An unknown command gets its own error even though this call runs outside an undo step.
    EXPECT_EQ(ACAPI_Element_Tool({Id("W-1")}, static_cast<API_ToolCmdID>(0x58585858), nullptr), APIERR_BADPARS);
}

TEST_F(HostEditingTest, ReservingTakesFreeElementsAndReportsConflicts)
{
    Load("teamwork_reservations.json");
    API_ProjectInfo info;
    ASSERT_EQ(ACAPI_ProjectOperation_Project(&info), NoError);
    EXPECT_TRUE(info.teamwork);
    EXPECT_EQ(info.userId, 3);

    GS::HashTable<API_Guid, short> conflicts;
    // A conflict is no error: the call takes what it can and returns NoError, so callers must look
    // at the table for what they did not get. FREE goes to user 3, while OTHER stays with user 5
    // and is listed with that owner.
    ASSERT_EQ(ACAPI_Teamwork_ReserveElements({Id("FREE"), Id("MINE"), Id("OTHER")}, &conflicts, true), NoError);
    EXPECT_EQ(Elem("FREE").reservedBy, 3);
    EXPECT_EQ(Elem("OTHER").reservedBy, 5);
    ASSERT_EQ(conflicts.GetSize(), 1u);
    EXPECT_EQ(conflicts.Get(Id("OTHER")), 5);
    const std::vector<Host::ReservationChange> changes = Host::GetReservationChanges();
    // Only FREE changed hands. MINE was already held by user 3 and so gives no change.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].guid, Id("FREE"));
    EXPECT_EQ(changes[0].owner, 3);
    EXPECT_EQ(Host::GetReservationDialogCount(), 1);

    // Nothing is reserved when one element is unknown.
    EXPECT_EQ(ACAPI_Teamwork_ReserveElements(
                  {Id("FREE-HIDDEN"), APIGuidFromString("00000000-0000-4000-8000-00000000DEAD")}, &conflicts, true),
              APIERR_BADID);
    EXPECT_EQ(Elem("FREE-HIDDEN").reservedBy, 0);
}

TEST_F(HostEditingTest, ReservingNeedsATeamworkProject)
{
    Load("layers_editing.json");
    // The conflict table is optional. The project's kind decides here, and nothing is recorded as
    // reserved.
    EXPECT_EQ(ACAPI_Teamwork_ReserveElements({Id("W-1")}, nullptr, false), APIERR_NOTINTEAMWORK);
    EXPECT_TRUE(Host::GetReservationChanges().empty());
}

// ---- layers ----

TEST_F(HostEditingTest, LayersAreFoundByNameAndWrittenBack)
{
    Load("layers_editing.json");
    API_Attr_Head head;
    head.typeID = API_LayerID;
    // Names are matched with their case: "Locked" is found at index 3, "locked" is not.
    head.name = "Locked";
    ASSERT_EQ(ACAPI_Attribute_Search(&head), NoError);
    EXPECT_EQ(head.index, 3);
    head.name = "locked";
    EXPECT_EQ(ACAPI_Attribute_Search(&head), APIERR_BADNAME);

    API_Attribute layer;
    layer.header.typeID = API_LayerID;
    layer.header.index = 4;
    ASSERT_EQ(ACAPI_Attribute_Get(&layer), NoError);
    // The flags are replaced as a whole, not added to, so the layer ends up locked and not hidden.
    // A caller that wants to keep other flags has to carry them over from the record it read.
    layer.header.flags = APILay_Locked;
    ASSERT_EQ(InUndoStep([&] { return ACAPI_Attribute_Modify(&layer); }), NoError);
    // Looked up in the model itself, to see the stored state and not the record that was passed
    // in.
    const Host::Model::Layer* model = Host::Model::FindLayer(Host::GetProject(), 4);
    EXPECT_FALSE(model->hidden);
    EXPECT_TRUE(model->locked);

    layer.header.index = 9;
    EXPECT_EQ(InUndoStep([&] { return ACAPI_Attribute_Modify(&layer); }), APIERR_BADINDEX);
    // The index is still the unknown 9, but the type is refused first: the error changes from a
    // bad index to bad parameters.
    layer.header.typeID = API_ZombieAttrID;
    EXPECT_EQ(InUndoStep([&] { return ACAPI_Attribute_Modify(&layer); }), APIERR_BADPARS);

    // The other attribute tables are searched by name as well.
    std::string error;
    // This load replaces the project, so the layer pointer fetched above must not be used from
    // here on.
    ASSERT_TRUE(Host::LoadProjectText(R"({"attributes": {"fills": [{"name": "Brick", "index": 4}]}})", "t.json",
                                      &error))
        << error;
    head.typeID = API_FilltypeID;
    head.name = "Brick";
    ASSERT_EQ(ACAPI_Attribute_Search(&head), NoError);
    // The record still held index 3 from the layer search, so 4 shows that the fill search wrote
    // its own result.
    EXPECT_EQ(head.index, 4);
    head.name = "Stone";
    EXPECT_EQ(ACAPI_Attribute_Search(&head), APIERR_BADNAME);
    head.typeID = API_ZombieAttrID;
    EXPECT_EQ(ACAPI_Attribute_Search(&head), APIERR_BADPARS);
}

// ---- process window ----

TEST_F(HostEditingTest, ProcessWindowRecordsWhatItShowsAndCancelsOnRequest)
{
    // The calls take their values by pointer, hence the named constants here and below.
    const GS::UniString title = "Sync All";
    const Int32 phases = 1;
    ASSERT_EQ(ACAPI_ProcessWindow_InitProcessWindow(&title, &phases), NoError);
    EXPECT_TRUE(Host::IsProcessWindowOpen());
    // With 2 set, the query after the phase is still negative and the one after the value reports
    // the cancel. Setting -1 turns cancelling off, and 0 cancels at once; the checks at the end
    // show both after the window is closed.
    Host::SetProcessCancelAfter(2);
    const GS::UniString subtitle = "Walls";
    const Int32 max = 40;
    const bool percent = true;
    ACAPI_ProcessWindow_SetNextProcessPhase(&subtitle, &max, &percent);
    EXPECT_FALSE(ACAPI_ProcessWindow_IsProcessCanceled());
    const Int32 value = 7;
    ACAPI_ProcessWindow_SetProcessValue(&value);
    EXPECT_TRUE(ACAPI_ProcessWindow_IsProcessCanceled());
    ACAPI_ProcessWindow_CloseProcessWindow();
    // Closing twice is allowed, and the second call adds no event.
    ACAPI_ProcessWindow_CloseProcessWindow();
    EXPECT_FALSE(Host::IsProcessWindowOpen());

    const std::vector<Host::ProcessWindowEvent> events = Host::GetProcessWindowEvents();
    // Open, phase, value and close. The cancel queries in between are not recorded.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, Host::ProcessWindowEvent::Open);
    EXPECT_EQ(events[0].text, "Sync All");
    EXPECT_EQ(events[1].kind, Host::ProcessWindowEvent::Phase);
    EXPECT_EQ(events[1].text, "Walls");
    // For a phase the number is its maximum; for a value event it is the progress reached.
    EXPECT_EQ(events[1].value, 40);
    EXPECT_TRUE(events[1].showPercent);
    EXPECT_EQ(events[2].kind, Host::ProcessWindowEvent::Value);
    EXPECT_EQ(events[2].value, 7);
    EXPECT_EQ(events[3].kind, Host::ProcessWindowEvent::Close);

    Host::SetProcessCancelAfter(-1);
    EXPECT_FALSE(ACAPI_ProcessWindow_IsProcessCanceled());
    Host::SetProcessCancelAfter(0);
    EXPECT_TRUE(ACAPI_ProcessWindow_IsProcessCanceled());
}

// ---- clicks and positions ----

TEST_F(HostEditingTest, PointInputFindsTheElementUnderTheClick)
{
    Load("pick_elements.json");
    struct Case {
        double x, y;
        const char* id;  // nullptr: nothing clicked
    };
    // The first click lies 0.005 beside y = 0 and still takes the wall, so a click need not hit
    // exactly. The null rows each leave the neighbour empty for a different reason, yet the input
    // itself succeeds.
    const Case cases[] = {
        {5.0, 0.005, "WALL"},
        {2.0, 2.0, "CHAIR"},
        {5.0, 4.0, nullptr},  // inside the room: nothing to snap to
        {4.0, 4.0, nullptr},  // an element of another story
        {6.0, 6.0, nullptr},  // on a hidden layer
        {30.0, 0.0, nullptr}, // a type without neighbour id
    };
    // All clicks are queued before the first is read, and they come back in the same order, which
    // lets the second loop walk the same table.
    for (const Case& c : cases) Host::QueuePointInput({c.x, c.y, 1.5});
    for (const Case& c : cases) {
        API_GetPointType point;
        point.prompt = "Click";
        ASSERT_EQ(ACAPI_UserInput_GetPoint(&point), NoError);
        // The position is the raw click, not moved onto the element found: for the wall, y stays
        // 0.005.
        EXPECT_EQ(point.pos, (API_Coord3D{c.x, c.y, 1.5}));
        if (c.id == nullptr) {
            EXPECT_EQ(point.neig.neigID, APINeig_None) << c.x << "," << c.y;
            // Without a neighbour there is no ID to compare.
            continue;
        }
        EXPECT_EQ(point.neig.guid, Id(c.id));
    }
    API_GetPointType point;
    // An exhausted queue acts like a user who cancels the input.
    EXPECT_EQ(ACAPI_UserInput_GetPoint(&point), APIERR_CANCEL);
    point.prompt = GS::UniString(256, u'x');
    // A point is waiting, so the refusal below can only come from the prompt of 256 characters,
    // not from an empty queue.
    Host::QueuePointInput({0, 0, 0});
    EXPECT_EQ(ACAPI_UserInput_GetPoint(&point), APIERR_BADPARS);
}

TEST_F(HostEditingTest, SearchByPositionFindsAreasAxesAndPoints)
{
    Load("pick_elements.json");
    struct Case {
        API_ElemTypeID type;
        double x, y;
        API_ElemFilterFlags bits;
        const char* id;  // nullptr: none
    };
    // The bits narrow the search. At (4, 4) the value 6 finds no object while 2 finds CHAIR-UP, an
    // element of another story. At (6, 6) only 0 finds the chair on the hidden layer. A zone is
    // found anywhere inside its area, unlike with a click; a wall is found on its axis but not 0.5
    // beside it.
    const Case cases[] = {
        {API_ZoneID, 5.0, 4.0, 6, "ROOM"},
        {API_ZoneID, 11.0, 4.0, 6, nullptr},
        {API_WallID, 3.0, 0.0, 6, "WALL"},
        {API_WallID, 3.0, 0.5, 6, nullptr},
        {API_ObjectID, 4.0, 4.0, 6, nullptr},
        {API_ObjectID, 4.0, 4.0, 2, "CHAIR-UP"},
        {API_ObjectID, 6.0, 6.0, 0, "CHAIR-HIDDEN"},
        {API_ObjectID, 6.0, 6.0, 6, nullptr},
    };
    for (const Case& c : cases) {
        API_Elem_Head head;
        // Goes in as the type to search for; on success the same record comes back with the guid
        // of the element found.
        head.type = c.type;
        const API_Coord3D at{c.x, c.y, 0.0};
        const GSErrCode err = ACAPI_Element_SearchElementByCoord(&at, c.bits, 1000000.0, &head);
        if (c.id == nullptr) {
            // Finding nothing is reported as a bad ID, and the record is then not looked at.
            EXPECT_EQ(err, APIERR_BADID) << c.type << " at " << c.x << "," << c.y;
            continue;
        }
        ASSERT_EQ(err, NoError) << c.id;
        EXPECT_EQ(head.guid, Id(c.id));
        EXPECT_EQ(head.type.typeID, c.type);
    }
}

// ---- element records and part memos ----

TEST_F(HostEditingTest, ElementRecordsCarryTheirTypeParts)
{
    Load("pick_elements.json");
    API_Element section;
    // The record starts with just the guid; the host fills in the type and the part that belongs
    // to it. For the section this is its own type, with the wall it shows as the parent.
    section.header.guid = Id("SECTION-WALL");
    ASSERT_EQ(ACAPI_Element_Get(&section), NoError);
    EXPECT_EQ(section.header.type.typeID, API_SectElemID);
    EXPECT_EQ(section.sectElem.parentGuid, Id("WALL"));
    EXPECT_EQ(section.sectElem.parentType.typeID, API_WallID);

    Load("curtainwall_parts.json");
    API_Element record;
    record.header.guid = Id("CW-EMPTY");
    ASSERT_EQ(ACAPI_Element_Get(&record), NoError);
    EXPECT_TRUE(record.curtainWall.hasNoParts);
    // The same record is used again on purpose: the flag set by the empty curtain wall has to be
    // cleared by this read, not merely left alone.
    record.header.guid = Id("CW");
    ASSERT_EQ(ACAPI_Element_Get(&record), NoError);
    EXPECT_FALSE(record.curtainWall.hasNoParts);
    record.header.guid = Id("P-OK");
    ASSERT_EQ(ACAPI_Element_Get(&record), NoError);
    // The panel names its curtain wall, its object and, through its own head, itself.
    EXPECT_EQ(record.cwPanel.owner, Id("CW"));
    EXPECT_EQ(record.cwPanel.objectGuid, Id("PANEL-OBJ"));
    EXPECT_EQ(record.cwPanel.head.guid, Id("P-OK"));
    record.header.guid = Id("F-EMPTY");
    ASSERT_EQ(ACAPI_Element_Get(&record), NoError);
    EXPECT_EQ(record.cwFrame.kind, 0);
    EXPECT_EQ(record.cwPanel.head.guid, APINULLGuid);  // other parts are reset

    record.header.guid = APIGuidFromString("00000000-0000-4000-8000-00000000DEAD");
    EXPECT_EQ(ACAPI_Element_Get(&record), APIERR_BADID);

    bool degenerate = false;
    ASSERT_EQ(ACAPI_Element_IsCWPanelDegenerate(Id("P-DEGENERATE"), &degenerate), NoError);
    EXPECT_TRUE(degenerate);
    // F-OK exists but is a frame, and the question makes sense only for panels.
    EXPECT_EQ(ACAPI_Element_IsCWPanelDegenerate(Id("F-OK"), &degenerate), APIERR_BADELEMENTTYPE);
}

TEST_F(HostEditingTest, MemoListsThePartsTheMaskAsksFor)
{
    Load("curtainwall_parts.json");
    API_ElementMemo memo;
    // Masks are combined with a bitwise or. The lists not asked for, frames and accessories, have
    // to stay empty.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("CW"), &memo, APIMemoMask_CWallPanels | APIMemoMask_CWallJunctions), NoError);
    EXPECT_TRUE(memo.cWallFrames.IsEmpty());
    ASSERT_EQ(memo.cWallPanels.GetSize(), 4u);  // not the panel of no curtain wall
    EXPECT_EQ(memo.cWallPanels[0].head.guid, Id("P-OK"));
    // A part that is not built is still listed, so callers that need real parts must check the
    // flag themselves.
    EXPECT_FALSE(memo.cWallPanels[3].built);
    EXPECT_EQ(memo.cWallJunctions.GetSize(), 2u);
    EXPECT_TRUE(memo.cWallAccessories.IsEmpty());

    Load("stair_parts.json");
    // With all lists asked for, a railing fills only its own; the stair lists stay empty. The
    // toprail is listed although it is not built, as with the panels.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("RL"), &memo, APIMemoMask_All), NoError);
    EXPECT_EQ(memo.railingPosts.GetSize(), 2u);
    EXPECT_EQ(memo.railingEnds.GetSize(), 1u);
    EXPECT_EQ(memo.railingConnections.GetSize(), 1u);
    EXPECT_TRUE(memo.stairRisers.IsEmpty());
    ASSERT_EQ(memo.railingToprails.GetSize(), 1u);
    EXPECT_FALSE(memo.railingToprails[0].built);
    EXPECT_EQ(memo.railingToprails[0].head.type.typeID, API_RailingToprailID);
}

// ---- highlight ----

TEST_F(HostEditingTest, HighlightReplacesAndClears)
{
    Load("layers_editing.json");
    GS::HashTable<API_Guid, API_RGBAColor> colors;
    // Colours are given per element; the grey below is for the elements not in the table. It and
    // the wireframe flag are passed by pointer.
    colors.Add(Id("W-1"), API_RGBAColor{1.0, 0.0, 0.0, 1.0});
    const API_RGBAColor grey{0.5, 0.5, 0.5, 1.0};
    const bool wireframe = true;
    ASSERT_EQ(ACAPI_UserInput_SetElementHighlight(colors, &grey, &wireframe), NoError);
    // A copy of the host's state, so the clearing further down does not change it.
    Host::Highlight highlight = Host::GetHighlight();
    ASSERT_EQ(highlight.elements.size(), 1u);
    EXPECT_EQ(highlight.elements[0].first, Id("W-1"));
    EXPECT_EQ(highlight.nonHighlightColor, grey);
    EXPECT_EQ(highlight.wireframe3D, true);

    ASSERT_EQ(ACAPI_UserInput_ClearElementHighlight(), NoError);
    EXPECT_TRUE(Host::GetHighlight().elements.empty());
    // Clearing removes the colour of the other elements too, not just the table.
    EXPECT_FALSE(Host::GetHighlight().nonHighlightColor.has_value());
    EXPECT_EQ(Host::GetHighlightClearCount(), 1);
}

// ---- project file ----

TEST_F(HostEditingTest, EditingStateRoundTripsThroughTheProjectFile)
{
    // The story indices have a gap and start below zero, so "currentStory": 2 can only mean the
    // index and not a place in the list. Owner and object name other elements by ID text. One
    // position is a single point, the other a start and an end.
    const std::string text = R"({
      "project": {"name": "T", "teamwork": true, "userId": 7},
      "stories": [{"index": -1}, {"index": 0}, {"index": 2}],
      "currentStory": 2,
      "elements": [
        {"type": "CurtainWall", "id": "CW"},
        {"type": "Object", "id": "OBJ", "position": [1.5, -2]},
        {"type": "Wall", "id": "W", "story": 0, "position": [[0, 0], [3, 4]], "locked": true, "reservedBy": 7},
        {"type": "CurtainWallPanel", "id": "P", "owner": "CW", "part": {"built": false, "merged": true,
         "degenerate": true, "object": "OBJ"}},
        {"type": "CurtainWallFrame", "id": "F", "owner": "CW", "part": {"frameKind": 0}}
      ]})";
    std::string error;
    ASSERT_TRUE(Host::LoadProjectText(text, "t.json", &error)) << error;
    // A reference to the live project, hence the separate copy that is taken before the next load.
    const Host::Model::Project& project = Host::GetProject();
    EXPECT_EQ(project.info.userId, 7);
    EXPECT_EQ(project.currentStory, std::optional<short>(2));
    // A single point is stored as a list with one entry, so code reading positions handles both
    // forms in one way.
    EXPECT_EQ(Elem("OBJ").position, (GS::Array<API_Coord>{API_Coord{1.5, -2.0}}));
    EXPECT_EQ(Elem("W").position.GetSize(), 2u);
    EXPECT_TRUE(Elem("W").locked);
    EXPECT_EQ(Elem("W").reservedBy, 7);
    EXPECT_EQ(Elem("P").part.object, Id("OBJ"));
    EXPECT_TRUE(Elem("P").part.degenerate);
    EXPECT_EQ(Elem("F").part.frameKind, 0);

    const Host::Model::Project before = project;
    const std::string written = Host::SaveProjectText();
    ASSERT_TRUE(Host::LoadProjectText(written, "written", &error)) << error;
    // Equal models show that nothing was lost in writing, and the equal text below shows that
    // saving again gives the same file.
    EXPECT_TRUE(Host::GetProject() == before);
    EXPECT_EQ(Host::SaveProjectText(), written);

    // Left out: the first story is current, my id is 1, nothing is locked or reserved.
    ASSERT_TRUE(Host::LoadProjectText(R"({"stories": [{"index": -1}, {"index": 0}], "elements": [{"type": "Wall"}]})",
                                      "t.json", &error))
        << error;
    EXPECT_EQ(Host::GetProject().info.userId, 1);
    // The fallback to the first story is not stored in the model; it is worked out when the filter
    // asks.
    EXPECT_FALSE(Host::GetProject().currentStory.has_value());
    // The first story is -1 and the wall, which names no story, is not on it, so it fails the
    // filter.
    EXPECT_FALSE(ACAPI_Element_Filter(Host::GetProject().elements.GetKeys()[0], APIFilt_OnCurrentStory));
}

TEST_F(HostEditingTest, MalformedEditingKeysNameTheirPath)
{
    struct Case {
        const char* json;
        const char* error;
    };
    // The whole message is compared, path and reason. The path goes as deep as the fault: three
    // numbers are wrong for the position itself, but in [[1, 2], [3]] only the second point is,
    // hence position[1]. User ids start at 1, and a reservation can't be negative. Story 3 is
    // refused because the file lists only story 0.
    const Case cases[] = {
        {R"({"project": {"userId": 0}})", "t.json: $.project.userId: integer 0 out of range"},
        {R"({"stories": [{"index": 0}], "currentStory": 3})", "t.json: $.currentStory: unknown story 3"},
        {R"({"elements": [{"type": "Wall", "position": [1, 2, 3]}]})",
         "t.json: $.elements[0].position: expected a point [x, y] or a start and end [[x, y], [x, y]]"},
        {R"({"elements": [{"type": "Wall", "position": [[1, 2], [3]]}]})",
         "t.json: $.elements[0].position[1]: expected a point [x, y]"},
        {R"({"elements": [{"type": "Wall", "reservedBy": -1}]})",
         "t.json: $.elements[0].reservedBy: integer -1 out of range"},
        {R"({"elements": [{"type": "Wall", "part": {}}]})",
         "t.json: $.elements[0].part: only parts of curtain walls, stairs and railings have one"},
        {R"({"elements": [{"type": "Riser", "part": {"built": 1}}]})",
         "t.json: $.elements[0].part.built: expected true or false"},
        {R"({"elements": [{"type": "Riser", "part": {"colour": 1}}]})", "t.json: $.elements[0].part.colour: unknown key"},
        {R"({"elements": [{"type": "CurtainWallPanel", "part": {"object": "X"}}]})",
         "t.json: $.elements[0].part.object: unknown element \"X\""},
    };
    for (const Case& c : cases) {
        std::string error;
        // The load has to return false as well as fill in the error, since callers may test only
        // the result.
        EXPECT_FALSE(Host::LoadProjectText(c.json, "t.json", &error)) << c.json;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
