/*
 * Serves the favourites and option lists of the finishing palette. The check and the creation both
 * start by collecting the existing favourite names as folded keys and compare the recommended
 * table or the requested names with them. Creation validates the whole argument first and then
 * makes the favourites inside one undoable command, sorting the names into created, failed and
 * skipped. The option reply is separate: it gathers favourite and material names from the host and
 * repeats the two lists under the keys the page reads.
 */
#include "palette/FinishFavoritesBridge.hpp"

#include <string>

#include "API/AttributeList.hpp"
#include "API/Attributes.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Favorites.hpp"
#include "API/Toolbox.hpp"
#include "API/Undo.hpp"
#include "RelatedElements.hpp"
#include "palette/FinishJson.hpp"
#include "roombook/materials/FinishFavorites.hpp"

namespace {

constexpr GSErrCode kArgumentError = static_cast<GSErrCode>(0x81060068);
constexpr GSErrCode kGeneralError = static_cast<GSErrCode>(0x81060001);

// One recommended favourite and the finishing type it is created with.
struct RecommendedFavorite {
    const char* name;
    Roombook::TypeOtd type;  // TypeOtd_None: the window favourite
};

// The names have to stay lower case and without outer spaces: the check reply looks them up
// unchanged among keys made by FavoriteKey, so an entry with a capital would be reported as not
// found even when it exists.
constexpr RecommendedFavorite kRecommended[] = {
    {"qlmrk wall", Roombook::TypeOtd_WallMain},     {"qlmrk reveal up", Roombook::TypeOtd_RevealUp},
    {"qlmrk reveal side", Roombook::TypeOtd_RevealMain}, {"qlmrk ceil", Roombook::TypeOtd_Ceil},
    {"qlmrk ceil side", Roombook::TypeOtd_WallUp},  {"qlmrk floor", Roombook::TypeOtd_Floor},
    {"qlmrk floor side", Roombook::TypeOtd_WallDown}, {"qlmrk window", Roombook::TypeOtd_None},
    {"qlmrk skirting", Roombook::TypeOtd_Skirting}, {"qlmrk cornice", Roombook::TypeOtd_Cornice},
};


// The entries have to be finished JSON values. An empty list gives an empty text, which the
// caller's brackets turn into [].
GS::UniString JoinJson(const GS::Array<GS::UniString>& entries)
{
    GS::UniString joined;
    for (UIndex i = 0; i < entries.GetSize(); ++i) {
        if (i > 0) joined += ",";
        joined += entries[i];
    }
    return joined;
}

// The name doubles as the id, so an option is identified by its text and not by an attribute
// index.
GS::UniString OptionJson(const GS::UniString& name)
{
    const GS::UniString text = JsonEscapeFinish(name);
    return "{\"id\":" + text + ",\"name\":" + text + "}";
}

// The material options, deleted attributes left out; the stage and code of a failure.
GSErrCode BuildMaterialOptionList(GS::UniString& options, const char*& stage)
{
    GS::Array<API_Attribute> materials;
    if (const GSErrCode err = ACAPI_Attribute_GetAttributesByType(API_MaterialID, materials)) {
        stage = "materials";
        return err;
    }
    // The listing supplies just the indices; each attribute is fetched again, and that call's code
    // tells a deleted one from a real failure.
    for (const API_Attribute& listed : materials) {
        API_Attribute material;
        material.header.typeID = API_MaterialID;
        material.header.index = listed.header.index;
        const GSErrCode err = ACAPI_Attribute_Get(&material);
        // A deleted attribute is passed over, while another error ends the list. The options
        // gathered up to then stay in the output text, and the caller drops them.
        if (err == APIERR_ATTRIBUTE_DELETED) continue;
        if (err != NoError) {
            stage = "material";
            return err;
        }
        // A material without a name could not be referred to, as the name is also the id.
        if (material.header.name.IsEmpty()) continue;
        if (!options.IsEmpty()) options += ",";
        options += OptionJson(material.header.name);
    }
    return NoError;
}

}  // namespace

// Appends to names and leaves them partly filled when a listing fails, so callers have to check
// the code first. A name used by several types appears several times, which does no harm to the
// Contains lookups made on it.
GSErrCode CollectFinishFavoriteNames(GS::Array<GS::UniString>& names)
{
    for (const API_ElemTypeID type : Roombook::FinishFavoriteTypes) {
        short count = 0;
        GS::Array<GS::UniString> ofType;
        if (const GSErrCode err = GetFavoriteNamesByType(type, count, ofType)) return err;
        for (const GS::UniString& name : ofType) names.Push(Roombook::FavoriteKey(name));
    }
    return NoError;
}

// Finds the table entry by exact text. The window entry is passed over because it has no finishing
// type; for it, as for an unknown name, the result is false and type keeps its value.
bool FinishFavoriteKind(const GS::UniString& name, Roombook::TypeOtd& type)
{
    for (const RecommendedFavorite& favorite : kRecommended) {
        if (favorite.type == Roombook::TypeOtd_None || name != favorite.name) continue;
        type = favorite.type;
        return true;
    }
    return false;
}

// Takes the window tool's default element and memo and stores them under the name. The memo's
// handles belong to this method and are released on both ways out, after the create call on the
// second.
bool CreateFinishWindowFavorite(const GS::UniString& name)
{
    API_Element element;
    element.header.type = API_ElemType(API_WindowID);
    API_ElementMemo memo;
    if (ACAPI_Element_GetDefaults(&element, &memo) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    API_Favorite favorite;
    favorite.name = name;
    favorite.element = element;
    favorite.memo = memo;
    const GSErrCode err = ACAPI_Favorite_Create(favorite);
    ACAPI_DisposeElemMemoHdls(&memo);
    return err == NoError;
}

// Sorts each name into one of the three lists. The existing names are not extended while the loop
// runs, so a repeated name would be tried twice; CreateFinishFavoritesForNames removes repeats
// beforehand.
GSErrCode CreateFinishFavorites(const GS::Array<GS::UniString>& names, const GS::Array<GS::UniString>& existing,
                                GS::Array<GS::UniString>& created, GS::Array<GS::UniString>& failed,
                                GS::Array<GS::UniString>& skipped)
{
    for (const GS::UniString& name : names) {
        const auto skip = [&](const char* reason) {
            skipped.Push("{\"name\":" + JsonEscapeFinish(name) + ",\"reason\":" + JsonEscapeFinish(reason) + "}");
        };
        // This test folds case and outer spaces, but the table lookup below does not. "Qlmrk Wall"
        // is skipped as "exists" when "qlmrk wall" is there, and as "unknown" when it is not. A
        // favourite outside the table that already exists is also reported as "exists".
        if (existing.Contains(Roombook::FavoriteKey(name))) {
            skip("exists");
            continue;
        }
        // The finishing type is tried first, as the window name has none and needs its own way of
        // creation.
        Roombook::TypeOtd type = Roombook::TypeOtd_None;
        bool made = false;
        if (FinishFavoriteKind(name, type))
            made = Roombook::Favorite_CreateOtd(type, name, GS::UniString());
        else if (name == "qlmrk window")
            made = CreateFinishWindowFavorite(name);
        else {
            skip("unknown");
            continue;
        }
        // Both ways of creation report only success or failure, so a failed entry carries the
        // general error code.
        if (made)
            created.Push(name);
        else
            failed.Push("{\"name\":" + JsonEscapeFinish(name) +
                        GS::UniString::Printf(",\"errorCode\":%d}", static_cast<int>(kGeneralError)));
    }
    // Failed names are reported in their list and not by the code, so that one failure does not
    // make the whole command fail along with the favourites already created.
    return NoError;
}

GS::UniString BuildFinishFavoritesCheckReply()
{
    GS::Array<GS::UniString> existing;
    // A failed listing gives an error reply, since with a partial list existing favourites would
    // show up as missing.
    if (const GSErrCode err = CollectFinishFavoriteNames(existing)) return MakeFinishErrorJson("favorites", err);
    GS::UniString items;
    for (const RecommendedFavorite& favorite : kRecommended) {
        if (!items.IsEmpty()) items += ",";
        items += "{\"name\":" + JsonEscapeFinish(favorite.name) + ",\"found\":" +
                 (existing.Contains(GS::UniString(favorite.name)) ? "true" : "false") + "}";
    }
    return "{\"success\":true,\"items\":[" + items + "]}";
}

GS::UniString CreateFinishFavoritesForNames(const GS::UniString& argument)
{
    rapidjson::Document document;
    // The order matters: the key check proves that "names" exists before it is read. At most 64
    // entries are taken, and an empty array is accepted.
    if (!ParseFinishJsonArgument(argument, document) || !HasExactFinishKeys(document, {"names"}) ||
        !document["names"].IsArray() || document["names"].Size() > 64)
        return MakeFinishErrorJson("argument", kArgumentError);
    GS::Array<GS::UniString> names;
    for (const rapidjson::Value& value : document["names"].GetArray()) {
        // One bad or empty entry refuses the whole call, before the host has been asked to change
        // anything.
        if (!IsFinishJsonString(value, false) || value.GetStringLength() == 0)
            return MakeFinishErrorJson("argument", kArgumentError);
        const GS::UniString name(std::string(value.GetString(), value.GetStringLength()));
        // Repeats are dropped by exact text; spellings that differ in case remain separate names.
        if (!names.Contains(name)) names.Push(name);
    }

    GS::Array<GS::UniString> existing;
    if (const GSErrCode err = CollectFinishFavoriteNames(existing)) return MakeFinishErrorJson("favorites", err);
    GS::Array<GS::UniString> created;
    GS::Array<GS::UniString> failed;
    GS::Array<GS::UniString> skipped;
    // The lambda fills the three lists by reference; they are read further down, once the command
    // has returned.
    const GSErrCode err = ACAPI_CallUndoableCommand("Create missing finish favorites", [&]() -> GSErrCode {
        return CreateFinishFavorites(names, existing, created, failed, skipped);
    });
    // The body returns NoError in every case, so a code here comes from the command itself.
    if (err != NoError) return MakeFinishErrorJson("favorites", err);

    GS::Array<GS::UniString> createdJson;
    // Only created holds plain names; failed and skipped were escaped when their entries were
    // built, and a second pass would spoil them.
    for (const GS::UniString& name : created) createdJson.Push(JsonEscapeFinish(name));
    return "{\"success\":true,\"created\":[" + JoinJson(createdJson) + "],\"failed\":[" + JoinJson(failed) +
           "],\"skipped\":[" + JoinJson(skipped) + "]}";
}

GSErrCode BuildFinishOptionList(GS::UniString& options)
{
    API_ToolBoxInfo toolbox;
    if (const GSErrCode err = ACAPI_Toolbox_GetToolBoxInfo(toolbox, true)) return err;
    // The item count is checked against the array before it serves as the loop's limit, so the
    // indexing below stays in range.
    if (toolbox.nItems < 0 || (toolbox.nItems > 0 && toolbox.data.IsEmpty()) ||
        static_cast<USize>(toolbox.nItems) > toolbox.data.GetSize())
        return kGeneralError;
    GS::Array<GS::UniString> taken;
    for (Int32 i = 0; i < toolbox.nItems; ++i) {
        short count = 0;
        GS::Array<GS::UniString> names;
        if (const GSErrCode err = ACAPI_Favorite_GetNum(toolbox.data[static_cast<UIndex>(i)].type, &count, &names))
            return err;
        // The host gives the count and the names separately; a mismatch is taken as a failure and
        // not as a shorter list.
        if (count < 0 || static_cast<USize>(count) != names.GetSize()) return kGeneralError;
        for (const GS::UniString& name : names) {
            // A name found under several tools is listed once, at its first place. The comparison
            // is exact here, so names that differ in case are both offered.
            if (name.IsEmpty() || taken.Contains(name)) continue;
            taken.Push(name);
            if (!options.IsEmpty()) options += ",";
            options += OptionJson(name);
        }
    }
    return NoError;
}

GS::UniString BuildFinishOptionsReply()
{
    GS::UniString favorites;
    if (const GSErrCode err = BuildFinishOptionList(favorites)) return MakeFinishErrorJson("favorites", err);
    GS::UniString materials;
    // The material list overwrites this with the step that failed: "materials" for the listing,
    // "material" for a single attribute.
    const char* stage = "materials";
    if (const GSErrCode err = BuildMaterialOptionList(materials, stage)) return MakeFinishErrorJson(stage, err);
    // The same favourites serve four keys of the reply and the same materials the other four, so
    // the host is asked once for each list.
    const GS::UniString favoriteList = "[" + favorites + "]";
    const GS::UniString materialList = "[" + materials + "]";
    return "{\"success\":true,\"ceilingTypes\":" + favoriteList + ",\"ceilingPlinths\":" + favoriteList +
           ",\"aboveCeiling\":" + materialList + ",\"floorTypes\":" + favoriteList +
           ",\"floorPlinths\":" + favoriteList + ",\"wallFinishes\":" + materialList +
           ",\"columnFinishes\":" + materialList + ",\"wallBottomFinishes\":" + materialList + "}";
}
