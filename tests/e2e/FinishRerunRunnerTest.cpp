// Zone finishing run again over its own result: an unchanged project stays the same to the byte,
// a changed one is brought up to date as a first run over it would finish it.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;

const std::vector<std::string> FinishAll = {"--answer", "2", "--menu", "15"};

class FinishRerunRunner : public ::testing::Test {
protected:
    void SetUp() override { dir = TestHost::MakeTempDir(); }

    // Finishes the project and gives the written file.
    std::string Finish(const std::string& project)
    {
        const std::string written = TestHost::RunAndWrite(project, dir, FinishAll, &last);
        EXPECT_EQ(last.exitCode, 0) << last.err;
        EXPECT_EQ(last.out.find("ERROR"), std::string::npos) << last.out;
        return written;
    }

    // Writes the text as a project file of its own and finishes it.
    std::string FinishText(const std::string& text, const std::string& name)
    {
        const std::string path = dir + "/" + name;
        TestHost::WriteFile(path, text);
        return Finish(path);
    }

    std::string dir;
    RunResult last;
};

rapidjson::Document Parse(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.HasParseError());
    return document;
}

// The finishing elements (those carrying the zone link) as their values without the GUIDs that
// name them and what they link to, sorted: what a user sees of the finishes.
std::vector<std::string> FinishShapes(const std::string& text)
{
    rapidjson::Document document = Parse(text);
    std::vector<std::string> shapes;
    for (auto& element : document["elements"].GetArray()) {
        if (!element.HasMember("properties") || !element["properties"].HasMember("Links/Zone")) continue;
        for (const char* key : {"guid", "owner", "properties"}) element.RemoveMember(key);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        element.Accept(writer);
        shapes.push_back(buffer.GetString());
    }
    std::sort(shapes.begin(), shapes.end());
    return shapes;
}

std::map<std::string, std::string> ElementsByGuid(const std::string& text)
{
    rapidjson::Document document = Parse(text);
    std::map<std::string, std::string> elements;
    for (const auto& element : document["elements"].GetArray()) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        element.Accept(writer);
        elements[element["guid"].GetString()] = buffer.GetString();
    }
    return elements;
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(FinishRerunRunner, UnchangedProjectsStayTheSameToTheByteOverFourReruns)
{
    // The room: a door and a window (heads drawn as beams, finish windows in the finish walls)
    // under a holed ceiling whose finish overrides its surface; the example: two rooms, by the
    // menu and by the add-on command.
    struct Case {
        std::string project;
        std::vector<std::string> actions;
    };
    const std::vector<std::string> command = {"--command", "RoomBook", "{}"};
    const Case cases[] = {{TestHost::FixturePath("finish_rerun_room.json"), FinishAll},
                          {TestHost::SourcePath("examples/finishing.json"), FinishAll},
                          {TestHost::SourcePath("examples/finishing.json"), command}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project + " " + c.actions[0]);
        const std::string once = TestHost::RunAndWrite(c.project, dir, c.actions, &last);
        ASSERT_EQ(last.exitCode, 0) << last.err;
        EXPECT_EQ(last.out.find("ERROR"), std::string::npos) << last.out;
        EXPECT_GT(Occurrences(once, "\"type\": \"Beam\""), 0u);
        EXPECT_GT(Parse(once)["groups"].Size(), 0u);
        std::string again = once;
        for (int run = 2; run <= 5; ++run) {
            TestHost::WriteFile(dir + "/rerun.json", again);
            again = TestHost::RunAndWrite(dir + "/rerun.json", dir, c.actions, &last);
            ASSERT_EQ(last.exitCode, 0) << last.err;
            ASSERT_EQ(again, once) << "run " << run;
        }
    }
}

TEST_F(FinishRerunRunner, AMovedWindowIsFinishedAsAFirstRunWouldFinishIt)
{
    const std::string fixture = TestHost::ReadFile(TestHost::FixturePath("finish_rerun_room.json"));
    const std::string from = "\"owner\": \"W0N\", \"location\": 1.5";
    const size_t at = fixture.find(from);
    ASSERT_NE(at, std::string::npos);
    std::string moved = fixture;
    moved.replace(at, from.size(), "\"owner\": \"W0N\", \"location\": 2.2");

    const std::string once = FinishText(fixture, "room.json");
    // The same move made in the finished project.
    const size_t window = once.find("\"id\": \"O0\"");
    ASSERT_NE(window, std::string::npos);
    const size_t location = once.find("\"location\": 1.5", window);
    ASSERT_NE(location, std::string::npos);
    std::string movedAfter = once;
    movedAfter.replace(location, std::string("\"location\": 1.5").size(), "\"location\": 2.2");

    const std::string rerun = FinishText(movedAfter, "moved-after.json");
    const std::string fresh = FinishText(moved, "moved.json");
    EXPECT_EQ(FinishShapes(rerun), FinishShapes(fresh));
    EXPECT_NE(FinishShapes(rerun), FinishShapes(once));

    // What the move does not touch keeps its element: the door's finish window, the walls
    // without the window, the floor and the ceiling.
    const std::map<std::string, std::string> before = ElementsByGuid(once);
    const std::map<std::string, std::string> after = ElementsByGuid(rerun);
    size_t kept = 0;
    for (const auto& [guid, element] : after) {
        const auto it = before.find(guid);
        if (it != before.end() && it->second == element) ++kept;
    }
    EXPECT_EQ(after.size(), before.size());
    // The north wall's band, its two jambs, the head and the finish window follow the window.
    EXPECT_GE(kept, before.size() - 5);
    EXPECT_LT(kept, before.size());
}

}  // namespace
