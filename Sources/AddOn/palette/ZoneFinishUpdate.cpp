/*
 * Writes the given finish types into the zones that carry their names, inside one undoable
 * command, and replies with the result per type and zone. UpdateFinishZoneTypes checks the whole
 * request, reads the project, then runs Scan, Prepare, the write, Finalize and BuildReply, which
 * share one UpdateRun and depend on this order. A ZoneUpdate record follows each matched zone; its
 * hasPlan says that plannedWrites and verifyValues hold entries for the zone. A zone that cannot
 * be planned fails alone, whereas a failed command is reported for all planned zones.
 */
#include "palette/ZoneFinishUpdate.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "API/Attributes.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "CommonFunction.hpp"
#include "ElementsReadWrite.hpp"
#include "GS/Guid.hpp"
#include "GS/HashSet.hpp"
#include "palette/FinishJson.hpp"
#include "palette/FinishProfileFile.hpp"

namespace {

constexpr USize MaxTypes = 1000;
// Applies to texts going into GDL parameters; texts for properties are not limited here.
constexpr USize GdlTextLimit = 511;
constexpr double Tolerance = 1e-6;
const char* const AutoMaterialKey = "{@gdl:auto_mat}";

// A progress function object that throws never stops the update.
void Report(const FinishUpdateProgress& progress, const char* stage, UInt32 current, UInt32 total)
{
    // An empty callback is allowed and means that nothing is reported.
    if (!progress) return;
    try {
        progress(stage, current, total);
    } catch (...) {
    }
}

// A JSON null gives an empty text, which the planning below treats as unset. The length is passed
// along so that the std::string is not cut at a zero character.
GS::UniString Utf8Text(const rapidjson::Value& value)
{
    if (!value.IsString()) return GS::UniString();
    return GS::UniString(std::string(value.GetString(), value.GetStringLength()));
}

bool IsWhole(double number) { return std::fabs(number - std::round(number)) <= Tolerance; }

// Fills all the numeric forms at once, so that integer and real sources are both served and
// FinishNumberOf, which prefers the raw number, agrees with doubleValue.
void SetNumber(ParamValue& value, double number)
{
    value.val.intValue = static_cast<Int32>(std::lround(number));
    value.val.doubleValue = number;
    value.val.rawDoubleValue = number;
    value.val.hasRawDouble = true;
}

// The kind's value into the reset copy of its source; false when the source cannot take it.
bool FillPlannedValue(ZoneFinishKind kind, const GS::UniString& text, double number, bool gdlMode, ParamValue& value)
{
    const ParamValueType type = value.val.type;
    const bool textSource = type == API_PropertyStringValueType;
    const bool numberSource = type == API_PropertyIntegerValueType || type == API_PropertyRealValueType;
    switch (kind) {
        // A material goes out in the form its source holds: as an index into a numeric property,
        // or by name into a text source. A name that matches no material stops the plan for a
        // numeric property.
        case ZoneFinishKind::Material:
            if (numberSource) {
                // Only a property keeps a material as its index.
                if (gdlMode) return false;
                // Stays 0 when the finish is unset. ParamValueToMaterialName reads 0 back as the
                // empty name, so the round trip agrees.
                API_AttributeIndex index = 0;
                if (!text.IsEmpty() && !API_AttributeIndexFindByName(text, API_MaterialID, index)) return false;
                SetNumber(value, index);
                return true;
            }
            // A material held as text is written by name.
            [[fallthrough]];
        case ZoneFinishKind::Text:
            if (!textSource) return false;
            if (gdlMode && text.GetLength() > GdlTextLimit) return false;
            value.val.uniStringValue = text;
            // A finish left unset takes the material off the zone's parameter.
            value.clearsAttribute = gdlMode && kind == ZoneFinishKind::Material;
            return true;
        case ZoneFinishKind::Length:
            // The number is in metres, so an integer source can take 3.0 but not 2.7, which is
            // refused instead of being rounded to 3.
            if (type != API_PropertyRealValueType && !(type == API_PropertyIntegerValueType && IsWhole(number)))
                return false;
            SetNumber(value, number);
            return true;
        case ZoneFinishKind::Flag:
            if (!numberSource && type != API_PropertyBooleanValueType) return false;
            // The Boolean and the numeric forms are both set, so the same code serves Boolean,
            // integer and real sources.
            value.val.boolValue = number != 0.0;
            SetNumber(value, number != 0.0 ? 1.0 : 0.0);
            return true;
    }
    return false;
}

// A copy of the source with its content reset and its type kept.
ParamValue FreshCopy(const ParamValue& source)
{
    // The copy keeps what identifies the source, such as its raw name and origin. Old content is
    // cleared so that none of it travels along with the new value, and since the reset also clears
    // the type, that is put back afterwards.
    ParamValue copy = source;
    ResetParamValueData(copy.val);
    copy.val.type = source.val.type;
    copy.type = source.val.type;
    copy.resetToDefault = false;
    return copy;
}

// A zone without a valid flag needs no plan and succeeds. A flag that is present must be a single
// GDL value of 0 or 1; otherwise the zone's whole plan is refused, with the flag's key as
// stopField.
bool PlanAutoMaterials(const ParamDict& zoneValues, ParamDict& plan, GS::UniString& stopField)
{
    const ParamValue* automatic = zoneValues.GetPtr(AutoMaterialKey);
    if (automatic == nullptr || !automatic->isValid) {
        stopField.Clear();
        return true;
    }
    stopField = AutoMaterialKey;
    if (!automatic->fromGDLparam || automatic->isArray) return false;
    double number = 0.0;
    switch (automatic->val.type) {
        case API_PropertyBooleanValueType: number = automatic->val.boolValue ? 1.0 : 0.0; break;
        case API_PropertyIntegerValueType: number = automatic->val.intValue; break;
        case API_PropertyRealValueType: number = FinishNumberOf(*automatic); break;
        default: return false;
    }
    if (!std::isfinite(number) || (number != 0.0 && number != 1.0)) return false;
    // Nothing is filled in after FreshCopy: the reset content is itself the value to write,
    // whatever the flag holds now.
    plan.Put(AutoMaterialKey, FreshCopy(*automatic));
    stopField.Clear();
    return true;
}

struct TypeValues {
    GS::UniString ceilingType, ceilingPlinth, floorType, floorPlinth, walls, columns, aboveCeiling, wallBottom;
    // Heights are in metres here, the unit of the sources, while the JSON gives millimetres.
    double ceilingM = 0.0, wallBottomM = 0.0;
};

// Members are indexed without being looked for first, so the type must already have passed
// IsUsableFinishType.
TypeValues ReadTypeValues(const rapidjson::Value& type)
{
    TypeValues v;
    const rapidjson::Value& ceiling = type["ceiling"];
    const rapidjson::Value& bottom = type["wallBottom"];
    const bool byZoneHeight = ceiling["byZoneHeight"].GetBool();
    v.ceilingType = Utf8Text(ceiling["type"]);
    v.ceilingPlinth = Utf8Text(ceiling["plinth"]);
    v.floorType = Utf8Text(type["floor"]["type"]);
    v.floorPlinth = Utf8Text(type["floor"]["plinth"]);
    v.walls = Utf8Text(type["walls"]["finish"]);
    // The shorthand is resolved here, so the planning sees two ordinary finishes with the same
    // name.
    v.columns = type["columns"]["sameAsWalls"].GetBool() ? v.walls : Utf8Text(type["columns"]["finish"]);
    // A ceiling at zone height has no finish above it and height 0, even if the JSON carries
    // values for them. This is the combination PresetText shows as byZoneHeight.
    v.aboveCeiling = byZoneHeight ? GS::UniString() : Utf8Text(type["aboveCeiling"]["type"]);
    v.wallBottom = Utf8Text(bottom["finish"]);
    if (!byZoneHeight && ceiling["heightMm"].IsInt()) v.ceilingM = ceiling["heightMm"].GetInt() / 1000.0;
    // A height without a finish is dropped and stays 0. With a finish, 300 mm becomes 0.3 m.
    if (!v.wallBottom.IsEmpty() && bottom["heightMm"].IsInt()) v.wallBottomM = bottom["heightMm"].GetInt() / 1000.0;
    return v;
}

// The working tables of one call.
struct UpdateRun {
    // Types and progress are references to the caller's objects, so a run must not outlive the
    // call that made it.
    const rapidjson::Value& types;
    const FinishUpdateProgress& progress;
    ZoneFinishContext context;
    GS::HashTable<GS::UniString, GS::Array<API_Guid>> zonesByTypeName;
    ParamDictByElement plannedWrites;
    // The planned values plus the zone's type name as it was read, so the check after writing also
    // notices a changed name.
    ParamDictByElement verifyValues;
    // Holds only the zones whose automatic material flag really has to change; they are written in
    // a pass of their own first.
    ParamDictByElement autoMaterialWrites;
    GS::Array<ZoneUpdate> records;
    // Zones left out of the scan's groups, counted for the reply because they get no record.
    UInt32 unread = 0;
    UInt32 ambiguous = 0;
};

// Names must be unique because zones are matched by name: two types of one name would both plan
// the same zones. The comparison is by exact bytes, so names differing only in case are distinct.
bool HasRepeats(const rapidjson::Value& types)
{
    GS::HashSet<std::string> ids;
    GS::HashSet<std::string> names;
    for (const rapidjson::Value& type : types.GetArray()) {
        const std::string id(type["id"].GetString(), type["id"].GetStringLength());
        const std::string name(type["name"].GetString(), type["name"].GetStringLength());
        if (ids.Contains(id) || names.Contains(name)) return true;
        ids.Add(id);
        names.Add(name);
    }
    return false;
}

void Scan(UpdateRun& run)
{
    const UInt32 total = run.context.zoneGuids.GetSize();
    Report(run.progress, "scan", 0, total);
    UInt32 done = 0;
    for (const API_Guid& zone : run.context.zoneGuids) {
        const ParamDict* values = run.context.zoneValues.GetPtr(zone);
        bool ambiguous = false;
        const ParamValue* type = values != nullptr ? FindZoneFinishTypeParam(run.context, *values, ambiguous) : nullptr;
        // Ambiguity comes first because the finder returns null for it as well. A zone whose type
        // is an empty text is neither counted nor grouped, having no type to update.
        if (ambiguous)
            ++run.ambiguous;
        else if (type == nullptr || type->val.type != API_PropertyStringValueType)
            ++run.unread;
        else if (!type->val.uniStringValue.IsEmpty())
            run.zonesByTypeName[type->val.uniStringValue].Push(zone);
        Report(run.progress, "scan", ++done, total);
    }
}

// Sets an outcome only for "locked" and "unchanged". On the other early returns the record keeps
// its initial outcome, which BuildReply counts as failed.
void PrepareZone(UpdateRun& run, const rapidjson::Value& type, ZoneUpdate& record)
{
    const API_Guid& zone = record.zoneGuid;
    if (!IsEditableFinishZone(zone)) {
        record.outcome = "locked";
        return;
    }
    const ParamDict& values = run.context.zoneValues.Get(zone);
    bool ambiguous = false;
    const ParamValue* typeValue = FindZoneFinishTypeParam(run.context, values, ambiguous);
    if (typeValue == nullptr) return;
    ParamDict plan;
    // Whether the type name came from GDL decides the side on which all fields are planned, the
    // same rule as in the inventory.
    if (!PlanZoneFinishWrites(run.context, values, typeValue->fromGDLparam, type, plan, record.stopField)) {
        record.outcomeCode = APIERR_BADPARS;
        return;
    }
    GS::UniString differing;
    // If the zone already holds all the planned values it is left out of the write, so repeating
    // an update changes nothing and adds no undo step.
    if (CompareFinishValues(plan, values, differing)) {
        record.outcome = "unchanged";
        return;
    }
    run.plannedWrites.Put(zone, plan);
    const ParamValue* planned = plan.GetPtr(AutoMaterialKey);
    const ParamValue* current = values.GetPtr(AutoMaterialKey);
    if (planned != nullptr && current != nullptr && !IsSameFinishValue(*planned, *current)) {
        ParamDict single;
        single.Put(AutoMaterialKey, *planned);
        run.autoMaterialWrites.Put(zone, single);
    }
    // The type name joins the plan only after the writes were stored: it is there to be verified,
    // not written.
    plan.Put(typeValue->rawName, *typeValue);
    run.verifyValues.Put(zone, std::move(plan));
    record.stopField.Clear();
    record.hasPlan = true;
}

void Prepare(UpdateRun& run)
{
    // Counted in advance so that progress has a fixed total. Types that no zone carries add
    // nothing.
    UInt32 total = 0;
    for (const rapidjson::Value& type : run.types.GetArray())
        if (const auto* zones = run.zonesByTypeName.GetPtr(Utf8Text(type["name"]))) total += zones->GetSize();
    Report(run.progress, "prepare", 0, total);
    for (rapidjson::SizeType i = 0; i < run.types.Size(); ++i) {
        const rapidjson::Value& type = run.types[i];
        const auto* zones = run.zonesByTypeName.GetPtr(Utf8Text(type["name"]));
        if (zones == nullptr) continue;
        for (const API_Guid& zone : *zones) {
            ZoneUpdate record;
            record.zoneGuid = zone;
            record.typeIndex = static_cast<Int32>(i);
            try {
                PrepareZone(run, type, record);
            } catch (...) {
                // The exception may have come after some of the tables were filled. The zone is
                // taken out of all three, or it would be written although its record has no plan.
                run.plannedWrites.Delete(zone);
                run.verifyValues.Delete(zone);
                run.autoMaterialWrites.Delete(zone);
                record.hasPlan = false;
                record.stopField = "exception";
                record.outcomeCode = APIERR_GENERAL;
            }
            run.records.Push(record);
            Report(run.progress, "prepare", run.records.GetSize(), total);
        }
    }
}

void Finalize(UpdateRun& run, GSErrCode commandCode)
{
    const UInt32 total = run.plannedWrites.GetSize();
    Report(run.progress, "finalize", 0, total);
    UInt32 done = 0;
    for (ZoneUpdate& record : run.records) {
        if (!record.hasPlan) continue;
        // A failed command fails all planned zones, including those whose own values were fine. A
        // stopField already set by WriteZoneFinishes is kept because it points at the zone that
        // caused it; the others get "transaction".
        if (commandCode != NoError) {
            record.outcomeCode = commandCode;
            if (record.stopField.IsEmpty()) record.stopField = "transaction";
        } else {
            try {
                GS::UniString key;
                // Read once more after the command has ended: the check inside the command only
                // saw the values while it was still open.
                if (VerifyZoneFinishWrites(record.zoneGuid, run.verifyValues.Get(record.zoneGuid), key)) {
                    record.outcome = "updated";
                    record.stopField.Clear();
                } else {
                    record.outcomeCode = APIERR_GENERAL;
                    record.stopField = key;
                }
            } catch (...) {
                record.stopField = "verify";
                record.outcomeCode = APIERR_GENERAL;
            }
        }
        Report(run.progress, "finalize", ++done, total);
    }
}

// The zone as the user knows it: its number and name ("number" and "name", empty when unread).
GS::UniString ZoneLabelMembers(const API_Guid& zone)
{
    GS::UniString number;
    GS::UniString name;
    // The label is only for display, so a zone that cannot be fetched gets empty texts and its
    // outcome is not touched.
    try {
        API_Element element;
        element.header.guid = zone;
        if (ACAPI_Element_Get(&element) == NoError && element.header.type.typeID == API_ZoneID) {
            number = element.zone.roomNoStr;
            name = element.zone.roomName;
        }
    } catch (...) {
        number.Clear();
        name.Clear();
    }
    return ",\"number\":" + JsonEscapeFinish(number) + ",\"name\":" + JsonEscapeFinish(name);
}

// Goes through all the records once per type and picks those with its index, so a type without
// zones still gets an entry with zero counts. The matched count is the sum of the four others: 3
// updated and 1 locked give 4.
GS::UniString BuildReply(const UpdateRun& run)
{
    GS::UniString reply = "{\"success\":true,\"results\":[";
    for (rapidjson::SizeType i = 0; i < run.types.Size(); ++i) {
        UInt32 updated = 0, unchanged = 0, locked = 0, failed = 0;
        GS::UniString zones;
        for (const ZoneUpdate& record : run.records) {
            if (record.typeIndex != static_cast<Int32>(i)) continue;
            if (record.outcome == "updated")
                ++updated;
            else if (record.outcome == "unchanged")
                ++unchanged;
            else if (record.outcome == "locked")
                ++locked;
            else
                ++failed;
            if (!zones.IsEmpty()) zones += ",";
            zones += "{\"id\":" + JsonEscapeFinish(APIGuid2GSGuid(record.zoneGuid).ToUniString()) +
                     ",\"status\":" + JsonEscapeFinish(record.outcome) + ",\"field\":" +
                     JsonEscapeFinish(record.stopField) +
                     GS::UniString::Printf(",\"errorCode\":%d", static_cast<int>(record.outcomeCode)) +
                     ZoneLabelMembers(record.zoneGuid) + "}";
        }
        if (i > 0) reply += ",";
        reply += "{\"id\":" + JsonEscapeFinish(Utf8Text(run.types[i]["id"]));
        reply += GS::UniString::Printf(
            ",\"matched\":%u,\"updated\":%u,\"unchanged\":%u,\"locked\":%u,\"failed\":%u,\"zones\":[",
            updated + unchanged + locked + failed, updated, unchanged, locked, failed);
        reply += zones + "]}";
    }
    reply += GS::UniString::Printf("],\"unread\":%u,\"ambiguous\":%u}", run.unread, run.ambiguous);
    return reply;
}

}  // namespace

GS::UniString UpdateFinishZoneTypes(const rapidjson::Value& types, const FinishUpdateProgress& progress)
{
    // All request checks come before the project is read, so one unusable or repeated type refuses
    // the whole call with nothing changed.
    if (!types.IsArray() || types.Size() > MaxTypes) return MakeFinishErrorJson("types", APIERR_BADPARS);
    for (const rapidjson::Value& type : types.GetArray())
        if (!IsUsableFinishType(type)) return MakeFinishErrorJson("type", APIERR_BADPARS);
    if (HasRepeats(types)) return MakeFinishErrorJson("type", APIERR_BADPARS);

    // The initialisers follow the order in which UpdateRun declares its members, so a member added
    // in the middle needs its place here too.
    UpdateRun run{types, progress, {}, {}, {}, {}, {}, {}, 0, 0};
    Report(progress, "read", 0, 1);
    const GSErrCode readErr = ReadZoneFinishParameters(run.context);
    if (readErr != NoError) return MakeFinishErrorJson("zoneParameters", readErr);
    Report(progress, "read", 1, 1);
    Scan(run);
    Prepare(run);
    // With nothing to write, no undoable command is opened.
    if (!run.plannedWrites.IsEmpty()) {
        GSErrCode commandCode = NoError;
        try {
            // The first type gives the command its name. Indexing it is valid because a planned
            // write can only come from a type in the array.
            commandCode = ACAPI_CallUndoableCommand(Utf8Text(types[0]["name"]), [&]() -> GSErrCode {
                return WriteZoneFinishes(run.records, progress, run.autoMaterialWrites, run.plannedWrites,
                                         run.verifyValues);
            });
        } catch (...) {
            // An exception becomes an error code, so that Finalize still runs and the planned
            // zones get a result.
            commandCode = APIERR_GENERAL;
        }
        Finalize(run, commandCode);
    }
    return BuildReply(run);
}

// All or nothing for a zone: the first field that cannot be planned ends it, and stopField names
// that field. The caller must then discard the partly filled plan.
bool PlanZoneFinishWrites(const ZoneFinishContext& context, const ParamDict& zoneValues, bool gdlMode,
                          const rapidjson::Value& type, ParamDict& plan, GS::UniString& stopField)
{
    const TypeValues v = ReadTypeValues(type);
    struct Planned {
        const char* field;
        const GS::UniString* text;
        double number;
    };
    // The rows below keep pointers to the texts, so this empty text and v must live as long as the
    // array.
    const GS::UniString none;
    // The two enabled flags are derived from whether a type is set, which makes them pass the
    // agreement test of the inventory's consistency check.
    const Planned fields[] = {
        {"ceiling.type", &v.ceilingType, 0.0},
        {"ceiling.plinth", &v.ceilingPlinth, 0.0},
        {"floor.type", &v.floorType, 0.0},
        {"floor.plinth", &v.floorPlinth, 0.0},
        {"walls.finish", &v.walls, 0.0},
        {"columns.finish", &v.columns, 0.0},
        {"aboveCeiling.type", &v.aboveCeiling, 0.0},
        {"wallBottom.finish", &v.wallBottom, 0.0},
        {"ceiling.heightMm", &none, v.ceilingM},
        {"wallBottom.heightMm", &none, v.wallBottomM},
        {"ceiling.enabled", &none, v.ceilingType.IsEmpty() ? 0.0 : 1.0},
        {"floor.enabled", &none, v.floorType.IsEmpty() ? 0.0 : 1.0},
    };
    for (const Planned& p : fields)
        if (!PlanZoneFinishField(ZoneFinishFieldByName(p.field), *p.text, p.number, context, zoneValues, gdlMode,
                                 plan, stopField))
            return false;
    // This key in the plan shows that it was the source chosen for the height. Only then does a
    // separate flag switch the wall bottom on or off, and it has to follow the finish.
    if (gdlMode && plan.ContainsKey("{@gdl:walldownhigh}") &&
        !PlanZoneFinishField(ZoneFinishFieldByName("wallBottom.enabled"), none, v.wallBottom.IsEmpty() ? 0.0 : 1.0,
                             context, zoneValues, gdlMode, plan, stopField))
        return false;
    return PlanAutoMaterials(zoneValues, plan, stopField);
}

bool PlanZoneFinishField(const ZoneFinishField& field, const GS::UniString& text, double number,
                         const ZoneFinishContext& context, const ParamDict& zoneValues, bool gdlMode, ParamDict& plan,
                         GS::UniString& stopField)
{
    stopField = field.name;
    bool ambiguous = false;
    const ParamValue* source =
        FindZoneFinishSource(context, zoneValues, gdlMode, field.marker, field.gdlCandidates, ambiguous);
    // A field without a source stops the plan even if its new value is empty. When two marked
    // properties compete, the marker is put into stopField to show which one is shared.
    if (source == nullptr) {
        if (ambiguous) stopField = "ambiguous:" + field.marker;
        return false;
    }
    if (source->isArray) return false;
    if (!gdlMode && (!DefinitionOf(*source).canValueBeEditable || !IsSingleValuedFinishSource(*source))) return false;
    ParamValue planned = FreshCopy(*source);
    if (!FillPlannedValue(field.kind, text, number, gdlMode, planned)) return false;
    // Two fields sharing one source must agree.
    const ParamValue* already = plan.GetPtr(planned.rawName);
    // One property can carry the markers of two fields. If both plan the same text the second
    // write is harmless; if one plans "A" and the other "B", the zone is refused instead of
    // letting the later field win.
    if (already != nullptr && !IsSameFinishValue(*already, planned)) return false;
    plan.Put(planned.rawName, planned);
    return true;
}

void ResetParamValueData(ParamValueData& data) { data = ParamValueData(); }

// The arguments are not interchangeable: only the second must be valid. Types must match exactly,
// so integer 1 and real 1.0 differ. Reals may differ by 0.000001, which for a height in metres is
// a thousandth of a millimetre.
bool IsSameFinishValue(const ParamValue& planned, const ParamValue& read)
{
    if (!read.isValid || read.val.type != planned.val.type) return false;
    switch (planned.val.type) {
        case API_PropertyIntegerValueType: return read.val.intValue == planned.val.intValue;
        case API_PropertyRealValueType: {
            const double number = FinishNumberOf(read);
            return std::isfinite(number) && std::fabs(number - planned.val.doubleValue) <= Tolerance;
        }
        case API_PropertyStringValueType: return read.val.uniStringValue == planned.val.uniStringValue;
        case API_PropertyBooleanValueType: return read.val.boolValue == planned.val.boolValue;
        default: return false;
    }
}

// Looks only at keys in the plan, so other values of the zone do not matter and an empty plan
// counts as equal. The key is set only on a mismatch and names the first one met.
bool CompareFinishValues(const ParamDict& plan, const ParamDict& zoneValues, GS::UniString& key)
{
    for (const auto& entry : plan) {
        const ParamValue* read = zoneValues.GetPtr(entry.key);
        if (read == nullptr || !IsSameFinishValue(entry.value, *read)) {
            key = entry.key;
            return false;
        }
    }
    return true;
}

bool VerifyZoneFinishWrites(const API_Guid& zoneGuid, const ParamDict& expected, GS::UniString& key)
{
    ParamDict request = expected;
    // The expected values are wiped from the request before reading. Otherwise an entry the host
    // did not fill would still hold what was planned and pass the comparison.
    for (auto& entry : request) {
        entry.value.isValid = false;
        ResetParamValueData(entry.value.val);
        entry.value.type = 0;
        entry.value.property.reset();
    }
    ParamDictByElement reading;
    reading.Put(zoneGuid, std::move(request));
    ParamHelpers::ElementsRead(reading);
    ParamDict* read = reading.GetPtr(zoneGuid);
    // With no entry for the zone there is no single key to blame, so the key is left empty.
    if (read == nullptr) {
        key.Clear();
        return false;
    }
    NameUntypedGdlMaterials(*read);
    return CompareFinishValues(expected, *read, key);
}

GSErrCode WriteZoneFinishes(GS::Array<ZoneUpdate>& records, const FinishUpdateProgress& progress,
                            const ParamDictByElement& autoMaterialWrites, const ParamDictByElement& plannedWrites,
                            const ParamDictByElement& verifyValues)
{
    // Editability is tested again for all planned zones before anything is written, because it may
    // have changed since the planning. One zone that is no longer editable stops the whole
    // command.
    for (ZoneUpdate& record : records) {
        if (!record.hasPlan || IsEditableFinishZone(record.zoneGuid)) continue;
        record.stopField = "unavailable";
        return APIERR_GENERAL;
    }
    Report(progress, "write", 0, 1);
    if (!autoMaterialWrites.IsEmpty()) {
        // The write gets a copy, so the table used for the comparison below keeps the planned
        // values.
        ParamDictByElement first = autoMaterialWrites;
        ParamHelpers::ElementsWrite(first);
        for (ZoneUpdate& record : records) {
            const ParamDict* value = autoMaterialWrites.GetPtr(record.zoneGuid);
            if (value == nullptr) continue;
            GS::UniString key;
            // The flag must be confirmed before the finishes are written: if it did not take, the
            // command ends here with the finishes untouched.
            if (VerifyZoneFinishWrites(record.zoneGuid, *value, key)) continue;
            record.stopField = key;
            return APIERR_GENERAL;
        }
    }
    // The full plans go out in one call. They still contain the automatic material flag, so it is
    // written again with the finishes.
    ParamDictByElement queue = plannedWrites;
    ParamHelpers::ElementsWrite(queue);
    Report(progress, "write", 1, 1);
    const UInt32 total = plannedWrites.GetSize();
    Report(progress, "verify", 0, total);
    GSErrCode result = NoError;
    UInt32 done = 0;
    for (ZoneUpdate& record : records) {
        if (!record.hasPlan) continue;
        GS::UniString key;
        // Does not stop at the first mismatch, so each zone that differs gets its own stopField. A
        // single one is enough to make the command return an error.
        if (!VerifyZoneFinishWrites(record.zoneGuid, verifyValues.Get(record.zoneGuid), key)) {
            record.stopField = key;
            result = APIERR_GENERAL;
        }
        Report(progress, "verify", ++done, total);
    }
    return result;
}
