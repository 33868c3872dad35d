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
    std::optional<API_ElementMemo> memo;  // the GDL parameters; a beam's segments, cuts and schemes
    std::optional<GS::Array<API_Property>> properties;  // as the element's values read
    std::optional<GS::Array<GS::Pair<API_Guid, API_Guid>>> classifications;  // (system, item)
    // The folders the favourite is kept in, outermost first; the host keeps one level.
    std::optional<GS::Array<GS::UniString>> folder;
};

// The favourite named favorite->name (exact case). APIERR_BADNAME when there is none. A
// favourite made whole (ACAPI_Favorite_Create) gives its whole record and, when asked, memo:
// a beam's segments, cuts and schemes, a slab's or wall's structure, an object's parameters.
// One of the project file gives its settings as ACAPI_Element_GetDefaults gives the tool's.
// The folder is filled when engaged (empty at the top).
GSErrCode ACAPI_Favorite_Get(API_Favorite* favorite);

// Adds a favourite of favorite.element's type with its record, memo (when engaged), the
// classification pairs (when engaged) and a folder of at most one name. Allowed outside an
// undoable command (no undo step); inside one it is undone with the step. APIERR_BADPARS for
// an empty name, a folder path deeper than one or with an empty name; APIERR_BADNAME for a name
// already used; APIERR_BADELEMENTTYPE for a type the project file cannot name; APIERR_BADID
// for an unknown item or one outside the system it is paired with. Properties are not kept.
GSErrCode ACAPI_Favorite_Create(const API_Favorite& favorite);
