#pragma once
// Reading an element's GDL parameters into its dictionary: by name, by the description its
// library part gives them, as array slices whose bounds may come from other parameters.
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

// Base key of an array ("{@gdl:name}") -> the slice keys asked of it.
using GDLSliceTable = GS::HashTable<GS::UniString, GS::Array<GS::UniString>>;

// kindValues: the element's GDL requests; results go into params, each entry keeping its own
// element and QR settings. True when at least one parameter was found by name. A key is put
// on the library part's skip list only when the part has no parameter of that name.
bool ParamDictGetGDLValues(const API_Element& element, const API_Elem_Head& elemHead, ParamDict& kindValues,
                           ParamDict& params);

// The library part an element is placed from; 0 for elements that have none.
Int32 GetLibraryPartIndex(const API_Element& element);

namespace ParamHelpers {

// Reads the requests from the parameters of the element, or of the object a curtain-wall
// panel, junction or accessory carries. A key listed in slices fills every slice request
// listed under it from the same parameter. present (optional) receives the keys whose
// parameter the list has, converted or not. True when at least one request became valid.
bool GDLParamByName(const API_Element& element, const API_Elem_Head& elemHead, ParamDict& requests,
                    const GDLSliceTable& slices, GS::HashSet<GS::UniString>* present = nullptr);

// Matches the described requests against the descriptions of the library part's defaults;
// each match is named by its parameter's key (its display name kept in uniStringValue) and
// is filed in byName under that key unless byName asks for it already.
bool GDLParamByDescription(const API_Element& element, ParamDict& described, ParamDict& byName);

}  // namespace ParamHelpers
