#include <string>
#include <utility>

#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "API/Undo.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

using Host::Model::VariationFromText;

// Object has a generic entry and two variations of its own; Wall only a generic one.
const char* const VariationsProject = R"({"format": "quillmark-project", "version": 1,
  "layers": [{"name": "A"}, {"name": "B"}],
  "propertyGroups": [{"name": "Spec", "properties": [
    {"name": "Note", "type": "text", "default": "-"}, {"name": "Mark", "type": "text", "default": "m"}]}],
  "defaults": {
    "Object": [
      {"properties": {"Spec/Note": "g"}, "propertyStatuses": {"Spec/Mark": "null"}},
      {"variation": "DRS ", "layer": "B", "properties": {"Spec/Note": "r"}},
      {"variation": "DBF ", "properties": {"Spec/Note": "b"}, "propertyStatuses": {"Spec/Mark": "userUndefined"}}],
    "Wall": {"properties": {"Spec/Note": "w"}, "propertyStatuses": {"Spec/Mark": "null"}}}})";

class HostDefaultVariationsTest : public TestHost::HostTest {
protected:
    static API_ElemVariationID Variation(const char* text)
    {
        API_ElemVariationID variation = APIVarId_Generic;
        EXPECT_TRUE(VariationFromText(text, &variation)) << text;
        return variation;
    }

    static API_ElemType Object(const char* variation) { return API_ElemType(API_ObjectID, Variation(variation)); }

    static GS::Array<API_PropertyDefinition> Definitions()
    {
        GS::Array<API_PropertyGroup> groups;
        ACAPI_Property_GetPropertyGroups(groups);
        GS::Array<API_PropertyDefinition> definitions;
        ACAPI_Property_GetPropertyDefinitions(groups[0].guid, definitions);
        return definitions;  // Note, Mark
    }

    // The Note a default element reads, or "(default)", and the variant status of its Mark.
    static std::pair<std::string, API_VariantStatus> Read(const API_ElemType& type)
    {
        GS::Array<API_Property> values;
        EXPECT_EQ(ACAPI_Element_GetPropertyValuesOfDefaultElem(type, Definitions(), values), NoError);
        if (values.GetSize() != 2) return {"(none)", API_VariantStatusNormal};
        const std::string note =
            values[0].isDefault ? "(default)" : values[0].value.singleVariant.variant.uniStringValue.ToUtf8();
        return {note, values[1].value.variantStatus};
    }

    // Writes one text to the default element: Note (0) or Mark (1).
    static GSErrCode Write(const API_ElemType& type, const char* text, UIndex definition = 0)
    {
        GS::Array<API_Property> values;
        EXPECT_EQ(ACAPI_Element_GetPropertyValuesOfDefaultElem(type, Definitions(), values), NoError);
        API_Property property = values[definition];
        property.isDefault = false;
        property.value.variantStatus = API_VariantStatusNormal;
        property.value.singleVariant.variant.type = API_PropertyStringValueType;
        property.value.singleVariant.variant.uniStringValue = text;
        return ACAPI_CallUndoableCommand("Set",
                                         [&] { return ACAPI_Element_SetPropertiesOfDefaultElem(type, {property}); });
    }
};

// A variation with an entry reads its own; one without reads the generic entry, statuses and all.
TEST_F(HostDefaultVariationsTest, EachVariationReadsItsOwnEntryElseTheGenericOne)
{
    LoadText(VariationsProject);
    struct Case {
        const char* variation;
        const char* note;
        API_VariantStatus mark;
        API_AttributeIndex layer;
    };
    for (const Case& c : {Case{nullptr, "g", API_VariantStatusNull, 1},
                          Case{"DRS ", "r", API_VariantStatusNormal, 2},
                          Case{"DBF ", "b", API_VariantStatusUserUndefined, 1},
                          Case{"DFT ", "g", API_VariantStatusNull, 1}}) {
        const API_ElemType type = c.variation == nullptr ? API_ElemType(API_ObjectID) : Object(c.variation);
        SCOPED_TRACE(c.variation == nullptr ? "generic" : c.variation);
        EXPECT_EQ(Read(type), std::make_pair(std::string(c.note), c.mark));
        API_Element element;
        element.header.type = type;
        ASSERT_EQ(ACAPI_Element_GetDefaults(&element, nullptr), NoError);
        EXPECT_EQ(element.header.layer, c.layer);
        // The asked variation, even when read from the generic entry.
        EXPECT_EQ(element.header.type.variationID, type.variationID);
    }
    // A type with no generic entry: a variation reads an empty record.
    EXPECT_EQ(Read(API_ElemType(API_ColumnID, Variation("DRS "))),
              std::make_pair(std::string("(default)"), API_VariantStatusNormal));
}

TEST_F(HostDefaultVariationsTest, AWriteToAVariationWritesOnlyItsEntry)
{
    LoadText(VariationsProject);
    const Host::Model::Project& project = Host::GetProject();
    const size_t entries = project.defaults.GetSize();

    // No entry of its own yet: one is made from the generic entry, its Mark still without a value.
    ASSERT_EQ(Write(Object("DFT "), "t"), NoError);
    EXPECT_EQ(project.defaults.GetSize(), entries + 1);
    ASSERT_NE(Host::Model::FindDefaults(project, API_ObjectID, Variation("DFT ")), nullptr);
    EXPECT_EQ(Read(Object("DFT ")), std::make_pair(std::string("t"), API_VariantStatusNull));
    EXPECT_EQ(Read(API_ObjectID), std::make_pair(std::string("g"), API_VariantStatusNull));
    EXPECT_EQ(Read(Object("FE  ")), std::make_pair(std::string("g"), API_VariantStatusNull));

    // Writing the generic entry leaves the variations that have their own.
    ASSERT_EQ(Write(API_ObjectID, "G"), NoError);
    EXPECT_EQ(Read(Object("FE  ")).first, "G");
    EXPECT_EQ(Read(Object("DRS ")).first, "r");
    EXPECT_EQ(Read(Object("DFT ")).first, "t");
    EXPECT_EQ(project.defaults.GetSize(), entries + 1);

    // A written definition is normal again in that variation only.
    ASSERT_EQ(Write(Object("DBF "), "k", 1), NoError);
    EXPECT_EQ(Read(Object("DBF ")).second, API_VariantStatusNormal);
    EXPECT_EQ(Read(Object("DFT ")).second, API_VariantStatusNull);
    EXPECT_EQ(Read(API_ObjectID).second, API_VariantStatusNull);

    // A type without any entry gets only the written variation's; its generic one stays absent.
    ASSERT_EQ(Write(API_ElemType(API_ColumnID, Variation("DRS ")), "c"), NoError);
    EXPECT_EQ(Host::Model::FindDefaults(project, API_ColumnID, APIVarId_Generic), nullptr);
    EXPECT_EQ(Read(API_ElemType(API_ColumnID, Variation("DRS "))).first, "c");
    EXPECT_EQ(Read(API_ColumnID).first, "(default)");

    // Undone, the made entry goes again.
    for (int step = 0; step < 4; ++step) ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(project.defaults.GetSize(), entries);
    EXPECT_EQ(Host::Model::FindDefaults(project, API_ObjectID, Variation("DFT ")), nullptr);
}

// A type with several entries is written as an array, one with a single entry as an object;
// entries made by writes, and the statuses they copy, read back in the same order.
TEST_F(HostDefaultVariationsTest, EntriesRoundTrip)
{
    LoadText(VariationsProject);
    ASSERT_EQ(Write(Object("DFT "), "t"), NoError);
    ASSERT_EQ(Write(API_ElemType(API_WallID, Variation("DRS ")), "v"), NoError);
    ASSERT_EQ(Write(API_ElemType(API_SlabID), "s"), NoError);
    const std::string text = Host::SaveProjectText();
    EXPECT_NE(text.find("\"Object\": ["), std::string::npos) << text;
    EXPECT_NE(text.find("\"Wall\": ["), std::string::npos) << text;
    EXPECT_NE(text.find("\"Slab\": {"), std::string::npos) << text;
    const Host::Model::Project before = Host::GetProject();
    LoadText(text);
    EXPECT_TRUE(Host::GetProject() == before);
    EXPECT_EQ(Host::SaveProjectText(), text);
}

TEST_F(HostDefaultVariationsTest, AVariationGivenTwiceIsRefused)
{
    struct Case {
        const char* entries;
        const char* message;
    };
    for (const Case& c : {Case{R"([{"variation": "DRS "}, {"variation": "DRS "}])", "variation given twice"},
                          Case{R"([{}, {"variation": "DRS "}, {}])", "without \"variation\" given twice"},
                          Case{R"([{"variation": "DRS"}])", "four-character code"},
                          Case{R"([1])", "expected an object"}}) {
        SCOPED_TRACE(c.entries);
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(std::string(R"({"format": "quillmark-project", "version": 1,
          "defaults": {"Object": )") + c.entries + "}}",
                                           "t.json", &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
