/*
 * Ties the fields of a zone's finish type to GDL parameters or marked custom properties, reads
 * them for the project's zones and turns them into the JSON inventory.
 * BuildFinishZoneInventoryReply fills one ZoneFinishContext, then passes its zones to
 * InventoryItem, which calls BuildZoneFinishPreset when the type name is ready. Where the type
 * name was found, in a GDL parameter or in a property, sets gdlMode, and the zone's other fields
 * are then looked up on that side alone. Pointers returned by the finders point into the context's
 * tables, so the context must outlive them and stay unchanged while they are in use.
 */
#include "palette/ZoneFinishFields.hpp"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "API/Attributes.hpp"
#include "API/ElementFilter.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "ElementsReadWrite.hpp"
#include "GS/Guid.hpp"
#include "ParamConvertHost.hpp"
#include "ParamDict.hpp"
#include "PropertyCache.hpp"
#include "palette/FinishJson.hpp"
#include "palette/FinishProfileFile.hpp"
#include "roombook/collect/ReadParamMap.hpp"

namespace {

// The largest Int32, held as a double so that the range can be tested before a cast; casting a
// double outside the Int32 range is undefined behaviour.
constexpr double MaxIndex = 2147483647.0;
constexpr double WholeTolerance = 1e-6;
// This parameter name and the marker below are repeated in the first row of the field table. The
// type finder uses these constants and not the table, so the two places must be changed together.
const char* const TypeParam = "{@gdl:tip_otd}";
const char* const TypeMarker = "quill_mark_fin_type";

// Lets the table rows list their candidates as plain literals. The given order is kept, and it is
// the order of preference in the lookup.
std::vector<GS::UniString> Keys(std::initializer_list<const char*> keys)
{
    std::vector<GS::UniString> out;
    for (const char* key : keys) out.emplace_back(key);
    return out;
}

bool IsText(const ParamValue& value) { return value.val.type == API_PropertyStringValueType; }

// A key that is absent and an entry that was requested but not read both come back as null, so
// callers need a single check.
const ParamValue* ValidValue(const ParamDict& values, const GS::UniString& key)
{
    const ParamValue* value = values.GetPtr(key);
    return value != nullptr && value->isValid ? value : nullptr;
}

// Walks the definitions, since the marker stands in a definition's description, and looks up this
// zone's value under the same key. Only definitions with a valid value here compete: two
// definitions with one marker are no conflict while the zone has a value for just one of them. A
// second valid value gives null with ambiguous set, so the iteration order of the table never
// picks the winner.
const ParamValue* FindMarkedValue(const ZoneFinishContext& context, const ParamDict& zoneValues,
                                  const GS::UniString& marker, bool& ambiguous)
{
    ambiguous = false;
    if (marker.IsEmpty()) return nullptr;
    const ParamValue* found = nullptr;
    for (const auto& entry : context.finishDefinitions) {
        if (!HasFinishMarker(DefinitionOf(entry.value).description, marker)) continue;
        const ParamValue* value = ValidValue(zoneValues, entry.key);
        if (value == nullptr) continue;
        if (found != nullptr) {
            ambiguous = true;
            return nullptr;
        }
        found = value;
    }
    return found;
}

// Counts across the project, whether or not a given zone has a value, which makes it stricter than
// the ambiguity test in FindMarkedValue. An empty marker counts 0, because HasFinishMarker refuses
// it.
UInt32 CountMarkedDefinitions(const ZoneFinishContext& context, const GS::UniString& marker)
{
    UInt32 count = 0;
    for (const auto& entry : context.finishDefinitions)
        if (HasFinishMarker(DefinitionOf(entry.value).description, marker)) ++count;
    return count;
}

// The source holds metres and the result is whole millimetres: real 2.7 gives 2700, integer 3
// gives 3000, and 0 is accepted. Negative, non-finite and fractional millimetre values are
// refused, and mm is written only on success.
bool ReadLengthMm(const ParamValue& value, Int32& mm)
{
    const ParamValueType type = value.val.type;
    double metres = 0.0;
    if (type == API_PropertyIntegerValueType)
        metres = value.val.intValue;
    else if (type == API_PropertyRealValueType)
        metres = FinishNumberOf(value);
    else
        return false;
    if (!std::isfinite(metres) || metres < 0.0) return false;
    const double millimetres = metres * 1000.0;
    // Tested again after the multiplication, because a finite number of metres can still overflow
    // to infinity or pass the Int32 limit: 3000000 m would be 3000000000 mm.
    if (!std::isfinite(millimetres) || millimetres > MaxIndex) return false;
    const double whole = std::round(millimetres);
    if (std::fabs(millimetres - whole) > WholeTolerance) return false;
    mm = static_cast<Int32>(whole);
    return true;
}

// A flag must be exactly 0 or 1, with no tolerance: 2 or 0.5 is refused instead of being read as
// true.
bool ReadFlag(const ParamValue& value, Int32& flag)
{
    double number = 0.0;
    switch (value.val.type) {
        case API_PropertyIntegerValueType: number = value.val.intValue; break;
        case API_PropertyRealValueType: number = FinishNumberOf(value); break;
        case API_PropertyBooleanValueType: number = value.val.boolValue ? 1.0 : 0.0; break;
        default: return false;
    }
    if (!std::isfinite(number) || (number != 0.0 && number != 1.0)) return false;
    flag = number == 1.0 ? 1 : 0;
    return true;
}

// The null here is the bare JSON literal without quotes, so an empty text becomes a JSON null and
// not an empty string.
GS::UniString JsonTextOrNull(const GS::UniString& text) { return text.IsEmpty() ? "null" : JsonEscapeFinish(text); }

// A height of 0 means that no height is set, hence null.
GS::UniString JsonMmOrNull(Int32 mm) { return mm == 0 ? GS::UniString("null") : GS::UniString::Printf("%d", mm); }

GS::UniString GuidText(const API_Guid& guid) { return APIGuid2GSGuid(guid).ToUniString(); }

// The values a preset is made of, as read.
struct PresetValues {
    // Material fields hold names by now, not indices. An empty text means unset.
    GS::UniString ceilingType, ceilingPlinth, floorType, floorPlinth;
    GS::UniString walls, columns, aboveCeiling, wallBottom;
    // Heights are whole millimetres with 0 for none; the flags are 0 or 1.
    Int32 ceilingMm = 0, wallBottomMm = 0, ceilingEnabled = 0, floorEnabled = 0;
};

// Reads the fields from ceiling.type to floor.enabled; false with status, field and index set.
class PresetReader {
public:
    // Only references to the context and the zone's values are kept, so both must outlive the
    // reader.
    PresetReader(const ZoneFinishContext& context, const ParamDict& zoneValues, bool gdlMode)
        : context_(context), zoneValues_(zoneValues), gdlMode_(gdlMode)
    {
    }

    // When the source exists but is no text, status stays "unsupported", as the underlying read
    // left it.
    bool Text(const char* name, GS::UniString& out)
    {
        const ParamValue* value = Read(name);
        if (value == nullptr || !IsText(*value)) return false;
        out = value->val.uniStringValue;
        return true;
    }

    // A source that was found but gives no name turns the status back from "unsupported" to
    // "unread". If the value was a positive index, it is kept for the reply: a source holding 57
    // with no such material ends as "unread" with presetIndex 57.
    bool Material(const char* name, GS::UniString& out)
    {
        const ParamValue* value = Read(name);
        if (value == nullptr) return false;
        if (ParamValueToMaterialName(*value, out)) return true;
        status = "unread";
        Int32 number = 0;
        if (ParamValueToPositiveIndex(*value, number)) index = number;
        return false;
    }

    bool Length(const char* name, Int32& mm)
    {
        const ParamValue* value = Read(name);
        return value != nullptr && ReadLengthMm(*value, mm);
    }

    bool Flag(const char* name, Int32& flag)
    {
        const ParamValue* value = Read(name);
        return value != nullptr && ReadFlag(*value, flag);
    }

    // These three describe the failure and mean something only after a method returned false: a
    // successful read also leaves status at "unsupported".
    GS::UniString status = "unread";
    GS::UniString field;
    Int32 index = 0;

private:
    // Each read overwrites field and status, so the caller must stop at the first failure for them
    // to go on naming the field that failed.
    const ParamValue* Read(const char* name)
    {
        return ReadZoneFinishField(ZoneFinishFieldByName(name), context_, zoneValues_, gdlMode_, field, status);
    }

    const ZoneFinishContext& context_;
    const ParamDict& zoneValues_;
    bool gdlMode_;
};

// The chain of && stops at the first failure, which leaves the reader's field and status on that
// field. Reordering the calls changes which field is reported when several are bad. The wall
// bottom's flag is not read here, as it matters only for one height source.
bool ReadPresetFields(PresetReader& reader, PresetValues& v)
{
    return reader.Text("ceiling.type", v.ceilingType) && reader.Text("ceiling.plinth", v.ceilingPlinth) &&
           reader.Text("floor.type", v.floorType) && reader.Text("floor.plinth", v.floorPlinth) &&
           reader.Material("walls.finish", v.walls) && reader.Material("columns.finish", v.columns) &&
           reader.Material("aboveCeiling.type", v.aboveCeiling) &&
           reader.Material("wallBottom.finish", v.wallBottom) && reader.Length("ceiling.heightMm", v.ceilingMm) &&
           reader.Length("wallBottom.heightMm", v.wallBottomMm) &&
           reader.Flag("ceiling.enabled", v.ceilingEnabled) && reader.Flag("floor.enabled", v.floorEnabled);
}

GS::UniString Unsupported(const char* field) { return MakePresetStatusJson("unsupported", field, 0); }

// The first failed consistency rule's field; empty when the values agree. May empty the wall
// bottom's finish.
GS::UniString CheckPresetConsistency(const ZoneFinishContext& context, const ParamDict& zoneValues, bool gdlMode,
                                     PresetValues& v, PresetReader& reader, bool& readFailed)
{
    // A returned field name has two meanings, and this flag tells them apart: true means that the
    // field could not be read and the reader's status applies; false means that a rule was broken.
    readFailed = false;
    // Flag and type must agree in both directions: a set flag with no type fails, and so does a
    // type with the flag off. The floor follows the same rule.
    if ((v.ceilingEnabled != 0) != !v.ceilingType.IsEmpty()) return "ceiling.enabled";
    if ((v.floorEnabled != 0) != !v.floorType.IsEmpty()) return "floor.enabled";
    // A ceiling needs 100 mm or more, or height 0 with no finish above it.
    if (!v.ceilingType.IsEmpty() && v.ceilingMm < 100 && (v.ceilingMm != 0 || !v.aboveCeiling.IsEmpty()))
        return "ceiling.heightMm";
    // A finish with height 0 is dropped, not refused, and this has to happen before the next test.
    // With 0 mm and a finish the wall bottom becomes unset; with 300 mm and no finish the height
    // is reported.
    if (v.wallBottomMm == 0) v.wallBottom.Clear();
    if (v.wallBottom.IsEmpty() && v.wallBottomMm != 0) return "wallBottom.heightMm";
    // The wall bottom's flag has no marker, so it can only be read from GDL, and it has nothing to
    // say about a wall bottom of height 0.
    if (!gdlMode || v.wallBottomMm == 0) return GS::UniString();
    const ZoneFinishField& height = ZoneFinishFieldByName("wallBottom.heightMm");
    bool ambiguous = false;
    const ParamValue* source = FindZoneFinishSource(context, zoneValues, true, height.marker, height.gdlCandidates,
                                                    ambiguous);
    // The flag counts only when the height came from the last candidate. A valid earlier candidate
    // is found first and ends the check here.
    if (source == nullptr || source->rawName != "{@gdl:walldownhigh}") return GS::UniString();
    Int32 enabled = 0;
    if (!reader.Flag("wallBottom.enabled", enabled)) {
        readFailed = true;
        return "wallBottom.enabled";
    }
    // The height is not 0 at this point, so the rules above already ensure a finish; in effect the
    // flag has to be 1.
    if ((enabled != 0) != !v.wallBottom.IsEmpty()) return "wallBottom.enabled";
    return GS::UniString();
}

GS::UniString PresetText(const API_Guid& zoneGuid, const GS::UniString& name, const PresetValues& v)
{
    // Height 0 with nothing above the ceiling is shown as a ceiling at zone height. A height of
    // 2700, or any finish above, makes it false.
    const bool byZoneHeight = v.ceilingMm == 0 && v.aboveCeiling.IsEmpty();
    // The id is built from the zone's GUID, so two zones with equal finishes still give presets
    // with different ids.
    GS::UniString text = "{\"id\":" + JsonEscapeFinish("project:" + GuidText(zoneGuid));
    text += ",\"name\":" + JsonTextOrNull(name);
    text += ",\"ceiling\":{\"type\":" + JsonTextOrNull(v.ceilingType) + ",\"plinth\":" +
            JsonTextOrNull(v.ceilingPlinth) + ",\"heightMm\":" + JsonMmOrNull(v.ceilingMm) +
            ",\"byZoneHeight\":" + (byZoneHeight ? "true" : "false") + "}";
    text += ",\"aboveCeiling\":{\"type\":" + JsonTextOrNull(v.aboveCeiling) + "}";
    text += ",\"floor\":{\"type\":" + JsonTextOrNull(v.floorType) + ",\"plinth\":" + JsonTextOrNull(v.floorPlinth) +
            "}";
    text += ",\"walls\":{\"finish\":" + JsonTextOrNull(v.walls) + "}";
    // The columns have a source of their own, so their finish is written out even when it equals
    // that of the walls.
    text += ",\"columns\":{\"sameAsWalls\":false,\"finish\":" + JsonTextOrNull(v.columns) + "}";
    text += ",\"wallBottom\":{\"finish\":" + JsonTextOrNull(v.wallBottom) + ",\"heightMm\":" +
            JsonMmOrNull(v.wallBottomMm) + "}}";
    return text;
}

GS::UniString InventoryItem(const ZoneFinishContext& context, const API_Guid& zoneGuid)
{
    // Gives the reference below something to bind to when the context has no values for the zone,
    // which then goes through the same steps and ends as "unread".
    static const ParamDict noValues;
    const ParamDict* found = context.zoneValues.GetPtr(zoneGuid);
    const ParamDict& values = found != nullptr ? *found : noValues;
    bool ambiguous = false;
    const ParamValue* type = FindZoneFinishTypeParam(context, values, ambiguous);
    const bool isText = type != nullptr && IsText(*type);
    const char* status = "ready";
    // Ambiguity is tested first, because the finder also returns null in that case and the zone
    // would otherwise be reported as "unread".
    if (ambiguous)
        status = "ambiguous";
    else if (!isText)
        status = "unread";
    else if (type->val.uniStringValue.IsEmpty())
        status = "empty";
    const char* source = type == nullptr ? "none" : (type->fromGDLparam ? "gdl" : "property");

    GS::UniString item = "{\"id\":" + JsonEscapeFinish(GuidText(zoneGuid));
    item += ",\"type\":" + JsonEscapeFinish(isText ? type->val.uniStringValue : GS::UniString());
    item += ",\"status\":" + JsonEscapeFinish(status);
    item += ",\"source\":" + JsonEscapeFinish(source);
    item += ",\"rawName\":" + JsonEscapeFinish(type != nullptr ? type->rawName : GS::UniString());
    item += ",\"editable\":";
    item += IsEditableFinishZone(zoneGuid) ? "true" : "false";
    // Only "ready" ensures that type is not null and holds a non-empty text, which makes the
    // dereference valid. Both branches add text that begins with a comma and contains the preset
    // members.
    if (std::strcmp(status, "ready") == 0)
        item += BuildZoneFinishPreset(context, values, zoneGuid, *type);
    else
        item += ",\"presetStatus\":\"unread\",\"presetField\":\"name\",\"preset\":null";
    item += "}";
    return item;
}

}  // namespace

const std::vector<ZoneFinishField>& ZoneFinishFieldTable()
{
    using K = ZoneFinishKind;
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid. A row with an empty marker can be found in GDL mode only, since the property lookup
    // returns nothing for an empty marker.
    static const std::vector<ZoneFinishField> table = {
        {"name", K::Text, Keys({"{@gdl:tip_otd}"}), "quill_mark_fin_type"},
        {"ceiling.type", K::Text, Keys({"{@gdl:tip_pot}"}), "quill_mark_fin_type_ceil"},
        {"ceiling.plinth", K::Text, Keys({"{@gdl:tip_plint_pot}"}), "quill_mark_fin_type_ceil_cornice"},
        {"floor.type", K::Text, Keys({"{@gdl:tip_pol}"}), "quill_mark_fin_type_floor"},
        {"floor.plinth", K::Text, Keys({"{@gdl:tip_plint_pol}"}), "quill_mark_fin_type_floor_skirting"},
        {"walls.finish", K::Material, Keys({"{@gdl:stwallmat}", "{@gdl:votw}"}), "quill_mark_fin_main_material"},
        {"columns.finish", K::Material, Keys({"{@gdl:stcolumnmat}", "{@gdl:votc}"}),
         "quill_mark_fin_column_material"},
        {"aboveCeiling.type", K::Material, Keys({"{@gdl:votw2}"}), "quill_mark_fin_up_material"},
        {"wallBottom.finish", K::Material, Keys({"{@gdl:stwalldownmat}", "{@gdl:votp}"}),
         "quill_mark_fin_down_material"},
        {"ceiling.heightMm", K::Length, Keys({"{@gdl:hroom_pot}"}), "quill_mark_fin_main_height"},
        {"wallBottom.heightMm", K::Length, Keys({"{@gdl:hpan}", "{@gdl:z17}", "{@gdl:walldownhigh}"}),
         "quill_mark_fin_down_height"},
        {"ceiling.enabled", K::Flag, Keys({"{@gdl:ispot}"}), "quill_mark_fin_has_ceil"},
        {"floor.enabled", K::Flag, Keys({"{@gdl:ispol}"}), "quill_mark_fin_has_floor"},
        {"wallBottom.enabled", K::Flag, Keys({"{@gdl:busewalldown}"}), ""},
        {"autoMaterials", K::Flag, Keys({"{@gdl:auto_mat}"}), ""},
    };
    return table;
}

// The names are literals in the code, so a name that is not in the table is a programming mistake
// and throws instead of returning some default row.
const ZoneFinishField& ZoneFinishFieldByName(const char* name)
{
    for (const ZoneFinishField& field : ZoneFinishFieldTable())
        if (std::strcmp(field.name, name) == 0) return field;
    throw std::logic_error(std::string("no zone finish field ") + name);
}

double FinishNumberOf(const ParamValue& value)
{
    return value.val.hasRawDouble ? value.val.rawDoubleValue : value.val.doubleValue;
}

bool IsSingleValuedFinishSource(const ParamValue& value)
{
    const API_PropertyCollectionType type = DefinitionOf(value).collectionType;
    return type == API_PropertySingleCollectionType || type == API_PropertySingleChoiceEnumerationCollectionType;
}

bool IsEditableFinishZone(const API_Guid& zone)
{
    // Editable and visible: the set the finishing run uses for zones.
    return ACAPI_Element_Filter(zone, static_cast<API_ElemFilterFlags>(0x613));
}

// Some markers are the beginning of others. For the marker "quill_mark_fin_type", the description
// "quill_mark_fin_type_ceil" contains it but also contains it with "_" after it, so it does not
// match. A description carrying both markers therefore matches only the longer one.
bool HasFinishMarker(const GS::UniString& description, const GS::UniString& marker)
{
    return !marker.IsEmpty() && description.Contains(marker) && !description.Contains(marker + "_");
}

// Must run after the element read. VerifyZoneFinishWrites repeats it on its own reading, so that
// planned and re-read materials are compared in the same form.
void NameUntypedGdlMaterials(ParamDict& values)
{
    for (auto& entry : values) {
        ParamValue& value = entry.value;
        if (!value.isValid || !value.fromGDLparam || value.val.type != 0 || value.val.intValue != 0) continue;
        // The type is held twice, in the value and in its data, and both are set so that they do
        // not disagree.
        value.val.type = value.type = API_PropertyStringValueType;
        value.val.uniStringValue.Clear();
    }
}

// Works in three stages: collect the marked definitions, list the zones, then read all zones in
// one call. After an error the context may be partly filled and must not be used.
GSErrCode ReadZoneFinishParameters(ZoneFinishContext& context)
{
    GS::Array<API_PropertyGroup> groups;
    GSErrCode err = ACAPI_Property_GetPropertyGroups(groups);
    if (err != NoError) return err;
    const ValueContext valueContext = GetPropertyValueContext();
    for (const API_PropertyGroup& group : groups) {
        if (group.groupType != API_PropertyCustomGroupType) continue;
        GS::Array<API_PropertyDefinition> definitions;
        err = ACAPI_Property_GetPropertyDefinitions(group.guid, definitions);
        if (err != NoError) return err;
        for (const API_PropertyDefinition& definition : definitions) {
            if (definition.definitionType != API_PropertyCustomDefinitionType) continue;
            // All markers in the field table begin with this prefix. A new marker without it would
            // never be found, because its definition would not be collected here.
            if (!definition.description.Contains("quill_mark_fin_")) continue;
            ParamValue value;
            // One definition that cannot be converted fails the whole read, so that a field is not
            // silently left out of the lookup.
            if (!ConvertToParamValue(valueContext, value, definition)) return APIERR_GENERAL;
            context.finishDefinitions.Put(value.rawName, value);
        }
    }
    err = ACAPI_Element_GetElemList(API_ElemType{API_ZoneID}, &context.zoneGuids);
    if (err != NoError) return err;

    // A copy, so that the GDL names added below stay out of finishDefinitions, whose entries are
    // searched by their property descriptions.
    ParamDict request = context.finishDefinitions;
    Roombook::ZoneParamMap zoneMap;
    Roombook::ReadParamMap_BuildZone(zoneMap);
    // The GDL names to request come from this shared map and not from the field table. Apart from
    // the flag added below, a candidate in the table is read only if the map lists it too.
    for (const auto& entry : zoneMap)
        for (const GS::UniString& candidate : entry.value.candidates)
            if (candidate.BeginsWith("{@gdl:")) AddEmptyParamToParamDict(valueContext, request, candidate);
    AddEmptyParamToParamDict(valueContext, request, "{@gdl:auto_mat}");
    for (const API_Guid& zone : context.zoneGuids)
        AddParamDict2ParamDictByElement(zone, request, context.zoneValues);
    ParamHelpers::ElementsRead(context.zoneValues);
    for (auto& entry : context.zoneValues) NameUntypedGdlMaterials(entry.value);
    return NoError;
}

const ParamValue* FindZoneFinishTypeParam(const ZoneFinishContext& context, const ParamDict& zoneValues,
                                          bool& ambiguous)
{
    ambiguous = false;
    // Validity alone decides: a valid but empty GDL text is returned as well, and the marked
    // property is not consulted. The origin of the returned value sets the mode for the zone's
    // other fields.
    if (const ParamValue* gdl = ValidValue(zoneValues, TypeParam)) return gdl;
    return FindMarkedValue(context, zoneValues, TypeMarker, ambiguous);
}

// The two sides are never mixed. GDL mode ignores the marker and cannot be ambiguous, because the
// order of the candidates decides; property mode ignores the candidates.
const ParamValue* FindZoneFinishSource(const ZoneFinishContext& context, const ParamDict& zoneValues, bool gdlMode,
                                       const GS::UniString& marker, const std::vector<GS::UniString>& candidates,
                                       bool& ambiguous)
{
    ambiguous = false;
    if (!gdlMode) return FindMarkedValue(context, zoneValues, marker, ambiguous);
    for (const GS::UniString& candidate : candidates)
        if (const ParamValue* value = ValidValue(zoneValues, candidate)) return value;
    return nullptr;
}

const ParamValue* ReadZoneFinishField(const ZoneFinishField& field, const ZoneFinishContext& context,
                                      const ParamDict& zoneValues, bool gdlMode, GS::UniString& currentField,
                                      GS::UniString& status)
{
    currentField = field.name;
    // Two definitions with the same marker make the field unsupported even when this zone has a
    // value for only one of them.
    if (!gdlMode && CountMarkedDefinitions(context, field.marker) > 1) {
        status = "unsupported";
        return nullptr;
    }
    bool ambiguous = false;
    const ParamValue* source =
        FindZoneFinishSource(context, zoneValues, gdlMode, field.marker, field.gdlCandidates, ambiguous);
    if (ambiguous) {
        status = "unsupported";
        return nullptr;
    }
    if (source == nullptr) {
        status = "unread";
        return nullptr;
    }
    // Stays so when the caller rejects the value.
    status = "unsupported";
    if (source->isArray) return nullptr;
    if (!gdlMode && !IsSingleValuedFinishSource(*source)) return nullptr;
    return source;
}

// Accepts three forms of one number: integer 12, real 12.0 and text "12" all give 12. The index is
// written only on success.
bool ParamValueToPositiveIndex(const ParamValue& value, Int32& index)
{
    const ParamValueData& data = value.val;
    if (data.type == API_PropertyIntegerValueType) {
        if (data.intValue <= 0) return false;
        index = data.intValue;
        return true;
    }
    if (data.type == API_PropertyRealValueType) {
        const double number = FinishNumberOf(value);
        if (!std::isfinite(number) || number <= 0.0 || number > MaxIndex) return false;
        const double whole = std::round(number);
        // The last test matters for tiny values: 0.0000005 is above 0 and within the tolerance of
        // a whole number, but rounds to 0, which is no index.
        if (std::fabs(number - whole) > WholeTolerance || whole < 1.0) return false;
        index = static_cast<Int32>(whole);
        return true;
    }
    if (data.type != API_PropertyStringValueType) return false;
    const GS::UniString& text = data.uniStringValue;
    // Ten characters are the length of 2147483647. The cap keeps the sum below exact in a double,
    // and the range test after the loop refuses ten-digit numbers that are too large.
    if (text.IsEmpty() || text.GetLength() > 10) return false;
    double number = 0.0;
    for (UIndex i = 0; i < text.GetLength(); ++i) {
        // Only plain digits count, so "-5", "1.5" or " 12" is no index, and the caller can take it
        // as a name.
        if (text[i] < u'0' || text[i] > u'9') return false;
        number = number * 10.0 + (text[i] - u'0');
    }
    if (number < 1.0 || number > MaxIndex) return false;
    index = static_cast<Int32>(number);
    return true;
}

bool ParamValueToMaterialName(const ParamValue& value, GS::UniString& name)
{
    const ParamValueData& data = value.val;
    if ((data.type == API_PropertyIntegerValueType && data.intValue == 0) ||
        (data.type == API_PropertyRealValueType && FinishNumberOf(value) == 0.0)) {
        name.Clear();
        return true;
    }
    Int32 index = 0;
    // Once the value reads as an index, the lookup decides: the text "12" with no material 12
    // fails and does not become the name "12".
    if (ParamValueToPositiveIndex(value, index)) return GetMaterialNameByIndex(index, name);
    if (data.type != API_PropertyStringValueType) return false;
    name = data.uniStringValue;
    return true;
}

// An attribute that cannot be fetched and one without a name are both refused, and name is left as
// it was.
bool GetMaterialNameByIndex(Int32 index, GS::UniString& name)
{
    API_Attribute attribute;
    attribute.header.typeID = API_MaterialID;
    attribute.header.index = index;
    if (ACAPI_Attribute_Get(&attribute) != NoError || attribute.header.name.IsEmpty()) return false;
    name = attribute.header.name;
    return true;
}

// Starts with a comma because it is appended to an open JSON object.
GS::UniString MakePresetStatusJson(const char* status, const GS::UniString& field, Int32 index)
{
    GS::UniString text = ",\"presetStatus\":" + JsonEscapeFinish(status) + ",\"presetField\":" +
                         JsonEscapeFinish(field) + ",\"preset\":null";
    if (index > 0) text += GS::UniString::Printf(",\"presetIndex\":%d", static_cast<int>(index));
    return text;
}

GS::UniString BuildZoneFinishPreset(const ZoneFinishContext& context, const ParamDict& zoneValues,
                                    const API_Guid& zoneGuid, const ParamValue& typeValue)
{
    // The copy is trimmed only to detect a blank name. The preset gets the name as stored, which
    // is also the form the zone update groups zones by.
    GS::UniString trimmed = typeValue.val.uniStringValue;
    trimmed.Trim();
    if (trimmed.IsEmpty() || typeValue.isArray || (!typeValue.fromGDLparam && !IsSingleValuedFinishSource(typeValue)))
        return Unsupported("name");
    const bool gdlMode = typeValue.fromGDLparam;
    PresetReader reader(context, zoneValues, gdlMode);
    PresetValues values;
    // The temporary made by ToUtf8 lives until the end of the return statement, so the pointer
    // from c_str stays valid during the call.
    if (!ReadPresetFields(reader, values)) return MakePresetStatusJson(reader.status.ToUtf8().c_str(), reader.field,
                                                                       reader.index);
    bool readFailed = false;
    const GS::UniString failed = CheckPresetConsistency(context, zoneValues, gdlMode, values, reader, readFailed);
    if (readFailed) return MakePresetStatusJson(reader.status.ToUtf8().c_str(), failed, reader.index);
    if (!failed.IsEmpty()) return MakePresetStatusJson("unsupported", failed, 0);

    const GS::UniString preset = PresetText(zoneGuid, typeValue.val.uniStringValue, values);
    // The finished text is parsed back and put through the check for finish types, so a preset
    // that fails it is reported under "schema" instead of being sent.
    rapidjson::Document document;
    if (!ParseFinishJsonArgument(preset, document) || !IsValidFinishType(document))
        return Unsupported("schema");
    return ",\"presetStatus\":\"ready\",\"presetField\":\"\",\"preset\":" + preset;
}

GS::UniString BuildFinishZoneInventoryReply()
{
    ZoneFinishContext context;
    const GSErrCode err = ReadZoneFinishParameters(context);
    // Only a failed reading of the project replaces the whole reply. Trouble with a single zone's
    // type or fields is told in that zone's own item.
    if (err != NoError) return MakeFinishErrorJson("zoneParameters", err);
    GS::UniString reply = "{\"success\":true,\"zones\":[";
    for (UIndex i = 0; i < context.zoneGuids.GetSize(); ++i) {
        if (i > 0) reply += ",";
        reply += InventoryItem(context, context.zoneGuids[i]);
    }
    reply += "]}";
    return reply;
}
