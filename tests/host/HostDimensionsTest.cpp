// Linear dimensions in the host: their record and points as the add-on reads them, writing
// segment notes back through ACAPI_Element_Change, and their section of the project file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"

namespace {

// Each test loads a project file and works on its dimensions by ID. Points reads the memo, a test
// edits its own copy, and ChangeNotes writes that copy back in an undo step. The stored result
// shows only when Points is called again, since memos here are snapshots.
class HostDimensionsTest : public TestHost::HostTest {
protected:
    // Asks for the dimension points alone. A failed read is recorded as a failure but does not
    // stop the test, because the memo is still returned; callers then index a list that may be
    // empty.
    static API_ElementMemo Points(const char* id)
    {
        API_ElementMemo memo;
        EXPECT_EQ(ACAPI_Element_GetMemo(Id(id), &memo, APIMemoMask_DimElems), NoError);
        return memo;
    }

    // The result of the write comes back as the result of the command, so a test can compare the
    // exact error code of a write made inside the step.
    static GSErrCode InStep(const std::function<GSErrCode()>& write) { return ACAPI_CallUndoableCommand("test", write); }

    // The record is read afresh and the element mask stays empty, so the memo is the only thing
    // the host is asked to write. The memo mask is a parameter so that a test can ask for the
    // wrong lists.
    static GSErrCode ChangeNotes(const char* id, API_ElementMemo& memo, UInt64 memoMask = APIMemoMask_DimElems)
    {
        API_Element element = Read(id);
        API_ElementMask mask;
        return InStep([&] { return ACAPI_Element_Change(&element, &mask, &memo, memoMask); });
    }
};

TEST_F(HostDimensionsTest, RecordAndPointsReadAsTheFileGivesThem)
{
    Load("dim_rounding.json");
    const API_Element record = Read("D-ROUND");
    EXPECT_TRUE(record.header.hasMemo);
    EXPECT_EQ(record.dimension.pen, 5);
    EXPECT_EQ(record.dimension.noteFlag, 1);

    const API_ElementMemo round = Points("D-ROUND");
    ASSERT_EQ(round.dimElems.GetSize(), 2u);
    EXPECT_EQ(round.dimElems[0].base.type.typeID, API_WallID);
    EXPECT_EQ(round.dimElems[1].base.guid, Id("W-2"));
    // The value stays unrounded at 1.234 while the note's text is "1234", the value times a
    // thousand. For a measured note the custom text stays empty.
    EXPECT_DOUBLE_EQ(round.dimElems[1].dimVal, 1.234);
    const API_NoteType& measured = round.dimElems[1].note;
    EXPECT_EQ(measured.notePen, 5);  // the dimension's pen when the point gives none
    EXPECT_EQ(measured.contentType, API_NoteContent_Measured);
    EXPECT_EQ(measured.content, "1234");
    EXPECT_EQ(measured.contentUStr, "");

    const API_NoteType& custom = Points("D-CUSTOM").dimElems[1].note;
    EXPECT_EQ(custom.notePen, 20);
    EXPECT_EQ(custom.contentType, API_NoteContent_Custom);
    EXPECT_EQ(custom.content, "abc");
    EXPECT_EQ(Points("D-OPENING").dimElems[2].base.type.typeID, API_OpeningID);

    // Other lists of the mask stay empty; other elements have no points.
    API_ElementMemo wall;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("W-1"), &wall), NoError);
    EXPECT_TRUE(wall.dimElems.IsEmpty());
}

TEST_F(HostDimensionsTest, ChangeWritesTheNotesAndStampsTheDimension)
{
    Load("dim_rounding.json");
    const UInt64 before = Read("D-ROUND").header.modiStamp;
    API_ElementMemo memo = Points("D-ROUND");
    // A reference into the memo, so the edits below land in the list that is handed back to the
    // host.
    API_NoteType& note = memo.dimElems[1].note;
    note.notePen = 20;
    note.contentType = API_NoteContent_Custom;
    note.contentUStr = "1240";
    note.noteFlag = 0;
    memo.dimElems[1].dimVal = 9.0;  // not the note's: stays
    // The mask sets the low 62 bits except bit 30, far more than the points need. The write must
    // still succeed and take the notes.
    ASSERT_EQ(ChangeNotes("D-ROUND", memo, 0x3FFFFFFFBFFFFFFFULL), NoError);
    const API_DimElem after = Points("D-ROUND").dimElems[1];
    EXPECT_EQ(after.note.notePen, 20);
    EXPECT_EQ(after.note.content, "1240");
    EXPECT_EQ(after.note.noteFlag, 0);
    EXPECT_DOUBLE_EQ(after.dimVal, 1.234);
    EXPECT_NE(Read("D-ROUND").header.modiStamp, before);

    // Back to the measured value: the custom text goes.
    API_ElementMemo back = Points("D-CUSTOM");
    // Only the type is switched; the text fields go back as they were read. The host itself has to
    // drop the custom text and give the measured "1234" again.
    back.dimElems[1].note.contentType = API_NoteContent_Measured;
    ASSERT_EQ(ChangeNotes("D-CUSTOM", back), NoError);
    EXPECT_EQ(Points("D-CUSTOM").dimElems[1].note.contentUStr, "");
    EXPECT_EQ(Points("D-CUSTOM").dimElems[1].note.content, "1234");
}

TEST_F(HostDimensionsTest, ChangeRefusesBadNotesAndMemosItCannotWrite)
{
    Load("dim_rounding.json");
    // Kept for the comparison at the end, which shows that none of the refused writes left a
    // trace, not even a new stamp that the file would store.
    const std::string original = Host::SaveProjectText();
    struct Case {
        const char* name;
        const char* id;
        std::function<void(API_ElementMemo&)> edit;
        UInt64 memoMask;
    };
    // Pens run from 1 to 255, so 0 and 256 lie just outside. Popping one of the two points leaves
    // a list whose length no longer matches the dimension. In the last two cases the memo is
    // intact, and the mask or the element is what gets refused.
    const Case cases[] = {
        {"pen 0", "D-ROUND", [](API_ElementMemo& m) { m.dimElems[1].note.notePen = 0; }, APIMemoMask_DimElems},
        {"pen 256", "D-ROUND", [](API_ElementMemo& m) { m.dimElems[1].note.notePen = 256; }, APIMemoMask_DimElems},
        {"content type", "D-ROUND",
         [](API_ElementMemo& m) { m.dimElems[1].note.contentType = static_cast<API_NoteContentType>(2); },
         APIMemoMask_DimElems},
        {"a point less", "D-ROUND", [](API_ElementMemo& m) { m.dimElems.Pop(); }, APIMemoMask_DimElems},
        {"no points bit", "D-ROUND", [](API_ElementMemo&) {}, APIMemoMask_Polygon},
        {"not a dimension", "W-1", [](API_ElementMemo&) {}, APIMemoMask_DimElems},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken from D-ROUND even when the wall is written, so that case is refused for its
        // element and not for an empty memo.
        API_ElementMemo memo = Points("D-ROUND");
        c.edit(memo);
        EXPECT_EQ(ChangeNotes(c.id, memo, c.memoMask), APIERR_BADPARS);
    }
    // Without a memo, an empty element mask is still refused; outside an undo step, every write.
    API_Element element = Read("D-ROUND");
    API_ElementMask mask;
    EXPECT_EQ(InStep([&] { return ACAPI_Element_Change(&element, &mask); }), APIERR_BADPARS);
    API_ElementMemo memo = Points("D-ROUND");
    EXPECT_NE(ACAPI_Element_Change(&element, &mask, &memo, APIMemoMask_DimElems), NoError);
    EXPECT_EQ(Host::SaveProjectText(), original);
}

TEST_F(HostDimensionsTest, DimensionsRoundTripThroughTheFileAndBadOnesNameTheirPlace)
{
    Load("dim_rounding.json");
    // A copy, because the reload below replaces the project it is compared with.
    const Host::Model::Project loaded = Host::GetProject();
    const std::string text = Host::SaveProjectText();
    LoadText(text);
    EXPECT_TRUE(Host::GetProject() == loaded);
    EXPECT_EQ(Host::SaveProjectText(), text);

    struct Case {
        const char* element;
        const char* message;
    };
    // Each element is the only one in its project, so "X" can name nothing. For the unknown key
    // "txt" the expected path ends at the point that holds it.
    const Case cases[] = {
        {R"({"type": "Wall", "dimension": {}})", "$.elements[0].dimension: "},
        {R"({"type": "Dimension", "dimension": {"pen": 0}})", "$.elements[0].dimension.pen: "},
        {R"({"type": "Dimension", "dimension": {"points": [{"on": "X"}]}})", "$.elements[0].dimension.points[0].on: "},
        {R"({"type": "Dimension", "dimension": {"points": [{"txt": "a"}]}})", "$.elements[0].dimension.points[0]"},
        {R"({"type": "Dimension", "dimension": {"points": [{"flag": 256}]}})", "$.elements[0].dimension.points[0].flag: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(std::string(R"({"elements": [)") + c.element + "]}", "d.json", &error));
        // A search limited to position 0 tests for a prefix: the file name and path are fixed, the
        // wording of the reason after them is free.
        EXPECT_EQ(error.rfind(std::string("d.json: ") + c.message, 0), 0u) << error;
    }
}

}  // namespace
