// The Favorite table of a finishing run, the Favorite each piece is drawn from, and making a
// Favorite for a finishing type.
#include <gtest/gtest.h>

#include <utility>

#include "API/ErrorCodes.hpp"
#include "API/Favorites.hpp"
#include "AddOnTest.hpp"
#include "HostCalls.hpp"
#include "roombook/materials/FinishFavorites.hpp"
#include "roombook/materials/FinishLayers.hpp"

namespace {

using namespace Roombook;

// Exercises the favourites table that a finishing run collects once and then consults for each
// piece. Collecting scans the host project into entries keyed by normalised name; resolving a
// piece picks an entry from its material text, candidate, type text or default name, and falls
// back to the plain tool when nothing suitable exists. Layers are read into an entry only on
// demand, so a table must be collected before it is resolved or read from. The remaining tests
// create favourites through the host and read them back. Loading another project does not alter a
// table already collected, so tests collect again after each load.
class FinishFavoritesTest : public TestHost::AddOnTest {
protected:
    // The base setup must run first. The project starts with one layer and no favourites, so a
    // test that needs some loads its own.
    void SetUp() override
    {
        AddOnTest::SetUp();
        LoadText(R"({"layers": [{"name": "Finish"}]})");
    }

    // Drops the messages about absent recommended favourites, so that later report checks see only
    // what the tested call wrote.
    static FavoriteTable Collected()
    {
        FavoriteTable table;
        MatarialToFavorite_Collect(table);
        Host::ClearReport();
        return table;
    }

    // The piece's Favorite after resolving: its name and type.
    static MatarialToFavorite Resolve(FavoriteTable& table, TypeOtd typeOtd, Int32 requestedType,
                                      const char* candidate = "", const char* typeText = "",
                                      const char* materialText = "")
    {
        MatarialToFavorite favorite;
        // The name goes in as the candidate and comes out as the chosen favourite, while the type
        // starts at 0. A result of 0 therefore means that resolving set no type.
        favorite.name = candidate;
        FinishMaterial material;
        material.text = materialText;
        ParamDict layerDict;
        ParamValue layerRule;
        Favorite_ResolveOtd(favorite, material, typeOtd, requestedType, layerDict, layerRule, typeText, table);
        return favorite;
    }
};

TEST_F(FinishFavoritesTest, TableKeysAreLowerCasedAndTrimmedAndTheFirstTypeScannedKeepsThem)
{
    // "Layered" gives 9 as its thickness: the skins count, not the record.
    Load("finish_favorites_table.json");
    FavoriteTable table;
    ASSERT_TRUE(MatarialToFavorite_Collect(table));
    ASSERT_TRUE(table.ContainsKey("qlmrk wall"));
    // Walls are scanned before slabs and objects, so a later favourite with the same normalised
    // name cannot replace this entry.
    EXPECT_EQ(table["qlmrk wall"].type, API_WallID);
    EXPECT_EQ(table["qlmrk wall"].name, GS::UniString("qlmrk wall"));
    GS::Array<GS::UniString> keys;
    // The table is walked in the order of insertion, which makes the scan order visible.
    for (const auto& entry : table) keys.Push(entry.key);
    // Windows, then walls, then slabs, then objects.
    EXPECT_EQ(keys, (GS::Array<GS::UniString>{"qlmrk window", "qlmrk wall", "plain", "layered", "profiled"}));
    EXPECT_DOUBLE_EQ(table["plain"].thickness, 0.12);
    EXPECT_DOUBLE_EQ(table["layered"].thickness, 0.3);
    // A profiled element has no single thickness to give, so 0.0 stands for "none" and not for a
    // measured value.
    EXPECT_EQ(table["profiled"].thickness, 0.0);
    // Collecting leaves the layers unread; they cost another host call and are fetched when a
    // piece needs them.
    EXPECT_FALSE(table["plain"].layersRead);
}

TEST_F(FinishFavoritesTest, MissingRecommendedFavoritesAreReported)
{
    FavoriteTable table;
    // With no favourites at all the result is false and one general message replaces the separate
    // lists for main and reveal elements.
    EXPECT_FALSE(MatarialToFavorite_Collect(table));
    EXPECT_NE(Host::GetReportText().find("RoomBook favorite: Recommended items not found in favorites"),
              std::string::npos);
    EXPECT_EQ(TestHost::Occurrences(Host::GetReportText(), "RoomBook favorite"), 1u);

    Host::ClearReport();
    Load("finish_favorites_floor_reveal.json");
    // One favourite is enough for true; absent recommended ones are only reported. With "qlmrk
    // wall" absent too, the reveal message names the default tool settings as the fallback.
    EXPECT_TRUE(MatarialToFavorite_Collect(table));
    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("RoomBook favorite: The recommended elements were not found in Favorites. Default tool "
                          "settings will be used to create these elements.\nMissing element names: qlmrk wall, "
                          "qlmrk ceil, qlmrk window"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("RoomBook favorite: The recommended elements for reveal were not found in Favorites. "
                          "Default tool settings will be used to create these elements.\nMissing element names: "
                          "qlmrk reveal side"),
              std::string::npos)
        << report;

    // The four recommended ones without "qlmrk reveal up".
    Host::ClearReport();
    Load("finish_favorites_recommended.json");
    // The same table is filled again. "qlmrk reveal up" was not reported as absent from the
    // project before but is now, so entries of an earlier project must not count.
    EXPECT_TRUE(MatarialToFavorite_Collect(table));
    // The main elements are all present, so only the reveal message remains, and it names 'qlmrk
    // wall' as the fallback because that favourite exists.
    EXPECT_EQ(TestHost::Occurrences(Host::GetReportText(), "RoomBook favorite"), 1u);
    EXPECT_NE(Host::GetReportText().find("RoomBook favorite: The recommended elements for reveal were not found in "
                                         "Favorites. 'qlmrk wall' will be used to create these elements.\nMissing "
                                         "element names: qlmrk reveal side, qlmrk reveal up"),
              std::string::npos)
        << Host::GetReportText();
}

TEST_F(FinishFavoritesTest, FloorAndCeilingPiecesFindTheirTypeText)
{
    Load("finish_favorites_floors.json");
    FavoriteTable table = Collected();
    struct Case {
        TypeOtd type;
        Int32 requested;
        const char* typeText;
        const char* expected;
        Int32 expectedType;
    };
    // The type text is tried before the default name, ignoring case and outer blanks. "Tiles"
    // finds "qlmrk_floor_tiles_1", where the text is only a part of the name, while " QLMRK Floor
    // " matches a whole name.
    const Case cases[] = {
        {TypeOtd_Floor, API_SlabID, "Tiles", "qlmrk_floor_tiles_1", API_SlabID},
        {TypeOtd_Floor, API_SlabID, " QLMRK Floor ", "qlmrk floor", API_SlabID},
        // Named exactly, but stored as a wall: not a slab, so the floor default.
        {TypeOtd_Floor, API_SlabID, "parquet", "qlmrk floor", API_SlabID},
        {TypeOtd_Floor, API_SlabID, "", "qlmrk floor", API_SlabID},
        // A wall-type piece never reads its type text.
        {TypeOtd_WallMain, API_WallID, "Tiles", "", API_WallID},
        // A ceiling drawn as a wall with only a slab "qlmrk ceil": drawn as a wall with the tool's settings.
        {TypeOtd_Ceil, API_WallID, "", "", API_WallID},
        {TypeOtd_Ceil, API_SlabID, "", "qlmrk ceil", API_SlabID},
    };
    for (const Case& c : cases) {
        const MatarialToFavorite got = Resolve(table, c.type, c.requested, "", c.typeText);
        EXPECT_EQ(got.name, GS::UniString(c.expected)) << c.typeText << " " << c.type;
        // The type matters even when the name is empty: it tells which tool draws the piece with
        // its own settings.
        EXPECT_EQ(got.type, c.expectedType) << c.typeText << " " << c.type;
    }
}

TEST_F(FinishFavoritesTest, WallPiecesByMaterialTextCandidateAndDefault)
{
    Load("finish_favorites_texts.json");
    FavoriteTable table = Collected();
    struct Case {
        const char* candidate;
        const char* material;
        const char* expected;
        Int32 expectedType;
    };
    // The text between the first "@" and the next one, or the end, names a favourite, trimmed and
    // lower-cased. A candidate is appended to it with "_": "qlmrk wall plaster" and "paint" give
    // "qlmrk wall plaster_paint". Without "@" the candidate is looked up alone, and an unknown one
    // keeps its name with type 0.
    const Case cases[] = {
        {"", "plaster@QLMRK wall plaster", "qlmrk wall plaster", API_WallID},
        {"", "plaster@ qlmrk wall plaster @rest", "qlmrk wall plaster", API_WallID},
        {"paint", "plaster@QLMRK wall plaster", "qlmrk wall plaster_paint", API_ObjectID},
        {"paint", "plaster", "paint", API_WallID},
        // No "@", no candidate and no "qlmrk wall": drawn as the requested type.
        {"", "plaster", "", API_WallID},
        {"missing", "plaster", "missing", 0},
    };
    for (const Case& c : cases) {
        const MatarialToFavorite got = Resolve(table, TypeOtd_WallMain, API_WallID, c.candidate, "", c.material);
        EXPECT_EQ(got.name, GS::UniString(c.expected)) << c.material << " " << c.candidate;
        EXPECT_EQ(got.type, c.expectedType) << c.material << " " << c.candidate;
    }
    // "qlmrk wall" is the default of a wall piece once there.
    Load("finish_favorites_recommended.json");
    table = Collected();
    EXPECT_EQ(Resolve(table, TypeOtd_WallUp, API_WallID, "", "", "plaster").name, GS::UniString("qlmrk wall"));
    // An empty table leaves the record as it was.
    FavoriteTable empty;
    // Resolving stops at once on an empty table, so the type stays 0 and does not become the
    // requested wall.
    const MatarialToFavorite untouched = Resolve(empty, TypeOtd_WallMain, API_WallID, "paint");
    EXPECT_EQ(untouched.name, GS::UniString("paint"));
    EXPECT_EQ(untouched.type, 0);
}

TEST_F(FinishFavoritesTest, SkirtingsTakeOnlyBeamOrObjectFavorites)
{
    // "qlmrk skirting" is a wall there.
    Load("finish_favorites_texts.json");
    FavoriteTable table = Collected();
    // A favourite of the right name but the wrong type is refused, and the piece falls back to the
    // requested beam without a name.
    MatarialToFavorite got = Resolve(table, TypeOtd_Skirting, API_BeamID);
    EXPECT_EQ(got.name, GS::UniString(""));
    EXPECT_EQ(got.type, API_BeamID);
    // An object is accepted although a beam was requested, and the result takes the favourite's
    // type, not the requested one.
    got = Resolve(table, TypeOtd_Cornice, API_BeamID);
    EXPECT_EQ(got.name, GS::UniString("qlmrk cornice"));
    EXPECT_EQ(got.type, API_ObjectID);

    Load("finish_favorites_beams.json");
    table = Collected();
    EXPECT_EQ(Resolve(table, TypeOtd_Skirting, API_BeamID).name, GS::UniString("qlmrk skirting"));
    // The type text "Oak" leads to a more specific favourite, which wins over the default "qlmrk
    // skirting" of the line before.
    EXPECT_EQ(Resolve(table, TypeOtd_Skirting, API_BeamID, "", "Oak").name, GS::UniString("qlmrk_skirting_oak_"));
    // A candidate not in the table leaves the piece without Favorite.
    got = Resolve(table, TypeOtd_Skirting, API_BeamID, "missing");
    // Unlike a wall piece, which keeps an unknown candidate's name, a skirting has it cleared and
    // is drawn as a plain beam.
    EXPECT_EQ(got.name, GS::UniString(""));
    EXPECT_EQ(got.type, API_BeamID);
}

TEST_F(FinishFavoritesTest, DefaultNamesAndRequiredTypes)
{
    FavoriteTable none;
    FavoriteTable all;
    // The entries are blank because choosing a default name depends only on which keys are
    // present.
    for (const char* name : {"qlmrk reveal up", "qlmrk reveal side", "qlmrk ceil side", "qlmrk wall"})
        all.Add(name, MatarialToFavorite());
    struct Case {
        Int32 type;
        Int32 requested;
        const char* withNone;
        const char* withAll;
    };
    // The requested element type can change the name: type 8 asked for as 1, a wall, gives "qlmrk
    // wall", but as 8, a slab, gives "qlmrk floor". Reveal names are used only when the table has
    // them, otherwise the wall's. Types 0, 10, 13 and -1 have no default with either table.
    const Case cases[] = {
        {1, 1, "qlmrk wall", "qlmrk wall"},           {7, 6, "qlmrk wall", "qlmrk wall"},
        {4, 3, "qlmrk wall", "qlmrk reveal up"},      {6, 1, "qlmrk wall", "qlmrk reveal side"},
        {8, 1, "qlmrk wall", "qlmrk wall"},           {8, 8, "qlmrk floor", "qlmrk floor"},
        {9, 1, "qlmrk ceil", "qlmrk ceil side"},      {9, 8, "qlmrk ceil", "qlmrk ceil"},
        {0, 1, "", ""},   {10, 3, "", ""},   {13, 1, "", ""},   {-1, 1, "", ""},
    };
    for (const Case& c : cases) {
        const TypeOtd type = static_cast<TypeOtd>(c.type);
        EXPECT_EQ(Favorite_DefaultName(type, c.requested, none), GS::UniString(c.withNone)) << c.type;
        EXPECT_EQ(Favorite_DefaultName(type, c.requested, all), GS::UniString(c.withAll)) << c.type;
    }
    FavoriteTable wallOnly;
    wallOnly.Add("qlmrk wall", MatarialToFavorite());
    // A ceiling drawn as a wall prefers "qlmrk ceil side", then "qlmrk wall", and gets "qlmrk
    // ceil" only when the table has neither, as the row for type 9 shows.
    EXPECT_EQ(Favorite_DefaultName(TypeOtd_Ceil, API_WallID, wallOnly), GS::UniString("qlmrk wall"));

    // The required type is changed in place. A reveal stays a beam while its own favourite exists;
    // without it the piece borrows the wall's name, so the required type has to become a wall as
    // well.
    Int32 required = API_BeamID;
    Favorite_RequiredType(TypeOtd_RevealUp, API_BeamID, required, all);
    EXPECT_EQ(required, API_BeamID);
    Favorite_RequiredType(TypeOtd_RevealUp, API_BeamID, required, none);
    EXPECT_EQ(required, API_WallID);
    required = API_SlabID;
    Favorite_RequiredType(TypeOtd_Floor, API_SlabID, required, none);
    EXPECT_EQ(required, API_SlabID);
}

TEST_F(FinishFavoritesTest, RevealPiecesTakeTheRevealFavoriteOfTheirType)
{
    Load("finish_favorites_beams.json");  // "qlmrk wall" is a slab there
    FavoriteTable table = Collected();
    // The beam request can be met because this project has a reveal favourite of its own, so the
    // wall's name is not needed.
    MatarialToFavorite got = Resolve(table, TypeOtd_RevealUp, API_BeamID);
    EXPECT_EQ(got.name, GS::UniString("qlmrk reveal up"));
    // Asked as a wall, "qlmrk wall" must be a wall or an object: a slab of that name is not.
    got = Resolve(table, TypeOtd_RevealMain, API_WallID);
    EXPECT_EQ(got.name, GS::UniString(""));
    EXPECT_EQ(got.type, API_WallID);
}

TEST_F(FinishFavoritesTest, LayersOfAnEntryAreReadOnceEvenWhenTheReadFails)
{
    Load("finish_favorites_recommended.json");
    FavoriteTable table = Collected();
    ParamDict layerDict;  // without the rule's key
    ParamValue layerRule;
    // The rule refers to a key that the dictionary lacks, so no layers can come out of it. The
    // entry must be marked as read all the same, or each further piece would repeat the host call.
    layerRule.rawName = "{@material:layers,20}";
    const Int32 before = Host::GetHostCallCount("ACAPI_Favorite_Get");
    MatarialToFavorite_ReadLayers(layerRule, layerDict, "qlmrk wall", table);
    EXPECT_TRUE(table["qlmrk wall"].layersRead);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Favorite_Get"), before + 1);
    // Neither a second read of the same entry nor a name outside the table may reach the host, so
    // the count stays at one more than before.
    MatarialToFavorite_ReadLayers(layerRule, layerDict, "qlmrk wall", table);
    MatarialToFavorite_ReadLayers(layerRule, layerDict, "missing", table);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Favorite_Get"), before + 1);
    // A piece taking the entry copies the flag with it.
    EXPECT_TRUE(Resolve(table, TypeOtd_WallMain, API_WallID).layersRead);
}

TEST_F(FinishFavoritesTest, ReadersOfAFavoriteElement)
{
    Load("finish_favorites_recommended.json");
    API_Element element;
    API_ElementMemo memo;
    // An empty name is answered with false, here and in the variant that also fetches the memo.
    EXPECT_FALSE(FavoriteElement_Get("", element));
    EXPECT_FALSE(FavoriteElement_Get("QLMRK window", element));  // the host's names are exact
    EXPECT_TRUE(FavoriteElement_Get("qlmrk window", element));
    EXPECT_TRUE(FavoriteElement_GetWithMemo("qlmrk window", element, memo));
    EXPECT_FALSE(FavoriteElement_GetWithMemo("", element, memo));
    EXPECT_EQ(FavoriteElement_GetType("qlmrk window"), API_WindowID);
    // 0 is the answer both for an unknown name and for a failed host call, so a caller cannot tell
    // the two apart.
    EXPECT_EQ(FavoriteElement_GetType("missing"), 0);
    Host::FailHostCall("ACAPI_Favorite_Get", APIERR_GENERAL);
    EXPECT_EQ(FavoriteElement_GetType("qlmrk window"), 0);
    // These readers stay silent even after the forced failure; reporting is left to their callers.
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(FinishFavoritesTest, CreatingAFavoriteForAFinishingType)
{
    // These types have no favourite to create, so the call returns false whatever the name is.
    for (const Int32 type : {0, 7, 12, 13})
        EXPECT_FALSE(Favorite_CreateOtd(static_cast<TypeOtd>(type), "x", "F")) << type;
    // An empty name counts as nothing to do: the result is true, yet no favourite is made.
    EXPECT_TRUE(Favorite_CreateOtd(TypeOtd_WallMain, "", "F"));
    EXPECT_TRUE(Host::GetProject().favorites.IsEmpty());

    ASSERT_TRUE(Favorite_CreateOtd(TypeOtd_WallMain, "qlmrk wall", "F"));
    ASSERT_TRUE(Favorite_CreateOtd(TypeOtd_Skirting, "qlmrk skirting", ""));
    ASSERT_TRUE(Favorite_CreateOtd(TypeOtd_Floor, "qlmrk floor", ""));
    API_Favorite wall;
    wall.name = "qlmrk wall";
    // The folder and classifications are optional parts, filled in only when they exist before the
    // call, so both are emplaced first.
    wall.folder.emplace();
    wall.classifications.emplace();
    ASSERT_EQ(ACAPI_Favorite_Get(&wall), NoError);
    EXPECT_EQ(wall.element.header.type.typeID, API_WallID);
    EXPECT_EQ(wall.element.wall.thickness, 0.001);  // the thin finishing wall
    EXPECT_EQ(*wall.folder, GS::Array<GS::UniString>{"F"});
    EXPECT_TRUE(wall.classifications->IsEmpty());  // the project has no finishing classes
    EXPECT_EQ(FavoriteElement_GetType("qlmrk skirting"), API_BeamID);
    EXPECT_EQ(FavoriteElement_GetType("qlmrk floor"), API_SlabID);
    EXPECT_EQ(Host::GetReportText(), "");

    // A name in use.
    EXPECT_FALSE(Favorite_CreateOtd(TypeOtd_Ceil, "qlmrk floor", ""));
    EXPECT_NE(Host::GetReportText().find("Favorite_CreateOtd: ACAPI_Favorite_Create"), std::string::npos);
    // Defaults that cannot be read.
    Host::FailHostCall("ACAPI_Element_GetDefaults", APIERR_GENERAL);
    EXPECT_FALSE(Favorite_CreateOtd(TypeOtd_Ceil, "qlmrk ceil", ""));
}

TEST_F(FinishFavoritesTest, SlabFavoritesKnowTheDepthOfTheirReferencePlane)
{
    // Both referenced at the core's top: the floor is composite, the ceiling basic, without a core.
    Load("finish_favorites_floors.json");
    const FavoriteTable table = Collected();
    const MatarialToFavorite& floor = table.Get("qlmrk floor");
    // The composite's thickness is a sum of skins and is compared with a tolerance; the basic
    // ceiling's 0.12 below is a stored value and can be compared exactly.
    EXPECT_NEAR(floor.thickness, 0.3, 1e-12);
    EXPECT_TRUE(floor.refDepthValid);
    // The reference plane at the core's top lies 0.05 deep within the 0.3 of the floor, which is
    // the thickness of the skins above the core.
    EXPECT_NEAR(floor.refDepth, 0.05, 1e-12);
    const MatarialToFavorite& ceil = table.Get("qlmrk ceil");
    EXPECT_EQ(ceil.thickness, 0.12);
    // The flag has to be read before the depth, since 0.0 alone could also mean a plane at the
    // very surface.
    EXPECT_FALSE(ceil.refDepthValid);
    EXPECT_EQ(ceil.refDepth, 0.0);
}

TEST_F(FinishFavoritesTest, CreatedFavoritesCarryTheirFinishingItem)
{
    LoadText(R"({
  "classifications": [{"guid": "F1A50000-0000-4000-8000-000000000001", "name": "Finishes", "items": [
    {"guid": "F1A50000-0000-4000-8000-000000000010", "id": "Fin", "description": "quill_mark_fin_class"},
    {"guid": "F1A50000-0000-4000-8000-000000000011", "id": "W", "description": "quill_mark_fin_walls"}]}]
})");
    ASSERT_TRUE(Favorite_CreateOtd(TypeOtd_WallMain, "qlmrk wall", "F"));
    ASSERT_TRUE(Favorite_CreateOtd(TypeOtd_Floor, "qlmrk floor", ""));  // no floors item: the class item
    // The second value is the ending of the expected item's GUID: the wall gets its own item 11,
    // while the floor falls back to the general item 10.
    for (const auto& [name, item] : {std::pair<const char*, const char*>{"qlmrk wall", "11"}, {"qlmrk floor", "10"}}) {
        API_Favorite favorite;
        favorite.name = name;
        favorite.classifications.emplace();
        ASSERT_EQ(ACAPI_Favorite_Get(&favorite), NoError);
        ASSERT_EQ(favorite.classifications->GetSize(), 1u) << name;
        // Each classification is a pair: first the system, then the item within it.
        EXPECT_EQ((*favorite.classifications)[0].first, APIGuidFromString("F1A50000-0000-4000-8000-000000000001"));
        EXPECT_EQ((*favorite.classifications)[0].second,
                  APIGuidFromString((std::string("F1A50000-0000-4000-8000-0000000000") + item).c_str()))
            << name;
    }
}

TEST_F(FinishFavoritesTest, LayersOfAFavoriteNamedInCapitalsAreRead)
{
    Load("finish_layers_favorite.json");
    ParamDict layerDict;
    ParamValue layerRule;
    // Fills both the rule and its dictionary, which must happen before reading; with a key absent
    // from the dictionary the entry would be marked as read but hold no layers.
    MaterialLayerRule_Build(layerDict, layerRule);
    FavoriteTable table = Collected();
    ASSERT_TRUE(table.ContainsKey("qlmrk wall"));
    // The table key is lower-case while the host matches names exactly, so the read has to reach
    // the favourite under the spelling stored in the project.
    MatarialToFavorite_ReadLayers(layerRule, layerDict, "qlmrk wall", table);
    const MatarialToFavorite& entry = table.Get("qlmrk wall");
    EXPECT_TRUE(entry.layersRead);
    ASSERT_FALSE(entry.layers.IsEmpty());
    EXPECT_EQ(entry.layers[0].text, "Tiles");
}

}  // namespace
