#pragma once
// Builds a profile along a line: one 3D document per straight segment of a selected railing or
// wire morph, cut around the segment and seen from its side, with two hotspots at its ends.
#include "API/APIGuid.hpp"
#include "API/Coords.hpp"
#include "API/Database.hpp"
#include "API/ElementRecords.hpp"
#include "API/View3D.hpp"
#include "GS/Array.hpp"
#include "GS/UniString.hpp"
#include "tq/DocView.hpp"
#include "tq/ProfilePath.hpp"

// The menu command.
void ProfileByLine();

// What the command's first part leaves for the placement and the restore.
struct ProfileRun {
    API_Element hotspot;  // the template of the marks
    DocView view;  // the flag and the start the command goes back to
    GS::Array<AutoFunc::SSectLine> lines;
};

GSErrCode ProfileByLine_BuildSections(const API_Guid& path, const API_Coord& clicked, ProfileRun& run);
GSErrCode GetSectLine(const API_Guid& path, const API_Coord& clicked, GS::Array<AutoFunc::SSectLine>& lines,
                      GS::UniString& idText);
GSErrCode DoSect(AutoFunc::SSectLine& line, const GS::UniString& name, const GS::UniString& ref, double factor,
                 double depth);
GSErrCode GetCuplane(const AutoFunc::SSectLine& line, double depth, API_3DCutPlanesInfo& planes);
GSErrCode Get3DProjectionInfo(const AutoFunc::SSectLine& line, double factor, API_3DProjectionInfo& projection);
GSErrCode Get3DDocument(const GS::UniString& name, const GS::UniString& ref, API_DatabaseInfo& document);
GSErrCode PlaceDocSect(const AutoFunc::SSectLine& line, const API_Element& hotspot);
GSErrCode PlaceDocSect_CreateText(const AutoFunc::SSectLine& line, const API_Element& hotspot,
                                  const GS::Array<API_Guid>& marks);
