// Classification systems as the add-on reads them, their editions, and giving elements an item.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "API/Classifications.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

// Reads classification systems and element classifications back through the host's calls and
// compares them with the loaded project. SetUp loads the same project before each test, so a test
// may change elements or load another text without touching the next. Writes run through
// InUndoStep, which hands back the error code that the tests compare, and ItemsOf then shows what
// the element holds. The guid constants must match entries in classifications.json.
API_Guid G(const char* text) { return APIGuidFromString(text); }

// The host takes these writes only inside an undo step.
GSErrCode InUndoStep(const std::function<GSErrCode()>& write) { return ACAPI_CallUndoableCommand("test", write); }

const API_Guid kClassesV1 = G("C1A55000-0000-4000-8000-000000000001");
const API_Guid kClassesV2 = G("C1A55000-0000-4000-8000-000000000002");
const API_Guid kWallsV1 = G("C1A55000-0000-4000-8000-000000000011");
const API_Guid kWindowV1 = G("C1A55000-0000-4000-8000-000000000014");
const API_Guid kAutoA = G("C1A55000-0000-4000-8000-000000000022");

class HostClassificationsTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        Load("classifications.json");
    }

    // Each pair holds the system's guid first and the item's guid second. A failed read is
    // reported, but the test goes on with whatever the array holds.
    static GS::Array<GS::Pair<API_Guid, API_Guid>> ItemsOf(const char* id)
    {
        GS::Array<GS::Pair<API_Guid, API_Guid>> pairs;
        EXPECT_EQ(ACAPI_Element_GetClassificationItems(Id(id), pairs), NoError);
        return pairs;
    }
};

TEST_F(HostClassificationsTest, SystemRecordsCarryTheirEdition)
{
    GS::Array<API_ClassificationSystem> systems;
    ASSERT_EQ(ACAPI_Classification_GetClassificationSystems(systems), NoError);
    // This is an assertion because systems[3] is read below.
    ASSERT_EQ(systems.GetSize(), 4u);
    const API_ClassificationSystem& first = systems[0];
    EXPECT_EQ(first.guid, kClassesV1);
    EXPECT_EQ(first.name, "Classes");
    EXPECT_EQ(first.editionVersion, "1.0");
    EXPECT_EQ(first.description, "First edition");
    EXPECT_EQ(first.source, "in-house");
    // 18748 days after 1970-01-01, times 86400 seconds, gives 1619827200.
    EXPECT_EQ(first.editionDate, 1619827200u);  // 2021-05-01 00:00 UTC
    EXPECT_EQ(systems[1].name, "Classes");
    EXPECT_EQ(systems[1].editionVersion, "2.0");
    EXPECT_EQ(systems[1].editionDate, 0u);
    // The outer spaces belong to the name and must survive loading.
    EXPECT_EQ(systems[3].name, " Own ");

    // Only the guid is filled in before the call. Two systems are named "Classes", so the guid is
    // what tells the editions apart.
    API_ClassificationSystem byGuid;
    byGuid.guid = kClassesV2;
    ASSERT_EQ(ACAPI_Classification_GetClassificationSystem(byGuid), NoError);
    EXPECT_EQ(byGuid.editionVersion, "2.0");
}

TEST_F(HostClassificationsTest, EditionsRoundTripThroughTheFile)
{
    const std::string text = Host::SaveProjectText();
    EXPECT_NE(text.find("\"date\": \"2021-05-01\""), std::string::npos) << text;
    // This must be a copy, since LoadText replaces the project it is compared with.
    const Host::Model::Project before = Host::GetProject();
    LoadText(text);
    EXPECT_TRUE(Host::GetProject() == before);
    // Comparing the text as well catches a change in its layout that equal models would not show.
    EXPECT_EQ(Host::SaveProjectText(), text);
}

TEST_F(HostClassificationsTest, EditionsInTheFileAreChecked)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // A name may repeat if the versions differ, but an element naming only "C" is then ambiguous.
    // Of the dates, 2021 has no 29 February, and "2021-05--1" has the ten characters of a valid
    // date, so a length check alone would let it through.
    const Case cases[] = {
        {R"({"classifications": [{"name": "C", "version": "1"}, {"name": "C", "version": "1"}]})",
         "$.classifications[1].name: duplicate classification system \"C\" version \"1\""},
        {R"({"classifications": [{"name": "C"}, {"name": "C"}]})",
         "$.classifications[1].name: duplicate classification system \"C\""},
        {R"({"classifications": [{"name": "C", "items": [{"id": "A"}]}, {"name": "C", "version": "2"}],
             "elements": [{"type": "Wall", "classification": {"C": "A"}}]})",
         "$.elements[0].classification.C: ambiguous classification system \"C\""},
        {R"({"classifications": [{"name": "C", "date": "2021-02-29"}]})",
         "$.classifications[0].date: expected a date \"YYYY-MM-DD\" from 1970 on, got \"2021-02-29\""},
        {R"({"classifications": [{"name": "C", "date": "1969-12-31"}]})",
         "$.classifications[0].date: expected a date \"YYYY-MM-DD\" from 1970 on, got \"1969-12-31\""},
        {R"({"classifications": [{"name": "C", "date": "2021-5-1"}]})",
         "$.classifications[0].date: expected a date \"YYYY-MM-DD\" from 1970 on, got \"2021-5-1\""},
        {R"({"classifications": [{"name": "C", "date": "2021-05--1"}]})",
         "$.classifications[0].date: expected a date \"YYYY-MM-DD\" from 1970 on, got \"2021-05--1\""},
        {R"({"classifications": [{"name": "C", "edition": "1"}]})", "$.classifications[0].edition: unknown key"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(c.json, "bad.json", &error)) << c.json;
        EXPECT_EQ(error, std::string("bad.json: ") + c.message);
    }
    LoadText(R"({"classifications": [{"name": "C", "date": "2024-02-29"}]})");
    // 2024-01-01 is day 19723, and 59 days later comes 29 February, day 19782.
    EXPECT_EQ(Host::GetProject().classificationSystems.begin()->value.date, 19782u * 86400u);
}

TEST_F(HostClassificationsTest, AddingAnItemReplacesOnlyItsOwnSystem)
{
    // The call takes no system. The host finds kClassesV2 from the item itself.
    ASSERT_EQ(InUndoStep([&] { return ACAPI_Element_AddClassificationItem(Id("O-BARE"), kAutoA); }), NoError);
    auto pairs = ItemsOf("O-BARE");
    ASSERT_EQ(pairs.GetSize(), 1u);
    EXPECT_EQ(pairs[0].first, kClassesV2);
    EXPECT_EQ(pairs[0].second, kAutoA);

    ASSERT_EQ(InUndoStep([&] { return ACAPI_Element_AddClassificationItem(Id("W-CLASSED"), kAutoA); }), NoError);
    // This adds no third pair, and kWindowV1 comes back ahead of kAutoA although it was given
    // later.
    ASSERT_EQ(InUndoStep([&] { return ACAPI_Element_AddClassificationItem(Id("W-CLASSED"), kWindowV1); }), NoError);
    pairs = ItemsOf("W-CLASSED");
    ASSERT_EQ(pairs.GetSize(), 2u);
    EXPECT_EQ(pairs[0].second, kWindowV1);
    EXPECT_EQ(pairs[1].second, kAutoA);
}

TEST_F(HostClassificationsTest, AddingAnItemIsRefusedWhereTheHostRefusesIt)
{
    EXPECT_EQ(InUndoStep([&] { return ACAPI_Element_AddClassificationItem(Id("O-LOCKED"), kAutoA); }),
              APIERR_NOTEDITABLE);
    EXPECT_TRUE(ItemsOf("O-LOCKED").IsEmpty());
    // A system's guid is not accepted as an item, nor is an item's guid accepted as an element in
    // the next call.
    EXPECT_EQ(InUndoStep([&] { return ACAPI_Element_AddClassificationItem(Id("O-BARE"), kClassesV1); }),
              APIERR_BADID);
    EXPECT_EQ(InUndoStep([&] { return ACAPI_Element_AddClassificationItem(kWallsV1, kAutoA); }), APIERR_BADID);
    EXPECT_TRUE(ItemsOf("O-BARE").IsEmpty());
}

}  // namespace
