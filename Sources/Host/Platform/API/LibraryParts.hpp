#pragma once
// Library parts: the files of the project's loaded library, found by name, and the parts with
// GDL parameters: their defaults, the editing of an element's parameters and its parameter
// script.
#include "API/APIGuid.hpp"
#include "API/Database.hpp"  // API_UniLongNameLen: also the longest library-part name
#include "API/ElementMemo.hpp"
#include "API/Elements.hpp"  // API_Elem_Head
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "IO/Location.hpp"

struct API_LibPart {
    Int32 index = 0;            // 1-based; 0 when the part is not one of the library's parts
    GS::UniString docu_UName;   // the name searched for
    IO::Location location;      // the file; empty when the part has none
};

// Finds the library part named ancestor->docu_UName and fills its location.
// APIERR_BADNAME when there is none (nothing is created, whatever createIfMissing says), and for a
// name that is empty, too long or not a plain file name.
GSErrCode ACAPI_LibraryPart_Search(API_LibPart* ancestor, bool createIfMissing, bool onlyPlaceable = false);

// The library part of libPart->index: its name, and its file's location when the library folder
// holds one of that name. APIERR_BADINDEX for an index no part has.
GSErrCode ACAPI_LibraryPart_Get(API_LibPart* libPart);
// The default parameters of the part of that index, each with its position in index.
// APIERR_BADINDEX for an index no part has.
GSErrCode ACAPI_LibraryPart_GetParams(Int32 libInd, GS::Array<API_AddParType>* addPars);
// Releases a parameter list the host handed out.
GSErrCode ACAPI_DisposeAddParHdl(GS::Array<API_AddParType>* addPars);

// ---- editing an element's parameters ----

// The element whose parameters are edited.
struct API_ParamOwnerType {
    API_Guid guid;
};

struct API_GetParamsType {
    GS::Array<API_AddParType> params;
};

// One changed value: the parameter by index and name; realValue for every type but text,
// uStrValue for text.
struct API_ChangeParamType {
    Int32 index = 0;
    char name[API_NameLen + 1] = {};  // at most API_NameLen bytes, zero-terminated
    double realValue = 0.0;
    GS::UniString uStrValue;
};

// Opens the editing of the owner's parameters: the host works on a copy of the element's list
// until ACAPI_Element_ChangeMemo writes one back. APIERR_BADID for an unknown element,
// APIERR_BADELEMENTTYPE for one with neither a library part, GDL parameters nor an object
// drawing it, APIERR_GENERAL while an editing is open.
GSErrCode ACAPI_LibraryPart_OpenParameters(API_ParamOwnerType* paramOwner);
// The list being edited, each parameter with its position in index. APIERR_GENERAL when no
// editing is open.
GSErrCode ACAPI_LibraryPart_GetActParameters(API_GetParamsType* theParams);
// Changes one parameter of the list being edited. APIERR_BADPARS for a name the list has not
// (GDL names ignore case), an index that is not that parameter's, an array parameter, a type
// without a value (separator, title, dictionary) or a non-whole number for a whole-number
// type; APIERR_GENERAL when no editing is open.
GSErrCode ACAPI_LibraryPart_ChangeAParameter(API_ChangeParamType* changeParamType);
// Ends the editing; APIERR_GENERAL when none is open.
GSErrCode ACAPI_LibraryPart_CloseParameters();

// Runs the element's parameter script. There is no GDL interpreter: the host records the run.
// APIERR_BADID for an unknown element, APIERR_BADELEMENTTYPE for one with neither a library part,
// GDL parameters nor an object drawing it. Refused outside an undoable command, like every write.
GSErrCode ACAPI_LibraryManagement_RunGDLParScript(const API_Elem_Head* elemHead, UInt32 flags);
