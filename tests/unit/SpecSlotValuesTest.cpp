// Slot values of a source element: plain keys, material layers by index and list-data rows.
#include <gtest/gtest.h>

#include <string>

#include "AddOnTest.hpp"
#include "Host.hpp"
#include "ParamConvert.hpp"
#include "ListData.hpp"
#include "spec/SpecRuleKeys.hpp"
#include "spec/SpecSlotValues.hpp"

namespace {

// Sets a single field, which is enough to tell elements apart. Guid(2) serves as an element that
// no context knows.
API_Guid Guid(UInt32 n)
{
    API_Guid guid;
    guid.time_low = n;
    return guid;
}

const API_Guid Elem = Guid(1);
// The whole string, number included, is the lookup key. It has to be identical in the request
// dictionary and in the table of composites.
const char* const LayersKey = "{@material:layers,20}";

ParamValue TextValue(const char* key, const char* text)
{
    ParamValue value = TestHost::Request(key);
    ConvertStringToParamValue(value, {}, text);
    return value;
}

// An element whose material request has the given layer texts.
Spec::ReadContext WithLayers(std::initializer_list<const char*> texts)
{
    // A layer is found through two tables under the same key: params holds the request and
    // composites the layers. The request's own text, "joined", differs from the layer texts, so a
    // test notices if it is returned in place of a layer. An empty list still registers a
    // composite, one with no layers.
    Spec::ReadContext context;
    ParamDict dict;
    dict.Add(LayersKey, TextValue(LayersKey, "joined"));
    context.params.Add(Elem, dict);
    ParamComposite composite;
    for (const char* text : texts) {
        ParamValueComposite layer;
        layer.text = text;
        composite.layers.Push(layer);
    }
    ParamCompositeTable table;
    table.Add(LayersKey, composite);
    context.composites.Add(Elem, table);
    return context;
}

// Reads index 1 behind a different first layer, so ignoring the index would show. A decimal comma
// is accepted: "2,75" becomes 2.75 with integer 2.
TEST(SpecSlotValuesTest, LayerTextsBecomeTextValuesWithTheirNumber)
{
    struct Case {
        const char* text;
        bool numeric;
        double real;
        Int32 integer;
        bool boolean;
    };
    // The boolean does not simply follow isNumeric: "0,000" is a number yet false, "brick" is no
    // number yet true, and the empty text is neither.
    const Case cases[] = {
        {"0,000", true, 0.0, 0, false},
        {"brick", false, 0.0, 0, true},
        {"2,75", true, 2.75, 2, true},
        {"", false, 0.0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Spec::ReadContext context = WithLayers({"first", c.text});
        ParamValue value;
        ASSERT_TRUE(Spec::GetParamValue(context, Elem, LayersKey, value, 1));
        EXPECT_TRUE(value.isValid);
        EXPECT_EQ(value.val.type, 3);
        EXPECT_EQ(value.val.uniStringValue, GS::UniString(c.text));
        EXPECT_EQ(value.val.isNumeric, c.numeric);
        EXPECT_DOUBLE_EQ(value.val.doubleValue, c.real);
        EXPECT_DOUBLE_EQ(value.val.rawDoubleValue, c.real);
        EXPECT_EQ(value.val.intValue, c.integer);
        EXPECT_EQ(value.val.boolValue, c.boolean);
    }
}

// Three layers have indices 0 to 2. Index 3 succeeds with an empty text, whereas a negative index,
// an unknown element, a missing table or a composite without layers is reported as not found.
TEST(SpecSlotValuesTest, LayerIndexBoundsAndMissingTables)
{
    const Spec::ReadContext context = WithLayers({"a", "b", "c"});
    ParamValue value;
    ASSERT_TRUE(Spec::GetParamValue(context, Elem, LayersKey, value, 3));
    EXPECT_TRUE(value.isValid);
    EXPECT_EQ(value.val.type, 3);
    EXPECT_TRUE(value.val.uniStringValue.IsEmpty());
    EXPECT_FALSE(value.val.boolValue || value.val.isNumeric);

    // The value is still valid from the call before, so this also shows that a failed read resets
    // it.
    EXPECT_FALSE(Spec::GetParamValue(context, Elem, LayersKey, value, -1));
    EXPECT_FALSE(value.isValid);
    EXPECT_FALSE(Spec::GetParamValue(context, Guid(2), LayersKey, value, 0));

    // Only the composites are removed from the copy. The request is still in params, which proves
    // that the request alone does not make a layer readable.
    Spec::ReadContext noTable = context;
    noTable.composites.Delete(Elem);
    EXPECT_FALSE(Spec::GetParamValue(noTable, Elem, LayersKey, value, 0));
    const Spec::ReadContext noLayers = WithLayers({});
    EXPECT_FALSE(Spec::GetParamValue(noLayers, Elem, LayersKey, value, 0));
}

TEST(SpecSlotValuesTest, PlainKeyIgnoresTheIndexAndUnreadKeysAreUnknown)
{
    Spec::ReadContext context;
    ParamDict dict;
    dict.Add("{@gdl:a}", TextValue("{@gdl:a}", "kept"));
    // Added as a bare request that nothing has filled in, unlike the text value above it. It
    // stands for a parameter that was asked for but never read.
    dict.Add("{@gdl:b@arr_1_3}", TestHost::Request("{@gdl:b@arr_1_3}"));
    context.params.Add(Elem, dict);

    for (const Int32 index : {0, 7, -1}) {
        ParamValue value;
        ASSERT_TRUE(Spec::GetParamValue(context, Elem, "{@gdl:a}", value, index));
        EXPECT_EQ(value.val.uniStringValue, "kept");
    }
    ParamValue value;
    EXPECT_FALSE(Spec::GetParamValue(context, Elem, "{@gdl:missing}", value, 0));
    EXPECT_FALSE(value.isValid);
    // An unread request comes back marked, so the caller can judge the array row.
    EXPECT_FALSE(Spec::GetParamValue(context, Elem, "{@gdl:b@arr_1_3}", value, 0));
    EXPECT_FALSE(value.isValid);
    EXPECT_TRUE(value.isArray);
    EXPECT_EQ(value.val.arrayRowStart, 1);
}

// This test needs the host's report and therefore the add-on fixture. It has a suite name of its
// own because the test framework does not allow TEST and TEST_F to share one.
class SpecSlotValuesReportTest : public TestHost::AddOnTest {};

TEST_F(SpecSlotValuesReportTest, FiftyLayersAreReportedAndStillRead)
{
    std::initializer_list<const char*> none = {};
    // The two counts lie on either side of the limit. Reaching 50 only adds a line to the report;
    // the layer is returned as before.
    for (const int count : {49, 50}) {
        Spec::ReadContext context = WithLayers(none);
        for (int i = 0; i < count; ++i) {
            ParamValueComposite layer;
            // Each layer's text is its own index, so reading index 4 has to give the number 4.
            layer.text = GS::UniString::Printf("%d", i);
            context.composites[Elem][LayersKey].layers.Push(layer);
        }
        Host::ClearReport();
        ParamValue value;
        ASSERT_TRUE(Spec::GetParamValue(context, Elem, LayersKey, value, 4));
        EXPECT_EQ(value.val.intValue, 4);
        const std::string report = Host::GetReportText();
        if (count < 50) {
            EXPECT_EQ(report.find("Max layers"), std::string::npos) << report;
        } else {
            EXPECT_NE(report.find("Spec err: Max layers over critical - 50"), std::string::npos) << report;
        }
    }
}

TEST(SpecSlotValuesTest, ListDataKeyWithoutExpandableRowsGivesTheEmptyText)
{
    const char* const key = "{@listdata:elem.qty}";
    Spec::ReadContext context;
    ParamDict dict;
    ParamValue request = TestHost::Request(key);
    // Marks the request as read by hand. The empty result at index 0 then comes from the missing
    // list data and not from an unread key.
    request.isValid = true;
    dict.Add(key, request);
    context.params.Add(Elem, dict);

    ParamValue value;
    // For list-data keys a negative index, an unknown element and an unregistered key all fail,
    // whereas a known key without a row succeeds with an empty text.
    EXPECT_FALSE(Spec::GetParamValue(context, Elem, key, value, -1));
    EXPECT_FALSE(Spec::GetParamValue(context, Guid(2), key, value, 0));
    EXPECT_FALSE(Spec::GetParamValue(context, Elem, "{@listdata:elem.other}", value, 0));
    // No list data was read for the element, so its row cannot expand.
    ASSERT_TRUE(Spec::GetParamValue(context, Elem, key, value, 0));
    EXPECT_TRUE(value.isValid);
    EXPECT_EQ(value.val.type, 3);
    EXPECT_TRUE(value.val.uniStringValue.IsEmpty());
}

}  // namespace

namespace {

// A plain list-data key takes its field from the row at the index; a formula over it is
// evaluated with the row's value in place.
TEST(SpecSlotValuesTest, ListDataKeysExpandTheRowAtTheIndex)
{
    const char* const plainKey = "{@listdata:elem.qty}";
    const char* const formulaKey = "{@formula:<%@listdata:elem.qty%*2>}";
    Spec::ReadContext context;
    ListData::LibElement element;
    ListData_Read(element, "A;10;1;v3%%;A500;;12;1000;4;0;;0", "kg", 3.0);
    // The row keys are derived from the element's parsed rows, so this has to come after
    // ListData_Read.
    element.rowKeys = ListData_ListRowKeys(element);
    context.listData.Add(Elem, element);
    // The requests as a rule registers them.
    SpecKeySet keys;
    // Both keys go through the rule's own expansion instead of being built by hand, because the
    // formula has to arrive in the form the evaluation expects.
    keys.Add(plainKey, true);
    keys.Add(formulaKey, true);
    ParamDict dict;
    SpecRule_ExpandReadParams(keys, dict);
    context.params.Add(Elem, dict);

    ParamValue value;
    ASSERT_TRUE(Spec::GetParamValue(context, Elem, plainKey, value, 0));
    EXPECT_DOUBLE_EQ(value.val.doubleValue, 4.0);
    // The row gives 4 for the quantity; the formula puts that value in place of the inner key and
    // doubles it to 8.
    ASSERT_TRUE(Spec::GetParamValue(context, Elem, formulaKey, value, 0));
    EXPECT_DOUBLE_EQ(value.val.doubleValue, 8.0) << value.val.uniStringValue.ToUtf8();
    // Past the last row: the empty text value.
    ASSERT_TRUE(Spec::GetParamValue(context, Elem, plainKey, value, 1));
    EXPECT_TRUE(value.val.uniStringValue.IsEmpty());
}

}  // namespace
