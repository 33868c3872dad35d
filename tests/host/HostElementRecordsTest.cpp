// Element records read and changed whole, element IDs, property and autotext writes, relations
// between elements and favourites, as the host hands them out.
#include <gtest/gtest.h>

#include <functional>

#include "API/AutoText.hpp"
#include "API/Database.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Favorites.hpp"
#include "API/Relations.hpp"
#include "API/Undo.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

// Writes are taken only inside an undo step, as in the host.
GSErrCode InStep(const std::function<GSErrCode()>& write) { return ACAPI_CallUndoableCommand("test", write); }

// gtest runs SetUp before each test, so a change made in one test is followed by a new load of
// element_records.json for the next. The marks such as "W-1" and the numbers expected below come
// from that project, so the two have to be edited together.
class HostElementRecordsTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        TestHost::HostTest::SetUp();
        Load("element_records.json");
    }
};

TEST_F(HostElementRecordsTest, RecordsCarryTheirTypesFields)
{
    const API_Element wall = Read("W-1");
    EXPECT_EQ(wall.wall.endC.x, 6.0);
    EXPECT_EQ(wall.wall.modelElemStructureType, API_CompositeStructure);
    EXPECT_EQ(wall.wall.composite, 3);
    const API_Element window = Read("WI-1");
    EXPECT_EQ(window.window.owner, Id("W-1"));
    EXPECT_EQ(window.window.objLoc, 1.5);
    EXPECT_FALSE(window.window.openingBase.useObjMaterials);
    const API_Element object = Read("O-1");
    EXPECT_EQ(object.object.pos.y, 2.0);
    EXPECT_EQ(object.object.angle, 0.5);
    EXPECT_EQ(object.object.level, 0.9);
    EXPECT_TRUE(Read("Z-1").zone.manualPoly);
    EXPECT_EQ(Read("C-1").column.nSegments, 2u);
    EXPECT_EQ(Read("S-1").slab.buildingMaterial, 5);
}

// The whole record goes in, but the mask decides what is written. Here endC is masked and reads
// back as 8.0, while begC.x stays 0.0 although the record passed in holds 99.0.
TEST_F(HostElementRecordsTest, ChangeWritesMaskedFieldsAndRefusesWhatTheHostRefuses)
{
    API_Element wall = Read("W-1");
    wall.wall.endC = {8.0, 1.0};
    wall.wall.begC = {99.0, 99.0};  // not masked: stays
    API_ElementMask mask;
    ACAPI_ELEMENT_MASK_SET(mask, API_WallType, endC);
    ASSERT_EQ(InStep([&] { return ACAPI_Element_Change(&wall, &mask); }), NoError);
    EXPECT_EQ(Read("W-1").wall.endC.x, 8.0);
    EXPECT_EQ(Read("W-1").wall.begC.x, 0.0);

    // A row names one field to mask, the index to put into the record and the code the change must
    // give.
    struct Case {
        const char* what;
        const char* record;
        const char* field;
        API_AttributeIndex index;
        GSErrCode expected;
    };
    // The same error is not given for all bad rows: an index that names no attribute gives
    // APIERR_BADINDEX, while a field that a wall does not have gives APIERR_BADPARS before its
    // value could matter, so that row's index of 0 plays no part.
    const Case cases[] = {
        {"unknown composite", "API_WallType", "composite", 9, APIERR_BADINDEX},
        {"unknown building material", "API_WallType", "buildingMaterial", 9, APIERR_BADINDEX},
        {"field of another type", "API_ObjectType", "angle", 0, APIERR_BADPARS},
        {"unknown layer", "API_Elem_Head", "layer", 7, APIERR_BADINDEX},
    };
    for (const Case& c : cases) {
        API_Element changed = Read("W-1");
        // The index goes into all three fields, whichever the row is about. Since the mask holds
        // one field, the error can come from that field alone: with index 9 and "composite"
        // masked, the equally unknown building material and layer are not looked at.
        changed.wall.composite = c.index;
        changed.wall.buildingMaterial = c.index;
        changed.header.layer = c.index;
        API_ElementMask m;
        // The mask is filled by hand because the names are run-time strings here. An entry has the
        // form record, dot, field, for example "API_WallType.composite".
        m.fields.Add(GS::UniString(c.record) + "." + c.field);
        EXPECT_EQ(InStep([&] { return ACAPI_Element_Change(&changed, &m); }), c.expected) << c.what;
    }
    // A mask without fields is refused with APIERR_BADPARS; it does not count as a change that
    // succeeds and writes nothing.
    API_ElementMask empty;
    EXPECT_EQ(InStep([&] { return ACAPI_Element_Change(&wall, &empty); }), APIERR_BADPARS);
    // The stored composite is still 3, so none of the refused changes above wrote its 9 or 0.
    EXPECT_EQ(Read("W-1").wall.composite, 3);

    API_Element object = Read("O-1");
    object.object.angle = 1.0;
    object.header.layer = 2;
    // One mask may mix fields of the type's own record with fields of the common header, and a
    // single call writes both.
    API_ElementMask objectMask;
    ACAPI_ELEMENT_MASK_SET(objectMask, API_ObjectType, angle);
    ACAPI_ELEMENT_MASK_SET(objectMask, API_Elem_Head, layer);
    ASSERT_EQ(InStep([&] { return ACAPI_Element_Change(&object, &objectMask); }), NoError);
    EXPECT_EQ(Read("O-1").object.angle, 1.0);
    EXPECT_EQ(Read("O-1").header.layer, 2);
}

TEST_F(HostElementRecordsTest, ElementIdAndAutotextWrites)
{
    const API_Guid wall = Id("W-1");
    // The leading zeros must survive, which shows that the ID is kept as text and not turned into
    // the number 12.
    const GS::UniString id = "0012";
    ASSERT_EQ(InStep([&] { return ACAPI_Element_ChangeElementInfoString(&wall, &id); }), NoError);
    GS::UniString read;
    ACAPI_Element_GetElementInfoString(&wall, &read);
    EXPECT_EQ(read, id);
    const GS::UniString key = "no-such-autotext";
    EXPECT_EQ(ACAPI_AutoText_SetAnAutoText(&key, &id), APIERR_BADNAME);
}

TEST_F(HostElementRecordsTest, OpeningsZonesAndRoomContents)
{
    GS::Array<API_Guid> windows;
    // Ownership is followed from the other end here: the window record names W-1 as its owner, and
    // the wall lists that window when asked for the window type.
    ASSERT_EQ(ACAPI_Element_GetConnectedElements(Id("W-1"), API_ElemType(API_WindowID), &windows), NoError);
    EXPECT_EQ(windows, GS::Array<API_Guid>{Id("WI-1")});

    // The record to pass depends on the element asked about: a door fills an API_WindowRelation
    // with the rooms on its two sides, and a zone fills an API_RoomRelation with its contents. The
    // requested type is API_ZoneID in both calls.
    API_WindowRelation beside;
    ASSERT_EQ(ACAPI_Element_GetRelations(Id("D-1"), API_ElemType(API_ZoneID), &beside), NoError);
    EXPECT_EQ(beside.fromRoom, Id("Z-1"));
    EXPECT_EQ(beside.toRoom, Id("Z-2"));
    // A wall has no two rooms to report this way, so the same request on W-1 is an error and not
    // an empty result.
    EXPECT_EQ(ACAPI_Element_GetRelations(Id("W-1"), API_ElemType(API_ZoneID), &beside), APIERR_BADPARS);

    API_RoomRelation room;
    ASSERT_EQ(ACAPI_Element_GetRelations(Id("Z-1"), API_ElemType(API_ZoneID), &room), NoError);
    // The contents are grouped by element type, so the object and the stair of the same zone are
    // found under different keys.
    EXPECT_EQ(room.elementsGroupedByType.Get(API_ObjectID), GS::Array<API_Guid>{Id("O-1")});
    EXPECT_EQ(room.elementsGroupedByType.Get(API_StairID), GS::Array<API_Guid>{Id("ST-1")});
}

TEST_F(HostElementRecordsTest, HierarchicalOwners)
{
    struct Case {
        const char* element;
        API_HierarchicalOwnerType kind;
        const char* owner;  // nullptr: none
    };
    // The panel CWP-1 sits directly under CW-1, so its root and its parent are the same element.
    const Case cases[] = {
        {"CWP-1", API_RootHierarchicalOwner, "CW-1"}, {"CWP-1", API_ParentHierarchicalOwner, "CW-1"},
        {"WI-CW", API_RootHierarchicalOwner, "CW-1"}, {"CS-1", API_ParentHierarchicalOwner, "C-1"},
        {"WI-1", API_RootHierarchicalOwner, nullptr},  // a wall owns no hierarchy
    };
    for (const Case& c : cases) {
        const API_Guid guid = Id(c.element);
        // No row expects API_SubElem, so the check on kind passes only if the call has overwritten
        // this starting value.
        API_HierarchicalElemType kind = API_SubElem;
        API_Guid owner;
        // Having no owner is a normal answer: WI-1 still gives NoError, with a null owner and
        // API_SingleElem as the kind.
        ASSERT_EQ(ACAPI_HierarchicalEditing_GetHierarchicalElementOwner(&guid, &c.kind, &kind, &owner), NoError);
        EXPECT_EQ(owner, c.owner != nullptr ? Id(c.owner) : APINULLGuid) << c.element;
        EXPECT_EQ(kind, c.owner != nullptr ? API_MainElem : API_SingleElem) << c.element;
    }
}

TEST_F(HostElementRecordsTest, MemoHandsOutSegmentsAndMorphBodies)
{
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("C-1"), &memo, APIMemoMask_ColumnSegment), NoError);
    // This has to stop the test on failure, because the next line reads the segment at index 1.
    ASSERT_EQ(memo.columnSegments.GetSize(), 2u);
    EXPECT_EQ(memo.columnSegments[1].head.guid, Id("CS-2"));
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("M-1"), &memo, APIMemoMask_MorphBody), NoError);
    ASSERT_NE(memo.morphBody, nullptr);
    EXPECT_TRUE(memo.morphBody->IsWireBody());
    EXPECT_EQ(memo.morphBody->GetEdgeCount(), 2u);
    // An edge holds indices into the vertex list, not points, so the end height is reached in two
    // steps: edge 1 gives vert2, and that vertex gives z.
    EXPECT_EQ(memo.morphBody->GetConstVertex(memo.morphBody->GetConstEdge(1).vert2).z, 1.5);
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("M-2"), &memo, APIMemoMask_MorphBody), NoError);
    EXPECT_TRUE(memo.morphBody->IsSolidBody());
}

TEST_F(HostElementRecordsTest, FavoritesByType)
{
    short count = 0;
    GS::Array<GS::UniString> names;
    ASSERT_EQ(ACAPI_Favorite_GetNum(API_ElemType(API_WallID), &count, &names), NoError);
    EXPECT_EQ(count, 2);
    // Arrays compare in order, so the names must come back in this sequence as well as in this
    // number.
    EXPECT_EQ(names, (GS::Array<GS::UniString>{"Plaster 20", "Tiles 10"}));
}

TEST_F(HostElementRecordsTest, WriteThenReadGivesTheSameProject)
{
    const std::string text = Host::SaveProjectText();
    // The project is copied before the reload. A reference would follow the newly loaded project
    // and the comparison would then be of one object with itself.
    const Host::Model::Project before = Host::GetProject();
    LoadText(text);
    EXPECT_TRUE(Host::GetProject() == before);
}

// This is a plain TEST without the fixture, so no project is loaded for it and it resets the host
// itself.
TEST(HostElementRecordsFile, KeysTheTypeHasNotAreErrors)
{
    struct Case {
        const char* element;
        const char* path;
    };
    // Besides keys that the type lacks, two rows have a permitted key with a bad value: marker
    // "M-9" names an element that is not in the list, and the edge [0, 1] points to vertex 1 where
    // the single vertex has index 0.
    const Case cases[] = {
        {R"({"type": "Wall", "angle": 1})", "$.elements[0].angle"},
        {R"({"type": "Zone", "zone": {"manual": true}})", "$.elements[0].zone.manual"},
        {R"({"type": "Slab", "composite": 4})", "$.elements[0].composite"},
        {R"({"type": "Wall", "id": "W-1", "marker": "W-1"})", "$.elements[0].marker"},
        {R"({"type": "Door", "marker": "M-9"})", "$.elements[0].marker"},
        {R"({"type": "Morph", "morph": {"vertices": [[0, 0, 0]], "edges": [[0, 1]]}})", "$.elements[0].morph.edges[0][1]"},
    };
    for (const Case& c : cases) {
        Host::Reset();
        std::string error;
        // The row's element becomes the sole entry of the list, which is why the expected paths
        // start with $.elements[0].
        const std::string json = std::string(R"({"elements": [)") + c.element + "]}";
        EXPECT_FALSE(Host::LoadProjectText(json, "t.json", &error)) << c.element;
        // The message only has to contain the path, so its wording can change without breaking
        // this test.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    Host::Reset();
}

}  // namespace

namespace {

// Nothing is loaded in advance; the tests of this fixture load their own project text.
class HostMarkerTest : public TestHost::HostTest {};

// M-1 is listed after the door that refers to it, so a marker must be resolved whatever the order
// of the elements. WI-1 has no marker and is there for the null case.
const char* const MarkedDoor = R"({"elements": [
    {"id": "W-1", "type": "Wall"},
    {"id": "D-1", "type": "Door", "owner": "W-1", "marker": "M-1"},
    {"id": "WI-1", "type": "Window", "owner": "W-1"},
    {"id": "M-1", "type": "Object"}]})";

TEST_F(HostMarkerTest, DoorRecordNamesItsMarkerAndTheFileKeepsIt)
{
    LoadText(MarkedDoor);
    API_Element door;
    door.header.guid = Id("D-1");
    ASSERT_EQ(ACAPI_Element_Get(&door), NoError);
    EXPECT_EQ(door.door.markerGuid, Id("M-1"));
    API_Element window;
    window.header.guid = Id("WI-1");
    ASSERT_EQ(ACAPI_Element_Get(&window), NoError);
    EXPECT_EQ(window.window.markerGuid, APINULLGuid);

    // Saving and loading again shows that the marker is written to the text as well as held in
    // memory. The door's identifier is looked up anew after the load.
    const std::string saved = Host::SaveProjectText();
    LoadText(saved);
    door.header.guid = Id("D-1");
    ASSERT_EQ(ACAPI_Element_Get(&door), NoError);
    EXPECT_EQ(door.door.markerGuid, Id("M-1"));
}

TEST_F(HostMarkerTest, LayerCombinationCallsTakePartInHostCallFailures)
{
    // Indices count from 1, so 2 selects "Plan", the last of the two combinations.
    LoadText(R"({"layerCombinations": ["All", "Plan"], "currentLayerCombination": 2})");
    API_AttributeIndex index = 0;
    Host::FailHostCall("ACAPI_Navigator_GetCurrLayerComb", APIERR_GENERAL);
    EXPECT_EQ(ACAPI_Navigator_GetCurrLayerComb(&index), APIERR_GENERAL);
    // The failing call must leave the output as it was, at 0, and not hand out the current
    // combination 2.
    EXPECT_EQ(index, 0);
    const API_AttributeIndex plan = 2;
    EXPECT_EQ(ACAPI_Navigator_ChangeCurrLayerComb(&plan), NoError);
    // The failure set above is bound to one call by name; this other call succeeds and is counted
    // under its own name.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Navigator_ChangeCurrLayerComb"), 1);
}

}  // namespace
