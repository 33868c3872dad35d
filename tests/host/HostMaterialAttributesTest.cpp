// Composites' skins and building materials' classification and property values, as the material
// readers take them from the host.
#include <gtest/gtest.h>

#include <string>

#include "API/AttributeValues.hpp"
#include "API/Attributes.hpp"
#include "API/ErrorCodes.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

API_Guid G(const char* text) { return APIGuidFromString(text); }

// These ids have to match the ones in material_attributes.json, which SetUp loads. The first three
// are property definitions, kMasonry is an enumeration value, and the rest are pairs of a
// classification system and an item in it.
const API_Guid kGrade = G("3A7E0000-0000-4000-8000-000000000001");
const API_Guid kLayers = G("3A7E0000-0000-4000-8000-000000000002");
const API_Guid kKind = G("3A7E0000-0000-4000-8000-000000000003");
const API_Guid kMasonry = G("3A7E0000-0000-4000-8000-0000000000E1");
const API_Guid kUniclass = G("3A7E0000-0000-4000-8000-0000000000A0");
const API_Guid kPr20 = G("3A7E0000-0000-4000-8000-0000000000A1");
const API_Guid kOwn = G("3A7E0000-0000-4000-8000-0000000000B0");
const API_Guid kOwnW = G("3A7E0000-0000-4000-8000-0000000000B1");

// The indices are not consecutive: there is no building material 3, and a test below uses that
// gap. They are the attributes' own numbers, not positions in the project's vectors.
constexpr API_AttributeIndex kPlaster = 2;
constexpr API_AttributeIndex kBrick = 5;

// Fills in the two fields that identify an attribute and leaves the name empty, so a name seen
// after a call was written by the host.
API_Attr_Head Head(API_AttrTypeID type, API_AttributeIndex index)
{
    API_Attr_Head head;
    head.typeID = type;
    head.index = index;
    return head;
}

// Sets nothing but the guid in each definition, so the host has to look up the type and the
// default value in the project.
GS::Array<API_PropertyDefinition> Definitions(std::initializer_list<API_Guid> guids)
{
    GS::Array<API_PropertyDefinition> definitions;
    for (const API_Guid& guid : guids) {
        API_PropertyDefinition d;
        d.guid = guid;
        definitions.Push(d);
    }
    return definitions;
}

class HostMaterialAttributesTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Loaded anew for each test after the base set-up, so a test may change the project
        // freely.
        Load("material_attributes.json");
    }
};

TEST_F(HostMaterialAttributesTest, CompositeDefinitionListsItsSkinsInOrder)
{
    API_AttributeDef defs;
    ASSERT_EQ(ACAPI_Attribute_GetDef(API_CompWallID, 3, &defs), NoError);
    ASSERT_EQ(defs.cwall_compItems.GetSize(), 3u);
    struct Expected {
        API_AttributeIndex material;
        double thickness;
        Int16 flags;
    };
    // The order is that of the composite, and the same material may occur twice. The last skin has
    // no thickness and no flags, and it is still listed.
    const Expected expected[] = {
        {kPlaster, 0.02, APICWallComp_Finish}, {kBrick, 0.38, APICWallComp_Core}, {kPlaster, 0.0, 0}};
    for (UInt32 i = 0; i < 3; ++i) {
        EXPECT_EQ(defs.cwall_compItems[i].buildingMaterial, expected[i].material) << i;
        EXPECT_DOUBLE_EQ(defs.cwall_compItems[i].fillThick, expected[i].thickness) << i;
        EXPECT_EQ(defs.cwall_compItems[i].flagBits, expected[i].flags) << i;
    }
    // Disposing empties the list inside the record, so the skins must be read before this call.
    EXPECT_EQ(ACAPI_DisposeAttrDefsHdls(&defs), NoError);
    EXPECT_TRUE(defs.cwall_compItems.IsEmpty());

    API_Attribute composite;
    composite.header = Head(API_CompWallID, 3);
    ASSERT_EQ(ACAPI_Attribute_Get(&composite), NoError);
    EXPECT_EQ(composite.compWall.nComps, 3);
    // The total is the sum of the skins: 0.02 + 0.38 + 0.0 = 0.40.
    EXPECT_DOUBLE_EQ(composite.compWall.totalThick, 0.40);

    // A composite without skins is valid: reading it succeeds with a count and a total of zero.
    // The same record is reused, so the earlier 3 and 0.40 must be overwritten.
    composite.header = Head(API_CompWallID, 4);
    ASSERT_EQ(ACAPI_Attribute_Get(&composite), NoError);
    EXPECT_EQ(composite.compWall.nComps, 0);
    EXPECT_EQ(composite.compWall.totalThick, 0.0);

    API_Attribute fill;
    fill.header = Head(API_FilltypeID, 7);
    ASSERT_EQ(ACAPI_Attribute_Get(&fill), NoError);
    EXPECT_EQ(fill.header.name, "Hatch");
}

TEST_F(HostMaterialAttributesTest, DefinitionsOfOtherTypesAreEmptyAndMissingOnesFail)
{
    struct Case {
        API_AttrTypeID type;
        API_AttributeIndex index;
        GSErrCode result;
    };
    // An existing attribute of a type without skins succeeds with an empty definition. A missing
    // index fails with APIERR_BADINDEX, and 0 is treated as missing too.
    const Case cases[] = {
        {API_BuildingMaterialID, kBrick, NoError}, {API_FilltypeID, 7, NoError},
        {API_CompWallID, 9, APIERR_BADINDEX},      {API_CompWallID, 0, APIERR_BADINDEX},
        {API_BuildingMaterialID, 3, APIERR_BADINDEX},
    };
    for (const Case& c : cases) {
        API_AttributeDef defs;
        defs.cwall_compItems.Push(API_CWallComponent());  // a stale definition is cleared
        EXPECT_EQ(ACAPI_Attribute_GetDef(c.type, c.index, &defs), c.result) << c.type << "/" << c.index;
        EXPECT_TRUE(defs.cwall_compItems.IsEmpty()) << c.type << "/" << c.index;
    }
}

TEST_F(HostMaterialAttributesTest, CallsAreCountedAndCanFail)
{
    const API_Attr_Head brick = Head(API_BuildingMaterialID, kBrick);
    API_AttributeDef defs;
    GS::Array<GS::Pair<API_Guid, API_Guid>> items;
    GS::Array<API_Property> properties;
    // The last argument lets one call through before the failure, so the first GetDef works and
    // the second fails. Without that argument the very next call fails.
    Host::FailHostCall("ACAPI_Attribute_GetDef", APIERR_GENERAL, 1);
    Host::FailHostCall("ACAPI_Attribute_GetClassificationItems", APIERR_MEMFULL);
    Host::FailHostCall("ACAPI_Attribute_GetPropertyValues", APIERR_GENERAL);
    EXPECT_EQ(ACAPI_Attribute_GetDef(API_CompWallID, 3, &defs), NoError);
    EXPECT_EQ(ACAPI_Attribute_GetDef(API_CompWallID, 3, &defs), APIERR_GENERAL);
    EXPECT_EQ(ACAPI_Attribute_GetClassificationItems(brick, items), APIERR_MEMFULL);
    // A failed call leaves its output empty, so the caller has nothing partial to work with.
    EXPECT_TRUE(items.IsEmpty());
    EXPECT_EQ(ACAPI_Attribute_GetPropertyValues(brick, Definitions({kGrade}), properties), APIERR_GENERAL);
    EXPECT_TRUE(properties.IsEmpty());
    // A call that was made to fail is counted like any other: one good and one failed GetDef make
    // 2.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Attribute_GetDef"), 2);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Attribute_GetClassificationItems"), 1);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Attribute_GetPropertyValues"), 1);
}

TEST_F(HostMaterialAttributesTest, AFailedGetLeavesTheRecordAndTheSearchByNameAlone)
{
    Host::FailHostCall("ACAPI_Attribute_Get", APIERR_MEMFULL, 1);
    API_Attribute attribute;
    attribute.header = Head(API_BuildingMaterialID, kBrick);
    EXPECT_EQ(ACAPI_Attribute_Get(&attribute), NoError);
    EXPECT_EQ(attribute.header.name, "Brick");
    // A fresh header removes the name "Brick" from the first read. The empty name below then shows
    // that the failed call wrote nothing into it.
    attribute.header = Head(API_BuildingMaterialID, kPlaster);
    EXPECT_EQ(ACAPI_Attribute_Get(&attribute), APIERR_MEMFULL);
    EXPECT_TRUE(attribute.header.name.IsEmpty());

    // Index 0 leaves the name as the one way to find the attribute, and the search fills in the
    // index.
    API_Attr_Head byName = Head(API_BuildingMaterialID, 0);
    byName.name = "Plaster";
    EXPECT_EQ(ACAPI_Attribute_Search(&byName), NoError);
    EXPECT_EQ(byName.index, kPlaster);
    // The search does not count as a Get: the number stays at the two direct calls, so a failure
    // planned for Get cannot hit a search.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Attribute_Get"), 2);
}

TEST_F(HostMaterialAttributesTest, ClassificationItemsFollowTheProjectsSystems)
{
    GS::Array<GS::Pair<API_Guid, API_Guid>> items;
    ASSERT_EQ(ACAPI_Attribute_GetClassificationItems(Head(API_BuildingMaterialID, kBrick), items), NoError);
    // Each pair is a classification system and the material's item in it. The systems come in the
    // project's order, so a reader can rely on the positions.
    ASSERT_EQ(items.GetSize(), 2u);
    EXPECT_EQ(items[0].first, kUniclass);
    EXPECT_EQ(items[0].second, kPr20);
    EXPECT_EQ(items[1].first, kOwn);
    EXPECT_EQ(items[1].second, kOwnW);

    // The array still holds two pairs from the previous call, so the empty result shows that it is
    // replaced and not extended. Having no classification is a success, not an error.
    ASSERT_EQ(ACAPI_Attribute_GetClassificationItems(Head(API_BuildingMaterialID, kPlaster), items), NoError);
    EXPECT_TRUE(items.IsEmpty());
    // A composite exists but carries no classification, which also gives a success with no items.
    // The unknown material below is an error instead.
    ASSERT_EQ(ACAPI_Attribute_GetClassificationItems(Head(API_CompWallID, 3), items), NoError);
    EXPECT_TRUE(items.IsEmpty());
    EXPECT_EQ(ACAPI_Attribute_GetClassificationItems(Head(API_BuildingMaterialID, 9), items), APIERR_BADINDEX);
}

TEST_F(HostMaterialAttributesTest, PropertyValuesAreStoredOrDefault)
{
    GS::Array<API_Property> properties;
    // The results come back in the order of the request, here kKind, kGrade, kLayers, so a caller
    // can match them by position.
    ASSERT_EQ(ACAPI_Attribute_GetPropertyValues(Head(API_BuildingMaterialID, kBrick),
                                                Definitions({kKind, kGrade, kLayers}), properties),
              NoError);
    ASSERT_EQ(properties.GetSize(), 3u);
    // Availability by classification is an element's matter: a material reads every definition.
    EXPECT_EQ(properties[0].definition.guid, kKind);
    EXPECT_EQ(properties[0].status, API_Property_HasValue);
    EXPECT_FALSE(properties[0].isDefault);
    // An enumeration value is given in two forms: the guid that identifies it and the text shown
    // to the user.
    EXPECT_EQ(properties[0].value.singleVariant.variant.guidValue, kMasonry);
    EXPECT_EQ(properties[0].value.singleEnumVariant.displayVariant.uniStringValue, "masonry");
    EXPECT_EQ(properties[1].value.singleVariant.variant.uniStringValue, "M150");
    // The size is asserted first because the next line reads the second element.
    ASSERT_EQ(properties[2].value.listVariant.variants.GetSize(), 2u);
    EXPECT_EQ(properties[2].value.listVariant.variants[1].intValue, 2);

    // The plaster stores no grade of its own. The property still counts as having a value, namely
    // the definition's default "none", and isDefault alone tells the two cases apart.
    ASSERT_EQ(ACAPI_Attribute_GetPropertyValues(Head(API_BuildingMaterialID, kPlaster), Definitions({kGrade}),
                                                properties),
              NoError);
    ASSERT_EQ(properties.GetSize(), 1u);
    EXPECT_EQ(properties[0].status, API_Property_HasValue);
    EXPECT_TRUE(properties[0].isDefault);
    EXPECT_EQ(properties[0].value.singleVariant.variant.uniStringValue, "none");
}

TEST_F(HostMaterialAttributesTest, PropertyValuesFailWhole)
{
    const API_Guid unknown = G("3A7E0000-0000-4000-8000-0000000000FF");
    struct Case {
        API_AttributeIndex material;
        API_Guid definition;
        GSErrCode result;
    };
    // The first case pairs the valid kGrade with an unknown definition for an existing material;
    // the second asks for valid definitions of a material that does not exist. The error code
    // tells which of the two was wrong.
    const Case cases[] = {{kBrick, unknown, APIERR_BADID}, {9, kGrade, APIERR_BADINDEX}};
    for (const Case& c : cases) {
        GS::Array<API_Property> properties;
        // Filled beforehand, so the empty array below proves both that old content is cleared and
        // that the readable kGrade is not returned alone.
        properties.Push(API_Property());
        EXPECT_EQ(ACAPI_Attribute_GetPropertyValues(Head(API_BuildingMaterialID, c.material),
                                                    Definitions({kGrade, c.definition}), properties),
                  c.result);
        EXPECT_TRUE(properties.IsEmpty());
    }
}

TEST_F(HostMaterialAttributesTest, SkinsAndMaterialValuesRoundTripThroughTheFile)
{
    const std::string text = Host::SaveProjectText();
    // The file refers to materials and properties by name, while the calls above use indices and
    // guids. Loading has to resolve these names again.
    EXPECT_NE(text.find("\"material\": \"Brick\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Mat/Grade\": \"M150\""), std::string::npos) << text;
    // A copy taken by value, since loading the text and the edits below both change the host's own
    // project.
    const Host::Model::Project before = Host::GetProject();
    LoadText(text);
    EXPECT_TRUE(Host::GetProject() == before);
    // Saving again must give the very same text, so a file does not change merely by being opened
    // and saved.
    EXPECT_EQ(Host::SaveProjectText(), text);

    // The new fields take part in the project's equality.
    Host::GetProject().composites[0].skins[1].flags = 0;
    EXPECT_FALSE(Host::GetProject() == before);
    // Reloading undoes the change to the skin, so the second inequality comes from the removed
    // property alone.
    LoadText(text);
    Host::GetProject().buildingMaterials[1].properties.Delete(kGrade);
    EXPECT_FALSE(Host::GetProject() == before);
}

TEST_F(HostMaterialAttributesTest, BadSkinsAndMaterialValuesAreRefused)
{
    struct Case {
        const char* attributes;
        const char* message;
    };
    // Every message starts with the path to the bad value, counting array elements from 0. A
    // material may be given by name or by index, and the wording differs accordingly. A key with a
    // slash is quoted in brackets, while a simple one follows a dot, as in classification.Else.
    const Case cases[] = {
        {R"({"composites": [{"name": "C", "skins": [{"material": "Stone", "thickness": 0.1}]}]})",
         "$.attributes.composites[0].skins[0].material: unknown building material \"Stone\""},
        {R"({"composites": [{"name": "C", "skins": [{"material": 2, "thickness": 0.1}]}]})",
         "$.attributes.composites[0].skins[0].material: unknown building material index 2"},
        {R"({"buildingMaterials": [{"name": "B"}], "composites": [{"name": "C", "skins": [{"material": "B"}]}]})",
         "$.attributes.composites[0].skins[0]: missing key \"thickness\""},
        {R"({"buildingMaterials": [{"name": "B"}],
             "composites": [{"name": "C", "skins": [{"material": "B", "thickness": -0.1}]}]})",
         "$.attributes.composites[0].skins[0].thickness: expected a thickness of 0 or more, not -0.1"},
        {R"({"buildingMaterials": [{"name": "B"}],
             "composites": [{"name": "C", "skins": [{"material": "B", "thickness": 0.1, "flags": 2}]}]})",
         "$.attributes.composites[0].skins[0].flags: unknown key"},
        {R"({"buildingMaterials": [{"name": "B", "properties": {"Mat/Colour": "red"}}]})",
         "$.attributes.buildingMaterials[0].properties[\"Mat/Colour\"]: unknown property \"Mat/Colour\""},
        {R"({"buildingMaterials": [{"name": "B", "classification": {"Else": "X"}}]})",
         "$.attributes.buildingMaterials[0].classification.Else: unknown classification system \"Else\""},
    };
    for (const Case& c : cases) {
        // The cases hold just the attributes object, so it is wrapped here into a project. This is
        // why the paths in the messages begin with $.attributes.
        const std::string json = std::string(R"({"attributes": )") + c.attributes + "}";
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(json, "bad.json", &error)) << c.attributes;
        // The name passed to the loader comes before the message, and the whole text is compared,
        // so a change in wording or path shows up here.
        EXPECT_EQ(error, std::string("bad.json: ") + c.message);
    }
}

}  // namespace
