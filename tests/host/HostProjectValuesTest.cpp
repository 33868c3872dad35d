// What the host gives of the project's information, attributes and location, and how the
// project file holds them.
#include <gtest/gtest.h>

#include <string>

#include "API/AttributeList.hpp"
#include "API/AutoText.hpp"
#include "API/GeoLocation.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"

namespace {

class HostProjectValuesTest : public TestHost::HostTest {};

TEST_F(HostProjectValuesTest, AutoTextsComeAsNameKeyValueInFileOrder)
{
    Load("project_values.json");
    GS::Array<API_AutoTextEntry> texts;
    ASSERT_EQ(ACAPI_AutoText_GetAutoTexts(&texts, APIAutoText_All), NoError);
    // Fatal on a wrong size, because the lines below index into the array.
    ASSERT_EQ(texts.GetSize(), 5u);
    EXPECT_EQ(texts[0][0], "Project Name");
    EXPECT_EQ(texts[0][1], "autotext-PROJECTNAME");
    EXPECT_EQ(texts[0][2], "House");
    // This name differs from the first one only in case. Both entries are kept, so names are
    // neither folded nor merged.
    EXPECT_EQ(texts[1][0], "project name");
    EXPECT_EQ(ACAPI_AutoText_GetAutoTexts(&texts, static_cast<API_AutotextType>(0)), APIERR_BADPARS);
}

TEST_F(HostProjectValuesTest, DeletedAttributesAreListedInIndexOrderAndGetRefusesThem)
{
    Load("project_values.json");
    struct Case {
        API_AttrTypeID type;
        std::vector<API_AttributeIndex> indexes;
    };
    // Deleted indexes are listed along with the live ones. Layers 2 and 4 are deleted in this
    // file, yet the list runs from 1 to 5 without a gap.
    const Case cases[] = {
        {API_LayerID, {1, 2, 3, 4, 5}},
        {API_CompWallID, {2}},
        {API_BuildingMaterialID, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        GS::Array<API_Attribute> listed;
        ASSERT_EQ(ACAPI_Attribute_GetAttributesByType(c.type, listed), NoError);
        std::vector<API_AttributeIndex> indexes;
        for (const API_Attribute& a : listed) indexes.push_back(a.header.index);
        EXPECT_EQ(indexes, c.indexes) << c.type;
    }
    API_Attribute deleted;
    deleted.header.typeID = API_LayerID;
    // Index 2 is in the list above, but getting it fails with an error of its own, so a caller
    // that walks the list has to expect this result and skip the entry.
    deleted.header.index = 2;
    EXPECT_EQ(ACAPI_Attribute_Get(&deleted), APIERR_ATTRIBUTE_DELETED);
    // Only the type changes; index 2 is carried over from the layer lookup.
    deleted.header.typeID = API_BuildingMaterialID;
    EXPECT_EQ(ACAPI_Attribute_Get(&deleted), APIERR_ATTRIBUTE_DELETED);
    API_Attribute live;
    live.header.typeID = API_LayerID;
    // Layer 3 keeps its index although 2 before it is deleted: live attributes do not move up to
    // fill the gap.
    live.header.index = 3;
    ASSERT_EQ(ACAPI_Attribute_Get(&live), NoError);
    EXPECT_EQ(live.header.name, "walls");
}

TEST_F(HostProjectValuesTest, LocationCallsGiveTheFileValues)
{
    Load("project_values.json");
    API_GeoLocation geo;
    ASSERT_EQ(ACAPI_GeoLocation_GetGeoLocation(&geo), NoError);
    EXPECT_EQ(geo.surveyPointPosition, (API_Coord3D{10.0, 20.0, 1.5}));
    EXPECT_EQ(geo.geoReferenceData.mapConversion.scale, 0.9996);
    API_PlaceInfo place;
    ASSERT_EQ(ACAPI_GeoLocation_GetPlaceSets(&place), NoError);
    // Compared exactly, not within a tolerance: a number from the file has to come through without
    // any rounding.
    EXPECT_EQ(place.north, 1.5707963267948966);
    EXPECT_EQ(place.sunAngZ, 0.5);
    API_Coord3D origin;
    ASSERT_EQ(ACAPI_Database_GetLocOrigo(&origin), NoError);
    EXPECT_EQ(origin, (API_Coord3D{1.0, 2.0, 3.0}));
    API_Coord offset;
    ASSERT_EQ(ACAPI_Database_GetOffset(&offset), NoError);
    EXPECT_EQ(offset, (API_Coord{100.0, 200.0}));
    API_Tranmat tm;
    ASSERT_EQ(ACAPI_SurveyPoint_GetSurveyPointTransformation(&tm), NoError);
    // The matrix is 3 x 4 by rows, so element 3 ends the first row and element 11 the third. These
    // are the x and z shifts, here the survey point's 10 and 1.5 with the sign turned.
    EXPECT_EQ(tm.tmx[3], -10.0);
    EXPECT_EQ(tm.tmx[11], -1.5);
}

TEST_F(HostProjectValuesTest, CallsAreCountedAndFailAsToldUntilReset)
{
    API_Coord offset;
    EXPECT_EQ(ACAPI_Database_GetOffset(&offset), NoError);
    // Without a third argument the very next call gives the told error.
    Host::FailHostCall("ACAPI_Database_GetOffset", APIERR_GENERAL);
    EXPECT_EQ(ACAPI_Database_GetOffset(&offset), APIERR_GENERAL);
    // The failed call counts too: one success and one failure make 2.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Database_GetOffset"), 2);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Database_GetLocOrigo"), 0);
    API_Coord3D origin;
    // The last argument is the number of calls to let through first. With 1, the first call
    // succeeds and the second fails.
    Host::FailHostCall("ACAPI_Database_GetLocOrigo", APIERR_BADPARS, 1);
    EXPECT_EQ(ACAPI_Database_GetLocOrigo(&origin), NoError);
    EXPECT_EQ(ACAPI_Database_GetLocOrigo(&origin), APIERR_BADPARS);
    // Clears the counts and the told failures together, so the offset call that failed above works
    // again.
    Host::Reset();
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Database_GetOffset"), 0);
    EXPECT_EQ(ACAPI_Database_GetOffset(&offset), NoError);
}

TEST_F(HostProjectValuesTest, SectionsRoundTripThroughTheWriter)
{
    Load("project_values.json");
    const Host::Model::Project read = Host::GetProject();
    const std::string written = Host::SaveProjectText();
    LoadText(written, "written.json");
    EXPECT_TRUE(Host::GetProject() == read);
    // Writing what was just read gives the same text again, so saving a project repeatedly does
    // not alter its file.
    EXPECT_EQ(Host::SaveProjectText(), written);
    // Deleted indexes are written sorted, whatever order the file gave.
    EXPECT_NE(written.find("\"layers\": [\n      2,\n      4\n    ]"), std::string::npos) << written;
}

TEST_F(HostProjectValuesTest, AnEmptyProjectWritesNoneOfTheSections)
{
    // Nothing is loaded first, so this writes the project as the fixture sets it up.
    const std::string written = Host::SaveProjectText();
    for (const char* key : {"\"autotexts\"", "\"location\"", "\"deletedAttributes\""})
        EXPECT_EQ(written.find(key), std::string::npos) << key;
}

TEST_F(HostProjectValuesTest, MistakesNameTheirPath)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // A duplicate is reported at its second place, hence autotexts[1] and composites[1]. The layer
    // "A" gives no index and gets 1, which is why listing 1 as deleted clashes with it. Attribute
    // indexes start at 1, so 0 is out of range. Unknown keys are refused, so a misspelt "scael" is
    // not silently ignored.
    const Case cases[] = {
        {R"({"autotexts": [{"key": "k"}]})", "$.autotexts[0]: missing key \"name\""},
        {R"({"autotexts": [{"name": "A", "key": ""}]})", "$.autotexts[0].key: empty autotext key"},
        {R"({"autotexts": [{"name": "A", "key": "k"}, {"name": "B", "key": "k"}]})",
         "$.autotexts[1].key: duplicate autotext key \"k\""},
        {R"({"location": {"place": {"north": "up"}}})", "$.location.place.north: expected a number"},
        {R"({"location": {"origin": [1, 2]}})", "$.location.origin: expected a point [x, y, z]"},
        {R"({"location": {"surveyTransformation": [1, 0, 0]}})",
         "$.location.surveyTransformation: expected 12 numbers, a 3 x 4 matrix by rows"},
        {R"({"location": {"mapConversion": {"scael": 1}}})", "$.location.mapConversion.scael: unknown key"},
        {R"({"layers": [{"name": "A"}], "deletedAttributes": {"layers": [1]}})",
         "$.deletedAttributes.layers[0]: index 1 belongs to an attribute"},
        {R"({"deletedAttributes": {"composites": [2, 2]}})",
         "$.deletedAttributes.composites[1]: duplicate deleted index 2"},
        {R"({"deletedAttributes": {"fills": [2]}})", "$.deletedAttributes.fills: unknown key"},
        {R"({"deletedAttributes": {"layers": [0]}})", "$.deletedAttributes.layers[0]: integer 0 out of range"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(c.json, "t.json", &error)) << c.json;
        // The path follows the name given to the loader, so the table leaves out the common
        // "t.json: " prefix.
        EXPECT_EQ(error, std::string("t.json: ") + c.message) << c.json;
    }
}

}  // namespace
