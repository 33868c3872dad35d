// List-data rows expanded into "{@listdata:" entries: the kind's own fields, the kind-neutral
// "elem." fields, the sub-position's, and the report on elements with too many rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "ListData.hpp"
#include "ReadingDriver.hpp"

namespace {

using TestHost::Dict;

// Turns host text into a UTF-8 std::string, so that gtest can compare it with literals and print
// it when a check fails.
std::string Str(const GS::UniString& text) { return text.ToUtf8(); }

// The single key of the tables Decode builds. The tests pass the same GUID to ListData_ExpandRows,
// which looks the element up by it.
const API_Guid kElem = APIGuidFromString("7a000000-0000-4000-8000-000000000001");

// Decoded components, with the row list the reading driver would store.
GS::HashTable<API_Guid, ListData::LibElement> Decode(std::initializer_list<const char*> names, double quantity = 3.0)
{
    ListData::LibElement element;
    // Every text is read with the same quantity, which for the rebar and steel rows becomes the
    // expected "elem.ves" of 3.0.
    for (const char* name : names) ListData_Read(element, name, "kg", quantity);
    // The row list is built after the last text is read. ListData_ExpandRows takes an index into
    // this list, so a text added later would have no index.
    element.rowKeys = ListData_ListRowKeys(element);
    GS::HashTable<API_Guid, ListData::LibElement> table;
    table.Add(kElem, element);
    return table;
}

// Finds a row by its key, so the cases don't depend on the order in which ListData_ListRowKeys
// lists the rows. A missing key fails the test and gives -1, an index ListData_ExpandRows turns
// down by returning false.
Int32 IndexOf(const GS::HashTable<API_Guid, ListData::LibElement>& table, const char* rowKey)
{
    const GS::Array<ListData::RowKey>& rows = table.Get(kElem).rowKeys;
    for (UIndex i = 0; i < rows.GetSize(); ++i)
        if (rows[i].second == rowKey) return static_cast<Int32>(i);
    ADD_FAILURE() << "no row " << rowKey;
    return -1;
}

// Builds the key text from the entries themselves, so that whatever the dictionary asks for is
// also named in the text. The ";" is just a divider; other cases here pass keys with nothing
// between them.
std::string KeyText(const ParamDict& dict)
{
    std::string text;
    for (const auto& entry : dict) text += Str(entry.key) + ";";
    return text;
}

// A field as the entry holds it; "-" for an entry left unread.
struct Field {
    // The name without its "{@listdata:" prefix and closing brace, which are added where the field
    // is used.
    const char* key;
    const char* text;  // nullptr: compare the number
    double number = 0.0;
};

// Checks the entries against the expected fields. Text is compared exactly, numbers to within 1e-9
// because some are quotients. An empty expected text still demands a valid value, unlike "-".
void ExpectFields(const ParamDict& dict, const std::vector<Field>& fields, const std::string& label)
{
    for (const Field& f : fields) {
        const std::string key = std::string("{@listdata:") + f.key + "}";
        const ParamValue& value = dict.Get(key.c_str());
        // This comes before the validity assertion, since "-" expects the opposite of what that
        // assertion demands.
        if (f.text != nullptr && std::string(f.text) == "-") {
            EXPECT_FALSE(value.isValid) << label << " " << key;
            continue;
        }
        // A failed ASSERT leaves this helper at once, so the remaining fields of the case go
        // unchecked, but the caller carries on with its next case.
        ASSERT_TRUE(value.isValid) << label << " " << key;
        if (f.text != nullptr)
            EXPECT_EQ(Str(value.val.uniStringValue), f.text) << label << " " << key;
        else
            EXPECT_NEAR(value.val.rawDoubleValue, f.number, 1e-9) << label << " " << key;
    }
}

// Position 1, class A500, diameter 12 mm, length 1000 mm and 4 pieces, which are read back as
// 0.012, 1.0 and 4. The weight of 3 shared by 4 pieces gives an "elem.ves_t" of 0.75.
const char* const kRebar = "A;10;1;v3%%;A500;;12;1000;4;0;;0";
// The 1 after the piece count, where kRebar has 0, makes this a row counted in running metres. Its
// length of 1500 also becomes part of the row key, as 1.500000.
const char* const kRebarPm = "A;10;2;v3%%;A500;;12;1500;4;1;;0";
// Decimal commas are accepted: "31,5" is read as 31.5. That is the unit weight the text states, so
// "elem.ves_t" doesn't come from dividing the weight of 3 by the 2 pieces.
const char* const kSteel = "A;20;P;v3%%;;;tk;om;steel;2;ob;I20;6000;;31,5";
// The "tk=W" between the at signs supplies "elem.tip_konstr". The unit m3 comes from the text and
// replaces the "kg" that Decode passes.
const char* const kMaterial = "A;30;M;v3%%;;x@tk=W@;C;Concrete;;1,5;m3";
const char* const kHeader = "B;45;P1;v3%%;;;S1;Cage one;7,5;2";

TEST(ListDataExpandTest, ElemFieldsAtEachRowKind)
{
    // kRebarPm is given twice to show that equal texts merge into one row whose lengths add up.
    const auto table = Decode({kRebar, kRebarPm, kRebarPm, kSteel, kMaterial, kHeader});
    // The per-metre row: two texts of 1.5 m, each weighing 3 for 4 bars.
    const double pmLength = 1.5 * 2;
    // 3.0 / (1.5 * 4) = 0.5 per metre.
    const double pmWeightPerMetre = 3.0 / (1.5 * 4);
    struct Case {
        const char* rowKey;
        std::vector<Field> fields;
    };
    const Case cases[] = {
        {"10@1@a500@12_@",
         {{"elem.type", "arm"}, {"elem.pos", "1"}, {"elem.klass", "A500"}, {"elem.unit", "kg"},
          {"elem.naen", "d12 A500  L = 1000 "}, {"elem.qty", nullptr, 4.0}, {"elem.ves", nullptr, 3.0},
          {"elem.ves_t", nullptr, 0.75}, {"elem.dlin", nullptr, 1.0}, {"elem.diam", nullptr, 0.012},
          {"arm.pos", "1"}, {"arm.qty", nullptr, 4.0}, {"elem.obozn", "-"}, {"prokat.pos", "-"}}},
        // Counted in running metres: the length is the quantity, the weight is per metre.
        {"10@2@a500@12_@1.500000_@",
         {{"elem.type", "arm"}, {"elem.qty", nullptr, pmLength}, {"arm.qty", nullptr, pmLength},
          {"elem.ves", nullptr, pmWeightPerMetre}, {"elem.naen", "d12 A500  L = п.м."}}},
        {"20@p@tk@ob@i20@6000_@",
         {{"elem.type", "prokat"}, {"elem.pos", "P"}, {"elem.obozn", "ob"}, {"elem.tip_konstr", "tk"},
          {"elem.tip_profile", "I20"}, {"elem.naen", "I20   L = 6000"}, {"elem.qty", nullptr, 2.0},
          {"elem.ves", nullptr, 3.0}, {"elem.ves_t", nullptr, 31.5}, {"elem.dlin", nullptr, 6.0},
          {"prokat.mater", "steel"}, {"prokat.obozn_mater", "om"}, {"elem.mater", "-"}, {"elem.klass", "-"}}},
        {"30@m@c@concrete@m3@w@",
         {{"elem.type", "mat.object"}, {"elem.pos", "M"}, {"elem.obozn", "C"}, {"elem.naen", "Concrete"},
          {"elem.unit", "m3"}, {"elem.tip_konstr", "W"}, {"elem.qty", nullptr, 1.5}, {"elem.ves", nullptr, 0.0},
          {"mat.naen", "Concrete"}, {"elem.dlin", "-"}}},
        // A header without rows is a row of its own.
        {"45@b@",
         {{"elem.type", "subpos"}, {"elem.pos", "P1"}, {"elem.obozn", "S1"}, {"elem.naen", "Cage one"},
          {"elem.unit", "kg"}, {"elem.qty", nullptr, 2.0}, {"elem.ves", nullptr, 7.5}, {"subpos.naen", "Cage one"},
          {"elem.klass", "-"}}},
    };
    for (const Case& c : cases) {
        ParamDict dict;
        // Unread fields are requested too. Without an entry in the dictionary, "-" would not show
        // that the row left the field alone.
        for (const Field& f : c.fields) {
            const std::string key = std::string("{@listdata:") + f.key + "}";
            dict.Add(key.c_str(), TestHost::Request(key.c_str()));
        }
        EXPECT_TRUE(ListData_ExpandRows(kElem, IndexOf(table, c.rowKey), table, KeyText(dict), dict)) << c.rowKey;
        ExpectFields(dict, c.fields, c.rowKey);
        // Only entries asked for are written.
        EXPECT_EQ(dict.GetSize(), c.fields.size()) << c.rowKey;
    }
    // Lengths keep the length format.
    ParamDict dict = Dict({"{@listdata:arm.dlin}"});
    // The row is 1000 mm long and its raw value is in metres, so the format has to travel with the
    // value for it to be shown in millimetres.
    ListData_ExpandRows(kElem, IndexOf(table, "10@1@a500@12_@"), table, "{@listdata:arm.dlin}", dict);
    EXPECT_EQ(Str(dict.Get("{@listdata:arm.dlin}").val.formatstring.formatText), "1mm");
}

// Here the key text and the dictionary differ on purpose. The text decides which kinds are
// written, and the dictionary decides which entries can receive a value.
TEST(ListDataExpandTest, KeyTextChoosesWhatIsWritten)
{
    const auto table = Decode({kRebar, kSteel, kHeader});
    struct Case {
        const char* label;
        const char* rowKey;
        const char* keyText;
        // False means that nothing was written for this row: no kind named in the key text applies
        // to it.
        bool result;
        std::vector<Field> fields;
    };
    // When both the row's kind and the sub-position are named, the row's own values win in
    // "elem.": type "arm" and position "1". The rebar has no header, so its sub-position texts are
    // valid but empty.
    const Case cases[] = {
        {"another kind's fields", "20@p@tk@ob@i20@6000_@", "{@listdata:arm.pos}", false,
         {{"arm.pos", "-"}, {"elem.pos", "-"}}},
        {"a material key at rebar", "10@1@a500@12_@", "{@listdata:mat.pos}", false, {{"elem.pos", "-"}}},
        // No row kind written: the entries of "elem." present take the sub-position's values.
        {"sub-position at a rebar row", "10@1@a500@12_@", "{@listdata:subpos.naen}", true,
         {{"subpos.naen", ""}, {"elem.type", "subpos"}, {"elem.pos", ""}, {"arm.pos", "-"}}},
        {"sub-position beside the row", "10@1@a500@12_@", "{@listdata:arm.pos}{@listdata:subpos.naen}", true,
         {{"arm.pos", "1"}, {"subpos.naen", ""}, {"elem.type", "arm"}, {"elem.pos", "1"}}},
        {"header row, sub-position keys", "45@b@", "{@listdata:subpos.naen}", true,
         {{"subpos.naen", "Cage one"}, {"elem.naen", "Cage one"}}},
        {"header row, kind keys only", "45@b@", "{@listdata:arm.pos}", false, {{"elem.naen", "-"}}},
    };
    for (const Case& c : cases) {
        ParamDict dict;
        for (const Field& f : c.fields) {
            const std::string key = std::string("{@listdata:") + f.key + "}";
            dict.Add(key.c_str(), TestHost::Request(key.c_str()));
        }
        EXPECT_EQ(ListData_ExpandRows(kElem, IndexOf(table, c.rowKey), table, c.keyText, dict), c.result)
            << c.label;
        ExpectFields(dict, c.fields, c.label);
    }
}

TEST(ListDataExpandTest, NothingWithoutTheRow)
{
    // The table is not const because its row list is altered further down.
    auto table = Decode({kRebar, kSteel});
    const GS::UniString keyText = "{@listdata:elem.pos}";
    struct Case {
        const char* label;
        API_Guid elem;
        Int32 index;
    };
    // Two texts give rows 0 and 1, so 2 is the first index past the end.
    const Case cases[] = {
        {"unknown element", APIGuidFromString("7a000000-0000-4000-8000-000000000002"), 0},
        {"negative index", kElem, -1},
        {"index past the rows", kElem, 2},
    };
    for (const Case& c : cases) {
        ParamDict dict = Dict({"{@listdata:elem.pos}"});
        EXPECT_FALSE(ListData_ExpandRows(c.elem, c.index, table, keyText, dict)) << c.label;
        EXPECT_FALSE(dict.Get("{@listdata:elem.pos}").isValid) << c.label;
    }

    // A row list that no longer matches the decoded rows.
    ListData::LibElement& element = table.Get(kElem);
    // Each pair holds a header key and a row key. Index 2 names a row that was not decoded; index
    // 3 names the real rebar row, but under a header that was not decoded. Either mismatch must
    // stop the expansion.
    element.rowKeys.Push({"45@a@", "10@gone@"});
    element.rowKeys.Push({"45@gone@", "10@1@a500@12_@"});
    for (Int32 index : {2, 3}) {
        ParamDict dict = Dict({"{@listdata:elem.pos}", "{@listdata:subpos.pos}"});
        // Both prefixes are asked for, so a half-matching pair can't get by with writing just the
        // sub-position.
        EXPECT_FALSE(ListData_ExpandRows(kElem, index, table, keyText + "{@listdata:subpos.pos}", dict)) << index;
        EXPECT_FALSE(dict.Get("{@listdata:subpos.pos}").isValid) << index;
    }
    // Decoded rows that were never listed are not there to expand.
    element.rowKeys.Clear();
    // Index 0 was a good row until the list was cleared, which shows that the list, not the
    // decoded data, decides what exists.
    ParamDict dict = Dict({"{@listdata:elem.pos}"});
    EXPECT_FALSE(ListData_ExpandRows(kElem, 0, table, keyText, dict));
}

class ListDataProjectTest : public TestHost::AddOnTest {};

TEST_F(ListDataProjectTest, MoreThanFiftyRowsAreReportedAtTheFirstRow)
{
    LoadText(R"({"format": "quillmark-project", "version": 1, "elements": [{"type": "Object", "id": "O"}]})");
    // 50 is the largest count without a report, and 51 is the first above it, giving 51 - 50 = 1
    // row over the limit.
    for (const int count : {50, 51}) {
        ListData::LibElement element;
        // Printf turns "%%%%" into the "%%" of the constants above. The changing position keeps
        // the texts from merging into one row.
        for (int i = 0; i < count; ++i)
            ListData_Read(element, GS::UniString::Printf("A;10;%d;v3%%%%;A500;;12;1000;1;0;;0", i), "kg", 1.0);
        element.rowKeys = ListData_ListRowKeys(element);
        ASSERT_EQ(element.rowKeys.GetSize(), static_cast<USize>(count));
        GS::HashTable<API_Guid, ListData::LibElement> table;
        table.Add(Id("O"), element);

        // Cleared in each round, so the text found below comes from this count alone.
        Host::ClearReport();
        // Expanding many rows of one element shows that the report is made for the first row and
        // not repeated for the others.
        for (Int32 index = 0; index < 50; ++index) {
            ParamDict dict = Dict({"{@listdata:elem.pos}"});
            EXPECT_TRUE(ListData_ExpandRows(Id("O"), index, table, "{@listdata:elem.pos}", dict)) << index;
        }
        const std::string report = Host::GetReportText();
        const std::string line = "Spec err: Max libdata over critical - 51, rows over limit - 1";
        if (count == 50) {
            EXPECT_EQ(report.find("Max libdata"), std::string::npos) << report;
            continue;
        }
        const std::size_t at = report.find(line);
        ASSERT_NE(at, std::string::npos) << report;
        // Searching again from one character further on proves that the line occurs once.
        EXPECT_EQ(report.find(line, at + 1), std::string::npos) << report;
        EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;
    }
}

// Read from the project as the specification reads it, every listed row expands.
TEST_F(ListDataProjectTest, RowsReadFromTheProjectExpand)
{
    Load("listdata_reader.json");
    ParamDict read = Dict({"{@listdata:elem.qty}"});
    ParamCompositeTable composites;
    GS::HashTable<API_Guid, ListData::LibElement> table;
    // The element has to be in the table before the read, because ParamDictRead fills it through
    // the reference that Get returns.
    table.Add(Id("CAGE"), ListData::LibElement());
    ParamDictRead(Id("CAGE"), read, composites, table.Get(Id("CAGE")), false, true);

    std::vector<std::string> types;
    // Three tries for two expected rows: the third must fail and end the loop, and an extra row
    // would show up in the comparison.
    for (Int32 index = 0; index < 3; ++index) {
        ParamDict dict = Dict({"{@listdata:elem.type}", "{@listdata:elem.naen}"});
        if (!ListData_ExpandRows(Id("CAGE"), index, table, KeyText(dict), dict)) break;
        types.push_back(Str(dict.Get("{@listdata:elem.type}").val.uniStringValue) + " " +
                        Str(dict.Get("{@listdata:elem.naen}").val.uniStringValue));
    }
    EXPECT_EQ(types, (std::vector<std::string>{"arm d12 A500  L = 1000 ", "mat.object Concrete"}));
}

}  // namespace
