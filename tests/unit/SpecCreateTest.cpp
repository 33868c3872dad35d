// Creating specification elements from rows: layout, parameters, grouping, parameter scripts
// and failures; removing obsolete ones; the values written into a row's element.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "API/Undo.hpp"
#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostLibraryParts.hpp"
#include "spec/SpecCreate.hpp"
#include "spec/SpecRunResult.hpp"

namespace {

using TestHost::AddOnTest;

// Runs the creation and removal of specification elements against a test project and checks
// positions, counters, groups, parameters and the report. Row and Table build the input, and the
// fixture's Create wraps the call in an undoable command. The new elements are then found through
// writeSet, which also holds the values still to be written. Failures are injected by the name of
// a host call, and the tests tell primary errors, which change the return, from recovery errors,
// which leave it alone.
std::string Str(const GS::UniString& text) { return text.ToUtf8(); }

const char* const NameKey = "{@property:spec/spec name}";

ParamValue TextValue(const GS::UniString& text)
{
    ParamValue value;
    // The value has a type in two places, and both are set so that they agree.
    value.val.type = value.type = API_PropertyStringValueType;
    value.val.uniStringValue = text;
    value.isValid = true;
    return value;
}

ParamValue IntValue(Int32 number)
{
    ParamValue value;
    value.val.type = value.type = API_PropertyIntegerValueType;
    value.val.intValue = number;
    // The number is stored as integer and as double, so it reads the same through either field.
    value.val.doubleValue = number;
    value.isValid = true;
    return value;
}

Spec::Element Row(const char* favorite, const GS::UniString& text, Int32 number)
{
    Spec::Element row;
    row.favorite_name = favorite;
    row.out.Push({"{@gdl:txt}", TextValue(text), false});
    // n is marked as a sum and txt as plain output.
    row.out.Push({"{@gdl:n}", IntValue(number), true});
    return row;
}

SpecRowTable Table(const char* favorite, int rows)
{
    SpecRowTable table;
    // Key, text and number all come from the index, so a created element can be traced to its row:
    // row 11 carries "t11" and 11.
    for (int i = 0; i < rows; ++i)
        table.Add(GS::UniString::Printf("%s-%d", favorite, i), Row(favorite, GS::UniString::Printf("t%d", i), i));
    return table;
}

class SpecCreateTest : public AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("spec_create.json");
        // The cache is filled after the project is loaded, because the name property looked up
        // below comes from that project.
        UpdatePropertyCache();
        Host::ClearReport();
        // These are the keys that may be written. A row value whose key is missing here is
        // dropped, as CollectsRowWrites shows.
        writeDict = TestHost::Dict({"{@gdl:txt}", "{@gdl:n}"});
        ParamValue name;
        ASSERT_TRUE(PropertyCache::Instance().GetParamValue(NameKey, name));
        writeDict.Add(NameKey, name);
    }

    GSErrCode Create(const GS::Array<SpecRowTable>& tables, double x, double y, SpecRunResult* result = nullptr,
                     GS::Array<UInt32>* counts = nullptr)
    {
        GSErrCode err = NoError;
        // The command reports success whatever Create returned, and the real code is kept in err.
        // A failing run can so be examined together with the elements it did make.
        EXPECT_EQ(ACAPI_CallUndoableCommand("Update spec elements",
                                            [&]() -> GSErrCode {
                                                err = SpecElements_Create(tables, writeDict, writeSet, x, y, result,
                                                                          counts);
                                                return NoError;
                                            }),
                  NoError);
        return err;
    }

    // The created elements in creation order.
    GS::Array<API_Guid> Created() const { return writeSet.GetKeys(); }

    static API_Coord Position(const API_Guid& guid)
    {
        API_Element element;
        element.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError);
        return element.object.pos;
    }

    // The returned pointer points into the caller's memo, so the memo has to outlive it. The tests
    // use a separate memo for each lookup. Null means that the object has no parameter of that
    // name.
    static const API_AddParType* Param(const API_Guid& guid, const char* name, API_ElementMemo& memo)
    {
        EXPECT_EQ(ACAPI_Element_GetMemo(guid, &memo), NoError);
        for (const API_AddParType& param : memo.params)
            if (param.name == name) return &param;
        return nullptr;
    }

    ParamDict writeDict;
    ParamDictByElement writeSet;
};

void ExpectPositions(const GS::Array<API_Guid>& created, const std::vector<std::pair<double, double>>& expected)
{
    // The sizes must match before the loop indexes both lists. A failed ASSERT leaves just this
    // helper, and the calling test goes on.
    ASSERT_EQ(created.GetSize(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        API_Element element;
        element.header.guid = created[static_cast<UIndex>(i)];
        ASSERT_EQ(ACAPI_Element_Get(&element), NoError);
        EXPECT_NEAR(element.object.pos.x, expected[i].first, 1e-9) << "element " << i + 1;
        EXPECT_NEAR(element.object.pos.y, expected[i].second, 1e-9) << "element " << i + 1;
    }
}

TEST_F(SpecCreateTest, LaysOutTwelveRowsInAGridOfTen)
{
    SpecRunResult result;
    GS::Array<UInt32> counts;
    EXPECT_EQ(Create({Table("", 12)}, 10.0, 20.0, &result, &counts), NoError);
    EXPECT_EQ(counts, (GS::Array<UInt32>{12}));
    std::vector<std::pair<double, double>> expected;
    // Columns are 2.0 apart. After ten elements x returns to 10.0 and y grows by 0.5, so the
    // eleventh sits at (10.0, 20.5) and the twelfth at (12.0, 20.5).
    for (int i = 0; i < 10; ++i) expected.push_back({10.0 + 2.0 * i, 20.0});
    expected.push_back({10.0, 20.5});
    expected.push_back({12.0, 20.5});
    ExpectPositions(Created(), expected);

    EXPECT_EQ(result.create.attempted, 12);
    EXPECT_EQ(result.create.succeeded, 12);
    // One group is made for the whole table, not one per element or per line of the grid.
    EXPECT_EQ(result.grouping.succeeded, 1);
    EXPECT_EQ(result.gdl.succeeded, 12);
    // The parameter script runs once for each created element.
    EXPECT_EQ(Host::GetParameterScriptRuns().size(), 12u);
    ASSERT_EQ(Host::GetProject().groups.GetSize(), 1u);
    EXPECT_EQ(Host::GetProject().groups[0].elements.GetSize(), 12u);
    // The place element's hidden layer was shown, and its classification given.
    EXPECT_FALSE(Host::Model::FindLayerByName(Host::GetProject(), "Spec")->hidden);
    // Index 11 is the last element, so the checks below also show that the second line of the grid
    // was completed.
    const Host::Model::Element* made = Host::Model::FindElement(Host::GetProject(), Created()[11]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->classification.GetSize(), 1u);
    EXPECT_EQ(made->story, 1);  // the story shown, not the place element's

    API_ElementMemo memo;
    const API_AddParType* txt = Param(Created()[11], "txt", memo);
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(Str(txt->value.uStr), "t11");
    API_ElementMemo memo2;
    const API_AddParType* n = Param(Created()[11], "n", memo2);
    ASSERT_NE(n, nullptr);
    // The row holds an integer, but the object parameter is read back as a real number.
    EXPECT_EQ(n->value.real, 11.0);
    // GDL values set on creation leave the write set.
    EXPECT_TRUE(writeSet.Get(Created()[0]).IsEmpty());
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(SpecCreateTest, ColumnRulesLeaveTwoEmptyRowsBetweenThem)
{
    SpecRunResult result;
    EXPECT_EQ(Create({Table("Column", 2), Table("Column", 1)}, 1.0, 2.0, &result), NoError);
    // Rows in a column are 0.4 apart. The first rule ends at 2.4, so its next row would be 2.8;
    // two empty rows add 0.8 and the second rule starts at 3.6.
    ExpectPositions(Created(), {{1.0, 2.0}, {1.0, 2.4}, {1.0, 3.6}});
    // The one element of the second rule is not grouped.
    EXPECT_EQ(result.grouping.attempted, 1);
    EXPECT_EQ(Host::GetProject().groups.GetSize(), 1u);
}

TEST(SpecPlaceRowStep, StepsFromTheObjectsParameters)
{
    struct P {
        const char* name;
        double value;
    };
    // x and y are the steps expected after the call, and column is its return value: true when the
    // elements go below one another.
    struct Case {
        const char* label;
        std::vector<P> params;
        double x;
        double y;
        bool column;
    };
    // With show_type 1 the column width is ignored, with 3 the row height stays 0. Names match in
    // any case, the order of parameters does not matter, and of two parameters called A the first
    // counts. The width parameter wins over A, while B still gives the y step if no row height
    // exists.
    const Case cases[] = {
        {"show_type 1", {{"show_type", 1}, {"quillmark_spec_hrow", 0.3}, {"quillmark_spec_bcol", 2}}, 0, 0.3, true},
        {"show_type 2", {{"quillmark_spec_bcol", 2}, {"quillmark_spec_hrow", 0.5}, {"show_type", 2}}, 2, 0.5, false},
        {"show_type 3", {{"show_type", 3}, {"quillmark_spec_bcol", 1.5}}, 1.5, 0, false},
        {"other show_type with row height", {{"show_type", 5}, {"quillmark_spec_hrow", 0.5}}, 0, 0.5, true},
        {"row height only", {{"QuillMark_Spec_HRow", 0.4}}, 0, 0.4, true},
        {"A and B", {{"A", 1.5}, {"B", 0.7}, {"A", 9}}, 1.5, 0.7, false},
        {"column width without row height", {{"quillmark_spec_bcol", 3}, {"A", 9}, {"B", 0.6}}, 3, 0.6, false},
        {"nothing known keeps the steps", {{"other", 1}}, 7, 8, false},
        {"no parameters", {}, 7, 8, false},
    };
    for (const Case& c : cases) {
        API_Element element;
        API_ElementMemo memo;
        for (const P& p : c.params) {
            API_AddParType param;
            param.name = p.name;
            param.value.real = p.value;
            memo.params.Push(param);
        }
        // The start values differ from the steps in the table, so a step that was kept can be told
        // from one that was set to 0.
        double x = 7;
        double y = 8;
        EXPECT_EQ(SpecPlace_RowStep(element, memo, x, y), c.column) << c.label;
        EXPECT_DOUBLE_EQ(x, c.x) << c.label;
        EXPECT_DOUBLE_EQ(y, c.y) << c.label;
    }
}

TEST_F(SpecCreateTest, GroupingFallsBackToToolCommand)
{
    struct Case {
        std::vector<const char*> failing;
        Int32 succeeded;
        Int32 failed;
        size_t groups;
    };
    // The first case uses the direct call, the second has to fall back to the tool command, and in
    // the third both fail and no group is made.
    const Case cases[] = {
        {{}, 1, 0, 1},
        {{"ACAPI_ElementGroup_Create"}, 1, 0, 1},
        {{"ACAPI_ElementGroup_Create", "ACAPI_Element_Tool/GRUP"}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // The project is reset and loaded again so that groups from one case do not count in the
        // next. writeSet belongs to the fixture and has to be cleared separately.
        Host::Reset();
        Load("spec_create.json");
        writeSet.Clear();
        for (const char* call : c.failing) Host::FailHostCall(call, APIERR_GENERAL);
        SpecRunResult result;
        EXPECT_EQ(Create({Table("", 2)}, 0, 0, &result), NoError);
        // The direct call and its fallback count as one attempt.
        EXPECT_EQ(result.grouping.attempted, 1);
        EXPECT_EQ(result.grouping.succeeded, c.succeeded);
        EXPECT_EQ(result.grouping.failed, c.failed);
        // A missing group is a recovery error: the elements exist, and Create still returns
        // NoError.
        EXPECT_EQ(result.hasRecoveryError, c.failed != 0);
        EXPECT_FALSE(result.hasPrimaryError);
        EXPECT_EQ(Host::GetProject().groups.GetSize(), c.groups);
        // The report names the failure when the fallback has failed too. A successful fallback
        // leaves no error line.
        EXPECT_EQ(Host::GetReportText().find("!! ERROR !!Spec: ACAPI_ElementGroup_Create") != std::string::npos,
                  c.failed != 0);
    }
}

TEST_F(SpecCreateTest, FailedParameterScriptIsARecoveryError)
{
    // The element is already made when its script fails, so it is kept and the failure goes to the
    // gdl counter and the recovery flag.
    Host::FailHostCall("ACAPI_LibraryManagement_RunGDLParScript", APIERR_GENERAL);
    SpecRunResult result;
    EXPECT_EQ(Create({Table("", 1)}, 0, 0, &result), NoError);
    EXPECT_EQ(result.gdl.attempted, 1);
    EXPECT_EQ(result.gdl.failed, 1);
    EXPECT_TRUE(result.hasRecoveryError);
    EXPECT_NE(Host::GetReportText().find("!! ERROR !!Spec: APIAny_RunGDLParScriptID"), std::string::npos);
}

TEST_F(SpecCreateTest, CutsLongTextsAndDumpsWhatWasWritten)
{
    SpecRowTable table;
    // 300 characters are more than the parameter takes. The first 255 are written.
    Spec::Element row = Row("", GS::UniString(std::string(300, 'x').c_str()), 7);
    // These two fields belong together: the rule's name is written to the property named by the
    // key.
    row.name_paramrawname = NameKey;
    row.rule_name_value = "Spec/Rule A";
    row.out.Push({"{@gdl:cells}", TextValue("array"), false});
    table.Add("r", row);
    SpecRunResult result;
    // Has to be set before the run, since the parameter dump is collected while the elements are
    // created.
    result.includeParameters = true;
    EXPECT_EQ(Create({table}, 0, 0, &result), NoError);
    ASSERT_EQ(Created().GetSize(), 1u);
    const API_Guid guid = Created()[0];

    API_ElementMemo memo;
    const API_AddParType* txt = Param(guid, "txt", memo);
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(Str(txt->value.uStr), std::string(255, 'x'));

    ASSERT_EQ(result.created.GetSize(), 1u);
    const Spec::SpecElementDump& dump = result.created[0];
    EXPECT_EQ(dump.guid, guid);
    // The dump shows the shortened text that was written, not the 300 characters of the row.
    EXPECT_EQ(Str(dump.gdlParameter.Get("{@gdl:txt}")), std::string(255, 'x'));
    EXPECT_EQ(Str(dump.gdlParameter.Get("{@gdl:n}")), "7");
    EXPECT_EQ(Str(dump.property.Get(NameKey)), "Spec/Rule A");
    // The dump keeps GDL parameters and properties apart, and a key appears on its own side.
    EXPECT_FALSE(dump.property.ContainsKey("{@gdl:txt}"));
    // The array parameter is not set on creation; its value stays queued, as does the property.
    const ParamDict& queued = writeSet.Get(guid);
    // Creation sets plain GDL values directly, but a property has to wait for a later write, so it
    // remains in the write set.
    EXPECT_TRUE(queued.ContainsKey(NameKey));
    EXPECT_FALSE(queued.ContainsKey("{@gdl:cells}"));  // not in the write dictionary
    EXPECT_FALSE(queued.ContainsKey("{@gdl:txt}"));
}

TEST_F(SpecCreateTest, RowWithoutPlaceElementFailsAndOthersAreCreated)
{
    // The Column rows are created despite this failure, so row b in the middle is the one that
    // breaks.
    Host::FailHostCall("ACAPI_Element_GetDefaults", APIERR_BADPARS);
    SpecRowTable table;
    table.Add("a", Row("Column", "a", 1));
    table.Add("b", Row("Missing", "b", 2));
    table.Add("c", Row("Column", "c", 3));
    SpecRunResult result;
    // Starts with a wrong entry to show that the list is replaced and not appended to.
    GS::Array<UInt32> counts = {99};
    // The caller gets a general error, not the APIERR_BADPARS that the host call returned.
    EXPECT_EQ(Create({table}, 0, 0, &result, &counts), APIERR_GENERAL);
    EXPECT_EQ(result.create.attempted, 3);
    EXPECT_EQ(result.create.succeeded, 2);
    EXPECT_EQ(result.create.failed, 1);
    // A row without its element is a primary error, unlike a failed group or parameter script.
    EXPECT_TRUE(result.hasPrimaryError);
    EXPECT_TRUE(result.hasUnconfirmedCreate);
    // The two Column rows end up 0.4 apart, as if row b were not in the table.
    EXPECT_EQ(counts, (GS::Array<UInt32>{2}));  // what was made, also after a failure
    // The failed row does not move the position.
    ExpectPositions(Created(), {{0, 0}, {0, 0.4}});
    EXPECT_NE(Host::GetReportText().find("!! ERROR !!Spec: ACAPI_Element_GetDefaults"), std::string::npos);

    // Without a result the same failure does not change the return.
    writeSet.Clear();
    // A caller that passes no result gets NoError although row b fails again, so a caller that has
    // to know about failed rows must pass one.
    EXPECT_EQ(Create({table}, 0, 0), NoError);
    EXPECT_EQ(Created().GetSize(), 2u);
}

TEST_F(SpecCreateTest, RemovesObsoleteAndWritesTheWriteSet)
{
    // The value is fetched from the cache first and then only its content is replaced, so it keeps
    // what the cache knows about the property.
    ParamValue name;
    ASSERT_TRUE(PropertyCache::Instance().GetParamValue(NameKey, name));
    name.val = TextValue("Spec/Rule A").val;
    // The outer type has to follow the replaced content.
    name.type = name.val.type;
    name.isValid = true;
    ParamDict values;
    values.Add(NameKey, name);
    // SRC is an existing element that is not removed. Its queued value shows that the same call
    // also writes the write set.
    writeSet.Add(Id("SRC"), values);

    SpecRunResult result;
    GSErrCode err = NoError;
    ASSERT_EQ(ACAPI_CallUndoableCommand("Update spec elements",
                                        [&]() -> GSErrCode {
                                            err = SpecElements_RemoveObsolete({Id("OLD-1"), Id("OLD-2")}, writeSet,
                                                                              &result);
                                            return NoError;
                                        }),
              NoError);
    EXPECT_EQ(err, NoError);
    EXPECT_EQ(Host::Model::FindElement(Host::GetProject(), Id("SRC")) != nullptr, true);
    // Needed as an output argument; its content is not used.
    API_Guid gone;
    EXPECT_FALSE(Host::FindElement("OLD-1", &gone));
    EXPECT_EQ(result.deleteOld.attempted, 2);
    EXPECT_EQ(result.deleteOld.succeeded, 2);
    EXPECT_NE(Host::GetReportText().find("Spec: Removed 2 obsolete spec elements"), std::string::npos);
    // Read back from the element, which proves that the queued value reached the property.
    EXPECT_EQ(PropertyText("SRC", "Spec name"), "Spec/Rule A");
}

TEST_F(SpecCreateTest, RemovalEdgeCases)
{
    // An empty list deletes and reports nothing.
    ASSERT_EQ(ACAPI_CallUndoableCommand("u", [&]() { return SpecElements_RemoveObsolete({}, writeSet, nullptr); }),
              NoError);
    EXPECT_EQ(Host::GetReportText(), "");

    // Deleting is made to fail with a specific code, which must come back unchanged below.
    Host::FailHostCall("ACAPI_Element_Delete", APIERR_NOTEDITABLE);
    SpecRunResult result;
    GSErrCode err = NoError;
    ACAPI_CallUndoableCommand("u", [&]() -> GSErrCode {
        err = SpecElements_RemoveObsolete({Id("OLD-1")}, writeSet, &result);
        return NoError;
    });
    // Removal passes on the host's own code, whereas Create answers a failed row with
    // APIERR_GENERAL.
    EXPECT_EQ(err, APIERR_NOTEDITABLE);
    EXPECT_EQ(result.deleteOld.failed, 1);
    // Elements that could not be removed count as a recovery error, even though the return value
    // is an error too.
    EXPECT_TRUE(result.hasRecoveryError);
    EXPECT_NE(Host::GetReportText().find("!! ERROR !!Spec: Removed 1 obsolete spec elements"), std::string::npos);
}

TEST_F(SpecCreateTest, CollectsRowWrites)
{
    ParamValue textProperty = writeDict.Get(NameKey);
    // Copied from the name property, so the new entry is a text property as well. The integer sum
    // below must be converted to fit it.
    textProperty.fromProperty = true;
    writeDict.Add("{@property:spec/text sum}", textProperty);

    Spec::Element row = Row("", "label", 4);
    row.out.Push({"{@property:spec/text sum}", IntValue(5), true});
    row.out.Push({"{@gdl:unknown}", IntValue(1), false});
    row.guid_paramrawname = "{@gdl:txt}";  // a marker key wins over the slot of the same key
    row.name_paramrawname = NameKey;
    row.rule_name_value = "Spec/Rule A";
    API_Guid a, b;
    a = APIGuidFromString("00000000-0000-0000-0000-00000000000b");
    b = APIGuidFromString("00000000-0000-0000-0000-00000000000a");
    // The sources are unsorted and contain one guid twice. The text written for them is sorted and
    // lists each guid once, so equal sets give equal texts.
    row.elements = {a, b, a};

    ParamDict out;
    SpecRow_CollectWrites(row, writeDict, out);
    EXPECT_EQ(Str(out.Get("{@gdl:txt}").val.uniStringValue),
              "00000000-0000-0000-0000-00000000000A;00000000-0000-0000-0000-00000000000B");
    EXPECT_EQ(Str(out.Get(NameKey).val.uniStringValue), "Spec/Rule A");
    // The number goes to a GDL parameter and keeps its integer type; the conversion to text
    // applies to the sum in the text property.
    EXPECT_EQ(out.Get("{@gdl:n}").val.intValue, 4);
    EXPECT_EQ(out.Get("{@gdl:n}").type, API_PropertyIntegerValueType);
    // A sum into a text property is written as text.
    EXPECT_EQ(out.Get("{@property:spec/text sum}").val.type, API_PropertyStringValueType);
    // A key that is not in the write dictionary is left out without an error.
    EXPECT_FALSE(out.ContainsKey("{@gdl:unknown}"));
    for (const auto& entry : out) EXPECT_TRUE(entry.value.isValid) << Str(entry.key);
}

TEST(SpecDump, ValueTexts)
{
    ParamValue real;
    real.val.type = API_PropertyRealValueType;
    real.val.doubleValue = 1.25;
    // The decimals come from the value's own format, so 1.25 becomes "1,25" with a decimal comma.
    real.val.formatstring.decimals = 2;
    ParamValue boolean;
    boolean.val.type = API_PropertyBooleanValueType;
    boolean.val.boolValue = true;
    ParamValue guid;
    guid.val.type = API_PropertyGuidValueType;
    guid.val.guidValue = APIGuidFromString("00000000-0000-0000-0000-00000000000a");
    // A value that was never filled in has to give an empty text.
    ParamValue none;
    struct Case {
        ParamValue value;
        const char* text;
    };
    // A boolean is dumped as a number, so true gives "1", and a guid is written in capitals even
    // if it was read from small letters.
    const Case cases[] = {{IntValue(3), "3"}, {real, "1,25"}, {TextValue("t"), "t"}, {boolean, "1"},
                          {guid, "00000000-0000-0000-0000-00000000000A"}, {none, ""}};
    for (const Case& c : cases) EXPECT_EQ(Str(ParamValue_ToDumpText(c.value)), c.text) << c.text;
}

}  // namespace
