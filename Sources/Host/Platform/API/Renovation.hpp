#pragma once
// Identifiers of an element's renovation settings, to tell whether two of them are the same.
#include "API/APIGuid.hpp"
#include "API/ElementRecords.hpp"
#include "GS/Types.hpp"

enum API_RenovationIdKind : Int32 {
    APIRenovationId_Filter = 1,  // the renovation filter the element is shown with
    APIRenovationId_Status = 3,  // the element's renovation status
};

struct API_RenovationIdQuery {
    API_RenovationIdKind kind = APIRenovationId_Status;
};

// The identifier the query asks for, of the element as the record's header describes it: one
// identifier per status value (null for an undefined status), or the filter's GUID.
// APIERR_BADPARS for a null pointer or an unknown kind.
GSErrCode ACAPI_Renovation_GetIdOfRecord(const API_Element* element, const API_RenovationIdQuery* query, API_Guid* id);
// The same of the element as the project holds it; APIERR_BADID for an unknown element.
GSErrCode ACAPI_Renovation_GetIdOfElement(const API_Guid* elemGuid, const API_RenovationIdQuery* query, API_Guid* id);
