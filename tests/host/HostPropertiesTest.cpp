/*
 * Checks what the host's property, classification, attribute and IFC calls return for one project
 * file, and how the project file keeps the attribute and IFC data. The first fixture loads
 * properties_project.json before each test, and the constants below repeat the GUIDs of that file,
 * so the two have to change together. Most tests ask the API about those ids and compare the
 * results with the file's content, including order, defaults and error codes. The second fixture
 * starts without that project, and its tests load short JSON texts of their own to check error
 * messages and generated GUIDs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "API/Attributes.hpp"
#include "API/Classifications.hpp"
#include "API/ErrorCodes.hpp"
#include "API/IFC.hpp"
#include "API/Properties.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

API_Guid G(const char* text) { return APIGuidFromString(text); }

// Groups, definitions, enumeration keys, classification systems, items and elements all have ids
// of the same form. Some tests rely on that and pass an id of one kind where another is wanted.
const API_Guid kCommon = G("50000000-0000-4000-8000-000000000001");
const API_Guid kExtra = G("50000000-0000-4000-8000-000000000002");
const API_Guid kMark = G("50000000-0000-4000-8000-000000000011");
const API_Guid kCount = G("50000000-0000-4000-8000-000000000012");
const API_Guid kWidth = G("50000000-0000-4000-8000-000000000013");
const API_Guid kTags = G("50000000-0000-4000-8000-000000000014");
const API_Guid kStatus = G("50000000-0000-4000-8000-000000000015");
const API_Guid kOptions = G("50000000-0000-4000-8000-000000000016");
const API_Guid kLocked = G("50000000-0000-4000-8000-000000000017");
const API_Guid kSlope = G("50000000-0000-4000-8000-000000000018");
const API_Guid kNote = G("50000000-0000-4000-8000-000000000021");
// The E ids are keys of enumeration values, not objects of the project: a choice property stores
// such a key as its value.
const API_Guid kDesign = G("50000000-0000-4000-8000-0000000000E1");
const API_Guid kBuild = G("50000000-0000-4000-8000-0000000000E2");
const API_Guid kOptionA = G("50000000-0000-4000-8000-0000000000E3");
const API_Guid kOptionC = G("50000000-0000-4000-8000-0000000000E5");
const API_Guid kClasses = G("50000000-0000-4000-8000-000000000031");
const API_Guid kOther = G("50000000-0000-4000-8000-000000000032");
const API_Guid kWallItem = G("50000000-0000-4000-8000-000000000041");
const API_Guid kWallExtItem = G("50000000-0000-4000-8000-000000000042");
const API_Guid kWindowItem = G("50000000-0000-4000-8000-000000000043");
const API_Guid kXItem = G("50000000-0000-4000-8000-000000000044");
const API_Guid kW1 = G("50000000-0000-4000-8000-000000000051");
const API_Guid kW2 = G("50000000-0000-4000-8000-000000000052");
const API_Guid kOK1 = G("50000000-0000-4000-8000-000000000053");
const API_Guid kO1 = G("50000000-0000-4000-8000-000000000054");
// Belongs to nothing in the project, so lookups by it are expected to give APIERR_BADID. It also
// serves as a leftover entry in output arrays.
const API_Guid kUnknown = G("50000000-0000-4000-8000-0000000000FF");

// Loads the project anew for each test, so a test may replace the current project without
// affecting the next one.
class HostPropertiesTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come before the load, which works on the state it prepares.
        HostTest::SetUp();
        Load("properties_project.json");
    }

    // Reads one value and reports a failed call without stopping the test. The fatal ASSERT macros
    // cannot be used here because they return without a value. After a failure the caller goes on
    // with whatever the property holds.
    static API_Property Read(const API_Guid& element, const API_Guid& definition)
    {
        API_Property property;
        EXPECT_EQ(ACAPI_Element_GetPropertyValue(element, definition, property), NoError);
        return property;
    }
};

// Reduces definitions to their ids in the same order, so a single comparison covers count, content
// and order.
std::vector<API_Guid> Guids(const GS::Array<API_PropertyDefinition>& definitions)
{
    std::vector<API_Guid> guids;
    for (const API_PropertyDefinition& d : definitions) guids.push_back(d.guid);
    return guids;
}

// Does the same for classification items, using their readable id, such as "Wall-Ext", instead of
// the GUID.
std::vector<std::string> Ids(const GS::Array<API_ClassificationItem>& items)
{
    std::vector<std::string> ids;
    for (const API_ClassificationItem& item : items) ids.push_back(item.id.ToUtf8());
    return ids;
}

// ---- property values ----

TEST_F(HostPropertiesTest, StoredValueOrTheDefinitionsDefault)
{
    struct Case {
        API_Guid element;
        API_Guid definition;
        bool isDefault;
        API_VariantType type;
        std::string text;
        Int32 integer;
    };
    // Only the first row has a value stored on the element; the others fall back to the
    // definition's default, such as 3 for kCount. The text of a non-text value is expected to be
    // empty and the integer of a non-integer value 0, so one loop can compare both fields for all
    // rows.
    const Case cases[] = {
        {kW1, kMark, false, API_PropertyStringValueType, "W1", 0},
        {kW2, kMark, true, API_PropertyStringValueType, "none", 0},
        {kW2, kCount, true, API_PropertyIntegerValueType, "", 3},
        {kO1, kLocked, true, API_PropertyBooleanValueType, "", 0},
    };
    for (const Case& c : cases) {
        // Names the element and the definition in a failure message, as the loop gives no other
        // hint of the row.
        SCOPED_TRACE(APIGuidToString(c.element).ToUtf8() + " " + APIGuidToString(c.definition).ToUtf8());
        const API_Property p = Read(c.element, c.definition);
        EXPECT_EQ(p.status, API_Property_HasValue);
        EXPECT_EQ(p.isDefault, c.isDefault);
        EXPECT_EQ(p.value.variantStatus, API_VariantStatusNormal);
        EXPECT_EQ(p.definition.guid, c.definition);
        EXPECT_EQ(p.value.singleVariant.variant.type, c.type);
        EXPECT_EQ(p.value.singleVariant.variant.uniStringValue.ToUtf8(), c.text);
        EXPECT_EQ(p.value.singleVariant.variant.intValue, c.integer);
    }

    // kOK1 is classified as a window, and Width is available for windows only, so the real value
    // is read from this element.
    const API_Property width = Read(kOK1, kWidth);
    EXPECT_FALSE(width.isDefault);
    EXPECT_EQ(width.value.singleVariant.variant.type, API_PropertyRealValueType);
    EXPECT_DOUBLE_EQ(width.value.singleVariant.variant.doubleValue, 1.2);
    EXPECT_EQ(width.definition.measureType, API_PropertyLengthMeasureType);
}

TEST_F(HostPropertiesTest, ListValues)
{
    const API_Property stored = Read(kW1, kTags);
    EXPECT_FALSE(stored.isDefault);
    // The stored list replaces the default as a whole. The default has two entries and the element
    // one, and the result is one entry, not three.
    ASSERT_EQ(stored.value.listVariant.variants.GetSize(), 1u);
    EXPECT_EQ(stored.value.listVariant.variants[0].uniStringValue.ToUtf8(), "x");

    const API_Property byDefault = Read(kW2, kTags);
    EXPECT_TRUE(byDefault.isDefault);
    // The element has no list of its own, so both default entries come back, each with its own
    // type.
    ASSERT_EQ(byDefault.value.listVariant.variants.GetSize(), 2u);
    EXPECT_EQ(byDefault.value.listVariant.variants[1].type, API_PropertyStringValueType);
    EXPECT_EQ(byDefault.value.listVariant.variants[1].uniStringValue.ToUtf8(), "b");
    EXPECT_EQ(byDefault.definition.collectionType, API_PropertyListCollectionType);
}

TEST_F(HostPropertiesTest, EnumerationValuesCarryTheirKeys)
{
    const API_Property single = Read(kW1, kStatus);
    EXPECT_EQ(single.definition.collectionType, API_PropertySingleChoiceEnumerationCollectionType);
    // The value of a choice is the GUID key, not the text shown to the user. The text is found
    // beside it in singleEnumVariant, or by looking up the key in possibleEnumValues.
    EXPECT_EQ(single.value.singleVariant.variant.type, API_PropertyGuidValueType);
    EXPECT_EQ(single.value.singleVariant.variant.guidValue, kBuild);
    EXPECT_EQ(single.value.singleEnumVariant.displayVariant.uniStringValue.ToUtf8(), "Build");
    ASSERT_EQ(single.definition.possibleEnumValues.GetSize(), 2u);
    EXPECT_EQ(single.definition.possibleEnumValues[0].keyVariant.guidValue, kDesign);
    EXPECT_EQ(single.definition.possibleEnumValues[0].displayVariant.uniStringValue.ToUtf8(), "Design");
    // The default is held as a key as well, so it can be compared directly with the value read
    // from an element.
    EXPECT_EQ(single.definition.defaultValue.basicValue.singleVariant.variant.guidValue, kDesign);
    EXPECT_FALSE(single.definition.defaultValue.hasExpression);

    EXPECT_EQ(Read(kW2, kStatus).value.singleVariant.variant.guidValue, kDesign);

    // Chosen order is kept; the enumeration members carry the display and non-display values.
    const API_Property multiple = Read(kW1, kOptions);
    // A multiple choice fills two lists that run in parallel: listVariant has the keys and
    // multipleEnumVariant the members they stand for. Position 0 is option C in both, position 1
    // option A.
    ASSERT_EQ(multiple.value.listVariant.variants.GetSize(), 2u);
    EXPECT_EQ(multiple.value.listVariant.variants[0].guidValue, kOptionC);
    EXPECT_EQ(multiple.value.listVariant.variants[1].guidValue, kOptionA);
    ASSERT_EQ(multiple.value.multipleEnumVariant.variants.GetSize(), 2u);
    EXPECT_EQ(multiple.value.multipleEnumVariant.variants[0].displayVariant.uniStringValue.ToUtf8(), "C");
    // Option C has no non-display value, which shows as an undefined type and not as an empty
    // text. Option A has "x".
    EXPECT_EQ(multiple.value.multipleEnumVariant.variants[0].nonDisplayVariant.type,
              API_PropertyUndefinedValueType);
    EXPECT_EQ(multiple.value.multipleEnumVariant.variants[1].nonDisplayVariant.uniStringValue.ToUtf8(), "x");

    // No default choice: an empty list, still a normal value.
    const API_Property none = Read(kW2, kOptions);
    EXPECT_TRUE(none.isDefault);
    // The status tells an empty choice from a missing property: a definition that is not available
    // gives API_VariantStatusNull instead.
    EXPECT_EQ(none.value.variantStatus, API_VariantStatusNormal);
    EXPECT_TRUE(none.value.listVariant.variants.IsEmpty());
}

TEST_F(HostPropertiesTest, DefinitionNotAvailableForTheElement)
{
    // Two walls and an unclassified element, none of them a window. The call itself still
    // succeeds, as Read checks, and only the property's status says that the definition does not
    // apply. A caller must therefore look at the status before using the value.
    for (const API_Guid& element : {kW1, kW2, kO1}) {
        const API_Property p = Read(element, kWidth);
        EXPECT_EQ(p.status, API_Property_NotAvailable);
        EXPECT_FALSE(p.isDefault);
        EXPECT_EQ(p.value.variantStatus, API_VariantStatusNull);
        EXPECT_EQ(p.value.singleVariant.variant.type, API_PropertyUndefinedValueType);
        EXPECT_EQ(p.definition.guid, kWidth);  // the definition is still filled in
    }
    // The definition is available for Wall-Ext, the item of kW1. kW2 has the parent item Wall, and
    // availability does not pass from a child up to its parent.
    EXPECT_EQ(Read(kW1, kNote).status, API_Property_HasValue);
    EXPECT_EQ(Read(kW2, kNote).status, API_Property_NotAvailable);  // the parent item does not count
}

TEST_F(HostPropertiesTest, UnknownIdsAreBadIds)
{
    API_Property p;
    EXPECT_EQ(ACAPI_Element_GetPropertyValue(kUnknown, kMark, p), APIERR_BADID);
    EXPECT_EQ(ACAPI_Element_GetPropertyValue(kW1, kUnknown, p), APIERR_BADID);
    // kCommon exists, but it is a group. An id of the wrong kind is refused just like an unknown
    // one.
    EXPECT_EQ(ACAPI_Element_GetPropertyValue(kW1, kCommon, p), APIERR_BADID);

    API_PropertyDefinition known;
    known.guid = kMark;
    API_PropertyDefinition unknown;
    unknown.guid = kUnknown;
    // Starts with one entry, so the emptiness checked below shows that the failing call cleared
    // the array.
    GS::Array<API_Property> properties{API_Property()};
    // The known definition comes first on purpose. Its value must not be left in the result when a
    // later definition fails: the call gives all the values or none.
    EXPECT_EQ(ACAPI_Element_GetPropertyValues(kW1, {known, unknown}, properties), APIERR_BADID);
    EXPECT_TRUE(properties.IsEmpty());
    EXPECT_EQ(ACAPI_Element_GetPropertyValuesByGuid(kUnknown, {kMark}, properties), APIERR_BADID);

    GS::Array<API_PropertyDefinition> definitions;
    EXPECT_EQ(ACAPI_Element_GetPropertyDefinitions(kUnknown, API_PropertyDefinitionFilter_All, definitions),
              APIERR_BADID);
    EXPECT_EQ(ACAPI_Property_GetPropertyDefinitions(kUnknown, definitions), APIERR_BADID);
    EXPECT_EQ(ACAPI_Property_GetPropertyDefinition(unknown), APIERR_BADID);
    API_PropertyGroup group;
    // A definition's id used as a group id, the reverse of the kCommon case above.
    group.guid = kMark;
    EXPECT_EQ(ACAPI_Property_GetPropertyGroup(group), APIERR_BADID);
}

TEST_F(HostPropertiesTest, ValuesOfSeveralDefinitionsInTheGivenOrder)
{
    // Only the guid is set, which is enough for the call to find the definition. Width is put
    // before Mark, against the project's order, so the result can only match if it follows the
    // order of the arguments.
    API_PropertyDefinition width;
    width.guid = kWidth;
    API_PropertyDefinition mark;
    mark.guid = kMark;
    GS::Array<API_Property> properties;
    ASSERT_EQ(ACAPI_Element_GetPropertyValues(kW1, {width, mark}, properties), NoError);
    ASSERT_EQ(properties.GetSize(), 2u);
    // A definition that is not available keeps its place with a status instead of being left out,
    // so result i always belongs to argument i.
    EXPECT_EQ(properties[0].status, API_Property_NotAvailable);
    EXPECT_EQ(properties[1].value.singleVariant.variant.uniStringValue.ToUtf8(), "W1");

    ASSERT_EQ(ACAPI_Element_GetPropertyValuesByGuid(kOK1, {kSlope, kWidth}, properties), NoError);
    // The array still held the two earlier results. A size of 2, not 4, shows that the call
    // replaces the content and does not append.
    ASSERT_EQ(properties.GetSize(), 2u);
    EXPECT_TRUE(properties[0].isDefault);
    EXPECT_DOUBLE_EQ(properties[0].value.singleVariant.variant.doubleValue, 0.5);
    EXPECT_EQ(properties[0].definition.measureType, API_PropertyAngleMeasureType);
    EXPECT_FALSE(properties[1].isDefault);
}

// ---- definitions and groups ----

TEST_F(HostPropertiesTest, DefinitionsOfAnElementFollowAvailability)
{
    // Available without regard to classification, so even the unclassified kO1 has these seven.
    const std::vector<API_Guid> forAll = {kMark, kCount, kTags, kStatus, kOptions, kLocked, kSlope};
    struct Case {
        API_Guid element;
        std::vector<API_Guid> extra;  // after the ones for every element, in project order
    };
    const Case cases[] = {
        {kW1, {kNote}},   // Wall-Ext
        {kW2, {}},        // Wall: its child's definition does not apply
        {kOK1, {kWidth}}, // Window
        {kO1, {}},        // unclassified
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(APIGuidToString(c.element).ToUtf8());
        GS::Array<API_PropertyDefinition> definitions;
        ASSERT_EQ(ACAPI_Element_GetPropertyDefinitions(c.element, API_PropertyDefinitionFilter_UserDefined,
                                                       definitions),
                  NoError);
        std::vector<API_Guid> expected;
        // Walks all definitions in project order and keeps the wanted ones, which puts an extra
        // one in its proper place. For kOK1, kWidth comes third, between kCount and kTags, and not
        // after the seven common ones.
        for (const API_Guid& g : {kMark, kCount, kWidth, kTags, kStatus, kOptions, kLocked, kSlope, kNote}) {
            const bool wanted = std::find(forAll.begin(), forAll.end(), g) != forAll.end() ||
                                std::find(c.extra.begin(), c.extra.end(), g) != c.extra.end();
            if (wanted) expected.push_back(g);
        }
        EXPECT_EQ(Guids(definitions), expected);

        ASSERT_EQ(ACAPI_Element_GetPropertyDefinitions(c.element, API_PropertyDefinitionFilter_All, definitions),
                  NoError);
        // Same list as for the user-defined filter, because the project has no built-in
        // definitions, as the next call confirms.
        EXPECT_EQ(Guids(definitions), expected);
        ASSERT_EQ(
            ACAPI_Element_GetPropertyDefinitions(c.element, API_PropertyDefinitionFilter_BuiltIn, definitions),
            NoError);
        // The array was full from the call before, so this also shows that an empty result clears
        // it.
        EXPECT_TRUE(definitions.IsEmpty());
    }
}

TEST_F(HostPropertiesTest, DefinitionRecord)
{
    API_PropertyDefinition width;
    // The guid is the only input; the call fills in the rest of the record from the project.
    width.guid = kWidth;
    ASSERT_EQ(ACAPI_Property_GetPropertyDefinition(width), NoError);
    EXPECT_EQ(width.groupGuid, kCommon);
    EXPECT_EQ(width.name.ToUtf8(), "Width");
    EXPECT_EQ(width.definitionType, API_PropertyCustomDefinitionType);
    EXPECT_EQ(width.valueType, API_PropertyRealValueType);
    EXPECT_EQ(width.collectionType, API_PropertySingleCollectionType);
    EXPECT_EQ(width.measureType, API_PropertyLengthMeasureType);
    EXPECT_TRUE(width.canValueBeEditable);
    // A limited definition lists just the items it was given for.
    EXPECT_EQ(width.availability.AsStd(), std::vector<API_Guid>{kWindowItem});

    // Available for every element: every item of the project.
    API_PropertyDefinition locked;
    locked.guid = kLocked;
    ASSERT_EQ(ACAPI_Property_GetPropertyDefinition(locked), NoError);
    EXPECT_FALSE(locked.canValueBeEditable);
    EXPECT_EQ(locked.valueType, API_PropertyBooleanValueType);
    EXPECT_EQ(locked.measureType, API_PropertyDefaultMeasureType);
    // All items of both systems, with an item's children right after it and before its next
    // sibling: Wall, Wall-Ext, Window, then X of the other system. The list cannot express that
    // unclassified elements have the definition too, as kO1 does, so availability for an element
    // should not be judged from it alone.
    EXPECT_EQ(locked.availability.AsStd(),
              (std::vector<API_Guid>{kWallItem, kWallExtItem, kWindowItem, kXItem}));
}

TEST_F(HostPropertiesTest, GroupsAndTheirDefinitions)
{
    GS::Array<API_PropertyGroup> groups;
    ASSERT_EQ(ACAPI_Property_GetPropertyGroups(groups), NoError);
    ASSERT_EQ(groups.GetSize(), 2u);
    EXPECT_EQ(groups[0].guid, kCommon);
    EXPECT_EQ(groups[0].name.ToUtf8(), "Common");
    EXPECT_EQ(groups[1].groupType, API_PropertyCustomGroupType);
    EXPECT_EQ(groups[1].description.ToUtf8(), "Exterior only");

    API_PropertyGroup extra;
    // As with definitions, a group is looked up by its guid and then filled in.
    extra.guid = kExtra;
    ASSERT_EQ(ACAPI_Property_GetPropertyGroup(extra), NoError);
    EXPECT_EQ(extra.name.ToUtf8(), "Extra");

    GS::Array<API_PropertyDefinition> definitions;
    ASSERT_EQ(ACAPI_Property_GetPropertyDefinitions(kExtra, definitions), NoError);
    EXPECT_EQ(Guids(definitions), std::vector<API_Guid>{kNote});
    ASSERT_EQ(ACAPI_Property_GetPropertyDefinitions(kCommon, definitions), NoError);
    // The seven definitions available for every element and kWidth. Listing by group does not
    // depend on any element's classification.
    EXPECT_EQ(definitions.GetSize(), 8u);
}

// ---- classifications ----

TEST_F(HostPropertiesTest, ClassificationSystemsAndItems)
{
    GS::Array<API_ClassificationSystem> systems;
    ASSERT_EQ(ACAPI_Classification_GetClassificationSystems(systems), NoError);
    ASSERT_EQ(systems.GetSize(), 2u);
    EXPECT_EQ(systems[0].guid, kClasses);
    EXPECT_EQ(systems[1].name.ToUtf8(), "Other");
    EXPECT_EQ(systems[1].editionVersion.ToUtf8(), "2.0");

    GS::Array<API_ClassificationItem> items;
    ASSERT_EQ(ACAPI_Classification_GetClassificationSystemRootItems(kClasses, items), NoError);
    // Roots only: Wall-Ext is below Wall and has to be asked for through its parent.
    EXPECT_EQ(Ids(items), (std::vector<std::string>{"Wall", "Window"}));
    ASSERT_EQ(ACAPI_Classification_GetClassificationItemChildren(kWallItem, items), NoError);
    EXPECT_EQ(Ids(items), std::vector<std::string>{"Wall-Ext"});
    EXPECT_EQ(items[0].name.ToUtf8(), "Exterior walls");
    EXPECT_EQ(items[0].description.ToUtf8(), "quillmark_class");
    // An item without children is no error. The call succeeds with an empty list, while an unknown
    // id below gives APIERR_BADID.
    ASSERT_EQ(ACAPI_Classification_GetClassificationItemChildren(kWallExtItem, items), NoError);
    EXPECT_TRUE(items.IsEmpty());

    API_ClassificationItem item;
    item.guid = kXItem;
    ASSERT_EQ(ACAPI_Classification_GetClassificationItem(item), NoError);
    EXPECT_EQ(item.id.ToUtf8(), "X");
    API_ClassificationSystem system;
    ASSERT_EQ(ACAPI_Classification_GetClassificationItemSystem(kXItem, system), NoError);
    EXPECT_EQ(system.guid, kOther);
    // Cleared so that only the guid goes in and nothing from the previous lookup can pass for the
    // new result.
    system = API_ClassificationSystem();
    system.guid = kClasses;
    ASSERT_EQ(ACAPI_Classification_GetClassificationSystem(system), NoError);
    EXPECT_EQ(system.editionVersion.ToUtf8(), "1.0");

    item.guid = kUnknown;
    EXPECT_EQ(ACAPI_Classification_GetClassificationItem(item), APIERR_BADID);
    EXPECT_EQ(ACAPI_Classification_GetClassificationItemChildren(kUnknown, items), APIERR_BADID);
    // An item's id is not accepted as a system, although the item exists.
    EXPECT_EQ(ACAPI_Classification_GetClassificationSystemRootItems(kWallItem, items), APIERR_BADID);
    EXPECT_EQ(ACAPI_Classification_GetClassificationItemSystem(kUnknown, system), APIERR_BADID);
}

TEST_F(HostPropertiesTest, ClassificationOfElements)
{
    // Pairs come in the order of the systems, not of the file.
    GS::Array<GS::Pair<API_Guid, API_Guid>> pairs;
    ASSERT_EQ(ACAPI_Element_GetClassificationItems(kOK1, pairs), NoError);
    ASSERT_EQ(pairs.GetSize(), 2u);
    // Each pair is the system first and the item second. kOK1 is classified in both systems, so it
    // shows the order.
    EXPECT_EQ(pairs[0], (GS::Pair<API_Guid, API_Guid>(kClasses, kWindowItem)));
    EXPECT_EQ(pairs[1], (GS::Pair<API_Guid, API_Guid>(kOther, kXItem)));
    ASSERT_EQ(ACAPI_Element_GetClassificationItems(kO1, pairs), NoError);
    // An unclassified element gives success and no pairs; the two pairs from the call before are
    // gone.
    EXPECT_TRUE(pairs.IsEmpty());
    EXPECT_EQ(ACAPI_Element_GetClassificationItems(kUnknown, pairs), APIERR_BADID);

    API_ClassificationItem item;
    ASSERT_EQ(ACAPI_Element_GetClassificationInSystem(kW1, kClasses, item), NoError);
    EXPECT_EQ(item.guid, kWallExtItem);
    EXPECT_EQ(item.id.ToUtf8(), "Wall-Ext");
    ASSERT_EQ(ACAPI_Element_GetClassificationInSystem(kW1, kOther, item), NoError);
    // No classification in an existing system is a success, told by the null GUID. The item still
    // held Wall-Ext from the call before, so the empty fields show that it was reset.
    EXPECT_EQ(item.guid, APINULLGuid);
    EXPECT_TRUE(item.id.IsEmpty());
    // Here the system argument is the id of an item, which is an error and not just an empty
    // answer.
    EXPECT_EQ(ACAPI_Element_GetClassificationInSystem(kW1, kWallItem, item), APIERR_BADID);
    EXPECT_EQ(ACAPI_Element_GetClassificationInSystem(kUnknown, kClasses, item), APIERR_BADID);
}

TEST_F(HostPropertiesTest, ElementsWithAClassificationItem)
{
    struct Case {
        API_Guid item;
        std::vector<API_Guid> elements;
    };
    const Case cases[] = {
        {kWallItem, {kW2}},  // not the elements of its children
        {kWallExtItem, {kW1}},
        {kWindowItem, {kOK1}},
        {kXItem, {kOK1}},
    };
    for (const Case& c : cases) {
        // The id put in beforehand must be gone afterwards: the call replaces the array's content.
        GS::Array<API_Guid> elements{kUnknown};
        ASSERT_EQ(ACAPI_Element_GetElementsWithClassification(c.item, elements), NoError);
        EXPECT_EQ(elements.AsStd(), c.elements) << APIGuidToString(c.item).ToUtf8();
    }
    GS::Array<API_Guid> elements;
    EXPECT_EQ(ACAPI_Element_GetElementsWithClassification(kUnknown, elements), APIERR_BADID);
    // A system's id does not stand for all the items in it.
    EXPECT_EQ(ACAPI_Element_GetElementsWithClassification(kClasses, elements), APIERR_BADID);
}

// ---- attributes ----

TEST_F(HostPropertiesTest, AttributesByIndexAndByName)
{
    struct Case {
        API_AttrTypeID type;
        API_AttributeIndex index;
        const char* name;  // looked up by when the index is 0
        GSErrCode expected;
        API_AttributeIndex foundIndex;
        const char* foundName;
    };
    // An index other than 0 is looked up as such; with 0 the name decides. Indexes may have gaps:
    // fills 1 and 5 exist, but 2 gives APIERR_BADINDEX. Names are looked up within one type, so
    // "Paint", which is a surface, is not found among the fills. An empty name matches nothing,
    // and a type the host does not hold is refused with APIERR_BADPARS before index or name
    // matter.
    const Case cases[] = {
        {API_LayerID, 1, "", NoError, 1, "Walls"},
        {API_LinetypeID, 1, "", NoError, 1, "Solid line"},
        {API_FilltypeID, 5, "", NoError, 5, "Brick hatch"},
        {API_FilltypeID, 2, "", APIERR_BADINDEX, 0, ""},
        {API_CompWallID, 1, "", NoError, 1, "Wall 300"},
        {API_MaterialID, 2, "", NoError, 2, "Paint"},
        {API_MaterialID, 1, "", APIERR_BADINDEX, 0, ""},
        {API_ProfileID, 1, "", NoError, 1, "Beam"},
        {API_BuildingMaterialID, 1, "", NoError, 1, "Air"},
        {API_BuildingMaterialID, 0, "Concrete", NoError, 3, "Concrete"},
        {API_FilltypeID, 0, "Solid", NoError, 1, "Solid"},
        {API_FilltypeID, 0, "Paint", APIERR_BADNAME, 0, ""},
        {API_MaterialID, 0, "", APIERR_BADNAME, 0, ""},
        {static_cast<API_AttrTypeID>(7), 1, "", APIERR_BADPARS, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.index) + "/" + c.name);
        API_Attribute attribute;
        attribute.header.typeID = c.type;
        attribute.header.index = c.index;
        attribute.header.name = c.name;
        ASSERT_EQ(ACAPI_Attribute_Get(&attribute), c.expected);
        // The found index and name in the rows that fail are mere fillers and are not compared.
        if (c.expected != NoError) continue;
        EXPECT_EQ(attribute.header.index, c.foundIndex);
        EXPECT_EQ(attribute.header.name.ToUtf8(), c.foundName);
        EXPECT_NE(attribute.header.guid, APINULLGuid);
    }

    API_Attribute composite;
    composite.header.typeID = API_CompWallID;
    composite.header.index = 1;
    ASSERT_EQ(ACAPI_Attribute_Get(&composite), NoError);
    // The loop only checked that the GUID is not null; here it has to be a particular one.
    EXPECT_EQ(composite.header.guid, G("50000000-0000-4000-8000-0000000000C1"));

    API_Attribute concrete;
    concrete.header.typeID = API_BuildingMaterialID;
    concrete.header.index = 3;
    ASSERT_EQ(ACAPI_Attribute_Get(&concrete), NoError);
    EXPECT_EQ(concrete.buildingMaterial.id.ToUtf8(), "BM-01");
    EXPECT_EQ(concrete.buildingMaterial.description.ToUtf8(), "Cast in place");
    EXPECT_EQ(concrete.buildingMaterial.manufacturer.ToUtf8(), "Acme");
    EXPECT_DOUBLE_EQ(concrete.buildingMaterial.density, 2400.0);
    // The fill is given by its index: 5 is "Brick hatch" in the table above.
    EXPECT_EQ(concrete.buildingMaterial.cutFill, 5);

    // The name search sees the same tables.
    API_Attr_Head head;
    head.typeID = API_BuildingMaterialID;
    // The search takes a type and a name and writes the index it finds back into the same head.
    head.name = "Concrete";
    ASSERT_EQ(ACAPI_Attribute_Search(&head), NoError);
    EXPECT_EQ(head.index, 3);
    // Only the type changes. The head still asks for "Concrete", which no profile is called, and
    // the index found before does not help.
    head.typeID = API_ProfileID;
    EXPECT_EQ(ACAPI_Attribute_Search(&head), APIERR_BADNAME);
}

// ---- IFC ----

TEST_F(HostPropertiesTest, IfcSingleValues)
{
    GS::Array<API_IFCProperty> properties;
    ASSERT_EQ(ACAPI_Element_GetIFCProperties(kW1, false, &properties), NoError);
    // Fatal on a wrong count, because the loop below uses the same index for the properties and
    // for the table of seven rows.
    ASSERT_EQ(properties.GetSize(), 7u);
    struct Case {
        const char* set;
        const char* name;
        const char* valueType;
        API_IFCPropertyAnyValueType primitive;
    };
    // The IFC value type and the primitive type are separate: IfcThermalTransmittanceMeasure and
    // IfcReal are both held as a real number. The rows are in the order in which the call returns
    // the properties.
    const Case cases[] = {
        {"Pset_WallCommon", "IsExternal", "IfcBoolean", API_IFCPropertyAnyValueBooleanType},
        {"Pset_WallCommon", "FireRating", "IfcLabel", API_IFCPropertyAnyValueStringType},
        {"Pset_WallCommon", "ThermalTransmittance", "IfcThermalTransmittanceMeasure",
         API_IFCPropertyAnyValueRealType},
        {"Custom", "Count", "IfcInteger", API_IFCPropertyAnyValueIntegerType},
        {"Custom", "Height", "IfcReal", API_IFCPropertyAnyValueRealType},
        {"Custom", "Checked", "IfcLogical", API_IFCPropertyAnyValueLogicalType},
        {"Custom", "Approved", "IfcLogical", API_IFCPropertyAnyValueLogicalType},
    };
    for (std::size_t i = 0; i < properties.GetSize(); ++i) {
        const API_IFCProperty& p = properties[i];
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(p.head.propertyType, API_IFCPropertySingleValueType);
        EXPECT_EQ(p.head.propertySetName.ToUtf8(), cases[i].set);
        EXPECT_EQ(p.head.propertyName.ToUtf8(), cases[i].name);
        EXPECT_EQ(p.singleValue.nominalValue.valueType.ToUtf8(), cases[i].valueType);
        EXPECT_EQ(p.singleValue.nominalValue.value.primitiveType, cases[i].primitive);
    }
    // The primitive type says which field holds the value: boolValue, stringValue, doubleValue or
    // intValue.
    EXPECT_TRUE(properties[0].singleValue.nominalValue.value.boolValue);
    EXPECT_EQ(properties[1].singleValue.nominalValue.value.stringValue.ToUtf8(), "REI 60");
    EXPECT_DOUBLE_EQ(properties[2].singleValue.nominalValue.value.doubleValue, 0.25);
    EXPECT_EQ(properties[3].singleValue.nominalValue.value.intValue, 4);
    EXPECT_DOUBLE_EQ(properties[4].singleValue.nominalValue.value.doubleValue, 3.0);
    // A logical has three states, so it is held in intValue and not in boolValue. "Checked" is
    // unknown and "Approved" is true.
    EXPECT_EQ(properties[5].singleValue.nominalValue.value.intValue, API_IFCLogicalUnknown);
    EXPECT_EQ(properties[6].singleValue.nominalValue.value.intValue, API_IFCLogicalTrue);

    ASSERT_EQ(ACAPI_Element_GetIFCProperties(kW2, true, &properties), NoError);
    // The seven properties of kW1 were still in the array, so this also checks that it is emptied
    // for an element without IFC values.
    EXPECT_TRUE(properties.IsEmpty());
    EXPECT_EQ(ACAPI_Element_GetIFCProperties(kUnknown, false, &properties), APIERR_BADID);
    EXPECT_EQ(ACAPI_Element_GetIFCProperties(kW1, false, nullptr), APIERR_BADPARS);
}

// ---- the project file ----

TEST_F(HostPropertiesTest, AttributesAndIfcValuesSurviveTheProjectFile)
{
    // Copied, because the load below replaces the project it is compared with.
    const Host::Model::Project before = Host::GetProject();
    const std::string written = Host::SaveProjectText();
    std::string error;
    ASSERT_TRUE(Host::LoadProjectText(written, "written", &error)) << error;
    EXPECT_TRUE(Host::GetProject() == before);
    // The texts must match as well as the projects, which would also show a change in order or in
    // what is left out.
    EXPECT_EQ(Host::SaveProjectText(), written);

    // The defaults are left out, so a hand-written minimum reads back the same.
    EXPECT_NE(written.find("\"primitive\": \"logical\""), std::string::npos);
    // FireRating has this value type, yet the text does not mention it. The equal projects above
    // show that reading puts it back.
    EXPECT_EQ(written.find("\"IfcLabel\""), std::string::npos);
    // The fill is written by its name and not by its index 5.
    EXPECT_NE(written.find("\"cutFill\": \"Brick hatch\""), std::string::npos);

    GS::Array<API_IFCProperty> properties;
    ASSERT_EQ(ACAPI_Element_GetIFCProperties(kW1, false, &properties), NoError);
    EXPECT_EQ(properties.GetSize(), 7u);
}

// Does not load the properties project, so its tests start from the base fixture's state and give
// their own text.
class HostPropertiesFileTest : public TestHost::HostTest {};

TEST_F(HostPropertiesFileTest, MistakesInTheNewSectionsNameTheirPath)
{
    struct Case {
        std::string json;
        std::string error;
    };
    // These two hold only the opening of a document. Each case adds its own part and the closing
    // brackets, and the number of those depends on which opening it uses.
    const std::string head = R"({"attributes": )";
    const std::string wall = R"({"elements": [{"type": "Wall", "ifc": )";
    // A duplicate is reported at its second place, and a repeated GUID also names the first, even
    // when the two attributes are of different types. A cut fill may be given by name or index,
    // but that fill has to exist. An IFC property is identified by set and name together, and a
    // stated primitive type limits the values allowed: a logical takes true, false or null, an
    // integer no fraction.
    const Case cases[] = {
        {head + R"({"pens": []}})", "$.attributes.pens: unknown key"},
        {head + R"({"fills": [{"name": "A"}, {"name": "A"}]}})",
         "$.attributes.fills[1].name: duplicate fill name \"A\""},
        {head + R"({"fills": [{"index": 2, "name": "A"}, {"index": 2, "name": "B"}]}})",
         "$.attributes.fills[1].index: duplicate fill index 2"},
        {head + R"({"surfaces": [{"index": 0, "name": "A"}]}})", "$.attributes.surfaces[0].index: integer 0 out of range"},
        {head + R"({"buildingMaterials": [{"name": "B", "cutFill": "Nope"}]}})",
         "$.attributes.buildingMaterials[0].cutFill: unknown fill \"Nope\""},
        {head + R"({"buildingMaterials": [{"name": "B", "cutFill": 4}]}})",
         "$.attributes.buildingMaterials[0].cutFill: unknown fill index 4"},
        {head + R"({"profiles": [{"name": "P", "colour": 1}]}})", "$.attributes.profiles[0].colour: unknown key"},
        {head + R"({"composites": [{"guid": "50000000-0000-4000-8000-000000000001", "name": "C"}],
                    "profiles": [{"guid": "50000000-0000-4000-8000-000000000001", "name": "P"}]}})",
         "$.attributes.profiles[0].guid: duplicate GUID 50000000-0000-4000-8000-000000000001 (also at "
         "$.attributes.composites[0].guid)"},
        {wall + R"([{"set": "S", "name": "N", "value": [1]}]}]})",
         "$.elements[0].ifc[0].value: expected an integer, a number, a text or true/false"},
        {wall + R"([{"set": "S", "name": "N", "primitive": "logical", "value": "yes"}]}]})",
         "$.elements[0].ifc[0].value: expected true, false or null"},
        {wall + R"([{"set": "S", "name": "N", "primitive": "date", "value": "x"}]}]})",
         "$.elements[0].ifc[0].primitive: unknown IFC primitive type \"date\""},
        {wall + R"([{"set": "S", "name": "N", "primitive": "integer", "value": 1.5}]}]})",
         "$.elements[0].ifc[0].value: expected an integer"},
        {wall + R"([{"set": "S", "name": "N", "value": 1}, {"set": "S", "name": "N", "value": 2}]}]})",
         "$.elements[0].ifc[1]: duplicate IFC property \"S/N\""},
        {wall + R"([{"name": "N", "value": 1}]}]})", "$.elements[0].ifc[0]: missing key \"set\""},
    };
    for (const Case& c : cases) {
        // Starts each case from an empty project, so that none depends on what the one before it
        // left behind.
        Host::ResetProject();
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(c.json, "t.json", &error)) << c.json;
        EXPECT_EQ(error, "t.json: " + c.error) << c.json;
    }
}

TEST_F(HostPropertiesFileTest, MadeAttributeGuidsFollowTheLayers)
{
    // A fatal failure inside LoadText ends only that function. The wrapper ends this test as well,
    // before the lines below index into lists that might be empty.
    ASSERT_NO_FATAL_FAILURE(LoadText(
        R"({"layers": [{"name": "L"}], "attributes": {"fills": [{"name": "F"}], "surfaces": [{"name": "S"}]},
            "elements": [{"type": "Wall"}]})",
        "t.json"));
    const Host::Model::Project& project = Host::GetProject();
    // Objects without a GUID in the file get one from a running counter: the layer 1, the fill 2,
    // the surface 3 and the element 4. Changing this order would give such objects different GUIDs
    // for the same file.
    EXPECT_EQ(project.layers[0].guid, Host::Model::GuidFromCounter(1));
    EXPECT_EQ(project.fills[0].guid, Host::Model::GuidFromCounter(2));
    EXPECT_EQ(project.surfaces[0].guid, Host::Model::GuidFromCounter(3));
    // Elements are numbered after the attributes, so adding an attribute without a GUID shifts the
    // ids of elements that have none. With one more fill, this wall would get 5.
    EXPECT_EQ(project.elements.GetKeys()[0], Host::Model::GuidFromCounter(4));
}

}  // namespace
