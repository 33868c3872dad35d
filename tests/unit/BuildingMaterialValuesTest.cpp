// Values of a layer's building material under per-material keys: indexes, classification,
// cut fill and properties, with the references property values make read in a second pass.
#include <gtest/gtest.h>

#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "BuildingMaterialValues.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "ParamConvert.hpp"
#include "ParamDict.hpp"
#include "PropertyCache.hpp"

namespace {

using TestHost::Request;

const API_Guid kWall = APIGuidFromString("B0000000-0000-4000-8000-000000000001");

// The key of a material's value: the request's key with character 3 and the index inside.
std::string PerMaterial(const std::string& key, int index)
{
    // The closing brace is cut off and put back after the index: for material 7,
    // {@material:bmat_inx} becomes {@material:bmat_inx, character 3, 7 and the brace. The key must
    // therefore end in a brace.
    return key.substr(0, key.size() - 1) + '\x03' + std::to_string(index) + "}";
}

std::string Text(const ParamDict& dict, const std::string& key)
{
    const ParamValue* value = dict.GetPtr(GS::UniString(key));
    return value != nullptr && value->isValid ? value->val.uniStringValue.ToUtf8() : "<none>";
}

class BuildingMaterialValuesTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("building_material_values.json");
    }

    // A property request as the driver leaves it: the cached definition, not yet read.
    static ParamValue PropertyRequest(const char* key)
    {
        PropertyCache& cache = PropertyCache::Instance();
        // The definitions have to be loaded before the lookup, or the dictionary may not hold the
        // property yet.
        EXPECT_TRUE(cache.EnsurePropertyDefinitions());
        const ParamValue* cached = cache.propertyDict.GetPtr(key);
        EXPECT_NE(cached, nullptr) << key;
        // The cached entry is returned as a copy, so a test can change it without touching the
        // cache. If the key is unknown, the check above has already failed, and a plain request
        // avoids dereferencing null.
        return cached != nullptr ? *cached : Request(key);
    }

    // One material request whose template is templ, on one layer of the material.
    static ParamCompositeTable OneLayer(const char* templ, Int32 material)
    {
        // The composite's name carries the template, and its single layer carries the index of the
        // material to read.
        ParamComposite composite;
        composite.name = templ;
        ParamValueComposite layer;
        layer.index = material;
        composite.layers.Push(layer);
        ParamCompositeTable composites;
        composites.Add("{@material:layers,20}", composite);
        return composites;
    }

    // The value is stored under its own raw name, the key from which the per-material key is
    // formed.
    static ParamDict One(const ParamValue& value)
    {
        ParamDict dict;
        dict.Add(value.rawName, value);
        return dict;
    }
};

TEST_F(BuildingMaterialValuesTest, IndexKeysGiveTheMaterialIndex)
{
    ParamDict params;
    for (const char* key : {"{@material:cutfill_inx}", "{@material:bmat_inx}"}) {
        // The index requests carry the wall's GUID, to show that it is copied to the value made
        // for the material.
        ParamValue request = Request(key);
        request.fromGuid = kWall;
        params.Add(key, request);
    }
    ParamDict paramsAdd;
    // The result tells whether a value was added. The request stays under its own key, and the
    // value for material 7 is added beside it under the per-material key.
    EXPECT_TRUE(ParamHelpers::GetAttributeValues(7, params, paramsAdd));
    for (const char* name : {"cutfill_inx", "bmat_inx"}) {
        const std::string key = PerMaterial(std::string("{@material:") + name + "}", 7);
        const ParamValue* value = params.GetPtr(GS::UniString(key));
        ASSERT_NE(value, nullptr) << name;
        EXPECT_TRUE(value->isValid);
        EXPECT_EQ(value->val.intValue, 7);
        EXPECT_EQ(value->name.ToUtf8(), name);
        EXPECT_EQ(value->fromGuid, kWall);
    }
    // Nothing here refers to another parameter, so nothing is left for a second pass.
    EXPECT_TRUE(paramsAdd.IsEmpty());
}

TEST_F(BuildingMaterialValuesTest, ClassificationTextsBySystem)
{
    struct Case {
        const char* key;
        const char* expected;  // "<none>": nothing added
    };
    // The system's name after the semicolon is matched without regard to case or surrounding
    // spaces, while the result's key keeps the request's spelling. Only an unknown system falls
    // back to the first item: the local system is known but has no description, so nothing is
    // added, not even "Clay units" from the first item.
    const Case cases[] = {
        {"{@property:material class id}", "Pr_20"},
        {"{@property:material class name}", "Bricks"},
        {"{@property:material class description}", "Clay units"},
        {"{@property:material class name; LOCAL }", "Kirpich"},
        {"{@property:material class id;local}", "K-1"},
        // An unknown system falls back to the material's first item.
        {"{@property:material class name;nosuch}", "Bricks"},
        {"{@property:material class description;local}", "<none>"},
    };
    for (const Case& c : cases) {
        ParamDict params = One(Request(c.key));
        ParamDict paramsAdd;
        const bool added = ParamHelpers::GetAttributeValues(7, params, paramsAdd);
        EXPECT_EQ(Text(params, PerMaterial(c.key, 7)), c.expected) << c.key;
        // The returned flag has to agree with the dictionary: false exactly when no value was
        // added.
        EXPECT_EQ(added, std::string(c.expected) != "<none>") << c.key;
    }
}

TEST_F(BuildingMaterialValuesTest, MaterialWithoutClassificationAddsNothing)
{
    ParamDict params;
    for (const char* key : {"{@property:material class id}", "{@property:material class name;uniclass}"})
        params.Add(key, Request(key));
    ParamDict paramsAdd;
    EXPECT_FALSE(ParamHelpers::GetAttributeValues(8, params, paramsAdd));
    // Only the two requests are left, so not even an empty value was added for material 8. Having
    // no classification is not an error, and the report stays empty.
    EXPECT_EQ(params.GetSize(), 2u);
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(BuildingMaterialValuesTest, CutFillNamesTheMaterialsFill)
{
    ParamValue request = Request("{@property:buildingmaterialproperties/building material cutfill}",
                                 "BuildingMaterialProperties/Building Material CutFill");
    // The request is put together by hand here, with its definition and the mark that it is a
    // property of a material, instead of being taken from the cache.
    request.fromMaterialProperty = true;
    API_PropertyDefinition definition;
    definition.guid = APIGuidFromString("2E906CCE-9A42-4E49-AE45-193D0D709CC4");
    SetDefinition(request, definition);
    ParamDict params = One(request);
    ParamDict paramsAdd;
    EXPECT_TRUE(ParamHelpers::GetAttributeValues(7, params, paramsAdd));
    const ParamValue* value = params.GetPtr(GS::UniString(PerMaterial(request.rawName.ToUtf8(), 7)));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->val.uniStringValue, "Brick hatch");
    // The literal is split because a hex escape takes in the hex digits after it: written
    // together, \x037 would be the single character 0x37, the digit 7. Unlike the index values,
    // whose name stays as it was, the name here gets character 3 and the index too.
    EXPECT_EQ(value->name.ToUtf8(), "BuildingMaterialProperties/Building Material CutFill\x03" "7");
    // A material without a cut fill has none to name.
    params = One(request);
    // The dictionary was rebuilt, so the value of material 7 is gone. The result is false and
    // nothing is reported, since having no cut fill is a normal state.
    EXPECT_FALSE(ParamHelpers::GetAttributeValues(8, params, paramsAdd));
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(BuildingMaterialValuesTest, PropertiesPerMaterial)
{
    ParamDict params = One(PropertyRequest("{@property:mat/maker}"));
    ParamDict paramsAdd;
    // Both materials are read into the same dictionary from one request. The index in the key
    // keeps Acme for material 7 and Knauf for material 8 apart.
    EXPECT_TRUE(ParamHelpers::GetAttributeValues(7, params, paramsAdd));
    EXPECT_TRUE(ParamHelpers::GetAttributeValues(8, params, paramsAdd));
    EXPECT_EQ(Text(params, PerMaterial("{@property:mat/maker}", 7)), "Acme");
    EXPECT_EQ(Text(params, PerMaterial("{@property:mat/maker}", 8)), "Knauf");
    EXPECT_TRUE(paramsAdd.IsEmpty());
    // A sync-name property is known by its slot, not by its own name.
    params = One(PropertyRequest("{@property:sync_name0}"));
    EXPECT_TRUE(ParamHelpers::GetAttributeValues(7, params, paramsAdd));
    EXPECT_EQ(Text(params, PerMaterial("{@property:sync_name0}", 7)), "B");
}

TEST_F(BuildingMaterialValuesTest, ValueAlreadyReadIsNotReadAgain)
{
    ParamDict params = One(PropertyRequest("{@property:mat/maker}"));
    ParamValue done = params.Get("{@property:mat/maker}");
    // A copy of the request gets the key that the value for material 7 would have and is filled
    // with a text no read would give, so it looks like the result of an earlier read.
    done.rawName = PerMaterial("{@property:mat/maker}", 7).c_str();
    ConvertStringToParamValue(done, "", "Earlier");
    params.Add(done.rawName, done);
    // A read would fail and report.
    Host::ClearReport();
    Host::FailHostCall("ACAPI_Attribute_GetPropertyValues", APIERR_GENERAL);
    ParamDict paramsAdd;
    // False, because nothing new was added, although the dictionary does hold a value for this
    // material.
    EXPECT_FALSE(ParamHelpers::GetAttributeValues(7, params, paramsAdd));
    EXPECT_EQ(Text(params, PerMaterial("{@property:mat/maker}", 7)), "Earlier");
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(BuildingMaterialValuesTest, FailedReadsAreReportedAndKeepTheOtherValues)
{
    struct Case {
        const char* failing;  // nullptr: the material itself is missing
        const char* report;
        const char* request;
        int material;
    };
    // In the first two cases the host call is made to fail. In the last no call is tampered with:
    // there is no material 99, so reading the attribute itself fails.
    const Case cases[] = {
        {"ACAPI_Attribute_GetClassificationItems", "ACAPI_Attribute_GetClassificationItems",
         "{@property:material class name}", 7},
        {"ACAPI_Attribute_GetPropertyValues", "ACAPI_Attribute_GetPropertyValues", "{@property:mat/maker}", 7},
        {nullptr, "ACAPI_Attribute_Get", "{@property:mat/maker}", 99},
    };
    for (const Case& c : cases) {
        // A property needs its cached definition to be read, so keys with "mat/" take it from the
        // cache. The classification key is a plain request; it contains "material" but not "mat/".
        ParamDict params = One(std::string(c.request).find("mat/") != std::string::npos ? PropertyRequest(c.request)
                                                                                        : Request(c.request));
        params.Add("{@material:bmat_inx}", Request("{@material:bmat_inx}"));
        Host::ClearReport();
        if (c.failing != nullptr) Host::FailHostCall(c.failing, APIERR_GENERAL);
        ParamDict paramsAdd;
        // True in spite of the failed read, because the index request beside it can still be
        // answered. It needs nothing from the host, so it gives 99 even for the material that does
        // not exist.
        EXPECT_TRUE(ParamHelpers::GetAttributeValues(c.material, params, paramsAdd)) << c.report;
        EXPECT_EQ(Text(params, PerMaterial("{@material:bmat_inx}", c.material)), std::to_string(c.material));
        EXPECT_EQ(Text(params, PerMaterial(c.request, c.material)), "<none>") << c.report;
        const std::string report = Host::GetReportText();
        // The space after the call's name matters: without it, ACAPI_Attribute_Get would also be
        // found in a line about ACAPI_Attribute_GetPropertyValues.
        EXPECT_NE(report.find(std::string("!! ERROR !!materialString::GetAttributeValues: ") + c.report + " "),
                  std::string::npos)
            << report;
    }
}

TEST_F(BuildingMaterialValuesTest, ReferencesInPropertyValuesAreReadInASecondPass)
{
    ParamDict paramsAdd;
    // Only the brand is asked for. Maker and grade are named nowhere but in the brand's value, so
    // finding them proves that the value was searched for references and that these were then read
    // for the same material.
    AddEmptyParamToParamDict(GetValueContext(), paramsAdd, "@property:Mat/Brand");
    ParamCompositeTable composites = OneLayer("{@property:mat/brand}", 7);
    ParamDict params;
    ParamHelpers::ReadBuildingMaterialValues(paramsAdd, composites, params, false);

    // The references stay in the brand's text, in lower case and in braces, and are not replaced
    // by Acme and M150. Those values stand beside it under their own keys.
    EXPECT_EQ(Text(params, PerMaterial("{@property:mat/brand}", 7)), "{@property:mat/maker} {@property:mat/grade}");
    EXPECT_EQ(Text(params, PerMaterial("{@property:mat/maker}", 7)), "Acme");
    EXPECT_EQ(Text(params, PerMaterial("{@property:mat/grade}", 7)), "M150");
    // The rewritten text is the material's own value, no longer its default.
    EXPECT_FALSE(params.Get(PerMaterial("{@property:mat/brand}", 7).c_str()).property->isDefault);
}

TEST_F(BuildingMaterialValuesTest, QuantityPropertiesAreAddedOnRequest)
{
    // The template names neither the maker nor the units. The composites supply the material to
    // read, and the properties read for it come from paramsAdd and, when asked for, the quantity
    // properties.
    ParamCompositeTable composites = OneLayer("{@material:n}", 8);
    for (const bool withQuantities : {false, true}) {
        // Both dictionaries are made anew for each run, so values from one run cannot pass for
        // those of the other.
        ParamDict paramsAdd;
        AddEmptyParamToParamDict(GetValueContext(), paramsAdd, "@property:Mat/Maker");
        ParamDict params;
        ParamHelpers::ReadBuildingMaterialValues(paramsAdd, composites, params, withQuantities);
        const std::string units =
            Text(params, PerMaterial("{@property:buildingmaterialproperties/quill_mark_units}", 8));
        // The units are never requested by the test itself, so they appear only when the flag is
        // set. The maker is read either way, which shows that the flag adds to the requests and
        // does not replace them.
        EXPECT_EQ(units, withQuantities ? "m²" : "<none>");
        EXPECT_EQ(Text(params, PerMaterial("{@property:mat/maker}", 8)), "Knauf");
    }
}

}  // namespace
