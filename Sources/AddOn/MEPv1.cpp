#include "MEPv1.hpp"

namespace MEPv1 {
bool ReadMEP(const API_Elem_Head&, ParamDict&) { return false; }
void GetRelatedElements(const API_Guid&, const SyncSettings&, GS::Array<API_Guid>&) {}
void ClearCache() {}
}  // namespace MEPv1
