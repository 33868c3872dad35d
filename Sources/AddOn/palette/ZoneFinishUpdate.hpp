#pragma once
// Writing finish types into the zones that carry their names: read, scan, prepare, write, verify
// and finalize, all writes in one undo step named by the request's first type.
#include <functional>

#include <rapidjson/document.h>

#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "palette/ZoneFinishFields.hpp"

// One zone a type matched.
struct ZoneUpdate {
    API_Guid zoneGuid;
    Int32 typeIndex = 0;
    GS::UniString outcome = "failed";  // "failed", "locked", "unchanged" or "updated"
    // The field or raw key that stopped the zone, "ambiguous:" + a marker, "exception",
    // "transaction", "verify" or "unavailable"; empty otherwise.
    GS::UniString stopField;
    GSErrCode outcomeCode = 0;
    bool hasPlan = false;
};

// Told the stage ("read", "scan", "prepare", "write", "verify", "finalize") and the counts done
// and in all.
using FinishUpdateProgress = std::function<void(const GS::UniString& stage, UInt32 current, UInt32 total)>;

// types: an array of finish type objects. The per-type, per-zone report or an error reply.
GS::UniString UpdateFinishZoneTypes(const rapidjson::Value& types, const FinishUpdateProgress& progress);

// The values that make the zone carry the type; false with stopField naming what failed.
bool PlanZoneFinishWrites(const ZoneFinishContext& context, const ParamDict& zoneValues, bool gdlMode,
                          const rapidjson::Value& type, ParamDict& plan, GS::UniString& stopField);
// One field's value into the plan: text for the text kinds, number for lengths (metres) and flags.
bool PlanZoneFinishField(const ZoneFinishField& field, const GS::UniString& text, double number,
                         const ZoneFinishContext& context, const ParamDict& zoneValues, bool gdlMode, ParamDict& plan,
                         GS::UniString& stopField);
// As a fresh value holds it.
void ResetParamValueData(ParamValueData& data);
bool IsSameFinishValue(const ParamValue& planned, const ParamValue& read);
// Every planned value equals the zone's under the same raw key; else false with that key.
bool CompareFinishValues(const ParamDict& plan, const ParamDict& zoneValues, GS::UniString& key);
// The model, read afresh for the zone, holds every expected value; else false with a differing key.
bool VerifyZoneFinishWrites(const API_Guid& zoneGuid, const ParamDict& expected, GS::UniString& key);
// The body of the undoable command.
GSErrCode WriteZoneFinishes(GS::Array<ZoneUpdate>& records, const FinishUpdateProgress& progress,
                            const ParamDictByElement& autoMaterialWrites, const ParamDictByElement& plannedWrites,
                            const ParamDictByElement& verifyValues);
