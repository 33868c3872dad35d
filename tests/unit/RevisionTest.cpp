// Revision tables: change identifiers, kinds, code reading, notes and the consistency check of
// the changes of one layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "tq/Revision.hpp"

namespace {

using TestHost::Occurrences;

// Nothing is added to the base fixture. Most tests here pass plain text to the parsing functions;
// only the consistency check loads a project.
class RevisionTest : public TestHost::AddOnTest {};

struct IdentifierCase {
    const char* text;
    const char* key;
    const char* numberText;
    const char* kindWord;
    bool moreThanThreeWords;
};

TEST_F(RevisionTest, IdentifiersAreReadAsWords)
{
    // With more than three words the key is built from the first, second and fourth, joined by
    // single blanks, and the third becomes the kind word. "A-1 Лист Зам 7 extra words" gives key
    // "A-1 Лист 7", number "7" and kind "Зам"; words after the fourth are dropped. Shorter texts
    // are only trimmed and leave number and kind empty.
    const IdentifierCase cases[] = {
        {"  A-1 Лист 3  ", "A-1 Лист 3", "", "", false},  // three words: the whole text is the key
        {"A-1 Лист Изм 2", "A-1 Лист 2", "2", "Изм", true},
        {"A-1 Лист Зам 7 extra words", "A-1 Лист 7", "7", "Зам", true},
        {"A-1  Лист  Изм.  5", "A-1 Лист 5", "5", "Изм.", true},  // double blanks
        {"A-1   Лист   Нов   4", "A-1 Лист 4", "4", "Нов", true},  // runs longer than two
        {"A-1 Лист Изм 0", "A-1 Лист 0", "0", "Изм", true},
        {"", "", "", "", false},
    };
    for (const IdentifierCase& c : cases) {
        const ChangeIdentifier id = ParseChangeIdentifier(c.text);
        EXPECT_EQ(id.key.ToUtf8(), c.key) << c.text;
        EXPECT_EQ(id.numberText.ToUtf8(), c.numberText) << c.text;
        EXPECT_EQ(id.kindWord.ToUtf8(), c.kindWord) << c.text;
        EXPECT_EQ(id.moreThanThreeWords, c.moreThanThreeWords) << c.text;
    }
}

TEST_F(RevisionTest, KindIsTheFirstListWordTheThirdWordContains)
{
    const GS::Array<GS::UniString> words = ChangeKindWords();
    ASSERT_EQ(words.GetSize(), 4u);
    // Kinds count from 1 in list order, and 0 means that no list word was found. "ЗамИзм" contains
    // the words of both kind 1 and kind 2 and yields 1, because the earlier list word wins.
    const std::pair<const char*, Int32> cases[] = {
        {"Изм", 1}, {"Изм.", 1}, {"Зам.", 2}, {"Нов", 3}, {"Аннул.", 4}, {"ЗамИзм", 1}, {"Change", 0}, {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ChangeKindOfWord(c.first, words), c.second) << c.first;
    // Both languages hold the same words.
    Host::SetApplicationLanguage("RUS");
    // The cache outlives the language change, so it is replaced before the words are asked for
    // again.
    PropertyCache::Instance() = PropertyCache();
    EXPECT_EQ(ChangeKindOfWord("Аннул", ChangeKindWords()), 4);
}

TEST_F(RevisionTest, CodeIsReadAsADecimalInteger)
{
    // Leading blanks and a sign are accepted, and reading stops at the first character that is not
    // a digit, so "12abc" gives 12. One past the largest Int32, 2147483648, is refused rather than
    // wrapped. The smallest value is written as a subtraction because 2147483648 does not fit an
    // int before the minus is applied.
    const struct {
        const char* text;
        bool ok;
        Int32 code;
    } cases[] = {
        {"12", true, 12},          {"12abc", true, 12},     {"  +7", true, 7},
        {"-3x", true, -3},         {"abc", false, 0},       {"", false, 0},
        {"-", false, 0},           {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},            {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that a refused text sets the code to 0 instead of leaving it
        // untouched.
        Int32 code = -1;
        EXPECT_EQ(ReadChangeCode(c.text, code), c.ok) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
    }
}

TEST_F(RevisionTest, NotesHoldEachTextOnceInNaturalOrder)
{
    // Empty texts vanish, and separators at the ends of a text are dropped before duplicates are
    // compared, so "a;@" and ";@a" become one "a". Natural order compares digits as numbers and
    // puts x9 before x10.
    const struct {
        std::vector<const char*> texts;
        const char* notes;
    } cases[] = {
        {{"b", "a", "b"}, "a;@b"},
        {{"x10", "x9"}, "x9;@x10"},
        {{"", "only"}, "only"},
        {{"", ""}, ""},
        {{"a;@", ";@a"}, "a"},
    };
    for (const auto& c : cases) {
        GS::Array<GS::UniString> texts;
        for (const char* text : c.texts) texts.Push(text);
        EXPECT_EQ(ReduceNotes(texts).ToUtf8(), c.notes);
    }
}

// Three markers (objects standing for the marker symbols) the element filter passes, one on a
// locked layer.
const char* const kMarkers = R"({
  "format": "quillmark-project",
  "version": 1,
  "layers": [{"name": "Open"}, {"name": "Locked", "locked": true}],
  "elements": [
    {"type": "Object", "id": "M1", "layer": "Open"},
    {"type": "Object", "id": "M2", "layer": "Open"},
    {"type": "Object", "id": "M3", "layer": "Open"},
    {"type": "Object", "id": "LOCKED", "layer": "Locked"}
  ]
})";

Change Marker(const char* id, Int32 type, const char* surname = "", const char* text = "", Int32 code = 0)
{
    Change change;
    // The GUID is looked up in the loaded project, so kMarkers must be loaded before a Marker is
    // built.
    EXPECT_TRUE(Host::FindElement(GS::UniString(id), &change.markerGuid)) << id;
    change.key = "A 1 2";
    change.codeText = "2";
    change.type = type;
    change.surname = surname;
    change.changeText = text;
    change.code = code;
    return change;
}

// The marker GUID keeps its default, which makes this a change without a symbol: the workspace and
// access checks report nothing for it.
Change RevisionChange(Int32 type, Int32 code = 0)
{
    Change change;
    change.key = "A 1 2";
    change.codeText = "2";
    change.type = type;
    change.code = code;
    return change;
}

// The fields from kind to code are the values expected in the table entry after the check, and
// problem is the expected return value. An empty list of lines demands an empty report.
struct CheckCase {
    const char* name;
    std::vector<Change> changes;
    Int32 kind;
    const char* surname;
    const char* notes;
    Int32 code;
    bool problem;
    std::vector<const char*> lines;  // each expected once in the report
};

TEST_F(RevisionTest, ConsistencyCheckAgreesEachChange)
{
    LoadText(kMarkers);
    // Differing kinds are reported but are no problem, and 1 with 2 ends as 1 in either order.
    // Differing surnames are a problem, and the later one is kept. Kind 0 throughout becomes 1.
    // The first code other than 0 wins: 0, 4, 9 gives 4.
    const std::vector<CheckCase> cases = {
        {"kinds 1 and 2", {Marker("M1", 1), Marker("M2", 2)}, 1, "", "", 0, false,
         {"Different type : A 1 2 sheet ID S/L-1"}},
        {"kinds 2 then 1", {Marker("M1", 2), Marker("M2", 1)}, 1, "", "", 0, false, {"Different type : "}},
        {"surnames differ", {Marker("M1", 1, "Ivanov"), Marker("M2", 1, "Petrov")}, 1, "Petrov", "", 0, true,
         {"Different surname : Ivanov<->Petrov on A 1 2 sheet ID S/L-1"}},
        {"short surnames never compared", {Marker("M1", 1, "Ivanov"), Marker("M2", 1, "Ivk"), Marker("M3", 1, "Ivanov")},
         1, "Ivanov", "", 0, false, {}},
        {"markers all of kind 0", {Marker("M1", 0), Marker("M2", 0)}, 1, "", "", 0, false, {}},
        {"only revision changes of kind 3", {RevisionChange(3), RevisionChange(3, 5)}, 3, "", "", 5, false, {}},
        {"marker kind wins over revision kind", {Marker("M1", 2), RevisionChange(3)}, 2, "", "", 0, false, {}},
        {"texts b, a, b", {Marker("M1", 1, "", "b"), Marker("M2", 1, "", "a", 4), Marker("M3", 1, "", "b", 9)}, 1, "",
         "a;@b", 4, false, {}},
        {"not editable", {Marker("LOCKED", 1)}, 1, "", "", 0, true, {"Marker not editable : A 1 2 sheet ID S/L-1"}},
        {"unknown symbol fails the workspace test first", {[] {
             Change c = RevisionChange(1);
             // None of the loaded elements has this GUID, so the lookup of the symbol itself
             // fails.
             c.markerGuid = APIGuidFromString("11111111-2222-3333-4444-555555555555");
             return c;
         }()},
         1, "", "", 0, true, {"Marker not in on workspace : "}},
    };
    for (const CheckCase& c : cases) {
        // The project is loaded once for all cases, so the report has to be emptied here or lines
        // of earlier cases would be counted too.
        Host::ClearReport();
        ChangesTable table;
        Changes entry;
        for (const Change& change : c.changes) entry.changes.Push(change);
        table.Add("A 1 2", entry);
        EXPECT_EQ(CheckChangesMarkers(table, "S", "L-1"), c.problem) << c.name;
        const Changes& checked = table.Get("A 1 2");
        EXPECT_EQ(checked.type, c.kind) << c.name;
        // The agreed kind is also written back into the single changes, so {2, 3} in the mixed
        // case ends as 2 in both.
        for (const Change& change : checked.changes) EXPECT_EQ(change.type, c.kind) << c.name;
        EXPECT_EQ(checked.surname.ToUtf8(), c.surname) << c.name;
        EXPECT_EQ(checked.notes.ToUtf8(), c.notes) << c.name;
        EXPECT_EQ(checked.code, c.code) << c.name;
        EXPECT_EQ(checked.keyText.ToUtf8(), "A 1 2") << c.name;
        EXPECT_EQ(checked.codeText.ToUtf8(), "2") << c.name;
        const std::string report = Host::GetReportText();
        for (const char* line : c.lines) EXPECT_EQ(Occurrences(report, line), 1u) << c.name << "\n" << report;
        if (c.lines.empty()) {
            EXPECT_EQ(report, "") << c.name;
        }
    }
}

}  // namespace
