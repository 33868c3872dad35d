#pragma once
// Teamwork: reserving elements of a shared project for me.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"

// Reserves the elements for me (API_ProjectInfo::userId). Free elements and mine become
// mine; an element reserved by another member stays theirs and is put in conflicts with that
// member's id (conflicts is emptied first; it may be null). withDialog shows the host's
// dialog of the conflicts, when there are any. APIERR_NOTINTEAMWORK in a single-user
// project, APIERR_BADID when an element is unknown (nothing is reserved then).
GSErrCode ACAPI_Teamwork_ReserveElements(const GS::Array<API_Guid>& elements,
                                         GS::HashTable<API_Guid, short>* conflicts, bool withDialog);
