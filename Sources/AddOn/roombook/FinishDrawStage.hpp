#pragma once
// The last phase of a finishing run: every room's pieces turned into model elements in one
// undoable command, earlier finishing elements reused or removed, then the links written.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "ParamValue.hpp"
#include "Story.hpp"
#include "roombook/FinishResults.hpp"
#include "roombook/RoombookTables.hpp"

namespace Roombook {

// Every failure is reported and ends the stage; results, when given, are filled only when the
// drawing command succeeded.
void Roombook_Draw(FinishLinkTable& existing, GS::Array<API_Guid>& remainingFinishes,
                   GS::HashTable<API_Guid, OtdRoom>& rooms, const GS::Array<Story>& stories,
                   RoomBookContext& context, const GS::HashTable<API_Guid, bool>& toPrepare,
                   ParamDictByElement& queue, const Int32* kinds, Int32 kindCount, Int32& counter,
                   GS::Array<RoomBookFinishResult>* results);

}  // namespace Roombook
