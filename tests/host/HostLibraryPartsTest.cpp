// Library parts with GDL parameters, the editing of an element's parameters, the memo change
// that writes them back and the parameter script, as the host hands them out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/LibraryParts.hpp"
#include "API/Undo.hpp"
#include "HostLibraryParts.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"

namespace {

// These tests open an element's GDL parameters, change them in the host's editing copy, carry that
// copy back through a memo change and compare the result with the project model. Reading and
// changing need an open editing, and the values must be fetched before it is closed. Project
// writes go through InStep, which runs a lambda as an undoable command and returns the code from
// that call; outside such a step the writes are refused. An element stores only its own values,
// while a reading also lists the part's defaults that it does not override.
GSErrCode InStep(const std::function<GSErrCode()>& write) { return ACAPI_CallUndoableCommand("test", write); }

// Fills both the number and the text, because the record does not say which one applies; the type
// of the addressed parameter decides. Change(2, "label", 0.0, "b") therefore sets a text, and the
// 0.0 has no effect.
API_ChangeParamType Change(Int32 index, const char* name, double real, const char* text = "")
{
    API_ChangeParamType change;
    change.index = index;
    // The name must be shorter than API_NameLen, since strncpy pads a short name with zeros but
    // adds no terminator to one that fills the whole count.
    std::strncpy(change.name, name, API_NameLen);
    change.realValue = real;
    change.uStrValue = GS::UniString(text);
    return change;
}

// "name=value" for each parameter, in order.
std::string Listed(const GS::Array<API_AddParType>& params)
{
    std::string out;
    for (const API_AddParType& p : params) {
        if (!out.empty()) out += " ";
        char number[32];
        // Two fixed decimals keep the expected strings exact: 1.2 prints as "1.20".
        std::snprintf(number, sizeof number, "%.2f", p.value.real);
        // Only text parameters print their string; every other type prints the real value, so a
        // boolean that is set would show as "1.00".
        out += p.name.ToUtf8() + "=" + (p.typeID == APIParT_CString ? p.value.uStr.ToUtf8() : number);
    }
    return out;
}

// Windows placed from a part: one with none of its own values, one overriding "B" in its own
// spelling; the part's script sets a parameter the first does not list.
const char* const PlacedFromPart = R"({
  "library": {"parts": [{"name": "Window 1", "gdlParameters": [
    {"name": "A", "type": "length", "value": 1.2},
    {"name": "B", "type": "length", "value": 1.5},
    {"name": "label", "type": "text", "value": "w"}]}]},
  "elements": [
    {"type": "Wall", "id": "W-1"},
    {"type": "Window", "id": "WI-PLAIN", "owner": "W-1", "libraryPart": "Window 1"},
    {"type": "Window", "id": "WI-SET", "owner": "W-1", "libraryPart": "Window 1",
     "gdlParameters": [{"name": "b", "type": "length", "value": 2.0}]}
  ],
  "parameterScripts": [{"element": "WI-PLAIN", "parameters": {"label": "scripted"}}]
})";

// Every test starts from library_parts.json; those that call LoadText afterwards work on that text
// instead.
class HostLibraryPartsTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        TestHost::HostTest::SetUp();
        Load("library_parts.json");
    }

    // Returns the host's code without asserting, so the same helper serves the tests that expect a
    // refusal.
    static GSErrCode Open(const char* id)
    {
        API_ParamOwnerType owner;
        owner.guid = Id(id);
        return ACAPI_LibraryPart_OpenParameters(&owner);
    }

    // Works only between Open and the closing call. It uses EXPECT because a fatal gtest assertion
    // cannot be used in a function that returns a value.
    static GS::Array<API_AddParType> Actual()
    {
        API_GetParamsType params;
        EXPECT_EQ(ACAPI_LibraryPart_GetActParameters(&params), NoError);
        return params.params;
    }

    // Looks the element up anew on each call, so a check after a write or a load sees the model as
    // it is then. The id must exist in the project, because the result is dereferenced directly.
    static const Host::Model::Element& Element(const char* id)
    {
        return *Host::Model::FindElement(Host::GetProject(), Id(id));
    }
};

TEST_F(HostLibraryPartsTest, PartsByIndexWithDefaultsAndElementsNameTheirPart)
{
    API_LibPart part;
    part.index = 2;
    ASSERT_EQ(ACAPI_LibraryPart_Get(&part), NoError);
    EXPECT_EQ(part.docu_UName, "Window 1");
    GS::Array<API_AddParType> defaults;
    ASSERT_EQ(ACAPI_LibraryPart_GetParams(1, &defaults), NoError);
    ASSERT_EQ(defaults.GetSize(), 2u);
    EXPECT_EQ(defaults[1].name, "seatMat");
    // A parameter's index counts from zero, unlike the index of the part itself, which counts from
    // one.
    EXPECT_EQ(defaults[1].index, 1);
    EXPECT_EQ(defaults[1].value.real, 2.0);
    EXPECT_EQ(ACAPI_DisposeAddParHdl(&defaults), NoError);
    EXPECT_TRUE(defaults.IsEmpty());
    // The project has two parts, so 0 and 3 lie just outside the valid range on either side.
    for (const Int32 bad : {0, 3, -1}) {
        part.index = bad;
        EXPECT_EQ(ACAPI_LibraryPart_Get(&part), APIERR_BADINDEX) << bad;
        EXPECT_EQ(ACAPI_LibraryPart_GetParams(bad, &defaults), APIERR_BADINDEX) << bad;
    }

    struct Case {
        const char* id;
        Int32 libInd;
    };
    // An element without a library part reports 0, which can never be mistaken for a part because
    // part indexes start at 1.
    for (const Case& c : {Case{"O-1", 1}, Case{"WI-1", 2}, Case{"O-LOOSE", 0}}) {
        API_Element element;
        element.header.guid = Id(c.id);
        ASSERT_EQ(ACAPI_Element_Get(&element), NoError);
        // Windows keep the part index in their opening data and objects keep it in their own
        // record, so the id decides which member is read.
        const Int32 libInd = std::string(c.id) == "WI-1" ? element.window.openingBase.libInd : element.object.libInd;
        EXPECT_EQ(libInd, c.libInd) << c.id;
    }
}

TEST_F(HostLibraryPartsTest, EditingWorksOnACopyThatTheMemoChangeWritesBack)
{
    // This has to be a copy: Element returns a reference into the project, which would follow the
    // very changes the test wants to detect.
    const GS::Array<API_AddParType> before = Element("O-1").gdlParameters;
    ASSERT_EQ(Open("O-1"), NoError);
    EXPECT_TRUE(Host::IsParameterEditingOpen());
    EXPECT_EQ(Open("O-1"), APIERR_GENERAL);  // one editing at a time
    GS::Array<API_AddParType> params = Actual();
    ASSERT_EQ(params.GetSize(), 8u);  // its own six, then the part's two
    EXPECT_EQ(params[2].index, 2);
    API_ChangeParamType width = Change(0, "WIDTH", 0.8);  // GDL names ignore case
    API_ChangeParamType label = Change(2, "label", 0.0, "b");
    API_ChangeParamType flag = Change(3, "flag", 1.0);
    ASSERT_EQ(ACAPI_LibraryPart_ChangeAParameter(&width), NoError);
    ASSERT_EQ(ACAPI_LibraryPart_ChangeAParameter(&label), NoError);
    ASSERT_EQ(ACAPI_LibraryPart_ChangeAParameter(&flag), NoError);
    // Three changes were accepted, yet the element still has its old values, because they exist
    // only in the editing copy.
    EXPECT_EQ(Element("O-1").gdlParameters, before);
    // Read again before closing: these are the values the memo carries to the element below, and
    // they can no longer be fetched once editing is closed.
    params = Actual();
    EXPECT_EQ(params[0].value.real, 0.8);
    EXPECT_EQ(params[2].value.uStr, "b");
    EXPECT_EQ(params[3].value.real, 1.0);
    ASSERT_EQ(ACAPI_LibraryPart_CloseParameters(), NoError);
    EXPECT_FALSE(Host::IsParameterEditingOpen());

    API_ElementMemo memo;
    memo.params = params;
    ASSERT_EQ(InStep([&] { return ACAPI_Element_ChangeMemo(Id("O-1"), APIMemoMask_AddPars, &memo); }), NoError);
    GS::Array<API_AddParType> own = params;
    own.SetSize(6);  // the part's defaults, unchanged, stay the part's
    EXPECT_EQ(Element("O-1").gdlParameters, own);
    // The whole parameter list was written in one step, so a single undo brings back all three
    // changed values.
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Element("O-1").gdlParameters, before);
}

TEST_F(HostLibraryPartsTest, RefusesWhatTheHostRefuses)
{
    struct Case {
        const char* what;
        API_ChangeParamType change;
    };
    // Each row breaks one rule. The index and the name must point to the same parameter, so
    // "width", which sits at 0, is refused at 1. Arrays and separators cannot be set by a single
    // value, and integers and booleans are not rounded from 1.5 or 0.5.
    const Case refused[] = {
        {"unknown name", Change(0, "depth", 1.0)},
        {"index of another parameter", Change(1, "width", 1.0)},
        {"array", Change(5, "sizes", 1.0)},
        {"separator", Change(4, "sep", 1.0)},
        {"fraction for an integer", Change(1, "count", 1.5)},
        {"fraction for a boolean", Change(3, "flag", 0.5)},
    };
    ASSERT_EQ(Open("O-1"), NoError);
    const GS::Array<API_AddParType> params = Actual();
    // Each case is taken by value because the call wants a pointer to a record that is not const.
    for (Case c : refused) EXPECT_EQ(ACAPI_LibraryPart_ChangeAParameter(&c.change), APIERR_BADPARS) << c.what;
    // A refused change leaves nothing behind, not even in the editing copy.
    EXPECT_EQ(Actual(), params);
    ASSERT_EQ(ACAPI_LibraryPart_CloseParameters(), NoError);

    API_ChangeParamType width = Change(0, "width", 1.0);
    API_GetParamsType none;
    // With the editing closed, reading, changing and closing again all give the same general
    // error, even though this width change would be valid in an open one.
    EXPECT_EQ(ACAPI_LibraryPart_GetActParameters(&none), APIERR_GENERAL);
    EXPECT_EQ(ACAPI_LibraryPart_ChangeAParameter(&width), APIERR_GENERAL);
    EXPECT_EQ(ACAPI_LibraryPart_CloseParameters(), APIERR_GENERAL);
    EXPECT_EQ(Open("W-1"), APIERR_BADELEMENTTYPE);
    API_ParamOwnerType unknown;
    unknown.guid = Host::Model::GuidFromCounter(999);
    EXPECT_EQ(ACAPI_LibraryPart_OpenParameters(&unknown), APIERR_BADID);
    // A failed opening must not leave an editing open, or the next valid one would be refused.
    EXPECT_FALSE(Host::IsParameterEditingOpen());
}

TEST_F(HostLibraryPartsTest, MemoChangeAndScriptAreWritesInsideAnUndoStep)
{
    API_ElementMemo memo;
    memo.params = Element("O-1").gdlParameters;
    memo.params[0].value.real = 2.0;
    API_Elem_Head head;
    head.guid = Id("O-1");
    // The memo itself is valid and is accepted further down, so the missing undo step is the only
    // reason for this refusal.
    EXPECT_EQ(ACAPI_Element_ChangeMemo(head.guid, APIMemoMask_AddPars, &memo), APIERR_NEEDSUNDOSCOPE);
    EXPECT_EQ(ACAPI_LibraryManagement_RunGDLParScript(&head, 0), APIERR_NEEDSUNDOSCOPE);
    EXPECT_EQ(Host::GetRefusedWriteCount("ACAPI_Element_ChangeMemo"), 1);
    EXPECT_EQ(Host::GetRefusedWriteCount("ACAPI_LibraryManagement_RunGDLParScript"), 1);
    EXPECT_TRUE(Host::GetParameterScriptRuns().empty());

    API_ElementMemo twice = memo;
    // Parameter 0 is already "width" and names ignore case, so this memo holds the same name
    // twice.
    twice.params[1].name = "WIDTH";
    API_ElementMemo shortArray = memo;
    // The array parameter at index 5 now has one value fewer than the element's own, and the memo
    // is refused as a whole.
    shortArray.params[5].value.realArray.Pop();
    API_Elem_Head wall;
    wall.guid = Id("W-1");
    // Refused calls do not end the step: the lambda returns only the code of its last call, so the
    // valid memo change and the script run still take effect. The memo goes first, because the
    // script then overwrites parameters 1 and 2 and leaves the 2.0 in parameter 0 alone.
    const GSErrCode err = InStep([&] {
        EXPECT_EQ(ACAPI_Element_ChangeMemo(head.guid, APIMemoMask_AddPars, &twice), APIERR_BADPARS);
        EXPECT_EQ(ACAPI_Element_ChangeMemo(head.guid, APIMemoMask_AddPars, &shortArray), APIERR_BADPARS);
        EXPECT_EQ(ACAPI_Element_ChangeMemo(head.guid, APIMemoMask_Polygon, &memo), APIERR_BADPARS);
        EXPECT_EQ(ACAPI_LibraryManagement_RunGDLParScript(&wall, 0), APIERR_BADELEMENTTYPE);
        EXPECT_EQ(ACAPI_Element_ChangeMemo(head.guid, APIMemoMask_AddPars, &memo), NoError);
        return ACAPI_LibraryManagement_RunGDLParScript(&head, 0);
    });
    ASSERT_EQ(err, NoError);
    EXPECT_EQ(Element("O-1").gdlParameters[0].value.real, 2.0);
    // Only the run that succeeded is recorded; the one outside a step and the one on the wall
    // leave no entry.
    EXPECT_EQ(Host::GetParameterScriptRuns(), std::vector<API_Guid>{head.guid});
    // The fixture says what the element's script sets.
    EXPECT_EQ(Element("O-1").gdlParameters[1].value.real, 3.0);
    EXPECT_EQ(Element("O-1").gdlParameters[2].value.uStr, "scripted");
}

TEST_F(HostLibraryPartsTest, ElementsFromAPartReadItsDefaultsUnderTheirOwnValues)
{
    LoadText(PlacedFromPart);
    struct Case {
        const char* id;
        const char* params;
    };
    // An element's own values come first, followed by the part's defaults it does not override.
    // For WI-SET, "b" replaces the part's "B" despite the different case and keeps its own
    // spelling, which gives b, A, label.
    for (const Case& c : {Case{"WI-PLAIN", "A=1.20 B=1.50 label=w"}, Case{"WI-SET", "b=2.00 A=1.20 label=w"}}) {
        API_ElementMemo memo;
        ASSERT_EQ(ACAPI_Element_GetMemo(Id(c.id), &memo, APIMemoMask_AddPars), NoError);
        EXPECT_EQ(Listed(memo.params), c.params) << c.id;
        // True for WI-PLAIN as well, although it has no values of its own: the part's defaults are
        // enough to give it a memo.
        EXPECT_TRUE(Read(c.id).header.hasMemo) << c.id;
        ASSERT_EQ(Open(c.id), NoError);
        const GS::Array<API_AddParType> editing = Actual();
        EXPECT_EQ(Listed(editing), c.params) << c.id;
        // In the combined list the index of a parameter equals its position.
        EXPECT_EQ(editing[2].index, 2) << c.id;
        ASSERT_EQ(ACAPI_LibraryPart_CloseParameters(), NoError);
    }
    // The script sets a parameter only the part has; it becomes the element's own.
    API_Elem_Head head;
    head.guid = Id("WI-PLAIN");
    ASSERT_EQ(InStep([&] { return ACAPI_LibraryManagement_RunGDLParScript(&head, 0); }), NoError);
    // The script named only the label, so A and B are not copied to the element and go on coming
    // from the part.
    EXPECT_EQ(Listed(Element("WI-PLAIN").gdlParameters), "label=scripted");
}

TEST_F(HostLibraryPartsTest, AWrittenProjectListsOnlyWhatDiffersFromThePart)
{
    LoadText(PlacedFromPart);
    const std::string written = Host::SaveProjectText();
    LoadText(written);
    // Saving, loading and saving again must give identical text, otherwise merged defaults would
    // leak into the file as own values.
    EXPECT_EQ(Host::SaveProjectText(), written);
    EXPECT_EQ(Listed(Element("WI-PLAIN").gdlParameters), "");
    EXPECT_EQ(Listed(Element("WI-SET").gdlParameters), "b=2.00");

    // Writing back what was read changes nothing; a changed default becomes the element's own.
    const auto writeBack = [&](const char* id, const char* name, double value) {
        EXPECT_EQ(Open(id), NoError);
        // Index 1 fits both uses below because the combined lists differ in order: WI-SET reads b,
        // A, label and WI-PLAIN reads A, B, label.
        API_ChangeParamType change = Change(1, name, value);
        EXPECT_EQ(ACAPI_LibraryPart_ChangeAParameter(&change), NoError);
        API_ElementMemo memo;
        // The full combined list goes into the memo, defaults included, and the memo change has to
        // sort out which values are the element's own.
        memo.params = Actual();
        EXPECT_EQ(ACAPI_LibraryPart_CloseParameters(), NoError);
        return ACAPI_Element_ChangeMemo(Id(id), APIMemoMask_AddPars, &memo);
    };
    // A is set to 1.2, which is already the part's default, so nothing is added to the element and
    // the saved text stays the same.
    ASSERT_EQ(InStep([&] { return writeBack("WI-SET", "A", 1.2); }), NoError);
    EXPECT_EQ(Host::SaveProjectText(), written);
    // The part's default for B is 1.5, so 1.8 differs and is stored, while the A and label written
    // back with it are not.
    ASSERT_EQ(InStep([&] { return writeBack("WI-PLAIN", "B", 1.8); }), NoError);
    EXPECT_EQ(Listed(Element("WI-PLAIN").gdlParameters), "B=1.80");
    EXPECT_EQ(Listed(Element("WI-SET").gdlParameters), "b=2.00");
    LoadText(Host::SaveProjectText());
    EXPECT_EQ(Listed(Element("WI-PLAIN").gdlParameters), "B=1.80");
}

TEST_F(HostLibraryPartsTest, ProjectFileKeepsTheLibraryPartsAndRefusesMistakes)
{
    // Taken as a copy so that it can be compared after the reload replaces the project.
    const Host::Model::Project loaded = Host::GetProject();
    ASSERT_EQ(loaded.library.parts.GetSize(), 2u);
    ASSERT_EQ(loaded.composites[0].usage, APICWall_ForSlab);
    LoadText(Host::SaveProjectText());
    EXPECT_EQ(Host::GetProject(), loaded);

    struct Case {
        const char* json;
        const char* message;
    };
    // Each message gives the JSON path of the mistake with positions from zero, so parts[1] is the
    // second "A", the one that repeats a name.
    const Case cases[] = {
        {R"({"library": {"parts": [{"name": "A", "params": []}]}})", "$.library.parts[0].params: unknown key"},
        {R"({"library": {"parts": [{"name": "A"}, {"name": "A"}]}})",
         "$.library.parts[1].name: library part \"A\" given twice"},
        {R"({"library": {"parts": [{"name": ""}]}})", "$.library.parts[0].name: a library part needs a name"},
        {R"({"library": {"parts": [{"name": "A", "gdlParameters": [{"name": "x", "type": "nope"}]}]}})",
         "$.library.parts[0].gdlParameters[0].type: unknown GDL parameter type \"nope\""},
        {R"({"attributes": {"composites": [{"name": "C", "usage": ["wall", "floor"]}]}})",
         "$.attributes.composites[0].usage[1]: unknown composite usage \"floor\""},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::string json = c.json;
        EXPECT_FALSE(Host::LoadProjectText(json, "bad.json", &error)) << json;
        // The name passed to the loader comes before the path, so the reader knows which file to
        // open.
        EXPECT_EQ(error, std::string("bad.json: ") + c.message);
    }
}

}  // namespace
