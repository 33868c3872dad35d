#pragma once
// The project's preferences: the working units (how numbers are shown) and the calculation
// units (how quantities are computed).
#include "GS/Types.hpp"

enum API_PrefsTypeID : Int32 {
    APIPrefs_WorkingUnitsID = 1,
    APIPrefs_CalcUnitsID = 2,
};

// Decimal places the working units show.
struct API_WorkingUnitPrefs {
    Int16 lenDecimals = 0;
    Int16 areaDecimals = 2;
    Int16 volumeDecimals = 2;
    Int16 angleDecimals = 2;
};

struct API_CalcUnitPrefs {
    bool useDisplayedValues = false;  // quantities use the numbers as the working units show them
};

// prefs points to the record prefsTypeID names. APIERR_BADPARS for a null record or an unknown
// preference type.
GSErrCode ACAPI_ProjectSetting_GetPreferences(void* prefs, API_PrefsTypeID prefsTypeID);
