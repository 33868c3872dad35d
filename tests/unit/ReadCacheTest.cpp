// The run's memo of host reads: each read made once, failures kept with their codes.
#include <functional>
#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "Host3DModel.hpp"
#include "HostCalls.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/collect/RoomSurfaces.hpp"

namespace {

using namespace Roombook;

// Tests the run's read memo mainly by counting the host calls behind it. Given a cache, a repeated
// read is answered from what the first one stored; given a null cache, each read goes to the host.
// Element, classification and connected-element reads also store their failures, while room
// relations store only successes. The tests make a named host call fail with FailHostCall, restore
// it with NoError, and look at which later reads notice the change.
class ReadCacheTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("read_cache.json");
    }

    // Only the guid is filled in beforehand; the host supplies the rest. A failed lookup is
    // recorded as a test failure, but the head is still returned.
    static API_Elem_Head Head(const char* id)
    {
        API_Elem_Head head;
        head.guid = Id(id);
        EXPECT_EQ(ACAPI_Element_GetHeader(&head), NoError) << id;
        return head;
    }

    // The classification item that W-FIN carries in the loaded project.
    static API_Guid FinishItem() { return APIGuidFromString("F1000000-0000-4000-8000-000000000001"); }
};

TEST_F(ReadCacheTest, EachReadReachesTheHostOncePerCacheAndEveryTimeWithout)
{
    // BS-1 is given a body first so that its snapshot read has geometry to fetch.
    ASSERT_EQ(Host::Set3DModel(Id("BS-1"), {Host::MakeBoxBody({0, -0.1, 2.4}, {4, 0.1, 2.8})}), NoError);
    struct Case {
        const char* call;
        // Host calls made by one read that is not answered from a cache; the room relations take
        // four.
        Int32 callsPerRead;
        std::function<void(ReadCache*)> read;
    };
    const Case cases[] = {
        {"ACAPI_Element_Get", 1, [](ReadCache* c) { ReadCache_GetElement(Id("W-1"), c); }},
        {"ACAPI_Element_GetClassificationItems", 1, [](ReadCache* c) { ReadCache_GetClassification(Id("W-1"), c); }},
        {"ACAPI_Element_GetConnectedElements", 1,
         [](ReadCache* c) { ReadCache_GetConnected(Id("W-1"), API_WindowID, 0, c); }},
        {"ACAPI_Element_GetRelations", 4,
         [](ReadCache* c) {
             RoomRelationValues relations;
             ReadCache_GetRoomRelations(Id("Z-1"), c, relations);
         }},
        {"ACAPI_ModelAccess_Get3DInfo", 1, [](ReadCache* c) { ReadCache_GetSurfaceSnapshot(Head("BS-1"), c); }},
    };
    for (const Case& c : cases) {
        ReadCache cache;
        // The host's counters run on from case to case, so only differences from this point are
        // compared.
        const Int32 before = Host::GetHostCallCount(c.call);
        c.read(&cache);
        c.read(&cache);
        EXPECT_EQ(Host::GetHostCallCount(c.call) - before, c.callsPerRead) << c.call;
        c.read(nullptr);
        c.read(nullptr);
        // One read's worth from the cached pair and two from the uncached pair: for the room
        // relations 4 + 8 = 12 calls.
        EXPECT_EQ(Host::GetHostCallCount(c.call) - before, 3 * c.callsPerRead) << c.call;
    }
}

TEST_F(ReadCacheTest, CachedSnapshotIsTheUncachedOne)
{
    ASSERT_EQ(Host::Set3DModel(Id("BS-1"), {Host::MakeBoxBody({0, -0.1, 2.4}, {4, 0.1, 2.8})}), NoError);
    ReadCache cache;
    const RoomSurfaceSnapshot first = ReadCache_GetSurfaceSnapshot(Head("BS-1"), &cache);
    // A model changed within the run is not seen again.
    ASSERT_EQ(Host::Set3DModel(Id("BS-1"), {}), NoError);
    // The host's model is empty by now, so the faces found in this snapshot can only come from the
    // cache.
    const RoomSurfaceSnapshot again = ReadCache_GetSurfaceSnapshot(Head("BS-1"), &cache);
    // The same body is put back so that the direct read below meets the model the first read saw.
    ASSERT_EQ(Host::Set3DModel(Id("BS-1"), {Host::MakeBoxBody({0, -0.1, 2.4}, {4, 0.1, 2.8})}), NoError);
    const RoomSurfaceSnapshot direct = RoomSurfaceSnapshot_Read(Head("BS-1"));
    for (const RoomSurfaceSnapshot* s : {&again, &direct}) {
        EXPECT_EQ(s->elementGuid, first.elementGuid);
        EXPECT_EQ(s->status, first.status);
        // The sizes must agree before the first body of each is compared.
        ASSERT_EQ(s->bodies.GetSize(), first.bodies.GetSize());
        EXPECT_EQ(s->bodies[0].faces.GetSize(), first.bodies[0].faces.GetSize());
    }
    // The loop only shows that the snapshots agree; these checks pin down what they agree on,
    // status 1 and the six faces of a box.
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.bodies[0].faces.GetSize(), 6u);
}

TEST_F(ReadCacheTest, FailedElementReadKeepsItsCodeForTheRestOfTheRun)
{
    ReadCache cache;
    Host::FailHostCall("ACAPI_Element_Get", APIERR_MEMFULL);
    const ElementRead failed = ReadCache_GetElement(Id("W-1"), &cache);
    Host::FailHostCall("ACAPI_Element_Get", NoError);
    EXPECT_EQ(failed.errorCode, APIERR_MEMFULL);
    // A failed read still carries the guid it was asked for.
    EXPECT_EQ(failed.element.header.guid, Id("W-1"));

    const Int32 before = Host::GetHostCallCount("ACAPI_Element_Get");
    // The host would answer again by now, but this cache goes on returning the stored error; the
    // read without a cache succeeds.
    EXPECT_EQ(ReadCache_GetElement(Id("W-1"), &cache).errorCode, APIERR_MEMFULL);
    EXPECT_EQ(ReadCache_GetElement(Id("W-1"), nullptr).errorCode, NoError);
    // Only the read without a cache reached the host.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Get") - before, 1);
    // The stored failure belongs to W-1 alone, so another element reads normally through the same
    // cache.
    const ElementRead slab = ReadCache_GetElement(Id("S-1"), &cache);
    EXPECT_EQ(slab.errorCode, NoError);
    EXPECT_EQ(slab.element.header.type.typeID, API_SlabID);
    EXPECT_EQ(ReadCache_GetElement(APINULLGuid, &cache).errorCode, APIERR_BADID);
}

TEST_F(ReadCacheTest, ConnectedElementsAreKeptPerRequest)
{
    ReadCache cache;
    const ConnectedElementsRead windows = ReadCache_GetConnected(Id("W-1"), API_WindowID, 0, &cache);
    EXPECT_EQ(windows.errorCode, NoError);
    EXPECT_EQ(windows.guids, GS::Array<API_Guid>({Id("WIN-1")}));
    EXPECT_EQ(ReadCache_GetConnected(Id("W-1"), API_DoorID, 0, &cache).guids, GS::Array<API_Guid>({Id("D-1")}));
    // The same wall and type with another filter value, or with another last argument, is a
    // separate request with its own entry.
    ReadCache_GetConnected(Id("W-1"), API_WindowID, 0x400, &cache);
    ReadCache_GetConnected(Id("W-1"), API_WindowID, 0, &cache, 0, Id("W-1"));
    ReadCache_GetConnected(Id("W-1"), API_WindowID, 0, &cache);
    // Five requests leave four entries: windows, doors, windows with 0x400 and windows with the
    // extra guid. The fifth repeats the first.
    ASSERT_EQ(cache.connected.Get(Id("W-1")).GetSize(), 4u);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetConnectedElements"), 4);

    const ConnectedElementsRead unknown = ReadCache_GetConnected(APINULLGuid, API_WindowID, 0, &cache);
    EXPECT_EQ(unknown.errorCode, APIERR_BADID);
    EXPECT_EQ(ReadCache_GetConnected(APINULLGuid, API_WindowID, 0, &cache).errorCode, APIERR_BADID);
    // The failure is kept as well, so two requests for the null guid add a single host call, 4 + 1
    // = 5.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetConnectedElements"), 5);
}

TEST_F(ReadCacheTest, ZoneRelationsByTypeWithWallAndBeamParts)
{
    ReadCache cache;
    RoomRelationValues relations;
    ASSERT_EQ(ReadCache_GetRoomRelations(Id("Z-1"), &cache, relations), NoError);
    // Arrays are compared element by element, so the order of the guids counts too.
    EXPECT_EQ(relations.elementsByType.Get(API_WallID),
              GS::Array<API_Guid>({Id("W-1"), Id("W-FIN"), Id("W-HIDDEN")}));
    EXPECT_EQ(relations.elementsByType.Get(API_ColumnID), GS::Array<API_Guid>({Id("C-PLAIN"), Id("C-SLANT")}));
    EXPECT_EQ(relations.elementsByType.Get(API_BeamID), GS::Array<API_Guid>({Id("B-1")}));
    ASSERT_EQ(relations.wallParts.GetSize(), 1u);
    EXPECT_EQ(relations.wallParts[0].guid, Id("W-1"));
    EXPECT_EQ(relations.wallParts[0].roomEdge, 2);
    EXPECT_EQ(relations.wallParts[0].tBeg, 0.5);
    EXPECT_EQ(relations.wallParts[0].tEnd, 3.5);
    // Parts are listed apart from the elements by type: B-FIN is found here but not under
    // API_BeamID above.
    ASSERT_EQ(relations.beamParts.GetSize(), 2u);
    EXPECT_EQ(relations.beamParts[1].guid, Id("B-FIN"));
    EXPECT_EQ(relations.beamParts[1].tEnd, 4.0);

    // A failed read is not kept: the next one asks again.
    Host::FailHostCall("ACAPI_Element_GetRelations", APIERR_GENERAL, 2);
    RoomRelationValues failed;
    EXPECT_EQ(ReadCache_GetRoomRelations(Id("Z-TWO"), &cache, failed), APIERR_GENERAL);
    // A failure must leave no entry behind, or the retry below would be answered from it.
    EXPECT_FALSE(cache.roomRelations.ContainsKey(Id("Z-TWO")));
    Host::FailHostCall("ACAPI_Element_GetRelations", NoError);
    // relations still holds the values of Z-1 here, so the empty type table and the single beam
    // part show that a read replaces its output and does not add to it.
    ASSERT_EQ(ReadCache_GetRoomRelations(Id("Z-TWO"), &cache, relations), NoError);
    EXPECT_TRUE(relations.elementsByType.IsEmpty());
    EXPECT_EQ(relations.beamParts.GetSize(), 1u);
    // W-1 is a wall, not a zone, and is refused with an error code.
    EXPECT_EQ(ReadCache_GetRoomRelations(Id("W-1"), &cache, relations), APIERR_BADPARS);
}

TEST_F(ReadCacheTest, ClassificationLookupAndFilter)
{
    ReadCache cache;
    GS::HashTable<API_Guid, bool> finishing;
    finishing.Add(FinishItem(), true);
    API_Guid found;
    EXPECT_TRUE(ReadCache_FindClassificationIn(Id("W-FIN"), finishing, found, &cache));
    EXPECT_EQ(found, FinishItem());
    found = APINULLGuid;
    EXPECT_FALSE(ReadCache_FindClassificationIn(Id("W-1"), finishing, found, &cache));
    EXPECT_FALSE(ReadCache_FindClassificationIn(Id("W-HIDDEN"), finishing, found, &cache));  // unclassified
    // From here on the classification call fails, so W-FIN can only be answered from its stored
    // read, while S-1, not read before, meets the failure.
    Host::FailHostCall("ACAPI_Element_GetClassificationItems", APIERR_MEMFULL);
    EXPECT_TRUE(ReadCache_FindClassificationIn(Id("W-FIN"), finishing, found, &cache));  // kept
    // Reset so that the check further down can tell that a failed lookup leaves found untouched.
    found = APINULLGuid;
    EXPECT_FALSE(ReadCache_FindClassificationIn(Id("S-1"), finishing, found, &cache));
    // The lookup itself only answers false; the reason for it stays in the cache entry.
    EXPECT_EQ(cache.classifications.Get(Id("S-1")).errorCode, APIERR_MEMFULL);
    EXPECT_EQ(found, APINULLGuid);

    EXPECT_TRUE(Element_PassesFilter(Id("W-1")));
    EXPECT_FALSE(Element_PassesFilter(Id("W-HIDDEN")));
    // A guid with no element behind it does not pass either.
    EXPECT_FALSE(Element_PassesFilter(APINULLGuid));
}

}  // namespace
