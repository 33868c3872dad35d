#pragma once
// The project's favourites: named settings of one element type.
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// How many favourites the element type has (a generic variation matches any) and, when names
// is given, their names appended in the project's order.
GSErrCode ACAPI_Favorite_GetNum(const API_ElemType& type, short* count, GS::Array<GS::UniString>* names = nullptr);
