#pragma once
// The process window of long operations: a title, phases with a text and a value, and the
// user's cancel button.
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// Opens the window with a title and the number of phases; an open window is replaced.
GSErrCode ACAPI_ProcessWindow_InitProcessWindow(const GS::UniString* title, const Int32* nPhase);
// Starts the next phase: its text, its value (the phase's maximum, or the step reached) and
// whether the value is shown as a percentage.
GSErrCode ACAPI_ProcessWindow_SetNextProcessPhase(const GS::UniString* subtitle, const Int32* maxValue,
                                                  const bool* showPercent);
// Moves the current phase's bar to the value.
GSErrCode ACAPI_ProcessWindow_SetProcessValue(const Int32* newValue);
// Closing a window that is not open does nothing.
GSErrCode ACAPI_ProcessWindow_CloseProcessWindow();
// True when the user pressed the cancel button.
bool ACAPI_ProcessWindow_IsProcessCanceled();
