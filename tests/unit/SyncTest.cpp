// The synchronisation engine: which rules the three flag properties let run, sub-element
// records, chained rules, the undo step and its direct-write form, cancellation, the families
// and the expression references that ask for another pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/Classifications.hpp"
#include "API/Properties.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "HostEditing.hpp"
#include "HostUndo.hpp"
#include "RelatedElements.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"

namespace {

// This GUID ties the two ends of the check together: FlagProject writes it into the project as the
// item "Done", and IsDone compares the wall's item with it.
const char* const kDone = "62000000-0000-4000-8000-0000000000D0";

// One wall whose flag properties are given by the case; one rule copies a property, the other
// writes a classification.
std::string FlagProject(const std::string& flagProperties, const char* flagValues)
{
    // The two arguments are spliced into JSON, so their commas matter. A non-empty flagProperties
    // must end with a comma because property "A" follows it, and a non-empty flagValues must begin
    // with one because it follows "S/Target". Both may be empty. The wall holds no value for B, so
    // B stays "-" until the property rule has run.
    return std::string(R"({
  "format": "quillmark-project",
  "version": 1,
  "classifications": [{"name": "C", "items": [{"id": "Plain"}, {"id": "Done", "guid": ")") +
           kDone + R"("}]}],
  "propertyGroups": [{"name": "S", "properties": [)" +
           flagProperties + R"(
    {"name": "A", "type": "text"},
    {"name": "B", "description": "Sync_from{Property:S/A}", "type": "text"},
    {"name": "Target", "description": "Sync_to{Class:C}", "type": "text"}]}],
  "elements": [{"type": "Wall", "id": "W", "classification": {"C": "Plain"},
                "properties": {"S/A": "a", "S/Target": "Done")" +
           flagValues + "}}]}";
}

class SyncTest : public TestHost::AddOnTest {
protected:
    // The base set-up runs first, then monitoring is switched off. GoogleTest builds a new fixture
    // object for each test, so settings changed in one test do not reach the next.
    void SetUp() override
    {
        AddOnTest::SetUp();
        settings.SetSyncMon(false);
    }

    // The element is looked up by its ID at the moment of the call. After a rule has changed an
    // ID, the new one must be passed.
    static std::string Value(const char* elemId, const char* name) { return PropertyText(elemId, name); }

    // Looks at the first classification pair alone and compares its second half, the item. An
    // element without any classification gives false, and the emptiness test has to come before
    // the index.
    static bool IsDone(const char* elemId)
    {
        GS::Array<GS::Pair<API_Guid, API_Guid>> items;
        ACAPI_Element_GetClassificationItems(Id(elemId), items);
        return !items.IsEmpty() && items[0].second == APIGuidFromString(kDone);
    }

    // Turns IDs into GUIDs in the order given and hands back what SyncSelected returns: the
    // elements that need another pass. It runs one pass and does not repeat it, so a test that
    // wants the second pass calls Sync again.
    GS::Array<API_Guid> Sync(std::initializer_list<const char*> ids, bool directWrite = false)
    {
        GS::Array<API_Guid> guids;
        for (const char* id : ids) guids.Push(Id(id));
        return SyncSelected(settings, guids, directWrite);
    }

    SyncSettings settings;
};

TEST_F(SyncTest, FlagPropertiesChooseTheRules)
{
    // The trailing comma is part of the fragment, as FlagProject puts another property straight
    // after it.
    const std::string syncFlag = R"({"name": "F", "description": "Sync_flag", "type": "boolean"},)";
    const std::string allFlags = syncFlag +
                                 R"({"name": "FC", "description": "Sync_correct_flag", "type": "boolean"},
                                    {"name": "FK", "description": "Sync_class_flag", "type": "boolean"},)";
    struct Case {
        std::string properties;
        const char* values;
        const char* b;  // the property rule's target
        bool done;      // the classification rule ran
    };
    // With all three flags present, the property rule follows F and the classification rule
    // follows FK, whatever FC says. For example, F true with FC false still copies "a" into B,
    // while F true with FK false leaves the class at "Plain". With no flag property at all,
    // neither rule runs.
    const Case cases[] = {
        {"", "", "-", false},
        {syncFlag, R"(, "S/F": false)", "-", false},
        // Without the other two flags, "Sync_flag" lets every rule run.
        {syncFlag, R"(, "S/F": true)", "a", true},
        {allFlags, R"(, "S/F": true, "S/FC": true, "S/FK": false)", "a", false},
        {allFlags, R"(, "S/F": true, "S/FC": false, "S/FK": true)", "a", true},
        {allFlags, R"(, "S/F": false, "S/FC": true, "S/FK": false)", "-", false},
        {allFlags, R"(, "S/F": false, "S/FC": false, "S/FK": true)", "-", true},
        // The definition's default stands in for a value the element does not hold.
        {R"({"name": "F", "description": "Sync_flag", "type": "boolean", "default": true},)", "", "a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties + c.values);
        // A new project is loaded for each case, so B and the class start out unset again and a
        // result cannot carry over from the case before.
        LoadAndRefresh(FlagProject(c.properties, c.values));
        Sync({"W"});
        EXPECT_EQ(Value("W", "B"), c.b);
        EXPECT_EQ(IsDone("W"), c.done);
    }
}

TEST_F(SyncTest, FlagReads)
{
    // The keyword may stand after other text in the description, as in "x Sync_flag". F is true by
    // default and G has no default, so the answer shows which of the two definitions was taken.
    // The wall holds no value for either.
    LoadAndRefresh(FlagProject(R"({"name": "F", "description": "x Sync_flag", "type": "boolean", "default": true},
                                  {"name": "G", "description": "Sync_flag", "type": "boolean"},)",
                               ""));
    const API_Guid wall = Id("W");
    GS::Array<API_PropertyDefinition> definitions;
    ASSERT_EQ(ACAPI_Element_GetPropertyDefinitions(wall, API_PropertyDefinitionFilter_All, definitions), NoError);
    // Starts as false so that the check after the first call proves the call set it. The
    // "Sum_flag" call then begins with true, which proves that a keyword nobody names resets it to
    // false.
    bool found = false;
    // The first definition that names the keyword counts; its default is true.
    EXPECT_TRUE(GetFlagProperty(wall, definitions, "Sync_flag", found));
    EXPECT_TRUE(found);
    EXPECT_FALSE(GetFlagProperty(wall, definitions, "Sum_flag", found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(GetFlagProperty(wall, {}, "Sync_flag", found));
    // Without a flag the default-on form says yes and leaves found alone.
    found = true;
    EXPECT_TRUE(GetFlagPropertyDefaultOn(wall, definitions, "Sum_flag", found));
    EXPECT_TRUE(found);
}

TEST_F(SyncTest, ChainedRulesSettleInOnePassAsOneUndoStep)
{
    // In this project C follows B and B follows A, so C can be right after one call only if the
    // engine carries B's new value on within that call.
    Load("sync_engine.json");
    UpdatePropertyCache();
    // Drops what loading and the cache update reported, leaving the text of the sync run for the
    // checks below.
    Host::ClearReport();
    const GS::Array<API_Guid> again = Sync({"W-1", "W-2"});
    EXPECT_TRUE(again.IsEmpty());
    // B then C follow A, whatever order the definitions are listed in.
    EXPECT_EQ(Value("W-1", "B"), "a1");
    EXPECT_EQ(Value("W-1", "C"), "a1");
    EXPECT_EQ(Value("W-2", "B"), "a2");
    EXPECT_EQ(Value("W-2", "C"), "a2");
    // Two elements with two changed properties each still make a single undo step.
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"Sync of properties and parameters"});
    const std::string report = Host::GetReportText();
    // The whole line is matched, including the element count and a time of zero, so a change to
    // the wording or spacing of the message fails here.
    EXPECT_NE(report.find("SyncSelected - read: Reading data from 2 elements 2 qty 0.000 s"), std::string::npos)
        << report;
    EXPECT_NE(report.find("SyncSelected - write: Writing data to 2 elements :  0.000 s"), std::string::npos)
        << report;

    // Nothing left to change: the step changes nothing, and the host keeps no empty step.
    Host::ClearReport();
    // W-1 is already settled by the first run. The step count must stay at the one step made
    // before, and the cleared report shows that the "No data to write" line comes from this run.
    Sync({"W-1"});
    EXPECT_EQ(Host::GetUndoSteps().size(), 1u);
    EXPECT_NE(Host::GetReportText().find("SyncSelected - write: No data to write \n"), std::string::npos);
}

// The ID follows B, which follows A: the pass that sees B's new value corrects what the first
// pass queued from B's old, empty one.
TEST_F(SyncTest, ChainedRuleCorrectsWhatItQueuedFromTheStaleValue)
{
    Load("sync_chain_id.json");
    UpdatePropertyCache();
    // The GUID is taken before the sync because the rule replaces the ID "W-1" with "a1".
    // Afterwards the wall is found by GUID, and its property is read under the new ID.
    const API_Guid guid = Id("W-1");
    Sync({"W-1"});
    const Host::Model::Element* wall = Host::Model::FindElement(Host::GetProject(), guid);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->id, "a1");
    EXPECT_EQ(Value("a1", "B"), "a1");
}

TEST_F(SyncTest, DirectWriteJoinsTheCallersStep)
{
    Load("sync_engine.json");
    UpdatePropertyCache();
    // The sync runs inside a command the caller has opened. If the direct form opened a step of
    // its own, the list below would hold its name besides "Outer".
    ACAPI_CallUndoableCommand("Outer", [&]() -> GSErrCode {
        Sync({"W-1"}, true);
        return NoError;
    });
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"Outer"});
    EXPECT_EQ(Value("W-1", "B"), "a1");
    // An empty selection is accepted and asks for no further pass.
    EXPECT_TRUE(Sync({}).IsEmpty());
}

TEST_F(SyncTest, ClassificationChangeIsReturnedForAnotherPass)
{
    Load("sync_engine.json");
    UpdatePropertyCache();
    // The first pass writes the classification and returns the wall, because the new item brings
    // properties that were not there when its rules were collected.
    const GS::Array<API_Guid> again = Sync({"W-3"});
    ASSERT_EQ(again.GetSize(), 1u);
    EXPECT_EQ(again[0], Id("W-3"));
    EXPECT_TRUE(IsDone("W-3"));
    // "Extra" belongs to the new item only, so only a second pass fills it.
    EXPECT_EQ(Value("W-3", "Extra"), "-");
    // The returned element is passed in again by hand. This second pass meets "Extra" and fills it
    // with "a3".
    Sync({"W-3"});
    EXPECT_EQ(Value("W-3", "Extra"), "a3");
}

TEST_F(SyncTest, CancelledSelectionWritesNothing)
{
    Load("sync_engine.json");
    UpdatePropertyCache();
    Host::ClearReport();
    // Zero makes the first cancel check answer yes. It is set after the cache update so that the
    // sync below is the call that meets it.
    Host::SetProcessCancelAfter(0);
    Sync({"W-1", "W-2"});
    EXPECT_EQ(Value("W-1", "B"), "-");
    // Cancelling leaves no undo step and no timing lines, so neither the read nor the write stage
    // has reported anything.
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(SyncTest, SectionElementStandsForItsParentOnce)
{
    Load("sync_engine.json");
    UpdatePropertyCache();
    // The wall reached through its section element is not processed again.
    const GS::Array<API_Guid> again = Sync({"SE-1", "W-1"});
    EXPECT_TRUE(again.IsEmpty());
    EXPECT_EQ(Value("W-1", "C"), "a1");
    ParamDictByElement queue;
    // The event route gives false for the section element and leaves the queue empty, while the
    // selection route above went on to the parent wall.
    EXPECT_FALSE(SyncElementFromEvent(Id("SE-1"), settings, queue, 2));
    EXPECT_TRUE(queue.IsEmpty());
}

TEST_F(SyncTest, SubElementRecordsBindToRelatedElements)
{
    const API_Guid self = APIGuidFromString("63000000-0000-4000-8000-000000000001");
    const API_Guid r1 = APIGuidFromString("63000000-0000-4000-8000-000000000002");
    const API_Guid r2 = APIGuidFromString("63000000-0000-4000-8000-000000000003");
    // Builds one record from self to self. A side marked as sub gets the null GUID instead, both
    // in the record and in its parameter, as a place that GroupWriteData has to bind to a related
    // element.
    const auto record = [&](bool fromSub, bool toSub) {
        WriteData w;
        w.guidFrom = fromSub ? APINULLGuid : self;
        w.guidTo = toSub ? APINULLGuid : self;
        w.paramFrom.rawName = "{@gdl:a}";
        w.paramFrom.fromGuid = w.guidFrom;
        w.paramTo.rawName = "{@property:s/b}";
        w.paramTo.fromGuid = w.guidTo;
        w.fromSub = fromSub;
        w.toSub = toSub;
        return w;
    };
    // The last four numbers are the expected sizes of the write groups, by target: self, r1, r2
    // and the null GUID.
    struct Case {
        bool fromSub;
        bool toSub;
        GS::Array<API_Guid> related;
        UInt32 toSelf, toR1, toR2, toNull;
    };
    // With r1 and r2 related, a to-sub record is multiplied into one record for each of them,
    // whereas a from-sub record stays a single one aimed at self. With no related elements both
    // kinds vanish, and a plain record is kept as it is.
    const Case cases[] = {
        {false, false, {}, 1, 0, 0, 0},
        {true, false, {}, 0, 0, 0, 0},
        {false, true, {}, 0, 0, 0, 0},
        {true, false, {r1, r2}, 1, 0, 0, 0},
        {false, true, {r1, r2}, 0, 1, 1, 0},
        // The from-sub record keeps its to-sub mark and lands on no element.
        {true, true, {r1, r2}, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromSub) + std::to_string(c.toSub) + std::to_string(c.related.GetSize()));
        GS::Array<WriteData> records = {record(c.fromSub, c.toSub)};
        WriteGroups groups;
        ParamDictByElement reads;
        GroupWriteData(c.related, records, groups, reads);
        // Asks whether the group exists before indexing it, so a target without records counts as
        // 0.
        const auto count = [&](const API_Guid& g) { return groups.ContainsKey(g) ? groups[g].GetSize() : 0u; };
        EXPECT_EQ(count(self), c.toSelf);
        EXPECT_EQ(count(r1), c.toR1);
        EXPECT_EQ(count(r2), c.toR2);
        EXPECT_EQ(count(APINULLGuid), c.toNull);
        for (const auto& group : groups)
            for (const WriteData& w : group.value) {
                // A record still marked to-sub is passed over, as its target may be the null GUID.
                // For the others, both the source and the target parameter must be queued for
                // reading under their own element, or the write would have nothing to compare or
                // copy.
                if (w.toSub) continue;
                EXPECT_TRUE(reads.ContainsKey(w.guidTo) && reads[w.guidTo].ContainsKey("{@property:s/b}"));
                EXPECT_TRUE(reads.ContainsKey(w.guidFrom) && reads[w.guidFrom].ContainsKey("{@gdl:a}"));
            }
        // A from-sub record takes its value from the first related element, so r1 is expected
        // although r2 is related too. When both sides are sub there is no group for self, and the
        // group of r1 is examined instead.
        if (c.fromSub && !c.related.IsEmpty()) {
            for (const WriteData& w : groups.ContainsKey(self) ? groups[self] : groups[r1]) {
                EXPECT_EQ(w.guidFrom, r1);
            }
        }
    }
}

TEST_F(SyncTest, AddWriteDataKeepsAValueAlreadyRequested)
{
    const API_Guid self = APIGuidFromString("63000000-0000-4000-8000-000000000001");
    ParamDictByElement reads;
    // Marked valid by hand, so that the last check can tell this stored value from the plain
    // request that AddWriteData is given for the same name.
    ParamValue known = TestHost::Request("{@gdl:a}");
    known.fromGuid = self;
    known.isValid = true;
    reads.Add(self, ParamDict());
    reads[self].Add(known.rawName, known);
    WriteData w;
    w.guidFrom = w.guidTo = self;
    w.paramFrom = TestHost::Request("{@gdl:a}");
    w.paramFrom.fromGuid = self;
    w.paramTo = TestHost::Request("{@property:s/b}");
    w.paramTo.fromGuid = self;
    WriteGroups groups;
    AddWriteData(w, groups, reads);
    AddWriteData(w, groups, reads);
    // Write records are not merged, so adding the same one twice gives two. The reads are keyed by
    // raw name and stay at two entries, one for the source and one for the target.
    EXPECT_EQ(groups[self].GetSize(), 2u);
    EXPECT_EQ(reads[self].GetSize(), 2u);
    EXPECT_TRUE(reads[self]["{@gdl:a}"].isValid);
}

TEST_F(SyncTest, ExpressionsNamingAWrittenProperty)
{
    const API_Guid written = APIGuidFromString("64000000-0000-4000-8000-000000000001");
    WrittenProperties writtenProperties;
    writtenProperties.Add(written, "{@property:s/b}");
    struct Case {
        std::string expression;
        bool found;
    };
    // A match needs the "###Property:" mark, a full GUID before the closing "###", and that GUID
    // among the written properties. A name may stand before the GUID, as in the first case. The
    // others each break one condition: another prefix, a property not written, text too short for
    // a GUID, no marks.
    const Case cases[] = {
        {"{###Property:S/B 64000000-0000-4000-8000-000000000001###} * 2", true},
        {"###Other:64000000-0000-4000-8000-000000000001###", false},
        {"###Property:64000000-0000-4000-8000-000000000002###", false},
        {"###Property:short###", false},
        {"Property:64000000-0000-4000-8000-000000000001", false},
    };
    for (const Case& c : cases) {
        // Left without a value, so it is compared only when the search reports a hit.
        API_Guid guid;
        EXPECT_EQ(FindWrittenPropertyInExpression(c.expression.c_str(), writtenProperties, guid), c.found)
            << c.expression;
        if (c.found) {
            EXPECT_EQ(guid, written);
        }
    }
    // With nothing read there is no expression to search, so a written property alone does not ask
    // for another pass.
    ParamDictByElement reads;
    EXPECT_FALSE(NeedResync(reads, writtenProperties));
}

// An expression the host computes from a property just written must be read again.
TEST_F(SyncTest, ExpressionOfAWrittenPropertyAsksForAnotherPass)
{
    Load("sync_resync.json");
    UpdatePropertyCache();
    Host::ClearReport();
    const GS::Array<API_Guid> again = Sync({"W-1"});
    ASSERT_EQ(again.GetSize(), 1u);
    EXPECT_EQ(again[0], Id("W-1"));
    EXPECT_EQ(Value("W-1", "B"), "a1");
    // The message puts the written property first and the property whose expression uses it
    // second, both as lower-case raw names.
    EXPECT_NE(Host::GetReportText().find(
                  "Find property in expression for resync: {@property:s/b} => {@property:s/twice}"),
              std::string::npos)
        << Host::GetReportText();
}

TEST_F(SyncTest, FamiliesOfElementTypes)
{
    struct Case {
        API_ElemTypeID type;
        const char* enabledBy;  // the one toggle that turns the type on; "" none
        const char* relatedBy;
    };
    // The two answers can differ for one type: a skylight is switched on by widoS, but its related
    // elements follow wallS. A dimension is not switched on by any toggle, yet its related
    // elements still follow wallS.
    const Case cases[] = {
        {API_WallID, "wallS", "wallS"},       {API_MorphID, "wallS", "wallS"},
        {API_WindowID, "widoS", "widoS"},     {API_SkylightID, "widoS", "wallS"},
        {API_ZoneID, "objS", "wallS"},        {API_ExternalElemID, "objS", "wallS"},
        {API_CurtainWallID, "cwallS", "cwallS"}, {API_RailingID, "cwallS", "wallS"},
        {API_DimensionID, "", "wallS"},
    };
    const char* const toggles[] = {"wallS", "widoS", "objS", "cwallS"};
    for (const Case& c : cases)
        for (const char* on : toggles) {
            // All four toggles are set explicitly, one on and three off, so the defaults of
            // SyncSettings cannot affect the outcome. Nine types with four toggles give 36
            // combinations.
            SyncSettings only;
            only.SetWallS(std::string(on) == "wallS");
            only.SetWidoS(std::string(on) == "widoS");
            only.SetObjS(std::string(on) == "objS");
            only.SetCwallS(std::string(on) == "cwallS");
            EXPECT_EQ(IsElementTypeEnabled(c.type, only), std::string(on) == c.enabledBy) << c.type << " " << on;
            EXPECT_EQ(IsRelatedSyncEnabled(c.type, only), std::string(on) == c.relatedBy) << c.type << " " << on;
        }
}

TEST_F(SyncTest, SyncByTypeStopsWhenCancelled)
{
    Load("sync_engine.json");
    UpdatePropertyCache();
    ParamDictByElement queue;
    SyncedElements synced;
    Host::ClearReport();
    // False means the run reached its end. All three walls are then in the synced set.
    EXPECT_FALSE(SyncByType(API_WallID, settings, queue, 2, synced));
    EXPECT_EQ(synced.GetSize(), 3u);
    EXPECT_NE(Host::GetReportText().find("SyncByType: Wall 3 qty 0.000 s"), std::string::npos)
        << Host::GetReportText();

    // A separate queue and set are used because the first run has already recorded the walls in
    // its own.
    ParamDictByElement queue2;
    SyncedElements synced2;
    Host::SetProcessCancelAfter(0);
    EXPECT_TRUE(SyncByType(API_WallID, settings, queue2, 2, synced2));
    // The cancel is noticed after the first wall has been recorded, so the set holds one element
    // rather than none.
    EXPECT_EQ(synced2.GetSize(), 1u);
}

}  // namespace
