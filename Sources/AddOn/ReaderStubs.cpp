#include "ReaderStubs.hpp"

// ---- readers of later work ----
bool ReadCoordinates(const API_Element&, ParamDict&) { return true; }
bool ParamDictGetGDLValues(const API_Element&, const API_Elem_Head&, ParamDict&, ParamDict&) { return false; }
bool ParamDictGetIFCValues(const API_Guid&, ParamDict&) { return false; }
bool ReadClassification(const API_Guid&, ParamDict&) { return false; }
bool ReadListData(const API_Elem_Head&, ParamDict&, ListData::LibElement&, bool) { return true; }
GS::Array<ListData::RowKey> ListData_ListRowKeys(const ListData::LibElement&) { return {}; }

namespace ParamHelpers {
bool ReadAttributeValues(const API_Element&, ParamDict&) { return false; }
bool ReadMaterial(const API_Element&, ParamDict&, GS::HashTable<GS::UniString, ParamComposite>&, bool&)
{
    return false;
}
bool ReadFormula(ParamDict&, bool) { return false; }
}  // namespace ParamHelpers
