// What placing elements from settings relies on: the tools' defaults, favourites by name,
// creating, deleting and grouping elements, and the project file keys that hold them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "API/Classifications.hpp"
#include "API/Database.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ElementTool.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Favorites.hpp"
#include "API/LibraryParts.hpp"
#include "API/Properties.hpp"
#include "API/Undo.hpp"
#include "HostCalls.hpp"
#include "HostLibraryParts.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"

namespace {

// One small project for all tests of this file, in which each part has a use. "Spec" is layer 1
// and "Locked" layer 2. The Object defaults are classified Spec-A and the favourite "Row" Spec-B,
// which decides the properties each can have. W-1 is selected, W-1 and W-2 form the only group,
// W-3 lies in the section and W-LOCK cannot be edited. Several tests count layers, groups or
// parameters, so an addition here changes their numbers.
const char* const SpecProject = R"({
  "stories": [{"index": 0, "name": "Ground"}, {"index": 1, "name": "First", "level": 3.0}],
  "layers": [{"name": "Spec"}, {"name": "Locked", "locked": true}],
  "propertyGroups": [{"name": "Spec", "properties": [
    {"name": "Rule", "type": "boolean", "description": "Spec_rule {a}", "availableFor": ["Spec-A"]},
    {"name": "Other", "type": "boolean", "availableFor": ["Spec-B"]},
    {"name": "Note"}
  ]}],
  "classifications": [{"name": "Sys", "items": [{"id": "Spec-A"}, {"id": "Spec-B"}]}],
  "library": {"parts": [{"name": "Spec row", "gdlParameters": [{"name": "quillmark_spec_hrow", "type": "length", "value": 0.3}]}]},
  "elements": [
    {"type": "Wall", "id": "W-1"}, {"type": "Wall", "id": "W-2"}, {"type": "Wall", "id": "W-3"},
    {"type": "Wall", "id": "W-LOCK", "locked": true}
  ],
  "selection": ["W-1"],
  "defaults": {"Object": {"layer": "Spec", "libraryPart": "Spec row", "classification": {"Sys": "Spec-A"},
    "gdlParameters": [{"name": "show_type", "type": "integer", "value": 2},
                      {"name": "A", "type": "length", "value": 1.5}, {"name": "B", "type": "length", "value": 0.4}]}},
  "favorites": [
    {"name": "Row", "type": "Object", "story": 1, "libraryPart": "Spec row", "position": [1, 2], "angle": 0.5,
     "classification": {"Sys": "Spec-B"}, "properties": {"Spec/Note": "n", "Spec/Other": true},
     "gdlParameters": [{"name": "quillmark_spec_hrow", "type": "length", "value": 0.25}]},
    {"name": "Wall fav", "type": "Wall"}
  ],
  "databases": [{"type": "section", "name": "S-1", "elements": ["W-3"]}],
  "groups": [{"guid": "00000000-0000-0000-0000-0000000000aa", "elements": ["W-1", "W-2"]}]
})";

// Runs the write inside an undoable command and hands back its error code. Creating, deleting and
// grouping give APIERR_NEEDSUNDOSCOPE outside of one. "test" is the name under which the step is
// listed afterwards.
GSErrCode InStep(const std::function<GSErrCode()>& write) { return ACAPI_CallUndoableCommand("test", write); }

// Loads SpecProject afresh before each test, so a test may create, delete or group without
// affecting the next one.
class HostSpecSupportTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        TestHost::HostTest::SetUp();
        LoadText(SpecProject);
    }

    // A new object from the Object tool's defaults at x, y.
    static GSErrCode CreateObject(double x, double y, API_Guid* made = nullptr)
    {
        // The type chooses the tool, the defaults fill record and memo, and only then is the
        // position set, so that the defaults cannot overwrite it.
        API_Element element;
        element.header.type = API_ElemType(API_ObjectID);
        API_ElementMemo memo;
        EXPECT_EQ(ACAPI_Element_GetDefaults(&element, &memo), NoError);
        element.object.pos = {x, y};
        const GSErrCode err = ACAPI_Element_Create(&element, &memo);
        // The guid is handed out even when the creation failed, so callers have to look at the
        // returned code before using it.
        if (made != nullptr) *made = element.header.guid;
        return err;
    }

    // Null when the project has no such element. The pointer leads into the project itself, so
    // look the element up again after a step that adds or removes elements.
    static const Host::Model::Element* Stored(const API_Guid& guid)
    {
        return Host::Model::FindElement(Host::GetProject(), guid);
    }
};

TEST_F(HostSpecSupportTest, ObjectDefaultsGiveRecordMemoItemsAndAvailableDefinitions)
{
    API_Element element;
    element.header.type = API_ElemType(API_ObjectID);
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&element, &memo), NoError);
    EXPECT_EQ(element.header.type.typeID, API_ObjectID);
    // Layer and library part indices count from 1: "Spec" is the first layer and "Spec row" the
    // first part.
    EXPECT_EQ(element.header.layer, 1);
    EXPECT_EQ(element.object.libInd, 1);
    // The library part's parameters, then the ones the defaults add.
    ASSERT_EQ(memo.params.GetSize(), 4u);
    EXPECT_EQ(memo.params[0].name, GS::UniString("quillmark_spec_hrow"));
    EXPECT_EQ(memo.params[1].name, GS::UniString("show_type"));
    EXPECT_EQ(memo.params[1].typeID, APIParT_Integer);
    EXPECT_EQ(memo.params[3].value.real, 0.4);

    GS::Array<GS::Pair<API_Guid, API_Guid>> items;
    ASSERT_EQ(ACAPI_Element_GetClassificationItemsDefault(element, items), NoError);
    ASSERT_EQ(items.GetSize(), 1u);
    API_ClassificationItem item;
    // The second guid of a pair is the item's; only its id tells Spec-A from Spec-B.
    item.guid = items[0].second;
    ASSERT_EQ(ACAPI_Classification_GetClassificationItem(item), NoError);
    EXPECT_EQ(item.id, GS::UniString("Spec-A"));

    // The variation is ignored: the Parts pass a null one.
    GS::Array<API_PropertyDefinition> definitions;
    ASSERT_EQ(ACAPI_Element_GetPropertyDefinitionsOfDefaultElem(API_ElemType(API_ObjectID), API_PropertyDefinitionFilter_UserDefined,
                                                                definitions),
              NoError);
    GS::Array<GS::UniString> names;
    for (const API_PropertyDefinition& d : definitions) names.Push(d.name);
    // "Rule" is available for Spec-A, the item of the Object defaults, and "Note" names no item
    // and so is available to all. "Other" needs Spec-B and is left out.
    EXPECT_EQ(names, (GS::Array<GS::UniString>{"Rule", "Note"}));
}

// SpecProject gives defaults for objects only. A wall still gets a usable record on layer 1 with
// empty lists, whereas a header that names no type is an error.
TEST_F(HostSpecSupportTest, TypeWithoutDefaultsGivesAnEmptyRecordAndUnnamedTypesAreRefused)
{
    API_Element element;
    element.header.type = API_ElemType(API_WallID);
    API_ElementMemo memo;
    // Put in beforehand to show that the call clears what the memo held.
    memo.params.Push(API_AddParType());
    ASSERT_EQ(ACAPI_Element_GetDefaults(&element, &memo), NoError);
    EXPECT_EQ(element.header.type.typeID, API_WallID);
    EXPECT_EQ(element.header.layer, 1);
    EXPECT_TRUE(memo.params.IsEmpty());
    GS::Array<GS::Pair<API_Guid, API_Guid>> items;
    EXPECT_EQ(ACAPI_Element_GetClassificationItemsDefault(element, items), NoError);
    EXPECT_TRUE(items.IsEmpty());
    GS::Array<API_PropertyDefinition> definitions;
    ASSERT_EQ(ACAPI_Element_GetPropertyDefinitionsOfDefaultElem(API_ElemType(API_WallID), API_PropertyDefinitionFilter_UserDefined,
                                                                definitions),
              NoError);
    EXPECT_EQ(definitions.GetSize(), 1u);  // only "Note" is available without an item

    element.header.type = API_ElemType(API_ZombieElemID);
    EXPECT_EQ(ACAPI_Element_GetDefaults(&element, nullptr), APIERR_BADELEMENTTYPE);
}

TEST_F(HostSpecSupportTest, FavoriteByNameGivesWhatTheCallerAsksFor)
{
    API_Favorite favorite;
    favorite.name = "Row";
    // Memo, properties and classifications are optional, and the host fills those the caller has
    // emplaced.
    favorite.memo.emplace();
    favorite.properties.emplace();
    favorite.classifications.emplace();
    ASSERT_EQ(ACAPI_Favorite_Get(&favorite), NoError);
    EXPECT_EQ(favorite.element.header.type.typeID, API_ObjectID);
    EXPECT_EQ(favorite.element.header.floorInd, 1);
    EXPECT_EQ(favorite.element.object.libInd, 1);
    EXPECT_EQ(favorite.element.object.pos.x, 1.0);
    EXPECT_EQ(favorite.element.object.angle, 0.5);
    ASSERT_EQ(favorite.memo->params.GetSize(), 1u);
    // The favourite's own 0.25 takes the place of the 0.3 the library part gives for the same
    // parameter, so there is still just one parameter.
    EXPECT_EQ(favorite.memo->params[0].value.real, 0.25);
    ASSERT_EQ(favorite.classifications->GetSize(), 1u);
    ASSERT_EQ(favorite.properties->GetSize(), 2u);
    // The properties come in the order of their definitions, "Other" before "Note", although the
    // favourite writes "Note" first.
    EXPECT_EQ((*favorite.properties)[0].definition.name, GS::UniString("Other"));
    EXPECT_TRUE((*favorite.properties)[0].value.singleVariant.variant.boolValue);
    EXPECT_FALSE((*favorite.properties)[0].isDefault);
    EXPECT_EQ((*favorite.properties)[1].value.singleVariant.variant.uniStringValue, GS::UniString("n"));

    API_Favorite plain;
    plain.name = "Wall fav";
    ASSERT_EQ(ACAPI_Favorite_Get(&plain), NoError);
    // The call does not create a memo that was not asked for.
    EXPECT_FALSE(plain.memo.has_value());

    API_Favorite missing;
    missing.name = "row";  // names are exact
    EXPECT_EQ(ACAPI_Favorite_Get(&missing), APIERR_BADNAME);

    short count = 0;
    ASSERT_EQ(ACAPI_Favorite_GetNum(API_ElemType(API_ObjectID), &count), NoError);
    // The project has two favourites, but only "Row" is an object.
    EXPECT_EQ(count, 1);
}

// Follows a new object from the defaults into the project: it needs an undo scope, lands in the
// database that is current at that moment, and takes its parameters from the memo or, without one,
// from its library part.
TEST_F(HostSpecSupportTest, CreatedObjectTakesRecordMemoAndCurrentDatabase)
{
    API_Guid outside;
    EXPECT_EQ(CreateObject(0, 0, &outside), APIERR_NEEDSUNDOSCOPE);
    const USize before = Host::GetProject().elements.GetSize();

    API_DatabaseInfo section;
    section.typeID = APIWind_SectionID;
    section.databaseUnId.elemSetId = Host::GetProject().workspace.databases[0].guid;
    // Made current before the object is created, because the database is not named in the create
    // call. The check of the containing database below depends on this.
    ASSERT_EQ(ACAPI_Database_ChangeCurrentDatabase(&section), NoError);
    API_Guid made;
    ASSERT_EQ(InStep([&] { return CreateObject(2.0, 3.0, &made); }), NoError);
    ASSERT_EQ(Host::GetProject().elements.GetSize(), before + 1);
    const Host::Model::Element* e = Stored(made);
    // Asserted because the lines below read through the pointer.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, API_ObjectID);
    EXPECT_EQ(e->libraryPart, GS::UniString("Spec row"));
    // The memo from the defaults holds the part's one parameter and the three added ones.
    EXPECT_EQ(e->gdlParameters.GetSize(), 4u);
    ASSERT_EQ(e->position.GetSize(), 1u);
    EXPECT_EQ(e->position[0].y, 3.0);
    API_DatabaseInfo containing;
    ASSERT_EQ(ACAPI_Database_GetContainingDatabase(&made, &containing), NoError);
    EXPECT_EQ(containing.typeID, APIWind_SectionID);
    // The refused creation at the start left no step behind; only the successful one is listed.
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"test"});

    // Without parameters of its own the object takes its part's defaults.
    API_Element bare;
    // A new record names no type yet, so there is no tool whose defaults could be read.
    ASSERT_EQ(ACAPI_Element_GetDefaults(&bare, nullptr), APIERR_BADELEMENTTYPE);
    bare.header.type = API_ElemType(API_ObjectID);
    ASSERT_EQ(ACAPI_Element_GetDefaults(&bare, nullptr), NoError);
    ASSERT_EQ(InStep([&] { return ACAPI_Element_Create(&bare, nullptr); }), NoError);
    // With no memo given, the three parameters that the Object defaults add are lost and only the
    // library part's own one is stored.
    EXPECT_EQ(Stored(bare.header.guid)->gdlParameters.GetSize(), 1u);
}

TEST_F(HostSpecSupportTest, CreateRefusesBadRecords)
{
    struct Case {
        const char* what;
        // Breaks one thing in a record that is otherwise valid, so the code returned can only come
        // from that change.
        std::function<void(API_Element&, API_ElementMemo&)> spoil;
        GSErrCode expected;
    };
    // The indices are chosen against SpecProject. It has one library part, so 0 and 9 lie on
    // either side of the valid 1. It has two layers, so 7 does not exist, while 2 does but is
    // locked and gives a code of its own. Its stories are 0 and 1, so 5 is unknown. The last case
    // repeats the first parameter's name.
    const Case cases[] = {
        {"no library part", [](API_Element& e, API_ElementMemo&) { e.object.libInd = 0; }, APIERR_BADINDEX},
        {"unknown library part", [](API_Element& e, API_ElementMemo&) { e.object.libInd = 9; }, APIERR_BADINDEX},
        {"not a type made here", [](API_Element& e, API_ElementMemo&) { e.header.type = API_ElemType(API_ZoneID); },
         APIERR_BADELEMENTTYPE},
        {"unknown layer", [](API_Element& e, API_ElementMemo&) { e.header.layer = 7; }, APIERR_BADINDEX},
        {"locked layer", [](API_Element& e, API_ElementMemo&) { e.header.layer = 2; }, APIERR_LAYER_LOCKED},
        {"unknown story", [](API_Element& e, API_ElementMemo&) { e.header.floorInd = 5; }, APIERR_BADINDEX},
        {"parameter twice", [](API_Element&, API_ElementMemo& m) { m.params.Push(m.params[0]); }, APIERR_BADPARS},
    };
    const USize before = Host::GetProject().elements.GetSize();
    for (const Case& c : cases) {
        API_Element element;
        element.header.type = API_ElemType(API_ObjectID);
        API_ElementMemo memo;
        ASSERT_EQ(ACAPI_Element_GetDefaults(&element, &memo), NoError);
        c.spoil(element, memo);
        EXPECT_EQ(InStep([&] { return ACAPI_Element_Create(&element, &memo); }), c.expected) << c.what;
    }
    // No refused creation may leave an element behind, even though each ran inside an undo step.
    EXPECT_EQ(Host::GetProject().elements.GetSize(), before);
}

TEST_F(HostSpecSupportTest, DeleteIsAllOrNothing)
{
    struct Case {
        const char* what;
        GS::Array<API_Guid> elements;
        GSErrCode expected;
    };
    // In both cases the deletable W-2 comes first, so a host that deleted element by element would
    // lose it before it reached the bad one.
    const Case cases[] = {
        {"unknown element", {Id("W-2"), API_Guid{1, 2}}, APIERR_BADID},
        {"locked element", {Id("W-2"), Id("W-LOCK")}, APIERR_NOTEDITABLE},
    };
    for (const Case& c : cases) EXPECT_EQ(InStep([&] { return ACAPI_Element_Delete(c.elements); }), c.expected) << c.what;
    // Still there after both refusals: the whole list is checked before anything is removed.
    EXPECT_NE(Stored(Id("W-2")), nullptr);
    EXPECT_EQ(ACAPI_Element_Delete({Id("W-2")}), APIERR_NEEDSUNDOSCOPE);

    // Kept in a variable, as it is needed again once the element is gone.
    const API_Guid w1 = Id("W-1");
    ASSERT_EQ(InStep([&] { return ACAPI_Element_Delete({w1, Id("W-3")}); }), NoError);
    EXPECT_EQ(Stored(w1), nullptr);
    // Deleting also clears what pointed to the elements: W-1 was the whole selection and W-3 the
    // only element assigned to a database.
    EXPECT_TRUE(Host::GetProject().selection.IsEmpty());
    EXPECT_TRUE(Host::GetProject().workspace.elementDatabases.IsEmpty());
    // The group stays with W-2 as its one member, although a new group could not be made with
    // fewer than two.
    EXPECT_EQ(Host::GetProject().groups[0].elements, GS::Array<API_Guid>{Id("W-2")});
}

// Groups are kept in the order they are made, and the test counts on it: the fixture's group is 0,
// the plain one 1, the nested one 2, and the two made by the tool 3 and 4. An element may be in
// several of them at once.
TEST_F(HostSpecSupportTest, GroupCallAndToolCommandRecordGroups)
{
    const GS::Array<API_Guid> pair{Id("W-2"), Id("W-3")};
    API_Guid group;
    EXPECT_EQ(ACAPI_ElementGroup_Create(pair, &group), APIERR_NEEDSUNDOSCOPE);
    ASSERT_EQ(InStep([&] { return ACAPI_ElementGroup_Create(pair, &group); }), NoError);
    // The fixture's group of W-1 and W-2, used as the parent of the nested group.
    const API_Guid parent = Host::GetProject().groups[0].guid;
    API_Guid nested;
    ASSERT_EQ(InStep([&] { return ACAPI_ElementGroup_Create(pair, &nested, &parent); }), NoError);
    // The root group of an element is found from the group made last that holds it.
    API_Guid root;
    ASSERT_EQ(ACAPI_ElementGroup_GetRootGroup(Id("W-3"), &root), NoError);
    // W-3 is in the plain and in the nested group. The nested one was made last, and its parent is
    // the fixture's group, which has none above it.
    EXPECT_EQ(root, parent);
    GS::Array<API_Guid> grouped;
    ASSERT_EQ(ACAPI_ElementGroup_GetAllGroupedElems(group, &grouped), NoError);
    EXPECT_EQ(grouped, pair);
    // Grouping by tool always makes a new group, also over a whole existing one.
    const GS::Array<API_Guid> reversed{Id("W-3"), Id("W-2")};
    ASSERT_EQ(InStep([&] { return ACAPI_Element_Tool(reversed, APITool_Group, nullptr); }), NoError);
    // A reference to the project's own list, so the group made below shows up in it without
    // another fetch.
    const GS::Array<Host::Model::ElementGroup>& groups = Host::GetProject().groups;
    ASSERT_EQ(groups.GetSize(), 4u);
    const GS::Array<API_Guid> triple{Id("W-1"), Id("W-2"), Id("W-3")};
    ASSERT_EQ(InStep([&] { return ACAPI_Element_Tool(triple, APITool_Group, nullptr); }), NoError);
    ASSERT_EQ(groups.GetSize(), 5u);
    EXPECT_EQ(groups[1].guid, group);
    EXPECT_EQ(groups[1].elements, pair);
    EXPECT_EQ(groups[2].parent, parent);
    EXPECT_EQ(groups[3].elements, reversed);
    // The new group covers all of the fixture's group but is not linked to it: it has no parent
    // and the old groups stay as they were.
    EXPECT_EQ(groups[4].parent, APINULLGuid);
    EXPECT_EQ(groups[4].elements, triple);
    ASSERT_EQ(ACAPI_ElementGroup_GetRootGroup(Id("W-1"), &root), NoError);
    // W-1 is in groups 0 and 4. The last one counts, and as it has no parent it is its own root.
    EXPECT_EQ(root, groups[4].guid);
    EXPECT_EQ(ACAPI_ElementGroup_GetRootGroup(API_Guid{1, 2}, &root), APIERR_BADID);
    EXPECT_EQ(ACAPI_ElementGroup_GetAllGroupedElems(API_Guid{1, 2}, &grouped), APIERR_BADID);
    EXPECT_EQ(ACAPI_ElementGroup_GetRootGroup(Id("W-1"), nullptr), APIERR_BADPARS);

    struct Case {
        const char* what;
        GS::Array<API_Guid> elements;
        API_Guid parent;
        GSErrCode expected;
    };
    // A group needs at least two different elements, all of them known, and a parent, if one is
    // given, must exist. An APINULLGuid parent counts as none, so the first three cases fail on
    // their elements alone.
    const Case cases[] = {
        {"one element", {Id("W-2")}, APINULLGuid, APIERR_BADPARS},
        {"element twice", {Id("W-2"), Id("W-2")}, APINULLGuid, APIERR_BADPARS},
        {"unknown element", {Id("W-2"), API_Guid{1, 2}}, APINULLGuid, APIERR_BADID},
        {"unknown parent", pair, API_Guid{1, 2}, APIERR_BADID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InStep([&] { return ACAPI_ElementGroup_Create(c.elements, nullptr, &c.parent); }), c.expected)
            << c.what;
    EXPECT_EQ(groups.GetSize(), 5u);
}

// Both ways of grouping can be made to fail separately, so code that falls back from one to the
// other can be tested on each path.
TEST_F(HostSpecSupportTest, GroupCallAndToolCommandFailApart)
{
    const GS::Array<API_Guid> pair{Id("W-2"), Id("W-3")};
    Host::FailHostCall("ACAPI_ElementGroup_Create", APIERR_GENERAL);
    EXPECT_EQ(InStep([&] { return ACAPI_ElementGroup_Create(pair); }), APIERR_GENERAL);
    // Succeeds while the group call is set to fail: the tool command does not go through that
    // call's name.
    EXPECT_EQ(InStep([&] { return ACAPI_Element_Tool(pair, APITool_Group, nullptr); }), NoError);
    // The name carries the tool command after a slash, so that only grouping is refused and the
    // other tool commands are not.
    Host::FailHostCall("ACAPI_Element_Tool/GRUP", APIERR_REFUSEDCMD);
    EXPECT_EQ(InStep([&] { return ACAPI_Element_Tool(pair, APITool_Group, nullptr); }), APIERR_REFUSEDCMD);
    EXPECT_EQ(ACAPI_Element_Tool({}, APITool_SuspendGroups, nullptr), NoError);  // other commands still run
    // The fixture's group and the single one that the tool made; neither refused call added any.
    EXPECT_EQ(Host::GetProject().groups.GetSize(), 2u);
}

// Each call runs twice, once normally and once set to fail, with the same arguments. The requested
// error must come back unchanged, also through the undoable command around the writing calls.
TEST_F(HostSpecSupportTest, EveryCallFailsOnDemandAndIsCounted)
{
    // W-2 is the one that gets deleted; the database question further down uses W-1, which must
    // still exist then.
    const API_Guid wall = Id("W-2");
    API_Element object;
    object.header.type = API_ElemType(API_ObjectID);
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&object, &memo), NoError);
    // The names must match those the host counts and fails by. The order matters as well: the
    // defaults are read into the same record and memo that the creation uses later.
    const std::pair<const char*, std::function<GSErrCode()>> calls[] = {
        {"ACAPI_Element_GetDefaults", [&] { return ACAPI_Element_GetDefaults(&object, &memo); }},
        {"ACAPI_Element_GetClassificationItemsDefault",
         [&] {
             GS::Array<GS::Pair<API_Guid, API_Guid>> items;
             return ACAPI_Element_GetClassificationItemsDefault(object, items);
         }},
        {"ACAPI_Element_GetPropertyDefinitionsOfDefaultElem",
         [&] {
             GS::Array<API_PropertyDefinition> definitions;
             return ACAPI_Element_GetPropertyDefinitionsOfDefaultElem(API_ElemType(API_ObjectID),
                                                                      API_PropertyDefinitionFilter_UserDefined, definitions);
         }},
        {"ACAPI_Favorite_Get",
         [&] {
             API_Favorite favorite;
             favorite.name = "Row";
             return ACAPI_Favorite_Get(&favorite);
         }},
        {"ACAPI_Element_Create", [&] { return InStep([&] { return ACAPI_Element_Create(&object, &memo); }); }},
        {"ACAPI_Element_Delete", [&] { return InStep([&] { return ACAPI_Element_Delete({wall}); }); }},
        {"ACAPI_Database_GetContainingDatabase",
         [&] {
             API_DatabaseInfo info;
             const API_Guid kept = Id("W-1");
             return ACAPI_Database_GetContainingDatabase(&kept, &info);
         }},
    };
    for (const auto& [name, call] : calls) {
        const Int32 counted = Host::GetHostCallCount(name);
        EXPECT_EQ(call(), NoError) << name;
        Host::FailHostCall(name, APIERR_MEMFULL);
        // The forced error comes before the call looks at its arguments: the second deletion names
        // a wall that is already gone, yet returns APIERR_MEMFULL and not APIERR_BADID.
        EXPECT_EQ(call(), APIERR_MEMFULL) << name;
        // A call that was made to fail is counted like one that succeeded.
        EXPECT_EQ(Host::GetHostCallCount(name), counted + 2) << name;
    }
}

TEST_F(HostSpecSupportTest, ParameterScriptsOfCreatedObjectsAreRecordedInOrder)
{
    API_Guid first;
    API_Guid second;
    ASSERT_EQ(InStep([&] {
                  // NoError is zero, so any error ends the step here and is passed on as its
                  // result.
                  if (const GSErrCode err = CreateObject(0, 0, &first)) return err;
                  if (const GSErrCode err = CreateObject(1, 0, &second)) return err;
                  // Run in the reverse order of creation, so the recorded list shows the order of
                  // the runs and not that of the elements.
                  for (const API_Guid& guid : {second, first}) {
                      API_Elem_Head head;
                      head.guid = guid;
                      if (const GSErrCode err = ACAPI_LibraryManagement_RunGDLParScript(&head, 0)) return err;
                  }
                  return NoError;
              }),
              NoError);
    EXPECT_EQ(Host::GetParameterScriptRuns(), (std::vector<API_Guid>{second, first}));
}

// Checks the keys for defaults, favourites and groups in two ways: through the writer and loader,
// and through undo, which must bring back a project equal to the first one.
TEST_F(HostSpecSupportTest, NewKeysRoundTripAndUndoRestoresThem)
{
    const Host::Model::Project loaded = Host::GetProject();
    const std::string written = Host::SaveProjectText();
    for (const char* key : {"\"defaults\"", "\"favorites\"", "\"groups\"", "\"gdlParameters\""})
        EXPECT_NE(written.find(key), std::string::npos) << key;
    // Loaded over the project already there: what is read replaces it and is not added to it, or
    // the comparison would fail.
    LoadText(written);
    EXPECT_TRUE(Host::GetProject() == loaded);
    EXPECT_EQ(Host::SaveProjectText(), written);

    // Two changes in one step, so a single undo has to take back both the new object and the new
    // group.
    ASSERT_EQ(InStep([&] {
                  if (const GSErrCode err = CreateObject(0, 0)) return err;
                  return ACAPI_ElementGroup_Create({Id("W-2"), Id("W-3")});
              }),
              NoError);
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_TRUE(Host::GetProject() == loaded);
}

TEST_F(HostSpecSupportTest, BadKeysAreRefusedWithTheirPath)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // A favourite has no guid, and its name must be unique even across types, here an object and a
    // wall. Defaults go by known type names and take only the keys their type has. The last two
    // cases list valid walls, so the refusal can only come from the group: one member is too few,
    // and the parent is not in the file.
    const Case cases[] = {
        {R"({"favorites": [{"name": "F", "type": "Object", "guid": "x"}]})", "favorites[0]"},
        {R"({"favorites": [{"name": "F", "type": "Object"}, {"name": "F", "type": "Wall"}]})", "given twice"},
        {R"({"defaults": {"Objekt": {}}})", "unknown element type"},
        {R"({"defaults": {"Wall": {"angle": 1}}})", "defaults.Wall"},
        {R"({"elements": [{"type": "Wall", "id": "A"}, {"type": "Wall", "id": "B"}],
             "groups": [{"elements": ["A"]}]})", "two elements"},
        {R"({"elements": [{"type": "Wall", "id": "A"}, {"type": "Wall", "id": "B"}],
             "groups": [{"elements": ["A", "B"], "parent": "00000000-0000-0000-0000-0000000000bb"}]})", "unknown group"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(c.json, "t.json", &error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
