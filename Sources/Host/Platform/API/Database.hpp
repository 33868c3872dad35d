#pragma once
// What identifies a view of the project (floor plan, section, layout ...).
#include "API/APIGuid.hpp"
#include "API/Attributes.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

enum API_DatabaseTypeID : Int32 {
    APIWind_FloorPlanID = 1,
    APIWind_SectionID = 2,
    APIWind_DetailID = 3,
    APIWind_3DModelID = 4,
    APIWind_LayoutID = 5,
    APIWind_DrawingID = 6,
    APIWind_MyTextID = 7,
    APIWind_MyDrawID = 8,
    APIWind_MasterLayoutID = 9,
    APIWind_ElevationID = 10,
    APIWind_InteriorElevationID = 11,
    APIWind_WorksheetID = 12,
    APIWind_DocumentFrom3DID = 14,
};

// Every database has one, the floor plan too.
struct API_DatabaseUnId {
    API_Guid elemSetId;
};

// The longest name or reference ID a database record holds, in UTF-16 units with the
// terminating zero: texts of up to API_UniLongNameLen - 1 units.
constexpr USize API_UniLongNameLen = 256;

struct API_DatabaseInfo {
    API_DatabaseTypeID typeID = APIWind_FloorPlanID;
    Int32 index = 0;  // 1-based position among the project's databases; 0 for the floor plan
    API_DatabaseUnId databaseUnId;
    GS::UniString name;
    GS::UniString ref;     // the reference ID (a section's, a 3D document's ...); empty for none
    // A drawing's own database (APIWind_DrawingID) is named by the drawing element's GUID;
    // null for every other database.
    API_Guid linkedElement;
};

// ---- databases ----

GSErrCode ACAPI_Database_GetCurrentDatabase(API_DatabaseInfo* dbInfo);
// Finds the database by databaseUnId (the floor plan by its type alone; a drawing's own
// database, APIWind_DrawingID, by linkedElement). APIERR_BADDATABASE when the project has
// none such.
GSErrCode ACAPI_Database_ChangeCurrentDatabase(API_DatabaseInfo* dbInfo);
// The database the element is placed in. APIERR_BADID for an unknown element.
GSErrCode ACAPI_Database_GetContainingDatabase(const API_Guid* elemGuid, API_DatabaseInfo* dbInfo);
// The record of the database by databaseUnId alone (the floor plan's is FloorPlanGuid's id, as
// the host hands it out). APIERR_BADDATABASE when the project has none such.
GSErrCode ACAPI_Database_GetDatabaseInfo(API_DatabaseInfo* dbInfo);
// The databases of one kind, in the project's order, by the kind's four-character code:
// 'GSDI' sections, 'GEDI' elevations, 'GIED' interior elevations, 'GDDI' details, 'GWDI'
// worksheets, 'GD3D' 3D documents, 'GLDI' layouts, 'GMDI' master layouts. databases is emptied
// first; APIERR_BADPARS for any other code.
GSErrCode ACAPI_Database_GetDatabasesOfKind(GSType kindCode, GS::Array<API_DatabaseUnId>* databases);
// The 3D documents (databases of type APIWind_DocumentFrom3DID), in the project's order.
// databases is emptied first; APIERR_BADPARS for a null list.
GSErrCode ACAPI_Database_GetDocumentFrom3DDatabases(GS::Array<API_DatabaseUnId>* databases);
// Makes a database of dbInfo->typeID with its name and ref and writes its id to
// dbInfo->databaseUnId. Only 3D documents (APIWind_DocumentFrom3DID) are made here, from the
// 3D window's current cutting planes and projection; APIERR_BADPARS for any other type or a
// name or ref of API_UniLongNameLen units or more. Accepted inside any command; never part of
// an undo step.
GSErrCode ACAPI_Database_NewDatabase(API_DatabaseInfo* dbInfo);
// Redraws the current database from the model.
GSErrCode ACAPI_Database_RebuildCurrentDatabase();

// The database interface: while it is on, database switches change the model's database
// without opening its window; switched on with true, off with false.
GSErrCode ACAPI_Database_SetDatabaseInterface(bool on);

// ---- windows ----

// A window shows one database; the floor plan's window is the floor plan's.
struct API_WindowInfo {
    API_DatabaseTypeID typeID = APIWind_FloorPlanID;
    API_DatabaseUnId databaseUnId;
    GS::UniString name;
};

GSErrCode ACAPI_Window_GetCurrentWindow(API_WindowInfo* windowInfo);
// Brings the window of windowInfo's database to the front (found by databaseUnId, the floor
// plan's by its type alone). APIERR_BADWINDOW when the project has no such database.
GSErrCode ACAPI_Window_ChangeWindow(const API_WindowInfo* windowInfo);

// ---- drawings ----

// What a drawing on a layout shows: the view it was placed from. Texts are bytes in the host's
// default code page (CC_Default), each ending at its first zero.
struct API_DrawingLinkInfo {
    Int32 linkTypeID = 0;   // 1: a view of the project's own model; 0: an external file or none
    UInt8 linkFlags = 0;    // 0: the link is in order; other bits: broken, out of date ...
    char viewPointId[256] = {};    // the view's ID ("S-01" ...)
    char viewPointName[256] = {};  // the view's name
    // Host-allocated parts of the record; released with ACAPI_Database_DisposeDrawingLink.
    GS::UniString* linkPath = nullptr;
};

// The link record of the drawing element. APIERR_BADID for an unknown element,
// APIERR_BADELEMENTTYPE for an element that is not a drawing.
GSErrCode ACAPI_Database_GetDrawingLink(const API_Guid& drawingGuid, API_DrawingLinkInfo* linkInfo);
GSErrCode ACAPI_Database_DisposeDrawingLink(API_DrawingLinkInfo* linkInfo);

// ---- layer combinations ----

// The index of the layer combination in force; 0 when the layers were set by hand since.
GSErrCode ACAPI_Navigator_GetCurrLayerComb(API_AttributeIndex* layerCombIndex);
// Puts the combination in force. APIERR_BADINDEX for an index no combination has.
GSErrCode ACAPI_Navigator_ChangeCurrLayerComb(const API_AttributeIndex* layerCombIndex);
