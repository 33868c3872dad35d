/*
 * Runs the specification, the project-wide synchronisation and a short health query for a calling
 * program, and builds their replies. Each Execute passes its work to ExecuteAtBoundary under the
 * command's name. The specification run fills one SpecRunResult, from which the SpecXxx_ToObject
 * builders each take a part. Counts, stages and flags go into each reply of a run that was
 * started, while the lists of elements, rules and messages are added only on request.
 */
#include "json_commands/SpecCommands.hpp"

#include "API/Coords.hpp"
#include "API/Environment.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Resources.hpp"
#include "PropertyCache.hpp"
#include "ResourceIds.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"
#include "spec/Spec.hpp"

namespace {

// Only the placement point is required. Its x and y must both be present, and unknown members are
// refused at both levels.
const char* const SpecSchema = R"({
    "type": "object",
    "properties": {
        "ruleNames": {"type": "array", "items": {"type": "string"}, "minItems": 1},
        "includeParameters": {"type": "boolean", "description": "Include per-element property and GDL parameter values in the response"},
        "placementPoint": {
            "type": "object",
            "properties": {"x": {"type": "number"}, "y": {"type": "number"}},
            "required": ["x", "y"],
            "additionalProperties": false
        }
    },
    "additionalProperties": false,
    "required": ["placementPoint"]
})";

// The difference is taken in whole nanoseconds and only then converted, so no precision is lost on
// large clock values. A difference of 2500000000 gives 2.5.
double SecondsSince(Int64 startNs) { return static_cast<double>(ACAPI_GetSteadyClockNanoseconds() - startNs) / 1e9; }

// The {"guid": ...} shape shared by the source elements of a dump and by the deleted elements.
GS::ObjectStateValue GuidObject(const API_Guid& guid) { return GS::ObjectState{{"guid", APIGuidToString(guid)}}; }

// Only a missing point ends in a command error. Whatever code the run returns goes into an
// ordinary reply, as a name in "status" and as a number in "resultCode", so a caller has to look
// there for a failed run.
GS::ObjectState RunSpec(const GS::ObjectState& parameters)
{
    GS::ObjectState pointObject;
    if (!parameters.Get("placementPoint", pointObject))
        return MakeCommandError(APIERR_BADPARS, "placementPoint is missing");
    API_Coord point;
    if (!pointObject.Get("x", point.x) || !pointObject.Get("y", point.y))
        return MakeCommandError(APIERR_BADPARS, "placementPoint.x and placementPoint.y are required");
    GS::Array<GS::UniString> ruleNames;
    const TextArrayRead names = ReadTextArrayParameter(parameters, "ruleNames", ruleNames);
    // Without a list of names the run gets a null pointer and not an empty array, which keeps "no
    // restriction given" apart from "no rules".
    const bool restricted = names.present && names.error == NoError;
    bool includeParameters = false;
    // A failed Get falls back to false, so the short reply is the default.
    if (!parameters.Get("includeParameters", includeParameters)) includeParameters = false;

    // The clock starts before the settings are loaded, so "elapsedSeconds" includes that load.
    // RunSyncAll starts its clock later and measures SyncAll alone.
    const Int64 start = ACAPI_GetSteadyClockNanoseconds();
    SyncSettings settings;
    settings.Load(false);
    SpecRunResult result;
    // Set before the run, because result is the only way this choice reaches Spec_Run.
    result.includeParameters = includeParameters;
    const GSErrCode code = Spec_Run(settings, restricted ? &ruleNames : nullptr, &point, &result);
    const double elapsed = SecondsSince(start);

    GS::ObjectState reply{{"status", SpecStatus_Name(code)},
                          {"resultCode", static_cast<Int32>(code)},
                          {"elementsToCreate", result.elementsToCreate},
                          {"elementsToModify", result.elementsToModify},
                          {"elementsToDelete", result.elementsToDelete},
                          {"elapsedSeconds", elapsed},
                          {"includeParameters", includeParameters}};
    SpecStages_ToObject(result, reply);
    // The five lists are left out altogether and not sent empty, so a caller should test
    // "includeParameters" or the key itself before reading them.
    if (!includeParameters) return reply;
    reply.Add("created", SpecElementDumps_ToObject(result.created));
    reply.Add("modified", SpecElementDumps_ToObject(result.modified));
    reply.Add("deleted", SpecDeleted_ToObject(result.deleted));
    reply.Add("rules", SpecRules_ToObject(result));
    reply.Add("messages", SpecMessages_ToObject(result));
    return reply;
}

// Settings are loaded and the property cache is updated before the synchronisation starts, and
// neither is part of the measured time. The status "returned" reports only that SyncAll came back;
// its outcome is not in the reply.
GS::ObjectState RunSyncAll()
{
    SyncSettings settings;
    settings.Load(true);
    UpdatePropertyCache();
    const Int64 start = ACAPI_GetSteadyClockNanoseconds();
    SyncAll(settings);
    return GS::ObjectState{{"status", "returned"}, {"elapsedSeconds", SecondsSince(start)}};
}

// Replies "ok" whenever it gets to run; a project that cannot be named does not turn the answer
// into an error.
GS::ObjectState Health()
{
    // The prefix is the same in both languages, so it is read from the first list.
    const GS::UniString version = RSGetIndString(ResId::MessageList, MessageItem::ReportPrefix, ACAPI_GetOwnResModule());
    GS::ObjectState reply{{"status", "ok"}, {"version", version}, {"addon", "Quillmark"}};
    API_ProjectInfo info;
    // The order matters: info is looked at only after the call succeeded. A failed call, an
    // untitled project and an empty name all end as "untitled".
    const bool named = ACAPI_ProjectOperation_Project(&info) == NoError && !info.untitled && !info.projectName.IsEmpty();
    reply.Add("projectName", named ? info.projectName : GS::UniString("untitled"));
    return reply;
}

}  // namespace

GS::Optional<GS::UniString> SpecCommand::GetInputParametersSchema() const { return GS::UniString(SpecSchema); }

GS::ObjectState SpecCommand::Execute(const GS::ObjectState& parameters, API_AddOnCommandContext&) const
{
    return ExecuteAtBoundary("Spec", [&] { return RunSpec(parameters); });
}

// Takes no input; whatever parameters are sent are ignored.
GS::ObjectState SyncAllCommand::Execute(const GS::ObjectState&, API_AddOnCommandContext&) const
{
    return ExecuteAtBoundary("SyncAll", [] { return RunSyncAll(); });
}

GS::ObjectState HealthCommand::Execute(const GS::ObjectState&, API_AddOnCommandContext&) const
{
    return ExecuteAtBoundary("Health", [] { return Health(); });
}

// Adds to the caller's object and does not make a new one, so these members stand at the top level
// beside the counts. They are written whatever the run's result code was, and the failure stage
// goes out as a name and not as a number.
void SpecStages_ToObject(const SpecRunResult& result, GS::ObjectState& reply)
{
    reply.Add("create", SpecStageCounts_ToObject(result.create));
    reply.Add("grouping", SpecStageCounts_ToObject(result.grouping));
    reply.Add("gdl", SpecStageCounts_ToObject(result.gdl));
    reply.Add("deleteOld", SpecStageCounts_ToObject(result.deleteOld));
    reply.Add("hasPrimaryError", result.hasPrimaryError);
    reply.Add("hasRecoveryError", result.hasRecoveryError);
    reply.Add("hasUnconfirmedCreate", result.hasUnconfirmedCreate);
    reply.Add("prepareFailureStage", SpecFailReason_Name(result.prepareFailureStage));
}

// Used for all four stages, so they share the same three keys. The numbers are passed on as
// counted, with no check that they add up.
GS::ObjectState SpecStageCounts_ToObject(const SpecStageCounts& counts)
{
    return GS::ObjectState{{"attempted", counts.attempted}, {"succeeded", counts.succeeded}, {"failed", counts.failed}};
}

// Each element carries a list of sources, since one created or modified element can stem from
// several. No dumps give {"element": []}, so the key is there in any case.
GS::ObjectState SpecElementDumps_ToObject(const GS::Array<Spec::SpecElementDump>& dumps)
{
    GS::ObjectStateValue::List elements;
    for (const Spec::SpecElementDump& dump : dumps) {
        GS::ObjectStateValue::List sources;
        for (const API_Guid& source : dump.sourceElement) sources.push_back(GuidObject(source));
        elements.push_back(GS::ObjectState{{"guid", APIGuidToString(dump.guid)},
                                           {"favoriteName", dump.favoriteName},
                                           {"sourceElement", sources},
                                           {"property", SpecValueMap_ToList(dump.property)},
                                           {"gdlParameter", SpecValueMap_ToList(dump.gdlParameter)}});
    }
    return GS::ObjectState{{"element", elements}};
}

GS::ObjectStateValue::List SpecValueMap_ToList(const GS::HashTable<GS::UniString, GS::UniString>& values)
{
    GS::Array<GS::UniString> names = values.GetKeys();
    // A hash table promises no useful order. Sorting the keys makes equal tables give equal lists:
    // b=2, a=1 goes out as a, then b.
    names.Sort([](const GS::UniString& a, const GS::UniString& b) { return a < b; });
    GS::ObjectStateValue::List list;
    for (const GS::UniString& name : names) list.push_back(GS::ObjectState{{"name", name}, {"value", values.Get(name)}});
    return list;
}

// Deleted elements are listed by GUID alone, without the names and values given for created and
// modified ones.
GS::ObjectState SpecDeleted_ToObject(const GS::Array<API_Guid>& deleted)
{
    GS::ObjectStateValue::List elements;
    for (const API_Guid& guid : deleted) elements.push_back(GuidObject(guid));
    return GS::ObjectState{{"element", elements}};
}

// rules and stats run in parallel: stats[i] holds the counts of rules[i]. Code that fills the
// result must keep stats at least as long as rules, or the access by index runs past its end.
GS::ObjectState SpecRules_ToObject(const SpecRunResult& result)
{
    GS::ObjectStateValue::List rules;
    for (UInt32 i = 0; i < result.rules.GetSize(); ++i) {
        const Spec::SpecRuleStats& stats = result.stats[i];
        rules.push_back(GS::ObjectState{{"name", result.rules[i]},
                                        {"created", static_cast<UInt32>(stats.created)},
                                        {"modified", static_cast<UInt32>(stats.modified)},
                                        {"deleted", static_cast<UInt32>(stats.deleted)}});
    }
    return GS::ObjectState{{"rule", rules}};
}

// Messages stay in the order they were recorded and are not grouped, so a rule with two messages
// appears twice, each time with its name.
GS::ObjectState SpecMessages_ToObject(const SpecRunResult& result)
{
    GS::ObjectStateValue::List messages;
    for (const Spec::SpecMessage& message : result.messages)
        messages.push_back(GS::ObjectState{{"ruleName", message.ruleName}, {"text", message.text}});
    return GS::ObjectState{{"message", messages}};
}
