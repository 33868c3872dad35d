// Element modification stamps: every path that changes an element moves its stamp, reads and
// refused writes do not, undo gives the old stamp back with the old data, and loads stamp anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "API/Classifications.hpp"
#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ElementTool.hpp"
#include "API/Elements.hpp"
#include "API/ErrorCodes.hpp"
#include "API/LibraryParts.hpp"
#include "API/Notifications.hpp"
#include "API/Properties.hpp"
#include "API/Teamwork.hpp"
#include "API/Undo.hpp"
#include "HostMonitoring.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"

namespace {

// Must match the property GUID in kProject, or SetMark and ReadMark address a definition the
// project lacks.
const API_Guid kMark = APIGuidFromString("5A000000-0000-4000-8000-000000000001");
// The classification item's GUID in kProject. The refused writes also use it as an ID that is real
// but of the wrong kind: it names neither a property definition nor an element.
const API_Guid kItem = APIGuidFromString("5A000000-0000-4000-8000-000000000011");

// The user is member 1, so W, LOCKED and O are already the user's own, FREE has no holder and
// THEIRS belongs to member 2. The parameter script sets A to 1.2 where the file starts it at 0.9,
// so running it is a real change.
const char* const kProject = R"({
  "project": {"teamwork": true, "userId": 1},
  "layers": [{"name": "Open"}, {"name": "Other"}],
  "propertyGroups": [{"name": "G", "properties": [{"guid": "5A000000-0000-4000-8000-000000000001", "name": "Mark"}]}],
  "classifications": [{"guid": "5A000000-0000-4000-8000-000000000010", "name": "Classes", "items": [
    {"guid": "5A000000-0000-4000-8000-000000000011", "id": "A"}]}],
  "elements": [
    {"type": "Wall", "id": "W", "layer": "Open", "reservedBy": 1},
    {"type": "Wall", "id": "FREE", "layer": "Open"},
    {"type": "Wall", "id": "THEIRS", "layer": "Open", "reservedBy": 2},
    {"type": "Wall", "id": "LOCKED", "layer": "Open", "reservedBy": 1, "locked": true},
    {"type": "Object", "id": "O", "layer": "Open", "reservedBy": 1,
     "gdlParameters": [{"name": "A", "type": "length", "value": 0.9}]}
  ],
  "parameterScripts": [{"element": "O", "parameters": {"A": 1.2}}]
})";

// The callback's own error code comes back as the result, which lets a test both make a step fail
// and recognise that failure.
GSErrCode InStep(const std::function<GSErrCode()>& write) { return ACAPI_CallUndoableCommand("test", write); }

// Reads through the header call, as an add-on would, instead of looking into the host's model. A
// failed read is reported but does not stop the test.
UInt64 Stamp(const API_Guid& guid)
{
    API_Elem_Head head;
    head.guid = guid;
    EXPECT_EQ(ACAPI_Element_GetHeader(&head), NoError);
    return head.modiStamp;
}

// Every element's stamp, by GUID.
std::map<API_Guid, UInt64> AllStamps()
{
    std::map<API_Guid, UInt64> stamps;
    for (const auto& entry : Host::GetProject().elements) stamps[entry.key] = Stamp(entry.key);
    return stamps;
}

UInt64 Highest(const std::map<API_Guid, UInt64>& stamps)
{
    UInt64 highest = 0;
    for (const auto& [guid, stamp] : stamps) highest = std::max(highest, stamp);
    return highest;
}

// Opens no undo step itself, so callers wrap it in InStep; one test calls it bare to see the
// refusal. Clearing isDefault makes the text the element's own value.
GSErrCode SetMark(const API_Guid& element, const char* text)
{
    API_Property property;
    property.definition.guid = kMark;
    property.isDefault = false;
    property.value.variantStatus = API_VariantStatusNormal;
    property.value.singleVariant.variant.type = API_PropertyStringValueType;
    property.value.singleVariant.variant.uniStringValue = text;
    return ACAPI_Element_SetProperties(element, {property});
}

GS::UniString ReadMark(const API_Guid& element)
{
    API_Property property;
    EXPECT_EQ(ACAPI_Element_GetPropertyValue(element, kMark, property), NoError);
    return property.value.singleVariant.variant.uniStringValue;
}

// Reads the whole parameter list, alters the first entry and writes the list back. That entry is
// A, the one parameter kProject gives the object.
GSErrCode SetGdlParameters(const API_Guid& element, double a)
{
    API_ElementMemo memo;
    EXPECT_EQ(ACAPI_Element_GetMemo(element, &memo, APIMemoMask_AddPars), NoError);
    memo.params[0].value.real = a;
    return ACAPI_Element_ChangeMemo(element, APIMemoMask_AddPars, &memo);
}

// The mask names endC alone, so the rest of the record read beforehand is not part of the change.
GSErrCode MoveWallEnd(const API_Guid& wall, double x)
{
    API_Element element;
    element.header.guid = wall;
    EXPECT_EQ(ACAPI_Element_Get(&element), NoError);
    element.wall.endC.x = x;
    API_ElementMask mask;
    ACAPI_ELEMENT_MASK_SET(mask, API_WallType, endC);
    return ACAPI_Element_Change(&element, &mask);
}

GSErrCode RunParScript(const API_Guid& element)
{
    API_Elem_Head head;
    head.guid = element;
    return ACAPI_LibraryManagement_RunGDLParScript(&head, 0);
}

class ElementStampTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        // The base fixture's set-up runs before the load, and every test starts from a newly
        // loaded kProject.
        HostTest::SetUp();
        LoadText(kProject);
    }
};

TEST_F(ElementStampTest, EveryKindOfChangeMovesOnlyTheChangedElementsStamp)
{
    // A change brings its own undo step where it needs one: the reservation cases and the user
    // edit run without InStep.
    struct Case {
        const char* what;
        const char* element;
        std::function<GSErrCode(const API_Guid&)> change;
    };
    // The cases share one project and run in this order, each on what the earlier ones left. The
    // last case depends on it: the first has already written M-1 to W, so writing M-1 again alters
    // no value. Likewise, the second reservation case finds FREE already reserved by the first.
    const Case cases[] = {
        {"property", "W", [](const API_Guid& g) { return InStep([&] { return SetMark(g, "M-1"); }); }},
        {"GDL parameters", "O", [](const API_Guid& g) { return InStep([&] { return SetGdlParameters(g, 2.0); }); }},
        {"parameter script", "O", [](const API_Guid& g) { return InStep([&] { return RunParScript(g); }); }},
        {"classification", "W",
         [](const API_Guid& g) { return InStep([&] { return ACAPI_Element_AddClassificationItem(g, kItem); }); }},
        {"element ID", "W",
         [](const API_Guid& g) {
             const GS::UniString id("W-2");
             return InStep([&] { return ACAPI_Element_ChangeElementInfoString(&g, &id); });
         }},
        {"record", "W", [](const API_Guid& g) { return InStep([&] { return MoveWallEnd(g, 5.0); }); }},
        {"unlock", "LOCKED",
         [](const API_Guid& g) { return InStep([&] { return ACAPI_Element_Tool({g}, APITool_Unlock, nullptr); }); }},
        {"own reservation", "FREE", [](const API_Guid& g) { return ACAPI_Teamwork_ReserveElements({g}, nullptr, false); }},
        {"others' reservation", "FREE", [](const API_Guid& g) { return Host::SendReservationChange({}, {g}, {}); }},
        {"user edit of the polygon", "W",
         [](const API_Guid& g) {
             return Host::EditElement(g, [](Host::Model::Element& e) {
                 e.polygon = {Host::Model::PolygonContour{{{0, 0}, {1, 0}, {1, 1}}, {}, {}, {}}};
             });
         }},
        // Even a write of the value already there is a change to the host.
        {"same property value again", "W", [](const API_Guid& g) { return InStep([&] { return SetMark(g, "M-1"); }); }},
    };
    // Resolved before any case renames them.
    std::map<std::string, API_Guid> guids;
    for (const Case& c : cases) guids[c.element] = Id(c.element);
    for (const Case& c : cases) {
        const API_Guid changed = guids.at(c.element);
        // Taken anew for each case, because the earlier cases have moved stamps.
        std::map<API_Guid, UInt64> expected = AllStamps();
        const UInt64 highest = Highest(expected);
        ASSERT_EQ(c.change(changed), NoError) << c.what;
        const UInt64 stamp = Stamp(changed);
        // The new stamp must pass every element's, not just its own old one: with stamps 1 to 5,
        // changing the element at 2 has to give 6 or more.
        EXPECT_GT(stamp, highest) << c.what;
        expected[changed] = stamp;
        // Only the changed element's entry was replaced, so comparing whole maps shows that no
        // other stamp moved and no element came or went.
        EXPECT_EQ(AllStamps(), expected) << c.what;
    }
}

TEST_F(ElementStampTest, ReadsAndRefusedWritesLeaveStampsAlone)
{
    const API_Guid wall = Id("W");
    const API_Guid object = Id("O");
    const std::map<API_Guid, UInt64> before = AllStamps();

    API_Element record;
    record.header.guid = wall;
    EXPECT_EQ(ACAPI_Element_Get(&record), NoError);
    // The full record and the header alone must report the same stamp.
    EXPECT_EQ(record.header.modiStamp, before.at(wall));
    API_ElementMemo memo;
    EXPECT_EQ(ACAPI_Element_GetMemo(object, &memo, APIMemoMask_AddPars), NoError);
    ReadMark(wall);
    GS::Array<API_Guid> list;
    EXPECT_EQ(ACAPI_Element_GetElemList(API_ZombieElemID, &list, 0x211, 0), NoError);
    API_ParamOwnerType owner;
    owner.guid = object;
    EXPECT_EQ(ACAPI_LibraryPart_OpenParameters(&owner), NoError);
    EXPECT_EQ(ACAPI_LibraryPart_CloseParameters(), NoError);

    // Called outside InStep on purpose: the write is refused for want of an undo step.
    EXPECT_EQ(SetMark(wall, "X"), APIERR_NEEDSUNDOSCOPE);

    // Inside a step that succeeds, so that no rollback hides a stamp.
    struct Case {
        const char* what;
        std::function<GSErrCode()> write;
        GSErrCode expected;
    };
    // Each write has one thing wrong with it: layer 99, for instance, in a project of two layers.
    // The unlock lists a valid element before the unknown one, so LOCKED's stamp would show a
    // half-done call. The reservation conflict returns NoError, so there only the stamps tell that
    // nothing was changed.
    const Case refused[] = {
        {"unknown definition",
         [&] {
             API_Property property;
             property.definition.guid = kItem;
             property.isDefault = false;
             return ACAPI_Element_SetProperties(wall, {property});
         },
         APIERR_BADID},
        {"unknown layer",
         [&] {
             API_Element changed;
             changed.header.guid = wall;
             EXPECT_EQ(ACAPI_Element_Get(&changed), NoError);
             changed.header.layer = 99;
             API_ElementMask mask;
             ACAPI_ELEMENT_MASK_SET(mask, API_Elem_Head, layer);
             return ACAPI_Element_Change(&changed, &mask);
         },
         APIERR_BADINDEX},
        {"bad memo mask",
         [&] {
             API_ElementMemo polygon;
             return ACAPI_Element_ChangeMemo(object, APIMemoMask_Polygon, &polygon);
         },
         APIERR_BADPARS},
        {"unknown element in an unlock",
         [&] { return ACAPI_Element_Tool({Id("LOCKED"), kItem}, APITool_Unlock, nullptr); }, APIERR_BADID},
        // A conflict reserves nothing.
        {"held by another member", [&] { return ACAPI_Teamwork_ReserveElements({Id("THEIRS")}, nullptr, false); },
         NoError},
    };
    // The step returns NoError whatever the single writes return; their codes are checked one by
    // one inside it.
    ASSERT_EQ(InStep([&] {
                  for (const Case& c : refused) EXPECT_EQ(c.write(), c.expected) << c.what;
                  return NoError;
              }),
              NoError);
    EXPECT_EQ(AllStamps(), before);
}

TEST_F(ElementStampTest, UndoAndRollbackGiveBackTheStampWithTheData)
{
    const API_Guid wall = Id("W");
    const UInt64 original = Stamp(wall);
    ASSERT_EQ(InStep([&] { return SetMark(wall, "M-1"); }), NoError);
    const UInt64 changed = Stamp(wall);
    ASSERT_GT(changed, original);

    // A failing step rolls back to the data and stamp it started from.
    EXPECT_EQ(InStep([&] {
                  EXPECT_EQ(SetMark(wall, "M-2"), NoError);
                  return APIERR_GENERAL;
              }),
              APIERR_GENERAL);
    EXPECT_EQ(ReadMark(wall), "M-1");
    EXPECT_EQ(Stamp(wall), changed);

    // A single undo goes from M-1 back to the empty text, so the rolled-back step has left no undo
    // step of its own.
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(ReadMark(wall), "");
    EXPECT_EQ(Stamp(wall), original);

    // The counter was not undone: the next change outruns every stamp handed out so far.
    ASSERT_EQ(InStep([&] { return SetMark(wall, "M-3"); }), NoError);
    // Compared with the undone stamp, not the original: if M-1 had stamp 11 and M-3 got 11 again,
    // whoever remembered 11 would take the new text for the old.
    EXPECT_GT(Stamp(wall), changed);
}

TEST_F(ElementStampTest, CreatedElementsGetAFreshStampSeenByTheNewElementCatcher)
{
    // Static because the handler is a lambda without captures and could not reach an ordinary
    // local. It is cleared separately below, since a static is initialised only once even if the
    // test is repeated in one process.
    static UInt64 notified = 0;
    notified = 0;
    ASSERT_EQ(ACAPI_Element_CatchNewElement(nullptr,
                                            [](const API_NotifyElementType* n) {
                                                notified = n->elemHead.modiStamp;
                                                return NoError;
                                            }),
              NoError);
    const UInt64 highest = Highest(AllStamps());

    Host::Model::Element wall;
    wall.type = API_WallID;
    wall.layer = 1;
    API_Guid created;
    ASSERT_EQ(Host::CreateElement(wall, &created), NoError);
    EXPECT_GT(Stamp(created), highest);
    // The handler must already see the final stamp. Had it never run, notified would still be 0
    // and differ from the stamp, which is above highest.
    EXPECT_EQ(notified, Stamp(created));

    // Creating again under a GUID already in the project must be refused.
    wall.guid = created;
    EXPECT_EQ(Host::CreateElement(wall), APIERR_BADPARS);
}

TEST_F(ElementStampTest, LoadingAgainStampsEveryElementAnewButChangesNoContent)
{
    // A copy, so it outlives the reset below and can be compared with the reloaded project.
    const Host::Model::Project before = Host::GetProject();
    const UInt64 highest = Highest(AllStamps());

    Host::Reset();
    LoadText(kProject);
    const std::map<API_Guid, UInt64> after = AllStamps();
    std::vector<UInt64> seen;
    for (const auto& [guid, stamp] : after) {
        // Holds only if the stamp counter carries on through Host::Reset; a restarted one would
        // hand out old stamps again.
        EXPECT_GT(stamp, highest);
        seen.push_back(stamp);
    }
    // Sorting brings equal stamps together, so adjacent_find reaching the end proves them all
    // different: 7, 9, 7 would become 7, 7, 9 and be caught.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    // Stamps are runtime state: content equality and the saved file ignore them.
    EXPECT_TRUE(Host::GetProject() == before);
    EXPECT_EQ(Host::SaveProjectText().find("modiStamp"), std::string::npos);
}

}  // namespace
