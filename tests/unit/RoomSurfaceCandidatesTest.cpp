// The surface sources around a zone and the diagnostics that keep it from being finished.
#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "Host3DModel.hpp"
#include "HostCalls.hpp"
#include "HostMemory.hpp"
#include "roombook/collect/ReadCache.hpp"
#include "roombook/collect/RoomSurfaceCandidates.hpp"

namespace {

using namespace Roombook;

// One expected diagnostic. The code is a plain string, so ExpectDiagnostics converts the collected
// code to UTF-8 before comparing the two.
struct Diagnostic {
    std::string code;
    GSErrCode errorCode;
};

// Collect passes the two arrays of this fixture to every collection as they stand at that moment,
// so a test can change them between SetUp and Collect.
class RoomSurfaceCandidatesTest : public TestHost::AddOnTest {
protected:
    // Some tests call this again by hand after Host::Reset(). The arrays are therefore cleared
    // first; otherwise a second call would leave each entry in them twice.
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("read_cache.json");
        excluded.Clear();
        levels.Clear();
        excluded.Push(APIGuidFromString("F1000000-0000-4000-8000-000000000001"));
        levels.Push(GS::Pair<short, double>(0, 0.0));
        levels.Push(GS::Pair<short, double>(1, 3.0));
        // The bodies are set on the segments CS-SLANT and BS-1, not on C-SLANT or B-1, because the
        // snapshot of a column or beam is taken from its segment.
        ASSERT_EQ(Host::Set3DModel(Id("CS-SLANT"), {Host::MakeBoxBody({1.8, 0.85, 0}, {2.2, 1.15, 2.8})}), NoError);
        ASSERT_EQ(Host::Set3DModel(Id("BS-1"), {Host::MakeBoxBody({0, -0.1, 2.4}, {4, 0.1, 2.8})}), NoError);
    }

    // Only the guid is filled in here and the host supplies the rest. A failed lookup is reported
    // with the id, but the head is still returned, since ASSERT cannot be used in a function with
    // a result.
    static API_Elem_Head Head(const char* id)
    {
        API_Elem_Head head;
        head.guid = Id(id);
        EXPECT_EQ(ACAPI_Element_GetHeader(&head), NoError) << id;
        return head;
    }

    // A null cache is allowed and makes the collection read from the host directly.
    RoomSurfaceCandidates Collect(const char* zone, ReadCache* cache)
    {
        return RoomSurfaceCandidates_Collect(Head(zone), excluded, levels, cache);
    }

    // Compares the diagnostics in order. The sizes are asserted first because the loop indexes the
    // collected array by the expected count. A failed assertion leaves only this helper, so the
    // calling test goes on.
    static void ExpectDiagnostics(const RoomSurfaceCandidates& candidates, std::initializer_list<Diagnostic> expected,
                                  const std::string& what = "")
    {
        ASSERT_EQ(candidates.diagnostics.GetSize(), expected.size()) << what;
        UIndex i = 0;
        for (const Diagnostic& d : expected) {
            EXPECT_EQ(candidates.diagnostics[i].code.ToUtf8(), d.code) << what;
            EXPECT_EQ(candidates.diagnostics[i].errorCode, d.errorCode) << what;
            ++i;
        }
        // The ok flag must be true exactly when no diagnostic was recorded.
        EXPECT_EQ(candidates.ok, expected.size() == 0) << what;
    }

    GS::Array<API_Guid> excluded;
    StoryLevels levels;
};

TEST_F(RoomSurfaceCandidatesTest, ZoneSourcesEachOnceWithoutFinishingOrHiddenElements)
{
    ReadCache cache;
    const RoomSurfaceCandidates candidates = Collect("Z-1", &cache);
    ExpectDiagnostics(candidates, {});
    EXPECT_EQ(candidates.zoneGuid, Id("Z-1"));
    // Two beam parts stay on the result although only one beam source comes out below.
    EXPECT_EQ(candidates.beamParts.GetSize(), 2u);

    // For walls and slabs the element is its own source; for columns and beams the source is the
    // segment. Status 0 goes with no bodies, status 1 with a body. Mode 1 marks the box computed
    // from the column's data, mode 0 the rest.
    struct Expected {
        const char* element;
        const char* source;
        Int32 type;
        Int32 status;
        Int32 mode;
        USize bodies;
    };
    // W-FIN and the segment of B-FIN are finishing elements, W-HIDDEN is on a hidden layer; S-1
    // is listed twice and B-1 both in the list and in the beam parts.
    const Expected expected[] = {
        {"W-1", "W-1", 1, 0, 0, 0},           {"C-PLAIN", "CS-PLAIN", 2, 1, 1, 1},
        {"C-SLANT", "CS-SLANT", 2, 1, 0, 1}, {"S-1", "S-1", 8, 0, 0, 0},
        {"B-1", "BS-1", 3, 1, 0, 1},
    };
    // The order of the sources is part of the check, and equal sizes keep expected[i] inside its
    // array.
    ASSERT_EQ(candidates.sources.GetSize(), std::size(expected));
    for (UIndex i = 0; i < candidates.sources.GetSize(); ++i) {
        const RoomSurfaceSource& s = candidates.sources[i];
        const Expected& e = expected[i];
        EXPECT_EQ(s.elementGuid, Id(e.element)) << e.element;
        EXPECT_EQ(s.sourceGuid, Id(e.source)) << e.element;
        EXPECT_EQ(s.elementType, e.type) << e.element;
        EXPECT_EQ(s.snapshotStatus, e.status) << e.element;
        // Without a snapshot the guid must be null, so a source with status 0 does not point at a
        // model that was not read.
        EXPECT_EQ(s.snapshotGuid, e.status == 0 ? APINULLGuid : Id(e.source)) << e.element;
        EXPECT_EQ(s.preparationMode, e.mode) << e.element;
        ASSERT_EQ(s.bodies.GetSize(), e.bodies) << e.element;
        if (e.bodies != 0) {
            EXPECT_EQ(s.bodies[0].faces.GetSize(), 6u) << e.element;
        }
    }
    // The plain column is computed on its story (level 3), never read from the 3D model.
    const RoomSurfaceBody& box = candidates.sources[1].bodies[0];
    // Face 4 is the underside. Its height of 3.0 is the level that SetUp gives story 1, which
    // shows that the story level went into the box.
    EXPECT_EQ(box.faces[4].normal.z, -1.0);
    EXPECT_NEAR(box.faces[4].contours[0].vertices[0].world.z, 3.0, 1e-12);
    // One read each for CS-SLANT and BS-1; the wall, the slab and the plain column cause none.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_ModelAccess_Get3DInfo"), 2);
}

TEST_F(RoomSurfaceCandidatesTest, CacheChangesNoResultAndAsksTheHostOnce)
{
    ReadCache cache;
    const RoomSurfaceCandidates cached = Collect("Z-1", &cache);
    // The counts are taken after the first collection has filled the cache, so any rise during the
    // second one means that something was read again.
    const Int32 reads = Host::GetHostCallCount("ACAPI_Element_Get");
    const Int32 classifications = Host::GetHostCallCount("ACAPI_Element_GetClassificationItems");
    const RoomSurfaceCandidates again = Collect("Z-1", &cache);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Get"), reads);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetClassificationItems"), classifications);
    // Host counts are totals for the test. The first collection alone makes two 3D reads, so a
    // total of two means that the second took its snapshots from the cache.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_ModelAccess_Get3DInfo"), 2);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetRelations"), 4);

    // This collection comes after the count checks because without a cache it reads from the host
    // again and would raise the counts.
    const RoomSurfaceCandidates direct = Collect("Z-1", nullptr);
    // Both later results are held against the first one. Faces are compared by number only, not by
    // their coordinates.
    for (const RoomSurfaceCandidates* other : {&again, &direct}) {
        ASSERT_EQ(other->sources.GetSize(), cached.sources.GetSize());
        for (UIndex i = 0; i < cached.sources.GetSize(); ++i) {
            const RoomSurfaceSource& a = cached.sources[i];
            const RoomSurfaceSource& b = other->sources[i];
            EXPECT_EQ(a.elementGuid, b.elementGuid);
            EXPECT_EQ(a.sourceGuid, b.sourceGuid);
            EXPECT_EQ(a.snapshotGuid, b.snapshotGuid);
            EXPECT_EQ(a.snapshotStatus, b.snapshotStatus);
            EXPECT_EQ(a.preparationMode, b.preparationMode);
            ASSERT_EQ(a.bodies.GetSize(), b.bodies.GetSize());
            for (UIndex j = 0; j < a.bodies.GetSize(); ++j)
                EXPECT_EQ(a.bodies[j].faces.GetSize(), b.bodies[j].faces.GetSize());
        }
        EXPECT_EQ(other->diagnostics.GetSize(), cached.diagnostics.GetSize());
    }
}

// Segments are accepted as a whole or not at all: a block with room for one of the two segments of
// B-TWO gives no source rather than one.
TEST_F(RoomSurfaceCandidatesTest, SegmentBlockMustHoldExactlyTheSegmentCount)
{
    // The size is made signed so that -2 * record is a negative byte count; with the unsigned
    // result of sizeof it would wrap to a huge positive one.
    const GSSize record = static_cast<GSSize>(sizeof(API_BeamSegmentType));
    struct Case {
        GSSize bytes;
        USize sources;
    };
    // The size 2 * record + 1 still gives 2 when divided by the record size, so comparing the
    // quotient with the segment count would let it pass. The remainder has to count too.
    const Case cases[] = {
        {0, 0}, {-2 * record, 0}, {2 * record + 1, 0}, {record, 0}, {3 * record, 0}, {2 * record, 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Host::SetMemoSegmentBlockSize(Id("B-TWO"), c.bytes), NoError);
        const RoomSurfaceCandidates candidates = Collect("Z-TWO", nullptr);
        const std::string what = "bytes " + std::to_string(c.bytes);
        EXPECT_EQ(candidates.sources.GetSize(), c.sources) << what;
        if (c.sources == 0)
            ExpectDiagnostics(candidates, {{"candidateSegmentCount", APIERR_BADPARS}}, what);
        else
            ExpectDiagnostics(candidates, {}, what);
    }
}

TEST_F(RoomSurfaceCandidatesTest, ColumnOffTheAnalyticPath)
{
    // A block of another size than one segment leaves the analytic path and then fails the count.
    ASSERT_EQ(Host::SetMemoSegmentBlockSize(Id("C-PLAIN"), 0), NoError);
    RoomSurfaceCandidates candidates = Collect("Z-1", nullptr);
    ExpectDiagnostics(candidates, {{"candidateSegmentCount", APIERR_BADPARS}});
    // Only the plain column is lost; the other four sources of Z-1 remain.
    EXPECT_EQ(candidates.sources.GetSize(), 4u);

    Host::Reset();
    SetUp();
    // This has to follow SetUp, which fills in both stories. With story 1 gone, C-PLAIN has no
    // level to stand on and is reported instead of being placed at height 0.
    levels.Clear();
    levels.Push(GS::Pair<short, double>(0, 0.0));
    candidates = Collect("Z-1", nullptr);
    ExpectDiagnostics(candidates, {{"candidateAnalyticColumn", APIERR_BADPARS}});
    for (const RoomSurfaceSource& source : candidates.sources) EXPECT_NE(source.elementGuid, Id("C-PLAIN"));
}

TEST_F(RoomSurfaceCandidatesTest, ReadFailuresBecomeDiagnostics)
{
    // The after field is the number of calls that still succeed before the failure begins; from
    // then on the call keeps failing.
    struct Case {
        const char* call;
        Int32 after;
        Diagnostic expected;
        USize sources;
    };
    // Reads come wall, column, slab, beam; the after counts pick the one that fails.
    const Case cases[] = {
        {"ACAPI_Element_GetRelations", 1, {"candidateRoomRelations", APIERR_MEMFULL}, 0},
        {"ACAPI_Element_Get", 0, {"candidateElement", APIERR_MEMFULL}, 0},
        {"ACAPI_Element_GetMemo", 2, {"candidateSegmentMemo", APIERR_MEMFULL}, 4},
        {"ACAPI_ModelAccess_Get3DInfo", 1, {"candidateSurfaceSnapshot", APIERR_GENERAL}, 5},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh host, so the failure set for one call does not reach the
        // next case.
        Host::Reset();
        SetUp();
        Host::FailHostCall(c.call, APIERR_MEMFULL, c.after);
        const RoomSurfaceCandidates candidates = Collect("Z-1", nullptr);
        EXPECT_EQ(candidates.sources.GetSize(), c.sources) << c.call;
        ASSERT_FALSE(candidates.diagnostics.IsEmpty()) << c.call;
        EXPECT_FALSE(candidates.ok) << c.call;
        // One failing call can hit several elements, so the number of diagnostics is left open,
        // but each of them must carry the expected code.
        for (const RoomSurfaceCandidateError& d : candidates.diagnostics) {
            EXPECT_EQ(d.code.ToUtf8(), c.expected.code) << c.call;
            EXPECT_EQ(d.errorCode, c.expected.errorCode) << c.call;
        }
    }

    // An unreadable classification keeps the element out as well.
    Host::Reset();
    SetUp();
    Host::FailHostCall("ACAPI_Element_GetClassificationItems", APIERR_MEMFULL);
    const RoomSurfaceCandidates unclassified = Collect("Z-1", nullptr);
    EXPECT_TRUE(unclassified.sources.IsEmpty());
    // These are the five sources of Z-1 and the finishing elements W-FIN and B-FIN. S-1 and B-1
    // are reported once although they are met twice.
    EXPECT_EQ(unclassified.diagnostics.GetSize(), 7u);  // every element but the hidden wall
    EXPECT_EQ(unclassified.diagnostics[0].code, "candidateClassification");
}

TEST_F(RoomSurfaceCandidatesTest, FailedWallReadGivesTheSameCodeInLaterStages)
{
    ReadCache cache;
    // The failure is set while the cache is still empty, so what the cache stores for W-1 is the
    // failed read.
    Host::FailHostCall("ACAPI_Element_Get", APIERR_MEMFULL);
    EXPECT_EQ(ReadCache_GetElement(Id("W-1"), &cache).errorCode, APIERR_MEMFULL);
    // Passing NoError lifts the failure. The host would now answer for W-1, so a later error can
    // come only from the cache.
    Host::FailHostCall("ACAPI_Element_Get", NoError);
    const Int32 reads = Host::GetHostCallCount("ACAPI_Element_Get");
    const RoomSurfaceCandidates candidates = Collect("Z-1", &cache);
    ExpectDiagnostics(candidates, {{"candidateElement", APIERR_MEMFULL}});
    EXPECT_EQ(candidates.sources.GetSize(), 4u);
    // The seven are the other four sources, W-FIN, B-FIN and W-HIDDEN: the hidden wall is read as
    // an element even though its classification is not asked for.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_Get") - reads, 7);  // every other element once
    EXPECT_EQ(ReadCache_GetElement(Id("W-1"), &cache).errorCode, APIERR_MEMFULL);
}

TEST_F(RoomSurfaceCandidatesTest, ZoneHeaderAndEmptyZone)
{
    API_Elem_Head nothing;
    nothing.type = API_ZoneID;
    // The first head is a real element but no zone; the second has the zone type but no guid set.
    // Both must be refused before the host is asked for relations.
    for (const API_Elem_Head& head : {Head("W-1"), nothing}) {
        const RoomSurfaceCandidates candidates = RoomSurfaceCandidates_Collect(head, excluded, levels, nullptr);
        ExpectDiagnostics(candidates, {{"candidateZoneHeader", APIERR_BADID}});
        EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetRelations"), 0);
    }

    // A zone without surrounding elements is a valid result: ok stays true and the list is empty.
    const RoomSurfaceCandidates empty = Collect("Z-EMPTY", nullptr);
    ExpectDiagnostics(empty, {});
    EXPECT_TRUE(empty.sources.IsEmpty());
}

TEST_F(RoomSurfaceCandidatesTest, BadSegmentsAndRepeatedSources)
{
    const API_Element beam = Read("B-TWO");
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("B-TWO"), &memo, APIMemoMask_BeamSegment), NoError);
    API_ElementMemo wrong = memo;  // a copy is no block the host knows
    RoomSurfaceCandidates candidates;
    // The count of 2 is right here. The call is refused because the size of the block cannot be
    // confirmed with the host.
    RoomSurfaceCandidates_AddBeamSegments(beam, wrong.beamSegments, 2, API_BeamSegmentID, excluded, candidates,
                                          nullptr, nullptr);
    ExpectDiagnostics(candidates, {{"candidateSegmentCount", APIERR_BADPARS}});

    // A segment of another type, another owner, a null guid or met twice.
    memo.beamSegments[1] = memo.beamSegments[0];
    RoomSurfaceCandidates twice;
    RoomSurfaceCandidates_AddBeamSegments(beam, memo.beamSegments, 2, API_BeamSegmentID, excluded, twice, nullptr,
                                          nullptr);
    ExpectDiagnostics(twice, {{"candidateSegmentHeader", APIERR_BADPARS}});
    EXPECT_EQ(twice.sources.GetSize(), 1u);
    // Here the repeat arrives in a separate call, so it has to be found among the sources already
    // collected in twice.
    RoomSurfaceCandidates_AddSource(beam, memo.beamSegments[0].head, excluded, twice, nullptr, nullptr);
    EXPECT_EQ(twice.sources.GetSize(), 1u);  // the same (element, source) pair again

    // Both records are beam segments, so neither requested type fits and each record adds its own
    // diagnostic. A new result per pass keeps the two counts apart.
    for (const API_ElemTypeID type : {API_ColumnSegmentID, API_BeamID}) {
        RoomSurfaceCandidates other;
        RoomSurfaceCandidates_AddBeamSegments(beam, memo.beamSegments, 2, type, excluded, other, nullptr, nullptr);
        const Diagnostic header{"candidateSegmentHeader", APIERR_BADPARS};
        ExpectDiagnostics(other, {header, header}, std::to_string(type));
    }
    // The memo is released last because the segments passed to the calls above are read from it.
    ACAPI_DisposeElemMemoHdls(&memo);
}

}  // namespace
