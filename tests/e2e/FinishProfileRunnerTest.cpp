// The finishing palette's profile flow as the demo runs it through the quillmark command: a
// profile made in C:\Profiles, a type added, filled and saved, then written into the zones that
// carry its name, and undone.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;

// The page's arguments are JSON texts sent as strings.
const char* const OpenNew =
    R"("{\"folder\":\"C:\\\\Profiles\",\"name\":\"demo.json\",\"create\":true}")";
// Opens the profile that an earlier run created, hence create is false. The path is escaped twice:
// the four backslashes become two when the string is read and one when the JSON inside it is read.
const char* const OpenSaved =
    R"("{\"folder\":\"C:\\\\Profiles\",\"name\":\"demo.json\",\"create\":false}")";

// The page's argument: the text as a JSON string.
std::string AsJsonString(const std::string& text)
{
    // Only quotes and backslashes are escaped, so the text must hold no line breaks or other
    // control characters. For example, {"a":1} becomes "{\"a\":1}".
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string KitchenType(const std::string& id)
{
    // The id goes in unescaped, so it must need no escaping. The name decides which zones are
    // updated and names the undo step. Columns have no finish of their own and take the walls'
    // Tile.
    return "{\"id\":\"" + id +
           "\",\"name\":\"Kitchen\",\"ceiling\":{\"type\":\"qlmrk ceil\",\"plinth\":\"qlmrk cornice\","
           "\"heightMm\":2600,\"byZoneHeight\":false},\"aboveCeiling\":{\"type\":\"Paint\"},"
           "\"floor\":{\"type\":\"qlmrk floor\","
           "\"plinth\":\"qlmrk skirting\"},\"walls\":{\"finish\":\"Tile\"},\"columns\":{\"sameAsWalls\":true,"
           "\"finish\":null},\"wallBottom\":{\"finish\":\"Plaster\",\"heightMm\":900}}";
}

// Each zone's GDL parameters as "name=value" texts, by element ID.
std::map<std::string, std::map<std::string, std::string>> ZoneParameters(const std::string& projectText)
{
    rapidjson::Document project;
    project.Parse(projectText.c_str());
    std::map<std::string, std::map<std::string, std::string>> zones;
    // Text that can't be read gives an empty map instead of a crash.
    if (project.HasParseError() || !project.HasMember("elements")) return zones;
    for (const auto& element : project["elements"].GetArray()) {
        if (!element.HasMember("gdlParameters")) continue;
        auto& parameters = zones[element["id"].GetString()];
        for (const auto& parameter : element["gdlParameters"].GetArray()) {
            const rapidjson::Value& value = parameter["value"];
            // Numbers become text with six decimals, so 2.6 reads as 2.600000 and tiny rounding
            // differences vanish. Strings and booleans must be sorted out first, because GetDouble
            // accepts only numbers.
            parameters[parameter["name"].GetString()] =
                value.IsString() ? value.GetString() : value.IsBool() ? (value.GetBool() ? "true" : "false")
                                                                       : std::to_string(value.GetDouble());
        }
    }
    return zones;
}

TEST(FinishProfileRunner, AProfileTypeIsSavedWrittenIntoItsZonesAndUndone)
{
    const std::string dir = TestHost::MakeTempDir();
    const std::string files = dir + "/files";
    // The page's C:\Profiles is the folder C/Profiles under the file root, where the saved profile
    // is read back below.
    std::filesystem::create_directories(files + "/C/Profiles");
    const std::string example = TestHost::SourcePath("examples/finishing-palette.json");
    const std::vector<std::string> palette = {"--file-root", files, "--answer", "1", "--menu", "15"};
    RunResult run;

    std::vector<std::string> actions = palette;
    actions.insert(actions.end(), {"--js", "finish", "OpenFinishProfile", OpenNew, "--js", "finish", "AddFinishType"});
    // This run only creates the profile and an empty type, so its project serves as the state
    // before any zone is updated. Later runs start from the same example again; what carries over
    // is the profile on disk.
    const std::string before = TestHost::RunAndWrite(example, dir, actions, &run);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The reply is JSON inside a JSON string, so its quotes are printed with a backslash. The id
    // therefore ends at the next backslash: \"id\":\"abc\" gives abc.
    const std::string marker = "\\\"type\\\":{\\\"id\\\":\\\"";
    const size_t at = run.out.find(marker);
    ASSERT_NE(at, std::string::npos) << run.out;
    const size_t from = at + marker.size();
    const std::string id = run.out.substr(from, run.out.find('\\', from) - from);

    actions = palette;
    // The order matters: the profile must be open before the type is saved, and the type saved
    // before the zones are updated from it.
    actions.insert(actions.end(), {"--js", "finish", "OpenFinishProfile", OpenSaved, "--js", "finish", "SaveFinishType",
                                   AsJsonString(KitchenType(id)), "--js", "finish", "UpdateAllFinishZones"});
    const std::string after = TestHost::RunAndWrite(example, dir, actions, &run);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The exit code stays 0 when a page call is refused, so the replies are searched for a failure
    // as well.
    EXPECT_EQ(run.out.find("success\\\":false"), std::string::npos) << run.out;

    const std::string profile = TestHost::ReadFile(files + "/C/Profiles/demo.json");
    EXPECT_NE(profile.find("\"id\": \"" + id + "\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("\"name\": \"Kitchen\""), std::string::npos) << profile;

    auto zones = ZoneParameters(before);
    const auto written = ZoneParameters(after);
    for (const char* kitchen : {"Z-KITCHEN-1", "Z-KITCHEN-2"}) {
        // The expected state is the old one with seven parameters replaced in each kitchen. Whole
        // maps are compared, so a change to any other parameter or zone fails the test, as does a
        // kitchen missing from the project.
        auto& expected = zones[kitchen];
        expected["tip_plint_pot"] = "qlmrk cornice";
        expected["stwallmat"] = expected["stcolumnmat"] = "Tile";
        expected["votw2"] = "Paint";
        expected["stwalldownmat"] = "Plaster";
        // The type gives heights in millimetres and the zones hold metres: 2600 becomes 2.6 and
        // 900 becomes 0.9. Both go through to_string to match the text form used by
        // ZoneParameters.
        expected["hroom_pot"] = std::to_string(2.6);
        expected["hpan"] = std::to_string(0.9);
    }
    // The hall carries another name: untouched.
    EXPECT_EQ(written, zones);

    // The same actions run once more from the untouched example, now with an undo at the end.
    actions.push_back("--undo");
    const std::string undone = TestHost::RunAndWrite(example, dir, actions, &run);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The step is named by the type.
    EXPECT_NE(run.err.find("undo: Kitchen\n"), std::string::npos) << run.err;
    // The whole file is compared, not just the zone parameters, so the undo must leave no trace
    // anywhere in the project.
    EXPECT_EQ(undone, before);
}

}  // namespace
