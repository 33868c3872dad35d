/*
 * Reads a Favorite by name from the host and hands its element to the caller. The visible and type
 * readers go through FavoriteElement_Get, while the memo reader makes its own request because the
 * memo has to be filled too. Outputs are assigned only after the host succeeds.
 */
#include "roombook/FinishFavorites.hpp"

#include "API/Favorites.hpp"
#include "CommonFunction.hpp"

namespace Roombook {

// ---- readers of a Favorite's element ----

bool FavoriteElement_Get(const GS::UniString& name, API_Element& element)
{
    if (name.IsEmpty()) return false;
    API_Favorite favorite;
    favorite.name = name;
    if (ACAPI_Favorite_Get(&favorite) != NoError) return false;
    element = favorite.element;
    return true;
}

bool FavoriteElement_GetVisible(const GS::UniString& name, API_Element& element)
{
    if (!FavoriteElement_Get(name, element)) return false;
    UnhideUnlockElementLayerOfHead(element.header);
    return true;
}

bool FavoriteElement_GetWithMemo(const GS::UniString& name, API_Element& element, API_ElementMemo& memo)
{
    if (name.IsEmpty()) return false;
    API_Favorite favorite;
    favorite.name = name;
    favorite.memo.emplace();
    if (ACAPI_Favorite_Get(&favorite) != NoError) {
        ACAPI_DisposeElemMemoHdls(&*favorite.memo);
        return false;
    }
    element = favorite.element;
    // The memo's handles pass to the caller here and are not disposed, so releasing them is the
    // caller's task.
    memo = *favorite.memo;
    UnhideUnlockElementLayerOfHead(element.header);
    return true;
}

Int32 FavoriteElement_GetType(const GS::UniString& name)
{
    API_Element element;
    if (!FavoriteElement_Get(name, element)) return 0;
    return element.header.type.typeID;
}

}  // namespace Roombook
