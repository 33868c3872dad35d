// Property values read again after their definition or its group changed take the new key,
// name and tags, and a definition without a full name is reported on every read.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "API/Properties.hpp"
#include "AddOnTest.hpp"
#include "Definitions.hpp"
#include "ElementReaders.hpp"
#include "FormatStrings.hpp"
#include "ParamConvertHost.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

using TestHost::Dict;

// Checks that a read value's key, name, tags and format follow the definition and group as they
// stand at that moment, even when the same property was read before in another form. SetUp loads
// the project, refreshes the property cache and picks one element. Mark fetches the definition to
// start from, and Read asks for one key and returns the value that came out valid. The tests
// change the host's stored definition or group between two reads, so the order of reads and edits
// is what they rest on.
class PropertyReadMemoTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("element_readers.json");
        UpdatePropertyCache();
        elem = Id("0012");
    }

    API_PropertyDefinition Mark() const
    {
        GS::Array<API_PropertyDefinition> definitions;
        // An ASSERT macro needs a function returning void, so a failed call is only recorded here
        // and the search goes on.
        EXPECT_EQ(ACAPI_Element_GetPropertyDefinitions(elem, API_PropertyDefinitionFilter_All, definitions), NoError);
        for (const API_PropertyDefinition& definition : definitions)
            if (definition.name == "Mark") return definition;
        ADD_FAILURE() << "no definition Mark";
        return {};
    }

    // The value read under the key asked for, keyed as the read left it; its key in rawName.
    ParamValue Read(const API_PropertyDefinition& definition, const char* askedKey) const
    {
        ParamDict dict = Dict({askedKey});
        // The asked format is set before the read, so the result shows whether the read kept it
        // ("0m") or put its own in place ("1mm").
        dict.Get(askedKey).val.formatstring = ParseFormatString(GetValueContext(), "0m");
        EXPECT_TRUE(ParamDictGetPropertyValues(elem, dict, {definition})) << askedKey;
        // The value is found by validity, not by askedKey, because the read may change its key:
        // with the description Sync_name, asking for {@property:g/mark} gives
        // {@property:sync_name0}.
        for (const auto& entry : dict)
            if (entry.value.isValid) return entry.value;
        ADD_FAILURE() << "nothing read for " << askedKey;
        return {};
    }

    API_Guid elem;
};

TEST_F(PropertyReadMemoTest, AnEditedDefinitionIsReadWithItsNewKeyNameAndTags)
{
    const std::string thicknessKey = "{" + PropertyKey::BuildingMaterialTh.ToUtf8() + "}";
    const struct Case {
        const char* what;
        std::function<void(API_PropertyDefinition&)> edit;
        const char* askedKey;
        std::string key;
        std::string name;
        bool fromClassification;
        bool fromMaterialProperty;
        const char* format;
    } cases[] = {
        {"renamed", [](API_PropertyDefinition& d) { d.name = "Code"; }, "{@property:g/code}", "{@property:g/code}",
         "G/Code", false, false, "0m"},
        {"classification target", [](API_PropertyDefinition& d) { d.description = "Sync_to{Class:Sys}"; },
         "{@property:g/mark}", "{@property:g/mark}", "sys", true, false, "0m"},
        {"reserved name", [](API_PropertyDefinition& d) { d.description = "Sync_name"; }, "{@property:g/mark}",
         "{@property:sync_name0}", "Sync_name0", false, true, "0m"},
        {"thickness mark beats the asked format", [](API_PropertyDefinition& d) { d.description = "quill_mark_th"; },
         "{@property:g/mark}", thicknessKey, "quill_mark_th", false, true, "1mm"},
    };
    const API_PropertyDefinition original = Mark();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unedited definition is read first in each pass, so the edited read meets an earlier
        // result for the same guid.
        EXPECT_EQ(Read(original, "{@property:g/mark}").rawName, "{@property:g/mark}");

        API_PropertyDefinition edited = original;
        c.edit(edited);
        // The edit goes into the host's stored definition as well as the copy passed in, so both
        // sources agree whichever one a read consults.
        Host::Model::PropertyDefinition& stored = Host::GetProject().propertyDefinitions.Get(original.guid);
        stored.name = edited.name;
        stored.description = edited.description;
        const ParamValue read = Read(edited, c.askedKey);
        EXPECT_EQ(read.rawName.ToUtf8(), c.key);
        EXPECT_EQ(read.name.ToUtf8(), c.name);
        EXPECT_EQ(read.val.uniStringValue, "M-7");
        EXPECT_EQ(read.fromClassification, c.fromClassification);
        EXPECT_EQ(read.fromMaterialProperty, c.fromMaterialProperty);
        // The classification target therefore has both fromClassification and
        // fromPropertyDefinition set; only the material property cases clear the latter.
        EXPECT_EQ(read.fromPropertyDefinition, !c.fromMaterialProperty);
        EXPECT_EQ(read.val.formatstring.formatText, c.format);

        ParamValue fromDefinition;
        // This path gets the definition alone, with no element or value, and must still arrive at
        // the same key and name.
        ConvertToParamValue(GetPropertyValueContext(), fromDefinition, edited);
        EXPECT_EQ(fromDefinition.rawName.ToUtf8(), c.key) << "the definition's own converter agrees";
        EXPECT_EQ(fromDefinition.name.ToUtf8(), c.name);

        stored.name = original.name;
        stored.description = original.description;
        EXPECT_EQ(Read(original, "{@property:g/mark}").name, "G/Mark") << "and back again";
    }
}

TEST_F(PropertyReadMemoTest, ARenamedGroupGivesTheNewKeyAfterTheCacheRefresh)
{
    const API_PropertyDefinition mark = Mark();
    EXPECT_EQ(Read(mark, "{@property:g/mark}").name, "G/Mark");
    Host::GetProject().propertyGroups.Get(mark.groupGuid).name = "H";
    // A renamed group is read back after a refresh, while the definition edits in the test above
    // are seen without one.
    UpdatePropertyCache();
    const ParamValue read = Read(mark, "{@property:h/mark}");
    EXPECT_EQ(read.rawName, "{@property:h/mark}");
    EXPECT_EQ(read.name, "H/Mark");
}

TEST_F(PropertyReadMemoTest, ADefinitionWithoutFullNameIsReportedOnEveryRead)
{
    GS::Array<API_Property> properties;
    ASSERT_EQ(ACAPI_Element_GetPropertyValues(elem, {Mark()}, properties), NoError);
    // With this group guid the definition has no full name, which is why the key asked for below
    // is the bare {@property:}.
    properties[0].definition.groupGuid = APIGuidFromString("79000000-0000-4000-8000-00000000000a");
    UInt64 lines[3] = {ReportedLineCount(), 0, 0};
    for (int read = 1; read <= 2; ++read) {
        // A new dictionary each time keeps the second read from finding the value of the first.
        ParamDict dict = Dict({"{@property:}"});
        EXPECT_TRUE(AddPropertyValuesToParamDict(dict, properties, elem));
        EXPECT_TRUE(dict["{@property:}"].isValid);
        lines[read] = ReportedLineCount();
    }
    EXPECT_GT(lines[1], lines[0]);
    // Counts of 5, 7 and 9 would pass, as both reads add two lines; 5, 7 and 7 would mean the
    // second read stayed silent.
    EXPECT_EQ(lines[2] - lines[1], lines[1] - lines[0]);
}

}  // namespace
