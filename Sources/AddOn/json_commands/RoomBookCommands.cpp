#include "json_commands/RoomBookCommands.hpp"

#include "API/ErrorCodes.hpp"
#include "PendingServices.hpp"

namespace {

const char* const RoomBookSchema = R"({
    "type": "object",
    "properties": {
        "zones": {"type": "array", "items": {"type": "string", "minLength": 1}, "minItems": 1}
    },
    "additionalProperties": false
})";

// The finishing service the command stands on is not written yet.
GS::ObjectState NotAvailableYet(const char* service, const GS::UniString& commandName)
{
    PendingService_Called(service);
    return MakeCommandError(APIERR_GENERAL, commandName + ": not available yet");
}

}  // namespace

GS::ObjectState RoomBookGetFavoritesCommand::Execute(const GS::ObjectState&, API_AddOnCommandContext&) const
{
    return NotAvailableYet("MatarialToFavorite_Collect", GetName());
}

GS::Optional<GS::UniString> RoomBookCommand::GetInputParametersSchema() const
{
    return GS::UniString(RoomBookSchema);
}

GS::ObjectState RoomBookCommand::Execute(const GS::ObjectState&, API_AddOnCommandContext&) const
{
    return NotAvailableYet("RoomBook", GetName());
}

GS::ObjectState RoomBookCreateFavoriteCommand::Execute(const GS::ObjectState&, API_AddOnCommandContext&) const
{
    return NotAvailableYet("Favorite_CreateOtd", GetName());
}

GS::ObjectState RoomBookCheckFinishConfigCommand::Execute(const GS::ObjectState&, API_AddOnCommandContext&) const
{
    return NotAvailableYet("RoomBook_CheckFinishConfig", GetName());
}
