// The finishing bridge's JSON conventions: the error reply, escaping, and the checks an argument
// passes before it reaches the model.
#include <gtest/gtest.h>

#include <string>

#include "API/ErrorCodes.hpp"
#include "palette/FinishJson.hpp"

namespace {

// An object of exactly that many UTF-8 bytes: {"a":"xxx…"}.
std::string ObjectOfBytes(size_t bytes) { return "{\"a\":\"" + std::string(bytes - 8, 'x') + "\"}"; }

// {"a": followed by depth - 1 arrays, closed again.
std::string ObjectOfDepth(int depth)
{
    return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

bool Accepts(const GS::UniString& argument)
{
    rapidjson::Document document;
    return ParseFinishJsonArgument(argument, document);
}

TEST(FinishJson, ErrorRepliesAndEscaping)
{
    // The reply is compared byte for byte, so key order counts, and the error code is written as a
    // signed decimal number.
    EXPECT_EQ(MakeFinishErrorJson("unavailable", APIERR_GENERAL).ToUtf8(),
              "{\"success\":false,\"stage\":\"unavailable\",\"errorCode\":-2130313215}");
    EXPECT_EQ(MakeFinishErrorJson("argument", APIERR_BADPARS).ToUtf8(),
              "{\"success\":false,\"stage\":\"argument\",\"errorCode\":-2130313112}");
    struct Case {
        GS::UniString text;
        const char* json;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"tab\tline\nend\r", "\"tab\\u0009line\\u000aend\\u000d\""},
        {GS::UniString(std::u16string(u"\u001f\u0000x", 3)), "\"\\u001f\\u0000x\""},
        {"Отделка /стен/", "\"Отделка /стен/\""},  // neither Cyrillic nor a slash is escaped
    };
    for (const Case& c : cases) EXPECT_EQ(JsonEscapeFinish(c.text).ToUtf8(), c.json);
}

TEST(FinishJson, ArgumentMustBeOneSmallShallowObject)
{
    struct Case {
        const char* name;
        GS::UniString argument;
        bool accepted;
    };
    // Both limits are inclusive: 2 * 1024 * 1024 bytes, and 16 levels with the root object counted
    // as the first. Brackets inside a string add no depth, and the escaped quote after them must
    // not be taken for the end of the string. A raw NUL is refused while its escaped form passes,
    // and just one byte-order mark is skipped.
    const Case cases[] = {
        {"empty", "", false},
        {"2,097,152 bytes", ObjectOfBytes(2097152), true},
        {"2,097,153 bytes", ObjectOfBytes(2097153), false},
        {"a NUL byte", GS::UniString(std::u16string(u"{\"a\":\"\0\"}", 9)), false},
        {"an escaped NUL", "{\"a\":\"\\u0000\"}", true},
        {"depth 16", ObjectOfDepth(16), true},
        {"depth 17", ObjectOfDepth(17), false},
        {"brackets inside a string", "{\"a\":\"" + std::string(40, '[') + "\\\"{{\"}", true},
        {"root array", "[{}]", false},
        {"root string", "\"{}\"", false},
        {"byte-order mark", "\xEF\xBB\xBF{\"a\":1}", true},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
        {"white space after", " {} \n\t", true},
        {"a second value", "{}{}", false},
        {"text after", "{} x", false},
        {"malformed", "{\"a\":}", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Accepts(c.argument), c.accepted) << c.name;

    rapidjson::Document document;
    // The mark is skipped in what gets parsed as well, and the two-byte letter must come through
    // unchanged.
    ASSERT_TRUE(ParseFinishJsonArgument("\xEF\xBB\xBF{\"names\":[\"Ж\"]}", document));
    EXPECT_EQ(std::string(document["names"][0].GetString()), "Ж");
}

TEST(FinishJson, ShapeChecks)
{
    rapidjson::Document document;
    ASSERT_TRUE(ParseFinishJsonArgument("{\"a\":1,\"b\":null,\"c\":\"x\"}", document));
    EXPECT_TRUE(HasExactFinishKeys(document, {"a", "b", "c"}));
    EXPECT_TRUE(HasExactFinishKeys(document, {"c", "a", "b"}));
    EXPECT_FALSE(HasExactFinishKeys(document, {"a", "b"}));
    // The number of keys matches here, so the names themselves have to be compared.
    EXPECT_FALSE(HasExactFinishKeys(document, {"a", "b", "d"}));
    EXPECT_FALSE(HasExactFinishKeys(document, {"a", "b", "c", "d"}));
    rapidjson::Document twice;
    ASSERT_TRUE(ParseFinishJsonArgument("{\"a\":1,\"a\":2}", twice));
    // The object has two members and two keys are asked for, so a check by count alone would pass
    // although "b" is absent.
    EXPECT_FALSE(HasExactFinishKeys(twice, {"a", "b"}));
    // A value that is not an object fails even when no keys are expected.
    EXPECT_FALSE(HasExactFinishKeys(document["a"], {}));
    rapidjson::Document empty;
    ASSERT_TRUE(ParseFinishJsonArgument("{}", empty));
    EXPECT_TRUE(HasExactFinishKeys(empty, {}));

    struct Case {
        std::string json;
        bool nullAllowed;
        bool passes;
    };
    // The limit of 4096 is counted in UTF-8 bytes: 4094 plus the two bytes of Ж just fits. An
    // escaped NUL, which the argument parser lets through, is refused here. Allowing null admits
    // null alone, not numbers or arrays.
    const Case cases[] = {
        {"\"\"", false, true},
        {"\"" + std::string(4096, 'x') + "\"", false, true},
        {"\"" + std::string(4097, 'x') + "\"", false, false},
        {"\"" + std::string(4094, 'x') + "Ж\"", false, true},
        {"\"" + std::string(4095, 'x') + "Ж\"", false, false},  // 4097 bytes in 4096 characters
        {"\"a\\u0000b\"", false, false},
        {"null", true, true},
        {"null", false, false},
        {"1", true, false},
        {"[\"a\"]", true, false},
    };
    for (const Case& c : cases) {
        rapidjson::Document value;
        // The values are parsed with RapidJSON directly, since ParseFinishJsonArgument accepts
        // only an object at the root.
        value.Parse(c.json.c_str(), c.json.size());
        ASSERT_FALSE(value.HasParseError()) << c.json;
        EXPECT_EQ(IsFinishJsonString(value, c.nullAllowed), c.passes) << c.json.substr(0, 20) << " " << c.nullAllowed;
    }
}

TEST(FinishJson, TextChecks)
{
    struct Case {
        GS::UniString text;
        bool passes;
    };
    // Here the limit counts characters: 4096 times Ж passes although it takes 8192 bytes in UTF-8.
    // Tab and newline are refused, but U+007F is not, and a single blank counts as text.
    const Case cases[] = {
        {"", false},
        {"a", true},
        {" ", true},
        {GS::UniString(4096, u'Ж'), true},
        {GS::UniString(4097, u'x'), false},
        {"a\tb", false},
        {"a\nb", false},
        {GS::UniString(std::u16string(u"a\u007fb")), true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsFinishText(c.text), c.passes) << c.text.ToUtf8().substr(0, 10);
}

}  // namespace
