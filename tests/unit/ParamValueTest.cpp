// Equality and sums of values.
#include <gtest/gtest.h>

#include <string>

#include "ParamValue.hpp"

namespace {

// The typed builders start here and then fill in only the fields their own type needs. The type
// goes into both the value and its data, so the two agree. Other fields keep their defaults, and
// some cases below count on that: a Real, for example, carries intValue 0 and no text.
ParamValue Valid(ParamValueType type)
{
    ParamValue v;
    v.isValid = true;
    v.type = type;
    v.val.type = type;
    return v;
}

ParamValue Int(Int32 i)
{
    ParamValue v = Valid(API_PropertyIntegerValueType);
    v.val.intValue = i;
    // The number is stored as a double too, because a real on the right makes the comparison read
    // doubleValue on the left. Without this, Int(2) would not equal Real(2.0).
    v.val.doubleValue = i;
    return v;
}

// The rounded number goes into doubleValue. The raw one replaces it in a comparison only when
// hasRaw is set, useRounded is off and raw is not practically 0.
ParamValue Real(double rounded, double raw = 0.0, bool hasRaw = false, bool useRounded = false)
{
    ParamValue v = Valid(API_PropertyRealValueType);
    v.val.doubleValue = rounded;
    v.val.rawDoubleValue = raw;
    v.val.hasRawDouble = hasRaw;
    v.val.formatstring.useRounded = useRounded;
    return v;
}

ParamValue Text(const char* text)
{
    ParamValue v = Valid(API_PropertyStringValueType);
    v.val.uniStringValue = text;
    return v;
}

// A text that reads as a number, shown with decimals in a unit of factor.
ParamValue NumericText(const char* text, double number, Int32 decimals, double factor)
{
    // Built on Text, so the type stays string. The number, decimals and factor matter when this
    // value stands left of a real.
    ParamValue v = Text(text);
    v.val.isNumeric = true;
    v.val.doubleValue = number;
    v.val.formatstring.decimals = decimals;
    v.val.formatstring.factor = factor;
    return v;
}

ParamValue Bool(bool b)
{
    ParamValue v = Valid(API_PropertyBooleanValueType);
    v.val.boolValue = b;
    return v;
}

ParamValue Guid(const char* text)
{
    ParamValue v = Valid(API_PropertyGuidValueType);
    v.val.guidValue = APIGuidFromString(text);
    return v;
}

// Takes its argument by value, so the type and number stay as they were and the flag alone can
// decide the comparison.
ParamValue Invalid(ParamValue v)
{
    v.isValid = false;
    return v;
}

TEST(ParamValueTest, DefaultsAreInvalidAndUnformatted)
{
    const ParamValue v;
    EXPECT_FALSE(v.isValid);
    EXPECT_EQ(v.val.formatstring.decimals, 3);
    EXPECT_EQ(v.val.formatstring.factor, 1.0);
    EXPECT_TRUE(v.val.formatstring.trimZeros);
    EXPECT_TRUE(v.val.formatstring.isEmpty);
    EXPECT_EQ(v.val.formatstring.delimiter, ",");
    EXPECT_EQ(v.fromGuid, APINULLGuid);
    // Two values with identical fields are still unequal while they are invalid, so == cannot be
    // used to test for a default value.
    EXPECT_FALSE(v == ParamValue());
    EXPECT_TRUE(v != ParamValue());
    EXPECT_EQ(ParamValueComposite().minThickness, -1.0);
    EXPECT_EQ(ParamValueComposite().factor, 1.0);
}

TEST(ParamValueTest, EqualityFollowsTheRightHandType)
{
    // The two differ in the last digit only, so a comparison that stopped early would take them
    // for equal.
    const char* const g1 = "11111111-2222-3333-4444-555555555555";
    const char* const g2 = "11111111-2222-3333-4444-555555555556";
    struct Case {
        const char* what;
        ParamValue a;
        ParamValue b;
        bool equal;
    };
    // The right side's type picks the field that is compared. Real(2.9) equals Int(0) because only
    // intValue is read, and it is 0 on both sides. Numeric text is rounded in its display unit:
    // 1.23456 times 1000 is 1234.56, one decimal gives 1234.6, and dividing back gives 1.2346.
    // That matches Real(1.2346) but not Real(1.23456), so the tolerance must stay below 0.00004.
    const Case cases[] = {
        {"integers", Int(2), Int(2), true},
        {"different integers", Int(2), Int(3), false},
        {"invalid left", Invalid(Int(2)), Int(2), false},
        {"invalid right", Int(2), Invalid(Int(2)), false},
        {"reals within tolerance", Real(2.0), Real(2.0000000001), true},
        {"reals apart", Real(2.0), Real(2.001), false},
        {"unrounded number counts", Real(2.0, 2.004, true), Real(2.0), false},
        {"rounded number with r", Real(2.0, 2.004, true, true), Real(2.0), true},
        {"raw number not set", Real(2.0, 2.004, false), Real(2.0), true},
        {"raw number nearly 0 is ignored", Real(5.0, 1e-13, true), Real(5.0), true},
        {"integer against real uses the real branch", Int(2), Real(2.0), true},
        {"integer without number fields", [] { ParamValue v = Int(2); v.val.doubleValue = 0; return v; }(),
         Real(2.0), false},
        {"real against integer compares intValue", Real(2.9), Int(0), true},
        {"numeric text rounded at its format", NumericText("2.0004", 2.0004, 3, 1.0), Real(2.0), true},
        {"numeric text rounded in its unit", NumericText("1234,6", 1.23456, 1, 1000.0), Real(1.2346), true},
        {"numeric text in its unit, finer right side", NumericText("1234,6", 1.23456, 1, 1000.0), Real(1.23456),
         false},
        {"right side is never rounded", Real(2.0), NumericText("2.0004", 2.0004, 3, 1.0), false},
        {"texts", Text("Abc"), Text("Abc"), true},
        {"texts are case-sensitive", Text("Abc"), Text("abc"), false},
        {"real left against text right compares texts", Real(2.0), Text(""), true},
        {"booleans", Bool(true), Bool(true), true},
        {"different booleans", Bool(true), Bool(false), false},
        {"GUIDs", Guid(g1), Guid(g1), true},
        {"different GUIDs", Guid(g1), Guid(g2), false},
        {"undefined type", Valid(0), Valid(0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        // The inequality must be the exact opposite in each case, also for invalid values and the
        // undefined type.
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
    }
}

TEST(ParamValueTest, SumAddsNumbersAndJoinsTexts)
{
    ParamValueData a;
    a.type = API_PropertyRealValueType;
    a.uniStringValue = "1,5";
    a.doubleValue = 1.5;
    a.rawDoubleValue = 1.49;
    a.hasRawDouble = true;
    a.intValue = 1;
    a.formatstring.decimals = 1;
    a.arrayMode = 2;
    // Differs from a in type and keeps the default 3 decimals, so the sum shows which side its
    // type and format come from: the left one.
    ParamValueData b;
    b.type = API_PropertyStringValueType;
    b.uniStringValue = "2";
    b.doubleValue = 2.0;
    b.intValue = 2;

    const ParamValueData sum = SumParamValueData(a, b);
    EXPECT_EQ(sum.uniStringValue, "1,5;2");
    EXPECT_DOUBLE_EQ(sum.doubleValue, 3.5);
    EXPECT_DOUBLE_EQ(sum.rawDoubleValue, 3.49);  // b contributes its rounded number
    EXPECT_FALSE(sum.hasRawDouble);
    EXPECT_EQ(sum.intValue, 3);
    EXPECT_EQ(sum.type, API_PropertyRealValueType);
    EXPECT_EQ(sum.formatstring.decimals, 1);
    EXPECT_EQ(sum.arrayMode, 2);

    // With raw numbers on both sides the sum keeps its raw flag, and 1.49 + 2.01 gives 3.5. One
    // side without the flag is enough to clear it.
    b.hasRawDouble = true;
    b.rawDoubleValue = 2.01;
    const ParamValueData both = SumParamValueData(a, b);
    EXPECT_TRUE(both.hasRawDouble);
    EXPECT_DOUBLE_EQ(both.rawDoubleValue, 3.5);
}

}  // namespace
