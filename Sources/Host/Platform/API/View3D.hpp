#pragma once
// The 3D window's cutting planes and parallel projection, and the settings a 3D document
// (a database of type APIWind_DocumentFrom3DID) was made with.
//
// These settings are not part of the model: the host accepts their changes inside any
// command, undoable or not (and outside one), and keeps them out of undo steps, so neither a
// rollback nor an undo takes them back.
#include "API/Coords.hpp"
#include "API/Database.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

// One cutting plane: the model is kept on the side where pa*x + pb*y + pc*z <= pd, that is
// the plane's normal (pa, pb, pc) points to the side cut away, at offset pd along it.
struct API_3DCutShapeType {
    short cutStatus = 0;  // 0: cut the model; 1: cut and show the cut surface; 2: off
    short cutPen = 1;     // pen of the cut surface's outline (1-255)
    short cutMater = 0;   // material of the cut surface; 0 for the element's own
    double pa = 0.0;
    double pb = 0.0;
    double pc = 0.0;
    double pd = 0.0;

    bool operator==(const API_3DCutShapeType& o) const
    {
        return cutStatus == o.cutStatus && cutPen == o.cutPen && cutMater == o.cutMater && pa == o.pa &&
               pb == o.pb && pc == o.pc && pd == o.pd;
    }
};

struct API_3DCutPlanesInfo {
    bool isCutPlanes = false;     // the planes cut the model
    bool useCustomPen = false;    // one pen for every cut outline
    bool useCustomMater = false;  // one material for every cut surface
    short customPen = 1;
    short customMater = 0;
    GS::Array<API_3DCutShapeType> shapes;

    bool operator==(const API_3DCutPlanesInfo& o) const
    {
        return isCutPlanes == o.isCutPlanes && useCustomPen == o.useCustomPen &&
               useCustomMater == o.useCustomMater && customPen == o.customPen && customMater == o.customMater &&
               shapes == o.shapes;
    }
};

// A parallel projection. tranmat maps model coordinates to the view's: rows 1 and 2 give the
// view's horizontal and depth coordinates from x and y (terms 1, 2, 5, 6 of 12), row 3 the
// vertical one.
struct API_3DParallelPars {
    double azimuth = 270.0;  // degrees: the direction the view looks from, counter-clockwise from +x
    Int32 projMod = 1;       // the projection kind: 1 a side view from the azimuth, 15 a custom one
    API_Tranmat tranmat;
};

struct API_3DProjectionInfo {
    bool isPersp = false;  // a perspective view; the parallel settings are then kept unused
    API_3DParallelPars axono;
};

// The 3D window's cutting planes.
GSErrCode ACAPI_View_Get3DCuttingPlanes(API_3DCutPlanesInfo* planes);
// Stores them whole. APIERR_BADPARS for a null record, a pen outside 1-255 or a cut status
// outside 0-2.
GSErrCode ACAPI_View_Change3DCuttingPlanes(const API_3DCutPlanesInfo* planes);

// The 3D window's projection.
GSErrCode ACAPI_View_Get3DProjectionSets(API_3DProjectionInfo* projection);
// Stores it. A parallel projection given with the terms the window holds has its terms made
// anew from the azimuth (a rotation about z); terms that differ from the window's are kept as
// written. APIERR_BADPARS for a null record.
GSErrCode ACAPI_View_Change3DProjectionSets(const API_3DProjectionInfo* projection);

// The settings a 3D document shows the model with.
struct API_DocumentFrom3DType {
    API_3DCutPlanesInfo cutSetting;
    API_3DProjectionInfo projectionSetting;
};

// APIERR_BADDATABASE when the id names no 3D document.
GSErrCode ACAPI_Database_GetDocumentFrom3DSettings(const API_DatabaseUnId* databaseUnId,
                                                   API_DocumentFrom3DType* settings);
// Stores them whole; checked as ACAPI_View_Change3DCuttingPlanes checks the planes.
GSErrCode ACAPI_Database_ChangeDocumentFrom3DSettings(const API_DatabaseUnId* databaseUnId,
                                                      const API_DocumentFrom3DType* settings);
