// The add-on's shared keyword tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Definitions.hpp"

namespace {

// Keeps order and duplicates, so comparing the result with a literal list also pins the position
// and number of the entries.
std::vector<std::string> Utf8(const GS::Array<GS::UniString>& texts)
{
    std::vector<std::string> out;
    for (const GS::UniString& t : texts) out.push_back(t.ToUtf8());
    return out;
}

TEST(Definitions, CommandPrefixTableInTestOrder)
{
    // The comparison covers the order of the rows, not just their presence. Several spellings lead
    // to one kind, as from{ and to_GUID{ both give Sync, and the two Sync_flag rows are the ones
    // without an opening brace.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"from{", "Sync"},
        {"to{", "Sync"},
        {"from_sub{", "Sync"},
        {"to_sub{", "Sync"},
        {"from_GUID{", "Sync"},
        {"to_GUID{", "Sync"},
        {"Renum_flag{", "Renum_flag"},
        {"Renum{", "Renum"},
        {"renum_flag{", "Renum_flag"},
        {"renum{", "Renum"},
        {"Sum{", "Sum"},
        {"sum{", "Sum"},
        {"Spec_rule{", "Spec_rule"},
        {"spec_rule{", "Spec_rule"},
        {"Spec_rule_v2{", "Spec_rule"},
        {"spec_rule_v2{", "Spec_rule"},
        {"Spec_rule_v3{", "Spec_rule"},
        {"spec_rule_v3{", "Spec_rule"},
        {"Sync_flag", "Sync_flag"},
        {"sync_flag", "Sync_flag"},
    };
    std::vector<std::pair<std::string, std::string>> actual;
    for (const CommandPrefix& row : CommandPrefixes()) actual.emplace_back(row.prefix.ToUtf8(), row.kind.ToUtf8());
    EXPECT_EQ(actual, expected);

    // Only the lower-case twins are there: a prefix in capitals throughout is no command.
    for (const CommandPrefix& row : CommandPrefixes()) {
        // Upper-casing changes the letters and leaves underscores and braces alone, so "Renum{" is
        // looked up as "RENUM{" and must not be found.
        const GS::UniString upper = row.prefix.ToUpperCase();
        bool found = false;
        for (const CommandPrefix& other : CommandPrefixes()) found = found || other.prefix == upper;
        EXPECT_FALSE(found) << upper.ToUtf8();
    }
}

TEST(Definitions, KindWordsMatchTheKeyPrefixes)
{
    // The position of a word is its meaning: a word inserted in the middle would shift the source
    // kind of every word after it.
    const std::vector<std::string> words = {"id",       "property", "coord", "gdl",   "description", "info",
                                            "ifc",      "morph",    "attrib", "listdata", "material", "glob",
                                            "class",    "formula",  "element", "mep", "file",        "flag",
                                            "story"};
    EXPECT_EQ(Utf8(ParamKindWords()), words);

    // Source kind i + 1 has the key prefix "{@" + word i + ":".
    const GS::UniString* prefixes[] = {
        &ParamPrefix::Id,       &ParamPrefix::Property, &ParamPrefix::Coord,    &ParamPrefix::Gdl,
        &ParamPrefix::Description, &ParamPrefix::Info,  &ParamPrefix::Ifc,      &ParamPrefix::Morph,
        &ParamPrefix::Attrib,   &ParamPrefix::Listdata, &ParamPrefix::Material, &ParamPrefix::Glob,
        &ParamPrefix::Class,    &ParamPrefix::Formula,  &ParamPrefix::Element,  &ParamPrefix::Mep,
        &ParamPrefix::File,     &ParamPrefix::Flag,     &ParamPrefix::Story,
    };
    // Stops the test before the loop could read past the end of prefixes. A new kind word needs
    // its pointer added here as well.
    ASSERT_EQ(std::size(prefixes), ParamKindWords().GetSize());
    for (UIndex i = 0; i < ParamKindWords().GetSize(); ++i)
        EXPECT_EQ(*prefixes[i], ParamPrefix::Open + ParamKindWords()[i] + ":") << i;
}

TEST(Definitions, ReadAndWriteOrders)
{
    // Files (17) before formulas (14); description (5) and flag (18) are not read here.
    const GS::Array<short> read = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 17, 14, 15, 16, 19};
    EXPECT_EQ(SourceReadOrder(), read);
    // By the same numbering this is property, gdl, id, class, attrib, coord. The remaining kinds
    // are not in the write order.
    const GS::Array<short> write = {2, 4, 1, 13, 9, 3};
    EXPECT_EQ(TargetWriteOrder(), write);
}

TEST(Definitions, ZoneFinishingLists)
{
    // Compared as a whole list, so adding, dropping or moving an ID fails here even when every
    // single string is still right.
    EXPECT_EQ(Utf8(Finish::ClassIds()),
              (std::vector<std::string>{"quill_mark_fin_class", "quill_mark_fin_walls", "quill_mark_fin_down_walls",
                                        "quill_mark_fin_reveals", "quill_mark_fin_windows_reveals",
                                        "quill_mark_fin_doors_reveals", "quill_mark_fin_columns",
                                        "quill_mark_fin_ceil_beams", "quill_mark_fin_wall_beams",
                                        "quill_mark_fin_floors", "quill_mark_fin_skirting", "quill_mark_fin_cornice",
                                        "quill_mark_fin_ceils"}));
    EXPECT_EQ(Utf8(Finish::FavoriteNames()),
              (std::vector<std::string>{"qlmrk wall", "qlmrk reveal up", "qlmrk reveal side", "qlmrk ceil",
                                        "qlmrk ceil side", "qlmrk floor", "qlmrk floor side", "qlmrk window",
                                        "qlmrk skirting", "qlmrk cornice"}));
    // Held in a constant of its own: this name is not among the ten of FavoriteNames above.
    EXPECT_EQ(Finish::FavoriteFloorEdgeStrip, "qlmrk floor edge strip");
    EXPECT_EQ(Finish::UnderscoreShortName, "_qlmrk");
    // Runs from 1 to 13 without a gap, which is also the number of class IDs above. The pairing of
    // the two lists is not checked here.
    EXPECT_EQ(Finish::Types(), (GS::Array<Int32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(Finish::LayerFloorOnOff, "quill_mark_layer_floor_onoff");
    EXPECT_EQ(Finish::ElementTipSkirting, "quill_mark_element_tip_skirting");
}

TEST(Definitions, PaletteGuidsAndSettingsClass)
{
    // Fixed identifiers, written out as literals so that an accidental edit in the definitions
    // fails here although the code would still compile. The comparison is on text, so upper case
    // matters.
    EXPECT_EQ(APIGuidToString(PropertyPaletteGuid()), "FEE27B6B-3873-5844-88B6-F0083AA4CD49");
    EXPECT_EQ(APIGuidToString(FinishPaletteGuid()), "7A1C4B2E-9D38-4C6F-A1B5-2E8F53D7C904");
    // Already stored as text in the class info, so it is compared without APIGuidToString.
    EXPECT_EQ(SyncSettingsClassInfo().guid, "B45089A9-B372-460B-B145-80E6EBF107C3");
    EXPECT_EQ(SettingsFileName, "QuillmarkAddonConfig.json");
}

}  // namespace
