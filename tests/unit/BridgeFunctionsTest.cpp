// The property palette bridge's small functions: the guard's fixed replies, filter presets,
// highlighting the elements the page names, and the selection-following switch.
#include <gtest/gtest.h>

#include <string>

#include "AddOnTest.hpp"
#include "HostEditing.hpp"
#include "HostNavigation.hpp"
#include "SyncSettings.hpp"
#include "palette/BridgeFunctions.hpp"

namespace {

class BridgeFunctionsTest : public TestHost::AddOnTest {
protected:
    // The settings state outlives a single test, so it is reset here and again in TearDown. The
    // documents folder is a new temporary directory, which keeps stored settings from reaching
    // other tests.
    void SetUp() override
    {
        TestHost::AddOnTest::SetUp();
        ResetSyncSettingsState();
        folder = TestHost::MakeTempDir();
        Host::SetSpecialFolder(API_UserDocumentsFolderID, folder);
        Load("palette_classes.json");
    }
    void TearDown() override
    {
        ResetSyncSettingsState();
        TestHost::AddOnTest::TearDown();
    }

    // The reply has to be a single JS value. Another kind of object would make the cast give null,
    // which is then dereferenced.
    static std::string Text(const GS::Ref<JS::Base>& reply) { return GS::DynamicCast<JS::Value>(reply)->GetString().ToUtf8(); }
    static bool Flag(const GS::Ref<JS::Base>& reply) { return GS::DynamicCast<JS::Value>(reply)->GetBool(); }

    std::string folder;
};

TEST(BridgeReplies, BusyAndErrorFormsByteForByte)
{
    // Both replies end in the same fields with empty values; only the status and the message in
    // front of them differ. The comparison is of text, so the order of the fields counts too.
    const std::string tail = R"("ok":false,"success":false,"checked":0,"totalSelected":0,"truncated":false,"common":null,)"
                             R"("elements":[],"count":0,"values":[],"source":"none","selectionCount":0,"properties":[]})";
    EXPECT_EQ(MakeBusyReply(true).ToUtf8(), R"({"status":"busy","message":"Archicad is busy; retry the request",)" + tail);
    EXPECT_EQ(MakeBusyReply(false).ToUtf8(), R"({"status":"error","message":"Model read failed",)" + tail);
}

TEST_F(BridgeFunctionsTest, FilterPresetsDefaultToTheFourOfTheSettings)
{
    // Nothing has been stored in the new folder, so these are the defaults. The labels are
    // compared as UTF-8 text.
    EXPECT_EQ(Text(GetFilterPresets()),
              R"({"presets":[{"label":"Все свойства","query":""},{"label":"Только IFC","query":"/^IFC:/"},)"
              R"({"label":"Только геометрия","query":"/^(Coord|Geo):/"},{"label":"Незаполненные","query":"/пусто|empty/"}]})");
}

TEST_F(BridgeFunctionsTest, HighlightTakesTheQuotedGuids)
{
    const std::string wall = APIGuidToString(Id("W-1")).ToUtf8();
    struct Case {
        std::string text;
        bool reply;
    };
    // A GUID counts only between a pair of quotes. Text that is no GUID and the null GUID are
    // passed over, and the reply is true once at least one usable GUID is left.
    const Case cases[] = {
        {"[]", false},
        {"no quotes " + wall, false},
        {R"(["00000000-0000-0000-0000-000000000000"])", false},
        {R"(["not a guid",")" + wall + "\"]", true},
        {"[\"" + wall + "\",\"", true},  // the last, unpaired quote is left alone
    };
    for (const Case& c : cases) {
        Host::ClearNavigationLog();
        EXPECT_EQ(Flag(HighlightElements(GS::NewRef<JS::Value>(GS::UniString(c.text)))), c.reply) << c.text;
        // When nothing usable was named, the host must not be called at all, so an existing
        // highlight is not replaced by an empty one.
        EXPECT_EQ(Host::GetNavigationLog().empty(), !c.reply) << c.text;
        if (c.reply) {
            ASSERT_EQ(Host::GetHighlight().elements.size(), 1u);
            EXPECT_EQ(Host::GetHighlight().elements[0].first, Id("W-1"));
        }
        // Selection changes must be followed again after each call, whether or not it highlighted
        // anything.
        EXPECT_FALSE(IsIgnoringSelectionChanges());
    }
    // A null reference and an object in place of a text both give false.
    EXPECT_FALSE(Flag(HighlightElements(GS::Ref<JS::Base>())));
    EXPECT_FALSE(Flag(HighlightElements(GS::NewRef<JS::Object>())));
}

TEST_F(BridgeFunctionsTest, CatchSelectionChangesIsStored)
{
    // Both states are tried, so the default alone cannot pass. Each is read back through a new
    // settings object, not through the one that stored it.
    for (const bool on : {false, true}) {
        EXPECT_TRUE(Flag(SetCatchSelectionChanges(on)));
        SyncSettings settings;
        settings.Load(true);
        EXPECT_EQ(settings.GetCatchSelectionChanges(), on);
    }
}

}  // namespace
