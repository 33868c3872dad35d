/*
 * Hands the add-on's commands to the host through one helper template, which builds each command
 * on the heap and passes its owning pointer to the install call. Registrations do not depend on
 * each other: after a refusal the next command is still tried.
 */
#include "json_commands/AddOnCommands.hpp"

#include <memory>

#include "json_commands/PropertyCommands.hpp"
#include "json_commands/RoomBookCommands.hpp"
#include "json_commands/SpecCommands.hpp"

namespace {

template <typename Command>
void Register(const char* label)
{
    std::unique_ptr<API_AddOnCommand> command = std::make_unique<Command>();
    const GSErrCode err = ACAPI_AddOnAddOnCommunication_InstallAddOnCommandHandler(command);
    if (err == NoError) return;
    // The label only serves this line: "Spec" with error 5 reads "Failed to register SpecCommand,
    // error: 5".
    WriteReportText(GS::UniString("Failed to register ") + label +
                        GS::UniString::Printf("Command, error: %d", static_cast<int>(err)),
                    false);
}

}  // namespace

void RegisterAddOnCommands()
{
    Register<RoomBookGetFavoritesCommand>("FavoritesList");
    Register<RoomBookCommand>("RoomBook");
    Register<RoomBookCreateFavoriteCommand>("Favorite_CreateOtd");
    Register<RoomBookCheckFinishConfigCommand>("Roombook_CheckFinishConfiguration");
    Register<SpecCommand>("Spec");
    Register<SyncAllCommand>("SyncAll");
    Register<HealthCommand>("Health");
    Register<RoomBookCreateClassificationItemCommand>("RoomBookCreateClassificationItem");
    Register<RoomBookSetPropertyDescriptionCommand>("RoomBookSetPropertyDescription");
}
