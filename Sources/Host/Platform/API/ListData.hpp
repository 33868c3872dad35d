#pragma once
// List data of library parts: descriptors and components attached to an element, each kept
// either in the project's list-data set or by the element's library part itself (local).
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// Where the record a reference names lives.
constexpr short APIListData_Normal = 0;   // in the list-data set: ACAPI_ListData_Get
constexpr short APIListData_Skipped = 1;  // not to be read
constexpr short APIListData_Local = 2;    // the library part's own: ACAPI_ListData_GetLocal

// A descriptor's or component's reference.
struct API_ListDataRefType {
    short status = APIListData_Normal;
    Int32 setIndex = 0;
    Int32 index = 0;
    Int32 libIndex = 0;  // the element's library part
};
using API_DescriptorRefType = API_ListDataRefType;
using API_ComponentRefType = API_ListDataRefType;

enum API_ListDataID : Int32 {
    API_ListData_ComponentID = 3,
    API_ListData_DescriptorID = 4,
};

// What to read: the record type and the reference's set index and index.
struct API_ListData_Head {
    API_ListDataID typeID = API_ListData_DescriptorID;
    Int32 setIndex = 0;
    Int32 index = 0;
};

// The host's fixed fields hold at most 31 characters of a code and 127 of a name; longer
// texts come cut.
struct API_DescriptorType {
    GS::UniString code;
    GS::UniString keycode;
    GS::UniString name;
};

struct API_ComponentType {
    GS::UniString code;
    GS::UniString keycode;
    GS::UniString name;
    GS::UniString unitcode;
    double quantity = 0.0;
};

// The member of header.typeID is filled.
struct API_ListData {
    API_ListData_Head header;
    API_DescriptorType descriptor;
    API_ComponentType component;
};

// The element's references in its own order, the array emptied first. APIERR_BADPARS for a
// null argument, APIERR_BADID for an unknown element.
GSErrCode ACAPI_Element_GetDescriptors(const API_Elem_Head* elemHead, GS::Array<API_DescriptorRefType>* descRefs);
GSErrCode ACAPI_Element_GetComponents_Obsolete(const API_Elem_Head* elemHead,
                                               GS::Array<API_ComponentRefType>* compRefs);

// Reads the record of a normal reference. APIERR_BADPARS for a null record or an unknown
// type, APIERR_BADINDEX when the set holds no such record.
GSErrCode ACAPI_ListData_Get(API_ListData* listData);
// Reads the record of a local reference from the element's library part; APIERR_BADINDEX
// when the part holds no such record.
GSErrCode ACAPI_ListData_GetLocal(Int32 libIndex, const API_Elem_Head* elemHead, API_ListData* listData);
