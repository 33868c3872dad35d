#pragma once
// The source readers the reading driver calls whose sources are not read yet: each body in
// ReaderStubs.cpp reads nothing until its reader is written.
#include "API/APIGuid.hpp"
#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "API/Properties.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"
#include "ListData.hpp"
#include "MEPv1.hpp"
#include "ParamValue.hpp"

#include "ElementReaders.hpp"
#include "TableFiles.hpp"

// ---- readers of later work ----
bool ReadCoordinates(const API_Element& element, ParamDict& params);
bool ParamDictGetGDLValues(const API_Element& element, const API_Elem_Head& elemHead, ParamDict& kindValues,
                           ParamDict& params);
bool ParamDictGetIFCValues(const API_Guid& elemGuid, ParamDict& kindValues);
bool ReadClassification(const API_Guid& elemGuid, ParamDict& kindValues);
bool ReadListData(const API_Elem_Head& elemHead, ParamDict& params, ListData::LibElement& listData,
                  bool listDataPerElement);
GS::Array<ListData::RowKey> ListData_ListRowKeys(const ListData::LibElement& listData);

namespace ParamHelpers {
bool ReadAttributeValues(const API_Element& element, ParamDict& params);
bool ReadMaterial(const API_Element& element, ParamDict& params,
                  GS::HashTable<GS::UniString, ParamComposite>& composites, bool& allLayers);
bool ReadFormula(ParamDict& params, bool allowListData);
}  // namespace ParamHelpers
