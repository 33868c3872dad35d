#pragma once
// The add-on's one way to the host's report window.
#include <exception>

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

// Writes the one report line of an exception caught where the host called into the add-on:
// the function text and the exception's text, with APIERR_MEMFULL for std::bad_alloc and
// APIERR_GENERAL for any other. Returns that code; never throws.
GSErrCode ReportException(const char* function, const std::exception& exception) noexcept;

// Runs body at a place where the host calls into the add-on (entry point, menu command,
// notification handler, add-on command, palette): an exception leaving it must not reach the
// host, so it ends here in one report line. NoError when body returned, else the reported code
// (and, when asked for, the exception's text).
template <typename Body>
GSErrCode RunAtBoundary(const char* function, Body&& body, GS::UniString* what = nullptr)
{
    try {
        body();
    } catch (const std::exception& exception) {
        const GSErrCode code = ReportException(function, exception);
        if (what != nullptr) *what = exception.what();
        return code;
    }
    return NoError;
}
