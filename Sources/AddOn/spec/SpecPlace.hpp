#pragma once
// The place element of a rule: the favourite it names, else the object tool's defaults, and
// the map of the keys it offers.
#include "API/APIGuid.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/Pair.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "spec/SpecRecords.hpp"

struct SpecPlaceInfo {
    GS::Array<API_Property> properties;  // the favourite's stored values; empty for the default object
    GS::UniString favorite_name;
    bool favorite_found = false;
    bool from_default = false;  // the object tool's default element was used
};

// The element record, memo and (system, item) classifications to place from.
GSErrCode SpecPlace_GetElement(const GS::UniString& favorite, API_Element& element, API_ElementMemo& memo,
                               GS::Array<GS::Pair<API_Guid, API_Guid>>& classifications);
// Raw key -> lower-case description of every property and GDL parameter the place element offers.
GSErrCode SpecPlace_ReadMap(const GS::UniString& favorite, SpecPlaceMap& placeMap, SpecPlaceInfo* info);
