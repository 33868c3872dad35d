// The settings finishing pieces are drawn from, reused elements, their heads and classes, and
// which pieces are drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "API/Attributes.hpp"
#include "API/Classifications.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "roombook/materials/FinishDefaults.hpp"

namespace {

using namespace Roombook;

// Params and From work as a pair: the name of the first memo parameter is a marker that tells
// whether a reader took its memo from the tool, from a Favorite, or left it untouched. The project
// is loaded again for each test, so changes to classifications in one test don't reach the next.
class FinishDefaultsTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        // Tool defaults that differ from a thin finishing element everywhere the readers adjust;
        // layer 2 is hidden and locked.
        Load("finish_defaults.json");
    }

    // A memo whose one parameter tells where it came from.
    static API_ElementMemo Params(const char* from)
    {
        API_ElementMemo memo;
        API_AddParType param;
        param.name = from;
        memo.params.Push(param);
        return memo;
    }
    static GS::UniString From(const API_ElementMemo& memo)
    {
        // An empty memo gives an empty string, so a cleared memo can't be mistaken for one that
        // still says "stale".
        return memo.params.IsEmpty() ? GS::UniString() : memo.params[0].name;
    }
    static API_Guid Item(const char* id)
    {
        for (const auto& entry : Host::GetProject().classificationItems)
            if (entry.value.id == GS::UniString(id)) return entry.key;
        // An unknown id gives a default guid and no failure here; a misspelt id shows up later, in
        // the comparison that uses it.
        return API_Guid();
    }
    // Keeps the item half of each pair in the order the host returns them. The array comparisons
    // in ClassSetReplacesOrAdds therefore depend on that order as well as on the contents.
    static GS::Array<API_Guid> ItemsOf(const API_Guid& element)
    {
        GS::Array<GS::Pair<API_Guid, API_Guid>> pairs;
        EXPECT_EQ(ACAPI_Element_GetClassificationItems(element, pairs), NoError);
        GS::Array<API_Guid> items;
        for (const auto& pair : pairs) items.Push(pair.second);
        return items;
    }
    // Wraps body in an undo step, which the host demands before classification changes. The error
    // code of body comes back as the result, so a test can check it through the wrapper.
    static GSErrCode InStep(const std::function<GSErrCode()>& body) { return ACAPI_CallUndoableCommand("t", body); }
};

// A Favorite counts only when its type is the one asked for: "qlmrk wall" asked for as a wall
// gives "fav wall", while "qlmrk floor" asked for as an object falls back to "tool", just as an
// absent or empty name does.
TEST_F(FinishDefaultsTest, FavoriteOfTheAskedTypeElseToolDefaults)
{
    struct Case {
        const char* name;
        API_ElemTypeID type;
        const char* from;
    };
    const Case cases[] = {
        {"qlmrk floor", API_ObjectID, "tool"},  // a slab asked for as an object
        {"missing", API_ObjectID, "tool"},
        {"", API_BeamID, "tool"},
        {"qlmrk wall", API_WallID, "fav wall"},
    };
    for (const Case& c : cases) {
        API_Element element;
        // The old marker proves that GetDefault replaces the memo. Were the new parameter merely
        // appended, From would read the first entry and still return "stale".
        API_ElementMemo memo = Params("stale");
        ASSERT_TRUE(InStep([&] { return GetDefault(c.name, element, memo, c.type) ? NoError : APIERR_GENERAL; }) ==
                    NoError)
            << c.name;
        EXPECT_EQ(element.header.type.typeID, c.type) << c.name;
        EXPECT_EQ(From(memo), GS::UniString(c.from)) << c.name;
    }
    // Reading leaves the Favorite's hidden and locked layer alone, in a step or not.
    API_Element slab;
    // Called without InStep, unlike the cases above, so the layer check covers a read outside an
    // undo step too.
    ASSERT_TRUE(GetDefault_NoMemo("qlmrk ceil", slab, API_SlabID));
    EXPECT_EQ(slab.header.layer, 2);
    const Host::Model::Layer* layer = Host::Model::FindLayer(Host::GetProject(), 2);
    EXPECT_TRUE(layer->hidden);
    EXPECT_TRUE(layer->locked);
    // Falling back to the tool defaults is a normal outcome: three of the four cases did so and
    // nothing was reported.
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(FinishDefaultsTest, FailedToolDefaultsAreReported)
{
    // The failure stays in force over several calls; both readers below and the window reader
    // further down rely on it.
    Host::FailHostCall("ACAPI_Element_GetDefaults", APIERR_GENERAL);
    API_Element element;
    API_ElementMemo memo;
    EXPECT_FALSE(GetDefault("", element, memo, API_WallID));
    EXPECT_FALSE(GetDefault_NoMemo("", element, API_WallID));
    // The reader without a memo reports under the same "GetDefault:" prefix, so the two failed
    // calls add up to two occurrences.
    EXPECT_EQ(TestHost::Occurrences(Host::GetReportText(), "GetDefault: ACAPI_Element_GetDefaults"), 2u);
    // The window reader says nothing.
    Host::ClearReport();
    // With the earlier messages cleared, an empty report shows that this failure is passed on by
    // the return value alone.
    EXPECT_FALSE(Window_GetDefault("qlmrk window", element, memo));
    EXPECT_EQ(Host::GetReportText(), "");
}

// What switches the adjustment on is the empty name, not the lack of a Favorite. With "" the wall
// gets thickness 0.001; with "missing" it also comes from the tool defaults but keeps their 0.3.
TEST_F(FinishDefaultsTest, ThinFinishingSettingsWithoutAFavoriteName)
{
    API_Element wall;
    ASSERT_TRUE(Wall_GetDefault("", TypeOtd_WallMain, wall));
    EXPECT_EQ(wall.wall.zoneRel, 2);
    EXPECT_EQ(wall.wall.referenceLineLocation, 2);
    EXPECT_EQ(wall.wall.thickness, 0.001);
    EXPECT_FALSE(wall.wall.flipped);
    EXPECT_EQ(wall.wall.modelElemStructureType, API_BasicStructure);

    // A name keeps the settings, a boundary wall becoming an area reduction; so do the tool
    // defaults a missing Favorite falls back on.
    ASSERT_TRUE(Wall_GetDefault("qlmrk wall", TypeOtd_WallMain, wall));
    EXPECT_EQ(wall.wall.zoneRel, 2);
    EXPECT_EQ(wall.wall.thickness, 0.02);
    ASSERT_TRUE(Wall_GetDefault("missing", TypeOtd_WallMain, wall));
    EXPECT_EQ(wall.wall.zoneRel, 1);
    EXPECT_EQ(wall.wall.thickness, 0.3);
    // Together with the thickness of 0.3 this shows what the tool's wall looks like unadjusted,
    // and so that the empty name had changed both values above.
    EXPECT_TRUE(wall.wall.flipped);

    API_Element slab;
    ASSERT_TRUE(Slab_GetDefault("", TypeOtd_Floor, slab));
    EXPECT_EQ(slab.slab.showOnStories, 1);
    EXPECT_EQ(slab.slab.referencePlaneLocation, 0);
    EXPECT_EQ(slab.slab.modelElemStructureType, API_BasicStructure);
    ASSERT_TRUE(Slab_GetDefault("missing", TypeOtd_Floor, slab));
    // The same rule for slabs: the reference plane is 0 for the empty name, but stays at the
    // tool's 3 for a name that isn't found.
    EXPECT_EQ(slab.slab.referencePlaneLocation, 3);

    API_Element object;
    API_ElementMemo memo;
    ASSERT_TRUE(Object_GetDefault("", TypeOtd_Skirting, object, memo));
    EXPECT_FALSE(object.object.reflected);
    EXPECT_FALSE(object.object.fixedAngle);
    EXPECT_EQ(object.object.displayKind, 257);
    EXPECT_EQ(object.object.displayDetail, 1);
    // The adjustments touch the element's own fields; the parameters still come from the tool.
    EXPECT_EQ(From(memo), GS::UniString("tool"));
    ASSERT_TRUE(Object_GetDefault("missing", TypeOtd_Skirting, object, memo));
    EXPECT_TRUE(object.object.reflected);
}

// The exception hangs on the name and the piece type together. The strip name with TypeOtd_Floor
// must find a beam Favorite or the call fails; another name, or the same name with another type,
// follows the ordinary rules.
TEST_F(FinishDefaultsTest, FloorEdgeStripTakesOnlyItsBeamFavorite)
{
    API_Element beam;
    API_ElementMemo memo;
    // Missing: no defaults at all for the strip, while other floor beams take the tool's.
    EXPECT_FALSE(Beam_GetDefault("qlmrk floor edge strip", TypeOtd_Floor, beam, memo));
    // The memo was new, so this shows that the refused call put no tool parameters into it.
    EXPECT_TRUE(memo.params.IsEmpty());
    ASSERT_TRUE(Beam_GetDefault("qlmrk floor", TypeOtd_Floor, beam, memo));
    EXPECT_EQ(From(memo), GS::UniString("tool"));
    // Not a beam: still none. A window Favorite that holds no window gives the tool's.
    Load("finish_defaults_strip_object.json");
    EXPECT_FALSE(Beam_GetDefault("qlmrk floor edge strip", TypeOtd_Floor, beam, memo));
    API_Element window;
    // In contrast to the strip, a Favorite of the wrong type is passed over here and the tool's
    // window is used, so the header type must still be a window.
    ASSERT_TRUE(Window_GetDefault("qlmrk window", window, memo));
    EXPECT_EQ(window.header.type.typeID, API_WindowID);
    EXPECT_EQ(From(memo), GS::UniString("tool"));

    Load("finish_defaults_strip_beam.json");
    ASSERT_TRUE(Beam_GetDefault("qlmrk floor edge strip", TypeOtd_Floor, beam, memo));
    EXPECT_EQ(From(memo), GS::UniString("fav beam"));
    // As a skirting the same Favorite is an ordinary beam Favorite.
    ASSERT_TRUE(Beam_GetDefault("qlmrk floor edge strip", TypeOtd_Skirting, beam, memo));
    EXPECT_EQ(From(memo), GS::UniString("fav beam"));
    ASSERT_TRUE(Window_GetDefault("qlmrk window", window, memo));
    EXPECT_EQ(From(memo), GS::UniString("fav window"));
}

TEST_F(FinishDefaultsTest, ExistingElementWithItsMemo)
{
    API_Element element;
    API_ElementMemo memo;
    ASSERT_TRUE(GetExsist(Id("B"), element, memo));
    EXPECT_EQ(element.header.type.typeID, API_BeamID);
    // One segment goes with two cuts, one at each end, and one scheme. All three counts are
    // checked because the memo must hold the complete segment description of the beam.
    EXPECT_EQ(memo.beamSegments.GetSize(), 1u);
    EXPECT_EQ(memo.assemblySegmentCuts.GetSize(), 2u);
    EXPECT_EQ(memo.assemblySegmentSchemes.GetSize(), 1u);
    EXPECT_EQ(Host::GetReportText(), "");

    const API_Guid unknown = APIGuidFromString("00000000-0000-0000-0000-00000000beef");
    EXPECT_FALSE(GetExsist(unknown, element, memo));
    // This text is also the beginning of the memo message checked further down. It is unambiguous
    // here because the report was empty before and the memo failure is injected afterwards.
    EXPECT_NE(Host::GetReportText().find("GetExsist: ACAPI_Element_Get"), std::string::npos);
    // The memo still held the segments of "B" from the successful read, so an empty one proves
    // that a failed read clears it and doesn't leave another element's data behind.
    EXPECT_TRUE(memo.beamSegments.IsEmpty());
    // The element itself can still be read, so this reaches the second host call of GetExsist.
    Host::FailHostCall("ACAPI_Element_GetMemo", APIERR_GENERAL);
    EXPECT_FALSE(GetExsist(Id("B"), element, memo));
    EXPECT_NE(Host::GetReportText().find("GetExsist: ACAPI_Element_GetMemo"), std::string::npos);
}

// ElementHead_Update puts the wanted story and layer into the record, marks in the mask the fields
// that differ, and returns whether it marked any.
TEST_F(FinishDefaultsTest, HeadUpdateMarksWhatDiffers)
{
    API_Element stored;
    stored.header.guid = Id("W-NEW");
    ASSERT_EQ(ACAPI_Element_Get(&stored), NoError);
    // Story and layer are set in the record alone, giving the cases a fixed starting point of 0
    // and 1. The renovation status stays as the host returned it, which the cases with status 0
    // need.
    stored.header.floorInd = 0;
    stored.header.layer = 1;
    struct Case {
        const char* what;
        short story;
        API_AttributeIndex layer;
        Int32 status;
        // Alters the record just before the call. The cases with status 0 use it to make the
        // record differ from the stored element.
        std::function<void(API_Element&)> before;
        GS::Array<GS::UniString> marked;
    };
    const auto none = [](API_Element&) {};
    const Case cases[] = {
        {"same", 0, 1, API_NewStatus, none, {}},
        {"story and layer", 1, 2, API_NewStatus, none, {"API_Elem_Head.floorInd", "API_Elem_Head.layer"}},
        {"other status", 0, 1, API_DemolishedStatus, none, {"API_Elem_Head.renovationStatus"}},
        // 0: the host compares the record with the stored element.
        {"0, record as stored", 0, 1, 0, none, {}},
        {"0, record changed", 0, 1, 0, [](API_Element& e) { e.header.renovationStatus = API_ExistingStatus; },
         {"API_Elem_Head.renovationStatus"}},
        {"0, no element", 0, 1, 0, [](API_Element& e) { e.header.guid = APINULLGuid; },
         {"API_Elem_Head.renovationStatus"}},
        {"0, undefined", 0, 1, 0, [](API_Element& e) { e.header.renovationStatus = API_UndefinedStatus; },
         {"API_Elem_Head.renovationStatus"}},
    };
    for (const Case& c : cases) {
        API_Element element = stored;
        c.before(element);
        API_ElementMask mask;
        EXPECT_EQ(ElementHead_Update(element, mask, c.story, c.layer, c.status), !c.marked.IsEmpty()) << c.what;
        // The equal count and the membership checks below together rule out a missing mark as well
        // as an extra one, without depending on their order.
        EXPECT_EQ(mask.fields.GetSize(), c.marked.GetSize()) << c.what;
        for (const GS::UniString& field : c.marked) EXPECT_TRUE(mask.fields.Contains(field)) << c.what;
        EXPECT_EQ(element.header.floorInd, c.story) << c.what;
        EXPECT_EQ(element.header.layer, c.layer) << c.what;
    }
    // The identifier queries failing: any stored status other than 0 counts as different.
    Host::FailHostCall("ACAPI_Renovation_GetIdOfElement", APIERR_GENERAL);
    API_ElementMask mask;
    // The same input as "0, record as stored", which returned false. Story and layer match, so the
    // true result can come only from the status that could not be compared.
    API_Element element = stored;
    EXPECT_TRUE(ElementHead_Update(element, mask, 0, 1, 0));
}

TEST_F(FinishDefaultsTest, ClassSetReplacesOrAdds)
{
    const API_Guid wall = Id("W");
    // Adding only: the other system's item stays; the item's own system holds one item.
    ASSERT_EQ(InStep([&] { return Class_Set(wall, Item("Fin"), false); }), NoError);
    EXPECT_EQ(ItemsOf(wall), (GS::Array<API_Guid>{Item("Fin"), Item("T-1")}));
    // Replacing an element that already carries the item: the others go, nothing is added.
    ASSERT_EQ(InStep([&] { return Class_Set(wall, Item("Fin"), true); }), NoError);
    EXPECT_EQ(ItemsOf(wall), GS::Array<API_Guid>{Item("Fin")});
    ASSERT_EQ(InStep([&] { return Class_Set(Id("W-NEW"), Item("Base"), true); }), NoError);
    EXPECT_EQ(ItemsOf(Id("W-NEW")), GS::Array<API_Guid>{Item("Base")});
    // A null element is accepted as nothing to do: the call succeeds even outside an undo step,
    // and leaves the report empty.
    EXPECT_EQ(Class_Set(APINULLGuid, Item("Fin"), true), NoError);
    EXPECT_EQ(Host::GetReportText(), "");

    const API_Guid unknown = APIGuidFromString("00000000-0000-0000-0000-00000000beef");
    EXPECT_EQ(InStep([&] { return Class_Set(unknown, Item("Fin"), true); }), APIERR_BADID);
    EXPECT_NE(Host::GetReportText().find("Class_Set: ACAPI_Element_GetClassificationItems"), std::string::npos);
    // Outside a step the first removal fails and is returned.
    EXPECT_EQ(Class_Set(wall, Item("Base"), true), APIERR_NEEDSUNDOSCOPE);
    // The message names the removal, not the adding: the wall carries "Fin" and is to get "Base",
    // so the old item is taken off first.
    EXPECT_NE(Host::GetReportText().find("Class_Set: ACAPI_Element_RemoveClassificationItem"), std::string::npos);
}

TEST_F(FinishDefaultsTest, SegmentValidity)
{
    // A NaN makes ordered comparisons false, so a plain test for a length below the minimum would
    // let it through, and an infinite value would pass as well. Hence a case for each.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void(OtdWall&)> set;
        bool heightRequired;
        bool valid;
    };
    // The cases fix the limits: a length of 0.00009 is refused and 0.0001 accepted. A height of
    // exactly 0 passes when no height is required, yet 0.00005 is refused even then. Ends at
    // different z are allowed.
    const Case cases[] = {
        {"plain", [](OtdWall&) {}, true, true},
        {"nan point", [&](OtdWall& w) { w.y1 = nan; }, false, false},
        {"infinite height", [&](OtdWall& w) { w.height = inf; }, false, false},
        {"short", [](OtdWall& w) { w.x1 = 0.00009; }, false, false},
        {"long enough", [](OtdWall& w) { w.x1 = 0.0001; }, false, true},
        {"zero height allowed", [](OtdWall& w) { w.height = 0.0; }, false, true},
        {"zero height required", [](OtdWall& w) { w.height = 0.0; }, true, false},
        {"tiny height", [](OtdWall& w) { w.height = 0.00005; }, false, false},
        {"sloped", [](OtdWall& w) { w.z1 = 1.0; }, true, true},
    };
    for (const Case& c : cases) {
        // The starting segment is 2.0 long and 1.0 high, so each case fails or passes because of
        // the single value it changes.
        OtdWall wall;
        wall.x1 = 2.0;
        wall.height = 1.0;
        c.set(wall);
        EXPECT_EQ(OtdPiece_IsSegmentValid(wall, c.heightRequired), c.valid) << c.what;
    }
    OtdBeam beam;
    beam.x1 = 1.0;
    EXPECT_TRUE(OtdPiece_IsSegmentValid(beam, false));
    // The beam's height was left at its default, which doesn't count as a height when one is
    // required.
    EXPECT_FALSE(OtdPiece_IsSegmentValid(beam, true));
}

TEST_F(FinishDefaultsTest, DrawablePiecesFollowTheRoomSwitches)
{
    struct Case {
        TypeOtd type;
        // A pointer to the room's flag, so that one loop can turn off a different switch for each
        // piece type.
        bool OtdRoom::*switchOff;
    };
    const Case cases[] = {
        {TypeOtd_WallMain, &OtdRoom::createWall},   {TypeOtd_WallDown, &OtdRoom::createWall},
        {TypeOtd_RevealUp, &OtdRoom::createReveal}, {TypeOtd_Column, &OtdRoom::createColumn},
        {TypeOtd_Floor, &OtdRoom::createFloor},     {TypeOtd_Ceil, &OtdRoom::createCeil},
    };
    for (const Case& c : cases) {
        OtdRoom room;
        OtdWall wall;
        OtdSlab slab;
        // Both pieces get the same type, even one unusual for their kind, because the two checks
        // treat types differently: the wall check obeys all five switches, the slab check just
        // those for floor and ceiling.
        wall.draw.typeOtd = slab.draw.typeOtd = c.type;
        EXPECT_TRUE(OtdRoom_IsWallPieceDrawable(room, wall)) << c.type;
        room.*c.switchOff = false;
        EXPECT_FALSE(OtdRoom_IsWallPieceDrawable(room, wall)) << c.type;
        const bool slabSwitch = c.type == TypeOtd_Floor || c.type == TypeOtd_Ceil;
        // With createWall off, a slab of TypeOtd_WallMain stays drawable; with createFloor off,
        // one of TypeOtd_Floor does not.
        EXPECT_EQ(OtdRoom_IsSlabPieceDrawable(room, slab), !slabSwitch) << c.type;
    }
    // Other kinds follow no switch; every piece needs the room and its own flags.
    OtdRoom room;
    room.createWall = room.createReveal = room.createColumn = room.createFloor = room.createCeil = false;
    OtdWall wall;
    wall.draw.typeOtd = TypeOtd_Skirting;
    OtdSlab slab;
    slab.draw.typeOtd = TypeOtd_Skirting;
    EXPECT_TRUE(OtdRoom_IsWallPieceDrawable(room, wall));
    EXPECT_TRUE(OtdRoom_IsSlabPieceDrawable(room, slab));
    // The first two entries turn off a flag of the room, the last one a flag of the pieces. The
    // loop applies them to copies, so just one condition is missing at a time.
    const std::function<void(OtdRoom&, OtdWall&, OtdSlab&)> offs[] = {
        [](OtdRoom& r, OtdWall&, OtdSlab&) { r.createElements = false; },
        [](OtdRoom& r, OtdWall&, OtdSlab&) { r.collected = false; },
        [](OtdRoom&, OtdWall& w, OtdSlab& s) { w.enabled = s.enabled = false; },
    };
    for (const auto& off : offs) {
        OtdRoom r = room;
        OtdWall w = wall;
        OtdSlab s = slab;
        off(r, w, s);
        EXPECT_FALSE(OtdRoom_IsWallPieceDrawable(r, w));
        EXPECT_FALSE(OtdRoom_IsSlabPieceDrawable(r, s));
    }
    // The piece is still enabled here, so validity counts as a separate condition.
    wall.valid = false;
    EXPECT_FALSE(OtdRoom_IsWallPieceDrawable(room, wall));
}

}  // namespace
