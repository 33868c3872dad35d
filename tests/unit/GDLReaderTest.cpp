// The GDL parameter reader: by name, by description, array slices and their bounds, the
// library parts' skip lists, host failures, and GDL rules run by "Sync all".
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/LibraryParts.hpp"
#include "AddOnTest.hpp"
#include "GDLReader.hpp"
#include "HostCalls.hpp"
#include "ReadingDriver.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"
#include "SyncString.hpp"

namespace {

class GDLReaderTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("gdl_reader.json");
        Host::ClearReport();
    }

    // The request the rule parser makes of "Sync_from{body}".
    static ParamValue Rule(const std::string& body)
    {
        UInt32 direction = 0;
        ParamValue param;
        SyncIgnoreList ignore;
        FormatString format;
        EXPECT_TRUE(SyncString(GetValueContext(), API_ObjectID, GS::UniString("Sync_from{" + body + "}"), direction,
                               param, ignore, format, true, true, true, false))
            << body;
        return param;
    }

    static ParamDict Read(const char* elemId, std::initializer_list<const char*> bodies)
    {
        ParamDict dict;
        for (const char* body : bodies) {
            const ParamValue request = Rule(body);
            dict.Put(request.rawName, request);
        }
        ParamDictReadSimple(Id(elemId), dict);
        return dict;
    }

    // The text read for the rule; "-" when nothing valid was read.
    static std::string Text(const ParamDict& dict, const char* body)
    {
        const ParamValue* value = dict.GetPtr(Rule(body).rawName);
        if (value == nullptr || !value->isValid) return "-";
        return value->val.uniStringValue.ToUtf8();
    }

    static std::string SkipStatistics() { return PropertyCache::Instance().GetSkipStatistics().ToUtf8(); }
};

TEST_F(GDLReaderTest, ReadsByNameAndByDescription)
{
    struct Case {
        const char* element;
        const char* body;
        const char* text;
    };
    const Case cases[] = {
        {"O-1", "A", "600"},
        {"O-1", "Label", "oak"},
        {"O-1", "Missing", "-"},
        // The element's value, found through the description of the part's default.
        {"O-1", "description:Seat width", "600"},
        {"O-1", "desc:Caption", "oak"},
        // Descriptions are matched for objects only.
        {"WIN", "A", "900"},
        {"WIN", "description:Seat width", "-"},
        // Panels read the object they carry; curtain walls and railings are never read.
        {"PANEL", "A", "700"},
        {"CW", "A", "-"},
        {"RAIL", "A", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.body);
        EXPECT_EQ(Text(Read(c.element, {c.body}), c.body), c.text);
    }
    EXPECT_EQ(Host::GetReportText().find("!! ERROR !!"), std::string::npos) << Host::GetReportText();

    // A described value keeps the name the rule gave it and its own key.
    const ParamDict both = Read("O-1", {"description:Seat width", "A"});
    const ParamValue& described = both[Rule("description:Seat width").rawName];
    EXPECT_EQ(described.name, "Seat width");
    EXPECT_EQ(described.rawName, "{@gdl:seat width}");
    EXPECT_EQ(Text(both, "A"), "600");
}

TEST_F(GDLReaderTest, SlicesTakeTheirBoundsFromParameters)
{
    // Rows 1 to NRows (2) summed, row NRows alone at its maximum: both from one record.
    const ParamDict dict = Read("O-1", {"Matrix; sum(1,NRows)", "Matrix; max(NRows)", "Matrix; min(2,3)(2)"});
    EXPECT_EQ(Text(dict, "Matrix; sum(1,NRows)"), "10");
    EXPECT_EQ(Text(dict, "Matrix; max(NRows)"), "4");
    EXPECT_EQ(Text(dict, "Matrix; min(2,3)(2)"), "4");
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetMemo"), 2);  // the bounds, then the values

    // A bound parameter the element lacks leaves that end open.
    EXPECT_EQ(Text(Read("O-1", {"Matrix; sum(Nope,2)"}), "Matrix; sum(Nope,2)"), "10");
}

TEST_F(GDLReaderTest, SkipListsHoldOnlyKeysThePartLacks)
{
    // The described key makes the driver read the whole record, which holds the part's index.
    // Nothing found: nothing learnt.
    Read("O-1", {"Missing0", "desc:Nothing"});
    EXPECT_EQ(SkipStatistics(), "");

    const ParamDict chair = Read("O-1", {"A", "Missing1", "Missing2", "Matrix; sum(5,6)", "desc:Caption"});
    EXPECT_EQ(Text(chair, "Matrix; sum(5,6)"), "-");
    Read("WIN", {"A", "description:Seat width"});
    EXPECT_EQ(SkipStatistics(), " Skip 3 params in 2 linpart ");
    EXPECT_TRUE(IsGdlSkipParam(1, "{@gdl:missing1}"));
    EXPECT_TRUE(IsGdlSkipParam(2, "{@gdl:seat width}"));

    // The slice that did not fit O-1 fits O-2.
    EXPECT_FALSE(IsGdlSkipParam(1, Rule("Matrix; sum(5,6)").rawName));
    EXPECT_EQ(Text(Read("O-2", {"Matrix; sum(5,6)", "desc:Caption"}), "Matrix; sum(5,6)"), "17");
}

TEST_F(GDLReaderTest, HostFailuresAreReportedAndTeachNothing)
{
    struct Case {
        const char* call;
        const char* line;
        const char* a;  // what "A" reads despite the failure
    };
    const Case cases[] = {
        {"ACAPI_Element_GetMemo", "!! ERROR !!ParamHelpers::GDLParamByName: GetGDLParameters", "-"},
        {"ACAPI_LibraryPart_Get", "!! ERROR !!ParamHelpers::GDLParamByDescription: ACAPI_LibPart_Get", "600"},
        {"ACAPI_LibraryPart_GetParams", "!! ERROR !!ParamHelpers::GDLParamByDescription: ACAPI_LibPart_GetParams",
         "600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Host::Reset();
        PropertyCache::Instance() = PropertyCache();
        Load("gdl_reader.json");
        Host::FailHostCall(c.call, APIERR_GENERAL);
        const ParamDict dict = Read("O-1", {"A", "description:Caption"});
        EXPECT_NE(Host::GetReportText().find(c.line), std::string::npos) << Host::GetReportText();
        EXPECT_EQ(Text(dict, "A"), c.a);
        EXPECT_EQ(Text(dict, "description:Caption"), "-");
        EXPECT_EQ(SkipStatistics(), "");
    }
}

TEST_F(GDLReaderTest, DescriptionsOfDefaultsRoundTripThroughTheProjectFile)
{
    GS::Array<API_AddParType> defaults;
    ASSERT_EQ(ACAPI_LibraryPart_GetParams(1, &defaults), NoError);
    ASSERT_EQ(defaults.GetSize(), 4u);
    EXPECT_EQ(defaults[0].description, "Seat width");
    EXPECT_EQ(defaults[2].description, "");

    const std::string saved = Host::SaveProjectText();
    EXPECT_NE(saved.find("\"description\": \"Caption\""), std::string::npos) << saved;
    LoadText(saved);
    EXPECT_EQ(Host::SaveProjectText(), saved);
}

// A property filled from a described GDL parameter and another written into one, by "Sync all".
TEST_F(GDLReaderTest, SyncAllRunsGdlRules)
{
    LoadText(R"({
  "format": "quillmark-project",
  "version": 1,
  "library": {"parts": [{"name": "Chair", "gdlParameters": [
    {"name": "Label", "description": "Caption", "type": "text"},
    {"name": "Note", "type": "text"}]}]},
  "propertyGroups": [{"name": "S", "properties": [
    {"name": "Sync_flag", "description": "Sync_flag", "type": "boolean", "default": true},
    {"name": "Cap", "description": "Sync_from{description:Caption}", "type": "text"},
    {"name": "Size", "description": "Sync_from{Size}", "type": "text"},
    {"name": "Note", "description": "Sync_to{Note}", "type": "text"}]}],
  "elements": [{"type": "Object", "id": "O", "libraryPart": "Chair",
                "properties": {"S/Note": "hello"},
                "gdlParameters": [{"name": "Label", "type": "text", "value": "oak"},
                                  {"name": "Note", "type": "text", "value": "old"}]}]})");
    UpdatePropertyCache();
    Host::ClearReport();
    SyncSettings settings;
    settings.SetSyncMon(false);
    SyncAll(settings);

    const std::string saved = Host::SaveProjectText();
    EXPECT_NE(saved.find("\"S/Cap\": \"oak\""), std::string::npos) << saved;
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(Id("O"), &memo, APIMemoMask_AddPars), NoError);
    ASSERT_EQ(memo.params.GetSize(), 2u);
    EXPECT_EQ(memo.params[1].value.uStr, "hello");
    // The object has no "Size": its part learns so, and the report says it.
    EXPECT_NE(Host::GetReportText().find(" Skip 1 params in 1 linpart "), std::string::npos)
        << Host::GetReportText();
}

}  // namespace
