#pragma once
// Values that belong to the project rather than to an element: project-information autotexts
// ("{@info:"), attribute names and indexes ("{@attrib:") and the project's location
// ("{@glob:"). Each reader adds only keys not yet in the dictionary, so the first value for a
// key wins, and gives false (after a report) when the host could not give its data.
#include "ParamValue.hpp"

// Every autotext under "{@info:" + its lower-cased name + "}"; an autotext named like
// "Addon_Dimens" with a value is filed as "{@info:addon_dimension_autotext}" instead.
bool GetAllInfoToParamDict(ParamDict& infoDict);
// Layers, composites and building materials by name and by index; deleted ones are skipped.
// A failure ends the fill and leaves what was added.
bool GetAllAttributeToParamDict(ParamDict& attribDict);
// Survey-point position and the map conversion of the geo location.
bool GetGeoLocationToParamDict(ParamDict& globDict);
// North, sun angles (degrees, three decimals), longitude, latitude and altitude.
bool GetAllGlobToParamDict(ParamDict& globDict);
// The location origin moved by the database offset, and the offset itself; nothing when either
// cannot be read.
bool GetLocOriginToParamDict(ParamDict& globDict);
// Reads the survey-point transformation into the property cache and sets its flags.
bool GetSurveyPointTransformationToParamDict();
