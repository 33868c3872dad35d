// Table files: how their bytes become rows, and which ones the cache refresh reads.
#include <gtest/gtest.h>

#include <string>

#include "AddOnTest.hpp"
#include "API/ErrorCodes.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "PropertyCache.hpp"
#include "PropertyCacheRefresh.hpp"
#include "Project.hpp"
#include "TableFiles.hpp"
#include "API/Properties.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"

namespace {

// Flattens a table for comparison: cells are joined by "|" and each row ends with "/", so two rows
// of two cells read "a|b/c|d/". An empty table gives an empty string, and a row with two empty
// cells gives "|/".
std::string Rows(const LibraryTable& table)
{
    std::string text;
    for (const LibraryTableRow& row : table) {
        for (UIndex i = 0; i < row.GetSize(); ++i) text += (i == 0 ? "" : "|") + row[i].ToUtf8();
        text += "/";
    }
    return text;
}

class TableFilesTest : public TestHost::AddOnTest {
protected:
    // The cache is a single shared instance, so what a test puts into it by hand is seen by the
    // code under test.
    static PropertyCache& Cache() { return PropertyCache::Instance(); }
    // Counts how often the text occurs in the whole report so far. Tests that need an exact number
    // must start from a report without earlier matches.
    static size_t ReportCount(const std::string& text)
    {
        const std::string report = Host::GetReportText();
        size_t count = 0;
        for (size_t at = report.find(text); at != std::string::npos; at = report.find(text, at + 1)) ++count;
        return count;
    }
};

TEST_F(TableFilesTest, BytesToRows)
{
    struct Case {
        const char* why;
        std::string bytes;
        const char* rows;
        size_t rejected;
    };
    // Tabs separate cells only when the first line has more of them than semicolons: two against
    // one picks tabs, one against one stays with semicolons. The first line with at least two
    // cells then fixes the column count. Later lines with another count are rejected, as ";b;" is
    // with three cells against two.
    const Case cases[] = {
        {"semicolons, CR removed", "a;b\r\nc;d\r\n", "a|b/c|d/", 0},
        {"more tabs than semicolons in the first line", "a\tb\tc;d\ne\tf\tg;h\n", "a|b|c;d/e|f|g;h/", 0},
        {"as many tabs as semicolons", "a\tb;c\n", "a\tb|c/", 0},
        {"the first line decides once", "a;b\nc\td\te\n", "a|b/", 1},
        {"empty cells count", ";\na;\n;b;\n", "|/a|/", 1},
        {"one-cell lines before the header are rejected", "title\na;b;c\n1;2;3\n", "a|b|c/1|2|3/", 1},
        {"empty lines split into nothing", "\n\na;b\n\nc;d", "a|b/c|d/", 0},
        {"cells kept as written", " a ;\"b\";C\n", " a |\"b\"|C/", 0},
        {"no line of two cells", "one\ntwo\n", "", 2},
        {"nothing at all", "", "", 0},
    };
    for (const Case& c : cases) {
        // Clears the report between cases, since every case counts the same message for the same
        // file name.
        Host::Reset();
        LibraryTable table;
        const bool stored = ParseLibraryTable(c.bytes, "t.txt", table);
        EXPECT_EQ(Rows(table), c.rows) << c.why;
        // The return value says whether any row was stored, so a file of one-cell lines alone
        // gives false.
        EXPECT_EQ(stored, !table.IsEmpty()) << c.why;
        EXPECT_EQ(ReportCount("Different n col t.txt"), c.rejected) << c.why;
    }
}

TEST_F(TableFilesTest, EachLineInItsOwnCodePage)
{
    // "Комната" in UTF-8 on one line, "Зал" in Windows-1251 on the next.
    const std::string bytes = "\xD0\x9A\xD0\xBE\xD0\xBC\xD0\xBD\xD0\xB0\xD1\x82\xD0\xB0;1\n\xC7\xE0\xEB;2\n";
    // The bytes C7 E0 do not form valid UTF-8, so the second line has to be decoded differently
    // from the first. One choice for the whole file would spoil one of the two names.
    LibraryTable table;
    ASSERT_TRUE(ParseLibraryTable(bytes, "t.txt", table));
    ASSERT_EQ(table.GetSize(), 2u);
    EXPECT_EQ(table[0][0], "Комната");
    EXPECT_EQ(table[1][0], "Зал");
}

TEST_F(TableFilesTest, RefreshReadsTheFilesRulesName)
{
    Load("table_files.json");
    UpdatePropertyCache();
    struct Case {
        const char* name;
        bool read;
    };
    // The names are the cache keys after ".txt" has been added where needed. A name that could not
    // be read still gets a status entry, but no table.
    const Case cases[] = {
        {"rooms.txt", true},        // ".txt" added
        {"prices.csv", true},       // found in a subfolder of the library
        {"plan.txt.old", true},     // ".txt" anywhere in the name keeps it as written
        {"../outside.txt", false},  // never leaves the library folder
        {"missing.txt", false},
    };
    for (const Case& c : cases) {
        // A null pointer would mean that the refresh never met this name, which differs from a
        // stored false. The assertion has to precede the dereference.
        const bool* status = Cache().libraryTableStatus.GetPtr(c.name);
        ASSERT_NE(status, nullptr) << c.name;
        EXPECT_EQ(*status, c.read) << c.name;
        EXPECT_EQ(Cache().libraryTables.ContainsKey(c.name), c.read) << c.name;
    }
    EXPECT_EQ(Cache().libraryTableStatus.GetSize(), 5u) << "the lone quote names no file";
    EXPECT_EQ(Rows(Cache().libraryTables["rooms.txt"]), "Room|Finish|Code/Hall|Paint|H1/Bath|Tiles|B1/");
    EXPECT_EQ(Rows(Cache().libraryTables["prices.csv"]), "Code|Price/H1|10/K1|7/");
    EXPECT_EQ(ReportCount("Different n col prices.csv"), 1u);
    // The report names the folder searched, then the host's error text.
    const std::string folder = TestHost::FixturePath("library");
    // The trailing space belongs to the expected text, because the host's error message follows
    // it.
    EXPECT_EQ(ReportCount("Cant find file ../outside.txt in " + folder + " "), 1u);
    EXPECT_EQ(ReportCount("Cant find file missing.txt in " + folder + " "), 1u);

    // Between refreshes a table is read once, a failed one stays failed.
    const Int32 searches = Host::GetHostCallCount("ACAPI_LibraryPart_Search");
    EXPECT_TRUE(Cache().GetLibraryTable("rooms.txt"));
    EXPECT_FALSE(Cache().GetLibraryTable("missing.txt"));
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_LibraryPart_Search"), searches);
    EXPECT_TRUE(Cache().GetLibraryTable("plan.txt.old"));
    EXPECT_FALSE(Cache().GetLibraryTable("other.txt"));
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_LibraryPart_Search"), searches + 1);
}

TEST_F(TableFilesTest, AMissingFileWithoutLibraryFolderSaysSo)
{
    Load("table_files.json");
    // Cleared after loading and before the refresh, so even rooms.txt, which the same project
    // otherwise finds, is reported as not found.
    Host::GetProject().library.folder = "";
    UpdatePropertyCache();
    EXPECT_EQ(ReportCount("Cant find file missing.txt (no library folder) "), 1u);
    EXPECT_EQ(ReportCount("Cant find file rooms.txt (no library folder) "), 1u);
}

TEST_F(TableFilesTest, HostFailuresAreReported)
{
    Load("table_files.json");
    // The forced error makes the search fail for a file the project does have. ReadLibraryFile is
    // called directly, so no cached status can answer in its place.
    Host::FailHostCall("ACAPI_LibraryPart_Search", APIERR_GENERAL);
    LibraryTable table;
    EXPECT_FALSE(ReadLibraryFile("rooms.txt", table));
    EXPECT_EQ(ReportCount("Cant find file rooms.txt"), 1u);
}

}  // namespace

namespace {

// A "{@file:" value asking column output of name, with criteria (key, column) in their order.
ParamValue FileValue(const char* name, Int32 output, std::initializer_list<std::pair<const char*, Int32>> criteria)
{
    // The request is packed into fields of ParamValue that have other names: the text value
    // carries the file name and layerCount carries the output column. Columns count from 1, so 3
    // is Price in "Code;Kind;Price", and 0 asks for no column.
    ParamValue value;
    value.rawName = "{@file:v}";
    value.name = "v";
    value.fromFile = true;
    value.val.uniStringValue = name;
    value.layerCount = static_cast<Int16>(output);
    // The criterion at position i uses entry i of both arrays, so their orders must stay in step.
    // There are four slots, and a caller must not pass more than four criteria.
    GS::UniString* keys[] = {&value.columnEndText, &value.columnStartText, &value.rowEndText, &value.rowStartText};
    Int32* columns[] = {&value.val.arrayColumnEnd, &value.val.arrayColumnStart, &value.val.arrayRowEnd,
                        &value.val.arrayRowStart};
    int i = 0;
    for (const auto& [key, column] : criteria) {
        *keys[i] = key;
        *columns[i] = column;
        ++i;
    }
    return value;
}

ParamValue Text(const char* key, const char* text, bool valid = true)
{
    ParamValue value;
    value.rawName = key;
    value.val.uniStringValue = text;
    value.isValid = valid;
    return value;
}

}  // namespace

TEST_F(TableFilesTest, FileValuesComeFromTheFirstRowMatchingEveryCriterion)
{
    LibraryTable table;
    // Three rows share "H1" and two of these also share "b", which makes the choice of the first
    // match visible. "h1" and "H1 " differ from it in case and by a trailing blank.
    ASSERT_TRUE(ParseLibraryTable("Code;Kind;Price\nH1;a;10\nH1;b;20\nH1;b;30\nh1;c;40\nH1 ;d;50\n", "p.txt", table));
    struct Case {
        const char* why;
        ParamValue value;
        const char* expected;  // nullptr: left not valid
    };
    // The code "H1" alone stops at price 10. Adding the kind "b" skips that row and stops at 20,
    // before the equally fitting 30. An invalid criterion value is left out rather than failing
    // the lookup, but if no criterion remains, the value stays not valid.
    const Case cases[] = {
        {"one criterion, first row wins", FileValue("p", 3, {{"{@property:code}", 1}}), "10"},
        {"two criteria", FileValue("\"p.txt\"", 3, {{"{@property:code}", 1}, {"{@property:kind}", 2}}), "20"},
        {"case and trailing blanks count", FileValue("p", 3, {{"{@property:lower}", 1}}), "40"},
        {"no row matches", FileValue("p", 3, {{"{@property:none}", 1}}), nullptr},
        {"a key without @ is ignored, leaving no criterion", FileValue("p", 3, {{"{code}", 1}}), nullptr},
        {"an invalid criterion value is dropped", FileValue("p", 3, {{"{@property:bad}", 1}, {"{@property:code}", 1}}),
         "10"},
        {"a criterion past the last column fails the value", FileValue("p", 3, {{"{@property:code}", 4}}), nullptr},
        {"the name from another value", FileValue("{@property:file}", 2, {{"{@property:code}", 1}}), "a"},
        {"a named value that is not valid", FileValue("{@property:badfile}", 2, {{"{@property:code}", 1}}), nullptr},
        {"an unknown file", FileValue("q", 3, {{"{@property:code}", 1}}), nullptr},
        {"no output column", FileValue("p", 0, {{"{@property:code}", 1}}), nullptr},
    };
    for (const Case& c : cases) {
        // The cache is filled by hand, so no library file has to be read. The false status for
        // "q.txt" marks it as a file already tried without success.
        Cache().libraryTableStatus.Put("p.txt", true);
        Cache().libraryTables.Put("p.txt", table);
        Cache().libraryTableStatus.Put("q.txt", false);
        ParamDict dict;
        dict.Add(c.value.rawName, c.value);
        // Every case gets the same set of values to refer to. The two built with false are present
        // but not valid, which differs from a name that is absent.
        for (const ParamValue& v : {Text("{@property:code}", "H1"), Text("{@property:kind}", "b"),
                                    Text("{@property:lower}", "h1"), Text("{@property:none}", "X"),
                                    Text("{@property:bad}", "H1", false), Text("{@property:file}", "p"),
                                    Text("{@property:badfile}", "p", false)})
            dict.Add(v.rawName, v);
        // ReadFile works in place: the requested value in the dictionary receives the cell and its
        // validity.
        ParamHelpers::ReadFile(dict);
        const ParamValue& read = dict["{@file:v}"];
        EXPECT_EQ(read.isValid, c.expected != nullptr) << c.why;
        if (c.expected != nullptr) {
            EXPECT_EQ(read.val.uniStringValue.ToUtf8(), c.expected) << c.why;
        }
    }
    // Numbers are numbers, and an output column the table lacks is reported.
    ParamDict dict;
    dict.Add("{@file:v}", FileValue("p", 3, {{"{@property:code}", 1}}));
    dict.Add("{@property:code}", Text("{@property:code}", "H1"));
    ParamHelpers::ReadFile(dict);
    EXPECT_TRUE(dict["{@file:v}"].val.isNumeric);
    EXPECT_DOUBLE_EQ(dict["{@file:v}"].val.doubleValue, 10.0);
    Host::ClearReport();
    // Column 4 lies beyond the table's three. FileValue gives out the raw name "{@file:v}", so it
    // is corrected to match the key used here.
    dict.Add("{@file:w}", FileValue("p", 4, {{"{@property:code}", 1}}));
    dict["{@file:w}"].rawName = "{@file:w}";
    ParamHelpers::ReadFile(dict);
    EXPECT_FALSE(dict["{@file:w}"].isValid);
    // Exactly one message shows that the value asking for column 3, read again in the same call,
    // adds none.
    EXPECT_EQ(ReportCount("col_out is out of bounds for the first row"), 1u);
}

TEST_F(TableFilesTest, RulesLookValuesUpWithQuotedAndReferencedNamesAndKeys)
{
    Load("table_lookup.json");
    // Finds the property by name alone and returns "-" when it cannot be read or still has its
    // default, and "?" when the element has no such definition. The literals are wrapped in
    // std::string so that all returns deduce the same type.
    const auto value = [](const char* elemId, const char* name) {
        GS::Array<API_PropertyDefinition> definitions;
        ACAPI_Element_GetPropertyDefinitions(Id(elemId), API_PropertyDefinitionFilter_All, definitions);
        for (const API_PropertyDefinition& definition : definitions) {
            API_Property property;
            if (definition.name != name) continue;
            if (ACAPI_Element_GetPropertyValue(Id(elemId), definition.guid, property) != NoError || property.isDefault)
                return std::string("-");
            return property.value.singleVariant.variant.uniStringValue.ToUtf8();
        }
        return std::string("?");
    };
    SyncSettings settings;
    settings.SetSyncMon(false);
    UpdatePropertyCache();
    // The values are read before the results are written, so Finish is filled by this run but is
    // still empty for the lookup of Code.
    SyncAll(settings);
    EXPECT_EQ(value("W-1", "Finish"), "Tiles");          
    EXPECT_EQ(value("W-1", "By sheet"), "Tiles");        // the file named by another property
    EXPECT_EQ(value("W-1", "Code"), "-") << "its second criterion is the finish, still empty when read";
    EXPECT_EQ(value("W-2", "Finish"), "-");              // no row for its room
    UpdatePropertyCache();
    // Finish now holds "Tiles" from the first run, so both criteria of Code have a value and the
    // lookup succeeds.
    SyncAll(settings);
    EXPECT_EQ(value("W-1", "Code"), "B1");
}
