#pragma once
// Where the project stands: its geo location, place settings, location origin, the database
// offset and the survey point.
#include "API/Coords.hpp"
#include "GS/Types.hpp"

// How project coordinates map onto the map's coordinate reference system.
struct API_MapConversionData {
    double eastings = 0.0;
    double northings = 0.0;
    double orthogonalHeight = 0.0;
    double xAxisAbscissa = 1.0;
    double xAxisOrdinate = 0.0;
    double scale = 1.0;
};

struct API_GeoReferencingData {
    API_MapConversionData mapConversion;
};

struct API_GeoLocation {
    API_Coord3D surveyPointPosition;
    API_GeoReferencingData geoReferenceData;
};

// Angles in radians, lengths in metres.
struct API_PlaceInfo {
    double longitude = 0.0;
    double latitude = 0.0;
    double altitude = 0.0;
    double north = 0.0;     // direction of north, counter-clockwise from the x axis
    double sunAngXY = 0.0;  // sun azimuth
    double sunAngZ = 0.0;   // sun altitude
};

GSErrCode ACAPI_GeoLocation_GetGeoLocation(API_GeoLocation* geoLocation);
GSErrCode ACAPI_GeoLocation_GetPlaceSets(API_PlaceInfo* placeInfo);
// The location origin (the project origin's place in the world frame).
GSErrCode ACAPI_Database_GetLocOrigo(API_Coord3D* origo);
// The offset of the plan database's coordinates.
GSErrCode ACAPI_Database_GetOffset(API_Coord* offset);
// Project coordinates to survey-point coordinates.
GSErrCode ACAPI_SurveyPoint_GetSurveyPointTransformation(API_Tranmat* transformation);
