// Parameter dictionaries: which value wins when a key is already present, and which values get
// the element's GUID.
#include <gtest/gtest.h>

#include <string>

#include "AddOnTest.hpp"
#include "Host.hpp"
#include "ParamDict.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"

namespace {

// Fills parameter dictionaries through each kind of adder and reads the entries back by key to see
// which value won and which GUID it carries. Values come from Valued or from the typed adders,
// which build prefix, name and key themselves. A single ParamDict holds one set of keys, while
// ParamDictByElement holds one such dictionary per element GUID. Each test starts with empty
// dictionaries, but the steps inside a test build on earlier entries, so their order matters.
class ParamDictTest : public TestHost::AddOnTest {};

// The two GUIDs only have to differ from each other and from APINULLGuid, so that a stamped value,
// an untouched one and one owned by another element can be told apart.
const API_Guid ElementA = APIGuidFromString("60000000-0000-4000-8000-00000000000A");
const API_Guid ElementB = APIGuidFromString("60000000-0000-4000-8000-00000000000B");

// The default null GUID stands for a value that belongs to no element yet, the state in which an
// adder may stamp it. The value types stay at their defaults, so tests using this helper compare
// text and owner only.
ParamValue Valued(const char* key, const char* text, const API_Guid& element = APINULLGuid)
{
    ParamValue value;
    value.rawName = key;
    value.val.uniStringValue = text;
    value.isValid = true;
    value.fromGuid = element;
    return value;
}

TEST_F(ParamDictTest, TypedAddersKeepTheFirstValueUnlessUpdating)
{
    ParamDict dict;
    // The key is prefix plus name plus "}", in lower case, so "{@morph:" and "Width" give
    // "{@morph:width}" while the name field keeps its capitals.
    AddValueToParamDict(dict, ElementA, "{@morph:", "Width", 2.5);
    ASSERT_TRUE(dict.ContainsKey("{@morph:width}"));
    const ParamValue& first = dict.Get("{@morph:width}");
    EXPECT_EQ(first.name, "Width");
    EXPECT_EQ(first.fromType, ParamKind::Morph);
    EXPECT_TRUE(first.fromMorph);
    EXPECT_TRUE(first.isValid);
    // The element GUID argument is not stamped on the value.
    EXPECT_EQ(first.fromGuid, APINULLGuid);

    // "WIDTH" folds to the same key, so 9.0 is dropped and 2.5 stays.
    AddValueToParamDict(dict, ElementA, "{@morph:", "WIDTH", 9.0);
    EXPECT_DOUBLE_EQ(dict.Get("{@morph:width}").val.doubleValue, 2.5);

    // An update keeps what the rule asked of the existing entry.
    ParamValue& stored = dict.Get("{@morph:width}");
    // The reference points into the dictionary, so these writes change the stored entry. ElementB
    // differs from the ElementA passed to the update below, which would expose an overwritten
    // GUID.
    stored.fromGuid = ElementB;
    stored.toQRCode = true;
    stored.ruleNumber = 3;
    stored.hasRuleNumber = true;
    // The trailing true asks for an update. The entry turns from a real number into a string, so
    // the value type has to change along with the text.
    AddValueToParamDict(dict, ElementA, "{@morph:", "Width", GS::UniString("wide"), true);
    const ParamValue& updated = dict.Get("{@morph:width}");
    EXPECT_EQ(updated.val.uniStringValue, "wide");
    EXPECT_EQ(updated.val.type, API_PropertyStringValueType);
    EXPECT_EQ(updated.fromGuid, ElementB);
    EXPECT_TRUE(updated.toQRCode);
    EXPECT_EQ(updated.ruleNumber, 3);
    EXPECT_TRUE(updated.hasRuleNumber);

    // An update never adds.
    AddValueToParamDict(GetValueContext(), dict, ElementA, "{@mep:", "Length", true, true);
    // In the call above, the first true is the value and the second is the update flag. With no
    // "{@mep:length}" present, the size stays at the single morph entry.
    EXPECT_FALSE(dict.ContainsKey("{@mep:length}"));
    EXPECT_EQ(dict.GetSize(), 1u);
}

TEST_F(ParamDictTest, TypedAddersConvertByKind)
{
    ParamDict dict;
    AddValueToParamDict(GetValueContext(), dict, APINULLGuid, "{@mep:", "On", true);
    // List data given as text is also read as a number, so "12" yields intValue 12 and sets
    // isNumeric.
    AddValueToParamDict(dict, APINULLGuid, "{@listdata:", "Mark", GS::UniString("12"));
    // A length brings its own display format, here "1mm" with factor 1000, while rawDoubleValue
    // keeps 1.2345 unscaled and unrounded.
    AddLengthValueToParamDict(GetValueContext(), dict, APINULLGuid, "{@coord:", "X", 1.2345);

    const ParamValue& on = dict.Get("{@mep:on}");
    EXPECT_EQ(on.val.type, API_PropertyBooleanValueType);
    EXPECT_EQ(on.val.uniStringValue, "TRUE");
    EXPECT_TRUE(on.fromMEP);

    const ParamValue& mark = dict.Get("{@listdata:mark}");
    EXPECT_EQ(mark.val.intValue, 12);
    EXPECT_TRUE(mark.val.isNumeric);
    EXPECT_TRUE(mark.fromListData);

    const ParamValue& x = dict.Get("{@coord:x}");
    EXPECT_EQ(x.val.formatstring.formatText, "1mm");
    EXPECT_DOUBLE_EQ(x.val.formatstring.factor, 1000.0);
    EXPECT_DOUBLE_EQ(x.val.rawDoubleValue, 1.2345);
    EXPECT_EQ(x.fromType, ParamKind::Coord);
}

TEST_F(ParamDictTest, AddingToOneDictionaryStampsTheCallersValue)
{
    ParamDict dict;
    ParamValue value = Valued("{@gdl:a}", "1");
    // The value is taken by non-const reference, so the GUID shows up in the caller's object as
    // well as in the stored entry.
    AddParamValue2ParamDict(ElementA, value, dict);
    EXPECT_EQ(value.fromGuid, ElementA);
    EXPECT_EQ(dict.Get("{@gdl:a}").fromGuid, ElementA);

    // A present key changes nothing, not even the caller's value.
    ParamValue second = Valued("{@gdl:a}", "2");
    AddParamValue2ParamDict(ElementB, second, dict);
    EXPECT_EQ(second.fromGuid, APINULLGuid);
    EXPECT_EQ(dict.Get("{@gdl:a}").val.uniStringValue, "1");

    // A value that already belongs to an element keeps it.
    ParamValue owned = Valued("{@gdl:b}", "3", ElementB);
    AddParamValue2ParamDict(ElementA, owned, dict);
    EXPECT_EQ(dict.Get("{@gdl:b}").fromGuid, ElementB);
}

TEST_F(ParamDictTest, PutIntoElementReplacesButMergeDoesNot)
{
    ParamDictByElement byElement;
    AddParamValue2ParamDictByElement(ElementA, Valued("{@gdl:a}", "1"), byElement);
    AddParamValue2ParamDictByElement(ElementA, Valued("{@gdl:a}", "2"), byElement);
    // This overload has no element argument and picks the inner dictionary from the value's own
    // fromGuid, so the value must already carry its element.
    AddParamValue2ParamDictByElement(Valued("{@gdl:b}", "3", ElementB), byElement);
    EXPECT_EQ(byElement.Get(ElementA).Get("{@gdl:a}").val.uniStringValue, "2");
    // Putting a value under an element does not stamp it, unlike adding to a single dictionary.
    EXPECT_EQ(byElement.Get(ElementA).Get("{@gdl:a}").fromGuid, APINULLGuid);
    EXPECT_EQ(byElement.Get(ElementB).Get("{@gdl:b}").val.uniStringValue, "3");

    // The three entries cover the merge cases: "a" collides with a stored key, "c" is new and
    // unowned, "d" is new but owned by ElementB.
    ParamDict dict;
    dict.Add("{@gdl:a}", Valued("{@gdl:a}", "merged"));
    dict.Add("{@gdl:c}", Valued("{@gdl:c}", "new"));
    dict.Add("{@gdl:d}", Valued("{@gdl:d}", "owned", ElementB));
    AddParamDict2ParamDictByElement(ElementA, dict, byElement);
    const ParamDict& a = byElement.Get(ElementA);
    EXPECT_EQ(a.Get("{@gdl:a}").val.uniStringValue, "2");
    EXPECT_EQ(a.Get("{@gdl:c}").fromGuid, ElementA);
    EXPECT_EQ(a.Get("{@gdl:d}").fromGuid, ElementB);

    // A new element takes the dictionary as it is.
    const API_Guid elementC = APIGuidFromString("60000000-0000-4000-8000-00000000000C");
    // The same dictionary is used a second time. The null GUID found on "c" afterwards also shows
    // that the merge into ElementA stamped its own copy and not the source.
    AddParamDict2ParamDictByElement(elementC, dict, byElement);
    EXPECT_EQ(byElement.Get(elementC).Get("{@gdl:c}").fromGuid, APINULLGuid);
    EXPECT_EQ(byElement.Get(elementC).GetSize(), 3u);
}

TEST_F(ParamDictTest, EmptyPlaceholdersForReferences)
{
    ParamDict dict;
    // The suffix ".2m" is cut from the key but stays in the name, and is parsed into 2 decimals
    // and factor 1. The entry stays invalid because no value has been read yet.
    AddEmptyParamToParamDict(GetValueContext(), dict, "Property:Area.2m");
    ASSERT_TRUE(dict.ContainsKey("{@property:area}"));
    const ParamValue& area = dict.Get("{@property:area}");
    EXPECT_EQ(area.name, "property:area.2m");
    EXPECT_EQ(area.val.formatstring.decimals, 2);
    EXPECT_DOUBLE_EQ(area.val.formatstring.factor, 1.0);
    EXPECT_FALSE(area.val.formatstring.isEmpty);
    EXPECT_FALSE(area.isValid);
    EXPECT_TRUE(area.fromPropertyDefinition);
    EXPECT_EQ(area.fromType, ParamKind::Property);

    // Without a prefix the reference counts as gdl. The slice stays in the key, and its fields
    // 1_2_0_0_3 give row end 2 and mode 3.
    AddEmptyParamToParamDict(GetValueContext(), dict, "codes@arr_1_2_0_0_3");
    const ParamValue& codes = dict.Get("{@gdl:codes@arr_1_2_0_0_3}");
    EXPECT_TRUE(codes.isArray);
    EXPECT_EQ(codes.val.arrayRowEnd, 2);
    EXPECT_EQ(codes.val.arrayMode, 3);

    // An existing entry is never touched; an empty text adds nothing.
    dict.Get("{@property:area}").isValid = true;
    // Braces and the other suffix still lead to "{@property:area}". A rebuilt entry would show
    // isValid false and 3 decimals, so both checks would catch it.
    AddEmptyParamToParamDict(GetValueContext(), dict, "{Property:Area.3mm}");
    EXPECT_TRUE(dict.Get("{@property:area}").isValid);
    EXPECT_EQ(dict.Get("{@property:area}").val.formatstring.decimals, 2);
    AddEmptyParamToParamDict(GetValueContext(), dict, "");
    EXPECT_EQ(dict.GetSize(), 2u);
}

TEST_F(ParamDictTest, BaseKeyOfSubPartKeys)
{
    ParamDict dict;
    dict.Add("{@material:layer thickness}", ParamValue());
    const GS::UniString sub = GS::UniString(1, SubKeyMark);
    // The part from the mark up to the brace is left out of the lookup, so the key ending in mark
    // and "3" finds "{@material:layer thickness}".
    EXPECT_TRUE(ParamDictHasBaseKey(dict, "{@material:layer thickness" + sub + "3}"));
    EXPECT_FALSE(ParamDictHasBaseKey(dict, "{@material:area" + sub + "3}"));
    // The key itself is present, yet the answer is false: a key without the mark has no base key
    // to look for.
    EXPECT_FALSE(ParamDictHasBaseKey(dict, "{@material:layer thickness}"));
}

}  // namespace
