// Layer combinations as attributes of their own type, and putting one in force by its index.
#include <gtest/gtest.h>

#include <string>

#include "API/AttributeList.hpp"
#include "API/Database.hpp"
#include "API/ErrorCodes.hpp"
#include "HostCalls.hpp"
#include "HostNavigation.hpp"
#include "HostTest.hpp"

namespace {

// Each test loads a small project from text and then drives the attribute and navigator calls
// against it. Layer combinations come back as attribute records, and the index in a record's
// header is the value the navigator call takes, so a listing feeds straight into a switch. The
// shared project starts with combination 1 in force, which makes putting 2 in force a visible
// change. Saving and reloading the text then shows that the choice belongs to the project.
const char* const TwoCombinations = R"({
  "format": "quillmark-project", "version": 1,
  "layerCombinations": ["All", "Finishes QLMRK_FIN"],
  "currentLayerCombination": 1
})";

class HostLayerCombinationsTest : public TestHost::HostTest {};

TEST_F(HostLayerCombinationsTest, ListedByTypeSixInFileOrderWithIndexesFromOne)
{
    LoadText(TwoCombinations);
    GS::Array<API_Attribute> listed;
    ASSERT_EQ(ACAPI_Attribute_GetAttributesByType(API_LayerCombID, listed), NoError);
    ASSERT_EQ(listed.GetSize(), 2u);
    EXPECT_EQ(listed[0].header.typeID, API_LayerCombID);
    EXPECT_EQ(listed[0].header.index, 1);
    EXPECT_EQ(listed[0].header.name, "All");
    EXPECT_EQ(listed[1].header.index, 2);
    EXPECT_EQ(listed[1].header.name, "Finishes QLMRK_FIN");

    // The list is appended to, as for every other attribute type.
    ASSERT_EQ(ACAPI_Attribute_GetAttributesByType(API_LayerCombID, listed), NoError);
    EXPECT_EQ(listed.GetSize(), 4u);
}

TEST_F(HostLayerCombinationsTest, AProjectWithoutCombinationsListsNone)
{
    LoadText(R"({"format": "quillmark-project", "version": 1})");
    GS::Array<API_Attribute> listed;
    // Having no combinations is a normal answer: the call succeeds and leaves the array empty.
    ASSERT_EQ(ACAPI_Attribute_GetAttributesByType(API_LayerCombID, listed), NoError);
    EXPECT_TRUE(listed.IsEmpty());
}

TEST_F(HostLayerCombinationsTest, AListedIndexPutInForceIsWrittenBackAndTraced)
{
    LoadText(TwoCombinations);
    GS::Array<API_Attribute> listed;
    ASSERT_EQ(ACAPI_Attribute_GetAttributesByType(API_LayerCombID, listed), NoError);
    // Array positions start at zero and attribute indexes at one, so position 1 holds index 2.
    const API_AttributeIndex finishing = listed[1].header.index;
    ASSERT_EQ(ACAPI_Navigator_ChangeCurrLayerComb(&finishing), NoError);
    API_AttributeIndex current = 0;
    ASSERT_EQ(ACAPI_Navigator_GetCurrLayerComb(&current), NoError);
    EXPECT_EQ(current, 2);
    // The trace has a single entry, so the combination named by the loaded project is not counted
    // as a change.
    EXPECT_EQ(Host::GetLayerCombinationChanges(), std::vector<API_AttributeIndex>{2});

    const std::string saved = Host::SaveProjectText();
    EXPECT_NE(saved.find("\"currentLayerCombination\": 2"), std::string::npos) << saved;
    LoadText(saved);
    ASSERT_EQ(ACAPI_Navigator_GetCurrLayerComb(&current), NoError);
    EXPECT_EQ(current, 2);
}

TEST_F(HostLayerCombinationsTest, AnInjectedFailureIsReturnedAndListsNothing)
{
    LoadText(TwoCombinations);
    Host::FailHostCall("ACAPI_Attribute_GetAttributesByType", APIERR_GENERAL);
    GS::Array<API_Attribute> listed;
    // The injected code comes back as it was given, and neither of the project's two combinations
    // reaches the array.
    EXPECT_EQ(ACAPI_Attribute_GetAttributesByType(API_LayerCombID, listed), APIERR_GENERAL);
    EXPECT_TRUE(listed.IsEmpty());
}

}  // namespace
