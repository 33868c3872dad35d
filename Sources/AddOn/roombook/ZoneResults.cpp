/*
 * Both writers leave the context untouched, so nothing is queued from here.
 */
#include "roombook/ZoneResults.hpp"

namespace Roombook {

void ZoneResult_Write(const OtdRoom&, const ParamDictByElement&, ZoneResultContext&) {}

void ZoneResult_WriteByType(const GS::HashTable<API_Guid, OtdRoom>&, const ParamDictByElement&, ZoneResultContext&) {}

}  // namespace Roombook
