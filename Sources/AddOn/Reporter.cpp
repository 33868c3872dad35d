#include "Reporter.hpp"

#include <new>

#include "API/Attributes.hpp"
#include "API/Elements.hpp"
#include "API/Environment.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Resources.hpp"
#include "ErrorTexts.hpp"
#include "ResourceIds.hpp"

namespace {

GS::UniString RenovationNote(API_RenovationStatusType status)
{
    switch (status) {
        case API_UndefinedStatus: return " Undefined renovation Status";
        case API_NewStatus: return " New renovation Status";
        case API_DemolishedStatus: return " Demolished renovation Status";
        default: return GS::UniString();
    }
}

// Every query may fail; a failing one only leaves its part out.
GS::UniString ElementDetails(const API_Guid& elemGuid, const GS::UniString& errorText)
{
    GS::UniString details = "GUID element: " + APIGuidToString(elemGuid) + " " + errorText;
    API_Elem_Head head;
    head.guid = elemGuid;
    if (ACAPI_Element_GetHeader(&head) != NoError) return details;

    if (head.hotlinkGuid != APINULLGuid) details += " IN HOTLINK";
    details += RenovationNote(head.renovationStatus);
    if (head.renovationFilterGuid != APINULLGuid) details += " IN renovationFilter";

    GS::UniString typeName;
    if (ACAPI_Element_GetElemTypeName(head.type, typeName) == NoError) details += " type:" + typeName;

    API_Attribute layer;
    layer.header.typeID = API_LayerID;
    layer.header.index = head.layer;
    if (ACAPI_Attribute_Get(&layer) == NoError) details += " layer:" + layer.header.name;

    GS::UniString elementId;
    if (ACAPI_Element_GetElementInfoString(&elemGuid, &elementId) == NoError) details += " ID:" + elementId;
    return details;
}

}  // namespace

namespace {
UInt64 reportedLines = 0;
}  // namespace

UInt64 ReportedLineCount() { return reportedLines; }

void report_error(const GS::UniString& function, const GS::UniString& message, const GSErrCode& err,
                  const API_Guid& elemGuid, bool showAlert)
{
    ++reportedLines;
    GS::UniString line = function + ": " + message;
    if (err != NoError) line = "!! ERROR !!" + line;
    if (!showAlert) {
        const GS::UniString errorText = GetErrorText(err);
        line += " ";
        line += elemGuid == APINULLGuid ? errorText : ElementDetails(elemGuid, errorText);
    }
    // The prefix is always taken from the Russian-numbered list; the English one holds the same.
    GS::UniString prefix;
    RSGetIndString(&prefix, ResId::MessageList, MessageItem::ReportPrefix, ACAPI_GetOwnResModule());
    line = prefix + line + "\n";
    WriteReportText(line, false);
    if (showAlert) WriteReportText(line, true);
}

GSErrCode ReportException(const char* function, const std::exception& exception) noexcept
{
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&exception) != nullptr;
    const GSErrCode code = outOfMemory ? APIERR_MEMFULL : APIERR_GENERAL;
    // Unwinding has freed what the broken-off work held, so the line can usually be built; when
    // even that fails there is nothing left to tell it with.
    try {
        report_error(function, exception.what(), code, APINULLGuid);
    } catch (...) {
    }
    return code;
}

void WriteReportText(GS::UniString text, bool withDial)
{
    // The host's report call reads its text as a format.
    text.DeleteAll(GS::UniChar('%'));
    ACAPI_WriteReport(text, withDial);
}

GS::UniString ElapsedText(Int64 startMs)
{
    return GS::UniString::Printf(" %.3f s", static_cast<double>(ACAPI_GetClockMilliseconds() - startMs) / 1000.0);
}
