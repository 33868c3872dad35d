// The place element of a rule: a favourite by name, else the object tool's defaults, and the
// map of keys it offers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "spec/SpecPlace.hpp"

namespace {

using TestHost::AddOnTest;

std::string Str(const GS::UniString& text) { return text.ToUtf8(); }

// Copies into an ordered map, so the comparison does not depend on the order of the hash table and
// a failure prints readable pairs.
std::map<std::string, std::string> Entries(const SpecPlaceMap& map)
{
    std::map<std::string, std::string> result;
    for (const auto& entry : map) result[Str(entry.key)] = Str(entry.value);
    return result;
}

// An item the project does not know becomes "?", which matches no expected id and so shows up as a
// plain mismatch.
std::string ItemId(const API_Guid& item)
{
    for (const auto& entry : Host::GetProject().classificationItems)
        if (entry.key == item) return Str(entry.value.id);
    return "?";
}

class SpecPlaceTest : public AddOnTest {
protected:
    // The report is cleared after loading and caching because some tests expect it to be empty
    // once the place element has been read.
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("spec_place.json");
        UpdatePropertyCache();
        Host::ClearReport();
    }
};

using Map = std::map<std::string, std::string>;

// GDL keys are offered with an empty text, while property keys carry the text the map has for
// them. The two entries in info.properties go with the two property keys, and a favourite that is
// found leaves no line in the report.
TEST_F(SpecPlaceTest, ReadsMapOfFavourite)
{
    SpecPlaceMap map;
    SpecPlaceInfo info;
    EXPECT_EQ(SpecPlace_ReadMap("Row", map, &info), NoError);
    EXPECT_EQ(Entries(map), (Map{{"{@gdl:pos}", ""},
                                 {"{@gdl:qty}", ""},
                                 {"{@property:spec/only fav}", "fav only"},
                                 {"{@property:spec/spec name}", "spec_rule_name"}}));
    EXPECT_TRUE(info.favorite_found);
    EXPECT_FALSE(info.from_default);
    EXPECT_EQ(Str(info.favorite_name), "Row");
    EXPECT_EQ(info.properties.GetSize(), 2u);
    EXPECT_EQ(Host::GetReportText(), "");
}

// Both an empty name and an unknown one end at the default object, with the same map. They differ
// in the report: no name is a normal choice and gives a plain line, while a name that is not found
// turns the default line into an error and adds one of its own before it.
TEST_F(SpecPlaceTest, FallsBackToDefaultObject)
{
    struct Case {
        const char* favorite;
        const char* firstLine;  // empty: only the default line
    };
    const Case cases[] = {
        {"", ""},
        {"Nope", "!! ERROR !!Spec: Can't find favorite with name: Nope . Contiune with default objec."},
    };
    for (const Case& c : cases) {
        Host::ClearReport();
        SpecPlaceMap map;
        // Put in before the call to show that the map is added to, not replaced: the default
        // element offers this key too, yet "kept" stays.
        map.Add("{@gdl:txt}", "kept");
        SpecPlaceInfo info;
        // Set to true beforehand, so the false expected below proves that the call resets the
        // record.
        info.favorite_found = true;
        EXPECT_EQ(SpecPlace_ReadMap(c.favorite, map, &info), NoError) << c.favorite;
        // The default element offers its GDL parameters and the definitions available for its
        // item; an entry already there keeps its text.
        EXPECT_EQ(Entries(map), (Map{{"{@gdl:show_type}", ""},
                                     {"{@gdl:txt}", "kept"},
                                     {"{@property:spec/spec name}", "spec_rule_name"}}))
            << c.favorite;
        EXPECT_TRUE(info.from_default) << c.favorite;
        EXPECT_FALSE(info.favorite_found) << c.favorite;
        // Empty although the map holds a property key: on the default path the definitions go into
        // the map but not into this list.
        EXPECT_TRUE(info.properties.IsEmpty()) << c.favorite;
        const std::string report = Host::GetReportText();
        if (*c.firstLine == '\0') {
            EXPECT_EQ(report.find("!! ERROR !!"), std::string::npos) << report;
            EXPECT_NE(report.find("Spec: Read the default settings of the object"), std::string::npos) << report;
        } else {
            // The search is for the exact text as it is reported, so a change to the wording of
            // the message has to be made here as well.
            EXPECT_NE(report.find(c.firstLine), std::string::npos) << report;
            EXPECT_NE(report.find("!! ERROR !!Spec: Read the default settings of the object"), std::string::npos)
                << report;
        }
    }
}

// The empty name leads straight to the defaults, where both host calls are made. Whichever fails,
// its code comes back unchanged and its name is in the report. The null info shows that the caller
// may leave that record out.
TEST_F(SpecPlaceTest, ReadMapFailuresReturnTheirCode)
{
    for (const char* call : {"ACAPI_Element_GetDefaults", "ACAPI_Element_GetPropertyDefinitionsOfDefaultElem"}) {
        // Starts each pass from a clean host, so the failure set for one call does not reach the
        // next; the fixture then has to be loaded again.
        Host::Reset();
        Load("spec_place.json");
        Host::FailHostCall(call, APIERR_GENERAL);
        SpecPlaceMap map;
        EXPECT_EQ(SpecPlace_ReadMap("", map, nullptr), APIERR_GENERAL) << call;
        EXPECT_NE(Host::GetReportText().find(std::string("Spec: ") + call), std::string::npos) << call;
    }
}

TEST_F(SpecPlaceTest, GetsElementOfFavouriteOrDefaults)
{
    struct Case {
        const char* favorite;
        const char* firstParam;
        const char* item;
    };
    // The first parameter and the classification item tell which element was read: "pos" and
    // "Spec-F" belong to the favourite, the other pair to the defaults. The memo keeps the
    // spelling "Show_Type", whereas the key in the map is lower case.
    for (const Case& c : {Case{"Row", "pos", "Spec-F"}, Case{"Nope", "Show_Type", "Spec-A"}, Case{"", "Show_Type", "Spec-A"}}) {
        API_Element element;
        API_ElementMemo memo;
        GS::Array<GS::Pair<API_Guid, API_Guid>> classifications;
        // The null pair must be gone afterwards. Were the array merely appended to, its size would
        // be 2 and the ASSERT before the index would stop the test.
        classifications.Push({APINULLGuid, APINULLGuid});
        EXPECT_EQ(SpecPlace_GetElement(c.favorite, element, memo, classifications), NoError) << c.favorite;
        EXPECT_EQ(element.header.type.typeID, API_ObjectID) << c.favorite;
        ASSERT_FALSE(memo.params.IsEmpty()) << c.favorite;
        EXPECT_EQ(Str(memo.params[0].name), c.firstParam) << c.favorite;
        ASSERT_EQ(classifications.GetSize(), 1u) << c.favorite;
        EXPECT_EQ(ItemId(classifications[0].second), c.item) << c.favorite;
    }
    // A missing favourite is not reported by the element reader.
    EXPECT_EQ(Host::GetReportText(), "");
}

// The two failures weigh differently. Without the default classifications the element is still
// usable, so the result is NoError with an empty list and a line in the report. Without the
// default settings there is no element, and the host's code is returned.
TEST_F(SpecPlaceTest, GetElementFailures)
{
    Host::FailHostCall("ACAPI_Element_GetClassificationItemsDefault", APIERR_GENERAL);
    API_Element element;
    API_ElementMemo memo;
    GS::Array<GS::Pair<API_Guid, API_Guid>> classifications;
    EXPECT_EQ(SpecPlace_GetElement("", element, memo, classifications), NoError);
    EXPECT_TRUE(classifications.IsEmpty());
    EXPECT_NE(Host::GetReportText().find("Spec: ACAPI_Element_GetClassificationItemsDefault"), std::string::npos);

    Host::FailHostCall("ACAPI_Element_GetDefaults", APIERR_BADPARS);
    // The unknown favourite takes the fallback path, so the failure of the defaults is reached
    // with a name given as well.
    EXPECT_EQ(SpecPlace_GetElement("Nope", element, memo, classifications), APIERR_BADPARS);
    EXPECT_NE(Host::GetReportText().find("!! ERROR !!Spec: ACAPI_Element_GetDefaults"), std::string::npos);
}

}  // namespace
