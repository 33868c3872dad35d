#pragma once
// The zone-finishing commands. Registered under their names now; until the finishing run is
// there each answers that it is not available yet.
#include "json_commands/CommandBase.hpp"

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
