#pragma once
// Every zone's finish type and preset as the finishing palette shows them: the table that ties
// each field of a finish type to the zone's GDL parameters or marked properties, and the reading
// of those values that the zone update shares.
#include <vector>

#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"

// One inventory or update call's view of the project.
struct ZoneFinishContext {
    ParamDict finishDefinitions;  // custom definitions described "quill_mark_fin_…", no values, by raw key
    GS::Array<API_Guid> zoneGuids;  // every zone, in the host's order
    ParamDictByElement zoneValues;  // per zone: every finish definition and GDL candidate, read
};

enum class ZoneFinishKind { Text, Material, Length, Flag };

struct ZoneFinishField {
    const char* name;  // as replies name it in "presetField" and "field"
    ZoneFinishKind kind;
    std::vector<GS::UniString> gdlCandidates;  // best first
    GS::UniString marker;  // empty: GDL only
};

// The fields in the order they are read and written; the finish type name first.
const std::vector<ZoneFinishField>& ZoneFinishFieldTable();
// The table's field of that name; the name must be one of the table's.
const ZoneFinishField& ZoneFinishFieldByName(const char* name);

// The unrounded number when the reader kept one, else the rounded one.
double FinishNumberOf(const ParamValue& value);
// A property of a single value or a single-choice enumeration.
bool IsSingleValuedFinishSource(const ParamValue& value);
// The zone passes the host's element filter 0x613.
bool IsEditableFinishZone(const API_Guid& zone);

// The description carries marker and not marker + "_", both case-sensitive.
bool HasFinishMarker(const GS::UniString& description, const GS::UniString& marker);

// The element readers leave a GDL material of index 0 untyped, having no name for it: it becomes the
// empty name, as every other material parameter is read as its name.
void NameUntypedGdlMaterials(ParamDict& values);
// Fills the context; 0, or the host's code of the failed listing.
GSErrCode ReadZoneFinishParameters(ZoneFinishContext& context);
// The zone's finish type value: "{@gdl:tip_otd}" when valid, else the one valid marked property;
// none and ambiguous when two marked properties have values.
const ParamValue* FindZoneFinishTypeParam(const ZoneFinishContext& context, const ParamDict& zoneValues,
                                          bool& ambiguous);
// One field's source: the first valid GDL candidate in GDL mode, else the one valid marked property.
const ParamValue* FindZoneFinishSource(const ZoneFinishContext& context, const ParamDict& zoneValues, bool gdlMode,
                                       const GS::UniString& marker, const std::vector<GS::UniString>& candidates,
                                       bool& ambiguous);
// A usable source of the field or none; currentField becomes the field's name and status says why
// there is none ("unread" nothing found, "unsupported" otherwise, left so when a value is returned).
const ParamValue* ReadZoneFinishField(const ZoneFinishField& field, const ZoneFinishContext& context,
                                      const ParamDict& zoneValues, bool gdlMode, GS::UniString& currentField,
                                      GS::UniString& status);

// A positive 32-bit attribute index held as an integer, a whole real or a text of digits.
bool ParamValueToPositiveIndex(const ParamValue& value, Int32& index);
// The surface material's name the value stands for: empty for 0, a text that is no index as it is.
bool ParamValueToMaterialName(const ParamValue& value, GS::UniString& name);
// The surface material of that index exists and has a name.
bool GetMaterialNameByIndex(Int32 index, GS::UniString& name);

// The preset members of an inventory item, beginning with ",\"presetStatus\":".
GS::UniString BuildZoneFinishPreset(const ZoneFinishContext& context, const ParamDict& zoneValues,
                                    const API_Guid& zoneGuid, const ParamValue& typeValue);
// The preset members of a zone without a preset; presetIndex only when index > 0.
GS::UniString MakePresetStatusJson(const char* status, const GS::UniString& field, Int32 index);

// {"success":true,"zones":[…]} or the error reply.
GS::UniString BuildFinishZoneInventoryReply();
