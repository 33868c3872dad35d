// The property cache as a refresh leaves it: keys and names of definitions, lookups that fill
// a part once per refresh, what a refresh keeps, stories, layers and GDL names.
#include <gtest/gtest.h>

#include <string>

#include "AddOnTest.hpp"
#include "API/ErrorCodes.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "Notifications.hpp"
#include "PropertyCache.hpp"
#include "PropertyDefinitions.hpp"

namespace {

// Group GUID given to definitions built by hand, so they count as members of a group that the
// loaded project also uses in the cases below.
const API_Guid kCommon = APIGuidFromString("60000000-0000-4000-8000-000000000001");

// The cache is one instance shared by the whole process, so the tests reach it through Cache() and
// change its fields directly. Tests that count host calls or arm failures load the project on
// their own, because Refresh() would already have filled the cache before they could watch it.
class PropertyCacheTest : public TestHost::AddOnTest {
protected:
    // Loading comes first, since the refresh reads whatever project the host holds at that moment.
    void Refresh()
    {
        Load("property_cache.json");
        UpdatePropertyCache();
    }
    static PropertyCache& Cache() { return PropertyCache::Instance(); }
    // Searches the whole report gathered so far. A test that must tell a new line from an earlier
    // one has to clear the report before the step it checks.
    static bool ReportHas(const std::string& text) { return Host::GetReportText().find(text) != std::string::npos; }
};

// A key is the full name "Group/Name" in lower case inside "{@property:...}", while the value
// keeps the name as spelled. So "{@property:common/mark}" leads to "Common/Mark", and the GUID
// proves which definition was taken.
TEST_F(PropertyCacheTest, DefinitionsOfReadableGroupsByFullName)
{
    Refresh();
    struct Case {
        const char* key;
        const char* name;
        const char* definition;
    };
    // The rows are also the complete expected content: the seven of them match the dictionary size
    // checked at the end. Two definitions whose names share a key add one entry, not two.
    const Case cases[] = {
        {"{@property:common/mark}", "Common/Mark", "60000000-0000-4000-8000-000000000011"},
        {"{@property:other/mark}", "Other/Mark", "60000000-0000-4000-8000-000000000021"},
        // Names equal but for case share a key; the first one read stays.
        {"{@property:common/dup}", "Common/Dup", "60000000-0000-4000-8000-000000000012"},
        // Reserved slots go by order read, not by name.
        {"{@property:sync_name0}", "Common/sync_name0", "60000000-0000-4000-8000-000000000014"},
        {"{@property:sync_name1}", "Common/sync_name1", "60000000-0000-4000-8000-000000000015"},
        {"{@property:buildingmaterialproperties/building material name}",
         "BuildingMaterialProperties/Building Material Name", "A936C5CB-5126-4135-BD87-D2A46AEF5A07"},
        {"{@property:materials/area}", "Materials/Area", "60000000-0000-4000-8000-000000000031"},
    };
    for (const Case& c : cases) {
        ParamValue value;
        // Fatal on purpose: after a failed lookup the value is unfilled and the comparisons below
        // would only add noise.
        ASSERT_TRUE(Cache().GetParamValue(c.key, value)) << c.key;
        EXPECT_EQ(value.rawName, c.key);
        EXPECT_EQ(value.name, c.name) << c.key;
        EXPECT_EQ(DefinitionGuid(value), APIGuidFromString(c.definition)) << c.key;
    }
    // A static group outside the three, and a dynamic one even under a listed GUID, are not read.
    for (const char* key : {"{@property:hidden/secret}", "{@property:live/dynamic}", "{@property:common/zeta}",
                            "{@property:materials/name}"})
        EXPECT_FALSE(Cache().HasParam(key)) << key;
    // Guards against extra entries that the absence checks above don't name. A change to the
    // fixture that adds a readable definition must change this number and the rows together.
    EXPECT_EQ(Cache().propertyDict.GetSize(), 7u);
    EXPECT_TRUE(Cache().propertyOk && Cache().groupsOk && Cache().groupsComplete);
    // Every definition read went through the rule cache.
    EXPECT_TRUE(Cache().propertyRuleFlags.ContainsKey(APIGuidFromString("60000000-0000-4000-8000-000000000011")));
}

// Definitions that ask for a reserved slot are numbered in the order of the array, from sync_name0
// to sync_name19. The twenty-first finds no slot and gets no entry at all, so it must not turn up
// under its plain name either.
TEST_F(PropertyCacheTest, TwentySyncNameSlotsAtMost)
{
    Refresh();
    ParamDict dict;
    GS::Array<API_PropertyDefinition> definitions;
    for (int i = 0; i < 21; ++i) {
        API_PropertyDefinition definition;
        // Gives every definition its own GUID by padding the counter to twelve digits: i = 0 ends
        // in 000000000001 and i = 20 in 000000000021. Decimal digits are valid hexadecimal, so the
        // text still parses.
        definition.guid = APIGuidFromString(GS::UniString::Printf("70000000-0000-4000-8000-%012d", i + 1));
        definition.groupGuid = kCommon;
        definition.name = "Def";
        // The description, not the name, asks for a reserved slot. It is matched here with a
        // capital S, although the resulting names and keys are in lower case.
        definition.description = "Sync_name";
        definitions.Push(definition);
    }
    // The result tells whether anything was added. The array is changed as well: a definition that
    // gets a slot has its name replaced by the slot name, which the checks on elements 19 and 20
    // rely on.
    EXPECT_TRUE(GetPropertyDefinitionsToParamDict(dict, definitions));
    EXPECT_EQ(dict.GetSize(), 20u);
    EXPECT_TRUE(dict.ContainsKey("{@property:sync_name19}"));
    EXPECT_EQ(definitions[19].name, "sync_name19");
    EXPECT_EQ(definitions[20].name, "Def");
    // Read again, every definition is already there.
    EXPECT_FALSE(GetPropertyDefinitionsToParamDict(dict, definitions));
}

// The word before the colon picks the part of the cache to search. A path that exists as a
// property is therefore not found under another kind, and a kind that holds nothing answers false
// without an error.
TEST_F(PropertyCacheTest, OnlyCachedKindsAreLookedUp)
{
    Refresh();
    ParamValue value;
    EXPECT_FALSE(Cache().GetParamValue("{@gdl:common/mark}", value));
    EXPECT_FALSE(Cache().GetParamValue("{@property:nothing}", value));
    EXPECT_TRUE(Cache().HasParam("{@attrib:layer_name_walls}"));
    EXPECT_TRUE(Cache().HasParam("{@glob:glob_north_dir}"));
    EXPECT_FALSE(Cache().HasParam("{@info:anything}"));

    // These fields belong to the place where the parameter is used, not to its definition.
    // Applying a cached value has to fill in the definition's side, such as the name, and leave
    // the source GUID, the QR code flag and the rule number alone.
    ParamValue mine;
    mine.fromGuid = APIGuidFromString("60000000-0000-4000-8000-0000000000AA");
    mine.toQRCode = true;
    mine.ruleNumber = 3;
    mine.hasRuleNumber = true;
    mine.name = "mine";
    ASSERT_TRUE(ApplyCachedParamValue("{@property:other/mark}", mine));
    EXPECT_EQ(mine.name, "Other/Mark");
    EXPECT_EQ(mine.fromGuid, APIGuidFromString("60000000-0000-4000-8000-0000000000AA"));
    EXPECT_TRUE(mine.toQRCode && mine.hasRuleNumber);
    EXPECT_EQ(mine.ruleNumber, 3);
    // A miss must leave the caller's value as it was, so the name is still the one from the
    // successful call above.
    EXPECT_FALSE(ApplyCachedParamValue("{@property:nothing}", mine));
    EXPECT_EQ(mine.name, "Other/Mark");
}

// Only the project is loaded here, so the first lookup of a kind does the filling. The host's call
// counters show how often that happened, whatever the lookups return.
TEST_F(PropertyCacheTest, ALazyFillRunsOncePerRefresh)
{
    Load("property_cache.json");
    const char* const globCalls[] = {"ACAPI_GeoLocation_GetGeoLocation", "ACAPI_GeoLocation_GetPlaceSets",
                                     "ACAPI_Database_GetLocOrigo"};
    // Asked twice for a key that doesn't exist: a miss must not be taken for an unfilled part, or
    // every unknown name would read the host again.
    EXPECT_FALSE(Cache().HasParam("{@glob:nothing}"));
    EXPECT_FALSE(Cache().HasParam("{@glob:nothing}"));
    EXPECT_TRUE(Cache().HasParam("{@property:common/mark}"));
    EXPECT_TRUE(Cache().HasParam("{@property:other/mark}"));
    for (const char* call : globCalls) EXPECT_EQ(Host::GetHostCallCount(call), 1) << call;
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Property_GetPropertyGroups"), 1);

    UpdatePropertyCache();
    EXPECT_FALSE(Cache().HasParam("{@glob:nothing}"));
    EXPECT_TRUE(Cache().HasParam("{@property:common/mark}"));
    // The counters run on from the first fill, so 2 means exactly one more read for the refresh
    // and the lookups after it together.
    for (const char* call : globCalls) EXPECT_EQ(Host::GetHostCallCount(call), 2) << call;
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Property_GetPropertyGroups"), 2);
}

TEST_F(PropertyCacheTest, AFailedFillIsNotRepeatedBeforeTheNextRefresh)
{
    Load("property_cache.json");
    // Without a third argument the failure stays armed, so the read made by the later refresh
    // fails as well.
    Host::FailHostCall("ACAPI_Property_GetPropertyGroups", APIERR_GENERAL);
    EXPECT_FALSE(Cache().HasParam("{@property:common/mark}"));
    EXPECT_FALSE(Cache().HasParam("{@property:other/mark}"));
    // The two flags differ: propertyRead says that a fill was tried, propertyOk that it worked.
    // Setting the first even on failure is what stops the second lookup from calling the host
    // again.
    EXPECT_TRUE(Cache().propertyRead);
    EXPECT_FALSE(Cache().propertyOk || Cache().groupsOk);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Property_GetPropertyGroups"), 1);
    EXPECT_TRUE(ReportHas("!! ERROR !!ReadGroupProperty: ACAPI_Property_GetPropertyGroups"));

    Host::ClearReport();
    UpdatePropertyCache();
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Property_GetPropertyGroups"), 2);
    EXPECT_FALSE(Cache().HasParam("{@property:common/mark}"));
    // The refresh goes on past the failure.
    EXPECT_TRUE(Cache().attribOk && Cache().storiesOk);
}

TEST_F(PropertyCacheTest, AFailedDefinitionReadLeavesOutOnlyItsGroup)
{
    Load("property_cache.json");
    // The last argument lets one call through before the failures begin. The first group's
    // definitions are read, and those of the groups after it are not.
    Host::FailHostCall("ACAPI_Property_GetPropertyDefinitions", APIERR_GENERAL, 1);
    UpdatePropertyCache();
    // Groups are read in the host's order; the first one still read.
    EXPECT_TRUE(Cache().HasParam("{@property:common/mark}"));
    EXPECT_FALSE(Cache().HasParam("{@property:other/mark}"));
    EXPECT_FALSE(Cache().HasParam("{@property:materials/area}"));
    EXPECT_TRUE(ReportHas("GetPropertyByName: ACAPI_Property_GetPropertyDefinitions"));
}

// Each kind of state is put in before the refresh, so that its presence or absence afterwards
// shows what was kept. Language data, raw GDL names and format strings survive; skip lists and
// units are dropped and have to be collected again.
TEST_F(PropertyCacheTest, ARefreshKeepsOnlyWhatNeverGoesStale)
{
    Load("property_cache.json");
    const Int32 offset = GetLanguageResourceOffset();
    const GS::UniString gdlKey = GetGDLParamRawName("Width");
    Cache().formatStrings.Put("1mm", FormatString());
    AddGdlSkipParam(4, "{@gdl:a}");
    // Sets unitsRead, so the later check that it is false shows the refresh clearing it rather
    // than a flag that was never set.
    Cache().ReadUnits();
    UpdatePropertyCache();
    EXPECT_TRUE(Cache().languageRead);
    EXPECT_EQ(Cache().languageOffset, offset);
    EXPECT_EQ(Cache().gdlRawNames.Get("Width"), gdlKey);
    EXPECT_TRUE(Cache().formatStrings.ContainsKey("1mm"));
    EXPECT_TRUE(Cache().gdlSkipParams.IsEmpty());
    EXPECT_FALSE(Cache().unitsRead);
    EXPECT_TRUE(Cache().measureTypeFormats.IsEmpty());
    // Without "{@info:addon_dimension_autotext}" there are no dimension rules.
    EXPECT_TRUE(Cache().infoRead);
    EXPECT_FALSE(Cache().dimRulesPresent);
    // The exact text holds only while the measured time prints as zero to three decimals.
    EXPECT_TRUE(ReportHas("=PropertyCache=: Property Cache updated in 0.000 s"));
}

TEST_F(PropertyCacheTest, ProjectEventsThatChangeTheProjectRefresh)
{
    Load("property_cache.json");
    struct Case {
        API_NotifyEventID event;
        bool refreshes;
    };
    const Case cases[] = {{APINotify_New, true},         {APINotify_NewAndReset, true}, {APINotify_Open, true},
                          {APINotify_ChangeProjectDB, true}, {APINotify_Save, false},     {APINotify_Close, false}};
    // The cases share one cache and one report, so both are cleared around each event. Otherwise
    // the save and close events would still see propertyRead and the report line left by the
    // events that refresh.
    for (const Case& c : cases) {
        Host::ClearReport();
        EXPECT_EQ(ProjectEventHandlerProc(c.event, 0), NoError);
        EXPECT_EQ(ReportHas("=PropertyCache="), c.refreshes) << c.event;
        EXPECT_EQ(Cache().propertyRead, c.refreshes) << c.event;
        Cache() = PropertyCache();
    }
}

// Stories are keyed by the number shown to the user, which has no zero: index 0 is shown as 1 and
// index 1 as 2, while index -1 stays -1. Code that holds an index must convert it before it looks
// up a story.
TEST_F(PropertyCacheTest, StoriesByDisplayedNumber)
{
    Refresh();
    ASSERT_TRUE(Cache().storiesOk);
    struct Case {
        short number;
        short index;
        double level;
    };
    const Case cases[] = {{-1, -1, -3.0}, {1, 0, 0.0}, {2, 1, 3.0}};
    EXPECT_EQ(Cache().stories.GetSize(), 3u);
    for (const Case& c : cases) {
        const Story* story = Cache().stories.GetPtr(c.number);
        ASSERT_NE(story, nullptr) << c.number;
        EXPECT_EQ(story->index, c.index);
        EXPECT_DOUBLE_EQ(story->level, c.level);
    }
    EXPECT_FALSE(Cache().stories.ContainsKey(0));
}

// The lookup works with or without the attribute part. Asking for one layer must not start the
// full read, which is why attribRead is still false after the first answer.
TEST_F(PropertyCacheTest, LayerNamesFromTheAttributesOrTheHost)
{
    Load("property_cache.json");
    EXPECT_EQ(GetLayerFromCache(1), "Walls");  // attributes not read: asked of the host
    EXPECT_FALSE(Cache().attribRead);
    EXPECT_TRUE(EnsureAttributes());
    // Taken after the fill, so that the last check shows neither the hit nor the miss reading the
    // attributes again. The miss on index 99 still goes to the host for that single attribute, and
    // its failure is reported and answered with an empty name.
    const Int32 reads = Host::GetHostCallCount("ACAPI_Attribute_GetAttributesByType");
    EXPECT_EQ(GetLayerFromCache(1), "Walls");
    EXPECT_EQ(GetLayerFromCache(99), "");
    EXPECT_TRUE(ReportHas("!! ERROR !!GetLayerFromCache: ACAPI_Attribute_Get"));
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Attribute_GetAttributesByType"), reads);
}

// A failed query answers offset 0 but leaves languageRead false, so the next call asks again. Once
// it has succeeded, the offset comes from the cache and the host is asked no more.
TEST_F(PropertyCacheTest, LanguageOffsetAndAFailedQueryAskedAgain)
{
    Host::FailHostCall("ACAPI_AddOnIdentifier_Application", APIERR_GENERAL);
    EXPECT_EQ(GetLanguageResourceOffset(), 0);
    EXPECT_FALSE(Cache().languageRead);
    EXPECT_TRUE(ReportHas("!! ERROR !!PropertyCache: APIEnv_ApplicationID"));
    EXPECT_EQ(GetLanguageResourceOffset(), 0);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_AddOnIdentifier_Application"), 2);

    struct Case {
        const char* language;
        Int32 offset;
        const char* metre;
    };
    // The comparison with "RUS" is exact: "rus" gets offset 1000 like any other language here. The
    // unit letter and the material key are the same in all three cases.
    const Case cases[] = {{"RUS", 0, "м"}, {"rus", 1000, "м"}, {"INT", 1000, "м"}};
    for (const Case& c : cases) {
        // The host is reset to drop the armed failure and the call counts, and the cache to forget
        // the language of the previous case. The resources are loaded before the first query,
        // which reads its texts from them.
        Host::Reset();
        Cache() = PropertyCache();
        std::string error;
        ASSERT_TRUE(TestHost::LoadAddOnResources(&error)) << error;
        Host::SetApplicationLanguage(c.language);
        EXPECT_EQ(GetLanguageResourceOffset(), c.offset) << c.language;
        EXPECT_EQ(Cache().unitLetterMetre.ToUtf8(), c.metre) << c.language;
        EXPECT_EQ(Cache().materialKeyName.ToUtf8(), "@property:наименование") << c.language;
        EXPECT_TRUE(ReportHas(std::string("PropertyCache AppInfo.language is: ") + c.language));
        EXPECT_EQ(GetLanguageResourceOffset(), c.offset);
        EXPECT_EQ(Host::GetHostCallCount("ACAPI_AddOnIdentifier_Application"), 1) << c.language;
    }
}

TEST_F(PropertyCacheTest, GdlNamesAndSkipLists)
{
    EXPECT_EQ(GetGDLParamRawName("A"), "{@gdl:a}");
    EXPECT_EQ(GetGDLParamRawName("a"), "{@gdl:a}");
    // Raw names are stored under the spelling that was asked for, so "A" and "a" take two entries
    // that hold the same key.
    EXPECT_EQ(Cache().gdlRawNames.GetSize(), 2u);

    EXPECT_EQ(Cache().GetSkipStatistics(), "");
    // Number 0 is refused as a list: nothing is stored, not even an empty list, and the lookup for
    // it answers false.
    AddGdlSkipParam(0, "{@gdl:a}");
    EXPECT_FALSE(IsGdlSkipParam(0, "{@gdl:a}"));
    EXPECT_TRUE(Cache().gdlSkipParams.IsEmpty());
    AddGdlSkipParam(3, "{@gdl:a}");
    AddGdlSkipParam(3, "{@gdl:b}");
    AddGdlSkipParam(7, "{@gdl:a}");
    EXPECT_TRUE(IsGdlSkipParam(3, "{@gdl:b}"));
    EXPECT_FALSE(IsGdlSkipParam(7, "{@gdl:b}"));
    EXPECT_FALSE(IsGdlSkipParam(5, "{@gdl:a}"));
    // Counts parameters per list: two under 3 and one under 7 make 3, although "{@gdl:a}" is in
    // both. With no lists the text is empty.
    EXPECT_EQ(Cache().GetSkipStatistics(), " Skip 3 params in 2 linpart ");
}

}  // namespace
