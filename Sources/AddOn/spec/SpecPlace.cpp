/*
 * Resolves the element a rule places: the named favourite first, then the object tool's defaults
 * when the name is empty or the favourite can't be read. One entry point hands back the record,
 * memo and classifications to place from, the other collects the keys that element offers. Both
 * take the same fallback path, so a given name leads them to the same source.
 */
#include "spec/SpecPlace.hpp"

#include "API/Classifications.hpp"
#include "API/Favorites.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

// Keys are lower-case whatever the property's own spelling: a full name "Spec/Mark" becomes
// "{@property:spec/mark}", so lookups must use lower case too.
void AddPropertyKey(const API_PropertyDefinition& definition, SpecPlaceMap& placeMap)
{
    GS::UniString fullName;
    GetPropertyFullName(definition, fullName);
    placeMap.Add("{@property:" + fullName.ToLowerCase() + "}", definition.description.ToLowerCase());
}

void AddGdlKeys(const API_ElementMemo& memo, SpecPlaceMap& placeMap)
{
    for (const API_AddParType& param : memo.params) placeMap.Add("{@gdl:" + param.name.ToLowerCase() + "}", "");
}

}  // namespace

GSErrCode SpecPlace_GetElement(const GS::UniString& favorite, API_Element& element, API_ElementMemo& memo,
                               GS::Array<GS::Pair<API_Guid, API_Guid>>& classifications)
{
    // Cleared first, so a favourite without classifications yields an empty list and not the
    // caller's earlier content.
    classifications.Clear();
    if (!favorite.IsEmpty()) {
        API_Favorite fav;
        fav.name = favorite;
        // These optional parts must exist before the call, as the memo and classifications are
        // dereferenced right after it succeeds.
        fav.memo.emplace();
        fav.classifications.emplace();
        fav.properties.emplace();
        if (ACAPI_Favorite_Get(&fav) == NoError) {
            element = fav.element;
            memo = *fav.memo;
            if (!fav.classifications->IsEmpty()) classifications = *fav.classifications;
            return NoError;
        }
    }
    element = API_Element();
    element.header.type = API_ElemType(API_ObjectID);
    GSErrCode err = ACAPI_Element_GetDefaults(&element, &memo);
    if (err != NoError) {
        // On failure the memo is released here; on success it goes to the caller filled and
        // undisposed.
        ACAPI_DisposeElemMemoHdls(&memo);
        report_error("Spec", "ACAPI_Element_GetDefaults", err, APINULLGuid);
        return err;
    }
    err = ACAPI_Element_GetClassificationItemsDefault(element, classifications);
    if (err != NoError) {
        // Losing the classifications is not fatal: the list is emptied, the error reported, and
        // the element still returned with NoError.
        classifications.Clear();
        report_error("Spec", "ACAPI_Element_GetClassificationItemsDefault", err, APINULLGuid);
    }
    return NoError;
}

GSErrCode SpecPlace_ReadMap(const GS::UniString& favorite, SpecPlaceMap& placeMap, SpecPlaceInfo* info)
{
    // The info record is optional and is reset in full, so a reused one keeps nothing from a
    // previous rule. The map is not cleared; keys are added to what it holds.
    if (info != nullptr) {
        info->properties.Clear();
        info->favorite_name = favorite;
        info->favorite_found = false;
        info->from_default = false;
    }
    GSErrCode err = NoError;
    if (!favorite.IsEmpty()) {
        API_Favorite fav;
        fav.name = favorite;
        fav.memo.emplace();
        fav.properties.emplace();
        err = ACAPI_Favorite_Get(&fav);
        if (err == NoError) {
            if (info != nullptr) {
                info->favorite_found = true;
                info->properties = *fav.properties;
            }
            for (const API_Property& property : *fav.properties) AddPropertyKey(property.definition, placeMap);
            AddGdlKeys(*fav.memo, placeMap);
            return NoError;
        }
        report_error("Spec", "Can't find favorite with name: " + favorite + " . Contiune with default objec.", err,
                     APINULLGuid);
    }
    if (info != nullptr) info->from_default = true;
    // Here err is the favourite's error, or NoError when no favourite was named.
    report_error("Spec", "Read the default settings of the object", err, APINULLGuid);
    API_Element element;
    element.header.type = API_ElemType(API_ObjectID);
    API_ElementMemo memo;
    err = ACAPI_Element_GetDefaults(&element, &memo);
    if (err != NoError) {
        report_error("Spec", "ACAPI_Element_GetDefaults", err, APINULLGuid);
        return err;
    }
    AddGdlKeys(memo, placeMap);
    // Only the parameter names were needed, so the memo is released before the property query and
    // its early return.
    ACAPI_DisposeElemMemoHdls(&memo);
    GS::Array<API_PropertyDefinition> definitions;
    err = ACAPI_Element_GetPropertyDefinitionsOfDefaultElem(API_ElemType(API_ObjectID),
                                                            API_PropertyDefinitionFilter_UserDefined, definitions);
    if (err != NoError) {
        report_error("Spec", "ACAPI_Element_GetPropertyDefinitionsOfDefaultElem", err, APINULLGuid);
        // The GDL keys added above stay in the map even when this error is returned.
        return err;
    }
    for (const API_PropertyDefinition& definition : definitions) AddPropertyKey(definition, placeMap);
    return NoError;
}
