#pragma once
// Classification systems, their items and the items of elements.
#include "API/APIGuid.hpp"
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "GS/Pair.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// Seconds since 1970-01-01 UTC.
using GSTime = UInt64;

struct API_ClassificationSystem {
    API_Guid guid;
    GS::UniString name;
    GS::UniString description;
    GS::UniString source;
    GS::UniString editionVersion;
    GSTime editionDate = 0;
};

struct API_ClassificationItem {
    API_Guid guid;
    GS::UniString id;
    GS::UniString name;
    GS::UniString description;
};

// Every system, in the project's order. The arrays of these calls are emptied first.
GSErrCode ACAPI_Classification_GetClassificationSystems(GS::Array<API_ClassificationSystem>& systems);
// By system.guid; APIERR_BADID when there is none.
GSErrCode ACAPI_Classification_GetClassificationSystem(API_ClassificationSystem& system);
// The items without a parent; APIERR_BADID for an unknown system.
GSErrCode ACAPI_Classification_GetClassificationSystemRootItems(const API_Guid& systemGuid,
                                                                GS::Array<API_ClassificationItem>& items);
// The direct children of an item; APIERR_BADID for an unknown item.
GSErrCode ACAPI_Classification_GetClassificationItemChildren(const API_Guid& itemGuid,
                                                             GS::Array<API_ClassificationItem>& children);
// By item.guid; APIERR_BADID when there is none.
GSErrCode ACAPI_Classification_GetClassificationItem(API_ClassificationItem& item);
// The system an item belongs to; APIERR_BADID for an unknown item.
GSErrCode ACAPI_Classification_GetClassificationItemSystem(const API_Guid& itemGuid,
                                                           API_ClassificationSystem& system);
// Adds an item with item's ID, name and description to the system, under the parent item (the
// null GUID: a root item) and before the sibling nextItemGuid (the null GUID: last); item.guid
// receives the new item's GUID. APIERR_BADID for an unknown system, a parent outside the system
// or a next item that is not the parent's child; APIERR_BADPARS for an empty ID. Accepted outside
// an undoable command too, where it leaves no undo step.
GSErrCode ACAPI_Classification_CreateClassificationItem(API_ClassificationItem& item, const API_Guid& systemGuid,
                                                        const API_Guid& parentItemGuid, const API_Guid& nextItemGuid);

// The element's items as (system GUID, item GUID) pairs, in the order the systems are listed.
// APIERR_BADID for an unknown element.
GSErrCode ACAPI_Element_GetClassificationItems(const API_Guid& elemGuid,
                                               GS::Array<GS::Pair<API_Guid, API_Guid>>& systemItemPairs);
// The element's item in one system; an element without an item there gives NoError and an empty
// item (null GUID). APIERR_BADID for an unknown element or system.
GSErrCode ACAPI_Element_GetClassificationInSystem(const API_Guid& elemGuid, const API_Guid& systemGuid,
                                                  API_ClassificationItem& item);
// Gives the element the item, replacing its item in the item's system. APIERR_BADID for an unknown
// element or item; APIERR_NOTEDITABLE for an element that is locked, hotlinked, on a locked layer or
// reserved by someone else.
GSErrCode ACAPI_Element_AddClassificationItem(const API_Guid& elemGuid, const API_Guid& itemGuid);
// Takes the item off the element. APIERR_BADID for an unknown element or item, or an item the
// element does not carry; APIERR_NOTEDITABLE as ACAPI_Element_AddClassificationItem.
GSErrCode ACAPI_Element_RemoveClassificationItem(const API_Guid& elemGuid, const API_Guid& itemGuid);
// The tool's default items of element.header.type, as (system GUID, item GUID) pairs; none for
// a type without settings in the project.
GSErrCode ACAPI_Element_GetClassificationItemsDefault(const API_Element& element,
                                                      GS::Array<GS::Pair<API_Guid, API_Guid>>& systemItemPairs);
// The elements that carry the item, in the project's order; APIERR_BADID for an unknown item.
GSErrCode ACAPI_Element_GetElementsWithClassification(const API_Guid& itemGuid, GS::Array<API_Guid>& elements);
