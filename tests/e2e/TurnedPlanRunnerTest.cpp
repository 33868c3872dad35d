// Zone finishing on a plan turned and moved away from the origin finishes the same zones with the
// same areas and lengths as on the plan as drawn.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"
#include "TurnedProjects.hpp"

namespace {

using TurnedProjects::PlanMove;

constexpr double Tolerance = 1e-4;

struct Totals {
    double area = 0.0;
    double length = 0.0;
};

// Zone GUID and TypeOtd → the summed area and length of the zone's finishes of that type.
using Results = std::map<std::pair<std::string, int>, Totals>;

struct Run {
    Results results;
    std::string out;
};

Run FinishAll(const std::string& projectText, const std::string& dir)
{
    const std::string path = dir + "/project.json";
    TestHost::WriteFile(path, projectText);
    const TestHost::RunResult result = TestHost::RunQuillmark(
        {path, "--user-folder", dir, "--command", "RoomBook", "{}"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    Run run;
    run.out = result.out;
    const size_t at = result.out.rfind("{\"status\"");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no reply: " << result.out;
        return run;
    }
    rapidjson::Document reply;
    reply.Parse(result.out.c_str() + at, result.out.find('\n', at) - at);
    if (reply.HasParseError() || !reply.HasMember("rooms")) {
        ADD_FAILURE() << "bad reply: " << result.out.substr(at);
        return run;
    }
    for (const auto& room : reply["rooms"].GetArray()) {
        const std::string zone = room["zone_guid"].GetString();
        for (const auto& type : room["types"].GetArray()) {
            Totals& totals = run.results[{zone, type["TypeOtd"].GetInt()}];
            for (const auto& element : type["elements"].GetArray()) {
                totals.area += element["area"].GetDouble();
                totals.length += element["length"].GetDouble();
            }
        }
    }
    return run;
}

std::string Describe(const PlanMove& move)
{
    std::ostringstream text;
    text.precision(17);
    text << "turned " << move.angle << " rad, moved (" << move.dx << ", " << move.dy << ")";
    return text.str();
}

// The report lines that say something failed.
std::string Errors(const std::string& out)
{
    std::istringstream lines(out);
    std::string errors;
    for (std::string line; std::getline(lines, line);)
        if (line.find("ERROR") != std::string::npos) errors += line + "\n";
    return errors;
}

void ExpectSameFinishes(const Run& drawn, const Run& moved)
{
    EXPECT_EQ(Errors(moved.out), "");
    for (const auto& [key, totals] : drawn.results) {
        SCOPED_TRACE("zone " + key.first + ", type " + std::to_string(key.second));
        const auto found = moved.results.find(key);
        if (found == moved.results.end()) {
            ADD_FAILURE() << "no finishes";
            continue;
        }
        EXPECT_NEAR(found->second.area, totals.area, Tolerance);
        EXPECT_NEAR(found->second.length, totals.length, Tolerance);
    }
    for (const auto& [key, totals] : moved.results)
        EXPECT_TRUE(drawn.results.count(key)) << "zone " << key.first << " gained type " << key.second;
}

// The angles and offsets that lost finishes before, quarter turns far out, and seeded random
// ones: anywhere within 1 km of the origin.
std::vector<PlanMove> Moves()
{
    std::vector<PlanMove> moves = {{1.97, 0.0, 0.0},           {6.02, 1000.0, 0.0},
                                   {2.297623464961775, 0, 0},  {0.3644072443594829, -998.9132022678125, -46.609165783829305},
                                   {M_PI / 2.0, -1000.0, 0.0}, {M_PI, 707.1, -707.1},
                                   {0.0, 999.99, 999.99}};
    std::mt19937 random(52);
    std::uniform_real_distribution<double> turn(0.0, 2.0 * M_PI);
    std::uniform_real_distribution<double> reach(0.0, 1000.0);
    for (int i = 0; i < 8; ++i) {
        const double angle = turn(random);
        const double heading = turn(random);
        const double distance = i % 2 == 0 ? 0.0 : reach(random);
        moves.push_back({angle, distance * std::cos(heading), distance * std::sin(heading)});
    }
    return moves;
}

void ExpectTheAreasOfThePlanAsDrawn(const char* project)
{
    const std::string dir = TestHost::MakeTempDir();
    const std::string text = TestHost::ReadFile(TestHost::SourcePath(project));
    const Run drawn = FinishAll(text, dir);
    ASSERT_FALSE(drawn.results.empty());
    ASSERT_EQ(Errors(drawn.out), "");
    for (const PlanMove& move : Moves()) {
        SCOPED_TRACE(Describe(move));
        ExpectSameFinishes(drawn, FinishAll(TurnedProjects::TurnProjectText(text, move), dir));
    }
}

// A door's threshold strip in the hall, a window's reveals, two rooms on one wall.
TEST(TurnedPlan, TheExampleGivesTheAreasOfThePlanAsDrawn)
{
    ExpectTheAreasOfThePlanAsDrawn("examples/finishing.json");
}

// Floors grown to the wall cores around a door between two rooms, a column, a beam, a floor
// step with a door, a mesh floor. Booleans that lose an operand of a union of the core strips
// (12.49 instead of 12.5428 m²), fail the step room's slab projection, or cut a wall's skirting
// line by the floor beside the step as if the floor ran the whole wall, fail it on turned plans.
TEST(TurnedPlan, CoresStepsAndMeshesGiveTheAreasOfThePlanAsDrawn)
{
    ExpectTheAreasOfThePlanAsDrawn("tests/fixtures/finish_turned.json");
}

}  // namespace
