// Project information, attributes and the location's global values as the property cache holds
// them: their keys, their values and when the host is asked.
#include <gtest/gtest.h>

#include <string>

#include "AddOnTest.hpp"
#include "API/ErrorCodes.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "Project.hpp"
#include "ProjectValues.hpp"
#include "PropertyCache.hpp"

namespace {

class ProjectValuesTest : public TestHost::AddOnTest {
protected:
    // A missing key is recorded as a failure, and a shared blank value is returned so that the
    // test can go on without a null pointer. The reference normally points into the dictionary, so
    // the dictionary must outlive it.
    static const ParamValue& At(const ParamDict& dict, const char* key)
    {
        static const ParamValue missing;
        const ParamValue* value = dict.GetPtr(key);
        EXPECT_NE(value, nullptr) << key;
        return value != nullptr ? *value : missing;
    }

    // The error mark and the text "function: message" are searched for separately in the whole
    // report. An earlier error left in the report could satisfy either one, so tests with several
    // failures reset the host in between.
    static bool Reported(const std::string& function, const std::string& message)
    {
        const std::string report = Host::GetReportText();
        return report.find("!! ERROR !!") != std::string::npos &&
               report.find(function + ": " + message) != std::string::npos;
    }
};

TEST_F(ProjectValuesTest, InfoKeysFromAutotextNamesFirstWins)
{
    Load("project_values.json");
    ParamDict dict;
    ASSERT_TRUE(GetAllInfoToParamDict(dict));
    // Two autotexts share the project name's key and count once. The other three entries are the
    // floors and the two dimension autotexts.
    EXPECT_EQ(dict.GetSize(), 4u);

    const ParamValue& name = At(dict, "{@info:project name}");
    EXPECT_EQ(name.name, "autotext-PROJECTNAME");  // the autotext listed first of the two
    EXPECT_EQ(name.val.uniStringValue, "House");
    EXPECT_TRUE(name.fromInfo);
    EXPECT_TRUE(name.isValid);

    const ParamValue& floors = At(dict, "{@info:floors}");
    // The text is also read as a number where it can be, so a formula can use 12.5 directly.
    EXPECT_TRUE(floors.val.isNumeric);
    EXPECT_DOUBLE_EQ(floors.val.doubleValue, 12.5);

    // Dimension rules are found by the name's stem; an empty one is an ordinary autotext.
    const ParamValue& rules = At(dict, "{@info:addon_dimension_autotext}");
    EXPECT_EQ(rules.val.uniStringValue, "5-10,20; \"Walls\"-10,3");
    EXPECT_EQ(rules.name, "autotext-CUSTOM3");
    EXPECT_EQ(At(dict, "{@info:addon_dimens_empty}").val.uniStringValue, "");
    // The rules are stored under one fixed key, whichever autotext name they were found by, so the
    // longer spelling must not appear as a key of its own.
    EXPECT_FALSE(dict.ContainsKey("{@info:addon_dimensions}"));
    EXPECT_TRUE(Host::GetReportText().empty());
}

TEST_F(ProjectValuesTest, TheInfoFillParsesTheDimensionRules)
{
    Load("project_values.json");
    PropertyCache& cache = PropertyCache::Instance();
    cache.FillInfo();
    // One flag says that the fill has run and the other that it succeeded. They are separate so
    // that a failed fill is not repeated by each lookup.
    EXPECT_TRUE(cache.infoRead && cache.infoOk);
    EXPECT_TRUE(cache.dimRulesPresent);
    EXPECT_TRUE(cache.dimRuleFlag);
    // The rule text holds two parts separated by a semicolon, one for "5" and one for "Walls", and
    // each becomes an entry.
    EXPECT_EQ(cache.dimRules.GetSize(), 2u);
    EXPECT_TRUE(cache.dimRules.ContainsKey("5"));

    // Without the value the rules of an earlier fill do not survive.
    Host::GetProject().autoTexts.Pop();
    // Two autotexts are taken off the end of the list so that no dimension rules are left, while
    // the ordinary ones remain and keep the next fill successful.
    Host::GetProject().autoTexts.Pop();
    // Calling the fill directly reads the host again although the part is already marked as read.
    // Only the lookups skip a repeated read.
    cache.FillInfo();
    EXPECT_TRUE(cache.infoOk);
    EXPECT_FALSE(cache.dimRulesPresent);
    EXPECT_FALSE(cache.dimRuleFlag);
    EXPECT_TRUE(cache.dimRules.IsEmpty());
}

TEST_F(ProjectValuesTest, AttributesByNameAndIndexSkippingDeletedOnes)
{
    Load("project_values.json");
    ParamDict dict;
    ASSERT_TRUE(GetAllAttributeToParamDict(dict));
    struct Case {
        const char* key;
        const char* name;
        Int32 index;
    };
    // Each attribute gets one key by name and one by index. Names are put in lower case for the
    // key, so the layers "Walls" and "walls" collide and the first, index 1, keeps it. The second
    // can still be reached by its index key.
    const Case cases[] = {
        {"{@attrib:layer_name_walls}", "Walls", 1},  // "walls" (index 3) shares the key
        {"{@attrib:layer_inx_1}", "Walls", 1},
        {"{@attrib:layer_inx_3}", "walls", 3},
        {"{@attrib:layer_name_slabs}", "Slabs", 5},
        {"{@attrib:layer_inx_5}", "Slabs", 5},
        {"{@attrib:composite_name_brick 250}", "Brick 250", 2},
        {"{@attrib:composite_inx_2}", "Brick 250", 2},
        {"{@attrib:buildingmaterial_name_concrete}", "Concrete", 1},
        {"{@attrib:buildingmaterial_inx_1}", "Concrete", 1},
        {"{@attrib:buildingmaterial_name_brick}", "Brick", 3},
        {"{@attrib:buildingmaterial_inx_3}", "Brick", 3},
    };
    for (const Case& c : cases) {
        const ParamValue& value = At(dict, c.key);
        EXPECT_EQ(value.val.uniStringValue, c.name) << c.key;
        // The same value carries the name as text and the index as a number, whichever of the two
        // keys found it.
        EXPECT_EQ(value.val.intValue, c.index) << c.key;
        EXPECT_EQ(value.val.doubleValue, c.index) << c.key;
    }
    EXPECT_EQ(At(dict, "{@attrib:layer_inx_5}").name, "layer_inx_5");
    EXPECT_EQ(At(dict, "{@attrib:layer_name_walls}").name, "layer_name_walls");
    // The table lists every expected key, so an equal count also proves that no deleted attribute
    // slipped in.
    EXPECT_EQ(dict.GetSize(), sizeof cases / sizeof cases[0]);
    EXPECT_TRUE(Host::GetReportText().empty()) << "deleted attributes are skipped silently";
}

TEST_F(ProjectValuesTest, GlobValuesOfGeoLocationPlaceAndOrigin)
{
    Load("project_values.json");
    ParamDict dict;
    // The three readers add to the same dictionary, and none of them removes what an earlier one
    // stored.
    ASSERT_TRUE(GetGeoLocationToParamDict(dict));
    ASSERT_TRUE(GetAllGlobToParamDict(dict));
    ASSERT_TRUE(GetLocOriginToParamDict(dict));
    // Keys are in lower case while the name keeps its original spelling, so both are checked. The
    // location origin is a sum, for example 100 + 1 = 101 for x, and the offset is also kept as a
    // value of its own.
    struct Case {
        const char* key;
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"{@glob:surveypointposition_x}", "surveyPointPosition_x", 10.0},
        {"{@glob:surveypointposition_z}", "surveyPointPosition_z", 1.5},
        {"{@glob:eastings}", "eastings", 500000.0},
        {"{@glob:orthogonalheight}", "orthogonalHeight", 120.0},
        {"{@glob:xaxisordinate}", "xAxisOrdinate", 1.0},
        {"{@glob:scale}", "scale", 0.9996},
        {"{@glob:glob_north_dir}", "GLOB_NORTH_DIR", 90.0},
        {"{@glob:glob_project_longitude}", "GLOB_PROJECT_LONGITUDE", 37.6},
        {"{@glob:glob_project_latitude}", "GLOB_PROJECT_LATITUDE", 55.75},
        {"{@glob:glob_project_altitude}", "GLOB_PROJECT_ALTITUDE", 150.0},
        {"{@glob:glob_sun_azimuth}", "GLOB_SUN_AZIMUTH", 57.296},
        {"{@glob:glob_sun_altitude}", "GLOB_SUN_ALTITUDE", 28.648},
        {"{@glob:locorigin_x}", "locOrigin_x", 101.0},  // offset plus origin
        {"{@glob:locorigin_y}", "locOrigin_y", 202.0},
        {"{@glob:locorigin_z}", "locOrigin_z", 3.0},
        {"{@glob:offsetorigin_x}", "offsetOrigin_x", 100.0},
        {"{@glob:offsetorigin_y}", "offsetOrigin_y", 200.0},
    };
    for (const Case& c : cases) {
        const ParamValue& value = At(dict, c.key);
        EXPECT_EQ(value.name, c.name) << c.key;
        EXPECT_DOUBLE_EQ(value.val.doubleValue, c.value) << c.key;
        EXPECT_EQ(value.val.type, API_PropertyRealValueType) << c.key;
    }
    // The table names 17 of the 20 keys; the count covers the rest.
    EXPECT_EQ(dict.GetSize(), 20u);
    const ParamValue& origin = At(dict, "{@glob:locorigin_x}");
    EXPECT_TRUE(origin.fromCoord);
    // Coordinates are marked as such and carry a format with a factor, while an angle such as the
    // north direction has an empty format.
    EXPECT_EQ(origin.val.formatstring.factor, 1000.0);
    const ParamValue& north = At(dict, "{@glob:glob_north_dir}");
    EXPECT_FALSE(north.fromCoord);
    EXPECT_TRUE(north.val.formatstring.isEmpty);
}

TEST_F(ProjectValuesTest, NorthDirectionInDegreesToThreeDecimals)
{
    // One radian is 57.29578 degrees and is expected as 57.296. A negative angle keeps its sign
    // and is not moved into the range 0 to 360.
    const struct {
        double radians;
        double degrees;
    } cases[] = {{1.5707963267948966, 90.0}, {1.0, 57.296}, {-1.0, -57.296}, {0.0, 0.0}, {3.14159265358979, 180.0}};
    for (const auto& c : cases) {
        Host::GetProject().location.place.north = c.radians;
        // A new dictionary for each angle keeps the previous result from answering the lookup.
        ParamDict dict;
        ASSERT_TRUE(GetAllGlobToParamDict(dict));
        EXPECT_DOUBLE_EQ(At(dict, "{@glob:glob_north_dir}").val.doubleValue, c.degrees) << c.radians;
    }
}

TEST_F(ProjectValuesTest, HostFailuresAreReportedAndAddNothing)
{
    // The readers share one signature, so a row can pair each with the host call that is made to
    // fail. The reported message is a separate column because it often differs from the name of
    // that call.
    struct Case {
        const char* call;
        bool (*read)(ParamDict&);
        const char* function;
        const char* message;
    };
    const Case cases[] = {
        {"ACAPI_AutoText_GetAutoTexts", GetAllInfoToParamDict, "GetAllInfoToParamDict", "APIAny_GetAutoTextsID"},
        {"ACAPI_Attribute_GetAttributesByType", GetAllAttributeToParamDict, "GetAllAttributeToParamDict",
         "ACAPI_Attribute_GetAttributesByType"},
        {"ACAPI_GeoLocation_GetGeoLocation", GetGeoLocationToParamDict, "GetGeoLocationToParamDict",
         "ACAPI_GeoLocation_GetGeoLocation"},
        {"ACAPI_GeoLocation_GetPlaceSets", GetAllGlobToParamDict, "GetAllGlobToParamDict", "APIEnv_GetPlaceSetsID"},
        {"ACAPI_Database_GetLocOrigo", GetLocOriginToParamDict, "GetLocOriginToParamDict", "APIDb_GetLocOrigoID"},
        // The origin was read, yet without the offset neither kind of value is added.
        {"ACAPI_Database_GetOffset", GetLocOriginToParamDict, "GetLocOriginToParamDict", "APIDb_GetOffsetID"},
    };
    for (const Case& c : cases) {
        // The reset removes the failure and the report of the row before. The resources are loaded
        // again after it, then the project, and the failure is set last so that it meets only the
        // reader under test.
        Host::Reset();
        std::string error;
        ASSERT_TRUE(TestHost::LoadAddOnResources(&error)) << error;
        Load("project_values.json");
        Host::FailHostCall(c.call, APIERR_GENERAL);
        ParamDict dict;
        EXPECT_FALSE(c.read(dict)) << c.call;
        // A reader with a single source adds nothing if that source fails, in contrast to the
        // attribute reader, which may stop half way.
        EXPECT_TRUE(dict.IsEmpty()) << c.call;
        EXPECT_TRUE(Reported(c.function, c.message)) << c.call << "\n" << Host::GetReportText();
    }
}

TEST_F(ProjectValuesTest, AFailedAttributeFillKeepsWhatItAdded)
{
    Load("project_values.json");
    // The last argument lets one call succeed before the failure. The call for layers passes and
    // the one for composites fails.
    Host::FailHostCall("ACAPI_Attribute_GetAttributesByType", APIERR_GENERAL, 1);  // layers are listed
    ParamDict dict;
    EXPECT_FALSE(GetAllAttributeToParamDict(dict));
    // A false result can come with a partly filled dictionary, so an entry found in it does not
    // prove that the fill was complete.
    EXPECT_TRUE(dict.ContainsKey("{@attrib:layer_inx_5}"));
    EXPECT_FALSE(dict.ContainsKey("{@attrib:composite_inx_2}"));
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Attribute_GetAttributesByType"), 2);  // building materials not asked
    EXPECT_TRUE(Reported("GetAllAttributeToParamDict", "ACAPI_Attribute_GetAttributesByType"));
}

TEST_F(ProjectValuesTest, SurveyPointTransformationIsKeptInTheCache)
{
    Load("project_values.json");
    PropertyCache& cache = PropertyCache::Instance();
    // This reader takes no dictionary: it writes the transformation and its two flags straight
    // into the shared cache.
    ASSERT_TRUE(GetSurveyPointTransformationToParamDict());
    EXPECT_TRUE(cache.surveyRead);
    EXPECT_TRUE(cache.surveyOk);
    EXPECT_EQ(cache.surveyPointTransformation.tmx[7], -20.0);

    Host::FailHostCall("ACAPI_SurveyPoint_GetSurveyPointTransformation", APIERR_GENERAL);
    EXPECT_FALSE(GetSurveyPointTransformationToParamDict());
    // A failed attempt still counts as read, and only the success flag drops. Code that needs the
    // transformation has to check surveyOk.
    EXPECT_TRUE(cache.surveyRead);
    EXPECT_FALSE(cache.surveyOk);
    EXPECT_TRUE(Reported("GetSurveyPointTransformationToParamDict", "APIEnv_GetSurveyPointTransformationID"));
}

TEST_F(ProjectValuesTest, GlobPartsAreReadOnlyUntilTheKeyIsFound)
{
    Load("project_values.json");
    PropertyCache& cache = PropertyCache::Instance();
    ParamValue value;
    // The lookup reads one part after another and stops at the part that holds the key. The north
    // direction comes with the place data, so the geographic location and the survey point are
    // read before it and the origin is not.
    ASSERT_TRUE(cache.FindGlob("{@glob:glob_north_dir}", &value));
    EXPECT_DOUBLE_EQ(value.val.doubleValue, 90.0);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_GeoLocation_GetGeoLocation"), 1);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_SurveyPoint_GetSurveyPointTransformation"), 1);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_GeoLocation_GetPlaceSets"), 1);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Database_GetLocOrigo"), 0);
    EXPECT_TRUE(cache.geoOk && cache.surveyOk && cache.globOk);
    EXPECT_FALSE(cache.locOriginRead);
}

TEST_F(ProjectValuesTest, AMissingGlobKeyReadsEveryPartOnce)
{
    Load("project_values.json");
    PropertyCache& cache = PropertyCache::Instance();
    EXPECT_FALSE(cache.FindGlob("{@glob:nothing}", nullptr));
    // The first search has read all parts in vain. The second must be answered from the cache, and
    // so must the offset key after it, which is why each host call is counted once below.
    EXPECT_FALSE(cache.FindGlob("{@glob:nothing}", nullptr));
    EXPECT_TRUE(cache.FindGlob("{@glob:offsetorigin_y}", nullptr));
    for (const char* call : {"ACAPI_GeoLocation_GetGeoLocation", "ACAPI_SurveyPoint_GetSurveyPointTransformation",
                             "ACAPI_GeoLocation_GetPlaceSets", "ACAPI_Database_GetLocOrigo", "ACAPI_Database_GetOffset"})
        EXPECT_EQ(Host::GetHostCallCount(call), 1) << call;
}

TEST_F(ProjectValuesTest, AFailedGlobPartStillLetsTheOthersAnswer)
{
    Load("project_values.json");
    Host::FailHostCall("ACAPI_GeoLocation_GetGeoLocation", APIERR_GENERAL);
    PropertyCache& cache = PropertyCache::Instance();
    // The key belongs to the part that failed, so it is not found, but the search goes on to the
    // other parts instead of giving up.
    EXPECT_FALSE(cache.FindGlob("{@glob:eastings}", nullptr));
    EXPECT_TRUE(cache.FindGlob("{@glob:glob_sun_azimuth}", nullptr));
    EXPECT_TRUE(cache.geoRead);
    EXPECT_FALSE(cache.geoOk);
    // The second lookup does not try the failed part again.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_GeoLocation_GetGeoLocation"), 1);
}

TEST_F(ProjectValuesTest, InfoAndAttribLookupsFillOnceAndAnEmptyPartIsNotOk)
{
    Load("minimal.json");  // no autotexts, one layer
    PropertyCache& cache = PropertyCache::Instance();
    EXPECT_FALSE(cache.FindInfo("{@info:project name}", nullptr));
    EXPECT_TRUE(cache.infoRead);
    // The host call itself works here, yet a part that yields no entries is marked as read and not
    // as successful.
    EXPECT_FALSE(cache.infoOk);
    EXPECT_FALSE(cache.dimRulesPresent);
    // The repeated search must not ask the host again, even though the first fill brought nothing.
    EXPECT_FALSE(cache.FindInfo("{@info:project name}", nullptr));
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_AutoText_GetAutoTexts"), 1);

    ParamValue layer;
    ASSERT_TRUE(cache.FindAttrib("{@attrib:layer_name_walls}", &layer));
    EXPECT_EQ(layer.val.uniStringValue, "Walls");
    EXPECT_TRUE(cache.attribOk);
    EXPECT_FALSE(cache.FindAttrib("{@attrib:layer_inx_2}", nullptr));
    // One fill asks once each for layers, composites and building materials. The lookup of a
    // missing index adds no further calls.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Attribute_GetAttributesByType"), 3);
}

}  // namespace
