// What monitoring and parameter scripts rely on: element lists, element observers and their
// notifications, reservation changes, project events, the add-on's stored preferences, layer
// combinations and databases.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "API/AddOnPreferences.hpp"
#include "API/Database.hpp"
#include "API/ElementFilter.hpp"
#include "API/Elements.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Notifications.hpp"
#include "HostCalls.hpp"
#include "HostInput.hpp"
#include "HostMonitoring.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"

namespace {

// GUID of the section database in kProject, where it is written out again as text, so the two must
// change together. Since it names a database and not an element, the tests also pass it where an
// element is wanted, to get APIERR_BADID.
const API_Guid kSection = APIGuidFromString("5EC00000-0000-4000-8000-000000000001");

// The expected lists below follow from details here. The user is member 1 and W-OTHER is held by
// member 2. W-CUT is placed in section S-1, so lists taken on the floor plan leave it out. The
// parameter script spells its names "a" and "TXT" where the door has "A" and "txt", which shows
// that names match whatever their case.
const char* const kProject = R"({
  "project": {"teamwork": true, "userId": 1},
  "layers": [{"name": "Open"}, {"name": "Hidden", "hidden": true}],
  "elements": [
    {"type": "Wall", "id": "W1", "layer": "Open", "reservedBy": 1},
    {"type": "Wall", "id": "W-HIDDEN", "layer": "Hidden", "reservedBy": 1},
    {"type": "Wall", "id": "W-OTHER", "layer": "Open", "reservedBy": 2},
    {"type": "Door", "id": "D1", "layer": "Open", "owner": "W1", "reservedBy": 1,
     "gdlParameters": [{"name": "A", "type": "length", "value": 0.9}, {"name": "txt", "type": "text"}]},
    {"type": "Object", "id": "LINK", "layer": "Open", "variation": "GREL", "reservedBy": 1},
    {"type": "Wall", "id": "W-CUT", "layer": "Open", "reservedBy": 1}
  ],
  "layerCombinations": ["All", "Plan"],
  "currentLayerCombination": 2,
  "databases": [{"guid": "5EC00000-0000-4000-8000-000000000001", "type": "section", "name": "S-1",
                 "elements": ["W-CUT"]}],
  "addOnPreferences": {"version": 3, "data": "0aff"},
  "parameterScripts": [{"element": "D1", "parameters": {"a": 1.2, "TXT": "set"}}]
})";

// The handlers get no context argument from the host, so they are static functions and record into
// static vectors that the tests read afterwards.
class HostMonitoringTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        LoadText(kProject);
        // Static vectors outlive the fixture object. Without clearing them, a test that counts
        // calls would also count those of earlier tests in the same process.
        events.clear();
        reservationCalls.clear();
    }

    // The few fields the tests compare, copied out of the notification so that nothing refers to
    // it once the handler has returned.
    struct Event {
        API_ElementDBEventID id;
        API_Guid guid;
        API_ElemTypeID type;
    };
    static inline std::vector<Event> events;

    // Stands in for an observer and for a new element catcher alike. A test that installs it as
    // both therefore sees two entries if the host calls both for one event.
    static GSErrCode Record(const API_NotifyElementType* notification)
    {
        events.push_back({notification->notifID, notification->elemHead.guid, notification->elemHead.type.typeID});
        return NoError;
    }

    // Renames the element as a handler's write: allowed without an undo step, and silent.
    static GSErrCode RecordAndRename(const API_NotifyElementType* notification)
    {
        // Recording comes first, so the call is counted even if the rename is refused.
        Record(notification);
        const GS::UniString id("RENAMED");
        // The result of the write becomes the handler's own result, so a refusal is not swallowed
        // here.
        return ACAPI_Element_ChangeElementInfoString(&notification->elemHead.guid, &id);
    }

    // One call of the reservation handler, held in standard containers so that a test can compare
    // it with a literal by ==.
    struct ReservationCall {
        // Element to the user id of its new holder, as in {w1, 2}.
        std::map<API_Guid, short> reserved;
        std::vector<API_Guid> released;
        std::vector<API_Guid> deleted;
    };
    static inline std::vector<ReservationCall> reservationCalls;

    static GSErrCode RecordReservations(const GS::HashTable<API_Guid, short>& reserved,
                                        const GS::HashSet<API_Guid>& released, const GS::HashSet<API_Guid>& deleted)
    {
        ReservationCall call;
        for (const auto& entry : reserved) call.reserved[entry.key] = entry.value;
        // A hash set promises no order, and the copy keeps whatever order the iteration gives. The
        // tests put at most one element in a set; with more, sort before comparing.
        call.released.assign(released.begin(), released.end());
        call.deleted.assign(deleted.begin(), deleted.end());
        reservationCalls.push_back(call);
        return NoError;
    }

    // Lists elements of the current database and returns them in the host's order, which the tests
    // compare as well. A failed call is reported here and does not stop the test, so use this only
    // where NoError is expected.
    static std::vector<API_Guid> List(API_ElemTypeID type, API_ElemFilterFlags filter, API_ElemVariationID variation)
    {
        GS::Array<API_Guid> list;
        EXPECT_EQ(ACAPI_Element_GetElemList(type, &list, filter, variation), NoError);
        return std::vector<API_Guid>(list.begin(), list.end());
    }
};

TEST_F(HostMonitoringTest, ElementListsFollowTypeFilterAndVariation)
{
    // The ASCII codes of G, R, E and L, first letter in the highest byte: the number form of
    // LINK's "variation" text in kProject.
    const API_ElemVariationID grel = 0x4752454C;
    struct Case {
        API_ElemTypeID type;
        API_ElemFilterFlags filter;
        API_ElemVariationID variation;
        std::vector<const char*> expected;
    };
    // The floor plan is current here, so no row lists W-CUT. W-HIDDEN passes the 0x211 filter but
    // not APIFilt_OnVisibleLayer, and with W-OTHER it is the other way round. API_ZombieElemID
    // asks for every type: the last row holds two walls, a door and an object. Variation 0 does
    // not narrow the list, while one that no object has gives an empty list and still NoError.
    const Case cases[] = {
        {API_WallID, APIFilt_None, 0, {"W1", "W-HIDDEN", "W-OTHER"}},
        {API_WallID, 0x211, 0, {"W1", "W-HIDDEN"}},  // another member holds W-OTHER
        {API_WallID, APIFilt_OnVisibleLayer, 0, {"W1", "W-OTHER"}},
        {API_ObjectID, APIFilt_None, grel, {"LINK"}},
        {API_ObjectID, APIFilt_None, 0x41424344, {}},
        {API_ZombieElemID, 0x211, 0, {"W1", "W-HIDDEN", "D1", "LINK"}},
    };
    for (const Case& c : cases) {
        std::vector<API_Guid> expected;
        for (const char* id : c.expected) expected.push_back(Id(id));
        // Whole vectors are compared, so an element out of place fails just as a missing one does.
        // The expected order is that of the elements in kProject.
        EXPECT_EQ(List(c.type, c.filter, c.variation), expected) << c.type << " filter " << c.filter;
    }

    // From here the call gives the error the test chose. It is made directly because List would
    // report anything but NoError as a failure.
    Host::FailHostCall("ACAPI_Element_GetElemList", APIERR_GENERAL);
    GS::Array<API_Guid> list;
    EXPECT_EQ(ACAPI_Element_GetElemList(API_WallID, &list, 0x211), APIERR_GENERAL);
}

TEST_F(HostMonitoringTest, ObserversAttachOnceAndDetach)
{
    EXPECT_EQ(ACAPI_Element_AttachObserver(Id("W1")), NoError);
    // A second attach has an error code of its own, so a script can tell "already observed" from a
    // bad element.
    EXPECT_EQ(ACAPI_Element_AttachObserver(Id("W1")), APIERR_LINKEXIST);
    // Pins the number behind the name. The literal has its top bit set and is therefore unsigned;
    // the cast brings it to the error type before the comparison.
    EXPECT_EQ(APIERR_LINKEXIST, static_cast<GSErrCode>(0x810600DE));
    EXPECT_EQ(ACAPI_Element_AttachObserver(kSection), APIERR_BADID);
    // One entry: neither the repeated attach nor the one with a bad GUID left anything behind.
    EXPECT_EQ(Host::GetObservedElements(), std::vector<API_Guid>{Id("W1")});
    EXPECT_EQ(ACAPI_Element_DetachObserver(Id("W1")), NoError);
    // Detaching is not repeatable either: with no observer left, the second call is an error and
    // not a silent success.
    EXPECT_EQ(ACAPI_Element_DetachObserver(Id("W1")), APIERR_BADID);
    EXPECT_TRUE(Host::GetObservedElements().empty());
}

TEST_F(HostMonitoringTest, EventsReachObserversOfObservedElementsOnly)
{
    // Looked up once and kept, because the edit below changes the id to "D2" and a later search
    // for "D1" would find nothing.
    const API_Guid door = Id("D1");
    ASSERT_EQ(ACAPI_Element_InstallElementObserver(Record), NoError);
    ASSERT_EQ(ACAPI_Element_AttachObserver(door), NoError);

    EXPECT_EQ(Host::SendElementChange(Id("W1")), NoError);  // not observed
    EXPECT_EQ(Host::SendElementEvent(APINotifyElement_Edit, door), NoError);
    // EditElement changes the model and then notifies by itself, so no SendElementChange follows.
    // This is where the second recorded event comes from.
    EXPECT_EQ(Host::EditElement(door, [](Host::Model::Element& e) { e.id = "D2"; }), NoError);
    // With no such element there is nothing to hand to the edit function, and the call reports the
    // bad GUID.
    EXPECT_EQ(Host::EditElement(kSection, [](Host::Model::Element&) {}), APIERR_BADID);

    // One event from SendElementEvent and one from EditElement. The change of W1 returned NoError
    // but was not recorded, so NoError does not mean that a handler ran. The assertion must stop
    // the test, since the next lines index the vector.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, APINotifyElement_Edit);
    EXPECT_EQ(events[0].guid, door);
    EXPECT_EQ(events[0].type, API_DoorID);
    EXPECT_EQ(events[1].id, APINotifyElement_Change);
    EXPECT_EQ(Host::GetProject().elements.Get(door).id, "D2");

    // Removing the handler keeps the observers.
    ASSERT_EQ(ACAPI_Element_InstallElementObserver(nullptr), NoError);
    // Sending with no handler installed is no error. The count stays at 2 while the door is still
    // in the observed list.
    EXPECT_EQ(Host::SendElementChange(door), NoError);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(Host::GetObservedElements().size(), 1u);
}

// Record is installed both as observer and as catcher, so the counts also show that a new element
// goes to the catcher and not to the observer.
TEST_F(HostMonitoringTest, NewElementsReachTheCatcherOfTheirType)
{
    ASSERT_EQ(ACAPI_Element_InstallElementObserver(Record), NoError);
    API_ToolBoxItem doors;
    doors.type = API_DoorID;
    ASSERT_EQ(ACAPI_Element_CatchNewElement(&doors, Record), NoError);
    Host::SendElementEvent(APINotifyElement_New, Id("W1"));
    Host::SendElementEvent(APINotifyElement_New, Id("D1"));
    // The new wall was dropped because the catcher is set for doors. The door was recorded once; a
    // second entry would mean that the observer had heard of it too.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].guid, Id("D1"));

    // No tool box item means no restriction by type. The wall that was ignored above is now
    // caught, which brings the count from 1 to 2.
    ASSERT_EQ(ACAPI_Element_CatchNewElement(nullptr, Record), NoError);
    Host::SendElementEvent(APINotifyElement_New, Id("W1"));
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(Host::GetObservedElements().empty()) << "a new element is not observed by itself";
}

TEST_F(HostMonitoringTest, HandlerWritesNeedNoUndoStepAndRaiseNoNotification)
{
    ASSERT_EQ(ACAPI_Element_InstallElementObserver(RecordAndRename), NoError);
    ASSERT_EQ(ACAPI_Element_AttachObserver(Id("W1")), NoError);
    // Taken before the event is sent: the handler renames the element, and "W1" no longer finds it
    // afterwards.
    const API_Guid wall = Id("W1");
    EXPECT_EQ(Host::SendElementChange(wall), NoError);
    // If the handler's write raised a change notification, the handler would be called again for
    // its own rename and the count would pass 1.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(Host::GetProject().elements.Get(wall).id, "RENAMED");
    // The rename happened without an undo step being opened for it.
    EXPECT_TRUE(Host::GetUndoSteps().empty());

    // Outside a handler the same write is refused.
    const GS::UniString id("AGAIN");
    // The permission lasts only while the handler runs. A script that writes later needs an undo
    // scope of its own.
    EXPECT_EQ(ACAPI_Element_ChangeElementInfoString(&wall, &id), APIERR_NEEDSUNDOSCOPE);
}

TEST_F(HostMonitoringTest, DeletingAnElementDropsItsObserver)
{
    ASSERT_EQ(ACAPI_Element_InstallElementObserver(Record), NoError);
    // The GUID has to be fetched while the element still exists.
    const API_Guid wall = Id("W1");
    ASSERT_EQ(ACAPI_Element_AttachObserver(wall), NoError);
    // Deletes straight in the model, so the test sends the delete event itself in the next step.
    Host::GetProject().elements.Delete(wall);
    EXPECT_EQ(Host::SendElementEvent(APINotifyElement_Delete, wall), NoError);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].guid, wall);
    // The element was gone before the event was sent, and the notification carries the GUID but no
    // real type. A handler for deletions must go by the GUID.
    EXPECT_EQ(events[0].type, API_ZombieElemID);
    EXPECT_TRUE(Host::GetObservedElements().empty());
}

TEST_F(HostMonitoringTest, ReservationChangesFollowTheModelAndTheFilter)
{
    const API_Guid w1 = Id("W1");
    const API_Guid other = Id("W-OTHER");
    const API_Guid door = Id("D1");
    // The arguments are the newly reserved elements with their holders, then the released, then
    // the deleted ones. W-OTHER passes from member 2 to member 1 in the model although no handler
    // is installed.
    EXPECT_EQ(Host::SendReservationChange({{other, 1}}, {}, {}), NoError);  // nobody listens
    EXPECT_EQ(Host::GetProject().elements.Get(other).reservedBy, 1);

    ASSERT_EQ(ACAPI_Notification_CatchElementReservationChange(RecordReservations), NoError);
    EXPECT_TRUE(Host::IsReservationChangeCaught());
    // One change with an entry of each kind arrives as one call, not three.
    EXPECT_EQ(Host::SendReservationChange({{w1, 2}}, {other}, {door}), NoError);
    ASSERT_EQ(reservationCalls.size(), 1u);
    EXPECT_EQ(reservationCalls[0].reserved, (std::map<API_Guid, short>{{w1, 2}}));
    EXPECT_EQ(reservationCalls[0].released, std::vector<API_Guid>{other});
    EXPECT_EQ(reservationCalls[0].deleted, std::vector<API_Guid>{door});
    EXPECT_EQ(Host::GetProject().elements.Get(w1).reservedBy, 2);
    // A released element has 0 as its holder, so 0 means that nobody holds it.
    EXPECT_EQ(Host::GetProject().elements.Get(other).reservedBy, 0);

    const GS::HashSet<API_Guid> only{door};
    // The second registration replaces the first. Were the unfiltered one still active, the change
    // of W1 below would be recorded and the count would be 2.
    ASSERT_EQ(ACAPI_Notification_CatchElementReservationChange(RecordReservations, &only), NoError);
    Host::SendReservationChange({{w1, 1}}, {}, {});
    EXPECT_EQ(reservationCalls.size(), 1u) << "filtered out";
    // The door is in the filter set, so this change gets through as the second call.
    Host::SendReservationChange({{door, 2}}, {}, {});
    EXPECT_EQ(reservationCalls.size(), 2u);
}

TEST_F(HostMonitoringTest, EveryCaughtProjectEventIsDelivered)
{
    // The handler is passed as a plain function, so the lambda cannot capture and needs a static
    // to write to. It is cleared because it keeps its contents if the test is repeated in one
    // process.
    static std::vector<API_NotifyEventID> received;
    received.clear();
    const auto handler = [](API_NotifyEventID event, Int32) -> GSErrCode {
        received.push_back(event);
        return NoError;
    };
    // The mask is the sum of the events listed next: 0x1, 0x2, 0x4, 0x20 and 0x40 give 0x67, and
    // the five from 0x10000 to 0x400000 give 0x5D0000. Change the mask and the list together.
    ASSERT_EQ(ACAPI_ProjectOperation_CatchProjectEvent(0x5D0067, handler), NoError);
    const std::vector<API_NotifyEventID> caught = {0x1, 0x2, 0x4, 0x20, 0x40, 0x10000, 0x40000, 0x80000, 0x100000, 0x400000};
    for (const API_NotifyEventID event : caught) Host::SendProjectEvent(event);
    Host::SendProjectEvent(APINotify_PreSave);  // not in the mask
    // Equality covers three things at once: no caught event is lost, none comes twice or out of
    // order, and the one outside the mask stays out.
    EXPECT_EQ(received, caught);
}

TEST_F(HostMonitoringTest, AddOnPreferencesReadStoreAndRefuseToClear)
{
    // Both start at -1, a value the host does not give here, so an output left unwritten would
    // show.
    Int32 version = -1;
    GSSize size = -1;
    // Without a buffer the call gives version and size only. A caller asks for the size this way,
    // then calls again with room for the data.
    ASSERT_EQ(ACAPI_GetPreferences(&version, &size, nullptr), NoError);
    EXPECT_EQ(version, 3);
    // Must stop the test on a mismatch, since the next call writes into a buffer of two bytes. The
    // stored text "0aff" is hexadecimal, two digits to a byte: 0x0a and 0xff.
    ASSERT_EQ(size, 2);
    unsigned char bytes[2] = {};
    ASSERT_EQ(ACAPI_GetPreferences(&version, &size, bytes), NoError);
    EXPECT_EQ(bytes[0], 0x0a);
    EXPECT_EQ(bytes[1], 0xff);

    Host::KeepAddOnPreferences(true);
    // Size 0 with no data is the request to clear. While preferences are kept it still returns
    // NoError, so only reading them back shows that nothing was cleared.
    EXPECT_EQ(ACAPI_SetPreferences(0, 0, nullptr), NoError);
    ACAPI_GetPreferences(&version, &size, nullptr);
    EXPECT_EQ(size, 2) << "kept";

    Host::KeepAddOnPreferences(false);
    EXPECT_EQ(ACAPI_SetPreferences(0, 0, nullptr), NoError);
    ACAPI_GetPreferences(&version, &size, nullptr);
    // Cleared preferences read as version 0 and size 0 with NoError, not as an error.
    EXPECT_EQ(version, 0);
    EXPECT_EQ(size, 0);
    // A null data pointer is accepted for size 0 only; here three bytes are announced and none
    // given.
    EXPECT_EQ(ACAPI_SetPreferences(1, 3, nullptr), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_GetPreferences(nullptr, &size, nullptr), APIERR_BADPARS);

    // The last argument lets one call through before the failure starts, so the first read
    // succeeds and the second fails. Left out, as for ACAPI_SetPreferences below, the very next
    // call fails.
    Host::FailHostCall("ACAPI_GetPreferences", APIERR_GENERAL, 1);
    EXPECT_EQ(ACAPI_GetPreferences(&version, &size, nullptr), NoError);
    EXPECT_EQ(ACAPI_GetPreferences(&version, &size, nullptr), APIERR_GENERAL);
    Host::FailHostCall("ACAPI_SetPreferences", APIERR_READONLY);
    EXPECT_EQ(ACAPI_SetPreferences(0, 0, nullptr), APIERR_READONLY);
}

TEST_F(HostMonitoringTest, LayerCombinationsChangeByIndex)
{
    API_AttributeIndex current = -1;
    ASSERT_EQ(ACAPI_Navigator_GetCurrLayerComb(&current), NoError);
    // Indexes count from 1, so 2 is "Plan" in kProject and 1 is "All".
    EXPECT_EQ(current, 2);
    const API_AttributeIndex first = 1;
    EXPECT_EQ(ACAPI_Navigator_ChangeCurrLayerComb(&first), NoError);
    ACAPI_Navigator_GetCurrLayerComb(&current);
    EXPECT_EQ(current, 1);
    // The two values just outside the valid range of 1 to 2.
    for (const API_AttributeIndex bad : {0, 3}) EXPECT_EQ(ACAPI_Navigator_ChangeCurrLayerComb(&bad), APIERR_BADINDEX);
}

TEST_F(HostMonitoringTest, DatabasesHoldTheirElementsAndSwitch)
{
    // The floor plan has an id of its own, as every database has.
    API_DatabaseInfo info;
    ASSERT_EQ(ACAPI_Database_GetCurrentDatabase(&info), NoError);
    EXPECT_EQ(info.typeID, APIWind_FloorPlanID);
    // Kept to recognise the floor plan later, since kProject gives no GUID for it.
    const API_Guid floorPlan = info.databaseUnId.elemSetId;
    EXPECT_NE(floorPlan, APINULLGuid);
    EXPECT_NE(floorPlan, kSection);

    const API_Guid cut = Id("W-CUT");
    API_DatabaseInfo section;
    // Fills in the whole description of the section, which is later passed on unchanged to switch
    // to it.
    ASSERT_EQ(ACAPI_Database_GetContainingDatabase(&cut, &section), NoError);
    EXPECT_EQ(section.typeID, APIWind_SectionID);
    EXPECT_EQ(section.databaseUnId.elemSetId, kSection);
    EXPECT_EQ(section.name, "S-1");
    const API_Guid wall = Id("W1");
    API_DatabaseInfo plan;
    ASSERT_EQ(ACAPI_Database_GetContainingDatabase(&wall, &plan), NoError);
    EXPECT_EQ(plan.typeID, APIWind_FloorPlanID);
    EXPECT_EQ(plan.databaseUnId.elemSetId, floorPlan);
    // The GUID of a database is not taken for an element.
    EXPECT_EQ(ACAPI_Database_GetContainingDatabase(&kSection, &plan), APIERR_BADID);

    // Element lists hold the elements placed in the current database.
    EXPECT_EQ(List(API_WallID, APIFilt_None, 0), (std::vector<API_Guid>{wall, Id("W-HIDDEN"), Id("W-OTHER")}));
    ASSERT_EQ(ACAPI_Database_ChangeCurrentDatabase(&section), NoError);
    ASSERT_EQ(ACAPI_Database_GetCurrentDatabase(&info), NoError);
    EXPECT_EQ(info.databaseUnId.elemSetId, kSection);
    // W-CUT now stands alone: a list covers the current database, not the project.
    EXPECT_EQ(List(API_WallID, APIFilt_None, 0), std::vector<API_Guid>{cut});
    EXPECT_EQ(List(API_ZombieElemID, 0x211, 0), std::vector<API_Guid>{cut});
    EXPECT_TRUE(List(API_DoorID, APIFilt_None, 0).empty());

    // The floor plan is found by its type alone.
    API_DatabaseInfo byType;
    // The argument is as constructed, with no GUID set. The call finds the floor plan and writes
    // its GUID back into the argument, as the next check shows.
    ASSERT_EQ(ACAPI_Database_ChangeCurrentDatabase(&byType), NoError);
    EXPECT_EQ(byType.databaseUnId.elemSetId, floorPlan);
    EXPECT_EQ(List(API_ZombieElemID, 0x211, 0), (std::vector<API_Guid>{wall, Id("W-HIDDEN"), Id("D1"), Id("LINK")}));
    API_DatabaseInfo unknown;
    unknown.typeID = APIWind_LayoutID;
    unknown.databaseUnId.elemSetId = kSection;  // a section, not a layout
    // Type and GUID have to agree. The GUID exists, but it belongs to a section while the type
    // says layout.
    EXPECT_EQ(ACAPI_Database_ChangeCurrentDatabase(&unknown), APIERR_BADDATABASE);
    // The log holds the GUID as the caller gave it: the return to the floor plan appears as
    // APINULLGuid, although the call resolved it. The refused switch left no entry.
    EXPECT_EQ(Host::GetDatabaseChanges(), (std::vector<API_Guid>{kSection, APINULLGuid}));

    EXPECT_EQ(ACAPI_Database_RebuildCurrentDatabase(), NoError);
    EXPECT_EQ(Host::GetRebuildCount(), 1);
}

TEST_F(HostMonitoringTest, WorkspaceRoundTripsThroughTheProjectFile)
{
    const std::string written = Host::SaveProjectText();
    // A copy, because loading the written text replaces the project that GetProject refers to.
    const Host::Model::Project before = Host::GetProject();
    LoadText(written, "written.json");
    EXPECT_TRUE(Host::GetProject() == before);
    const Host::Model::Workspace& workspace = Host::GetProject().workspace;
    ASSERT_EQ(workspace.parScriptEffects.GetSize(), 1u);
    const GS::Array<API_AddParType>& sets = workspace.parScriptEffects.Get(Id("D1"));
    ASSERT_EQ(sets.GetSize(), 2u);
    EXPECT_EQ(sets[0].name, "A") << "the element's own spelling";
    // Compared exactly: 1.2 has been read, written and read again by now, and the text must keep
    // enough digits to give the same double.
    EXPECT_EQ(sets[0].value.real, 1.2);
    EXPECT_EQ(sets[1].value.uStr, "set");
}

TEST_F(HostMonitoringTest, BadWorkspaceSectionsNameTheirPath)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // Each row breaks one rule: an index past the only combination, a type that cannot be listed,
    // an unknown key, the floor plan's GUID on a section, a name that matches no database, an odd
    // number of hexadecimal digits, an undeclared parameter, "A" and "a" as one name, and an
    // element in two databases. List positions in the paths count from 0, so the second database
    // is databases[1].
    const Case cases[] = {
        {R"({"layerCombinations": ["A"], "currentLayerCombination": 2})", "$.currentLayerCombination"},
        {R"({"databases": [{"type": "floorPlan"}]})", "$.databases[0].type: unknown database type"},
        {R"({"databases": [{"type": "section", "color": 1}]})", "$.databases[0]"},
        {R"({"databases": [{"guid": "51A7E000-0000-4000-8000-000000000000", "type": "section"}]})",
         "$.databases[0].guid: the floor plan's GUID"},
        {R"({"currentDatabase": "S-9"})", "$.currentDatabase: unknown database"},
        {R"({"addOnPreferences": {"version": 1, "data": "abc"}})", "$.addOnPreferences.data"},
        {R"({"elements": [{"type": "Door", "id": "D"}],
             "parameterScripts": [{"element": "D", "parameters": {"B": 1}}]})",
         "$.parameterScripts[0].parameters.B: the element has no GDL parameter"},
        {R"({"elements": [{"type": "Door", "id": "D", "gdlParameters": [{"name": "A", "type": "length"}]}],
             "parameterScripts": [{"element": "D", "parameters": {"A": 1, "a": 2}}]})",
         "$.parameterScripts[0].parameters.a: GDL parameter \"a\" given twice"},
        {R"({"elements": [{"type": "Wall", "id": "W"}],
             "databases": [{"type": "section", "elements": ["W"]}, {"type": "detail", "elements": ["W"]}]})",
         "$.databases[1].elements[0]: element placed in two databases"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(c.json, "bad.json", &error)) << c.json;
        // Looks for the message anywhere in the error, so the text around it may vary.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
