// Report lines and the error-code texts.
#include <gtest/gtest.h>

#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnResources.hpp"
#include "ErrorTexts.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "Reporter.hpp"
#include "TestHost.hpp"

namespace {

// The common beginning of the expected report lines. It stays the same when the application
// language changes, as a test below checks.
const std::string Prefix = "Quillmark addon 2.01: ";

// The tests start from a reset host with the add-on resources loaded and no project. If the
// resources cannot be loaded, the set-up fails and the test body does not run.
class ReporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host::Reset();
        std::string error;
        ASSERT_TRUE(TestHost::LoadAddOnResources(&error)) << error;
    }

    // The host state is shared by the whole process, so it is cleared again for whichever test
    // runs next.
    void TearDown() override { Host::Reset(); }
};

TEST_F(ReporterTest, LinesWithoutElement)
{
    struct Case {
        GSErrCode code;
        const char* message;
        std::string line;
    };
    // A code other than NoError brings the error mark, and its text follows the message when the
    // table has one. Percent signs are dropped without touching what follows them, so "%s" leaves
    // an "s". The blank after the message stays even when no error text comes after it.
    const Case cases[] = {
        {NoError, "msg", Prefix + "Func: msg \n"},
        {APIERR_BADINDEX, "ACAPI_Call", Prefix + "!! ERROR !!Func: ACAPI_Call APIERR_BADINDEX The passed index is out of range.\n"},
        // A code outside the table still marks the line as an error.
        {Err(0x81060004), "msg", Prefix + "!! ERROR !!Func: msg \n"},
        {NoError, "100% of %s done", Prefix + "Func: 100 of s done \n"},
    };
    for (const Case& c : cases) {
        // Clearing first lets the whole report be compared with one line, so an extra line would
        // also fail the row.
        Host::ClearReport();
        report_error("Func", c.message, c.code, APINULLGuid);
        EXPECT_EQ(Host::GetReportText(), c.line) << c.message;
    }
    EXPECT_TRUE(Host::GetAlerts().empty());
}

TEST_F(ReporterTest, PrefixDoesNotFollowTheLanguage)
{
    // The set-up has already loaded the resources in the default language. The host is reset and
    // the language set before loading again, so the new language is in force when the resources
    // are read.
    Host::Reset();
    Host::SetApplicationLanguage("RUS");
    std::string error;
    ASSERT_TRUE(TestHost::LoadAddOnResources(&error)) << error;
    report_error("Func", "msg", NoError, APINULLGuid);
    EXPECT_EQ(Host::GetReportText(), Prefix + "Func: msg \n");
}

// Neither the GUID nor the error text may appear in this form, although both are passed in. Only
// the error mark shows that there was a code.
TEST_F(ReporterTest, AlertWritesTheLineWithoutDetailsTwice)
{
    const API_Guid guid = APIGuidFromString("11111111-2222-3333-4444-555555555555");
    report_error("Func", "50% done", APIERR_BADPARS, guid, true);
    const std::string line = Prefix + "!! ERROR !!Func: 50 done\n";
    EXPECT_EQ(Host::GetReportText(), line + line);
    const std::vector<Host::Alert> alerts = Host::GetAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // The alert carries the same text without the line end, so that is added before comparing.
    EXPECT_EQ(alerts[0].text + "\n", line);
}

// No project is loaded, so the GUID cannot lead to an element. The line keeps the GUID and the
// error text but has no type, layer or ID after them.
TEST_F(ReporterTest, UnknownElementLeavesOnlyItsGuid)
{
    const API_Guid guid = APIGuidFromString("11111111-2222-3333-4444-555555555555");
    report_error("Func", "ACAPI_Element_Get", APIERR_BADID, guid);
    EXPECT_EQ(Host::GetReportText(),
              Prefix + "!! ERROR !!Func: ACAPI_Element_Get GUID element: 11111111-2222-3333-4444-555555555555 "
                       "APIERR_BADID The passed identifier is not a valid one, or valid, but not proper for the "
                       "given operation.\n");
}

// Adds a project to the base set-up. The resources are loaded first by the base class, and the
// tests below can then report on real elements.
class ReporterElementTest : public ReporterTest {
protected:
    void SetUp() override
    {
        ReporterTest::SetUp();
        std::string error;
        ASSERT_TRUE(Host::LoadProjectFile(TestHost::FixturePath("report_elements.json"), &error)) << error;
    }

    // Returns a reference that can be changed, so a test can set header fields directly in the
    // project without going through the host calls.
    static Host::Model::Element& Element(const char* guid)
    {
        return *Host::Model::FindElement(Host::GetProject(), APIGuidFromString(guid));
    }
};

// The GUIDs of the two elements used from the project file. They have to match it, because the
// lookup above dereferences its result.
const char* const HotlinkedWall = "0D0E0F10-0000-4000-8000-0000000000A1";
const char* const PlainSlab = "0D0E0F10-0000-4000-8000-0000000000A2";

// Fixes the order of the details: error text, hotlink note, renovation status, then type, layer
// and ID.
TEST_F(ReporterElementTest, HotlinkedNewWall)
{
    report_error("Func", "ACAPI_Element_Change", APIERR_BADPARS, APIGuidFromString(HotlinkedWall));
    EXPECT_EQ(Host::GetReportText(),
              Prefix + "!! ERROR !!Func: ACAPI_Element_Change GUID element: 0D0E0F10-0000-4000-8000-0000000000A1 "
                       "APIERR_BADPARS The passed parameters are inconsistent. IN HOTLINK New renovation Status "
                       "type:Wall layer:Structure - Walls ID:HW-1\n");
}

TEST_F(ReporterElementTest, DetailsFollowTheElementHeader)
{
    const API_Guid filter = APIGuidFromString("0D0E0F10-0000-4000-8000-0000000000F2");
    struct Case {
        API_RenovationStatusType status;
        bool filtered;
        API_AttributeIndex layer;
        std::string details;
    };
    // The empty error text of code 0 leaves two blanks before the notes.
    const std::string head = "GUID element: 0D0E0F10-0000-4000-8000-0000000000A2 ";
    // An existing element gets no status note, while an undefined or demolished one does. The
    // filter note follows the status. Layer 9 gives no name, and the layer part then drops out
    // completely instead of being printed empty.
    const Case cases[] = {
        {API_ExistingStatus, false, 1, head + " type:Slab layer:Generic ID:"},
        {API_UndefinedStatus, false, 1, head + " Undefined renovation Status type:Slab layer:Generic ID:"},
        {API_DemolishedStatus, true, 1, head + " Demolished renovation Status IN renovationFilter type:Slab layer:Generic ID:"},
        {API_ExistingStatus, true, 9, head + " IN renovationFilter type:Slab ID:"},
    };
    for (const Case& c : cases) {
        Host::Model::Element& slab = Element(PlainSlab);
        // The three fields are set in each row, even to plain values, because the element is
        // shared and would otherwise keep the state of the row before.
        slab.renovationStatus = c.status;
        slab.renovationFilterGuid = c.filtered ? filter : APINULLGuid;
        slab.layer = c.layer;
        Host::ClearReport();
        report_error("Func", "msg", NoError, slab.guid);
        EXPECT_EQ(Host::GetReportText(), Prefix + "Func: msg " + c.details + "\n");
    }
}

// The text goes out as it is apart from the percent signs: no prefix and no line end are added, so
// the second call continues right after the first. The flag adds an alert and does not replace the
// report.
TEST_F(ReporterTest, WriteReportTextRemovesPercentOnly)
{
    WriteReportText("a%b%%c\n", false);
    WriteReportText("shown", true);
    EXPECT_EQ(Host::GetReportText(), "abc\nshown");
    ASSERT_EQ(Host::GetAlerts().size(), 1u);
    EXPECT_EQ(Host::GetAlerts()[0].text, "shown");
}

// Neither this test nor the next needs the fixture, since the texts are looked up without a loaded
// project or resources.
TEST(ErrorTexts, CoverExactlyTheListedCodes)
{
    struct Range {
        UInt32 first;
        UInt32 last;
    };
    // Both ends of a range belong to it, so a single code is written with equal ends.
    const Range ranges[] = {
        {0x81060001, 0x81060003}, {0x81060065, 0x81060074}, {0x810600C9, 0x810600D3}, {0x810600DC, 0x810600E4},
        {0x8106012D, 0x81060135}, {0x81060191, 0x81060195}, {0x810601F5, 0x810601F8}, {0x810601FE, 0x81060202},
        {0x81060208, 0x81060208}, {0x81060212, 0x81060212}, {0x81060385, 0x8106038D}, {0x810603E9, 0x810603EA},
    };
    int covered = 0;
    // The scan runs through the gaps between the ranges as well. A text for a code that is not
    // listed fails the test just as a missing one does.
    for (UInt32 code = 0x81060000; code <= 0x81060400; ++code) {
        bool listed = false;
        for (const Range& r : ranges) listed = listed || (code >= r.first && code <= r.last);
        const GS::UniString text = GetErrorText(Err(code));
        EXPECT_EQ(!text.IsEmpty(), listed) << std::hex << code;
        if (!listed) continue;
        ++covered;
        // Only the first seventeen texts carry the code's name.
        EXPECT_EQ(text.BeginsWith("APIERR_"), code <= 0x81060072) << std::hex << code;
    }
    // The ranges add up to 75 codes. The total guards the table above, where a mistyped end could
    // otherwise hide a change made in both places.
    EXPECT_EQ(covered, 75);
    EXPECT_TRUE(GetErrorText(NoError).IsEmpty());
    EXPECT_TRUE(GetErrorText(-1).IsEmpty());
}

// The texts are compared character by character, including missing blanks and full stops, so a
// correction of the wording has to be made here too.
TEST(ErrorTexts, FixedTexts)
{
    struct Case {
        UInt32 code;
        const char* text;
    };
    const Case cases[] = {
        {0x81060001, "APIERR_GENERAL - General error code"},
        {0x81060002, "APIERR_MEMFULL Insufficient memory."},
        {0x81060003, "APIERR_CANCEL The operation has been canceled by the user, in case of a long process."},
        {0x81060065, "APIERR_BADID The passed identifier is not a valid one, or valid, but not proper for the given "
                     "operation."},
        {0x81060066, "APIERR_BADINDEX The passed index is out of range."},
        {0x81060067, "APIERR_BADNAME The passed name is not proper or not found in the existing list."},
        {0x81060068, "APIERR_BADPARS The passed parameters are inconsistent."},
        {0x81060069, "APIERR_BADPOLY The passed polygon cannot be interpreted."},
        {0x8106006A, "APIERR_BADDATABASE The command cannot be executed on the current database."},
        {0x8106006B, "APIERR_BADWINDOW The command cannot be executed while the current window is active."},
        {0x8106006C, "APIERR_BADKEYCODE The key code cannot be found in the listing database."},
        {0x8106006D, "APIERR_BADPLATFORMSIGN The passed platform sign is not valid"},
        {0x8106006E, "APIERR_BADPLANE The plane equation is incorrect."},
        {0x8106006F, "APIERR_BADUSERID The passed user ID(TeamWork client) is not valid."},
        {0x81060070, "APIERR_BADVALUE The passed autotext value is not valid"},
        {0x81060071, "APIERR_BADELEMENTTYPE The function cannot be applied to the passed element type"},
        {0x81060072, "APIERR_IRREGULARPOLY The passed polygon or polyline is irregular.See API_RegularizedPoly."},
        {0x810600CE, "No selection.The operation cannot be executed without any element selected."},
        {0x810600CF, "The referenced element is not editable."},
        {0x8106012F, "The referenced layer is locked."},
        {0x81060130, "The referenced layer is hidden."},
        {0x81060387, "The command is not supported by the server application.It is not environment dependent.The "
                     "server application cannot execute the command generally."},
        {0x81060388, "The passed identifier is not subject to the operation."},
    };
    // The code is printed in hexadecimal, the form used in the table, so a failed row is easy to
    // find.
    for (const Case& c : cases) EXPECT_EQ(GetErrorText(Err(c.code)).ToUtf8(), c.text) << std::hex << c.code;
}

}  // namespace
