/*
 * Offers the host's general services: application language, report, alerts, highlight and clock.
 * Most of them read or write the shared host state directly and can't fail.
 */
#include "API/Environment.hpp"

#include "API/ErrorCodes.hpp"
#include "Editing.hpp"
#include "HostCallState.hpp"
#include "HostState.hpp"

GSErrCode ACAPI_KeepInMemory(bool keepIt)
{
    HostImpl::State().keptInMemory = keepIt;
    return NoError;
}

GSErrCode ACAPI_AddOnIdentifier_Application(API_ServerApplicationInfo* info)
{
    if (info == nullptr) return APIERR_BADPARS;
    if (const GSErrCode failure = HostImpl::EnterHostCall("ACAPI_AddOnIdentifier_Application")) return failure;
    info->language = HostImpl::State().language;
    return NoError;
}

GSErrCode ACAPI_WriteReport(const GS::UniString& text, bool withDial)
{
    const std::string utf8 = text.ToUtf8();
    HostImpl::AppendReport(utf8);
    if (withDial) {
        std::string shown = utf8;
        // The report keeps the text as given, while the alert drops one final line break. "Done\n"
        // is shown as "Done".
        if (!shown.empty() && shown.back() == '\n') shown.pop_back();
        HostImpl::RecordAlert({"", shown});
    }
    return NoError;
}

GSErrCode ACAPI_UserInput_ClearElementHighlight()
{
    ++HostImpl::State().highlightClearCount;
    HostImpl::Editing().highlight = Host::Highlight();
    return NoError;
}

Int64 ACAPI_GetClockMilliseconds() { return Host::GetClock(); }

// Both clock calls read the same host clock, which counts milliseconds. A reading of 5 gives
// 5000000 here.
Int64 ACAPI_GetSteadyClockNanoseconds() { return Host::GetClock() * 1000000; }
