#pragma once
// The reader of "{@listdata:" keys: layer thicknesses from marked descriptors and, when asked,
// the element's components decoded into its list-data rows.
#include "API/Elements.hpp"
#include "ListData.hpp"
#include "ParamValue.hpp"

// False when a host call failed; otherwise whether params holds anything.
bool ReadListData(const API_Elem_Head& elemHead, ParamDict& params, ListData::LibElement& listData,
                  bool listDataPerElement);
