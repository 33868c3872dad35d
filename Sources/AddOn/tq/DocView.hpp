#pragma once
// The views a documentation tool moves through and its one way back to the user's: the
// database-interface flag it switches on while it works, and the database and window it started
// in. Every tool leaves through DocView_Leave on every path, an exception from the host included,
// so a broken-off run never leaves the user in a view they did not choose.
#include <functional>

#include "API/Database.hpp"
#include "GS/Types.hpp"

struct DocView {
    bool interfaceOn = false;  // this tool switched the flag on, so it switches it off
    bool startKnown = false;
    API_DatabaseInfo startDatabase;
    API_WindowInfo startWindow;
    bool restoreTried = false;
    bool restored = false;
};

// Switches the database-interface flag on.
DocView DocView_Begin();
// Remembers the current database and window; a failure is reported under the function with the
// failing call's name and returned.
GSErrCode DocView_RememberStart(DocView& view, const char* function);
// Back to the start database and then the start window, once: the first failure is reported under
// the function and ends the restore, and a later call gives the first one's outcome. False
// without a remembered start (a blank record would move the user to the floor plan).
bool DocView_Restore(DocView& view, const char* function);
// Back to the start, then afterRestore, then the flag off, each even when the one before threw.
// True when the view is back at the start.
bool DocView_Leave(DocView& view, const char* function, const std::function<void()>& afterRestore = nullptr);

// Runs body, then leave, whichever way body ends; an exception goes on after leave.
template <typename Body, typename Leave>
void DocView_RunThen(Body&& body, Leave&& leave)
{
    try {
        body();
    } catch (...) {
        leave();
        throw;
    }
    leave();
}
