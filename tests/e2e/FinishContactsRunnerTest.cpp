// Zone finishing where elements touch: a free column, a floor step, a beam, an L-shaped room's
// corners and a door's jambs are finished once each, and a surface left unfinished is reported by
// element and zone.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <string>
#include <vector>

#include "RunQuillmark.hpp"
#include "TestHost.hpp"

namespace {

using TestHost::RunResult;

const char* const Ambiguous = "Surface finish: Ambiguous surface contacts were not assigned";

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::string Text(const rapidjson::Value& object, const char* key)
{
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsString() ? member->value.GetString() : "";
}

double Number(const rapidjson::Value& object, const char* key, double fallback = 0.0)
{
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsNumber() ? member->value.GetDouble() : fallback;
}

// One finishing element of the written project, as the checks need it.
struct Finish {
    std::string type;   // "Wall", "Slab", "Beam" …
    std::string item;   // its finishing classification item
    std::string base;   // the element ID of its base element
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double height = 0;  // walls
    double level = 0;   // slabs and beams
    double area = 0;    // slabs: the plan area of the polygon
    int lineLocation = 0;
    bool flipped = false;
};

double PolygonArea(const rapidjson::Value& polygon)
{
    double area = 0.0;
    for (rapidjson::SizeType c = 0; c < polygon.Size(); ++c) {
        const auto& points = polygon[c]["points"];
        double twice = 0.0;
        for (rapidjson::SizeType i = 0; i < points.Size(); ++i) {
            const auto& a = points[i];
            const auto& b = points[(i + 1) % points.Size()];
            twice += a[0].GetDouble() * b[1].GetDouble() - b[0].GetDouble() * a[1].GetDouble();
        }
        area += (c == 0 ? 1.0 : -1.0) * std::fabs(twice) / 2.0;
    }
    return area;
}

class FinishContactsRunner : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string dir = TestHost::MakeTempDir();
        written = new std::string(TestHost::RunAndWrite(TestHost::FixturePath("finish_contacts.json"), dir,
                                                        {"--answer", "2", "--menu", "15"}, &last));
        project.Parse(written->c_str());
    }
    static void TearDownTestSuite()
    {
        delete written;
        written = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(last.exitCode, 0) << last.err;
        ASSERT_FALSE(project.HasParseError());
    }

    static std::string GuidOf(const std::string& id)
    {
        for (const auto& element : project["elements"].GetArray())
            if (Text(element, "id") == id) return Text(element, "guid");
        ADD_FAILURE() << "no element " << id;
        return "";
    }

    static std::string IdOf(const std::string& guid)
    {
        for (const auto& element : project["elements"].GetArray())
            if (Text(element, "guid") == guid) return Text(element, "id");
        return guid;
    }

    // The finishing elements linked to the zone.
    static std::vector<Finish> FinishesOf(const std::string& zoneId)
    {
        const std::string zone = GuidOf(zoneId);
        std::vector<Finish> finishes;
        for (const auto& element : project["elements"].GetArray()) {
            const auto properties = element.FindMember("properties");
            if (properties == element.MemberEnd() || Text(properties->value, "Links/Zone") != zone) continue;
            Finish finish;
            finish.type = Text(element, "type");
            finish.item = Text(element["classification"], "Finishes");
            finish.base = IdOf(Text(properties->value, "Links/Base element"));
            if (element.HasMember("position") && element["position"].IsArray()) {
                const auto& position = element["position"];
                finish.x0 = position[0][0].GetDouble();
                finish.y0 = position[0][1].GetDouble();
                finish.x1 = position[1][0].GetDouble();
                finish.y1 = position[1][1].GetDouble();
            }
            if (element.HasMember("placement")) {
                finish.height = Number(element["placement"], "height");
                const auto& placement = element["placement"];
                finish.flipped = placement.HasMember("flipped") && placement["flipped"].GetBool();
            }
            if (element.HasMember("wall"))
                finish.lineLocation = static_cast<int>(Number(element["wall"], "referenceLineLocation"));
            finish.level = Number(element, "level");
            if (element.HasMember("polygon")) finish.area = PolygonArea(element["polygon"]);
            finishes.push_back(finish);
        }
        return finishes;
    }

    // Of the slabs with that item, and that base element unless it is empty.
    static double SlabArea(const std::vector<Finish>& finishes, const std::string& item, const std::string& base = "")
    {
        double area = 0.0;
        for (const Finish& finish : finishes)
            if (finish.type == "Slab" && finish.item == item && (base.empty() || finish.base == base))
                area += finish.area;
        return area;
    }

    static double ZoneNumber(const std::string& zoneId, const char* property)
    {
        for (const auto& element : project["elements"].GetArray())
            if (Text(element, "id") == zoneId) return Number(element["properties"], property, -1.0);
        return -1.0;
    }

    // The last number of a zone's result text ("Plaster … 37.80").
    static double ResultTotal(const std::string& zoneId, const char* property)
    {
        for (const auto& element : project["elements"].GetArray()) {
            if (Text(element, "id") != zoneId) continue;
            std::string text = Text(element["properties"], property);
            while (!text.empty() && (text.back() == ' ')) text.pop_back();
            const size_t start = text.find_last_not_of("0123456789.");
            return std::stod(text.substr(start == std::string::npos ? 0 : start + 1));
        }
        return -1.0;
    }

    static std::string ReportLinesOf(const std::string& zoneId)
    {
        std::string lines;
        size_t begin = 0;
        while (begin < last.out.size()) {
            size_t end = last.out.find('\n', begin);
            if (end == std::string::npos) end = last.out.size();
            const std::string line = last.out.substr(begin, end - begin);
            if (line.find("ID:" + zoneId) != std::string::npos) lines += line + "\n";
            begin = end + 1;
        }
        return lines;
    }

    static RunResult last;
    static std::string* written;
    static rapidjson::Document project;
};

RunResult FinishContactsRunner::last;
std::string* FinishContactsRunner::written = nullptr;
rapidjson::Document FinishContactsRunner::project;

TEST_F(FinishContactsRunner, AFreeColumnWithoutSlabsAddsNoFloorOrCeiling)
{
    const std::vector<Finish> finishes = FinishesOf("Z-A");
    // The zone's 4 × 3 floor and the door's threshold of 0.9 × 0.2 cover the column's foot.
    EXPECT_NEAR(SlabArea(finishes, "FIN-FLOORS"), 12.0 + 0.18, 1e-4);
    EXPECT_NEAR(SlabArea(finishes, "FIN-CEILS"), 12.0, 1e-4);
    size_t columnFaces = 0;
    for (const Finish& finish : finishes) {
        if (finish.base != "C-A") continue;
        EXPECT_EQ(finish.type, "Wall") << finish.item;
        ++columnFaces;
    }
    EXPECT_EQ(columnFaces, 4u);
    EXPECT_EQ(ReportLinesOf("Z-A").find("Ambiguous"), std::string::npos) << last.out;
}

TEST_F(FinishContactsRunner, AFloorStepIsFinishedOnceAsItsSideWithOneSkirtingAtItsFoot)
{
    const std::vector<Finish> finishes = FinishesOf("Z-B");
    std::vector<Finish> sides;
    std::vector<Finish> skirtings;
    for (const Finish& finish : finishes) {
        if (finish.base != "S-STEP") continue;
        if (finish.type == "Wall") sides.push_back(finish);
        if (finish.item == "FIN-SKIRTING") skirtings.push_back(finish);
    }
    // The step's face along x = 12, 3 m long and 3 cm high: one side piece, finished as floor.
    ASSERT_EQ(sides.size(), 1u);
    EXPECT_EQ(sides[0].item, "FIN-FLOORS");
    EXPECT_NEAR(sides[0].x0, 12.0, 1e-9);
    EXPECT_NEAR(sides[0].x1, 12.0, 1e-9);
    EXPECT_NEAR(std::fabs(sides[0].y1 - sides[0].y0), 3.0, 1e-9);
    EXPECT_NEAR(sides[0].height, 0.03, 1e-9);
    ASSERT_EQ(skirtings.size(), 1u);
    EXPECT_NEAR(skirtings[0].x0, 12.0, 1e-9);
    EXPECT_NEAR(std::fabs(skirtings[0].y1 - skirtings[0].y0), 3.0, 1e-9);
    EXPECT_LT(skirtings[0].level, 0.03);

    // Walls 2 × 4 × 2.7 + 2 × 3 × 2.7; skirting along the lower floor's three walls (2 + 3 + 2),
    // the upper floor's (2 + 3 + 2) and the step's foot (3).
    EXPECT_NEAR(ResultTotal("Z-B", "Finishing/Wall finishes"), 37.8, 1e-9);
    EXPECT_NEAR(ZoneNumber("Z-B", "Finishing/Skirting length"), 17.0, 1e-6);
    EXPECT_NEAR(SlabArea(finishes, "FIN-FLOORS"), 12.0, 1e-4);
}

TEST_F(FinishContactsRunner, BothJambsOfADoorStandInTheOpening)
{
    std::vector<Finish> jambs;
    for (const Finish& finish : FinishesOf("Z-A"))
        if (finish.type == "Wall" && finish.base == "W-AS" && std::fabs(finish.height - 2.1) < 1e-9)
            jambs.push_back(finish);
    ASSERT_EQ(jambs.size(), 2u);
    for (const Finish& jamb : jambs) {
        SCOPED_TRACE(jamb.x0);
        // Run along the jamb line x = 0.55 or 1.45, 0.2 deep into the wall.
        EXPECT_NEAR(jamb.x1, jamb.x0, 1e-9);
        EXPECT_NEAR(std::fabs(jamb.y1 - jamb.y0), 0.2, 1e-9);
        // The wall's faces lie at the offset and a thickness further back along its left
        // normal (the right one when flipped); the Favorite puts the reference line on the
        // inside face, so the body lies on the left.
        ASSERT_EQ(jamb.lineLocation, 2);
        ASSERT_FALSE(jamb.flipped);
        const double left = jamb.y1 > jamb.y0 ? -1.0 : 1.0;  // x of the left normal
        const double from = std::fmin(jamb.x0, jamb.x0 + 0.01 * left);
        const double to = std::fmax(jamb.x0, jamb.x0 + 0.01 * left);
        EXPECT_GE(from, 0.55 - 1e-9);
        EXPECT_LE(to, 1.45 + 1e-9);
    }
    EXPECT_NE(std::fabs(jambs[0].x0 - jambs[1].x0), 0.0);
}

TEST_F(FinishContactsRunner, TouchingElementsAreNoAmbiguousContact)
{
    // A column and a beam between floor and ceiling slabs: their faces on the slabs are contacts.
    // The slabs finish the zone's 12 m² each, the beam its soffit of 4 × 0.2.
    const std::vector<Finish> finishes = FinishesOf("Z-C");
    EXPECT_NEAR(SlabArea(finishes, "FIN-FLOORS"), 12.0, 1e-4);
    EXPECT_NEAR(SlabArea(finishes, "FIN-CEILS"), 12.0 + 0.8, 1e-4);
    EXPECT_NEAR(SlabArea(finishes, "FIN-CEILS", "B-C"), 0.8, 1e-4);
    for (const Finish& finish : finishes) EXPECT_FALSE(finish.type == "Slab" && finish.base == "C-C");
    // An L-shaped room: where its walls meet, one wall's end lies on the other's face.
    EXPECT_NEAR(ResultTotal("Z-E", "Finishing/Wall finishes"), 24 * 2.7, 1e-9);
    EXPECT_NEAR(SlabArea(FinishesOf("Z-E"), "FIN-FLOORS"), 27.0, 1e-4);
    for (const char* zone : {"Z-B", "Z-C", "Z-E"})
        EXPECT_EQ(ReportLinesOf(zone).find("Ambiguous"), std::string::npos) << zone << "\n" << last.out;
}

TEST_F(FinishContactsRunner, ASurfaceLeftUnfinishedNamesItsElementsAndZone)
{
    // The same column placed twice: every face belongs to both, and none is finished.
    EXPECT_EQ(Occurrences(last.out, Ambiguous), 1u) << last.out;
    const std::string line = ReportLinesOf("Z-D");
    EXPECT_NE(line.find(Ambiguous), std::string::npos) << last.out;
    EXPECT_NE(line.find("C-D1"), std::string::npos) << line;
    EXPECT_NE(line.find("C-D2"), std::string::npos) << line;
    EXPECT_NE(line.find("(zone 4 Twice)"), std::string::npos) << line;
    for (const Finish& finish : FinishesOf("Z-D")) EXPECT_NE(finish.base.rfind("C-D", 0), 0u) << finish.base;
}

}  // namespace
