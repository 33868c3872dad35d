#pragma once
// Where an element lies, its rotation angle and compass direction, and whether those values
// sit on the millimetre and degree grids: the "{@coord:" keys.
#include "API/ElementRecords.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

// Fills the "{@coord:" keys present in params. False only when the owner of a window, door or
// curtain-wall panel cannot be read.
bool ReadCoordinates(const API_Element& element, ParamDict& params);

// Direction from start to end in degrees, turned by 180 when flipped, in [0, 360).
void CalcSegmentAngle(double x1, double y1, double x2, double y2, bool flip, double& angle);

// Whether angle is a whole number of degrees within tolerance; fraction is the part after the
// point in units of tolerance, correct1000 the same test within 0.001.
bool CheckAngleCorrect(double angle, double tolerance, double& fraction, bool& correct1000);

// The compass angle D (degrees) of angle A under north N, and the letters of D's sector in the
// add-on's language and in English.
void GetNorthDirection(double north, double angle, double& direction, GS::UniString& localText,
                       GS::UniString& englishText);
