// Reading many elements at once and writing a write queue: which writer gets which values and
// in what order, one property write per element, failures that stop one element only, group
// suspension, classifications, autotexts, and how the writes sit in the host's undo steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/AutoText.hpp"
#include "API/Classifications.hpp"
#include "API/ElementTool.hpp"
#include "API/Elements.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "API/Undo.hpp"
#include "AddOnTest.hpp"
#include "ElementsReadWrite.hpp"
#include "ErrorTexts.hpp"
#include "FormatStrings.hpp"
#include "HostCalls.hpp"
#include "HostUndo.hpp"
#include "ParamConvert.hpp"
#include "ParamKeys.hpp"

namespace {

// The tests lean on the values the loaded project gives these elements: kW1 starts with mark "W1"
// and count 2, kW2 with mark "W2" and id "W-2". Changing them in the project breaks the
// expectations below.
const API_Guid kW1 = APIGuidFromString("61000000-0000-4000-8000-000000000001");
const API_Guid kW2 = APIGuidFromString("61000000-0000-4000-8000-000000000002");
const API_Guid kW3 = APIGuidFromString("61000000-0000-4000-8000-000000000003");
const API_Guid kWallItem = APIGuidFromString("60000000-0000-4000-8000-0000000000A1");
// Must stay absent from the project's classification items: the tests need the host to refuse it
// with APIERR_BADID.
const API_Guid kUnknownItem = APIGuidFromString("60000000-0000-4000-8000-0000000000FF");
const char* const kMark = "{@property:common/mark}";
const char* const kNote = "{@property:common/note}";
const char* const kCount = "{@property:common/count}";

// A value as a rule leaves it in the write queue, its kind still to be worked out.
ParamValue Text(const char* key, const char* text)
{
    // Both names hold the key, because Dict files a value by rawName, while Info replaces name
    // alone afterwards.
    ParamValue value;
    value.rawName = key;
    value.name = key;
    ConvertStringToParamValue(value, {}, text);
    return value;
}

// The GUID goes straight into the value without a text conversion, so isValid has to be set by
// hand. The raw name is the same for each item, so one Dict has room for only one of them.
ParamValue Item(const API_Guid& item)
{
    ParamValue value;
    value.rawName = "{@class:classes}";
    value.name = value.rawName;
    value.val.type = API_PropertyGuidValueType;
    value.val.guidValue = item;
    value.isValid = true;
    return value;
}

// Unlike Text, this presets the kind. The raw name stays "{@info:x}" whatever dbKey is, so several
// info values for one element need keys of their own, not Dict.
ParamValue Info(const char* dbKey, const char* text)
{
    ParamValue value = Text("{@info:x}", text);
    value.name = dbKey;
    value.fromInfo = true;
    value.fromType = ParamKind::Info;
    return value;
}

ParamDict Dict(std::initializer_list<ParamValue> values)
{
    ParamDict dict;
    for (const ParamValue& value : values) dict.Put(value.rawName, value);
    return dict;
}

class ElementsReadWriteTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        // The project is loaded before the property cache is refreshed, since the cached
        // definitions have to match the loaded project. The report is cleared last, so a test that
        // expects an empty report sees only its own lines.
        AddOnTest::SetUp();
        Load("elements_write.json");
        UpdatePropertyCache();
        Host::ClearReport();
    }

    static const ParamValue& Cached(const char* key) { return PropertyCache::Instance().propertyDict.Get(key); }

    // The value the property reader gives, with its host record, then changed to text.
    static ParamValue ReadThenChange(const API_Guid& element, const char* key, const char* text)
    {
        ParamDictByElement dicts;
        // An entry with empty text is the request: the reader fills in the values of the keys it
        // finds in the dictionary.
        dicts.Add(element, Dict({Text(key, "")}));
        ParamHelpers::ElementsRead(dicts);
        ParamValue value = dicts.Get(element).Get(key);
        // Without the host record the writer would find the property another way, and the tests
        // built on this helper would no longer cover the path they are meant for.
        EXPECT_NE(PropertyOf(value).definition.guid, APINULLGuid) << key;
        ConvertStringToParamValue(value, {}, text);
        return value;
    }

    // A value that knows its definition but not the element's record.
    static ParamValue WithDefinition(const char* key, const char* text)
    {
        // The record is left out on purpose: the writer then has to read the element's property
        // itself, which is the call the failed-read test makes fail.
        ParamValue value = Text(key, text);
        value.definition = Cached(key).definition;
        return value;
    }

    // Read past the counted calls, so tests can count the writer's own.
    static std::string Prop(const API_Guid& element, const char* key)
    {
        // This asks for a single property, so a failure set up for ACAPI_Element_GetPropertyValues
        // does not reach the check itself.
        API_Property property;
        EXPECT_EQ(ACAPI_Element_GetPropertyValue(element, DefinitionGuid(Cached(key)), property), NoError);
        return PropertyValueToString(property).ToUtf8();
    }

    static std::string ElementId(const API_Guid& element)
    {
        GS::UniString text;
        EXPECT_EQ(ACAPI_Element_GetElementInfoString(&element, &text), NoError);
        return text.ToUtf8();
    }

    static GSErrCode WriteStep(ParamDictByElement& queue)
    {
        // The command returns NoError whatever the writer met, so a NoError from here says only
        // that the step ran. Failures of single writes have to be looked for in Report().
        return ACAPI_CallUndoableCommand("Write", [&] {
            ParamHelpers::ElementsWrite(queue);
            return NoError;
        });
    }

    static std::string Report() { return Host::GetReportText(); }
};

TEST_F(ElementsReadWriteTest, ReadsEveryElementThatAsksForValues)
{
    struct Case {
        bool perElement;
        size_t tables;
    };
    // With shared tables there is one entry for the whole call. With tables per element there are
    // two, for kW1 and kW2, because kW3 asks for nothing.
    for (const Case c : {Case{false, 1}, Case{true, 2}}) {
        ParamDictByElement dicts;
        dicts.Add(kW1, Dict({Text(kMark, "")}));
        dicts.Add(kW2, Dict({Text(kMark, "")}));
        dicts.Add(kW3, ParamDict());
        CompositeTablesByElement composites;
        ListDataByElement listData;
        ParamHelpers::ElementsReadWithComponents(dicts, composites, listData, c.perElement, c.perElement);

        EXPECT_EQ(ParamValueToString(dicts.Get(kW1).Get(kMark)), "W1");
        EXPECT_EQ(ParamValueToString(dicts.Get(kW2).Get(kMark)), "W2");
        EXPECT_TRUE(dicts.Get(kW3).IsEmpty());
        // Shared tables live under the null GUID; an element that asked for nothing gets none.
        EXPECT_EQ(composites.GetSize(), c.tables);
        EXPECT_EQ(listData.GetSize(), c.tables);
        EXPECT_EQ(composites.ContainsKey(APINULLGuid), !c.perElement);
        EXPECT_EQ(composites.ContainsKey(kW2), c.perElement);
        EXPECT_FALSE(composites.ContainsKey(kW3));
    }
}

TEST_F(ElementsReadWriteTest, PropertiesFindTheirDefinitionsAndGoInOneCallPerElement)
{
    ParamDictByElement queue;
    // Two of the ways to a definition meet in one element: the mark brings its host record, the
    // count only its definition. Both still have to end up in the same call.
    queue.Add(kW1, Dict({ReadThenChange(kW1, kMark, "A"), WithDefinition(kCount, "5")}));
    // Neither record nor definition: the property cache knows the key; an unknown key is dropped.
    queue.Add(kW2, Dict({Text(kNote, "n2"), Text("{@property:common/nope}", "x")}));
    ASSERT_EQ(WriteStep(queue), NoError);

    EXPECT_EQ(Prop(kW1, kMark), "A");
    EXPECT_EQ(Prop(kW1, kCount), "5");
    EXPECT_EQ(Prop(kW2, kNote), "n2");
    EXPECT_EQ(Prop(kW2, kMark), "W2");
    // Three properties are written, but one call for kW1 and one for kW2 make 2.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_SetProperties"), 2);
    // The unknown key leaves no line in the report either.
    EXPECT_EQ(Report(), "");
}

TEST_F(ElementsReadWriteTest, ElementWithNothingChangedStillGetsOneEmptyWrite)
{
    const std::string before = Host::SaveProjectText();
    ParamDictByElement queue;
    // Both texts equal what kW1 already holds, one value coming with a record and one without.
    queue.Add(kW1, Dict({ReadThenChange(kW1, kMark, "W1"), WithDefinition(kCount, "2")}));
    ASSERT_EQ(WriteStep(queue), NoError);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_SetProperties"), 1);
    EXPECT_EQ(Host::SaveProjectText(), before);
}

TEST_F(ElementsReadWriteTest, FailedPropertyReadSkipsThatElementsPropertiesOnly)
{
    ParamDictByElement queue;
    // kW2 is queued first so that its property read is the one let through and kW1's is the one
    // that fails.
    queue.Add(kW2, Dict({WithDefinition(kMark, "B")}));
    queue.Add(kW1, Dict({WithDefinition(kMark, "A"), Text("{@id:id}", "W-1x")}));
    // The last argument is the number of calls that still succeed: with 1, the first read passes
    // and the second fails.
    Host::FailHostCall("ACAPI_Element_GetPropertyValues", APIERR_GENERAL, 1);
    ASSERT_EQ(WriteStep(queue), NoError);

    EXPECT_EQ(Prop(kW2, kMark), "B");
    EXPECT_EQ(Prop(kW1, kMark), "W1");
    // The id has a writer of its own, so it arrives although the properties of the same element
    // were skipped.
    EXPECT_EQ(ElementId(kW1), "W-1x");
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_SetProperties"), 1);
    EXPECT_NE(Report().find("!! ERROR !!WriteProperty: ACAPI_Element_GetPropertyValues "), std::string::npos)
        << Report();
}

TEST_F(ElementsReadWriteTest, FailuresAreReportedInWriterOrder)
{
    ParamDictByElement queue;
    // The values are queued in exactly the reverse of the order expected below, from coordinate to
    // property, so the order of the report can't come from the order of the queue.
    queue.Add(kW1, Dict({Text("{@coord:symb_pos_sx}", "1"), Text("{@attrib:layer}", "Walls"), Item(kUnknownItem),
                         Text("{@id:id}", "X"), Text("{@gdl:a}", "1"), ReadThenChange(kW1, kMark, "A")}));
    Host::FailHostCall("ACAPI_Element_SetProperties", APIERR_GENERAL);
    Host::FailHostCall("ACAPI_Element_ChangeElementInfoString", APIERR_GENERAL);
    // Without a count the failure lasts. It has to, since the GDL, attribute and coordinate
    // writers each call ACAPI_Element_Get. The classification needs no set-up, because the unknown
    // item fails by itself.
    Host::FailHostCall("ACAPI_Element_Get", APIERR_GENERAL);
    ASSERT_EQ(WriteStep(queue), NoError);

    const std::string report = Report();
    const char* const inOrder[] = {
        "!! ERROR !!WriteProperty err: ACAPI_Element_SetProperty ",
        "!! ERROR !!ParamHelpers::WriteGDL: ACAPI_Element_Get ",
        "!! ERROR !!WriteID - ID: ACAPI_Database(APIDb_ChangeElementInfoStringID ",
        "!! ERROR !!WriteClassification: ACAPI_Element_AddClassificationItem ",
        "!! ERROR !!ParamHelpers::WriteAttribute: ACAPI_Element_Get ",
        "!! ERROR !!ParamHelpers::WriteCoord: ACAPI_Element_Get ",
    };
    size_t previous = 0;
    for (const char* line : inOrder) {
        const size_t at = report.find(line);
        // This has to be fatal: npos stored as the previous position would make each later
        // comparison fail as well.
        ASSERT_NE(at, std::string::npos) << line << "\n" << report;
        EXPECT_GE(at, previous) << line << "\n" << report;
        previous = at;
    }
    // The kinds worked out from the keys stay with the caller's values.
    const ParamDict& written = queue.Get(kW1);
    EXPECT_EQ(written.Get("{@id:id}").fromType, ParamKind::Id);
    EXPECT_EQ(written.Get("{@class:classes}").fromType, ParamKind::Class);
}

TEST_F(ElementsReadWriteTest, IdTakesTheValueTextAndInvalidValuesAreLeftOut)
{
    // The text is converted normally and only the flag is cleared, so the flag alone must keep
    // "never" out of kW2.
    ParamValue invalid = Text("{@id:id}", "never");
    invalid.isValid = false;
    ParamDictByElement queue;
    queue.Add(kW1, Dict({Text("{@id:id}", "W-1 new")}));
    queue.Add(kW2, Dict({invalid}));
    ASSERT_EQ(WriteStep(queue), NoError);
    EXPECT_EQ(ElementId(kW1), "W-1 new");
    EXPECT_EQ(ElementId(kW2), "W-2");
}

TEST_F(ElementsReadWriteTest, GroupSuspensionIsOnlySwitchedOnWhenOffAndSwitchedBack)
{
    for (const bool suspendedBefore : {false, true}) {
        // The tool call is a toggle, so it is made only when the state differs from the wanted
        // one. The same holds for the writer: toggling blindly would switch suspension off when it
        // was already on.
        if (Host::IsSuspendGroupOn() != suspendedBefore) ACAPI_Element_Tool({}, APITool_SuspendGroups, nullptr);
        ParamDictByElement queue;
        // Each round writes a different id, so the second check can't pass on what the first round
        // left behind.
        queue.Add(kW1, Dict({Text("{@id:id}", suspendedBefore ? "on" : "off")}));
        ASSERT_EQ(WriteStep(queue), NoError);
        EXPECT_EQ(ElementId(kW1), suspendedBefore ? "on" : "off");
        EXPECT_EQ(Host::IsSuspendGroupOn(), suspendedBefore);
    }
}

TEST_F(ElementsReadWriteTest, ClassificationWritesReturnTheElementsGivenAnItem)
{
    ParamDictByElement queue;
    // One element per outcome: an item that exists, one the host refuses, and the null GUID. Only
    // the first may be returned.
    queue.Add(kW1, Dict({Item(kWallItem)}));
    queue.Add(kW2, Dict({Item(kUnknownItem)}));
    queue.Add(kW3, Dict({Item(APINULLGuid)}));
    GS::Array<API_Guid> classified;
    // WriteStep drops the writer's return value, so the command is spelled out here to keep the
    // list.
    ASSERT_EQ(ACAPI_CallUndoableCommand("Write", [&] {
                  classified = ParamHelpers::ElementsWrite(queue);
                  return NoError;
              }),
              NoError);

    ASSERT_EQ(classified.GetSize(), 1u);
    EXPECT_EQ(classified[0], kW1);
    const API_Guid system = Host::GetProject().classificationItems.Get(kWallItem).system;
    API_ClassificationItem item;
    ASSERT_EQ(ACAPI_Element_GetClassificationInSystem(kW1, system, item), NoError);
    EXPECT_EQ(item.guid, kWallItem);
    // The failure names no element.
    EXPECT_NE(Report().find("WriteClassification: ACAPI_Element_AddClassificationItem " +
                            GetErrorText(APIERR_BADID).ToUtf8() + "\n"),
              std::string::npos)
        << Report();
}

TEST_F(ElementsReadWriteTest, InfoValuesAreWrittenToAutotextsAfterTheStep)
{
    ParamDictByElement queue;
    queue.Add(kW1, Dict({Info("autotext-PROJECTNAME", "First")}));
    // Filled with Add under separate keys, because Dict would file all three under the one raw
    // name that Info gives.
    ParamDict second;
    // This names the same autotext as kW1's value. The text of the element queued first has to
    // stay, so "Second" must not show up.
    second.Add("{@info:a}", Info("autotext-PROJECTNAME", "Second"));
    second.Add("{@info:b}", Info("autotext-CLIENT", "Acme"));
    second.Add("{@info:c}", Info("autotext-NOPE", "lost"));
    queue.Add(kW2, second);
    const std::string before = Host::SaveProjectText();

    // The writer dispatcher has nothing to do with info values.
    ASSERT_EQ(WriteStep(queue), NoError);
    EXPECT_EQ(Host::SaveProjectText(), before);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_SetProperties"), 0);

    // Called outside an undoable command, after the write step has ended.
    ParamHelpers::WriteInfo(queue);
    GS::Array<API_AutoTextEntry> autotexts;
    ASSERT_EQ(ACAPI_AutoText_GetAutoTexts(&autotexts, APIAutoText_All), NoError);
    // The unknown autotext is reported and not created, so the count stays at two.
    ASSERT_EQ(autotexts.GetSize(), 2u);
    EXPECT_EQ(autotexts[0][2], "First");
    EXPECT_EQ(autotexts[1][2], "Acme");
    EXPECT_NE(Report().find("!! ERROR !!WriteInfo: APIAny_SetAnAutoTextID "), std::string::npos) << Report();
    EXPECT_NE(Report().find("WriteInfo: write  0.000 s "), std::string::npos) << Report();
}

TEST_F(ElementsReadWriteTest, UndoingTheWriteStepRestoresTheProjectText)
{
    const std::string before = Host::SaveProjectText();
    ParamDictByElement queue;
    queue.Add(kW1, Dict({ReadThenChange(kW1, kMark, "A"), Text("{@id:id}", "W-1x"), Item(kWallItem)}));
    queue.Add(kW3, Dict({Text(kNote, "n3")}));
    ASSERT_EQ(WriteStep(queue), NoError);
    // Guards the undo check: if nothing had been written, the comparison after the undo would pass
    // without proving anything.
    ASSERT_NE(Host::SaveProjectText(), before);
    // Property, id and classification writes on two elements still make a single step.
    ASSERT_EQ(Host::GetUndoSteps(), std::vector<std::string>{"Write"});

    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_EQ(Host::SaveProjectText(), before);
}

TEST_F(ElementsReadWriteTest, StepFailingHalfwayLeavesTheProjectByteIdentical)
{
    const std::string before = Host::SaveProjectText();
    ParamDictByElement queue;
    queue.Add(kW1, Dict({ReadThenChange(kW1, kMark, "A"), Text("{@id:id}", "W-1x")}));
    queue.Add(kW2, Dict({ReadThenChange(kW2, kMark, "B")}));
    // The first element's property write passes and the second one fails.
    Host::FailHostCall("ACAPI_Element_SetProperties", APIERR_GENERAL, 1);
    std::string firstWritten;
    const GSErrCode err = ACAPI_CallUndoableCommand("Write", [&] {
        ParamHelpers::ElementsWrite(queue);
        // Read inside the command, before the host rolls back. It proves that there was a finished
        // write to take back.
        firstWritten = Prop(kW1, kMark);
        // The writer does not hand failures to its caller in a way used here, so the command looks
        // for them in the report. Returning an error is what makes the host discard the step.
        return Report().find("WriteProperty err") != std::string::npos ? APIERR_GENERAL : NoError;
    });
    EXPECT_EQ(err, APIERR_GENERAL);
    EXPECT_EQ(firstWritten, "A");
    EXPECT_EQ(Host::SaveProjectText(), before);
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

}  // namespace
