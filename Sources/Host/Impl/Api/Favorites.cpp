/*
 * Counts, creates and replaces favourites, and stores whole records as a tool's defaults.
 * WholeFavorite builds the stored form for both ways in: ACAPI_Favorite_Create checks its input
 * and refuses a name in use, while Host::SetFavoriteRecord checks nothing and replaces the
 * favourite of that name. What is stored here is read back by ACAPI_Favorite_Get and
 * ACAPI_Element_GetDefaults.
 */
#include "API/Favorites.hpp"

#include <memory>

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "HostSettings.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

// Favourites are matched by type alone, whatever variation is asked for. The count starts from
// zero, but names are added to what the caller's list already holds.
GSErrCode ACAPI_Favorite_GetNum(const API_ElemType& type, short* count, GS::Array<GS::UniString>* names)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Favorite_GetNum")) return failure;
    if (count == nullptr) return APIERR_BADPARS;
    *count = 0;
    for (const Host::Model::Favorite& favorite : Host::GetProject().favorites) {
        if (favorite.type != type.typeID) continue;
        ++*count;
        if (names != nullptr) names->Push(favorite.name);
    }
    return NoError;
}

namespace {

using Host::Model::Favorite;
using Host::Model::RecordSettings;

// Stores the favourite twice over: the settings get the type, variation, layer, story and
// classifications, and the record keeps the element and memo complete. Queries that work on
// settings, such as that for available properties, rely on the first.
Favorite WholeFavorite(const GS::UniString& name, const API_Element& element, const API_ElementMemo& memo,
                       const GS::Array<GS::Pair<API_Guid, API_Guid>>& classifications, const GS::UniString& folder)
{
    Favorite favorite;
    favorite.name = name;
    favorite.type = element.header.type.typeID;
    favorite.folder = folder;
    Host::Model::Element& settings = favorite.settings;
    settings.type = element.header.type.typeID;
    settings.variation = element.header.type.variationID;
    settings.layer = element.header.layer;
    settings.story = element.header.floorInd;
    for (const auto& pair : classifications) settings.classification.Put(pair.first, pair.second);
    auto record = std::make_shared<RecordSettings>();
    record->element = element;
    // A favourite is no placed element, so the GUID of the element it was made from is dropped.
    record->element.header.guid = API_Guid();
    record->memo = memo;
    favorite.record = std::move(record);
    return favorite;
}

}  // namespace

// All checks come before the one push at the end, so a refused favourite leaves the project
// unchanged.
GSErrCode ACAPI_Favorite_Create(const API_Favorite& favorite)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_Favorite_Create")) return failure;
    Host::Model::Project& project = Host::GetProject();
    if (favorite.name.IsEmpty()) return APIERR_BADPARS;
    GS::UniString folder;
    if (favorite.folder) {
        // A favourite lies in at most one folder. No list or an empty one means none, while a
        // single empty name is refused.
        if (favorite.folder->GetSize() > 1) return APIERR_BADPARS;
        if (favorite.folder->GetSize() == 1) {
            folder = (*favorite.folder)[0];
            if (folder.IsEmpty()) return APIERR_BADPARS;
        }
    }
    if (Host::Model::FindFavorite(project, favorite.name) != nullptr) return APIERR_BADNAME;
    if (Host::Model::ElemTypeKey(favorite.element.header.type.typeID) == nullptr) return APIERR_BADELEMENTTYPE;
    GS::Array<GS::Pair<API_Guid, API_Guid>> pairs;
    if (favorite.classifications) pairs = *favorite.classifications;
    for (const auto& pair : pairs) {
        const Host::Model::ClassificationItem* item = Host::Model::FindClassificationItem(project, pair.second);
        // The item must exist and belong to the system it is paired with. Otherwise the settings
        // would store it under the wrong system.
        if (item == nullptr || item->system != pair.first) return APIERR_BADID;
    }
    const API_ElementMemo memo = favorite.memo ? *favorite.memo : API_ElementMemo();
    project.favorites.Push(WholeFavorite(favorite.name, favorite.element, memo, pairs, folder));
    return NoError;
}

namespace Host {

void SetFavoriteRecord(const GS::UniString& name, const API_Element& element, const API_ElementMemo& memo,
                       const GS::Array<GS::Pair<API_Guid, API_Guid>>& classifications, const GS::UniString& folder)
{
    Model::Project& project = GetProject();
    Favorite made = WholeFavorite(name, element, memo, classifications, folder);
    for (Favorite& favorite : project.favorites) {
        if (favorite.name != name) continue;
        // Replaced in place, so the favourite keeps its position in the project's list.
        favorite = std::move(made);
        return;
    }
    project.favorites.Push(std::move(made));
}

void SetDefaultsRecord(const API_Element& element, const API_ElementMemo& memo)
{
    auto record = std::make_shared<RecordSettings>();
    record->element = element;
    record->element.header.guid = API_Guid();
    record->memo = memo;
    GS::Array<std::shared_ptr<const RecordSettings>>& defaults = GetProject().recordDefaults;
    for (auto& entry : defaults) {
        // The whole type is compared, not just its ID, so that each variation can have a record of
        // its own. RecordDefaultsOf picks among them.
        if (!(entry->element.header.type == element.header.type)) continue;
        entry = std::move(record);
        return;
    }
    defaults.Push(std::move(record));
}

}  // namespace Host
