// Position numbers of one renumbering rule: grouping by delimiter, state and criteria, kept and
// new numbers, padding, and what is written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "ParamConvert.hpp"
#include "RenumPositions.hpp"

namespace {

// The project supplies the elements that the test texts refer to by id. Their flags, positions and
// criteria come from the texts, not from the project.
class RenumPositionsTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("renum_positions.json");
    }
};

// The same keys go into the rule and into the values read for each element. The rule finds its
// four inputs by these keys, so both sides have to use the same constant.
const char* const FlagKey = "{@property:r/flag}";
const char* const PosKey = "{@property:r/pos}";
const char* const CritKey = "{@property:r/crit}";
const char* const DelimKey = "{@property:r/delim}";

std::vector<std::string> Split(const std::string& text, char separator)
{
    // Starting with one empty part keeps empty fields in place. "T||A" gives "T", an empty text
    // and "A", so the criteria stay at index 2.
    std::vector<std::string> parts(1);
    for (const char ch : text) {
        if (ch == separator)
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    return parts;
}

// "T"/"F" boolean, "!" invalid, "-" absent, anything else a text (or an integer when asked).
void Put(ParamDict& dict, const API_Guid& guid, const char* key, const std::string& spec, bool isBool, bool isInt)
{
    // An absent value gets no entry at all, which differs from an invalid one: that has an entry
    // with its valid mark cleared. The first is skipped silently, the second counts as an error.
    if (spec == "-") return;
    ParamValue value;
    if (isBool && (spec == "T" || spec == "F")) {
        ConvertBoolToParamValue(GetValueContext(), value, key, spec == "T");
    } else if (isInt && spec != "!") {
        // The marker for an invalid value must not reach this branch, because std::stoi throws on
        // text that is not a number.
        ConvertIntToParamValue(GetValueContext(), value, key, std::stoi(spec));
    } else {
        ConvertStringToParamValue(value, key, GS::UniString(spec.c_str()));
    }
    value.rawName = key;
    value.name = key;
    value.fromGuid = guid;
    // Set after the conversion, so the mark given by the test is the one that counts.
    value.isValid = spec != "!";
    dict.Add(key, value);
}

// Texts instead of structures keep the table rows short and make a failed comparison readable.
// Elements that were not written do not appear.
struct Outcome {
    std::string written;  // "E1=1 E2=2" in element order
    std::string counters;  // changed ignored skipped errors
    bool errorMark = false;
};

// elements: "ID:flag|position|criteria|delimiter" separated by ";".
Outcome Assign(const std::string& elements, Int32 mode = 0, Int32 width = 0, bool intPosition = false)
{
    // The rule and both dictionaries are built from nothing on each call, so the rows of a table
    // cannot influence each other.
    RenumRule rule;
    rule.flagKey = FlagKey;
    rule.positionKey = PosKey;
    rule.criteriaKey = CritKey;
    rule.delimiterKey = DelimKey;
    rule.mode = mode;
    rule.width = width;
    rule.name = "r/pos";
    ParamDictByElement read;
    std::vector<std::string> ids;
    for (const std::string& element : Split(elements, ';')) {
        const auto colon = element.find(':');
        const std::string id = element.substr(0, colon);
        const std::vector<std::string> f = Split(element.substr(colon + 1), '|');
        API_Guid guid = APINULLGuid;
        // This has to be an EXPECT, since an ASSERT returns without a value and cannot be used in
        // a function that returns a result.
        EXPECT_TRUE(Host::FindElement(GS::UniString(id.c_str()), &guid)) << id;
        ParamDict dict;
        // The first three fields are required and a shorter text throws from at(). The delimiter
        // may be left out and then counts as absent.
        Put(dict, guid, FlagKey, f.at(0), true, false);
        Put(dict, guid, PosKey, f.at(1), false, intPosition);
        Put(dict, guid, CritKey, f.at(2), false, false);
        Put(dict, guid, DelimKey, f.size() > 3 ? f[3] : "-", false, false);
        read.Add(guid, dict);
        // Both lists grow together, so the same index later leads from an element of the rule back
        // to its id.
        rule.elements.Push(guid);
        ids.push_back(id);
    }
    ParamDictByElement write;
    Outcome run;
    // The call reads from one dictionary and fills the other. What it leaves out of the second
    // needs no change, and the error mark is passed in as false so that only this run can set it.
    RenumRule_AssignPositions(rule, read, write, run.errorMark);
    for (UIndex i = 0; i < rule.elements.GetSize(); ++i) {
        const ParamDict* dict = write.GetPtr(rule.elements[i]);
        if (dict == nullptr) continue;
        const ParamValue& v = dict->Get(PosKey);
        if (!run.written.empty()) run.written += " ";
        // The number is shown for an integer position and the text for the others. Padding affects
        // only the text, so a padded integer still appears here as a plain number.
        run.written += ids[i] + "=" +
                       (v.val.type == API_PropertyIntegerValueType ? std::to_string(v.val.intValue)
                                                                   : v.val.uniStringValue.ToUtf8());
    }
    run.counters = std::to_string(rule.changed) + " " + std::to_string(rule.ignored) + " " +
                   std::to_string(rule.skipped) + " " + std::to_string(rule.errors);
    return run;
}

// A row is checked in three ways because the written text alone cannot tell why an element is
// missing: it may already hold its number, be ignored, be skipped or have failed. The counters and
// the mark separate these cases.
TEST_F(RenumPositionsTest, AssignsGroupPositions)
{
    struct Case {
        const char* what;
        const char* elements;
        Int32 mode;
        Int32 width;
        bool intPosition;
        const char* written;
        const char* counters;  // changed ignored skipped errors
        bool errorMark;
    };
    // In the row with kept numbers, A holds 1 and C holds 3, so B takes the gap at 2 and D
    // continues with 4. Where an ignored element holds 100, the new number 1 stays "1" in mode 1
    // when the delimiters differ, becomes "001" in mode 2 and gets two leading blanks in mode 4. A
    // width of 3 applies to kept numbers too, so a kept 2 is rewritten as "002" and counted as
    // changed.
    const Case cases[] = {
        {"equal criteria share a number; a carrier is not written", "E1:T||A;E2:T||B;E3:T|1|A", 0, 0, false,
         "E1=1 E2=2", "2 0 0 0", false},
        {"criteria 01 and 1 are equal", "E1:T||01;E2:T||1;E3:T||2", 0, 0, false, "E1=1 E2=1 E3=2", "3 0 0 0",
         false},
        {"a text flag keeps a position and new members join it", "E1:x|5|A;E2:x||A;E3:x||B", 0, 0, false,
         "E2=5 E3=1", "2 0 0 0", false},
        {"a kept number is never handed to a new group", "E1:x|1|A;E2:x||B;E3:x|3|C;E4:x||D", 0, 0, false,
         "E2=2 E4=4", "2 0 0 0", false},
        {"ignored positions are reserved and joined by equal criteria",
         "E1:ignore|2|A;E2:x||B;E3:x||C;E4:x||A;E5:Исключить|3|Z", 0, 0, false, "E2=1 E3=4 E4=2", "3 2 0 0",
         false},
        {"the ignored group takes its most frequent position", "E1:ignore|7|A;E2:ignore|4|A;E3:ignore|4|A;E4:x||A",
         0, 0, false, "E4=4", "1 3 0 0", false},
        {"skip words and false skip", "E1:skip||A;E2:Пропуск||B;E3:F||C;E4:x||D", 0, 0, false, "E4=1", "1 0 3 0",
         false},
        {"a locked element is ignored and reserves its number", "LOCKED:T|1|A;E1:T||B", 0, 0, false, "E1=2",
         "1 1 0 0", false},
        {"zero padding to the greatest ignored position", "E1:ignore|10|A;E2:x||B", 1, 0, false, "E2=01", "1 1 0 0",
         false},
        {"blank padding", "E1:ignore|10|A;E2:x||B", 3, 0, false, "E2= 1", "1 1 0 0", false},
        {"width pads every number, kept ones too", "E1:x|2|A;E2:x||B", 1, 3, false, "E1=002 E2=001", "2 0 0 0",
         false},
        {"mode 1 pads per delimiter value", "E1:ignore|100|A|X;E2:x||B|Y", 1, 0, false, "E2=1", "1 1 0 0", false},
        {"mode 2 pads over all delimiter values", "E1:ignore|100|A|X;E2:x||B|Y", 2, 0, false, "E2=001", "1 1 0 0",
         false},
        {"mode 4 pads with blanks over all delimiter values", "E1:ignore|100|A|X;E2:x||B|Y", 4, 0, false,
         "E2=  1", "1 1 0 0", false},
        {"each delimiter value numbers from 1", "E1:T||A|X;E2:T||B|Y;E3:T||C|X", 0, 0, false, "E1=1 E2=1 E3=2",
         "3 0 0 0", false},
        {"delimiters 01 and 1 group apart but share used numbers", "E1:T||A|01;E2:T||B|1", 0, 0, false,
         "E1=1 E2=2", "2 0 0 0", false},
        {"a non-numeric position keeps its text and is not padded", "E1:x|A1|A;E2:x||A", 1, 3, false, "E2=A1",
         "1 0 0 0", false},
        {"integer positions: padding changes only the text", "E1:T|1|A;E2:T|0|B", 1, 3, true, "E2=2", "1 0 0 0",
         false},
        {"missing flag or position is skipped silently", "E1:-||A;E2:T|-|B;E3:T||C", 0, 0, false, "E3=1",
         "1 0 2 0", false},
        {"empty criteria of a skipped element is silent", "E1:skip||;E2:T||B", 0, 0, false, "E2=1", "1 0 1 0",
         false},
        {"empty criteria of an element to number is an error", "E1:T||;E2:T||B", 0, 0, false, "E2=1", "1 0 1 1",
         true},
        {"after an error a skipped element's empty criteria is one too", "E1:!||A;E2:skip||;E3:T||B", 0, 0, false,
         "E3=1", "1 0 2 2", true},
        {"invalid position, criteria and delimiter", "E1:T|!|A;E2:T||!;E3:T||C|!;E4:T||D", 0, 0, false, "E4=1",
         "1 0 3 3", true},
    };
    for (const Case& c : cases) {
        const Outcome run = Assign(c.elements, c.mode, c.width, c.intPosition);
        EXPECT_EQ(run.written, c.written) << c.what;
        EXPECT_EQ(run.counters, c.counters) << c.what;
        EXPECT_EQ(run.errorMark, c.errorMark) << c.what;
    }
}

// No position is kept or ignored here, so the width has to come from the new numbers themselves.
// The greatest is 12, which has two digits, and the first nine get a leading zero.
TEST_F(RenumPositionsTest, ModeNullPadsTwelveNewNumbers)
{
    std::string elements;
    for (int i = 1; i <= 12; ++i) {
        // The separator goes between elements only. One at the end would make the split return an
        // empty last element with no id.
        if (i > 1) elements += ";";
        // Different criteria put each element in a group of its own, which is what brings the
        // numbers up to 12.
        elements += "E" + std::to_string(i) + ":T||c" + std::to_string(i);
    }
    EXPECT_EQ(Assign(elements, 1).written,
              "E1=01 E2=02 E3=03 E4=04 E5=05 E6=06 E7=07 E8=08 E9=09 E10=10 E11=11 E12=12");
}

TEST_F(RenumPositionsTest, PositionHelpers)
{
    GS::Array<RenumPos> list;
    // An empty list is allowed and gives an empty text.
    EXPECT_EQ(RenumPos_MostFrequent(list).text, "");
    for (const char* text : {"a", "b", "c"}) {
        RenumPos p;
        p.text = text;
        list.Push(p);
    }
    // Each text occurs once, and the first one wins the tie. After the change below "b" occurs
    // twice and wins although "a" still comes first.
    EXPECT_EQ(RenumPos_MostFrequent(list).text, "a");
    list[2].text = "b";
    EXPECT_EQ(RenumPos_MostFrequent(list).text, "b");

    RenumPos number;
    number.hasNumber = true;
    number.number = 7;
    number.prefix = "K-";
    number.suffix = "/x";
    RenumPos reference;
    reference.text = "K-0100/x";  // no number: its text length counts
    number.Pad(reference, 2, 0);
    // The reference text has eight characters. The 7 grows to six digits, so that prefix and
    // digits together are eight long, and the suffix follows unpadded.
    EXPECT_EQ(number.text, "K-000007/x");

    RenumUsedTable used;
    RenumRepresentatives reps;
    // The position "01" occupies the number 1 and "2" occupies 2, so the next free number is 3.
    // The delimiter "01" is looked up under "1", which is why the result is stored there as well.
    used["1"]["01"] = "a";
    used["1"]["2"] = "b";
    EXPECT_EQ(RenumPos_NextFree(used, reps, "01", "c").text, "3");
    EXPECT_EQ(reps["1"]["c"].number, 3);

    // Runs of digits are compared as numbers, so 2 comes before 10. Leading zeros do not count,
    // which makes the next pair equal.
    EXPECT_LT(NaturalCompare_ReNum("a2", "a10"), 0);
    EXPECT_EQ(NaturalCompare_ReNum("x01", "x1"), 0);
}

}  // namespace
