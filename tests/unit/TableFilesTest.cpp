// Table files: how their bytes become rows, and which ones the cache refresh reads.
#include <gtest/gtest.h>

#include <string>

#include "AddOnTest.hpp"
#include "API/ErrorCodes.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "PropertyCache.hpp"
#include "PropertyCacheRefresh.hpp"
#include "TableFiles.hpp"

namespace {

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
    static PropertyCache& Cache() { return PropertyCache::Instance(); }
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
        Host::Reset();
        LibraryTable table;
        const bool stored = ParseLibraryTable(c.bytes, "t.txt", table);
        EXPECT_EQ(Rows(table), c.rows) << c.why;
        EXPECT_EQ(stored, !table.IsEmpty()) << c.why;
        EXPECT_EQ(ReportCount("Different n col t.txt"), c.rejected) << c.why;
    }
}

TEST_F(TableFilesTest, EachLineInItsOwnCodePage)
{
    // "Комната" in UTF-8 on one line, "Зал" in Windows-1251 on the next.
    const std::string bytes = "\xD0\x9A\xD0\xBE\xD0\xBC\xD0\xBD\xD0\xB0\xD1\x82\xD0\xB0;1\n\xC7\xE0\xEB;2\n";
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
    const Case cases[] = {
        {"rooms.txt", true},        // ".txt" added
        {"prices.csv", true},       // found in a subfolder of the library
        {"plan.txt.old", true},     // ".txt" anywhere in the name keeps it as written
        {"../outside.txt", false},  // never leaves the library folder
        {"missing.txt", false},
    };
    for (const Case& c : cases) {
        const bool* status = Cache().libraryTableStatus.GetPtr(c.name);
        ASSERT_NE(status, nullptr) << c.name;
        EXPECT_EQ(*status, c.read) << c.name;
        EXPECT_EQ(Cache().libraryTables.ContainsKey(c.name), c.read) << c.name;
    }
    EXPECT_EQ(Cache().libraryTableStatus.GetSize(), 5u) << "the lone quote names no file";
    EXPECT_EQ(Rows(Cache().libraryTables["rooms.txt"]), "Room|Finish|Code/Hall|Paint|H1/Bath|Tiles|B1/");
    EXPECT_EQ(Rows(Cache().libraryTables["prices.csv"]), "Code|Price/H1|10/K1|7/");
    EXPECT_EQ(ReportCount("Different n col prices.csv"), 1u);
    EXPECT_EQ(ReportCount("Cant find file ../outside.txt"), 1u);
    EXPECT_EQ(ReportCount("Cant find file missing.txt"), 1u);

    // Between refreshes a table is read once, a failed one stays failed.
    const Int32 searches = Host::GetHostCallCount("ACAPI_LibraryPart_Search");
    EXPECT_TRUE(Cache().GetLibraryTable("rooms.txt"));
    EXPECT_FALSE(Cache().GetLibraryTable("missing.txt"));
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_LibraryPart_Search"), searches);
    EXPECT_TRUE(Cache().GetLibraryTable("plan.txt.old"));
    EXPECT_FALSE(Cache().GetLibraryTable("other.txt"));
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_LibraryPart_Search"), searches + 1);
}

TEST_F(TableFilesTest, HostFailuresAreReported)
{
    Load("table_files.json");
    Host::FailHostCall("ACAPI_LibraryPart_Search", APIERR_GENERAL);
    LibraryTable table;
    EXPECT_FALSE(ReadLibraryFile("rooms.txt", table));
    EXPECT_EQ(ReportCount("Cant find file rooms.txt"), 1u);
}

}  // namespace
