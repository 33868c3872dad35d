/*
 * Turns project data from the host into dictionary entries keyed "{@info:", "{@attrib:" or
 * "{@glob:". The dictionary readers ask the host, report and return false on an error, and pass
 * what they got through AddNew, which reserves a key and hands back the stored entry for a Convert
 * function to fill. Since taken keys are left alone, a dictionary has to be emptied before a
 * second read can change its values. The survey-point transformation is the exception: it goes
 * straight into PropertyCache and adds no key.
 */
#include "ProjectValues.hpp"

#include <cmath>

#include "API/AttributeList.hpp"
#include "API/AutoText.hpp"
#include "API/GeoLocation.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "ParamConvert.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

// A fresh value under the key; null when the key is taken, as the first value wins.
ParamValue* AddNew(ParamDict& dict, const GS::UniString& rawKey, const GS::UniString& name)
{
    if (dict.ContainsKey(rawKey)) return nullptr;
    ParamValue value;
    value.rawName = rawKey;
    value.name = name;
    dict.Add(rawKey, value);
    // The pointer leads to the stored entry, not to the local above, so callers finish the value
    // in place. They use it before adding the next key.
    return dict.GetPtr(rawKey);
}

void AddGlob(ParamDict& dict, const GS::UniString& name, double number)
{
    // Only the key is lower-cased and the name keeps its spelling: "GLOB_NORTH_DIR" is filed under
    // "{@glob:glob_north_dir}".
    ParamValue* value = AddNew(dict, "{@glob:" + name.ToLowerCase() + "}", name);
    if (value != nullptr) ConvertDoubleToParamValue(*value, GS::UniString(), number);
}

// The location values are lengths shown in millimetres, like coordinates.
void AddOriginGlob(ParamDict& dict, const GS::UniString& name, double metres)
{
    ParamValue* value = AddNew(dict, "{@glob:" + name.ToLowerCase() + "}", name);
    if (value == nullptr) return;
    ConvertDoubleToParamValue(*value, GS::UniString(), metres);
    // Set after the conversion, so this format is the one that stands. Building the context also
    // makes sure the language has been read.
    value->val.formatstring = ParseFormatString(GetValueContext(), "1mm");
    value->fromCoord = true;
}

// Rounds to three decimals by scaling: 0.5 radians is 28.64789 degrees, which becomes 28647.89,
// rounds to 28648 and gives 28.648.
double Degrees(double radians) { return std::round(radians * 180.0 / Pi * 1000.0) / 1000.0; }

// Files each attribute of one type twice, by name and by index. The listing supplies the indexes,
// and the header that is converted comes from a separate read of each one. An error other than a
// deleted attribute stops the loop, with the entries added so far left in place.
bool AddAttributesOfType(ParamDict& dict, API_AttrTypeID type, const GS::UniString& kind)
{
    GS::Array<API_Attribute> attributes;
    GSErrCode err = ACAPI_Attribute_GetAttributesByType(type, attributes);
    if (err != NoError) {
        report_error("GetAllAttributeToParamDict", "ACAPI_Attribute_GetAttributesByType", err, APINULLGuid);
        return false;
    }
    for (const API_Attribute& listed : attributes) {
        API_Attribute attribute;
        attribute.header.typeID = type;
        attribute.header.index = listed.header.index;
        err = ACAPI_Attribute_Get(&attribute);
        if (err == APIERR_ATTRIBUTE_DELETED) continue;
        if (err != NoError) {
            report_error("GetAllAttributeToParamDict", "ACAPI_Attribute_Get", err, APINULLGuid);
            return false;
        }
        const GS::UniString byName = kind + "_name_" + attribute.header.name.ToLowerCase();
        const GS::UniString byIndex = kind + "_inx_" + GS::UniString::Printf("%d", attribute.header.index);
        // A layer "Walls" with index 5 gets "{@attrib:layer_name_walls}" and
        // "{@attrib:layer_inx_5}". Names that differ only in case share the first key, which keeps
        // the earlier attribute, while the index keys still tell them apart. GetLayerFromCache
        // builds the index form itself, so the two spellings must stay the same.
        for (const GS::UniString& name : {byName, byIndex}) {
            ParamValue* value = AddNew(dict, "{@attrib:" + name + "}", name);
            if (value != nullptr) ConvertAttributeToParamValue(*value, GS::UniString(), attribute.header);
        }
    }
    return true;
}

}  // namespace

bool GetAllInfoToParamDict(ParamDict& infoDict)
{
    GS::Array<API_AutoTextEntry> autotexts;
    const GSErrCode err = ACAPI_AutoText_GetAutoTexts(&autotexts, APIAutoText_All);
    if (err != NoError) {
        report_error("GetAllInfoToParamDict", "APIAny_GetAutoTextsID", err, APINULLGuid);
        return false;
    }
    for (const API_AutoTextEntry& entry : autotexts) {
        // The code below uses three parts: entry[0] for the key, entry[1] for the shown name and
        // entry[2] for the value.
        if (entry.GetSize() < 3) continue;
        const GS::UniString& value = entry[2];
        // Dimension rounding rules live in a project-info field whatever its exact name.
        const bool dimensionRules = entry[0].Contains("Addon_Dimens") && !value.IsEmpty();
        // The fixed key lets PropertyCache::FillInfo find the rules without knowing the field's
        // full name. When several such fields have a value, the first one listed is kept; an empty
        // one is filed under its own name.
        const GS::UniString rawKey =
            dimensionRules ? GS::UniString("{@info:addon_dimension_autotext}") : "{@info:" + entry[0].ToLowerCase() + "}";
        ParamValue* info = AddNew(infoDict, rawKey, entry[1]);
        if (info == nullptr) continue;
        info->fromInfo = true;
        ConvertStringToParamValue(*info, GS::UniString(), value);
    }
    return true;
}

bool GetAllAttributeToParamDict(ParamDict& attribDict)
{
    // The chain stops at the first failure, so a layer error means composites and building
    // materials are not read at all.
    return AddAttributesOfType(attribDict, API_LayerID, "layer") &&
           AddAttributesOfType(attribDict, API_CompWallID, "composite") &&
           AddAttributesOfType(attribDict, API_BuildingMaterialID, "buildingmaterial");
}

bool GetGeoLocationToParamDict(ParamDict& globDict)
{
    API_GeoLocation geo;
    const GSErrCode err = ACAPI_GeoLocation_GetGeoLocation(&geo);
    if (err != NoError) {
        report_error("GetGeoLocationToParamDict", "ACAPI_GeoLocation_GetGeoLocation", err, APINULLGuid);
        return false;
    }
    const API_MapConversionData& map = geo.geoReferenceData.mapConversion;
    // These numbers are stored as the host gives them, without the millimetre format that
    // AddOriginGlob sets.
    AddGlob(globDict, "surveyPointPosition_x", geo.surveyPointPosition.x);
    AddGlob(globDict, "surveyPointPosition_y", geo.surveyPointPosition.y);
    AddGlob(globDict, "surveyPointPosition_z", geo.surveyPointPosition.z);
    AddGlob(globDict, "eastings", map.eastings);
    AddGlob(globDict, "northings", map.northings);
    AddGlob(globDict, "orthogonalHeight", map.orthogonalHeight);
    AddGlob(globDict, "xAxisAbscissa", map.xAxisAbscissa);
    AddGlob(globDict, "xAxisOrdinate", map.xAxisOrdinate);
    AddGlob(globDict, "scale", map.scale);
    return true;
}

bool GetAllGlobToParamDict(ParamDict& globDict)
{
    API_PlaceInfo place;
    const GSErrCode err = ACAPI_GeoLocation_GetPlaceSets(&place);
    if (err != NoError) {
        report_error("GetAllGlobToParamDict", "APIEnv_GetPlaceSetsID", err, APINULLGuid);
        return false;
    }
    // The north and sun angles arrive in radians and are converted; longitude, latitude and
    // altitude are passed on unchanged.
    AddGlob(globDict, "GLOB_NORTH_DIR", Degrees(place.north));
    AddGlob(globDict, "GLOB_PROJECT_LONGITUDE", place.longitude);
    AddGlob(globDict, "GLOB_PROJECT_LATITUDE", place.latitude);
    AddGlob(globDict, "GLOB_PROJECT_ALTITUDE", place.altitude);
    AddGlob(globDict, "GLOB_SUN_AZIMUTH", Degrees(place.sunAngXY));
    AddGlob(globDict, "GLOB_SUN_ALTITUDE", Degrees(place.sunAngZ));
    return true;
}

bool GetLocOriginToParamDict(ParamDict& globDict)
{
    API_Coord3D origin;
    GSErrCode err = ACAPI_Database_GetLocOrigo(&origin);
    if (err != NoError) {
        report_error("GetLocOriginToParamDict", "APIDb_GetLocOrigoID", err, APINULLGuid);
        return false;
    }
    // Both reads come before the first key is added, so a failure of either leaves the dictionary
    // as it was.
    API_Coord offset;
    err = ACAPI_Database_GetOffset(&offset);
    if (err != NoError) {
        report_error("GetLocOriginToParamDict", "APIDb_GetOffsetID", err, APINULLGuid);
        return false;
    }
    // With an origin x of 2 and an offset x of 10, locOrigin_x is 12 and offsetOrigin_x is 10. The
    // offset has no z, so the origin's z is used alone.
    AddOriginGlob(globDict, "locOrigin_x", offset.x + origin.x);
    AddOriginGlob(globDict, "locOrigin_y", offset.y + origin.y);
    AddOriginGlob(globDict, "locOrigin_z", origin.z);
    AddOriginGlob(globDict, "offsetOrigin_x", offset.x);
    AddOriginGlob(globDict, "offsetOrigin_y", offset.y);
    return true;
}

bool GetSurveyPointTransformationToParamDict()
{
    PropertyCache& cache = PropertyCache::Instance();
    // Set before the call, so that a failed read is not tried again by each later glob lookup;
    // surveyOk tells whether the matrix can be used.
    cache.surveyRead = true;
    const GSErrCode err = ACAPI_SurveyPoint_GetSurveyPointTransformation(&cache.surveyPointTransformation);
    cache.surveyOk = err == NoError;
    if (err != NoError) {
        report_error("GetSurveyPointTransformationToParamDict", "APIEnv_GetSurveyPointTransformationID", err,
                     APINULLGuid);
    }
    return cache.surveyOk;
}
