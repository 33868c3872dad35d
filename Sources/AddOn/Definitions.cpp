/*
 * Hands out the add-on's fixed lists, palette GUIDs and settings class info by constant reference.
 * Each function owns a function-local static that is filled on the first call and shared by later
 * ones, so callers may keep the reference until the program ends. The lists are tied by position
 * and number: the read and write orders hold source kinds, and a kind is a position in the
 * kind-word list plus one.
 */
#include "Definitions.hpp"

namespace Finish {

const GS::Array<Int32>& Types()
{
    static const GS::Array<Int32> types = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    return types;
}

const GS::Array<GS::UniString>& ClassIds()
{
    static const GS::Array<GS::UniString> ids = {
        ClassClass,   ClassWalls,     ClassDownWalls, ClassReveals,  ClassWindowsReveals,
        ClassDoorsReveals, ClassColumns, ClassCeilBeams, ClassWallBeams, ClassFloors,
        ClassSkirting, ClassCornice,  ClassCeils,
    };
    return ids;
}

const GS::Array<GS::UniString>& FavoriteNames()
{
    static const GS::Array<GS::UniString> names = {
        FavoriteWall,      FavoriteRevealUp,  FavoriteRevealSide, FavoriteCeil,     FavoriteCeilSide,
        FavoriteFloor,     FavoriteFloorSide, FavoriteWindow,     FavoriteSkirting, FavoriteCornice,
    };
    return names;
}

}  // namespace Finish

// The text "from{" also occurs inside "Sync_from{", and "to{" inside "Sync_to{", so the longer
// spellings have no rows of their own.
const GS::Array<CommandPrefix>& CommandPrefixes()
{
    // Lower-case twins are listed on purpose; any other capitalisation is not a command.
    static const GS::Array<CommandPrefix> prefixes = {
        {RuleWord::From, CommandKind::Sync},
        {RuleWord::To, CommandKind::Sync},
        {RuleWord::FromSub, CommandKind::Sync},
        {RuleWord::ToSub, CommandKind::Sync},
        {RuleWord::FromGuidOpen, CommandKind::Sync},
        {RuleWord::ToGuidOpen, CommandKind::Sync},
        {"Renum_flag{", CommandKind::RenumFlag},
        {"Renum{", CommandKind::Renum},
        {"renum_flag{", CommandKind::RenumFlag},
        {"renum{", CommandKind::Renum},
        {"Sum{", CommandKind::Sum},
        {"sum{", CommandKind::Sum},
        {"Spec_rule{", CommandKind::SpecRule},
        {"spec_rule{", CommandKind::SpecRule},
        {"Spec_rule_v2{", CommandKind::SpecRule},
        {"spec_rule_v2{", CommandKind::SpecRule},
        {"Spec_rule_v3{", CommandKind::SpecRule},
        {"spec_rule_v3{", CommandKind::SpecRule},
        {FlagName::Sync, CommandKind::SyncFlag},
        {"sync_flag", CommandKind::SyncFlag},
    };
    return prefixes;
}

// Position carries meaning: "formula" at index 13 is kind 14 and "file" at index 16 is kind 17. A
// word inserted in the middle would renumber those after it and break both order lists below.
const GS::Array<GS::UniString>& ParamKindWords()
{
    static const GS::Array<GS::UniString> words = {
        "id",      "property", "coord", "gdl",   "description", "info",    "ifc",
        "morph",   "attrib",   "listdata", "material", "glob",   "class",   "formula",
        "element", "mep",      "file",  "flag",  "story",
    };
    return words;
}

// Kinds 5 ("description") and 18 ("flag") are left out of this order.
const GS::Array<short>& SourceReadOrder()
{
    static const GS::Array<short> order = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 17, 14, 15, 16, 19};
    return order;
}

// By kind word this is property, gdl, id, class, attrib, coord.
const GS::Array<short>& TargetWriteOrder()
{
    static const GS::Array<short> order = {2, 4, 1, 13, 9, 3};
    return order;
}

const API_Guid& PropertyPaletteGuid()
{
    static const API_Guid guid = APIGuidFromString("{FEE27B6B-3873-5844-88B6-F0083AA4CD49}");
    return guid;
}

const API_Guid& FinishPaletteGuid()
{
    static const API_Guid guid = APIGuidFromString("{7A1C4B2E-9D38-4C6F-A1B5-2E8F53D7C904}");
    return guid;
}

const GS::ClassInfo& SyncSettingsClassInfo()
{
    static const GS::ClassInfo info{"SyncSettings", "B45089A9-B372-460B-B145-80E6EBF107C3", 1};
    return info;
}
