// What a zone encloses asked by element type, with the wall and beam stretches along it, and the
// size the memory manager reports for a memo's segment list.
#include <string>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Relations.hpp"
#include "GS/MemoryBlocks.hpp"
#include "HostMemory.hpp"
#include "HostTest.hpp"

namespace {

// Each test starts from read_cache.json, loaded once the base class has set itself up. The ids,
// counts and lengths expected below are facts of that project, so a change to its zone, beams or
// columns has to be matched here.
class HostRoomRelationsTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        TestHost::HostTest::SetUp();
        Load("read_cache.json");
    }

    // Keeps the order and the repeats of the ids given, so comparing the result with a relation's
    // list checks both as well as membership.
    static GS::Array<API_Guid> Ids(std::initializer_list<const char*> ids)
    {
        GS::Array<API_Guid> guids;
        for (const char* id : ids) guids.Push(Id(id));
        return guids;
    }
};

TEST_F(HostRoomRelationsTest, ZoneRelationByTypeKeepsOnlyThatTypeAndItsParts)
{
    struct Case {
        API_ElemTypeID asked;
        Int32 typeCount;
        USize wallParts;
        USize beamParts;
    };
    // All six questions go to the same zone. API_ZombieElemID works as "no filter" and gives the
    // same counts as the zone's own type: four types, one wall part, two beam parts. Asking for
    // slabs keeps one type but no parts, and a type the zone lacks gives empty lists with NoError,
    // not an error.
    const Case cases[] = {
        {API_ZoneID, 4, 1, 2}, {API_ZombieElemID, 4, 1, 2}, {API_WallID, 1, 1, 0},
        {API_BeamID, 1, 0, 2}, {API_SlabID, 1, 0, 0},       {API_WindowID, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that no list of an earlier question can be counted in the
        // next.
        API_RoomRelation relation;
        ASSERT_EQ(ACAPI_Element_GetRelations(Id("Z-1"), API_ElemType(c.asked), &relation), NoError) << c.asked;
        EXPECT_EQ(static_cast<Int32>(relation.elementsGroupedByType.GetSize()), c.typeCount) << c.asked;
        EXPECT_EQ(relation.wallPart.GetSize(), c.wallParts) << c.asked;
        EXPECT_EQ(relation.beamPart.GetSize(), c.beamParts) << c.asked;
    }

    API_RoomRelation relation;
    ASSERT_EQ(ACAPI_Element_GetRelations(Id("Z-1"), API_ElemType(API_WallID), &relation), NoError);
    // The elements by type and the parts are separate lists: three walls are listed, though only
    // one of them has a stretch along the zone.
    EXPECT_EQ(relation.elementsGroupedByType.Get(API_WallID), Ids({"W-1", "W-FIN", "W-HIDDEN"}));
    // A reference into the relation's own list, so it has to be read before the relation is handed
    // to the next call.
    const API_WallPart& wall = relation.wallPart[0];
    EXPECT_EQ(wall.guid, Id("W-1"));
    EXPECT_EQ(wall.roomEdge, 2);
    EXPECT_EQ(wall.tBeg, 0.5);
    EXPECT_EQ(wall.tEnd, 3.5);
    ASSERT_EQ(ACAPI_Element_GetRelations(Id("Z-1"), API_ElemType(API_SlabID), &relation), NoError);
    EXPECT_EQ(relation.elementsGroupedByType.Get(API_SlabID), Ids({"S-1", "S-1"}));  // as the file lists it
    ASSERT_EQ(ACAPI_Element_GetRelations(Id("Z-1"), API_ElemType(API_BeamID), &relation), NoError);
    EXPECT_EQ(relation.beamPart[1].guid, Id("B-FIN"));
    EXPECT_EQ(relation.beamPart[1].tBeg, 0.0);
    EXPECT_EQ(relation.beamPart[1].tEnd, 4.0);
    EXPECT_EQ(ACAPI_DisposeRoomRelationHdls(&relation), NoError);
    EXPECT_TRUE(relation.beamPart.IsEmpty());

    // W-1 is a wall, and a room relation can only be asked of a zone.
    EXPECT_EQ(ACAPI_Element_GetRelations(Id("W-1"), API_ElemType(API_WallID), &relation), APIERR_BADPARS);
}

TEST_F(HostRoomRelationsTest, ZonePartsRoundTripAndAreCheckedOnLoad)
{
    // Taken by value, since the reset below would otherwise clear what the reloaded project is
    // compared with.
    const Host::Model::Project loaded = Host::GetProject();
    const std::string written = Host::SaveProjectText();
    Host::ResetProject();
    LoadText(written);
    EXPECT_TRUE(Host::GetProject() == loaded);
    EXPECT_EQ(Host::SaveProjectText(), written);

    struct Case {
        const char* element;
        const char* message;
    };
    // The tested element always follows the wall "W", hence $.elements[1]. Where the error names
    // part [1], part [0] was valid and had passed. "W-9" is unknown, while "Z" exists but is the
    // zone itself, so the two give different messages.
    const Case cases[] = {
        {R"({"type": "Wall", "wallParts": []})", "$.elements[1].wallParts: the element's type has no \"wallParts\""},
        {R"({"type": "Zone", "wallParts": [{"wall": "W"}, {"wall": "W-9"}]})",
         "$.elements[1].wallParts[1].wall: unknown element \"W-9\""},
        {R"({"type": "Zone", "wallParts": [{"wall": "W", "edge": 0}]})", "$.elements[1].wallParts[0].edge"},
        {R"({"type": "Zone", "beamParts": [{"from": 1}]})", "$.elements[1].beamParts[0]: missing key \"beam\""},
        {R"({"type": "Zone", "beamParts": [{"beam": "W", "form": 1}]})",
         "$.elements[1].beamParts[0].form: unknown key"},
        {R"({"type": "Zone", "id": "Z", "wallParts": [{"wall": "W"}, {"wall": "Z"}]})",
         "$.elements[1].wallParts[1].wall: a wall part names a wall"},
        {R"({"type": "Zone", "beamParts": [{"beam": "W"}]})",
         "$.elements[1].beamParts[0].beam: a beam part names a beam"},
    };
    for (const Case& c : cases) {
        const std::string json =
            std::string(R"({"elements": [{"type": "Wall", "id": "W"}, )") + c.element + "]}";
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(json, "test.json", &error)) << c.element;
        // A case passes when its message occurs anywhere in the error, so some give only the path.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(HostRoomRelationsTest, SegmentListReportsItsSizeUntilDisposedOrAsSet)
{
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("B-TWO"), &memo, APIMemoMask_BeamSegment), NoError);
    ASSERT_EQ(memo.beamSegments.GetSize(), 2u);
    // The size is looked up by the address of the memo's list: two segments give twice the size of
    // one record. The column list, not asked for in the mask, reports 0.
    EXPECT_EQ(BMGetPtrSize(&memo.beamSegments), static_cast<GSSize>(2 * sizeof(API_BeamSegmentType)));
    EXPECT_EQ(BMGetPtrSize(&memo.columnSegments), 0);
    // The copy has its list at another address, which the memory manager does not know, so it
    // reports 0.
    const API_ElementMemo copy = memo;
    EXPECT_EQ(BMGetPtrSize(&copy.beamSegments), 0);
    EXPECT_EQ(BMGetPtrSize(nullptr), 0);
    ASSERT_EQ(ACAPI_DisposeElemMemoHdls(&memo), NoError);
    EXPECT_EQ(BMGetPtrSize(&memo.beamSegments), 0);

    // The beam's list lies about its size from the next read on; the column's does not.
    ASSERT_EQ(Host::SetMemoSegmentBlockSize(Id("B-TWO"), 0), NoError);
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("B-TWO"), &memo, APIMemoMask_BeamSegment), NoError);
    // Only the reported size is changed; both segments are still delivered.
    EXPECT_EQ(memo.beamSegments.GetSize(), 2u);
    EXPECT_EQ(BMGetPtrSize(&memo.beamSegments), 0);
    ASSERT_EQ(Host::SetMemoSegmentBlockSize(Id("C-PLAIN"), 7), NoError);
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("C-SLANT"), &memo, APIMemoMask_ColumnSegment), NoError);
    // The size of 7 was set for C-PLAIN alone, so C-SLANT still reports the true size of its one
    // segment.
    EXPECT_EQ(BMGetPtrSize(&memo.columnSegments), static_cast<GSSize>(sizeof(API_ColumnSegmentType)));
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("C-PLAIN"), &memo, APIMemoMask_ColumnSegment), NoError);
    EXPECT_EQ(BMGetPtrSize(&memo.columnSegments), 7);
    ACAPI_DisposeElemMemoHdls(&memo);

    EXPECT_EQ(Host::SetMemoSegmentBlockSize(APINULLGuid, 0), APIERR_BADID);
}

}  // namespace
