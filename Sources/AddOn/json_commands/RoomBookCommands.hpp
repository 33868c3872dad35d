#pragma once
// The zone-finishing commands: the finishing run for given zones with one record per piece, the
// configuration check, making a finishing Favorite, and the Favorites the run can use.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "json_commands/CommandBase.hpp"
#include "roombook/results/FinishResults.hpp"

class RoomBookGetFavoritesCommand : public ReadOnlyCommand {
public:
    GS::String GetName() const override { return "FavoritesList"; }
    GS::Optional<GS::UniString> GetInputParametersSchema() const override { return {}; }
    GS::Optional<GS::UniString> GetResponseSchema() const override { return {}; }
    GS::ObjectState Execute(const GS::ObjectState& parameters, API_AddOnCommandContext& context) const override;
};

class RoomBookCommand : public CommandBase {
public:
    GS::String GetName() const override { return "RoomBook"; }
    GS::Optional<GS::UniString> GetInputParametersSchema() const override;
    GS::Optional<GS::UniString> GetResponseSchema() const override { return {}; }
    GS::ObjectState Execute(const GS::ObjectState& parameters, API_AddOnCommandContext& context) const override;
};

class RoomBookCreateFavoriteCommand : public CommandBase {
public:
    GS::String GetName() const override { return "Favorite_CreateOtd"; }
    GS::Optional<GS::UniString> GetInputParametersSchema() const override { return {}; }
    GS::Optional<GS::UniString> GetResponseSchema() const override { return {}; }
    GS::ObjectState Execute(const GS::ObjectState& parameters, API_AddOnCommandContext& context) const override;
};

class RoomBookCheckFinishConfigCommand : public ReadOnlyCommand {
public:
    GS::String GetName() const override { return "Roombook_CheckFinishConfiguration"; }
    GS::Optional<GS::UniString> GetInputParametersSchema() const override { return {}; }
    GS::Optional<GS::UniString> GetResponseSchema() const override { return {}; }
    GS::ObjectState Execute(const GS::ObjectState& parameters, API_AddOnCommandContext& context) const override;
};

// The zones the "RoomBook" parameters name, each once, in the order given; none when "zones" is
// missing. False with the error reply of the first text that cannot be used.
bool RoomBookZones_Read(const GS::ObjectState& parameters, GS::Array<API_Guid>& zones, GS::ObjectState& error);
// The "rooms" list: one room per zone in the order of its first record, its pieces grouped by
// TypeOtd in the order each type first occurs; header entries only open a room.
GS::ObjectStateValue::List RoomBookResults_ToRooms(const GS::Array<Roombook::RoomBookFinishResult>& results);
