/*
 * Takes a documentation tool away from the user's view and back, with one DocView carrying the
 * state between the calls. DocView_Begin comes first, DocView_RememberStart next and DocView_Leave
 * last. The record's own flags decide what is undone, so leaving is possible after a run that
 * broke off at any of these steps.
 */
#include "tq/DocView.hpp"

#include "API/ErrorCodes.hpp"
#include "Reporter.hpp"

DocView DocView_Begin()
{
    DocView view;
    view.interfaceOn = ACAPI_Database_SetDatabaseInterface(true) == NoError;
    return view;
}

GSErrCode DocView_RememberStart(DocView& view, const char* function)
{
    if (const GSErrCode err = ACAPI_Database_GetCurrentDatabase(&view.startDatabase); err != NoError) {
        report_error(function, "APIDb_GetCurrentDatabaseID", err, APINULLGuid);
        return err;
    }
    if (const GSErrCode err = ACAPI_Window_GetCurrentWindow(&view.startWindow); err != NoError) {
        report_error(function, "APIDb_GetCurrentWindowID", err, APINULLGuid);
        return err;
    }
    // Set after both reads have succeeded, so a restore does not start from half a record.
    view.startKnown = true;
    return NoError;
}

bool DocView_Restore(DocView& view, const char* function)
{
    if (!view.startKnown || view.restoreTried) return view.restored;
    view.restoreTried = true;
    if (const GSErrCode err = ACAPI_Database_ChangeCurrentDatabase(&view.startDatabase); err != NoError) {
        report_error(function, "APIDb_ChangeCurrentDatabaseID", err, APINULLGuid);
        return false;
    }
    if (const GSErrCode err = ACAPI_Window_ChangeWindow(&view.startWindow); err != NoError) {
        report_error(function, "APIDo_ChangeWindowID", err, APINULLGuid);
        return false;
    }
    view.restored = true;
    return true;
}

bool DocView_Leave(DocView& view, const char* function, const std::function<void()>& afterRestore)
{
    bool restored = false;
    // Two nested runs: the inner one gets afterRestore called when the restore throws, the outer
    // one gets the flag cleared when either of them throws.
    DocView_RunThen(
        [&] {
            DocView_RunThen([&] { restored = DocView_Restore(view, function); },
                            [&] {
                                if (afterRestore) afterRestore();
                            });
        },
        [&] {
            // Left on, the flag would change how the user's later database switches behave.
            if (view.interfaceOn) ACAPI_Database_SetDatabaseInterface(false);
        });
    return restored;
}
