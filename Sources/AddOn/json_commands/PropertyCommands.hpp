#pragma once
// Preparing a project for the rules without the host's dialogs: a new classification item, and
// the description (where the rules are written) of one property definition.
#include <optional>

#include "API/Properties.hpp"
#include "json_commands/CommandBase.hpp"

class RoomBookCreateClassificationItemCommand : public CommandBase {
public:
    GS::String GetName() const override { return "CreateClassificationItem"; }
    GS::Optional<GS::UniString> GetInputParametersSchema() const override;
    GS::Optional<GS::UniString> GetResponseSchema() const override { return {}; }
    GS::ObjectState Execute(const GS::ObjectState& parameters, API_AddOnCommandContext& context) const override;
};

class RoomBookSetPropertyDescriptionCommand : public CommandBase {
public:
    GS::String GetName() const override { return "SetPropertyDescription"; }
    GS::Optional<GS::UniString> GetInputParametersSchema() const override;
    GS::Optional<GS::UniString> GetResponseSchema() const override { return {}; }
    GS::ObjectState Execute(const GS::ObjectState& parameters, API_AddOnCommandContext& context) const override;
};

// Lower case, without a leading "{@property:" and trailing "}": "{@property:Walls/Finish}"
// and "Walls/Finish" both give "walls/finish".
GS::UniString NormalizePropertyName(const GS::UniString& name);
// The definition whose full name matches, among the definitions the property cache holds.
std::optional<API_Guid> FindPropertyDefinitionInCache(const GS::UniString& name);
// The same through the host, group by group; the matching definition's group then enters the
// property cache with all its definitions.
std::optional<API_Guid> FindPropertyDefinitionInProject(const GS::UniString& name);
// Brings the property cache in step with a definition the add-on changed: its stored record,
// its rules and the table files rules name.
void UpdateCachedPropertyDefinition(const API_PropertyDefinition& definition);
