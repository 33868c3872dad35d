/*
 * Copies the project's unit settings into the preference structure that the type ID selects, and
 * refuses a null buffer or another ID.
 */
#include "API/Preferences.hpp"

#include "API/ErrorCodes.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

GSErrCode ACAPI_ProjectSetting_GetPreferences(void* prefs, API_PrefsTypeID prefsTypeID)
{
    if (prefs == nullptr) return APIERR_BADPARS;
    const Host::Model::UnitPreferences& units = Host::GetProject().units;
    switch (prefsTypeID) {
        case APIPrefs_WorkingUnitsID: {
            // The buffer is untyped, so the ID is the only guide to its layout; a caller passing
            // an ID that does not match its structure would have the wrong memory written.
            auto* working = static_cast<API_WorkingUnitPrefs*>(prefs);
            working->lenDecimals = units.lengthDecimals;
            working->areaDecimals = units.areaDecimals;
            working->volumeDecimals = units.volumeDecimals;
            working->angleDecimals = units.angleDecimals;
            return NoError;
        }
        case APIPrefs_CalcUnitsID:
            static_cast<API_CalcUnitPrefs*>(prefs)->useDisplayedValues = units.useDisplayedValues;
            return NoError;
    }
    return APIERR_BADPARS;
}
