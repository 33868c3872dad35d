// The finishing palette's favourites: the recommended ones checked and created in one undo
// step, and the favourite and material options of a finish type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/AttributeList.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Favorites.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"
#include "palette/FinishFavoritesBridge.hpp"

namespace {

// Compares the complete JSON replies behind the finishing palette with expected text, so key
// order, item order and spelling are all checked. A test loads a project into the simulated host,
// calls the check, create or options function, and then reads the host's favourites or undo steps
// to see what really changed. The project is shared by the steps of one test, so later
// expectations build on what earlier calls created. Forced host failures also carry over from one
// call to the next, which is why some steps switch them off before going on.
constexpr const char kEmpty[] = R"({"layers": [{"name": "Finish"}]})";
constexpr const char kArgumentError[] = "{\"success\":false,\"stage\":\"argument\",\"errorCode\":-2130313112}";

class FinishFavoritesBridgeTest : public TestHost::AddOnTest {
protected:
    // The names arrive already quoted and comma-separated and are put into the array as they are.
    // An empty argument therefore gives {"names":[]}, a valid request.
    static std::string Create(const std::string& names)
    {
        return CreateFinishFavoritesForNames(GS::UniString("{\"names\":[" + names + "]}")).ToUtf8();
    }

    // Flags are matched to names by position, in the order of the reply, so at most ten may be
    // passed.
    static std::string Found(const std::vector<bool>& found)
    {
        static const char* const names[] = {"qlmrk wall",  "qlmrk reveal up", "qlmrk reveal side", "qlmrk ceil",
                                            "qlmrk ceil side", "qlmrk floor", "qlmrk floor side", "qlmrk window",
                                            "qlmrk skirting", "qlmrk cornice"};
        std::string items;
        for (size_t i = 0; i < found.size(); ++i)
            items += std::string(i > 0 ? "," : "") + "{\"name\":\"" + names[i] + "\",\"found\":" +
                     (found[i] ? "true" : "false") + "}";
        return "{\"success\":true,\"items\":[" + items + "]}";
    }

    // Gives the names in stored order and exact spelling, so comparisons also check the order of
    // creation.
    static std::vector<std::string> FavoriteNames()
    {
        std::vector<std::string> names;
        for (const auto& favorite : Host::GetProject().favorites) names.push_back(favorite.name.ToUtf8());
        return names;
    }
};

TEST_F(FinishFavoritesBridgeTest, CheckFindsNamesWhateverTheirCaseOrSpaces)
{
    // This project spells its wall favourite "QLMRK WALL ", with capitals and a trailing blank,
    // and the check still has to report "qlmrk wall" as found.
    Load("finish_favorites_palette.json");
    // "qlmrk ceil" is a curtain wall panel's: not among the types read.
    EXPECT_EQ(BuildFinishFavoritesCheckReply().ToUtf8(),
              Found({true, false, false, false, false, false, false, false, false, false}));

    // Mixed types are deliberate: a skirting stored as an object and a cornice stored as a zone
    // still count, because the check reports names without judging whether the type suits the
    // finish.
    LoadText(R"({"favorites": [
      {"name": "qlmrk wall", "type": "Wall"}, {"name": "qlmrk reveal up", "type": "Beam"},
      {"name": "qlmrk reveal side", "type": "Wall"}, {"name": "qlmrk ceil", "type": "Slab"},
      {"name": "qlmrk ceil side", "type": "Wall"}, {"name": "qlmrk floor", "type": "Slab"},
      {"name": "qlmrk floor side", "type": "Wall"}, {"name": "qlmrk window", "type": "Window"},
      {"name": " Qlmrk Skirting", "type": "Object"}, {"name": "qlmrk cornice", "type": "Zone"}]})");
    EXPECT_EQ(BuildFinishFavoritesCheckReply().ToUtf8(), Found(std::vector<bool>(10, true)));

    // The number is how many calls succeed first, so the fourth count request fails. The reply is
    // then an error alone, without the names found up to that point.
    Host::FailHostCall("ACAPI_Favorite_GetNum", APIERR_GENERAL, 3);
    EXPECT_EQ(BuildFinishFavoritesCheckReply().ToUtf8(),
              "{\"success\":false,\"stage\":\"favorites\",\"errorCode\":-2130313215}");
}

TEST_F(FinishFavoritesBridgeTest, CreatesKnownNamesOnceInOneUndoStep)
{
    LoadText(kEmpty);
    // The repeated "qlmrk wall" is dropped without a trace in any list. "Qlmrk Wall" is unknown,
    // because creation needs the exact spelling even though the check ignores case.
    EXPECT_EQ(Create("\"qlmrk wall\",\"qlmrk wall\",\"Qlmrk Wall\",\"qlmrk floor edge strip\",\"qlmrk window\","
                     "\"qlmrk skirting\",\"qlmrk ceil\""),
              "{\"success\":true,\"created\":[\"qlmrk wall\",\"qlmrk window\",\"qlmrk skirting\",\"qlmrk ceil\"],"
              "\"failed\":[],\"skipped\":[{\"name\":\"Qlmrk Wall\",\"reason\":\"unknown\"},"
              "{\"name\":\"qlmrk floor edge strip\",\"reason\":\"unknown\"}]}");
    EXPECT_EQ(FavoriteNames(),
              (std::vector<std::string>{"qlmrk wall", "qlmrk window", "qlmrk skirting", "qlmrk ceil"}));
    EXPECT_EQ(Host::GetUndoSteps(), (std::vector<std::string>{"Create missing finish favorites"}));
    // Positions 0, 3, 7 and 8 are the wall, ceiling, window and skirting just created.
    EXPECT_EQ(BuildFinishFavoritesCheckReply().ToUtf8(),
              Found({true, false, false, true, false, false, false, true, true, false}));

    // Everything created now exists.
    EXPECT_EQ(Create("\"qlmrk wall\",\"qlmrk window\""),
              "{\"success\":true,\"created\":[],\"failed\":[],\"skipped\":[{\"name\":\"qlmrk wall\",\"reason\":"
              "\"exists\"},{\"name\":\"qlmrk window\",\"reason\":\"exists\"}]}");

    // A request that creates nothing must not leave an empty undo step behind.
    EXPECT_EQ(Host::GetUndoSteps().size(), 1u);

    // One undo has to remove all four favourites together.
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_TRUE(FavoriteNames().empty());
}

TEST_F(FinishFavoritesBridgeTest, AnExistingNameInOtherLettersIsSkippedAsExisting)
{
    Load("finish_favorites_palette.json");
    // Existence is tested before the exact spelling: "Qlmrk Wall" is "exists" here but "unknown"
    // in a project without that favourite. Both spellings are listed, since only identical text
    // counts as a repeat.
    EXPECT_EQ(Create("\"Qlmrk Wall\",\"qlmrk wall\""),
              "{\"success\":true,\"created\":[],\"failed\":[],\"skipped\":[{\"name\":\"Qlmrk Wall\",\"reason\":"
              "\"exists\"},{\"name\":\"qlmrk wall\",\"reason\":\"exists\"}]}");
    EXPECT_EQ(Create(""), "{\"success\":true,\"created\":[],\"failed\":[],\"skipped\":[]}");
}

TEST_F(FinishFavoritesBridgeTest, AFailedCreationIsListedAndTheOthersGoOn)
{
    LoadText(kEmpty);
    // The first creation succeeds and later ones fail. The reply still says success, so a caller
    // has to read "failed" to learn about single names.
    Host::FailHostCall("ACAPI_Favorite_Create", APIERR_GENERAL, 1);
    EXPECT_EQ(Create("\"qlmrk floor\",\"qlmrk window\",\"qlmrk ceil\""),
              "{\"success\":true,\"created\":[\"qlmrk floor\"],\"failed\":[{\"name\":\"qlmrk window\","
              "\"errorCode\":-2130313215},{\"name\":\"qlmrk ceil\",\"errorCode\":-2130313215}],\"skipped\":[]}");
    Host::ClearReport();
    // Switches the forced failure off, so that the next error can only come from the refused undo
    // step.
    Host::FailHostCall("ACAPI_Favorite_Create", NoError);

    Host::SetUndoRefused(true);
    // Without an undo step the whole request fails before anything is created; the floor favourite
    // is left from the request above.
    EXPECT_EQ(Create("\"qlmrk wall\""), "{\"success\":false,\"stage\":\"favorites\",\"errorCode\":-2130312312}");
    EXPECT_EQ(FavoriteNames(), (std::vector<std::string>{"qlmrk floor"}));
}

TEST_F(FinishFavoritesBridgeTest, MalformedNamesCreateNothing)
{
    LoadText(kEmpty);
    std::string many;
    // 65 names are too many even though they are all the same, so the count is taken before
    // repeats are dropped.
    for (int i = 0; i < 65; ++i) many += std::string(i > 0 ? "," : "") + "\"qlmrk wall\"";
    // One bad entry or an unexpected key rejects the whole request, even where a valid "qlmrk
    // wall" stands beside it.
    const std::string cases[] = {
        "{\"names\":[\"qlmrk wall\",\"\"]}",
        "{\"names\":[\"qlmrk wall\",1]}",
        "{\"names\":[\"qlmrk wall\",null]}",
        "{\"names\":\"qlmrk wall\"}",
        "{\"names\":[\"qlmrk wall\"],\"folder\":\"x\"}",
        "{}",
        "[\"qlmrk wall\"]",
        "{\"names\":[" + many + "]}",
    };
    for (const std::string& c : cases)
        EXPECT_EQ(CreateFinishFavoritesForNames(GS::UniString(c)).ToUtf8(), kArgumentError) << c;
    EXPECT_TRUE(FavoriteNames().empty());
    EXPECT_TRUE(Host::GetUndoSteps().empty());
}

// "qlmrk window" has no finish type here although the bridge can create it, so creation cannot
// rely on this lookup alone.
TEST_F(FinishFavoritesBridgeTest, KindsAreMatchedExactly)
{
    const struct {
        const char* name;
        bool known;
        Roombook::TypeOtd type;
    } cases[] = {
        {"qlmrk wall", true, Roombook::TypeOtd_WallMain},
        {"qlmrk reveal up", true, Roombook::TypeOtd_RevealUp},
        {"qlmrk reveal side", true, Roombook::TypeOtd_RevealMain},
        {"qlmrk ceil", true, Roombook::TypeOtd_Ceil},
        {"qlmrk ceil side", true, Roombook::TypeOtd_WallUp},
        {"qlmrk floor", true, Roombook::TypeOtd_Floor},
        {"qlmrk floor side", true, Roombook::TypeOtd_WallDown},
        {"qlmrk skirting", true, Roombook::TypeOtd_Skirting},
        {"qlmrk cornice", true, Roombook::TypeOtd_Cornice},
        {"qlmrk window", false, Roombook::TypeOtd_None},
        {"Qlmrk Wall", false, Roombook::TypeOtd_None},
        {"qlmrk wall ", false, Roombook::TypeOtd_None},
        {"qlmrk floor edge strip", false, Roombook::TypeOtd_None},
    };
    for (const auto& c : cases) {
        Roombook::TypeOtd type = Roombook::TypeOtd_None;
        EXPECT_EQ(FinishFavoriteKind(c.name, type), c.known) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
}

TEST_F(FinishFavoritesBridgeTest, OptionsListFavouritesOfEveryToolOnceAndLiveMaterials)
{
    Load("finish_favorites_palette.json");
    // Options keep the stored spelling, blanks included, as both id and name. "qlmrk ceil" appears
    // here although the check passes over it, because the options go through every tool's
    // favourites.
    const std::string favorites =
        "[{\"id\":\"QLMRK WALL \",\"name\":\"QLMRK WALL \"},{\"id\":\"Deck\",\"name\":\"Deck\"},"
        "{\"id\":\"Row\",\"name\":\"Row\"},{\"id\":\"qlmrk ceil\",\"name\":\"qlmrk ceil\"}]";
    const std::string materials = "[{\"id\":\"Paint\",\"name\":\"Paint\"},{\"id\":\"Tile\",\"name\":\"Tile\"},"
                                  "{\"id\":\"Wood\",\"name\":\"Wood\"}]";
    EXPECT_EQ(BuildFinishOptionsReply().ToUtf8(),
              "{\"success\":true,\"ceilingTypes\":" + favorites + ",\"ceilingPlinths\":" + favorites +
                  ",\"aboveCeiling\":" + materials + ",\"floorTypes\":" + favorites +
                  ",\"floorPlinths\":" + favorites +
                  ",\"wallFinishes\":" + materials + ",\"columnFinishes\":" + materials +
                  ",\"wallBottomFinishes\":" + materials + "}");
}

TEST_F(FinishFavoritesBridgeTest, OptionFailuresNameTheirStage)
{
    // The middle value is the number of calls that succeed before the failure, so 2 makes the
    // third call fail.
    const struct {
        const char* call;
        Int32 after;
        const char* stage;
    } cases[] = {
        {"ACAPI_Toolbox_GetToolBoxInfo", 0, "favorites"},
        {"ACAPI_Favorite_GetNum", 2, "favorites"},
        {"ACAPI_Attribute_GetAttributesByType", 0, "materials"},
        {"ACAPI_Attribute_Get", 2, "material"},  // Tile, after Paint and the deleted 2
    };
    for (const auto& c : cases) {
        Load("finish_favorites_palette.json");
        Host::FailHostCall(c.call, APIERR_MEMFULL, c.after);
        EXPECT_EQ(BuildFinishOptionsReply().ToUtf8(),
                  std::string("{\"success\":false,\"stage\":\"") + c.stage +
                      "\",\"errorCode\":" + std::to_string(static_cast<int>(APIERR_MEMFULL)) + "}")
            << c.call;
        // Ends this failure, so that the next case stops only at its own call.
        Host::FailHostCall(c.call, NoError);
    }

    // Only the host's deleted-attribute answer skips a material.
    Load("finish_favorites_palette.json");
    // Every material now counts as deleted, which gives empty lists in a reply that is still
    // complete.
    Host::FailHostCall("ACAPI_Attribute_Get", APIERR_ATTRIBUTE_DELETED);
    const std::string reply = BuildFinishOptionsReply().ToUtf8();
    EXPECT_NE(reply.find("\"aboveCeiling\":[],"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\"wallBottomFinishes\":[]}"), std::string::npos) << reply;
}

TEST_F(FinishFavoritesBridgeTest, FavouriteOptionsCompareNamesExactly)
{
    LoadText(R"({"favorites": [{"name": "Row", "type": "Object"}, {"name": "row", "type": "Wall"},
                 {"name": "Row ", "type": "Beam"}]})");
    // Receives the bare items joined by commas, without the surrounding brackets. All three names
    // would be equal if trimmed and lower-cased, yet each stays, in toolbox order: wall, beam,
    // object.
    GS::UniString options;
    ASSERT_EQ(BuildFinishOptionList(options), NoError);
    // The toolbox lists walls, columns, beams, ... objects.
    EXPECT_EQ(options.ToUtf8(), "{\"id\":\"row\",\"name\":\"row\"},{\"id\":\"Row \",\"name\":\"Row \"},"
                                "{\"id\":\"Row\",\"name\":\"Row\"}");
}

}  // namespace
