// The property palette's property list and value tally over the selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "Project.hpp"
#include "palette/PropertyReplies.hpp"

namespace {

// Runs the palette's two reply builders over a chosen selection and compares the text they return,
// in full or by a telling part. Select sets the host's selection, which has to happen before the
// call whose reply depends on it. Definition turns a property name into the guid text that the
// list shows and that GetPropertyValue takes as its argument, and Text unwraps a reply that is a
// plain string.
class PropertyRepliesTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        Load("palette_properties.json");
    }

    // Each call replaces the whole selection, so Select({}) empties it.
    static void Select(const std::vector<std::string>& ids)
    {
        std::vector<API_Guid> guids;
        for (const std::string& id : ids) guids.push_back(Id(id.c_str()));
        Host::SetSelection(guids);
    }

    // Fits only replies that are a JS::Value holding a string; the object answered for a missing
    // argument has to be cast to JS::Object instead.
    static std::string Text(const GS::Ref<JS::Base>& reply) { return GS::DynamicCast<JS::Value>(reply)->GetString().ToUtf8(); }

    // The first definition with the name wins; an unknown name gives an empty string.
    static std::string Definition(const char* name)
    {
        for (const auto& entry : Host::GetProject().propertyDefinitions)
            if (entry.value.name == GS::UniString(name)) return APIGuidToString(entry.value.guid).ToUtf8();
        return {};
    }
};

TEST_F(PropertyRepliesTest, ListShowsEveryPropertyOfTheElement)
{
    Select({"W-1"});
    const std::string wall = APIGuidToString(Id("W-1")).ToUtf8();
    // Builds one expected entry with its fields in the reply's order. The value is pasted in as
    // given, so a text with quotes, backslashes or line breaks must be passed already escaped.
    const auto property = [](const char* name, const char* value, const char* type, bool rule, bool isDefault) {
        return std::string("{\"name\": \"") + name + "\", \"group\": \"Общие\", \"value\": \"" + value +
               "\", \"valueType\": \"" + type + "\", \"propertyGuid\": \"" + Definition(name) + "\", \"hasRule\": " +
               (rule ? "true" : "false") + ", \"isDefault\": " + (isDefault ? "true" : "false") + "}";
    };
    // Reals to three places, angles in degrees, texts escaped.
    EXPECT_EQ(Text(GetPropertiesList(10)),
              "{\"elements\": [{\"guid\": \"" + wall + "\", \"properties\": [" +
                  property("Марка", R"(say \"hi\"\\ \nnext)", "string", true, false) + ", " +
                  property("Имя", "A", "string", false, false) + ", " + property("Число", "7", "integer", false, false) +
                  ", " + property("Длина", "0.123", "real", false, false) + ", " +
                  property("Угол", "90.000", "real", false, false) + ", " +
                  property("Флаг", "true", "boolean", false, false) + "]}], \"count\": 1}");
}

TEST_F(PropertyRepliesTest, ListIsCutToTheLimit)
{
    std::vector<std::string> eleven;
    for (int i = 1; i <= 11; ++i) eleven.push_back("W-" + std::to_string(i));
    Select(eleven);
    // The count is that of the elements listed, not selected: 10 out of 11 here.
    EXPECT_NE(Text(GetPropertiesList(10)).find("], \"count\": 10}"), std::string::npos);
    // A limit of 0 means no limit.
    EXPECT_NE(Text(GetPropertiesList(0)).find("], \"count\": 11}"), std::string::npos);
    Select({});
    EXPECT_EQ(Text(GetPropertiesList(10)), "{\"elements\": [], \"count\": 0}");
}

TEST_F(PropertyRepliesTest, ValueTallyOverTheSelection)
{
    const std::string name = Definition("Имя");
    // The field common is true when there is at most one distinct value, so an empty selection
    // counts as common too.
    struct Case {
        std::vector<std::string> selected;
        std::string values;
        bool common;
    };
    const Case cases[] = {
        {{}, "", true},
        {{"W-1", "W-2", "W-3"}, R"({"value":"A","count":2},{"value":"B","count":1})", false},
        {{"W-1", "W-2", "W-5"}, R"({"value":"A","count":3})", true},
        // W-4 has no value of its own: it shows the definition's default, the empty text.
        {{"W-1", "W-2", "W-4"}, R"({"value":"A","count":2},{"value":"","count":1})", false},
    };
    for (const Case& c : cases) {
        Select(c.selected);
        EXPECT_EQ(Text(GetPropertyValue(GS::NewRef<JS::Value>(GS::UniString(name)), 10)),
                  "{\"values\": [" + c.values + "], \"common\": " + (c.common ? "true" : "false") +
                      ", \"propertyId\": \"" + name + "\", \"status\": \"ok\" }")
            << c.selected.size();
    }
    // The host's raw value: an angle stays in radians.
    Select({"W-1"});
    // The angle that the list shows as 90.000 degrees is 1.571 here, pi/2 to three places.
    EXPECT_NE(Text(GetPropertyValue(GS::NewRef<JS::Value>(GS::UniString(Definition("Угол"))), 10)).find("\"1.571\""),
              std::string::npos);
}

TEST_F(PropertyRepliesTest, ValueWithoutAnArgumentAnswersAnObject)
{
    const GS::Ref<JS::Object> reply = GS::DynamicCast<JS::Object>(GetPropertyValue(GS::Ref<JS::Base>(), 10));
    // The next check indexes the second item, so a wrong size has to stop the test.
    ASSERT_EQ(reply->GetItems().size(), 2u);
    EXPECT_EQ(GS::DynamicCast<JS::Value>(reply->GetItems()[1].second)->GetString().ToUtf8(),
              "Expected propertyId as string argument");
    // An argument of the wrong kind is answered with error text, not with an object as for a
    // missing one.
    EXPECT_EQ(Text(GetPropertyValue(GS::NewRef<JS::Array>(), 10)), R"({"status":"error","message":"unknown exception"})");
}

}  // namespace
