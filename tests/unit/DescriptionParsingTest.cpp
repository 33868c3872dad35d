// The palette's description-parsing replies: their wire layout byte for byte, the refusals,
// and the escaping every hand-built reply shares.
#include <gtest/gtest.h>

#include <string>

#include "AddOnTest.hpp"
#include "palette/DescriptionParsing.hpp"
#include "palette/PaletteJson.hpp"

namespace {

class DescriptionParsingTest : public TestHost::AddOnTest {};

// Wraps the text as a JS::Value, the form in which a string argument reaches the parsers, and
// returns the base type that they take.
GS::Ref<JS::Base> Text(const std::string& text) { return GS::NewRef<JS::Value>(GS::UniString(text)); }

// A JSON text reply as UTF-8; an object reply as "object ok=… error=…".
std::string Show(const GS::Ref<JS::Base>& reply)
{
    // A pointer dynamic_cast gives null for any other type instead of throwing, so an object reply
    // simply falls through to the listing below.
    if (const auto* value = dynamic_cast<const JS::Value*>(reply.Get())) return value->GetString().ToUtf8();
    std::string out = "object";
    // Fields are printed in the order GetItems returns them, so the expected texts also fix that
    // "ok" comes before "error".
    for (const JS::Object::Item& item : GS::DynamicCast<JS::Object>(reply)->GetItems()) {
        const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(item.second);
        // Two value types are told apart, BOOL and everything else read as a string. A reply field
        // of another type would need its own branch here.
        out += " " + item.first.ToUtf8() + "=" +
               (value->GetType() == JS::Value::BOOL ? (value->GetBool() ? "true" : "false")
                                                     : value->GetString().ToUtf8());
    }
    return out;
}

TEST_F(DescriptionParsingTest, DescriptionRepliesByteForByte)
{
    struct Case {
        const char* description;
        const char* reply;
    };
    // Adjacent raw strings join into one literal, so each reply is a single line. Spacing counts:
    // the outer object has blanks after its colons and the command objects have none. The cut-out
    // rule leaves one blank behind, which together with the blank before "end" makes two. An
    // unclosed rule is still listed, with isValid false, but its text stays in remainingText.
    const Case cases[] = {
        {"", R"({ "ok": true, "hasCommands": false, "remainingText": "", "commands": []})"},
        {"Just a note", R"({ "ok": true, "hasCommands": false, "remainingText": "Just a note", "commands": []})"},
        // The scan finds a rule at its direction word, so "Sync_" stays in the remaining text.
        {"Note Sync_from{Property:A/B} end",
         R"({ "ok": true, "hasCommands": true, "remainingText": "Note Sync_  end", "commands": )"
         R"([{"commandType":"Sync","fullCommand":"from{Property:A/B}","parameters":"Property:A/B",)"
         R"("isValid":true,"errorMessage":""}]})"},
        {"Sync_from{Property:A/B",
         R"({ "ok": true, "hasCommands": true, "remainingText": "Sync_from{Property:A/B", "commands": )"
         R"([{"commandType":"Sync","fullCommand":"from{Property:A/B","parameters":"",)"
         R"("isValid":false,"errorMessage":"braceend }"}]})"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(ParsePropertyDescription(Text(c.description))), c.reply) << c.description;
}

TEST_F(DescriptionParsingTest, ElementRepliesSplitSyncRulesFromOtherCommands)
{
    const std::string guid = "5D000000-0000-4000-8000-000000000001";
    struct Case {
        std::string payload;
        const char* reply;
    };
    // A broken sync rule is filed under otherCommands, so hasSyncRules stays false even though its
    // commandType is Sync. In a valid rule "parameters" keeps the case as typed while sourceName
    // is lower-cased, "A/B" becoming "a/b", and a from rule leaves both target fields empty.
    const Case cases[] = {
        {R"(["Sync_from{Property:A/B","5D000000-0000-4000-8000-000000000001"])",
         R"({ "ok": true, "hasSyncRules": false, "hasOtherCommands": true, "remainingText": "Sync_from{Property:A/B", )"
         R"("syncRules": [], "otherCommands": [{"commandType":"Sync","fullCommand":"from{Property:A/B","parameters":"",)"
         R"("isValid":false,"errorMessage":"braceend }"}]})"},
        // More than two strings: the first two count.
        {R"(["Sync_from_GUID{Link; Property:A/B}","5D000000-0000-4000-8000-000000000001","x"])",
         R"({ "ok": true, "hasSyncRules": true, "hasOtherCommands": false, "remainingText": "Sync_", "syncRules": )"
         R"([{"commandType":"Sync","fullCommand":"from_GUID{Link; Property:A/B}",)"
         R"("parameters":"Link; Property:A/B","sourceType":"Property","sourceName":"a/b","targetType":"",)"
         R"("targetName":"","formatString":"","isValid":true,"errorMessage":"","hasSub":false,"hasGUID":true,)"
         R"("guidSourceProperty":"Link","ignoreVals":[]}], "otherCommands": []})"},
    };
    // The payload is the label here, because two cases may differ in nothing but one character of
    // it.
    for (const Case& c : cases) EXPECT_EQ(Show(ParsePropertyForElement(Text(c.payload))), c.reply) << c.payload;
}

TEST_F(DescriptionParsingTest, RefusalsAndFailures)
{
    // An empty reference, standing for a call made without an argument.
    const GS::Ref<JS::Base> none;
    const GS::Ref<JS::Base> object = GS::NewRef<JS::Object>();
    const GS::Ref<JS::Base> array = GS::NewRef<JS::Array>();
    struct Case {
        const char* what;
        GS::Ref<JS::Base> reply;
        const char* shown;
    };
    // The replies are computed while this table is built, before the loop runs. Two shapes occur:
    // an expected refusal is an object, shown with the "object" prefix, whereas a caught exception
    // is answered with JSON text, shown as it is.
    const Case cases[] = {
        {"no description", ParsePropertyDescription(none), "object ok=false error=Expected description as string argument"},
        {"no payload", ParsePropertyForElement(none), "object ok=false error=Expected string argument with JSON payload"},
        {"three quotes", ParsePropertyForElement(Text(R"(["a","b)")),
         "object ok=false error=Payload must be a JSON array [description, elemGuid]"},
        {"null GUID", ParsePropertyForElement(Text(R"(["a","00000000-0000-0000-0000-000000000000"])")),
         "object ok=false error=Invalid GUID format"},
        {"no GUID", ParsePropertyForElement(Text(R"(["a","wall"])")), "object ok=false error=Invalid GUID format"},
        // One quote in the description, as JSON.stringify sends it: the GUID text becomes ",".
        {"quote inside", ParsePropertyForElement(Text(R"(["say \"hi","5D000000-0000-4000-8000-000000000001"])")),
         "object ok=false error=Invalid GUID format"},
        // An object or array argument fails the cast: the host's exception is no std::exception.
        {"object", ParsePropertyDescription(object), R"({"ok":false,"error":"unknown exception"})"},
        {"array", ParsePropertyForElement(array), R"({"ok":false,"error":"unknown exception"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(c.reply), c.shown) << c.what;
}

// Plain TEST without the host fixture, as the escaping works on its arguments alone.
TEST(PaletteJson, EscapesWhatWouldBreakAJsonString)
{
    struct Case {
        std::u16string text;
        const char* escaped;
    };
    const Case cases[] = {
        {u"a\"b\\c", R"(a\"b\\c)"},
        {u"tab\tline\ncr\r", R"(tab\tline\ncr\r)"},
        {u"form\ffeed\u0001", R"(form\u000cfeed\u0001)"},
        {u"Стена/Марка", "Стена/Марка"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonEscape(GS::UniString(c.text.c_str())).ToUtf8(), c.escaped) << c.escaped;
    // An empty string keeps its place as "", so positions in the array still match those of the
    // list.
    EXPECT_EQ(JsonStringArray({"a\"", "", "б"}).ToUtf8(), R"(["a\"","","б"])");
    // No elements must give a complete empty array, since the text is placed into replies as a
    // value.
    EXPECT_EQ(JsonStringArray({}).ToUtf8(), "[]");
}

}  // namespace
