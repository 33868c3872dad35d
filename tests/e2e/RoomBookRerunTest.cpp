// Zone finishing run again over what an earlier run left: with the finishing layer locked or
// hidden after a wall moved, after a cancel at any update of the process window, and over
// finishing elements that lost their zone links.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;

const std::vector<std::string> FinishAll = {"--answer", "2", "--menu", "15"};
const char* const Interrupted = "RoomBook: Execution interrupted by user";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

rapidjson::Document Parse(const std::string& text)
{
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.HasParseError());
    return doc;
}

std::string Text(const rapidjson::Document& doc)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return buffer.GetString();
}

std::string Edited(const std::string& text, const std::function<void(rapidjson::Document&)>& edit)
{
    rapidjson::Document doc = Parse(text);
    edit(doc);
    return Text(doc);
}

std::string StringOf(const rapidjson::Value& object, const char* key)
{
    return object.IsObject() && object.HasMember(key) && object[key].IsString() ? object[key].GetString() : "";
}

// The finishing elements of a written project (those with a class of "Finishes"): GUID → the zone
// their link names ("" when none).
std::map<std::string, std::string> Finishes(const std::string& text)
{
    std::map<std::string, std::string> finishes;
    const rapidjson::Document doc = Parse(text);
    for (const rapidjson::Value& element : doc["elements"].GetArray()) {
        if (!element.HasMember("classification") || !element["classification"].HasMember("Finishes")) continue;
        const std::string zone = element.HasMember("properties") ? StringOf(element["properties"], "Links/Zone") : "";
        finishes[StringOf(element, "guid")] = zone;
    }
    return finishes;
}

size_t Unlinked(const std::map<std::string, std::string>& finishes)
{
    size_t count = 0;
    for (const auto& entry : finishes) count += entry.second.empty() ? 1 : 0;
    return count;
}

class RoomBookRerun : public ::testing::Test {
protected:
    void SetUp() override { dir = TestHost::MakeTempDir(); }

    // Runs the actions on the project text; the written project.
    std::string Run(const std::string& project, const std::vector<std::string>& actions)
    {
        const std::string path = dir + "/in.json";
        TestHost::WriteFile(path, project);
        const std::string written = TestHost::RunAndWrite(path, dir, actions, &last);
        EXPECT_EQ(last.exitCode, 0) << last.err;
        return written;
    }

    static std::string Fixture() { return TestHost::ReadFile(TestHost::FixturePath("roombook_rerun.json")); }

    std::string dir;
    RunResult last;
};

// Moves the x coordinates `from` to `to` in the plan of the elements with these IDs.
void MoveX(rapidjson::Document& doc, const std::set<std::string>& ids, const std::map<double, double>& moves)
{
    std::function<void(rapidjson::Value&)> walk = [&](rapidjson::Value& v) {
        if (v.IsArray() && v.Size() == 2 && v[0].IsNumber() && v[1].IsNumber()) {
            const auto to = moves.find(v[0].GetDouble());
            if (to != moves.end()) v[0].SetDouble(to->second);
            return;
        }
        if (v.IsArray())
            for (rapidjson::Value& item : v.GetArray()) walk(item);
        if (v.IsObject())
            for (auto& member : v.GetObject()) walk(member.value);
    };
    for (rapidjson::Value& element : doc["elements"].GetArray()) {
        if (ids.count(StringOf(element, "id")) == 0) continue;
        for (const char* key : {"position", "polygon", "reductions"})
            if (element.HasMember(key)) walk(element[key]);
    }
}

void SetLayerFlag(rapidjson::Document& doc, const char* layerName, const char* flag, bool on)
{
    for (rapidjson::Value& layer : doc["layers"].GetArray()) {
        if (StringOf(layer, "name") != layerName) continue;
        if (layer.HasMember(flag)) layer.RemoveMember(flag);
        if (!on) continue;
        rapidjson::Value name(flag, doc.GetAllocator());
        rapidjson::Value value(true);
        layer.AddMember(name, value, doc.GetAllocator());
    }
}

TEST_F(RoomBookRerun, AWallMovedUnderALockedOrHiddenFinishLayerTakesItsFinishesAlong)
{
    struct Case {
        const char* flag;
        const char* report;
    };
    const Case cases[] = {{"locked", "RoomBook: Layer \"Finishes\" unlocked for the finishing elements"},
                          {"hidden", "RoomBook: Layer \"Finishes\" shown for the finishing elements"}};
    const std::string first = Run(Fixture(), FinishAll);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // The west wall of Z-A moves 0.5 m out, its zone and slabs with it, and the layer of the
        // Favorites and of the finishes is locked or hidden.
        const std::string moved = Edited(first, [&](rapidjson::Document& doc) {
            MoveX(doc, {"W-S", "W-N", "W-W", "S-FLOOR", "S-CEIL", "Z-A"}, {{0.0, -0.5}, {-0.2, -0.7}});
            SetLayerFlag(doc, "Finishes", c.flag, true);
        });
        const std::string second = Run(moved, FinishAll);
        EXPECT_TRUE(Has(last.out, c.report)) << last.out;
        EXPECT_FALSE(Has(last.out, "ERROR")) << last.out;

        // Every finish of the wall stands at its new place, and the layer is open.
        const rapidjson::Document doc = Parse(second);
        std::string wall;
        for (const rapidjson::Value& element : doc["elements"].GetArray())
            if (StringOf(element, "id") == "W-W") wall = StringOf(element, "guid");
        size_t finishesOfWall = 0;
        for (const rapidjson::Value& element : doc["elements"].GetArray()) {
            if (!element.HasMember("properties") || StringOf(element["properties"], "Links/Base element") != wall)
                continue;
            ++finishesOfWall;
            for (const rapidjson::Value& point : element["position"].GetArray())
                EXPECT_NEAR(point[0].GetDouble(), -0.5, 1e-9) << StringOf(element, "guid");
        }
        EXPECT_EQ(finishesOfWall, 2u);  // its finishing wall and skirting
        for (const rapidjson::Value& layer : doc["layers"].GetArray()) EXPECT_FALSE(layer.HasMember(c.flag));
        EXPECT_EQ(Finishes(second).size(), Finishes(first).size());

        // Undone, the project is as it was, the layer locked or hidden again.
        std::vector<std::string> undo = FinishAll;
        undo.insert(undo.end(), {"--undo", "--undo"});
        const std::string undone = Run(moved, undo);
        EXPECT_TRUE(Has(last.err, "undo: Create finishing elements for the zones")) << last.err;
        EXPECT_EQ(undone, Run(moved, {}));
    }
}

// A row of rooms, 4 m by 3 m, between walls 0.2 m thick, on one floor and under one ceiling slab.
std::string RowOfRooms(int rooms)
{
    rapidjson::Document doc = Parse(TestHost::ReadFile(TestHost::FixturePath("roombook_rerun.json")));
    auto& a = doc.GetAllocator();
    std::string elements = "[";
    const auto add = [&elements](const std::string& element) {
        if (elements.size() > 1) elements += ",";
        elements += element;
    };
    const auto num = [](double v) { return std::to_string(v); };
    const auto box = [&num](double x0, double y0, double x1, double y1) {
        return "[{\"points\": [[" + num(x0) + "," + num(y0) + "],[" + num(x1) + "," + num(y0) + "],[" + num(x1) + "," +
               num(y1) + "],[" + num(x0) + "," + num(y1) + "]]}]";
    };
    const auto wall = [&](const std::string& id, double x0, double y0, double x1, double y1) {
        add("{\"type\": \"Wall\", \"id\": \"" + id + "\", \"layer\": \"Structure\", \"position\": [[" + num(x0) + "," +
            num(y0) + "],[" + num(x1) + "," + num(y1) +
            "]], \"placement\": {\"height\": 3}, \"buildingMaterial\": 1, \"construction\": {\"thickness\": 0.2}}");
    };
    const double end = 4.2 * rooms - 0.2;
    for (int j = 0; j <= rooms; ++j) wall("W-V" + std::to_string(j), 4.2 * j - 0.2, 0, 4.2 * j - 0.2, 3);
    for (int i = 0; i < rooms; ++i) {
        const double x0 = 4.2 * i;
        const double x1 = x0 + 4;
        const std::string n = std::to_string(i);
        wall("W-S" + n, x0, 0, x1, 0);
        wall("W-N" + n, x1, 3, x0, 3);
        add("{\"type\": \"Zone\", \"id\": \"Z-" + n + "\", \"layer\": \"Zones\", \"zone\": {\"height\": 2.7}, " +
            "\"polygon\": " + box(x0, 0, x1, 3) + ", \"encloses\": [\"W-S" + n + "\", \"W-N" + n + "\", \"W-V" + n +
            "\", \"W-V" + std::to_string(i + 1) + "\", \"S-FLOOR\", \"S-CEIL\"], \"reductions\": [" +
            "{\"type\": 1, \"polygon\": " + box(x0, 0, x1, 3) + "}, {\"type\": 2, \"polygon\": " +
            box(x0, -0.2, x1, 0) + "}, {\"type\": 2, \"polygon\": " + box(x0, 3, x1, 3.2) +
            "}, {\"type\": 2, \"polygon\": " + box(x0 - 0.2, 0, x0, 3) + "}, {\"type\": 2, \"polygon\": " +
            box(x1, 0, x1 + 0.2, 3) + "}], \"properties\": {\"Finishing/Floor type\": \"Tile\", " +
            "\"Finishing/Skirting type\": \"Skirting\", \"Finishing/Wall material\": \"Plaster\", " +
            "\"Finishing/Ceiling material\": \"Paint\"}}");
    }
    add("{\"type\": \"Slab\", \"id\": \"S-FLOOR\", \"layer\": \"Structure\", \"buildingMaterial\": 1, "
        "\"construction\": {\"thickness\": 0.2}, \"polygon\": " +
        box(0, 0, end, 3) + "}");
    add("{\"type\": \"Slab\", \"id\": \"S-CEIL\", \"layer\": \"Structure\", \"level\": 2.9, \"buildingMaterial\": 1, "
        "\"construction\": {\"thickness\": 0.2}, \"polygon\": " +
        box(0, 0, end, 3) + "}");
    elements += "]";
    rapidjson::Document parsed;
    parsed.Parse(elements.c_str());
    doc["elements"].CopyFrom(parsed, a);
    return Text(doc);
}

TEST_F(RoomBookRerun, ACancelAtAnyUpdateLeavesNoUnlinkedFinishAndTheNextRunNoSecondSet)
{
    // Ten rooms give the phases (collecting, calculating, the zone results, drawing, linking,
    // writing the links, synchronising) updates of the process window to be cancelled at.
    const std::string project = RowOfRooms(10);
    const std::string clean = Run(project, FinishAll);
    const std::map<std::string, std::string> finished = Finishes(clean);
    ASSERT_EQ(finished.size(), 100u) << last.out;
    ASSERT_EQ(Unlinked(finished), 0u);

    bool rolledBack = false;
    bool drawnThenCancelled = false;
    int n = 0;
    for (;; ++n) {
        SCOPED_TRACE("cancel after " + std::to_string(n));
        ASSERT_LT(n, 400);
        std::vector<std::string> actions = {"--cancel-after", std::to_string(n)};
        actions.insert(actions.end(), FinishAll.begin(), FinishAll.end());
        const std::string cancelled = Run(project, actions);
        if (!Has(last.out, Interrupted)) {
            // The cancel came after the run's last update.
            EXPECT_EQ(cancelled, clean);
            break;
        }
        // A cancel while drawing is the one error: the drawing rolled back.
        const bool drawingCancelled = Has(last.out, "!! ERROR !!RoomBook: Finish update rolled back APIERR_CANCEL");
        EXPECT_EQ(Occurrences(last.out, "ERROR"), drawingCancelled ? 1u : 0u) << last.out;
        rolledBack = rolledBack || drawingCancelled;
        // All or nothing, and nothing without its zone.
        const std::map<std::string, std::string> left = Finishes(cancelled);
        EXPECT_TRUE(left.empty() || left == finished) << left.size();
        drawnThenCancelled = drawnThenCancelled || !left.empty();

        const std::string again = Run(cancelled, FinishAll);
        EXPECT_FALSE(Has(last.out, Interrupted));
        EXPECT_FALSE(Has(last.out, "ERROR")) << last.out;
        const std::map<std::string, std::string> rerun = Finishes(again);
        EXPECT_EQ(rerun.size(), finished.size());
        EXPECT_EQ(Unlinked(rerun), 0u);
    }
    EXPECT_TRUE(rolledBack);
    EXPECT_TRUE(drawnThenCancelled);
}

TEST_F(RoomBookRerun, FinishesThatLostTheirZoneLinksAreTakenOverByTheZoneTheyStandIn)
{
    const std::string first = Run(Fixture(), FinishAll);
    const std::map<std::string, std::string> finished = Finishes(first);
    ASSERT_EQ(finished.size(), 20u);
    const std::string orphaned = Edited(first, [](rapidjson::Document& doc) {
        for (rapidjson::Value& element : doc["elements"].GetArray())
            if (element.HasMember("properties")) element["properties"].RemoveMember("Links/Zone");
    });
    ASSERT_EQ(Unlinked(Finishes(orphaned)), finished.size());

    // All zones: every element is kept and linked to the zone it was drawn for.
    EXPECT_EQ(Finishes(Run(orphaned, FinishAll)), finished);
    EXPECT_FALSE(Has(last.out, "ERROR")) << last.out;

    // Z-A alone: its own are taken over, those of Z-B are left as they are.
    const std::string zoneA = "2F000000-0000-4000-8000-00000000000A";
    const std::map<std::string, std::string> onlyA =
        Finishes(Run(orphaned, {"--command", "RoomBook", "{\"zones\": [\"{" + zoneA + "}\"]}"}));
    ASSERT_EQ(onlyA.size(), finished.size());
    for (const auto& entry : finished)
        EXPECT_EQ(onlyA.at(entry.first), entry.second == zoneA ? zoneA : "") << entry.first;
}

}  // namespace
