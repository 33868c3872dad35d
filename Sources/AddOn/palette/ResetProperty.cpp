/*
 * Returns one property of the selected elements to its default in two phases that share a
 * PropertyReset. The read phase runs in a plain command and sorts the elements into failed,
 * already default and to be reset; the write phase then runs in an undoable command over the last
 * group only. Failures of single elements are counted and reported without stopping the others,
 * and the counts become the reply.
 */
#include "palette/ResetProperty.hpp"

#include <exception>

#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "CommonFunction.hpp"
#include "Reporter.hpp"
#include "dialogs/BrowserPalette.hpp"
#include "palette/BridgeFunctions.hpp"
#include "palette/PaletteSelection.hpp"

namespace {

GS::Ref<JS::Base> Refused(const GS::UniString& message)
{
    const GS::Ref<JS::Object> reply = GS::NewRef<JS::Object>();
    reply->AddItem("success", GS::NewRef<JS::Value>(false));
    reply->AddItem("message", GS::NewRef<JS::Value>(message));
    return reply;
}

GS::Ref<JS::Base> Counts(const PropertyReset& reset)
{
    const GS::Ref<JS::Object> reply = GS::NewRef<JS::Object>();
    // One failure is enough to clear success: 3 elements reset and 1 failed give success false,
    // successCount 3 and status "partial".
    reply->AddItem("success", GS::NewRef<JS::Value>(reset.errorCount == 0));
    reply->AddItem("successCount", GS::NewRef<JS::Value>(reset.successCount));
    reply->AddItem("alreadyDefaultCount", GS::NewRef<JS::Value>(reset.alreadyDefaultCount));
    reply->AddItem("errorCount", GS::NewRef<JS::Value>(reset.errorCount));
    reply->AddItem("status", GS::NewRef<JS::Value>(reset.errorCount == 0 ? "ok" : "partial"));
    return reply;
}


}  // namespace

GSErrCode CollectPropertiesToReset(const API_Guid& definitionGuid, UInt32 elementLimit, PropertyReset& reset)
{
    reset.selection = LimitSelectionGuids(GetSelectedGuids(false, true), elementLimit);
    for (const API_Guid& element : reset.selection) {
        API_Property property;
        const GSErrCode err = ACAPI_Element_GetPropertyValue(element, definitionGuid, property);
        if (err != NoError) {
            ++reset.errorCount;
            report_error("ResetPropertyToDefault", "ACAPI_Element_GetPropertyValue", err, element);
            continue;
        }
        if (property.isDefault) {
            ++reset.alreadyDefaultCount;
            continue;
        }
        // A record marked default, written back, returns the element to the default value.
        property.isDefault = true;
        property.status = API_Property_HasValue;
        property.value.variantStatus = API_VariantStatusNormal;
        // Both arrays grow together, because the write phase pairs them by index.
        reset.elements.Push(element);
        reset.properties.Push(property);
    }
    // Element failures are left in errorCount, so an error seen by the caller comes from the
    // command call itself.
    return NoError;
}

GSErrCode ResetPropertyToDefaultCommand(PropertyReset& reset)
{
    for (UIndex i = 0; i < reset.elements.GetSize(); ++i) {
        const GSErrCode err = ACAPI_Element_SetProperties(reset.elements[i], {reset.properties[i]});
        if (err != NoError) {
            ++reset.errorCount;
            report_error("ResetPropertyToDefault", "ACAPI_Element_SetProperties", err, reset.elements[i]);
        } else {
            ++reset.successCount;
        }
    }
    // Here too a failed element shows only in errorCount; the command still ends normally and
    // keeps the resets that worked.
    return NoError;
}

GS::Ref<JS::Base> ResetPropertyToDefault(BrowserPalette& palette, GS::Ref<JS::Base> argument)
{
    if (!BrowserPalette::IsUsable(palette)) return GS::NewRef<JS::Value>(MakeBusyReply(true));
    // Held until the function returns, so it spans both phases and the exception paths.
    const PaletteBusy busy(palette);
    try {
        const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(argument);
        if (value == nullptr) return Refused("Expected propertyId as string argument");
        const API_Guid definitionGuid = APIGuidFromString(value->GetString().ToUtf8().c_str());
        if (definitionGuid == APINULLGuid) return Refused("Invalid property GUID");
        PropertyReset reset;
        const GSErrCode read = ACAPI_CallCommand("Read properties before reset", [&]() -> GSErrCode {
            return CollectPropertiesToReset(definitionGuid, palette.elementLimit, reset);
        });
        if (read != NoError) return GS::NewRef<JS::Value>(MakeBusyReply(read == APIERR_NOTSUBJECT));
        // Tested on selection rather than elements, since elements is also empty when everything
        // selected is already default.
        if (reset.selection.IsEmpty()) return Refused("No elements selected");
        // With nothing to write, no undoable command is started, so no undo step is made.
        if (!reset.properties.IsEmpty() &&
            ACAPI_CallUndoableCommand("Reset property to default",
                                      [&]() -> GSErrCode { return ResetPropertyToDefaultCommand(reset); }) != NoError)
            ++reset.errorCount;
        return Counts(reset);
    } catch (const std::exception& e) {
        return Refused(GS::UniString(e.what()));
    } catch (...) {
        return Refused("Unknown error");
    }
}
