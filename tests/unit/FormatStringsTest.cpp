// Format texts, number texts and the texts of values and host properties.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "AddOnTest.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "Host.hpp"
#include "PropertyCache.hpp"

namespace {

// Checks how format texts such as "1mm" become FormatString records and how those records shape
// numbers, parameter values and host properties as text. Tables of cases drive many of the tests,
// and the case's input is streamed into the expectations so that a failure names its row. Parsed
// records and localised letters live in the PropertyCache singleton, so what one call parses can
// change what a later one returns. The last two tests therefore reset the host and replace the
// cache before they parse or read anything.
class FormatStringsTest : public TestHost::AddOnTest {};

// Goes through the same parser and cache as the add-on, so a call can leave a record behind that
// later calls with the same text receive.
FormatString Format(const char* text) { return ParseFormatString(GetValueContext(), text); }

TEST_F(FormatStringsTest, Grammar)
{
    // The expected fields of one parsed record. The stored text is listed apart from the input
    // because the two can differ: ".3m" is kept as "3m".
    struct Case {
        const char* text;
        Int32 decimals;
        double factor;
        bool trimZeros;
        const char* delimiter;
        bool useRounded;
        bool writeRaw;
        const char* stored;
    };
    // A unit without a digit brings its own number of decimals: "mm" 0, "cm" 1, "dm" 2, "km" 3. In
    // "2cmp" the digit gives 2 decimals, "cm" the factor 100 and "p" the point as delimiter. In
    // "03m" the zero switches trimming off and the 3 sets the decimals.
    const Case cases[] = {
        {"1mm", 1, 1000.0, true, ",", false, false, "1mm"},
        {"mm", 0, 1000.0, true, ",", false, false, "mm"},
        {".3m", 3, 1.0, true, ",", false, false, "3m"},
        {"2cmp", 2, 100.0, true, ".", false, false, "2cmp"},
        {"cm", 1, 100.0, true, ",", false, false, "cm"},
        {"dm", 2, 10.0, true, ",", false, false, "dm"},
        {"km", 3, 0.001, true, ",", false, false, "km"},
        {"1gm", 1, 0.01, true, ",", false, false, "1gm"},
        {"03m", 3, 1.0, false, ",", false, false, "03m"},
        // "0" alone only removes itself.
        {"0m", 3, 1.0, true, ",", false, false, "0m"},
        // Every "0" is a mark, not a digit.
        {"10mm", 1, 1000.0, false, ",", false, false, "10mm"},
        {"2mmrf", 2, 1000.0, true, ",", true, true, "2mmrf"},
        {"2", 2, 1.0, true, ",", false, false, "2"},
        {"x", 0, 1.0, true, ",", false, false, "x"},
        // Localised letters: "мм", "см", "дм".
        {"1\u043c\u043c", 1, 1000.0, true, ",", false, false, "1\u043c\u043c"},
        {"2\u0441\u043cp", 2, 100.0, true, ".", false, false, "2\u0441\u043cp"},
        {"\u0434\u043c", 2, 10.0, true, ",", false, false, "\u0434\u043c"},
    };
    for (const Case& c : cases) {
        const FormatString f = Format(c.text);
        EXPECT_EQ(f.decimals, c.decimals) << c.text;
        EXPECT_DOUBLE_EQ(f.factor, c.factor) << c.text;
        EXPECT_EQ(f.trimZeros, c.trimZeros) << c.text;
        EXPECT_EQ(f.delimiter, c.delimiter) << c.text;
        EXPECT_EQ(f.useRounded, c.useRounded) << c.text;
        EXPECT_EQ(f.writeRaw, c.writeRaw) << c.text;
        EXPECT_EQ(f.formatText, c.stored) << c.text;
        EXPECT_TRUE(f.isParsed) << c.text;
        EXPECT_FALSE(f.isEmpty) << c.text;
        // None of these texts sets a rounding step, so a test that needs one has to write the
        // field by hand, as NumToString below does.
        EXPECT_EQ(f.roundStep, 0) << c.text;
    }
}

TEST_F(FormatStringsTest, ParsedTextsAreCachedAsWritten)
{
    // An empty text still gives a usable record with 3 decimals, marked as empty and not as
    // parsed, and it is cached under the empty key like other texts.
    const FormatString empty = Format("");
    EXPECT_TRUE(empty.isEmpty);
    EXPECT_FALSE(empty.isParsed);
    EXPECT_EQ(empty.decimals, 3);
    EXPECT_TRUE(PropertyCache::Instance().formatStrings.ContainsKey(""));

    // The key keeps the leading dot although the record's formatText drops it, so a lookup has to
    // use the text as it was passed in.
    Format(".3m");
    EXPECT_TRUE(PropertyCache::Instance().formatStrings.ContainsKey(".3m"));
    EXPECT_FALSE(PropertyCache::Instance().formatStrings.ContainsKey("3m"));
    // The cached record is what a later parse gives, whatever it holds.
    PropertyCache::Instance().formatStrings.Get(".3m").decimals = 7;
    // A fresh parse would give 3 decimals; 7 shows that the record came from the cache.
    EXPECT_EQ(Format(".3m").decimals, 7);
}

TEST_F(FormatStringsTest, NumToString)
{
    FormatString wide;
    wide.decimals = 20;
    wide.trimZeros = false;
    FormatString negative;
    negative.decimals = -1;
    negative.trimZeros = false;
    // With a step of 5, 7.2 becomes 10 and not the nearer 5, so the step rounds this value up.
    FormatString step;
    step.decimals = 0;
    step.roundStep = 5;
    // Format returns a copy, so clearing the delimiter here leaves the cached record for "2"
    // alone. Without a delimiter the number is printed with a point.
    FormatString noDelimiter = Format("2");
    noDelimiter.delimiter.Clear();
    struct Case {
        double value;
        FormatString format;
        const char* text;
    };
    // The value is scaled first, then rounded: 1.23456 in "1mm" is 1234.56 and prints as "1234,6".
    // Trimming takes the delimiter along when no decimals remain, so 1.2 gives "1200". For 1234.0
    // in "km" the comma in "1,234" is the decimal delimiter, not a thousands mark.
    const Case cases[] = {
        {1.23456, Format("1mm"), "1234,6"},
        {1.2, Format("1mm"), "1200"},
        {2.5, Format(".3m"), "2,5"},
        {2.5, Format("03m"), "2,500"},
        {0.123, Format("2cmp"), "12.3"},
        {0.000000005, Format("1mm"), "0"},
        {3.0, Format(".0m"), "3"},
        {-1.5, Format(".3m"), "-1,5"},
        {1234.0, Format("km"), "1,234"},
        {150.0, Format("1gm"), "1,5"},
        {1.5, wide, "1,500000"},        // more than 17 decimals prints 6
        {123.456, negative, "120,000000"},  // rounded to tens, printed with 6
        {7.2, step, "10"},
        {1.25, noDelimiter, "1.25"},
        {1e200, Format(".3m"), "0"},  // longer than the buffer
    };
    for (const Case& c : cases) EXPECT_EQ(NumToString(c.value, c.format), c.text) << c.value;
}

// The text printf's "%.*f" gives, its point the format's delimiter, as numbers were once printed.
std::string PrintfText(double value, const FormatString& format)
{
    // The limit applies to the value before scaling, so 5e-9 is "0" whatever the factor, while
    // 1e-7 goes on to be scaled and rounded.
    if (std::fabs(value) < 1e-8) return "0";
    // Rounding after scaling makes the decimals count in the printed unit, not in metres.
    const double y = round_to_digits(value * format.factor, format.decimals);
    // Only the printed precision falls back to 6; the rounding above still uses the given count.
    // With -1 decimals and factor 1, 42 is rounded to 40 and printed as "40.000000".
    const int precision = (format.decimals >= 0 && format.decimals <= 17) ? format.decimals : 6;
    char buffer[128];
    // snprintf returns the length the whole text needs, even if it was cut. A result above 127
    // therefore means that the number did not fit beside the terminating zero, and it is given as
    // "0".
    const int written = std::snprintf(buffer, sizeof(buffer), "%.*f", precision, y);
    if (written <= 0 || written > 127) return "0";
    std::string printed(buffer, static_cast<std::size_t>(written));
    // The decimal character printf writes depends on the C locale, so both marks are looked for.
    const std::size_t separator = printed.find_first_of(".,");
    // With no decimals there is no separator, and leaving here keeps the zeros of a whole number:
    // "1200" must not be trimmed to "12".
    if (separator == std::string::npos) return printed;
    // The loop stops at the separator, so zeros before it are never removed. "1200.0" shrinks to
    // "1200." and then loses the separator as well.
    if (format.trimZeros) {
        while (printed.size() > separator + 1 && printed.back() == '0') printed.pop_back();
        if (printed.size() == separator + 1) return printed.substr(0, separator);
    }
    // The cast keeps a single byte, which is enough for the comma and the point these formats use.
    printed[separator] = static_cast<char>(format.delimiter.IsEmpty() ? u'.' : format.delimiter[0]);
    return printed;
}

TEST_F(FormatStringsTest, NumToStringPrintsAsPrintfDoes)
{
    // The values mix ties and near ties in rounding, such as 0.125 and 2.675, with tiny and huge
    // magnitudes up to the ends of the double range, where the zero limit and the buffer length
    // decide the text.
    const double values[] = {0.125,   0.135,     2.675,    1.005,     -0.0005,  -2.5,     1e-7,   123456789.123456,
                             1e15,    -1e15,     9.995,    0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0, 1e100, 1.7976931348623157e308,
                             5e-324,  0.0000105, 42.0,     -7.25e-3};
    // PrintfText knows nothing of roundStep. The comparison holds because these texts leave it at
    // 0, so a text that sets a step cannot be added here without extending the helper.
    for (const char* text : {"1mm", ".3m", "03m", "2cmp", "km", "1gm", "0m", "10mm", "2", "x", "dm"}) {
        FormatString format = Format(text);
        // Overwriting the decimals of the copy reaches counts the texts do not give. 17 is the
        // last count printed as given; 20 and -1 take the fallback of 6.
        for (Int32 decimals : {0, 1, 3, 6, 17, 20, -1}) {
            format.decimals = decimals;
            for (const double value : values) {
                const std::string expected = PrintfText(value, format);
                EXPECT_EQ(NumToString(value, format).ToUtf8(), expected) << text << " " << decimals << " " << value;
            }
        }
    }
}

TEST_F(FormatStringsTest, IsFormatString)
{
    struct Case {
        const char* text;
        bool isFormat;
    };
    // This check is stricter than the parser: Format accepts "2" and "x", yet "12" without a unit
    // does not count as a format. A blank inside is accepted, as "m m" shows, but a closing brace
    // is not.
    const Case cases[] = {
        {"1mm", true}, {"2cmp", true}, {".3m", true}, {"03m", true}, {"1gm", true}, {"4km", true},
        {"1\u043c\u043c", true}, {"12", false}, {"b", false}, {"mx", false}, {"1mm}", false}, {"m m", true},
    };
    // The rows that expect false depend on their texts not having been parsed before, because a
    // cached text is taken for a format.
    for (const Case& c : cases) EXPECT_EQ(IsFormatString(GetValueContext(), c.text), c.isFormat) << c.text;
    // A text parsed once counts as a format from then on.
    Format("m?");
    EXPECT_TRUE(IsFormatString(GetValueContext(), "m?"));
}

TEST_F(FormatStringsTest, FormatSuffixOfNames)
{
    struct Case {
        const char* name;
        const char* format;
        const char* rest;
    };
    // Repeated suffixes all go, so "a.1mm.1mm" leaves "a", and Cyrillic letters come back as Latin
    // ones. A suffix before the \x03 mark is cut out while the mark and what follows stay. That
    // literal is split in two because the hex escape would otherwise take the "2" as another
    // digit.
    const Case cases[] = {
        {"@gdl:a.1mm", "1mm", "@gdl:a"},
        {"@gdl:a.b", "", "@gdl:a.b"},
        {"{@gdl:a.1mm}", "", "{@gdl:a.1mm}"},  // "}" is not a format mark
        {"length.2cm", "2cm", "length"},
        {"a.1\u043c\u043c", "1mm", "a"},
        {"@material:th.1mm\x03" "2", "1mm", "@material:th\x03" "2"},
        {"a.1mm.1mm", "1mm", "a"},
        {"a.mx", "", "a.mx"},
        {"mm", "", "mm"},
        {".", "", "."},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // The function shortens the name it is given, so each row works on its own copy and checks
        // both the returned format and the remainder.
        GS::UniString name = c.name;
        EXPECT_EQ(GetFormatStringFromRawName(GetValueContext(), name), c.format) << c.name;
        EXPECT_EQ(name, c.rest) << c.name;
    }
}

TEST_F(FormatStringsTest, FormatAfterAnExpression)
{
    struct Case {
        const char* text;
        const char* reference;
        const char* formatText;
        Int32 decimals;
        double factor;
    };
    // The format is returned with its dot, unlike the suffix of a name. ".0m" keeps 3 decimals
    // because a lone zero sets none. Where no format is found, the text is empty and the record
    // has 3 decimals and factor 1.
    const Case cases[] = {
        {"<1+2>", "1+2", "", 3, 1.0},
        {"<1+2>.0m", "1+2", ".0m", 3, 1.0},
        {"<{a}*2>.2cm rest", "{a}*2", ".2cm", 2, 100.0},
        {"<1+2>.1mm", "1+2", ".1mm", 1, 1000.0},
        {"\"a\".1mm", "a", ".1mm", 1, 1000.0},
        {"<1+2>.1\u043c\u043c", "1+2", ".1\u043c\u043c", 1, 1000.0},
        {"<1+2> .1mm", "1+2", "", 3, 1.0},  // a blank ends the format
        {"<1+2>.1mm", "9", "", 3, 1.0},     // reference not in the text
        {"<1+2", "1+2", "", 3, 1.0},
    };
    for (const Case& c : cases) {
        GS::UniString formatText;
        const FormatString f = FindFormatStringInText(GetValueContext(), c.text, c.reference, formatText);
        EXPECT_EQ(formatText, c.formatText) << c.text;
        EXPECT_EQ(f.decimals, c.decimals) << c.text;
        EXPECT_DOUBLE_EQ(f.factor, c.factor) << c.text;
    }
}

TEST_F(FormatStringsTest, ValueTexts)
{
    ParamValue v;
    v.val.formatstring = Format("1mm");
    struct Case {
        ParamValueType type;
        bool useRounded;
        const char* text;
    };
    // Every field is filled with a different value, so each text reveals which field its type
    // reads. An unrounded real takes rawDoubleValue, 1.23456 giving "1234,6"; a rounded one takes
    // doubleValue, 1.5 giving "1500".
    v.val.intValue = 2;
    v.val.doubleValue = 1.5;
    v.val.rawDoubleValue = 1.23456;
    v.val.uniStringValue = "text";
    v.val.boolValue = true;
    const Case cases[] = {
        {API_PropertyIntegerValueType, false, "2000"},
        {API_PropertyRealValueType, false, "1234,6"},
        {API_PropertyRealValueType, true, "1500"},
        {API_PropertyStringValueType, false, "text"},
        {API_PropertyBooleanValueType, false, "1"},
        {API_PropertyGuidValueType, false, "text"},  // a classification value's item text
        {API_PropertyUndefinedValueType, false, "Invalid Value"},
    };
    for (const Case& c : cases) {
        v.val.type = c.type;
        v.val.formatstring.useRounded = c.useRounded;
        EXPECT_EQ(ParamValueToString(v), c.text) << c.type;
    }
    v.val.type = API_PropertyGuidValueType;
    // Without an item text the guid itself is printed, so the string has to be emptied to reach
    // this branch.
    v.val.uniStringValue.Clear();
    v.val.guidValue = APIGuidFromString("12345678-1234-4234-8234-123456789ABC");
    EXPECT_EQ(ParamValueToString(v), APIGuidToString(v.val.guidValue));
    v.val.type = API_PropertyBooleanValueType;
    v.val.boolValue = false;
    EXPECT_EQ(ParamValueToString(v), "0");
    v.val.type = API_PropertyRealValueType;
    v.val.formatstring.useRounded = false;
    // A format passed in replaces the value's own "1mm": 1.23456 times 100 is 123.456, printed
    // with two decimals and a point.
    EXPECT_EQ(ParamValueToString(v, Format("2cmp")), "123.46");
}

// Sets only the type; the caller must fill the field that belongs to it.
API_Variant Variant(API_VariantType type)
{
    API_Variant v;
    v.type = type;
    return v;
}

API_Variant GuidVariant(const char* text)
{
    API_Variant v = Variant(API_PropertyGuidValueType);
    v.guidValue = APIGuidFromString(text);
    return v;
}

// The key is what a property stores as its choice, and the display variant is what appears in the
// text.
API_SingleEnumerationVariant EnumValue(const char* key, const char* display)
{
    API_SingleEnumerationVariant e;
    e.keyVariant = GuidVariant(key);
    e.displayVariant = Variant(API_PropertyStringValueType);
    e.displayVariant.uniStringValue = display;
    return e;
}

TEST_F(FormatStringsTest, VariantTexts)
{
    API_Variant real = Variant(API_PropertyRealValueType);
    real.doubleValue = 2.5;
    API_Variant integer = Variant(API_PropertyIntegerValueType);
    integer.intValue = 7;
    API_Variant text = Variant(API_PropertyStringValueType);
    text.uniStringValue = "abc";
    API_Variant boolean = Variant(API_PropertyBooleanValueType);
    boolean.boolValue = true;
    // 9 serves as a type that VariantToString does not handle, which gives a different text from
    // the undefined type.
    API_Variant invalid = Variant(static_cast<API_VariantType>(9));
    EXPECT_EQ(VariantToString(Variant(API_PropertyUndefinedValueType)), "@Undefined Value@");
    EXPECT_EQ(VariantToString(real), "2,5");
    EXPECT_EQ(VariantToString(real, Format("1mm")), "2500");
    EXPECT_EQ(VariantToString(integer), "7");
    EXPECT_EQ(VariantToString(text), "abc");
    EXPECT_EQ(VariantToString(boolean), "1");
    EXPECT_EQ(VariantToString(GuidVariant("11111111-2222-3333-4444-555555555555")),
              "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(VariantToString(invalid), "@Invalid Value@");
}

TEST_F(FormatStringsTest, PropertyTexts)
{
    const char* const a = "AAAAAAAA-0000-0000-0000-000000000001";
    const char* const b = "AAAAAAAA-0000-0000-0000-000000000002";
    const char* const c = "AAAAAAAA-0000-0000-0000-000000000003";

    // The later properties are copies of this one, so a field changed here reaches them unless
    // they set it themselves.
    API_Property single;
    single.status = API_Property_HasValue;
    single.isDefault = false;
    single.definition.collectionType = API_PropertySingleCollectionType;
    single.value.singleVariant.variant = Variant(API_PropertyRealValueType);
    single.value.singleVariant.variant.doubleValue = 1.25;
    EXPECT_EQ(PropertyValueToString(single), "1,25");
    EXPECT_EQ(PropertyValueToString(single, Format("1mm")), "1250");

    // The copy still holds 1.25, so the empty text comes from the status alone.
    API_Property unavailable = single;
    unavailable.status = API_Property_NotAvailable;
    EXPECT_EQ(PropertyValueToString(unavailable), "");

    // A default value that was not evaluated is read from the definition.
    API_Property notEvaluated = single;
    notEvaluated.status = API_Property_NotEvaluated;
    notEvaluated.isDefault = true;
    notEvaluated.definition.defaultValue.basicValue.singleVariant.variant = Variant(API_PropertyStringValueType);
    notEvaluated.definition.defaultValue.basicValue.singleVariant.variant.uniStringValue = "default";
    EXPECT_EQ(PropertyValueToString(notEvaluated), "default");
    // The same status with isDefault off reads the property's own value again, so both conditions
    // are needed to reach the definition's default.
    notEvaluated.isDefault = false;
    EXPECT_EQ(PropertyValueToString(notEvaluated), "1,25");

    API_Property list = single;
    list.definition.collectionType = API_PropertyListCollectionType;
    list.value.listVariant.variants = {Variant(API_PropertyStringValueType), Variant(API_PropertyStringValueType)};
    list.value.listVariant.variants[0].uniStringValue = "x";
    list.value.listVariant.variants[1].uniStringValue = "y";
    EXPECT_EQ(PropertyValueToString(list), "x; y");

    API_Property choice = single;
    choice.definition.collectionType = API_PropertySingleChoiceEnumerationCollectionType;
    choice.definition.possibleEnumValues = {EnumValue(a, "first"), EnumValue(b, "second"), EnumValue(c, "third")};
    choice.value.singleVariant.variant = GuidVariant(b);
    EXPECT_EQ(PropertyValueToString(choice), "second");
    // A key that is missing from the possible values gives an empty text, not the guid.
    choice.value.singleVariant.variant = GuidVariant("BBBBBBBB-0000-0000-0000-000000000009");
    EXPECT_EQ(PropertyValueToString(choice), "");

    // Chosen values come in the definition's order.
    API_Property multiple = choice;
    multiple.definition.collectionType = API_PropertyMultipleChoiceEnumerationCollectionType;
    multiple.value.listVariant.variants = {GuidVariant(c), GuidVariant(a)};
    EXPECT_EQ(PropertyValueToString(multiple), "first; third");
    multiple.value.listVariant.variants.Clear();
    EXPECT_EQ(PropertyValueToString(multiple), "");
}

TEST_F(FormatStringsTest, UnitClasses)
{
    struct Case {
        const char* word;
        const char* unitClass;
    };
    const Case cases[] = {
        {"\u043c\u00b2", "S"},                    // м²
        {"\u041a\u0412.\u041c.", "S"},            // КВ.М. read in lower case
        {"\u043a\u0443\u0431.\u043c.", "V"},      // куб.м.
        {"\u043c\u00b3", "V"},                    // м³
        {"\u043f.\u043c.", "L"},                  // п.м.
        {"\u043d\u0435 \u0441\u043f\u0435\u0446\u0438\u0444\u0438\u0446\u0438\u0440\u043e\u0432\u0430\u0442\u044c "
         "\u043c\u00b2",
         ""},  // "не специфицировать" wins
        {"pcs", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetUnitClass(GetValueContext(), c.word), c.unitClass) << c.word;
}

TEST_F(FormatStringsTest, LanguageGivesLetterAndWords)
{
    // Only "RUS" exactly picks the Russian lists; both lists hold the same letters and words.
    struct Case {
        const char* language;
        Int32 offset;
    };
    for (const Case& c : {Case{"RUS", 0}, Case{"rus", 1000}, Case{"INT", 1000}}) {
        // Each round starts from a reset host and a fresh cache, so letters and words of the
        // previous language cannot satisfy this round's checks. The language is set after the
        // reset and before the resources are loaded.
        Host::Reset();
        PropertyCache::Instance() = PropertyCache();
        Host::SetApplicationLanguage(c.language);
        std::string error;
        // Stops the test at once, since the texts checked below come from these resources.
        ASSERT_TRUE(TestHost::LoadAddOnResources(&error)) << error;
        EXPECT_EQ(GetLanguageResourceOffset(), c.offset) << c.language;
        EXPECT_NE(Host::GetReportText().find(std::string("PropertyCache AppInfo.language is: ") + c.language),
                  std::string::npos)
            << c.language;
        const PropertyCache& cache = PropertyCache::Instance();
        EXPECT_EQ(cache.unitLetterMetre, "\u043c") << c.language;
        EXPECT_EQ(cache.unitLetterDeci, "\u0434") << c.language;
        EXPECT_EQ(cache.unitLetterCenti, "\u0441") << c.language;
        EXPECT_EQ(cache.materialKeyName, "@property:\u043d\u0430\u0438\u043c\u0435\u043d\u043e\u0432\u0430\u043d\u0438\u0435")
            << c.language;
        EXPECT_EQ(cache.materialKeyThickness, "@property:\u0442\u043e\u043b\u0449\u0438\u043d\u0430") << c.language;
        EXPECT_EQ(cache.unitNoSpecifyRu, "\u043d\u0435 \u0441\u043f\u0435\u0446\u0438\u0444\u0438\u0446\u0438\u0440\u043e\u0432\u0430\u0442\u044c")
            << c.language;
        // The words are held in lower case, which fits GetUnitClass reading its input in lower
        // case.
        EXPECT_EQ(cache.unitAreaRu, "\u043a\u0432.\u043c.") << c.language;
        EXPECT_EQ(cache.unitLengthRu, "\u043f.\u043c.") << c.language;
        EXPECT_EQ(cache.unitNoSpecifyEn, "do not specify") << c.language;
        EXPECT_EQ(cache.unitAreaEn, "square meters") << c.language;
        EXPECT_EQ(cache.unitLengthEn, "m") << c.language;
    }
}

TEST_F(FormatStringsTest, MissingStringListsLeaveLatinLettersWorking)
{
    Host::Reset();  // the add-on's resources are gone: the localised letters read empty
    // Replacing the cache as well drops the letters and formats it may already hold, so "2cm" is
    // parsed anew without localised letters.
    PropertyCache::Instance() = PropertyCache();
    const FormatString cm = Format("2cm");
    EXPECT_DOUBLE_EQ(cm.factor, 100.0);
    EXPECT_EQ(cm.decimals, 2);
    EXPECT_DOUBLE_EQ(Format("dm").factor, 10.0);
}

}  // namespace
