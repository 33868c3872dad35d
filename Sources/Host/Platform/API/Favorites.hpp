#pragma once
// The project's favourites: named settings of one element type.
#include <optional>

#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "API/Properties.hpp"
#include "GS/Pair.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// How many favourites the element type has (a generic variation matches any) and, when names
// is given, their names appended in the project's order.
GSErrCode ACAPI_Favorite_GetNum(const API_ElemType& type, short* count, GS::Array<GS::UniString>* names = nullptr);

// A favourite's settings. The optional parts are filled only when the caller engages them.
struct API_Favorite {
    GS::UniString name;
    API_Element element;  // header (type, layer, floorInd) and the type part
    std::optional<API_ElementMemo> memo;  // the GDL parameters
    std::optional<GS::Array<API_Property>> properties;  // as the element's values read
    std::optional<GS::Array<GS::Pair<API_Guid, API_Guid>>> classifications;  // (system, item)
};

// The favourite named favorite->name (exact case). APIERR_BADNAME when there is none.
GSErrCode ACAPI_Favorite_Get(API_Favorite* favorite);
