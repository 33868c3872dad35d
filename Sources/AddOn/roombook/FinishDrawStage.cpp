/*
 * Leaves its arguments as they came: the body is empty, so calling it changes no table, counter or
 * result.
 */
#include "roombook/FinishDrawStage.hpp"

namespace Roombook {

void Roombook_Draw(FinishLinkTable&, GS::Array<API_Guid>&, GS::HashTable<API_Guid, OtdRoom>&, const GS::Array<Story>&,
                   RoomBookContext&, const GS::HashTable<API_Guid, bool>&, ParamDictByElement&, const Int32*, Int32,
                   Int32&, GS::Array<RoomBookFinishResult>*)
{
}

}  // namespace Roombook
