/*
 * Builds the replies that commands share and reads GUID and list parameters from a caller's input.
 */
#include "json_commands/CommandBase.hpp"

GS::ObjectState MakeCommandError(GSErrCode code, const GS::UniString& message)
{
    return GS::ObjectState{{"error", GS::ObjectState{{"code", static_cast<Int32>(code)}}}, {"message", message}};
}

GS::ObjectState MakeCommandSuccess() { return GS::ObjectState{{"success", true}}; }

bool IsGuidText(const GS::UniString& text)
{
    UIndex first = 0;
    // Braces count only as a pair around the 36 characters; first then steps over the opening one.
    if (text.GetLength() == 38) {
        if (text[0] != '{' || text[37] != '}') return false;
        first = 1;
    } else if (text.GetLength() != 36) {
        return false;
    }
    for (UIndex i = 0; i < 36; ++i) {
        const GS::UniChar c = text[first + i];
        // Groups of 8, 4, 4 and 4 digits put the hyphens at 8, 13, 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
            continue;
        }
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

API_Guid GuidFromCommandText(const GS::UniString& text) { return APIGuidFromString(text.ToCStr().Get()); }

TextArrayRead ReadTextArrayParameter(const GS::ObjectState& parameters, const GS::UniString& name,
                                     GS::Array<GS::UniString>& texts)
{
    const GS::ObjectStateValue* member = parameters.Find(name);
    if (member == nullptr || !member->IsList()) return {};
    for (const GS::ObjectStateValue& value : member->GetList()) {
        // Texts read before the bad value stay in the array: ["a", 5] leaves "a" there, so callers
        // check the error first.
        if (!value.IsText()) return {true, static_cast<GSErrCode>(-7003)};
        texts.Push(value.GetText());
    }
    return {true, NoError};
}
