// Zone and opening parameter maps: markers resolved against the project's property descriptions,
// the read requests of a run, and each entry's value taken from its first readable candidate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "ElementsReadWrite.hpp"
#include "Host.hpp"
#include "ParamDict.hpp"
#include "PropertyCache.hpp"
#include "roombook/collect/ReadParamMap.hpp"

namespace {

using namespace Roombook;

// Returns an entry's candidates in stored order, the order in which they are tried. A missing
// entry records a failure as well as returning an empty list, so a check against an empty list
// still tells "no candidates" from "no entry".
std::vector<std::string> Candidates(const ReadParamMap& map, const char* name)
{
    std::vector<std::string> out;
    const ReadParam* param = map.GetPtr(name);
    if (param == nullptr) {
        ADD_FAILURE() << "no entry " << name;
        return out;
    }
    for (const GS::UniString& candidate : param->candidates) out.push_back(candidate.ToUtf8());
    return out;
}

// Lists the keys in the dictionary's iteration order, so comparing the result with a fixed list
// checks their order as well as their presence.
std::vector<std::string> Keys(const ParamDict& dict)
{
    std::vector<std::string> keys;
    for (const auto& entry : dict) keys.push_back(entry.key.ToUtf8());
    return keys;
}

using Strings = std::vector<std::string>;

class ReadParamMapTest : public TestHost::AddOnTest {
protected:
    // The project goes in before the property cache is updated, because markers are looked up in
    // property descriptions. The report is cleared last, so that tests counting messages see only
    // those of their own run.
    void LoadParams()
    {
        Load("zone_params.json");
        UpdatePropertyCache();
        Host::ClearReport();
    }

    // The run's requests for the elements given by type, read as the run reads them.
    void BuildAndRead(std::initializer_list<std::pair<Int32, std::initializer_list<const char*>>> byType)
    {
        // Both maps and the lists by element type must be complete before the requests are built
        // from them. ElementsRead then fills context.requests in place, which is where the tests
        // look for the values.
        ReadParamMap_BuildZone(zoneMap);
        ReadParamMap_BuildOpening(openingMap);
        for (const auto& type : byType)
            for (const char* id : type.second) ElementsByType_Add(Id(id), type.first, context.elementsByType);
        RoomBook_BuildReadRequests(context, openingMap, zoneMap);
        ParamHelpers::ElementsRead(context.requests);
    }

    // The test framework creates a new fixture object for each test, so these start out empty. A
    // test that builds twice has to reset the context itself.
    RoomBookContext context;
    ZoneParamMap zoneMap;
    OpeningParamMap openingMap;
};

TEST_F(ReadParamMapTest, WithoutPropertiesOnlyTheGdlCandidatesRemain)
{
    // The finishing palette builds the map outside any run, on whatever project is open.
    ReadParamMap_BuildZone(zoneMap);
    // The 42 entries split into 24 without candidates, counted below, and 18 that have at least
    // one GDL source.
    ASSERT_EQ(zoneMap.GetSize(), 42u);
    UInt32 withoutCandidates = 0;
    for (const auto& entry : zoneMap) {
        // Nothing has been read yet, so each entry must still be unfound and its value untyped.
        // Result keys are no exception here, as there is no property for them to resolve to.
        EXPECT_FALSE(entry.value.found) << entry.key.ToUtf8();
        EXPECT_EQ(entry.value.value.type, 0) << entry.key.ToUtf8();
        if (entry.value.candidates.IsEmpty()) ++withoutCandidates;
    }
    // om_reveals, the 17 result keys and the 6 create switches have no GDL source.
    EXPECT_EQ(withoutCandidates, 24u);
    EXPECT_EQ(Candidates(zoneMap, "has_ceil"), Strings{"{@gdl:ispot}"});
    EXPECT_EQ(Candidates(zoneMap, "tip_otd"), Strings{"{@gdl:tip_otd}"});
    EXPECT_EQ(Candidates(zoneMap, "om_ceil"),
              (Strings{"{@gdl:stupmat}", "{@gdl:vots}", "{@gdl:vots_fill}", "{@gdl:vots_bmat}"}));
    EXPECT_EQ(Candidates(zoneMap, "height_down"), (Strings{"{@gdl:hpan}", "{@gdl:z17}"}));
    EXPECT_FALSE(zoneMap.ContainsKey("om_floor_skirting.rawname_bytype"));

    ReadParamMap_BuildOpening(openingMap);
    ASSERT_EQ(openingMap.GetSize(), 3u);
    EXPECT_EQ(Candidates(openingMap, "frame"), Strings{"{@gdl:gs_frame_thk}"});
    EXPECT_EQ(Candidates(openingMap, "sill"), Strings{"{@gdl:gs_wido_sill}"});
    // The entry exists but has nothing to read: its source is a property, and none is loaded here.
    EXPECT_EQ(Candidates(openingMap, "reveal_onoff"), Strings{});
}

TEST_F(ReadParamMapTest, MarkersResolveToTheFirstPropertyThatHoldsThemWhole)
{
    LoadParams();
    ReadParamMap_BuildZone(zoneMap);
    // The expected state of an entry right after the build. For ordinary entries found stays false
    // until an element is read, while a resolved result key is found at once and carries the raw
    // property key as its text value.
    struct Case {
        const char* name;
        Strings candidates;
        bool found;
        const char* value;
    };
    // A resolved property goes ahead of the GDL candidates, so it wins whenever it is readable:
    // tip_pot tries finish/ceiling first and {@gdl:tip_pot} second. Where no property matches, the
    // GDL list is left as it was, and a result key such as om_ceil.rawname stays empty and
    // unfound.
    const Case cases[] = {
        {"tip_pot", {"{@property:finish/ceiling}", "{@gdl:tip_pot}"}, false, ""},
        // "quill_mark_fin_type_ceil_cornice" and "..._type_floor" are no match for "..._type".
        {"tip_otd", {"{@gdl:tip_otd}"}, false, ""},
        {"tip_plint_pot", {"{@property:finish/cornice}", "{@gdl:tip_plint_pot}"}, false, ""},
        {"om_main", {"{@property:finish/main}", "{@gdl:stwallmat}", "{@gdl:votw}"}, false, ""},
        {"om_reveals", {}, false, ""},
        // A result key stops at its first match; of two equal markers the first definition wins.
        {"om_main.rawname", {"{@property:finish/main result}"}, true, "{@property:finish/main result}"},
        {"om_up.rawname", {"{@property:finish/main result}"}, true, "{@property:finish/main result}"},
        {"om_down.rawname", {"{@property:finish/down result}"}, true, "{@property:finish/down result}"},
        {"length_skirting.rawname", {"{@property:finish/skirting length}"}, true,
         "{@property:finish/skirting length}"},
        {"om_ceil.rawname", {}, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Candidates(zoneMap, c.name), c.candidates) << c.name;
        const ReadParam& param = zoneMap.Get(c.name);
        EXPECT_EQ(param.found, c.found) << c.name;
        EXPECT_EQ(param.value.uniStringValue.ToUtf8(), c.value) << c.name;
    }
}

TEST_F(ReadParamMapTest, SkirtingTypeMarkerResolvesOnlyTheSkirtingType)
{
    // The only description also contains the shorter texts "quill_mark_fin_type_floor" and
    // "quill_mark_fin_type". A plain substring search would therefore hand this property to
    // tip_pol and tip_otd too, but both must keep just their GDL candidate. The group "F" and the
    // name "Skirting" appear in lower case in the resulting key.
    LoadAndRefresh(R"({"propertyGroups": [{"name": "F", "properties": [
        {"name": "Skirting", "description": "quill_mark_fin_type_floor_skirting"}]}]})");
    ReadParamMap_BuildZone(zoneMap);
    EXPECT_EQ(Candidates(zoneMap, "tip_plint_pol"), (Strings{"{@property:f/skirting}", "{@gdl:tip_plint_pol}"}));
    EXPECT_EQ(Candidates(zoneMap, "tip_pol"), Strings{"{@gdl:tip_pol}"});
    EXPECT_EQ(Candidates(zoneMap, "tip_otd"), Strings{"{@gdl:tip_otd}"});
}

TEST_F(ReadParamMapTest, RequestsNameEveryCandidate)
{
    // A map without entries adds nothing to the request table.
    ReadParamMap map;
    ParamDict requests;
    ReadParamMap_AddRequests(requests, map);
    EXPECT_TRUE(requests.IsEmpty());

    ReadParam frame;
    frame.candidates.Push("{@gdl:gs_frame_thk}");
    ReadParam onOff;
    onOff.candidates.Push("{@property:opening/reveal}");
    // The same key is a candidate of both entries. Three candidates therefore make two requests,
    // and the shared one keeps the place it got from the first entry.
    onOff.candidates.Push("{@gdl:gs_frame_thk}");
    map.Add("frame", frame);
    map.Add("reveal_onoff", onOff);
    ReadParamMap_AddRequests(requests, map);
    EXPECT_EQ(Keys(requests), (Strings{"{@gdl:gs_frame_thk}", "{@property:opening/reveal}"}));
    // A request only names what to read; it becomes valid when a read has supplied a value.
    EXPECT_FALSE(requests.Get("{@gdl:gs_frame_thk}").isValid);
}

TEST_F(ReadParamMapTest, EachElementTypeGetsItsOwnRequests)
{
    LoadParams();
    // W-2 is left out of the partition of the only room listing it, W-3 of one room of two.
    OtdRoom first;
    // The first room lists W-1, W-2 and W-3 as sources, the second lists only W-3. With W-2 and
    // W-3 in the first room's surfaceWalls, W-2 has no room left that needs its layers, while W-3
    // still has the second room.
    OtdRoom second;
    for (const char* id : {"W-1", "W-2", "W-3"}) {
        RoomSurfaceSource source;
        source.elementGuid = Id(id);
        source.elementType = 1;
        first.candidates.sources.Push(source);
    }
    first.surfaceWalls.Add(Id("W-2"), true);
    first.surfaceWalls.Add(Id("W-3"), true);
    // Index 2 is W-3, the last one pushed by the loop above. The second room's surfaceWalls stays
    // empty, which is what keeps the layer requests of W-3 alive.
    second.candidates.sources.Push(first.candidates.sources[2]);
    context.rooms.Add(Id("Z-PROPS"), first);
    context.rooms.Add(Id("Z-OLD"), second);
    // The rooms have to be in the context before this call, since the requests of a wall depend on
    // them.
    BuildAndRead({{17, {"Z-PROPS"}}, {4, {"WIN-1"}}, {5, {"D-1"}}, {1, {"W-1", "W-2", "W-3"}}, {8, {"S-1"}}});

    const ParamDict& zone = context.requests.Get(Id("Z-PROPS"));
    for (const char* key : {"{@property:finish/ceiling}", "{@gdl:tip_pot}", "{@gdl:walldownhigh}",
                            "{@property:finish/main result}"})
        EXPECT_TRUE(zone.ContainsKey(key)) << key;
    // Opening parameters must not leak into a zone's requests, though both maps are handed to the
    // same build call.
    EXPECT_FALSE(zone.ContainsKey("{@gdl:gs_frame_thk}"));

    // Types 4 and 5 share the opening map, so both elements ask for exactly the same three keys.
    for (const char* id : {"WIN-1", "D-1"}) {
        EXPECT_EQ(Keys(context.requests.Get(Id(id))),
                  (Strings{"{@gdl:gs_frame_thk}", "{@gdl:gs_wido_sill}", "{@property:opening/reveal}"}))
            << id;
    }

    for (const char* id : {"W-1", "W-3", "S-1"})
        EXPECT_TRUE(context.requests.Get(Id(id)).ContainsKey("{@material:layers,20}")) << id;
    // A wall whose layers no room needs is still asked for its on/off and finish switches, but for
    // no material key. The list is compared whole, so an added request or a changed order fails
    // here.
    EXPECT_EQ(Keys(context.requests.Get(Id("W-2"))),
              (Strings{"{@flag:rawname_element_onoff}", "{@property:layers/elemon}", "{@flag:rawname_hasfin_elem}",
                       "{@property:layers/elemhas}"}));
    EXPECT_TRUE(context.requests.Get(Id("W-2")).Get("{@property:layers/elemon}").isValid);

    // The layer rule and its dictionary are kept in the context, apart from the requests by
    // element. The dictionary holds what the layer template needs and none of the zone parameters.
    EXPECT_EQ(context.layerRule.rawName.ToUtf8(), "{@material:layers,20}");
    EXPECT_TRUE(context.layerDict.ContainsKey("{@material:layers,20}"));
    EXPECT_FALSE(context.layerDict.ContainsKey("{@gdl:tip_pot}"));
    // Walls and slabs share one layer rule, built once: its missing markers are reported once.
    EXPECT_EQ(TestHost::Occurrences(Host::GetReportText(), "Required properties"), 1u);
}

TEST_F(ReadParamMapTest, WithoutPartitionlessWallsEveryWallGetsTheLayerRequests)
{
    LoadParams();
    // W-2 is the wall that lost its layer requests in the previous test. Without rooms in the
    // context nothing excludes it, so it asks for the layers like W-1.
    BuildAndRead({{1, {"W-1", "W-2"}}});
    EXPECT_TRUE(context.requests.Get(Id("W-2")).ContainsKey("{@material:layers,20}"));
    // A zone not listed by type gets no request table at all.
    EXPECT_FALSE(context.requests.ContainsKey(Id("Z-PROPS")));
}

// Listed under two types, an element asks for what both ask, the second type's keys after the
// first's and marked as its own.
TEST_F(ReadParamMapTest, AnElementListedTwiceAsksForBothTypes)
{
    LoadParams();
    ReadParamMap_BuildZone(zoneMap);
    ReadParamMap_BuildOpening(openingMap);
    ElementsByType_Add(Id("WIN-1"), 4, context.elementsByType);
    ElementsByType_Add(Id("W-1"), 1, context.elementsByType);
    RoomBook_BuildReadRequests(context, openingMap, zoneMap);
    // The expected table is put together from two elements listed once each: the window's requests
    // go in first, then those of the wall are merged in under the window's guid. This gives both
    // the key order and the fromGuid marks to compare with.
    ParamDictByElement expected;
    expected.Add(Id("WIN-1"), context.requests.Get(Id("WIN-1")));
    AddParamDict2ParamDictByElement(Id("WIN-1"), context.requests.Get(Id("W-1")), expected);
    const ParamDict& want = expected.Get(Id("WIN-1"));

    // The context is replaced so that the second build starts without the elements and requests of
    // the first. The reference want points into expected, not into the context, and so stays
    // usable.
    context = RoomBookContext();
    ElementsByType_Add(Id("WIN-1"), 4, context.elementsByType);
    // The repeated entry under type 4 is deliberate: a duplicate within one type must leave the
    // table the same as a single listing would.
    ElementsByType_Add(Id("WIN-1"), 4, context.elementsByType);
    ElementsByType_Add(Id("WIN-1"), 1, context.elementsByType);
    RoomBook_BuildReadRequests(context, openingMap, zoneMap);
    ASSERT_EQ(context.requests.GetSize(), 1u);
    const ParamDict& merged = context.requests.Get(Id("WIN-1"));
    // This has to stop the test on a mismatch, because the loop below looks up each merged key in
    // want and relies on its being there.
    ASSERT_EQ(Keys(merged), Keys(want));
    EXPECT_TRUE(merged.ContainsKey("{@material:layers,20}"));
    for (const auto& entry : merged)
        EXPECT_EQ(entry.value.fromGuid, want.Get(entry.key).fromGuid) << entry.key.ToUtf8();
}

TEST_F(ReadParamMapTest, FillTakesTheFirstValidCandidate)
{
    LoadParams();
    BuildAndRead({{17, {"Z-PROPS", "Z-OLD", "Z-EMPTY"}}, {4, {"WIN-1"}}});

    // Filling writes into the map it is given, so every element gets its own copy of the built
    // map. Reusing one map would let values found for one zone show up as those of the next.
    ZoneParamMap props = zoneMap;
    EXPECT_TRUE(ReadParamMap_FillFromElement(Id("Z-PROPS"), context.requests, props));
    // A property's value is text, whatever the property's type.
    EXPECT_EQ(props.Get("tip_pot").value.uniStringValue.ToUtf8(), "Paint");
    EXPECT_EQ(props.Get("tip_pot").value.type, 3);
    EXPECT_EQ(props.Get("height_main").value.type, 3);
    EXPECT_NEAR(props.Get("height_main").value.doubleValue, 2.7, 1e-9);
    EXPECT_FALSE(props.Get("create_floor_elements").value.boolValue);
    // found is checked beside the value because a switch that was read as false and one that was
    // never read both hold false.
    EXPECT_TRUE(props.Get("create_floor_elements").found);
    EXPECT_NEAR(props.Get("height_down").value.doubleValue, 0.9, 1e-9);
    // Property values arrive as type 3, so another type shows that this height came from a GDL
    // candidate.
    EXPECT_NE(props.Get("height_down").value.type, 3);
    EXPECT_EQ(props.Get("tip_otd").value.uniStringValue.ToUtf8(), "W1");
    EXPECT_FALSE(props.Get("has_ceil").found);
    // A result key keeps the raw key it was resolved to.
    EXPECT_EQ(props.Get("om_main.rawname").value.uniStringValue.ToUtf8(), "{@property:finish/main result}");

    // The properties are not available for the old zone: its GDL parameters stand in.
    ZoneParamMap old = zoneMap;
    EXPECT_TRUE(ReadParamMap_FillFromElement(Id("Z-OLD"), context.requests, old));
    EXPECT_EQ(old.Get("tip_pot").value.uniStringValue.ToUtf8(), "Paint");
    EXPECT_TRUE(old.Get("has_ceil").found);
    EXPECT_FALSE(old.Get("has_ceil").value.boolValue);
    // A ceiling material of 0 is no material: the next candidate is taken.
    EXPECT_TRUE(old.Get("om_ceil").found);
    EXPECT_EQ(old.Get("om_ceil").value.intValue, 7);

    ZoneParamMap empty = zoneMap;
    // The result is false when the element supplies nothing: Z-EMPTY was requested but has no
    // usable value, W-1 was not requested at all, and the last map has no entries to fill.
    EXPECT_FALSE(ReadParamMap_FillFromElement(Id("Z-EMPTY"), context.requests, empty));
    ZoneParamMap unread = zoneMap;
    EXPECT_FALSE(ReadParamMap_FillFromElement(Id("W-1"), context.requests, unread));
    ZoneParamMap none;
    EXPECT_FALSE(ReadParamMap_FillFromElement(Id("Z-PROPS"), context.requests, none));
}

TEST_F(ReadParamMapTest, SwitchedOffMaterialCandidatesArePassedOver)
{
    // Only vots and vots_fill are switched by their value; any other candidate is taken as read.
    struct Case {
        const char* candidate;
        bool value;
        bool taken;
    };
    const Case cases[] = {
        {"{@gdl:vots}", false, false},     {"{@gdl:vots}", true, true},   {"{@gdl:vots_fill}", false, false},
        {"{@gdl:vots_bmat}", false, true}, {"{@gdl:stupmat}", false, true},
    };
    // The read results are made by hand for this guid, so the choice between candidates is tested
    // without a project or a host read.
    const API_Guid zone = APIGuidFromString("B0000000-0000-4000-8000-000000000001");
    for (const Case& c : cases) {
        ParamValue value = TestHost::Request(c.candidate);
        value.isValid = true;
        value.val.type = 4;
        // Only boolValue is set and intValue is left alone, so an accepted candidate is recognised
        // below by an intValue of 0.
        value.val.boolValue = c.value;
        ParamValue fallback = TestHost::Request("{@gdl:fallback}");
        fallback.isValid = true;
        // The fallback's 9 marks that the first candidate was skipped. For example, vots read as
        // false gives 9, vots read as true gives 0, and vots_bmat read as false gives 0 as well
        // because its value does not switch it.
        fallback.val.intValue = 9;
        ParamDictByElement results;
        results[zone].Add(c.candidate, value);
        results[zone].Add("{@gdl:fallback}", fallback);
        ReadParamMap map;
        ReadParam param;
        // The tested candidate must be pushed before the fallback, since the first acceptable one
        // wins and the fallback is always acceptable here.
        param.candidates.Push(c.candidate);
        param.candidates.Push("{@gdl:fallback}");
        map.Add("om_ceil", param);
        EXPECT_TRUE(ReadParamMap_FillFromElement(zone, results, map)) << c.candidate;
        EXPECT_EQ(map.Get("om_ceil").value.intValue, c.taken ? 0 : 9) << c.candidate << " " << c.value;
    }
}

}  // namespace

namespace {

// Every read value and composite layer of a request table, in table order.
std::string ReadState(const ParamDictByElement& requests, const CompositeTablesByElement& composites)
{
    // Flattening a read to text lets two whole results be compared by one string equality, with
    // differences in table order included. Doubles are printed with six decimals, so a smaller
    // deviation does not show.
    std::string out;
    for (const auto& element : requests) {
        out += APIGuidToString(element.key).ToUtf8() + "\n";
        for (const auto& entry : element.value) {
            const ParamValue& value = entry.value;
            out += "  " + entry.key.ToUtf8() + " " + std::to_string(value.isValid) + " " +
                   std::to_string(value.val.type) + " " + value.val.uniStringValue.ToUtf8() + " " +
                   std::to_string(value.val.doubleValue) + " " + std::to_string(value.val.intValue) + " " +
                   std::to_string(value.val.boolValue) + " " + APIGuidToString(DefinitionGuid(value)).ToUtf8() +
                   " " + DefinitionOf(value).description.ToUtf8() + "\n";
        }
    }
    // The composite layers follow after all elements, each under its element guid and key, so a
    // layer filed under the wrong element changes the text too.
    for (const auto& element : composites)
        for (const auto& entry : element.value) {
            out += APIGuidToString(element.key).ToUtf8() + " " + entry.key.ToUtf8() + "\n";
            for (const ParamValueComposite& layer : entry.value.layers)
                out += "  " + std::to_string(layer.index) + " " + std::to_string(layer.thickness) + " " +
                       layer.text.ToUtf8() + "\n";
        }
    return out;
}

}  // namespace

// Read a batch at a time, from the table or from the forms, the requests and composites are
// those of one read of the whole table.
TEST_F(ReadParamMapTest, RequestsReadInBatchesEqualOneRead)
{
    LoadParams();
    // Each call starts from a new context, because a read fills the requests in place and a second
    // read must not find values left by the first. Passing forms builds those instead of the
    // request table by element.
    const auto build = [this](RequestForms* forms = nullptr) {
        context = RoomBookContext();
        ReadParamMap_BuildZone(zoneMap);
        ReadParamMap_BuildOpening(openingMap);
        for (const auto& type : {std::make_pair(17, std::vector<const char*>{"Z-PROPS", "Z-OLD"}),
                                 std::make_pair(4, std::vector<const char*>{"WIN-1"}),
                                 std::make_pair(5, std::vector<const char*>{"D-1"}),
                                 std::make_pair(1, std::vector<const char*>{"W-1", "W-2", "W-3"}),
                                 std::make_pair(8, std::vector<const char*>{"S-1"})})
            for (const char* id : type.second) ElementsByType_Add(Id(id), type.first, context.elementsByType);
        if (forms != nullptr) {
            RoomBook_BuildRequestForms(context, openingMap, zoneMap, *forms);
        } else {
            RoomBook_BuildReadRequests(context, openingMap, zoneMap);
        }
    };
    build();
    CompositeTablesByElement composites;
    ListDataByElement listData;
    ParamHelpers::ElementsReadWithComponents(context.requests, composites, listData, true, false);
    const std::string expected = ReadState(context.requests, composites);
    // Guards the comparisons below: if the layer key were missing from the baseline, they could
    // match without covering composites.
    ASSERT_NE(expected.find("{@material:layers,20}"), std::string::npos);
    // The build lists eight elements, so the sizes cover single elements, small groups and a batch
    // larger than the whole table.
    for (const USize batchSize : {USize(1), USize(2), USize(64)}) {
        SCOPED_TRACE(batchSize);
        RequestForms forms;
        build(&forms);
        // Fewer forms than entries in formOf means that some elements share a form, which this
        // expects of the doubled zones, openings and walls.
        EXPECT_LT(forms.forms.GetSize(), forms.formOf.GetSize());
        ParamDictByElement fromForms;
        CompositeTablesByElement formComposites;
        ListDataByElement formListData;
        // The form read delivers into a separate, initially empty table, whereas the table read
        // further down fills context.requests itself.
        RoomBook_ReadRequestForms(forms, fromForms, formComposites, formListData, batchSize);
        EXPECT_EQ(ReadState(fromForms, formComposites), expected);

        build();
        CompositeTablesByElement batchComposites;
        ListDataByElement batchListData;
        RoomBook_ReadRequests(context.requests, batchComposites, batchListData, batchSize);
        EXPECT_EQ(ReadState(context.requests, batchComposites), expected);
    }

    // Elements other than zones keep their valid values and switch entries, without host
    // property records; zones keep everything.
    const ParamDictByElement whole = context.requests;
    // The full result was saved in whole before this call, as building again discards the context
    // it was read into.
    build();
    GS::HashSet<API_Guid> zones;
    zones.Add(Id("Z-PROPS"));
    zones.Add(Id("Z-OLD"));
    CompositeTablesByElement keptComposites;
    ListDataByElement keptListData;
    // The optional last argument names the elements to keep in full; the reads above leave it out
    // and keep everything for every element.
    RoomBook_ReadRequests(context.requests, keptComposites, keptListData, 2, &zones);
    // The expected result is derived from the full read by applying the same filter by hand, so
    // the test does not depend on which keys the project happens to leave unread.
    ParamDictByElement filtered = whole;
    for (auto& element : filtered) {
        if (zones.Contains(element.key)) continue;
        // Keys are gathered first and deleted after the loop, since removing entries from a table
        // while iterating over it would upset the iteration.
        GS::Array<GS::UniString> unread;
        for (const auto& entry : element.value)
            if (!entry.value.isValid && !entry.key.BeginsWith("{@flag:") && !entry.key.BeginsWith("{@material:"))
                unread.Push(entry.key);
        // An element never loses its last entry: if all its keys are due for removal, the first
        // one is spared. With three entries, all unread, two are deleted and one remains.
        if (!unread.IsEmpty() && unread.GetSize() == element.value.GetSize()) unread.Delete(0);
        for (const GS::UniString& key : unread) element.value.Delete(key);
    }
    // The composites are compared with those of the unfiltered read, so dropping unread values
    // must not cost any layers.
    EXPECT_EQ(ReadState(context.requests, keptComposites), ReadState(filtered, composites));
    // Proves that the filter removed something; otherwise the equality above would also hold for a
    // read that ignores it.
    EXPECT_LT(ReadState(context.requests, keptComposites).size(), expected.size());
    // These two flags keep the checks in the loop from passing on nothing: at least one zone entry
    // must still have its property record, and at least one other element must have a definition
    // although its property records are gone.
    bool zoneKeptProperty = false;
    bool wallHadDefinition = false;
    for (const auto& element : context.requests)
        for (const auto& entry : element.value) {
            if (zones.Contains(element.key)) {
                zoneKeptProperty = zoneKeptProperty || entry.value.property != nullptr;
            } else {
                EXPECT_EQ(entry.value.property, nullptr) << entry.key.ToUtf8();
                wallHadDefinition = wallHadDefinition || entry.value.definition != nullptr;
            }
        }
    EXPECT_TRUE(zoneKeptProperty);
    EXPECT_TRUE(wallHadDefinition);
}
