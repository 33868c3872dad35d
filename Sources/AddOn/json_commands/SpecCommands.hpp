#pragma once
// The batch operations for a calling program: the specification run at a given point, the
// synchronisation of the whole project, and a sign of life.
#include "json_commands/CommandBase.hpp"
#include "spec/SpecRunResult.hpp"

class SpecCommand : public CommandBase {
public:
    GS::String GetName() const override { return "Spec"; }
    GS::Optional<GS::UniString> GetInputParametersSchema() const override;
    GS::Optional<GS::UniString> GetResponseSchema() const override { return {}; }
    GS::ObjectState Execute(const GS::ObjectState& parameters, API_AddOnCommandContext& context) const override;
};

class SyncAllCommand : public CommandBase {
public:
    GS::String GetName() const override { return "SyncAll"; }
    GS::Optional<GS::UniString> GetInputParametersSchema() const override { return {}; }
    GS::Optional<GS::UniString> GetResponseSchema() const override { return {}; }
    GS::ObjectState Execute(const GS::ObjectState& parameters, API_AddOnCommandContext& context) const override;
};

class HealthCommand : public CommandBase {
public:
    GS::String GetName() const override { return "Health"; }
    GS::Optional<GS::UniString> GetInputParametersSchema() const override { return {}; }
    GS::Optional<GS::UniString> GetResponseSchema() const override { return {}; }
    GS::ObjectState Execute(const GS::ObjectState& parameters, API_AddOnCommandContext& context) const override;
};

// Builders of the "Spec" reply. Appends the four stage objects, the three flags and
// "prepareFailureStage" to reply.
void SpecStages_ToObject(const SpecRunResult& result, GS::ObjectState& reply);
GS::ObjectState SpecStageCounts_ToObject(const SpecStageCounts& counts);
// {"element": [...]} of created or modified elements.
GS::ObjectState SpecElementDumps_ToObject(const GS::Array<Spec::SpecElementDump>& dumps);
// [{"name", "value"}, ...] in ascending name order.
GS::ObjectStateValue::List SpecValueMap_ToList(const GS::HashTable<GS::UniString, GS::UniString>& values);
GS::ObjectState SpecDeleted_ToObject(const GS::Array<API_Guid>& deleted);
GS::ObjectState SpecRules_ToObject(const SpecRunResult& result);
GS::ObjectState SpecMessages_ToObject(const SpecRunResult& result);
