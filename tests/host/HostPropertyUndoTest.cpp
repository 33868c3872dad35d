// A step that only writes property values keeps those values, not the element: undo, rollback and
// nested steps still give back the project, the order of each element's values and its stamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "API/ElementTool.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "API/Undo.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"

namespace {

using Host::Model::Element;

// The prefix has 35 characters and a guid 36, so n must be a single digit: Definition(3) ends in
// 003, while 10 would make the text one character too long.
API_Guid Definition(int n) { return APIGuidFromString(("5B000000-0000-4000-8000-00000000000" + std::to_string(n)).c_str()); }

// The digits of these six must match the guids that Walls writes into its property group, or every
// write would name an unknown definition.
const API_Guid kText = Definition(1);
const API_Guid kNumber = Definition(2);
const API_Guid kChoice = Definition(3);
const API_Guid kNote = Definition(4);
const API_Guid kLength = Definition(5);
const API_Guid kFixed = Definition(6);
// The key of the enumeration value "y". The key of "x", which ends in e1, is spelled out where a
// test needs it.
const API_Guid kChoiceY = APIGuidFromString("5B000000-0000-4000-8000-0000000000e2");

// Walls W-0 … W-(count-1), locked, each storing Text, Number and Choice in that order; the
// definitions Note and Length hold no value until written, Fixed is read-only.
std::string Walls(int count)
{
    std::string text = R"({"layers": [{"name": "Open"}], "propertyGroups": [{"name": "G", "properties": [
      {"guid": "5B000000-0000-4000-8000-000000000001", "name": "Text"},
      {"guid": "5B000000-0000-4000-8000-000000000002", "name": "Number", "type": "integer"},
      {"guid": "5B000000-0000-4000-8000-000000000003", "name": "Choice", "collection": "singleEnum", "values": [
        {"guid": "5B000000-0000-4000-8000-0000000000e1", "value": "x"},
        {"guid": "5B000000-0000-4000-8000-0000000000e2", "value": "y"}]},
      {"guid": "5B000000-0000-4000-8000-000000000004", "name": "Note"},
      {"guid": "5B000000-0000-4000-8000-000000000005", "name": "Length", "type": "real", "measure": "length"},
      {"guid": "5B000000-0000-4000-8000-000000000006", "name": "Fixed", "editable": false}]}],
      "elements": [)";
    for (int i = 0; i < count; ++i) {
        // A comma goes before each wall but the first, so a count of 0 still gives a valid, empty
        // array.
        if (i != 0) text += ",";
        const std::string n = std::to_string(i);
        // For i = 2 this gives W-2 from [2, 0] to [2, 3] with Text "t2", Number 2 and Choice "x".
        // Tests that write the starting values back rely on this pattern. Every wall starts
        // locked, so unlocking it is a real change.
        text += R"({"type": "Wall", "id": "W-)" + n + R"(", "layer": "Open", "locked": true, "position": [[)" + n +
                R"(, 0], [)" + n + R"(, 3]], "properties": {"G/Text": "t)" + n + R"(", "G/Number": )" + n +
                R"(, "G/Choice": "x"}})";
    }
    return text + "]}";
}

API_Property Value(const API_Guid& definition, API_VariantType type)
{
    API_Property property;
    property.definition.guid = definition;
    // Marks the value as the element's own, where Reset sets true to drop it. The caller must
    // still fill the variant field that belongs to the given type.
    property.isDefault = false;
    property.value.variantStatus = API_VariantStatusNormal;
    property.value.singleVariant.variant.type = type;
    return property;
}

API_Property Text(const API_Guid& definition, const char* text)
{
    API_Property property = Value(definition, API_PropertyStringValueType);
    property.value.singleVariant.variant.uniStringValue = text;
    return property;
}

API_Property Number(Int32 number)
{
    // Bound to the Number definition; a test that wants an integer sent elsewhere overwrites the
    // guid afterwards.
    API_Property property = Value(kNumber, API_PropertyIntegerValueType);
    property.value.singleVariant.variant.intValue = number;
    return property;
}

API_Property Length(double metres)
{
    API_Property property = Value(kLength, API_PropertyRealValueType);
    property.value.singleVariant.variant.doubleValue = metres;
    return property;
}

API_Property Choice(const API_Guid& key)
{
    API_Property property = Value(kChoice, API_PropertyGuidValueType);
    property.value.singleVariant.variant.guidValue = key;
    return property;
}

API_Property Reset(const API_Guid& definition)
{
    API_Property property;
    property.definition.guid = definition;
    // No value or type is filled in, because the write is meant to remove the stored value and not
    // to replace it.
    property.isDefault = true;
    return property;
}

// The project text, and what it leaves out: the order of each element's values and, with stamps,
// each element's change stamp.
std::string Snapshot(bool stamps)
{
    std::string text = Host::SaveProjectText();
    // Each element adds one line, such as "W-1: guid guid guid @stamp", with the guids in stored
    // order. Two projects that save the same text still differ here if a value was removed and
    // added back in another place.
    for (const auto& entry : Host::GetProject().elements) {
        text += "\n" + entry.value.id.ToUtf8() + ":";
        for (const auto& value : entry.value.properties) text += " " + APIGuidToString(value.key).ToUtf8();
        // The stamp comes last on its line and starts with " @", the mark by which WithoutStamps
        // finds and cuts it.
        if (stamps) text += " @" + std::to_string(entry.value.modiStamp);
    }
    return text;
}

// Equal texts, or the first line where they part: the texts are too long to print whole.
testing::AssertionResult Same(const std::string& actual, const std::string& expected)
{
    if (actual == expected) return testing::AssertionSuccess();
    // Stops at the first differing byte, or at the end of the shorter text when one begins with
    // the other.
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    // The search starts one byte before the mismatch, since that byte may itself be a line break;
    // at 0 there is nothing before it and at - 1 would wrap. For "ab\ncd" against "ab\nce", at is
    // 4, the break is found at 2 and the excerpts begin at 3.
    const size_t line = actual.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = line == std::string::npos ? 0 : line + 1;
    return testing::AssertionFailure() << "parts at byte " << at << ": \"" << actual.substr(from, at - from + 60)
                                       << "\" against \"" << expected.substr(from, at - from + 60) << "\"";
}

class HostPropertyUndoTest : public TestHost::HostTest {
protected:
    // The body's error code comes back as the result of the command, so a test can tell a finished
    // step from one rolled back.
    static GSErrCode Step(const std::function<GSErrCode()>& body) { return ACAPI_CallUndoableCommand("Step", body); }

    static GSErrCode Write(const char* id, const GS::Array<API_Property>& properties)
    {
        return ACAPI_Element_SetProperties(Id(id), properties);
    }

    // Changes the element itself and not a property value, which is how the tests bring about a
    // step that must keep the element whole.
    static GSErrCode Unlock(const char* id) { return ACAPI_Element_Tool({Id(id)}, APITool_Unlock, nullptr); }
};

TEST_F(HostPropertyUndoTest, APropertyWriteKeepsOnlyTheValuesAndUndoGivesTheProjectBack)
{
    struct Case {
        const char* name;
        std::vector<GS::Array<API_Property>> writes;  // one SetProperties call each
        // How many elements the step is expected to keep as full copies: 0 when the old values are
        // enough, 1 when W-1500 itself is copied.
        size_t whole;
    };
    // Values are stored as Text, Number, Choice. The table expects 0 while resets take values off
    // the end: Choice, then Number, leaves Text, and adding Choice before Number gives a new order
    // that undo must turn back. It expects 1 when a reset takes a value with others behind it,
    // such as Number before Choice.
    const std::vector<Case> cases = {
        {"changed", {{Text(kText, "new"), Number(7)}}, 0},
        {"added", {{Text(kNote, "n"), Length(2.5)}}, 0},
        {"last reset", {{Reset(kChoice)}}, 0},
        {"last reset, then set again", {{Reset(kChoice)}, {Choice(kChoiceY)}}, 0},
        {"added, then reset", {{Text(kNote, "n"), Reset(kNote), Reset(kChoice), Reset(kNumber)}}, 0},
        {"reset and added back in another order", {{Reset(kChoice), Reset(kNumber), Choice(kChoiceY), Number(3)}}, 0},
        {"reset of a value not stored", {{Reset(kNote)}, {Text(kText, "t")}}, 0},
        {"reset amid the values", {{Text(kNote, "n"), Reset(kNumber), Text(kText, "z")}}, 1},
        {"all reset, from the first", {{Reset(kText), Reset(kNumber), Reset(kChoice)}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, so W-1500 starts with the same three values and no case
        // builds on the one before.
        LoadText(Walls(2000));
        const std::string before = Snapshot(true);
        const std::string text = Host::SaveProjectText();
        ASSERT_EQ(Step([&c] {
                      for (const GS::Array<API_Property>& write : c.writes)
                          if (const GSErrCode err = Write("W-1500", write); err != NoError) return err;
                      return NoError;
                  }),
                  NoError);
        // One step holding one element, although the project has 2000 walls: the step keeps what
        // was written and not the whole project.
        EXPECT_EQ(Host::GetUndoStepElementCounts(), std::vector<size_t>{1});
        EXPECT_EQ(Host::GetUndoStepWholeElementCounts(), std::vector<size_t>{c.whole});
        // Without a real change the comparison after the undo would prove nothing. The row that
        // resets an unstored value therefore also writes "t" over "t1500". A plain truth check
        // keeps the two long texts out of the failure message.
        ASSERT_TRUE(Host::SaveProjectText() != text);
        ASSERT_TRUE(Host::UndoLastStep());
        EXPECT_TRUE(Same(Snapshot(true), before));
    }
}

TEST_F(HostPropertyUndoTest, AFailingWriteAppliesNothingAndAStepThatEndsAsItBeganLeavesNothing)
{
    LoadText(Walls(3));
    const std::string before = Snapshot(true);
    const std::string text = Host::SaveProjectText();
    struct Case {
        const char* name;
        GS::Array<API_Property> write;
        GSErrCode expected;
    };
    API_Property wrongType = Number(1);
    // An integer value now aimed at the Text definition, which holds strings.
    wrongType.definition.guid = kText;
    API_Property missing = Text(kText, "m");
    missing.definition.guid = APIGuidFromString("5B000000-0000-4000-8000-0000000000ff");
    // In each row the refused write comes last, after writes that are valid alone, so there is
    // something that must not remain. Choice(kText) passes a guid that exists, but as a definition
    // and not as a key of the enumeration.
    const std::vector<Case> cases = {
        {"read-only", {Text(kText, "a"), Reset(kChoice), Text(kFixed, "f")}, APIERR_READONLY},
        {"wrong type", {Reset(kChoice), Text(kNote, "a"), wrongType}, APIERR_BADPARS},
        {"unknown enumeration key", {Number(9), Choice(kText)}, APIERR_BADPARS},
        {"unknown definition", {Number(9), missing}, APIERR_BADID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Step([&c] { return Write("W-1", c.write); }), c.expected);
        EXPECT_TRUE(Same(Snapshot(true), before));
    }
    // Written and written back: nothing to undo.
    ASSERT_EQ(Step([] {
                  EXPECT_EQ(Write("W-1", {Text(kText, "other"), Reset(kChoice), Text(kNote, "n")}), NoError);
                  // Text goes from "t1" to "other" and back, Choice leaves and returns as "x", and
                  // Note comes and goes. What remains is Text, Number, Choice in the starting
                  // order.
                  return Write("W-1", {Text(kText, "t1"), Choice(APIGuidFromString("5B000000-0000-4000-8000-0000000000e1")),
                                       Reset(kNote)});
              }),
              NoError);
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    // Compares the saved text alone, without stamps, because this step finished and was neither
    // undone nor rolled back.
    EXPECT_TRUE(Same(Host::SaveProjectText(), text));
}

// A whole change and property writes to one element in one step, in both orders; each as a
// step kept and undone, and as a step that fails.
TEST_F(HostPropertyUndoTest, AWholeChangeAndPropertyWritesInOneStepInEitherOrder)
{
    struct Case {
        const char* name;
        // Run three times per case, so each undo or rollback must restore the start that the next
        // run relies on.
        std::function<GSErrCode()> body;
    };
    const std::vector<Case> cases = {
        {"written, then changed whole",
         [] {
             EXPECT_EQ(Write("W-2", {Text(kText, "a"), Text(kNote, "n"), Reset(kChoice)}), NoError);
             return Unlock("W-2");
         }},
        {"changed whole, then written",
         [] {
             EXPECT_EQ(Unlock("W-2"), NoError);
             return Write("W-2", {Text(kText, "a"), Reset(kNumber)});
         }},
        // The last write puts the value back as it began, but the whole copy holds "a".
        {"written, changed whole, written back",
         [] {
             EXPECT_EQ(Write("W-2", {Text(kText, "a"), Reset(kChoice)}), NoError);
             // At this point the wall holds "a" and no Choice. A copy taken now cannot bring back
             // "t2" and "x", so the values kept at the first write are still needed.
             EXPECT_EQ(Unlock("W-2"), NoError);
             return Write("W-2", {Text(kText, "t2"), Choice(APIGuidFromString("5B000000-0000-4000-8000-0000000000e1"))});
         }},
        {"written, deleted",
         [] {
             EXPECT_EQ(Write("W-2", {Number(5), Text(kNote, "n")}), NoError);
             // Removes the wall straight from the model, with no element call in between, and the
             // step must still be able to bring it back.
             Host::GetProject().elements.Delete(Id("W-2"));
             return NoError;
         }},
        {"a middle value reset after a write",
         [] {
             EXPECT_EQ(Write("W-2", {Reset(kChoice), Text(kNote, "n")}), NoError);
             // Choice is already gone and Note added, so Text is now reset from the front with
             // Number and Note behind it.
             return Write("W-2", {Reset(kText), Length(1.0)});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadText(Walls(5));
        const std::string before = Snapshot(true);
        ASSERT_EQ(Step(c.body), NoError);
        // Holds also for the row that writes its values back, since the wall stays unlocked and
        // the step has something to undo.
        ASSERT_EQ(Host::GetUndoSteps().size(), 1u);
        ASSERT_TRUE(Host::UndoLastStep());
        EXPECT_TRUE(Same(Snapshot(true), before));
        EXPECT_EQ(Step([&c] {
                      EXPECT_EQ(c.body(), NoError);
                      return APIERR_CANCEL;
                  }),
                  APIERR_CANCEL);
        EXPECT_TRUE(Same(Snapshot(true), before));
        // The body's own result is ignored; the exception ends the step after all changes are
        // made. It must reach the caller, and the project must be restored on the way. The return
        // type is spelled out because a lambda that only throws would otherwise return void.
        EXPECT_THROW(Step([&c]() -> GSErrCode {
                         c.body();
                         throw std::runtime_error("broken off");
                     }),
                     std::runtime_error);
        EXPECT_TRUE(Same(Snapshot(true), before));
    }
}

TEST_F(HostPropertyUndoTest, NestedStepsHandTheirValuesOutwardOrPutThemBack)
{
    LoadText(Walls(5));
    const std::string before = Snapshot(true);

    // A failing inner step puts back its own writes, also on an element the outer step wrote.
    ASSERT_EQ(Step([] {
                  EXPECT_EQ(Write("W-1", {Text(kText, "outer"), Reset(kChoice)}), NoError);
                  // The state a failing inner step must return to: the outer step's writes
                  // included, not the project as loaded.
                  const std::string outer = Snapshot(true);
                  EXPECT_EQ(Step([] {
                                // W-1 holds Text and Number here. Resetting Number and setting it
                                // again puts it behind Note, so the rollback has to restore the
                                // order as well as the value.
                                EXPECT_EQ(Write("W-1", {Text(kNote, "inner"), Reset(kNumber), Number(4)}), NoError);
                                EXPECT_EQ(Write("W-2", {Reset(kText)}), NoError);
                                return APIERR_CANCEL;
                            }),
                            APIERR_CANCEL);
                  EXPECT_TRUE(Same(Snapshot(true), outer));
                  // A finished inner step's values go to the outer one, which kept W-1's first.
                  return Step([] {
                      // Text on W-1 has gone from "t1" to "outer" to "inner". The single undo
                      // below must land on "t1", so the value kept first has to win when the inner
                      // step hands its values over.
                      EXPECT_EQ(Write("W-1", {Text(kText, "inner"), Reset(kNumber), Choice(kChoiceY)}), NoError);
                      return Write("W-3", {Reset(kChoice), Text(kNote, "n")});
                  });
              }),
              NoError);
    // The two are W-1 and W-3. W-2 was written only by the inner step that failed, so it leaves no
    // trace in the outer one.
    EXPECT_EQ(Host::GetUndoStepElementCounts(), std::vector<size_t>{2});
    EXPECT_EQ(Host::GetUndoStepWholeElementCounts(), std::vector<size_t>{0});
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_TRUE(Same(Snapshot(true), before));

    // A failing outer step takes back what its finished inner step wrote.
    EXPECT_EQ(Step([] {
                  // W-1 already stores 1, so the differences to take back come from the inner
                  // step, which by then has finished without error.
                  EXPECT_EQ(Write("W-1", {Number(1)}), NoError);
                  EXPECT_EQ(Step([] { return Write("W-1", {Reset(kChoice), Reset(kNumber), Text(kNote, "n")}); }),
                            NoError);
                  return APIERR_GENERAL;
              }),
              APIERR_GENERAL);
    EXPECT_TRUE(Same(Snapshot(true), before));

    // Inner writes on elements the outer step keeps whole, before and after it: the outer's copy
    // covers them; and an inner whole change of an element the outer step wrote.
    ASSERT_EQ(Step([] {
                  // W-1 is changed whole first and written by the inner step later; W-2 is written
                  // first and changed whole by the inner step. Either way the finished step must
                  // hold one full copy of each.
                  EXPECT_EQ(Unlock("W-1"), NoError);
                  EXPECT_EQ(Write("W-2", {Text(kText, "outer"), Reset(kChoice)}), NoError);
                  EXPECT_EQ(Step([] {
                                EXPECT_EQ(Write("W-1", {Reset(kChoice), Text(kText, "inner")}), NoError);
                                EXPECT_EQ(Write("W-2", {Reset(kNumber), Text(kNote, "inner")}), NoError);
                                return Unlock("W-2");
                            }),
                            NoError);
                  return Write("W-2", {Text(kText, "last")});
              }),
              NoError);
    EXPECT_EQ(Host::GetUndoStepElementCounts(), std::vector<size_t>{2});
    // Both elements count as whole, and the later write of "last" to W-2 adds no third entry.
    EXPECT_EQ(Host::GetUndoStepWholeElementCounts(), std::vector<size_t>{2});
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_TRUE(Same(Snapshot(true), before));
}

// Random steps of property writes, whole changes, creations and deletions, some nested, some
// failing, and undos, each compared with the project as it stood before.
class RandomSteps {
public:
    explicit RandomSteps(unsigned seed) : random_(seed) {}

    // Gives 0 to n - 1. n must be at least 1, because n - 1 would wrap for 0.
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    API_Guid AnyElement()
    {
        const GS::Array<API_Guid> keys = Host::GetProject().elements.GetKeys();
        // The null guid stands for a project with no elements left. Callers test for it, as Below
        // must not be given an empty range.
        return keys.IsEmpty() ? APINULLGuid : keys[static_cast<UIndex>(Below(keys.GetSize()))];
    }

    API_Property AnyWrite()
    {
        const size_t which = Below(7);
        // Definitions 1 to 5 only, which leaves out the read-only Fixed.
        if (which == 0) return Reset(Definition(1 + static_cast<int>(Below(5))));
        // With just three values to draw from, a write often repeats what is stored or restores an
        // earlier value, so some steps end as they began.
        const std::string text = "v" + std::to_string(Below(3));
        switch (which) {
            case 1: return Text(kText, text.c_str());
            case 2: return Number(static_cast<Int32>(Below(3)));
            case 3: return Choice(Below(2) == 0 ? kChoiceY : APIGuidFromString("5B000000-0000-4000-8000-0000000000e1"));
            case 4: return Length(static_cast<double>(Below(3)));
            // Draws 5 and 6 both end here, so Note is written twice as often as any other single
            // definition.
            default: return Text(kNote, text.c_str());
        }
    }

    void Change()
    {
        Host::Model::Project& project = Host::GetProject();
        const API_Guid some = AnyElement();
        // One draw in ten each creates, deletes, flips a lock or opens a nested step; the other
        // six write properties. The first three edit the model directly, so the step sees changes
        // made without an API call.
        switch (Below(10)) {
            case 0: {
                Element made;
                made.guid = Host::Model::NewGuid(project);
                made.type = API_ObjectID;
                made.layer = 1;
                // The counter is not wound back when a step fails or is undone, so ids within a
                // run do not repeat.
                made.id = "N-" + GS::UniString(std::to_string(++made_).c_str());
                project.elements.Add(made.guid, made);
                break;
            }
            case 1:
                if (some != APINULLGuid) {
                    project.elements.Delete(some);
                }
                break;
            case 2:
                if (some != APINULLGuid) {
                    // Dereferenced without a test because the guid was just taken from the
                    // project's own keys.
                    Element& changed = *Host::Model::FindElement(project, some);
                    changed.locked = !changed.locked;
                }
                break;
            case 3:
                // Nested calls Change again, so steps can nest to any depth. It ends in practice
                // because a nested step makes two changes on average and only one in ten of them
                // opens another.
                Nested();
                break;
            default:
                if (some != APINULLGuid) {
                    GS::Array<API_Property> writes;
                    for (size_t i = 0, n = 1 + Below(3); i < n; ++i) writes.Push(AnyWrite());
                    if (Below(12) == 0) writes.Push(Text(kFixed, "refused"));
                    // The result is left unread: a refused list fails this call but not the step,
                    // which carries on with its next change.
                    ACAPI_Element_SetProperties(some, writes);
                }
                break;
        }
    }

    void Nested()
    {
        const bool fail = Below(3) == 0;
        const std::string before = Snapshot(true);
        const GSErrCode err = ACAPI_CallUndoableCommand("Inner", [&]() -> GSErrCode {
            for (size_t i = 0, n = 1 + Below(3); i < n; ++i) Change();
            return fail ? APIERR_CANCEL : NoError;
        });
        // Only a rollback can be checked here. When the inner step finishes, its changes belong to
        // the enclosing step and are tested by that step's own rollback or undo.
        if (err != NoError) {
            EXPECT_TRUE(Same(Snapshot(true), before));
        }
    }

    // One step, or an undo; false at the first mismatch.
    bool Act(int round)
    {
        if (Below(6) == 0) {
            if (kept_.empty()) return true;
            EXPECT_TRUE(Host::UndoLastStep());
            // Copied before pop_back, which destroys the string that back() refers to.
            const std::string expected = kept_.back();
            kept_.pop_back();
            EXPECT_TRUE(Same(Snapshot(false), expected)) << "undo, round " << round;
            // Compared again because a failed EXPECT does not stop the run; the result tells the
            // caller to stop.
            return Snapshot(false) == expected;
        }
        const bool fail = Below(6) == 0;
        const std::string before = Snapshot(true);
        // Taken before the step, so that the size afterwards shows whether the step left an entry.
        const size_t steps = Host::GetUndoSteps().size();
        const GSErrCode err = ACAPI_CallUndoableCommand("Act", [&]() -> GSErrCode {
            for (size_t i = 0, n = 1 + Below(5); i < n; ++i) Change();
            return fail ? APIERR_CANCEL : NoError;
        });
        if (err != NoError) {
            EXPECT_TRUE(Same(Snapshot(true), before)) << "rollback, round " << round;
            return Snapshot(true) == before;
        }
        if (Host::GetUndoSteps().size() > steps) {
            // Pushed only when the undo list grew, so the last entry here stays matched with the
            // step that the next undo takes back.
            kept_.push_back(WithoutStamps(before));
        } else {
            // A finished step that left no entry must have left the project as it was, apart from
            // stamps.
            EXPECT_TRUE(Same(Snapshot(false), WithoutStamps(before))) << "step left nothing, round " << round;
        }
        return true;
    }

    size_t Kept() const { return kept_.size(); }

private:
    static std::string WithoutStamps(const std::string& snapshot)
    {
        std::string out;
        size_t at = 0;
        while (at < snapshot.size()) {
            // Cuts from each " @" up to the line break, so "W-1: a b @7\nW-2:" becomes "W-1: a
            // b\nW-2:". Any " @" counts as a stamp, so the project text itself must not hold that
            // pair.
            const size_t mark = snapshot.find(" @", at);
            if (mark == std::string::npos) {
                out += snapshot.substr(at);
                break;
            }
            out += snapshot.substr(at, mark - at);
            // The next piece starts at the line break itself, which keeps it in the result. The
            // last line has none, and the loop ends there.
            at = snapshot.find('\n', mark);
            if (at == std::string::npos) break;
        }
        return out;
    }

    std::mt19937 random_;
    // The expected project before each step that can still be undone, oldest first and without
    // stamps.
    std::vector<std::string> kept_;
    int made_ = 0;
};

TEST_F(HostPropertyUndoTest, RandomStepsAndUndoGiveEachEarlierProjectBack)
{
    LoadText(Walls(12));
    const std::string loaded = Snapshot(false);
    RandomSteps run(5656);
    size_t deepest = 0;
    for (int round = 0; round < 600; ++round) {
        // Act has already reported the mismatch, and later rounds would only compare against a
        // state that is known to be wrong.
        if (!run.Act(round)) return;
        deepest = std::max(deepest, run.Kept());
    }
    // Makes sure the run really piled up steps: had the list stayed short, the undo checks would
    // have covered little.
    EXPECT_GT(deepest, 20u);
    // The condition does the work and undoes one step per pass until none is left, which must lead
    // back to the twelve walls as loaded.
    while (Host::UndoLastStep()) {
    }
    EXPECT_TRUE(Same(Snapshot(false), loaded));
}

}  // namespace
