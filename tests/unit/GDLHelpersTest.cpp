// Writing table values into the GDL parameters of a memo.
#include <gtest/gtest.h>

#include <string>

#include "API/ElementMemo.hpp"
#include "GDLHelpers.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "TestHost.hpp"

namespace {

using ParamTable = GS::HashTable<GS::UniString, GDLHelpers::Param>;

// Tests WriteGdlParamsToMemo, which moves table values keyed "{@gdl:name}" into the like-named
// parameters of an element memo. SetUp loads a fixture project and keeps two copies of one
// object's memo: one for the call to change, one to compare with. The call changes both of its
// arguments, since a key that meets a parameter leaves the table even if its value is not written.
// The tests therefore look at the result, the table and the memo together.
class GDLHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host::Reset();
        std::string error;
        ASSERT_TRUE(Host::LoadProjectFile(TestHost::FixturePath("memo_gdl.json"), &error)) << error;
        memo = MemoOf("OBJ-1");
        // Taken before any write, so comparing with it later shows whether a parameter was
        // touched.
        original = memo;
    }
    void TearDown() override { Host::Reset(); }

    static API_ElementMemo MemoOf(const char* id)
    {
        API_Guid guid;
        // EXPECT rather than ASSERT: the fatal form returns without a value, which a function
        // returning a memo cannot do.
        EXPECT_TRUE(Host::FindElement(id, &guid));
        API_ElementMemo m;
        EXPECT_EQ(ACAPI_Element_GetMemo(guid, &m, APIMemoMask_AddPars), NoError);
        return m;
    }
    // Finds a parameter by its exact name, where table keys are lower-case. The reference points
    // into m.params, so it holds only while that array is neither resized nor replaced.
    static API_AddParType& Param(API_ElementMemo& m, const char* name)
    {
        for (API_AddParType& p : m.params)
            if (p.name == name) return p;
        ADD_FAILURE() << "no parameter " << name;
        // ADD_FAILURE does not leave the function, so some reference must still be returned. This
        // needs a memo with at least one parameter.
        return m.params[0];
    }
    static GDLHelpers::Param Array(Int32 dim1, Int32 dim2, GS::Array<double> numbers)
    {
        GDLHelpers::Param p;
        p.dim1 = dim1;
        p.dim2 = dim2;
        p.numbers = numbers;
        return p;
    }

    API_ElementMemo memo;
    API_ElementMemo original;
};

TEST_F(GDLHelpersTest, ArrayTakesTheTableShapeWhenThereAreEnoughNumbers)
{
    ParamTable table;
    table.Add("{@gdl:matrix}", Array(3, 2, {10, 20, 30, 40, 50, 60}));
    EXPECT_TRUE(WriteGdlParamsToMemo(memo, table));
    EXPECT_TRUE(table.IsEmpty());
    const API_AddParType& matrix = Param(memo, "Matrix");
    EXPECT_EQ(matrix.dim1, 3);
    EXPECT_EQ(matrix.dim2, 2);
    EXPECT_EQ(matrix.value.realArray, (GS::Array<double>{10, 20, 30, 40, 50, 60}));

    // Numbers beyond the shape are not taken.
    table.Add("{@gdl:matrix}", Array(1, 2, {7, 8, 9}));
    // A shape of 1 x 2 takes 7 and 8 and drops 9; the earlier six numbers are replaced, not
    // overwritten in part.
    EXPECT_TRUE(WriteGdlParamsToMemo(memo, table));
    EXPECT_EQ(Param(memo, "Matrix").value.realArray, (GS::Array<double>{7, 8}));
}

TEST_F(GDLHelpersTest, ArrayShortOfNumbersStaysAsItWas)
{
    ParamTable table;
    // A shape of 3 x 2 needs six numbers and gets five.
    table.Add("{@gdl:matrix}", Array(3, 2, {10, 20, 30, 40, 50}));
    EXPECT_TRUE(WriteGdlParamsToMemo(memo, table));
    EXPECT_TRUE(table.IsEmpty());  // met, so dropped all the same
    // Compares the whole parameter, so the old dimensions must survive along with the old numbers.
    EXPECT_EQ(Param(memo, "Matrix"), Param(original, "Matrix"));
}

TEST_F(GDLHelpersTest, SimpleParametersTakeTheNumberOrTheText)
{
    ParamTable table;
    GDLHelpers::Param number;
    number.number = 1.25;
    number.text = "ignored";
    table.Add("{@gdl:a}", number);
    table.Add("{@gdl:visible}", GDLHelpers::Param());
    GDLHelpers::Param text;
    // 300 two-byte letters: the limit of 255 counts characters, not bytes.
    text.text = GS::UniString(300, u'я');
    text.number = 5;
    table.Add("{@gdl:label}", text);

    EXPECT_TRUE(WriteGdlParamsToMemo(memo, table));
    EXPECT_EQ(Param(memo, "A").value.real, 1.25);
    EXPECT_EQ(Param(memo, "Visible").value.real, 0.0);
    EXPECT_EQ(Param(memo, "Label").value.uStr, GS::UniString(255, u'я'));
    EXPECT_EQ(Param(memo, "Label").value.real, 0.0);
}

TEST_F(GDLHelpersTest, SomeTypesAreNeverWritten)
{
    const char* const names[] = {"gs_light", "LightArr", "sep", "Head", "Labels", "Dict"};
    for (const char* name : names) {
        ParamTable table;
        // Fills the array, number, text and text list together, so whichever form a type might
        // take, a write would show.
        GDLHelpers::Param value = Array(1, 2, {5, 6});
        value.number = 9;
        value.text = "new";
        value.texts = {"x", "y"};
        table.Add("{@gdl:" + GS::UniString(name).ToLowerCase() + "}", value);
        EXPECT_TRUE(WriteGdlParamsToMemo(memo, table)) << name;
        EXPECT_TRUE(table.IsEmpty()) << name;
        EXPECT_EQ(Param(memo, name), Param(original, name)) << name;
    }
}

TEST_F(GDLHelpersTest, KeysWithoutParameterStayInTheTable)
{
    ParamTable table;
    GDLHelpers::Param value;
    value.number = 2;
    table.Add("{@gdl:pen}", value);
    table.Add("{@gdl:missing}", value);
    table.Add("{@gdl:Pen}", value);  // keys are lower-case; this one names nothing
    EXPECT_FALSE(WriteGdlParamsToMemo(memo, table));
    EXPECT_EQ(table.GetKeys(), (GS::Array<GS::UniString>{"{@gdl:missing}", "{@gdl:Pen}"}));
    EXPECT_EQ(Param(memo, "Pen").value.real, 2.0);
}

TEST_F(GDLHelpersTest, MemoWithoutParametersWritesNothing)
{
    API_ElementMemo empty = MemoOf("SL-1");
    ParamTable table;
    table.Add("{@gdl:a}", GDLHelpers::Param());
    EXPECT_FALSE(WriteGdlParamsToMemo(empty, table));
    // The call returns false and the unmatched key is still there.
    EXPECT_EQ(table.GetSize(), 1u);
}

}  // namespace
