#pragma once
// The add-on's one way to the host's report window.
#include "API/APIGuid.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// Writes one report line: prefix, "!! ERROR !!" for a non-zero code, the function text, ": "
// and the message, then (without alert) the code's text and a description of the element.
// With showAlert the line, without details, is written twice, the second time in an alert.
// Pass the null GUID when no element is concerned.
void report_error(const GS::UniString& function, const GS::UniString& message, const GSErrCode& err,
                  const API_Guid& elemGuid, bool showAlert = false);

// How many report_error lines were written since the add-on was loaded; a caller compares two
// counts to learn whether a step reported anything.
UInt64 ReportedLineCount();
// " %.3f s": the seconds since startMs of the host's clock, as timing lines end.
GS::UniString ElapsedText(Int64 startMs);

// Passes text to the host's report call with every "%" removed.
void WriteReportText(GS::UniString text, bool withDial);
