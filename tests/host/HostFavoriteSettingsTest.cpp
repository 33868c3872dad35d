// Favourites and tool defaults given whole (record and memo), favourites made by the add-on,
// taking classification items off elements, renovation identifiers and beam segment schemes.
#include <gtest/gtest.h>

#include <functional>

#include "API/Classifications.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Favorites.hpp"
#include "API/Renovation.hpp"
#include "API/Undo.hpp"
#include "HostSettings.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"

namespace {

// Layers are numbered from 1 in the order listed, so "Other" reads back as layer 2 in the tests.
// Wall W carries items of two systems, B has two segments and B-0 has none; the tests below count
// on these differences.
const char* const SettingsProject = R"({
  "layers": [{"name": "Finish"}, {"name": "Other"}],
  "classifications": [{"name": "Sys", "items": [{"id": "Fin"}, {"id": "Base"}]},
                      {"name": "Two", "items": [{"id": "T-1"}]}],
  "elements": [
    {"type": "Wall", "id": "W", "classification": {"Sys": "Base", "Two": "T-1"}},
    {"type": "Wall", "id": "W-NEW", "renovation": "new"},
    {"type": "Beam", "id": "B"},
    {"type": "BeamSegment", "id": "BS-1", "owner": "B"},
    {"type": "BeamSegment", "id": "BS-2", "owner": "B"},
    {"type": "Beam", "id": "B-0"}
  ],
  "defaults": {"Wall": {"layer": "Other"}},
  "favorites": [{"name": "From file", "type": "Wall", "layer": "Other"}]
})";

// The code returned by the write comes back as the result of the step, so a test can compare it
// directly with the expected error.
GSErrCode InStep(const std::function<GSErrCode()>& write) { return ACAPI_CallUndoableCommand("test", write); }

class HostFavoriteSettingsTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        TestHost::HostTest::SetUp();
        LoadText(SettingsProject);
    }

    // Items are searched by id alone and the first match wins, so the ids in SettingsProject must
    // differ across systems too. A miss is recorded as a failure and a default identifier is
    // returned, because the fatal gtest assertions cannot be used in a function that returns a
    // value.
    static API_Guid Item(const char* id)
    {
        for (const auto& entry : Host::GetProject().classificationItems)
            if (entry.value.id == GS::UniString(id)) return entry.key;
        ADD_FAILURE() << id;
        return API_Guid();
    }
    // The calls take classifications as pairs with the system first and the item second; this
    // finds the first half from the second. The item must exist in the project.
    static API_Guid SystemOf(const API_Guid& item) { return Host::GetProject().classificationItems[item].system; }

    // A beam of one segment 0.1 wide, its two cuts and one scheme over the whole length.
    static void FinishBeam(API_Element& element, API_ElementMemo& memo)
    {
        // Both outputs are reset first, so nothing from an earlier use is left in them.
        element = API_Element();
        element.header.type = API_ElemType(API_BeamID);
        element.header.layer = 1;
        // This count has to agree with the number of segments pushed to the memo below.
        element.beam.nSegments = 1;
        element.beam.anchorPoint = 4;
        memo = API_ElementMemo();
        API_BeamSegmentType segment;
        segment.assemblySegmentData.nominalWidth = 0.1;
        memo.beamSegments.Push(segment);
        memo.assemblySegmentCuts.Push(API_AssemblySegmentCutData());
        // One segment has two ends and so two cuts. The angle of 0.5 on the second tells it from
        // the default first one, so a test can see that the order is kept.
        memo.assemblySegmentCuts.Push(API_AssemblySegmentCutData{0, 0.5});
        // A default scheme is enough: its length type is the proportional one, as the read-back
        // test expects.
        memo.assemblySegmentSchemes.Push(API_AssemblySegmentSchemeData());
    }

    // A favourite is identified by its name, so the result serves both as the start of a new one
    // and as the request for reading an existing one.
    static API_Favorite Named(const char* name)
    {
        API_Favorite favorite;
        favorite.name = name;
        return favorite;
    }
};

TEST_F(HostFavoriteSettingsTest, CreatedFavoriteReadsBackWholeWithFolderAndItems)
{
    API_Favorite made = Named("qlmrk skirting");
    // emplace() engages the optional memo and returns a reference to it, so FinishBeam fills the
    // favourite's own memo in place.
    FinishBeam(made.element, made.memo.emplace());
    made.classifications = GS::Array<GS::Pair<API_Guid, API_Guid>>{{SystemOf(Item("Fin")), Item("Fin")}};
    made.folder = GS::Array<GS::UniString>{"F"};
    // Allowed outside an undoable command, and leaves no step.
    ASSERT_EQ(ACAPI_Favorite_Create(made), NoError);
    EXPECT_TRUE(Host::GetUndoSteps().empty());

    API_Favorite read = Named("qlmrk skirting");
    // The optional parts are engaged before the call, so that there is a memo, a classification
    // list and a folder for it to fill.
    read.memo.emplace();
    read.classifications.emplace();
    read.folder.emplace();
    ASSERT_EQ(ACAPI_Favorite_Get(&read), NoError);
    EXPECT_EQ(read.element.header.type.typeID, API_BeamID);
    EXPECT_EQ(read.element.beam.anchorPoint, 4);
    // The sizes are asserted before the elements are read, since a short list would make the
    // indexing below invalid.
    ASSERT_EQ(read.memo->beamSegments.GetSize(), 1u);
    EXPECT_EQ(read.memo->beamSegments[0].assemblySegmentData.nominalWidth, 0.1);
    ASSERT_EQ(read.memo->assemblySegmentCuts.GetSize(), 2u);
    EXPECT_EQ(read.memo->assemblySegmentCuts[1].customAngle, 0.5);
    ASSERT_EQ(read.memo->assemblySegmentSchemes.GetSize(), 1u);
    EXPECT_EQ(read.memo->assemblySegmentSchemes[0].lengthType, APIAssemblySegment_Proportional);
    EXPECT_EQ(*read.folder, GS::Array<GS::UniString>{"F"});
    ASSERT_EQ(read.classifications->GetSize(), 1u);
    EXPECT_EQ((*read.classifications)[0].second, Item("Fin"));

    // Listed with its type.
    short count = 0;
    GS::Array<GS::UniString> names;
    ASSERT_EQ(ACAPI_Favorite_GetNum(API_ElemType(API_BeamID), &count, &names), NoError);
    // "From file" is a wall and therefore does not appear in the list for beams.
    EXPECT_EQ(names, GS::Array<GS::UniString>{"qlmrk skirting"});

    // A favourite from the file still reads from its settings, at the top.
    API_Favorite fromFile = Named("From file");
    fromFile.folder.emplace();
    ASSERT_EQ(ACAPI_Favorite_Get(&fromFile), NoError);
    EXPECT_EQ(fromFile.element.header.layer, 2);
    EXPECT_TRUE(fromFile.folder->IsEmpty());
}

TEST_F(HostFavoriteSettingsTest, CreationRefusals)
{
    // Each row spoils one thing in a favourite that would otherwise be accepted, so the code
    // returned can be put down to that one change.
    struct Case {
        const char* what;
        std::function<void(API_Favorite&)> spoil;
        GSErrCode expected;
    };
    const Case cases[] = {
        {"empty name", [](API_Favorite& f) { f.name = ""; }, APIERR_BADPARS},
        {"name taken", [](API_Favorite& f) { f.name = "From file"; }, APIERR_BADNAME},
        {"two folder levels", [](API_Favorite& f) { f.folder = GS::Array<GS::UniString>{"A", "B"}; }, APIERR_BADPARS},
        {"empty folder name", [](API_Favorite& f) { f.folder = GS::Array<GS::UniString>{""}; }, APIERR_BADPARS},
        {"unnamed type", [](API_Favorite& f) { f.element.header.type = API_ElemType(API_ZombieElemID); },
         APIERR_BADELEMENTTYPE},
        {"item of another system",
         [](API_Favorite& f) {
             // "Fin" belongs to "Sys" but is paired with the system of "T-1", which is "Two". Both
             // identifiers exist, and the pair is still refused.
             f.classifications = GS::Array<GS::Pair<API_Guid, API_Guid>>{{SystemOf(Item("T-1")), Item("Fin")}};
         },
         APIERR_BADID},
    };
    for (const Case& c : cases) {
        // The favourite is built anew for each row, so a spoiled field does not carry over to the
        // next.
        API_Favorite favorite = Named("new");
        favorite.element.header.type = API_ElemType(API_WallID);
        c.spoil(favorite);
        EXPECT_EQ(ACAPI_Favorite_Create(favorite), c.expected) << c.what;
    }
    // The one favourite left is the one from the project text, so no refused creation has stored
    // anything.
    EXPECT_EQ(Host::GetProject().favorites.GetSize(), 1u);
    // An empty folder path is the top.
    API_Favorite top = Named("top");
    top.element.header.type = API_ElemType(API_SlabID);
    // An engaged but empty path is accepted, unlike the path above that holds one empty name.
    top.folder = GS::Array<GS::UniString>{};
    EXPECT_EQ(ACAPI_Favorite_Create(top), NoError);
}

TEST_F(HostFavoriteSettingsTest, CreationInsideAStepIsUndoneWithIt)
{
    API_Favorite favorite = Named("qlmrk wall");
    favorite.element.header.type = API_ElemType(API_WallID);
    ASSERT_EQ(InStep([&] { return ACAPI_Favorite_Create(favorite); }), NoError);
    // Created inside a command, the favourite belongs to that command's step; the creation outside
    // a command in the earlier test left no step at all.
    ASSERT_EQ(Host::GetUndoSteps().size(), 1u);
    ASSERT_TRUE(Host::UndoLastStep());
    API_Favorite read = Named("qlmrk wall");
    // After the undo the name is unknown again, which reading reports as APIERR_BADNAME.
    EXPECT_EQ(ACAPI_Favorite_Get(&read), APIERR_BADNAME);

    // A step that fails takes it back too.
    EXPECT_EQ(InStep([&] {
                  // The result of the creation is passed over on purpose: it is the error returned
                  // by the command's body that makes the whole step roll back.
                  ACAPI_Favorite_Create(favorite);
                  return APIERR_GENERAL;
              }),
              APIERR_GENERAL);
    EXPECT_EQ(ACAPI_Favorite_Get(&read), APIERR_BADNAME);
}

TEST_F(HostFavoriteSettingsTest, WholeDefaultsOfEachTypeReadBackWithTheirMemo)
{
    // The two functions of a row belong together: set writes the fields of one type's record and
    // check looks for the same values after the round trip. A new type needs both.
    struct Case {
        API_ElemTypeID type;
        std::function<void(API_Element&)> set;
        std::function<bool(const API_Element&)> check;
    };
    const Case cases[] = {
        {API_WallID, [](API_Element& e) { e.wall.zoneRel = 2; e.wall.referenceLineLocation = 2; },
         [](const API_Element& e) { return e.wall.zoneRel == 2 && e.wall.referenceLineLocation == 2; }},
        {API_SlabID, [](API_Element& e) { e.slab.referencePlaneLocation = 3; e.slab.thickness = 0.02; },
         [](const API_Element& e) { return e.slab.referencePlaneLocation == 3 && e.slab.thickness == 0.02; }},
        {API_WindowID, [](API_Element& e) { e.window.width = 0.9; },
         [](const API_Element& e) { return e.window.width == 0.9; }},
        {API_ObjectID, [](API_Element& e) { e.object.displayKind = 257; },
         [](const API_Element& e) { return e.object.displayKind == 257; }},
        {API_RoofID, [](API_Element& e) { e.roof.thickness = 0.3; },
         [](const API_Element& e) { return e.roof.thickness == 0.3; }},
    };
    for (const Case& c : cases) {
        API_Element element;
        element.header.type = API_ElemType(c.type);
        element.header.layer = 2;
        c.set(element);
        API_ElementMemo memo;
        // One named parameter is enough to show that the memo is stored and returned together with
        // the record.
        API_AddParType param;
        param.name = "A";
        memo.params.Push(param);
        Host::SetDefaultsRecord(element, memo);

        API_Element read;
        // The type in the header is what selects the defaults to read, so it must be set before
        // the call.
        read.header.type = API_ElemType(c.type);
        API_ElementMemo readMemo;
        ASSERT_EQ(ACAPI_Element_GetDefaults(&read, &readMemo), NoError) << c.type;
        EXPECT_TRUE(c.check(read)) << c.type;
        EXPECT_EQ(read.header.layer, 2) << c.type;
        ASSERT_EQ(readMemo.params.GetSize(), 1u) << c.type;
        EXPECT_EQ(readMemo.params[0].name, GS::UniString("A"));
    }
    // A beam's segments, cuts and scheme; a variation reads its type's generic record.
    API_Element beam;
    API_ElementMemo beamMemo;
    FinishBeam(beam, beamMemo);
    Host::SetDefaultsRecord(beam, beamMemo);
    API_Element read;
    // The record was stored without a variation, but is found for a request that has one. The
    // variation asked for stays in the header, as checked below.
    read.header.type = API_ElemType(API_BeamID, 0x41424344);
    API_ElementMemo readMemo;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&read, &readMemo), NoError);
    EXPECT_EQ(read.header.type.variationID, 0x41424344u);
    EXPECT_EQ(readMemo.beamSegments.GetSize(), 1u);
    EXPECT_EQ(readMemo.assemblySegmentCuts.GetSize(), 2u);
    EXPECT_EQ(readMemo.assemblySegmentSchemes.GetSize(), 1u);
    // Set again, the record is replaced.
    beam.beam.anchorPoint = 7;
    Host::SetDefaultsRecord(beam, beamMemo);
    // The memo may be left out when the record alone is wanted.
    ASSERT_EQ(ACAPI_Element_GetDefaults(&read, nullptr), NoError);
    EXPECT_EQ(read.beam.anchorPoint, 7);
}

TEST_F(HostFavoriteSettingsTest, FavoriteRecordSetByControlReplacesTheNamedOne)
{
    API_Element slab;
    slab.header.type = API_ElemType(API_SlabID);
    slab.slab.thickness = 0.05;
    const GS::Array<GS::Pair<API_Guid, API_Guid>> items{{SystemOf(Item("Fin")), Item("Fin")}};
    // The name decides which favourite is replaced, not the type: the stored wall becomes a slab,
    // gains an item and a folder, and the number of favourites stays at 1.
    Host::SetFavoriteRecord("From file", slab, API_ElementMemo(), items, "F");
    ASSERT_EQ(Host::GetProject().favorites.GetSize(), 1u);
    API_Favorite read = Named("From file");
    read.classifications.emplace();
    read.folder.emplace();
    ASSERT_EQ(ACAPI_Favorite_Get(&read), NoError);
    EXPECT_EQ(read.element.header.type.typeID, API_SlabID);
    EXPECT_EQ(read.element.slab.thickness, 0.05);
    EXPECT_EQ(read.classifications->GetSize(), 1u);
    EXPECT_EQ(*read.folder, GS::Array<GS::UniString>{"F"});
}

TEST_F(HostFavoriteSettingsTest, RemovingAClassificationItem)
{
    const API_Guid wall = Id("W");
    // A write: refused outside an undoable command.
    EXPECT_EQ(ACAPI_Element_RemoveClassificationItem(wall, Item("Base")), APIERR_NEEDSUNDOSCOPE);
    // "Fin" is a known item, but the wall carries "Base" and "T-1", so there is nothing to remove.
    // The beam in the next check carries no items at all and gives the same code.
    EXPECT_EQ(InStep([&] { return ACAPI_Element_RemoveClassificationItem(wall, Item("Fin")); }), APIERR_BADID);
    EXPECT_EQ(InStep([&] { return ACAPI_Element_RemoveClassificationItem(Id("B"), Item("Base")); }), APIERR_BADID);
    ASSERT_EQ(InStep([&] { return ACAPI_Element_RemoveClassificationItem(wall, Item("Base")); }), NoError);
    GS::Array<GS::Pair<API_Guid, API_Guid>> items;
    ASSERT_EQ(ACAPI_Element_GetClassificationItems(wall, items), NoError);
    // One of the wall's two items is gone and the item of the other system remains, so a removal
    // does not clear the whole list.
    ASSERT_EQ(items.GetSize(), 1u);
    EXPECT_EQ(items[0].second, Item("T-1"));
}

TEST_F(HostFavoriteSettingsTest, RenovationIdentifiersOfRecordAndElement)
{
    API_Element element;
    // The identifier is the input of the read; the rest of the record, including the renovation
    // status, is filled in by it.
    element.header.guid = Id("W-NEW");
    ASSERT_EQ(ACAPI_Element_Get(&element), NoError);
    const API_RenovationIdQuery query;
    API_Guid ofRecord, ofElement, ofOther;
    ASSERT_EQ(ACAPI_Renovation_GetIdOfRecord(&element, &query, &ofRecord), NoError);
    ASSERT_EQ(ACAPI_Renovation_GetIdOfElement(&element.header.guid, &query, &ofElement), NoError);
    // Two null identifiers would also be equal, so this check is needed to give the comparison
    // below a meaning.
    EXPECT_NE(ofRecord, APINULLGuid);
    EXPECT_EQ(ofRecord, ofElement);
    const API_Guid other = Id("W");
    ASSERT_EQ(ACAPI_Renovation_GetIdOfElement(&other, &query, &ofOther), NoError);
    // W has no renovation entry in the project and must differ from W-NEW, which is marked as new.
    EXPECT_NE(ofOther, ofElement);
    // The record's own status counts, not the stored one.
    element.header.renovationStatus = API_ExistingStatus;
    ASSERT_EQ(ACAPI_Renovation_GetIdOfRecord(&element, &query, &ofRecord), NoError);
    // The status was changed in the local record alone. The result now equals that of W, which
    // shows that an element without a renovation entry counts as existing.
    EXPECT_EQ(ofRecord, ofOther);
    element.header.renovationStatus = API_UndefinedStatus;
    ASSERT_EQ(ACAPI_Renovation_GetIdOfRecord(&element, &query, &ofRecord), NoError);
    // An undefined status is not an error: the call succeeds and overwrites the earlier identifier
    // with the null one.
    EXPECT_EQ(ofRecord, APINULLGuid);

    const API_Guid unknown = APIGuidFromString("00000000-0000-0000-0000-00000000beef");
    EXPECT_EQ(ACAPI_Renovation_GetIdOfElement(&unknown, &query, &ofElement), APIERR_BADID);
    API_RenovationIdQuery bad;
    // The cast makes a kind that the call does not accept. The same record was accepted just above
    // with the default query, so the error comes from the query.
    bad.kind = static_cast<API_RenovationIdKind>(2);
    EXPECT_EQ(ACAPI_Renovation_GetIdOfRecord(&element, &bad, &ofRecord), APIERR_BADPARS);
}

TEST_F(HostFavoriteSettingsTest, ModelBeamsShareTheirLengthEquallyAmongSegments)
{
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("B"), &memo, APIMemoMask_AssemblySegmentScheme), NoError);
    // B owns two segments, so there are two schemes and each takes 1 / 2 = 0.5 of the length.
    ASSERT_EQ(memo.assemblySegmentSchemes.GetSize(), 2u);
    for (const API_AssemblySegmentSchemeData& scheme : memo.assemblySegmentSchemes) {
        EXPECT_EQ(scheme.lengthType, APIAssemblySegment_Proportional);
        EXPECT_DOUBLE_EQ(scheme.lengthProportion, 0.5);
    }
    EXPECT_TRUE(memo.beamSegments.IsEmpty());  // not asked for
    // The memo is used again without being cleared. It must come back without schemes for the beam
    // that has no segments, so the two from the first call may not linger.
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("B-0"), &memo, APIMemoMask_All), NoError);
    EXPECT_TRUE(memo.assemblySegmentSchemes.IsEmpty());
}

}  // namespace
