// Writing finish types into zones: the whole-call refusals, what each zone gets, the one undo step
// and its name, the read-back, a zone locked as the command starts, and the progress counts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "ElementsReadWrite.hpp"
#include "GS/Guid.hpp"
#include "HostCalls.hpp"
#include "HostUndo.hpp"
#include "palette/ZoneFinishUpdate.hpp"

namespace {

using Patch = std::vector<std::pair<const char*, const char*>>;  // JSON pointer → JSON value text

// Adjacent raw literals join into one JSON object. Every type a test sends starts from it, and
// unpatched it has to equal what Z-SAME holds in the loaded project: change a value here and the
// test that expects "unchanged" sees "updated".
const char* const kBaseType =
    R"({"id":"t","name":"Same","ceiling":{"type":"Paint","plinth":"Cornice","heightMm":2700,"byZoneHeight":false},)"
    R"("aboveCeiling":{"type":null},"floor":{"type":"Tile floor","plinth":"Skirting"},"walls":{"finish":"Plaster"},)"
    R"("columns":{"sameAsWalls":false,"finish":"Tile"},"wallBottom":{"finish":"Tile","heightMm":900}})";

// The zones' own values of "Same", renamed and patched.
std::string Type(const std::string& id, const std::string& name, const Patch& patch = {})
{
    // The base text is parsed anew on each call, so one type's patch can't leak into the next.
    rapidjson::Document type;
    type.Parse(kBaseType);
    auto& a = type.GetAllocator();
    rapidjson::Pointer("/id").Set(type, rapidjson::Value(id.c_str(), a), a);
    rapidjson::Pointer("/name").Set(type, rapidjson::Value(name.c_str(), a), a);
    for (const auto& change : patch) {
        // Patch values are JSON text, so null, true and 3000 keep their JSON types and a string
        // has to bring its own quotes. The parsed value dies with the loop pass, hence the deep
        // copy into the type's allocator. Set also creates a member that isn't there, which is how
        // "/zoneCount" becomes an unknown member.
        rapidjson::Document value;
        value.Parse(change.second);
        rapidjson::Pointer(change.first).Set(type, rapidjson::Value(value, a), a);
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    type.Accept(writer);
    return buffer.GetString();
}

// The columns ask for both the walls' finish and a Brick of their own, so a test can see which
// wins. The unset wall bottom keeps the base's height of 900, which then must not reach the zone.
const Patch kKitchen = {{"/ceiling/type", "\"Gypsum\""},      {"/ceiling/plinth", "null"},
                        {"/ceiling/heightMm", "3000"},        {"/aboveCeiling/type", "\"Plaster\""},
                        {"/walls/finish", "\"Tile\""},        {"/columns/sameAsWalls", "true"},
                        {"/columns/finish", "\"Brick\""},     {"/wallBottom/finish", "null"}};

// One call of the progress function, kept in the order the calls came.
struct Step {
    std::string stage;
    UInt32 current;
    UInt32 total;
};

class ZoneFinishUpdateTest : public TestHost::AddOnTest {
protected:
    // The cache is refreshed after the project is loaded, as it describes that project. The report
    // is cleared last, so a test reads only what its own calls add to it.
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("zone_finish_update.json");
        UpdatePropertyCache();
        Host::ClearReport();
    }

    // Runs the update on the array of the given type texts; the reply parsed into `reply`.
    std::string Update(const std::vector<std::string>& types)
    {
        std::string text = "[";
        for (size_t i = 0; i < types.size(); ++i) text += (i > 0 ? "," : "") + types[i];
        text += "]";
        rapidjson::Document request;
        request.Parse(text.c_str());
        // Only the steps of the latest call are kept, so a test that updates twice doesn't mix
        // their counts.
        steps.clear();
        const std::string answer =
            UpdateFinishZoneTypes(request, [this](const GS::UniString& stage, UInt32 current, UInt32 total) {
                steps.push_back({stage.ToUtf8(), current, total});
            }).ToUtf8();
        // Parsing replaces the former reply, so a reference that Entry returned before this call
        // must not be used after it.
        reply.Parse(answer.c_str());
        EXPECT_FALSE(reply.HasParseError()) << answer;
        return answer;
    }

    // The zone's entry in the result of type i.
    const rapidjson::Value& Entry(rapidjson::SizeType i, const char* zone)
    {
        // The null value gives the function something to refer to when the zone is missing.
        // ADD_FAILURE marks the test failed without leaving it, and Outcome turns the null into
        // "?" instead of reading members of it.
        static const rapidjson::Value none;
        // The entries carry ids as text, so the zone's id is turned into text too and compared
        // character by character.
        const std::string guid = APIGuid2GSGuid(Id(zone)).ToUniString().ToUtf8();
        for (const rapidjson::Value& entry : reply["results"][i]["zones"].GetArray())
            if (guid == entry["id"].GetString()) return entry;
        ADD_FAILURE() << "no entry for " << zone;
        return none;
    }

    // Joins status, field and error code with single blanks. An empty field therefore leaves two
    // blanks in a row, as in "updated  0"; a failure reads like "failed transaction -2130313215".
    std::string Outcome(rapidjson::SizeType i, const char* zone)
    {
        const rapidjson::Value& entry = Entry(i, zone);
        if (!entry.IsObject()) return "?";
        return std::string(entry["status"].GetString()) + " " + entry["field"].GetString() + " " +
               std::to_string(entry["errorCode"].GetInt());
    }

    // The zone's value under the raw key as text: reals with three decimals.
    static std::string Read(const char* zone, const char* key)
    {
        // Asks the host anew for this one key, so the text shows what the zone holds now and not
        // what the update replied.
        ParamDictByElement dicts;
        dicts.Add(Id(zone), TestHost::Dict({key}));
        ParamHelpers::ElementsRead(dicts);
        const ParamValue& value = dicts.Get(Id(zone)).Get(key);
        // A dash stands for a value that couldn't be read, which keeps it apart from an empty
        // text.
        if (!value.isValid) return "-";
        // The value's type code picks the field to read: 1 is an integer, 2 a real, 4 a boolean,
        // and the rest are shown as text. The same 3 metres thus read "3" from an integer
        // parameter and "3.000" from a real one.
        switch (value.val.type) {
            case 1: return std::to_string(value.val.intValue);
            case 2: return GS::UniString::Printf("%.3f", value.val.rawDoubleValue).ToUtf8();
            case 4: return value.val.boolValue ? "true" : "false";
            default: return value.val.uniStringValue.ToUtf8();
        }
    }

    // Looks through the whole command log. Commands that aren't undoable may have run without
    // changing the answer.
    static bool RanUndoableCommand()
    {
        for (const Host::CommandRun& run : Host::GetCommandLog())
            if (run.undoable) return true;
        return false;
    }

    static std::string Code(GSErrCode code) { return std::to_string(static_cast<int>(code)); }

    rapidjson::Document reply;
    std::vector<Step> steps;
};

TEST_F(ZoneFinishUpdateTest, WholeCallRefusalsReadNothing)
{
    // The 1001 ids and names all differ, so the number of types is the only ground for refusing
    // this array.
    std::string many = "[";
    for (int i = 0; i < 1001; ++i) many += (i > 0 ? "," : "") + Type("id" + std::to_string(i), "n" + std::to_string(i));
    many += "]";
    // A refusal of the array as a whole names the stage "types"; a refusal over what its types
    // hold names "type". Both carry the same code.
    const std::string types = "{\"success\":false,\"stage\":\"types\",\"errorCode\":-2130313112}";
    const std::string type = "{\"success\":false,\"stage\":\"type\",\"errorCode\":-2130313112}";
    // In order: an object instead of an array, too many types, a repeated id, a repeated name, a
    // blank name, no height for a wall bottom that has a finish, a ceiling height of 99 mm, and a
    // member the format doesn't know.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{}", types},
        {many, types},
        {"[" + Type("a", "Same") + "," + Type("a", "Other") + "]", type},
        {"[" + Type("a", "Same") + "," + Type("b", "Same") + "]", type},
        {"[" + Type("a", "   ") + "]", type},
        {"[" + Type("a", "Same", {{"/wallBottom/heightMm", "null"}}) + "]", type},
        {"[" + Type("a", "Same", {{"/ceiling/heightMm", "99"}}) + "]", type},
        {"[" + Type("a", "Same", {{"/zoneCount", "1"}}) + "]", type},
    };
    for (const auto& c : cases) {
        rapidjson::Document request;
        request.Parse(c.first.c_str());
        // The whole answer is compared, so member order counts as well. A null progress function
        // is accepted. The message is cut at 200 characters because one request holds 1001 types.
        EXPECT_EQ(UpdateFinishZoneTypes(request, nullptr).ToUtf8(), c.second) << c.first.substr(0, 200);
    }
    // Counted after all the cases: none of the refusals got as far as asking the host for its
    // elements.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetElemList"), 0);
}

TEST_F(ZoneFinishUpdateTest, AnEmptyArrayOnlyCounts)
{
    // An empty array is a valid request. The zones are still looked through, which is where the
    // one unread zone comes from, but nothing is written.
    EXPECT_EQ(Update({}), "{\"success\":true,\"results\":[],\"unread\":1,\"ambiguous\":0}");
    EXPECT_FALSE(RanUndoableCommand());
}

TEST_F(ZoneFinishUpdateTest, TheMatchingZonesGetTheTypeInOneStepNamedByTheFirstType)
{
    // The project as text before the update; undoing the step at the end has to bring back exactly
    // this.
    const std::string before = Host::SaveProjectText();
    // The first type matches no zone, which shows that the step's name comes from the order of the
    // request and not from the types that wrote something.
    const std::string answer = Update({Type("n", "Nobody"), Type("k", "Kitchen", kKitchen)});
    // rfind with position 0 matches only at the start, so a result of 0 means the answer begins
    // with this text. It stops at the first zone's id. The counts add up: 3 matched are 2 updated
    // and 1 locked.
    EXPECT_EQ(answer.rfind(R"({"success":true,"results":[{"id":"n","matched":0,"updated":0,"unchanged":0,"locked":0,)"
                           R"("failed":0,"zones":[]},{"id":"k","matched":3,"updated":2,"unchanged":0,"locked":1,)"
                           R"("failed":0,"zones":[{"id":")",
                           0),
              0u)
        << answer;
    // An updated zone has its number and name left empty; only the locked one below is checked to
    // carry them.
    EXPECT_NE(answer.find(R"(","status":"updated","field":"","errorCode":0,"number":"","name":""},{"id":")"),
              std::string::npos);
    // 31 is the length of the expected ending, so both have to change together.
    EXPECT_EQ(answer.substr(answer.size() - 31), R"("}]}],"unread":1,"ambiguous":0})");
    // A zone is reported with its number and name, so the page can name it as the user knows it.
    EXPECT_EQ(std::string(Entry(1, "Z-KLOCKED")["number"].GetString()) + " " + Entry(1, "Z-KLOCKED")["name"].GetString(),
              "1.05 Pantry");
    ASSERT_TRUE(reply["success"].GetBool());
    EXPECT_STREQ(reply["results"][0]["id"].GetString(), "n");
    EXPECT_EQ(reply["results"][0]["matched"].GetUint(), 0u);
    EXPECT_TRUE(reply["results"][0]["zones"].Empty());
    const rapidjson::Value& kitchen = reply["results"][1];
    EXPECT_EQ(kitchen["matched"].GetUint(), 3u);
    EXPECT_EQ(kitchen["updated"].GetUint(), 2u);
    EXPECT_EQ(kitchen["locked"].GetUint(), 1u);
    EXPECT_EQ(Outcome(1, "Z-K1"), "updated  0");
    EXPECT_EQ(Outcome(1, "Z-KLOCKED"), "locked  0");
    EXPECT_EQ(reply["unread"].GetUint(), 1u);
    // Exactly one step for the whole call, however many types and zones it covers.
    EXPECT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"Nobody"});

    // The columns get the walls' Tile and not their own Brick, 3000 mm become 3.000 m, and an
    // unset wall bottom writes an empty finish with height 0 although the type still says 900. The
    // type name the zones were matched by stays as it was.
    const std::vector<std::pair<const char*, const char*>> written = {
        {"{@gdl:tip_pot}", "Gypsum"},     {"{@gdl:tip_plint_pot}", ""},   {"{@gdl:votw2}", "Plaster"},
        {"{@gdl:stwallmat}", "Tile"},      {"{@gdl:stcolumnmat}", "Tile"}, {"{@gdl:hroom_pot}", "3.000"},
        {"{@gdl:stwalldownmat}", ""},      {"{@gdl:hpan}", "0.000"},       {"{@gdl:tip_otd}", "Kitchen"},
    };
    for (const char* zone : {"Z-K1", "Z-K2"})
        for (const auto& value : written) EXPECT_EQ(Read(zone, value.first), value.second) << zone << value.first;
    // Matched exactly: a trailing space or another case is another type.
    EXPECT_EQ(Read("Z-KSPACE", "{@gdl:tip_pot}"), "Paint");
    // The names differ only in case, and that is enough for the zone to keep its old ceiling.
    EXPECT_EQ(Read("Z-KLOWER", "{@gdl:tip_pot}"), "Paint");
    EXPECT_EQ(Read("Z-KLOCKED", "{@gdl:tip_pot}"), "Paint");

    // With only one step on the list, a single undo must restore every zone the call wrote to.
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Host::SaveProjectText(), before);
}

TEST_F(ZoneFinishUpdateTest, AZoneAlreadyCarryingTheTypeIsUnchangedAndNoCommandRuns)
{
    // The unpatched base values, which Z-SAME already carries, so comparing them leaves nothing to
    // write.
    Update({Type("s", "Same")});
    EXPECT_EQ(Outcome(0, "Z-SAME"), "unchanged  0");
    EXPECT_EQ(reply["results"][0]["unchanged"].GetUint(), 1u);
    EXPECT_FALSE(RanUndoableCommand());
    // No step either, so the user's undo list doesn't gain an entry that would undo nothing.
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

TEST_F(ZoneFinishUpdateTest, ByZoneHeightWritesNoHeightAndNoFinishAboveTheCeiling)
{
    // The type still says 2700 mm and names a Plaster above the ceiling. With the switch on both
    // are passed over, and the zone gets 0 and an empty text in their place.
    Update({Type("s", "Same", {{"/ceiling/byZoneHeight", "true"}, {"/aboveCeiling/type", "\"Plaster\""}})});
    EXPECT_EQ(Outcome(0, "Z-SAME"), "updated  0");
    EXPECT_EQ(Read("Z-SAME", "{@gdl:hroom_pot}"), "0.000");
    EXPECT_EQ(Read("Z-SAME", "{@gdl:votw2}"), "");
}

TEST_F(ZoneFinishUpdateTest, AutomaticMaterialsAreSwitchedOffFirstAndOnlyFromZeroOrOne)
{
    // Two zones carry this type, so the test also shows that one zone's refusal doesn't hold back
    // the other.
    Update({Type("a", "Auto", {{"/ceiling/type", "\"Gypsum\""}})});
    EXPECT_EQ(Outcome(0, "Z-AUTO1"), "updated  0");
    EXPECT_EQ(Read("Z-AUTO1", "{@gdl:auto_mat}"), "0");
    EXPECT_EQ(Read("Z-AUTO1", "{@gdl:tip_pot}"), "Gypsum");
    // The switch holds 2 here, a value the update won't replace. The zone fails under the switch's
    // own key and keeps its old ceiling as well.
    EXPECT_EQ(Outcome(0, "Z-AUTO2"), "failed {@gdl:auto_mat} " + Code(APIERR_BADPARS));
    EXPECT_EQ(Read("Z-AUTO2", "{@gdl:auto_mat}"), "2");
    EXPECT_EQ(Read("Z-AUTO2", "{@gdl:tip_pot}"), "Paint");
}

TEST_F(ZoneFinishUpdateTest, AFailedAutomaticMaterialsWriteStopsTheCommandBeforeThePlan)
{
    const std::string before = Host::SaveProjectText();
    // Changing an element's memo is the call that writes the parameters, so the failure strikes at
    // the first write, which is the switch.
    Host::FailHostCall("ACAPI_Element_ChangeMemo", APIERR_MEMFULL);
    Update({Type("a", "Auto", {{"/ceiling/type", "\"Gypsum\""}})});
    EXPECT_EQ(Outcome(0, "Z-AUTO1"), "failed {@gdl:auto_mat} -2130313215");
    // Only the switch was tried: its read-back failed before the plan was written.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_ChangeMemo"), 1);
    // The failed command leaves no trace in the project, not even in the switch it tried to write.
    EXPECT_EQ(Host::SaveProjectText(), before);
}

TEST_F(ZoneFinishUpdateTest, LengthsIntoIntegerParametersMustBeWholeMetres)
{
    // 2700 mm are 2.7 m, which an integer can't hold, so the zone fails instead of getting a
    // rounded height. The failure names the type's field and not the parameter's key. 3000 mm give
    // exactly 3.
    Update({Type("i", "Int", {{"/ceiling/heightMm", "2700"}})});
    EXPECT_EQ(Outcome(0, "Z-INT"), "failed ceiling.heightMm " + Code(APIERR_BADPARS));
    Update({Type("i", "Int", {{"/ceiling/heightMm", "3000"}})});
    EXPECT_EQ(Outcome(0, "Z-INT"), "updated  0");
    EXPECT_EQ(Read("Z-INT", "{@gdl:hroom_pot}"), "3");
}

TEST_F(ZoneFinishUpdateTest, GdlTextsHoldAtMost511Characters)
{
    const std::string longest(511, 'x');
    // The text is 512 characters long, one over the limit; the quotes belong to the JSON and don't
    // count. The pointer from c_str is good only because the temporary string lives until the
    // whole statement, Update included, is done.
    Update({Type("s", "Same", {{"/ceiling/type", ("\"" + longest + "x\"").c_str()}})});
    EXPECT_EQ(Outcome(0, "Z-SAME"), "failed ceiling.type " + Code(APIERR_BADPARS));
    // Exactly 511 characters pass and are read back in full.
    Update({Type("s", "Same", {{"/ceiling/type", ("\"" + longest + "\"").c_str()}})});
    EXPECT_EQ(Outcome(0, "Z-SAME"), "updated  0");
    EXPECT_EQ(Read("Z-SAME", "{@gdl:tip_pot}"), longest);
}

TEST_F(ZoneFinishUpdateTest, TheWallBottomSwitchFollowsTheFinish)
{
    // This update turns the switch on, so that the next one has something to turn off.
    Update({Type("w", "Wdh")});
    EXPECT_EQ(Outcome(0, "Z-WDH"), "updated  0");
    EXPECT_EQ(Read("Z-WDH", "{@gdl:walldownhigh}"), "0.900");
    EXPECT_EQ(Read("Z-WDH", "{@gdl:busewalldown}"), "true");
    // Only the finish is taken away. The height of 900 is still in the type, yet the zone's height
    // goes to 0 along with the switch.
    Update({Type("w", "Wdh", {{"/wallBottom/finish", "null"}})});
    EXPECT_EQ(Outcome(0, "Z-WDH"), "updated  0");
    EXPECT_EQ(Read("Z-WDH", "{@gdl:walldownhigh}"), "0.000");
    EXPECT_EQ(Read("Z-WDH", "{@gdl:busewalldown}"), "false");
}

TEST_F(ZoneFinishUpdateTest, PropertyMaterialsAreIndexesOrNames)
{
    // One row: the finishes sent as JSON text, the outcome expected, and what both properties hold
    // afterwards.
    struct Case {
        const char* walls;
        const char* columns;
        const char* outcome;
        const char* wallsRead;
        const char* columnsRead;
    };
    // The rows run in this order on the same zone, each starting from what the last one left. The
    // walls' property holds a material index, so Tile becomes 7 and no finish 0. In the last row
    // the unknown wall material fails the zone, the valid column finish isn't written either, and
    // both still read as the second row left them.
    const Case cases[] = {
        {"\"Tile\"", "\"Tile\"", "updated  0", "7", "Tile"},
        {"null", "\"Nope\"", "updated  0", "0", "Nope"},  // a text property takes any name
        {"\"Nope\"", "\"Tile\"", "failed walls.finish -2130313112", "0", "Nope"},
    };
    GS::UniString wallsKey;
    for (const Case& c : cases) {
        Update({Type("p", "Prop", {{"/walls/finish", c.walls}, {"/columns/finish", c.columns}})});
        EXPECT_EQ(Outcome(0, "Z-PROP"), c.outcome) << c.walls;
        ParamDictByElement dicts;
        ParamDict request;
        for (const char* name : {"Finish/Walls", "Finish/Columns"}) {
            // The name is put in lower case to give the same key as the ones read from the result
            // below.
            const GS::UniString key = GS::UniString("{@property:") + GS::UniString(name).ToLowerCase() + "}";
            request.Add(key, TestHost::Request(key.ToUtf8().c_str()));
        }
        dicts.Add(Id("Z-PROP"), request);
        ParamHelpers::ElementsRead(dicts);
        const ParamDict& read = dicts.Get(Id("Z-PROP"));
        // The two properties hold different types, so one is read as a number and the other as
        // text.
        EXPECT_EQ(std::to_string(read.Get("{@property:finish/walls}").val.intValue), c.wallsRead) << c.walls;
        EXPECT_EQ(read.Get("{@property:finish/columns}").val.uniStringValue.ToUtf8(), c.columnsRead) << c.walls;
    }
}

TEST_F(ZoneFinishUpdateTest, AnUnsetFinishTakesTheMaterialOffAGdlMaterialParameter)
{
    // Replaces the project that SetUp loaded, so the cache and the report have to be brought up to
    // date in the same way again.
    Load("zone_finish_gdl.json");
    UpdatePropertyCache();
    Host::ClearReport();
    // The zone's walls hold Plaster (3); the band and the columns keep Tile (7).
    Update({Type("k", "Kitchen", {{"/walls/finish", "null"}, {"/columns/finish", "\"Plaster\""},
                                  {"/ceiling/byZoneHeight", "true"}})});
    EXPECT_EQ(Outcome(0, "Z-FULL"), "updated  0");
    EXPECT_EQ(Read("Z-FULL", "{@gdl:stwallmat}"), "");
    // The columns have their own finish here, so unsetting the walls doesn't reach them.
    EXPECT_EQ(Read("Z-FULL", "{@gdl:stcolumnmat}"), "Plaster");
    EXPECT_EQ(Read("Z-FULL", "{@gdl:stwalldownmat}"), "Tile");
    // No search for a material by the empty name.
    EXPECT_EQ(Host::GetReportText().find("ACAPI_Attribute_Search"), std::string::npos);
}

TEST_F(ZoneFinishUpdateTest, AZoneLockedAsTheCommandStartsFailsEveryPlannedZone)
{
    const std::string tipPot = Read("Z-K1", "{@gdl:tip_pot}");
    const API_Guid k2 = Id("Z-K2");
    // The lock is set only when the command starts. By then the zone has been looked at and
    // planned as an unlocked one, so the command itself has to notice the change.
    Host::RunAtNextUndoableCommand([k2] { Host::GetProject().elements.Get(k2).locked = true; });
    Update({Type("k", "Kitchen", kKitchen)});
    // Nothing is wrong with Z-K1 itself. It fails because the zones are written together, and its
    // field says "transaction", while the zone that got locked says "unavailable".
    EXPECT_EQ(Outcome(0, "Z-K1"), "failed transaction -2130313215");
    EXPECT_EQ(Outcome(0, "Z-K2"), "failed unavailable -2130313215");
    // This zone was locked from the beginning, so it was never planned and isn't counted among the
    // failed.
    EXPECT_EQ(Outcome(0, "Z-KLOCKED"), "locked  0");
    EXPECT_EQ(reply["results"][0]["failed"].GetUint(), 2u);
    // Z-K1 still has its former value, so no part of the plan stays behind when the command fails.
    EXPECT_EQ(Read("Z-K1", "{@gdl:tip_pot}"), tipPot);
    EXPECT_EQ(Read("Z-K2", "{@gdl:tip_pot}"), tipPot);
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

TEST_F(ZoneFinishUpdateTest, ProgressOverThirtyZonesWithTwoLocked)
{
    // Thirty zones of type T, built as project text. Numbers 4 and 17 are locked, which leaves 28
    // to write. Each starts with the ceiling "Old", so none of the 28 can end up unchanged.
    std::string project = R"({"attributes": {"surfaces": [{"index": 3, "name": "Plaster"}]}, "elements": [)";
    for (int i = 0; i < 30; ++i) {
        project += std::string(i > 0 ? "," : "") + R"({"type": "Zone", "id": "Z)" + std::to_string(i) + "\"" +
                   (i == 4 || i == 17 ? R"(, "locked": true)" : "") + R"(, "gdlParameters": [
          {"name": "tip_otd", "type": "text", "value": "T"}, {"name": "tip_pot", "type": "text", "value": "Old"},
          {"name": "tip_plint_pot", "type": "text", "value": ""}, {"name": "tip_pol", "type": "text", "value": ""},
          {"name": "tip_plint_pol", "type": "text", "value": ""}, {"name": "stwallmat", "type": "text", "value": ""},
          {"name": "stcolumnmat", "type": "text", "value": ""}, {"name": "votw2", "type": "text", "value": ""},
          {"name": "stwalldownmat", "type": "text", "value": ""}, {"name": "hroom_pot", "type": "length", "value": 0},
          {"name": "hpan", "type": "length", "value": 0}, {"name": "ispot", "type": "boolean", "value": false},
          {"name": "ispol", "type": "boolean", "value": false}]})";
    }
    LoadAndRefresh(project + "]}");
    // Only the ceiling has a finish, all else is unset. The height may be null because the ceiling
    // goes by the zone's height.
    Update({Type("t", "T", {{"/ceiling/type", "\"New\""}, {"/ceiling/heightMm", "null"},
                            {"/ceiling/byZoneHeight", "true"}, {"/ceiling/plinth", "null"},
                            {"/floor/type", "null"}, {"/floor/plinth", "null"}, {"/walls/finish", "null"},
                            {"/columns/finish", "null"}, {"/wallBottom/finish", "null"}})});
    const rapidjson::Value& result = reply["results"][0];
    EXPECT_EQ(result["matched"].GetUint(), 30u);
    EXPECT_EQ(result["locked"].GetUint(), 2u);
    EXPECT_EQ(result["updated"].GetUint(), 28u);

    std::vector<std::string> stages;
    // Folds runs of the same stage into one name. A stage that came back after another would be
    // listed twice and break the comparison.
    for (const Step& step : steps)
        if (stages.empty() || stages.back() != step.stage) stages.push_back(step.stage);
    EXPECT_EQ(stages, (std::vector<std::string>{"read", "scan", "prepare", "write", "verify", "finalize"}));
    // Gives the current and total of the stage's last call and, third, how many calls it made. The
    // old count is read before the tuple is overwritten.
    auto last = [this](const char* stage) {
        std::tuple<UInt32, UInt32, size_t> found{0, 0, 0};
        for (const Step& step : steps)
            if (step.stage == stage) found = {step.current, step.total, std::get<2>(found) + 1};
        return found;
    };
    // One call more than there are zones, and the last one says 30 of 30.
    EXPECT_EQ(last("scan"), std::make_tuple(30u, 30u, size_t{31}));
    EXPECT_EQ(last("prepare"), std::make_tuple(30u, 30u, size_t{31}));
    // The locked zones are gone from here on: 28 zones and 29 calls, against 30 and 31 for the
    // stages before the write.
    EXPECT_EQ(last("verify"), std::make_tuple(28u, 28u, size_t{29}));
    EXPECT_EQ(last("finalize"), std::make_tuple(28u, 28u, size_t{29}));
}

TEST_F(ZoneFinishUpdateTest, AThrowingProgressFunctionChangesNothing)
{
    // The request is built by hand because Update passes its own recording function, and here the
    // function has to throw.
    rapidjson::Document request;
    request.Parse(("[" + Type("k", "Kitchen", kKitchen) + "]").c_str());
    const std::string answer =
        UpdateFinishZoneTypes(request, [](const GS::UniString&, UInt32, UInt32) { throw std::runtime_error("page"); })
            .ToUtf8();
    reply.Parse(answer.c_str());
    // The exception neither leaves the call nor stops the write: the zone is updated just as with
    // a working function.
    EXPECT_EQ(Outcome(0, "Z-K1"), "updated  0");
}

}  // namespace
