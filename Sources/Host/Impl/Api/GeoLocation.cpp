/*
 * Hands out the project's location data: survey point, map conversion, place, origin, offset and
 * survey transformation. Each public call picks its part of the one location record and passes it
 * to Give, which enters the host call, checks the pointer and copies. A failed call therefore
 * leaves the caller's data untouched.
 */
#include "API/GeoLocation.hpp"

#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

namespace {

const Host::Model::Location& ProjectLocation() { return Host::GetProject().location; }

// Each call copies one record of the project's location.
template <class T>
GSErrCode Give(const char* call, T* out, const T& value)
{
    if (const GSErrCode failure = HostImpl::EnterHostCall(call)) return failure;
    if (out == nullptr) return APIERR_BADPARS;
    *out = value;
    return NoError;
}

}  // namespace

GSErrCode ACAPI_GeoLocation_GetGeoLocation(API_GeoLocation* geoLocation)
{
    // The result joins two parts of the location, so it is put together in a local first. The
    // caller's record is written by Give alone, after its checks.
    API_GeoLocation geo;
    geo.surveyPointPosition = ProjectLocation().surveyPoint;
    geo.geoReferenceData.mapConversion = ProjectLocation().mapConversion;
    return Give("ACAPI_GeoLocation_GetGeoLocation", geoLocation, geo);
}

GSErrCode ACAPI_GeoLocation_GetPlaceSets(API_PlaceInfo* placeInfo)
{
    return Give("ACAPI_GeoLocation_GetPlaceSets", placeInfo, ProjectLocation().place);
}

GSErrCode ACAPI_Database_GetLocOrigo(API_Coord3D* origo)
{
    return Give("ACAPI_Database_GetLocOrigo", origo, ProjectLocation().origin);
}

GSErrCode ACAPI_Database_GetOffset(API_Coord* offset)
{
    return Give("ACAPI_Database_GetOffset", offset, ProjectLocation().offset);
}

GSErrCode ACAPI_SurveyPoint_GetSurveyPointTransformation(API_Tranmat* transformation)
{
    return Give("ACAPI_SurveyPoint_GetSurveyPointTransformation", transformation,
                ProjectLocation().surveyTransformation);
}
