/*
 * Writes values from a parameter dictionary back into one element: its GDL parameters, its layer
 * and structure, or its coordinates. The three writers turn away an empty dictionary or a null
 * guid, and the element's current record is read before a change, so fields without a value in the
 * dictionary keep what they hold. Layer, structure and coordinate changes reach the host with a
 * mask naming the changed fields, while GDL changes are collected in an opened parameter editing,
 * read back and stored through the memo. Host errors go to report_error and come back to the
 * caller only as a bool.
 */
#include "RecordWriters.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "API/Attributes.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/LibraryParts.hpp"
#include "CommonFunction.hpp"
#include "ElementTypes.hpp"
#include "ParamConvert.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr USize GdlTextLimit = 511;  // the host's text buffer holds 512 characters with the zero

// Chooses between the two stored doubles: with writeRaw set in the format, the raw value is
// written in place of doubleValue. GDL numbers and coordinates both come through here, so they
// follow the same choice.
double NumberOf(const ParamValue& value)
{
    return value.val.formatstring.writeRaw ? value.val.rawDoubleValue : value.val.doubleValue;
}

// An absent key and an entry marked invalid look the same to the callers: null, meaning that the
// field is left alone.
const ParamValue* ValidValue(const ParamDict& params, const GS::UniString& key)
{
    const ParamValue* value = params.GetPtr(key);
    return value != nullptr && value->isValid ? value : nullptr;
}

// Reads the element's record; a failure is reported under the writer's function text.
bool ReadElement(const API_Guid& elemGuid, const char* function, API_Element& element)
{
    // The record is reset before the read, so nothing from an earlier use of the same variable can
    // reach the host along with the guid.
    element = API_Element();
    element.header.guid = elemGuid;
    const GSErrCode err = ACAPI_Element_Get(&element);
    if (err == NoError) return true;
    report_error(function, "ACAPI_Element_Get", err, elemGuid);
    return false;
}

// ---- GDL parameters ----

// The value the parameter gets, or none when the value would only reset it to zero.
std::optional<double> GdlNumber(const API_AddParType& parameter, const ParamValue& value)
{
    // The parameter's own type, not the type of the value, decides which member is read. A type
    // without a case here gives none, and the parameter keeps its value.
    switch (parameter.typeID) {
        case APIParT_Integer: return static_cast<double>(value.val.intValue);
        case APIParT_Length:
        case APIParT_Angle:
        case APIParT_RealNum:
        case APIParT_ColRGB:
        case APIParT_Intens: return NumberOf(value);
        case APIParT_LineTyp:
        case APIParT_Mater:
        case APIParT_FillPat:
        case APIParT_BuildingMaterial:
        case APIParT_Profile: {
            const bool text = value.val.type == API_PropertyStringValueType;
            // Zero is sent for an attribute only on request: the value must be text, empty and
            // flagged clearsAttribute. An empty text without the flag goes on to the lookup below.
            if (text && value.clearsAttribute && value.val.uniStringValue.IsEmpty()) return 0.0;
            API_AttributeIndex index = 0;
            const bool named = text && API_AttributeIndexFindByName(value.val.uniStringValue,
                                                                    GdlParamAttributeType(parameter.typeID), index);
            // Text that names no attribute falls back to the integer part of the value, as does a
            // value that is not text. This also overwrites whatever the failed search may have
            // left in index.
            if (!named) index = value.val.intValue;
            // An index of zero or less selects no attribute, so it is dropped here instead of
            // emptying the parameter. Text "Brick" that is not found, with intValue 0, therefore
            // changes nothing.
            if (index <= 0) return std::nullopt;
            return static_cast<double>(index);
        }
        case APIParT_PenCol:
            // Pens 1 to 254 pass. With 0 or 255 the result is none and the parameter keeps its
            // pen.
            if (value.val.intValue < 1 || value.val.intValue > 254) return std::nullopt;
            return static_cast<double>(value.val.intValue);
        case APIParT_Boolean: return value.val.boolValue ? 1.0 : 0.0;
        default: return std::nullopt;
    }
}

// False when the value is not one to send.
bool MakeGdlChange(const API_AddParType& parameter, const ParamValue& value, API_ChangeParamType& change)
{
    // Fills change with the parameter's index and name and with either a text or a number. The
    // caller owns change, and its contents are meant for sending only when the result is true.
    change = API_ChangeParamType();
    change.index = parameter.index;
    const std::string name = parameter.name.ToUtf8();
    // The copy is cut at API_NameLen bytes of UTF-8, so a name with non-Latin letters reaches the
    // limit with fewer characters than a Latin one.
    std::memcpy(change.name, name.data(), std::min<std::size_t>(name.size(), API_NameLen));
    if (parameter.typeID == APIParT_CString) {
        const GS::UniString& text = value.val.uniStringValue;
        // Longer text is shortened, not refused: of 600 characters the first 511 are sent. An
        // empty text is sent too, so a text parameter can be cleared.
        change.uStrValue = text.GetLength() > GdlTextLimit ? text.GetSubstring(0, GdlTextLimit) : text;
        return true;
    }
    // GdlNumber's none is passed on as false, which makes the caller skip this one parameter and
    // carry on with the rest.
    const std::optional<double> number = GdlNumber(parameter, value);
    if (!number) return false;
    change.realValue = *number;
    return true;
}

// Ends the parameter editing on the failure paths of WriteGDL and ChangeGdlParameters. A failed
// close is only reported, since the caller is already returning false for an earlier error.
void CloseParameters(const API_Guid& elemGuid)
{
    const GSErrCode err = ACAPI_LibraryPart_CloseParameters();
    if (err != NoError)
        report_error("ParamHelpers::WriteGDL", "ACAPI_LibraryPart_CloseParameters", err, elemGuid);
}

// Changes the owner's parameters in the host's editing, which is left open; false, with the
// editing closed, on a failure.
bool ChangeGdlParameters(const API_Guid& elemGuid, const ParamDict& params)
{
    API_GetParamsType actual;
    GSErrCode err = ACAPI_LibraryPart_GetActParameters(&actual);
    if (err != NoError) {
        report_error("ParamHelpers::WriteGDL", "ACAPI_LibraryPart_GetActParameters", err, elemGuid);
        CloseParameters(elemGuid);
        return false;
    }
    // The loop runs over the element's parameters, not over the dictionary, so a dictionary key
    // the element has no parameter for is passed over without a report.
    for (const API_AddParType& parameter : actual.params) {
        // An array parameter has no single value to set, so it is skipped before the lookup.
        if (parameter.typeMod == API_ParArray) continue;
        // The dictionary is keyed by raw names, so the parameter's name has to go through
        // GetGDLParamRawName before it can match.
        const ParamValue* value = ValidValue(params, GetGDLParamRawName(parameter.name));
        if (value == nullptr) continue;
        API_ChangeParamType change;
        if (!MakeGdlChange(parameter, *value, change)) continue;
        err = ACAPI_LibraryPart_ChangeAParameter(&change);
        if (err != NoError) {
            report_error("ParamHelpers::WriteGDL", "ACAPI_LibraryPart_ChangeAParameter", err, elemGuid);
            // One refused change gives up the whole write. Closing here, before the list is read
            // back and stored in the memo, means that the changes accepted earlier in the loop do
            // not reach the element either.
            CloseParameters(elemGuid);
            ACAPI_DisposeAddParHdl(&actual.params);
            return false;
        }
    }
    ACAPI_DisposeAddParHdl(&actual.params);
    return true;
}

// ---- structure ----

struct Structure {
    // The element's present structure. Both indexes are kept whatever the type is, because a
    // switch of type without a named attribute takes the index already held for the other type.
    API_ModelElemStructureType type = API_BasicStructure;
    API_AttributeIndex composite = 0;
    API_AttributeIndex buildingMaterial = 0;
};

// The structure to be written. explicitIndex is true when the dictionary named the attribute, and
// false when index was carried over from the element and only the type was asked for.
struct StructureTarget {
    API_ModelElemStructureType type = API_BasicStructure;
    API_AttributeIndex index = 0;
    bool explicitIndex = false;
};

// Gives the flag a composite must carry to be used in this element type. Zero has a second use:
// WriteStructure takes it to mean that the type has no structure this code can write.
Int16 CompositeUsageBit(API_ElemTypeID type)
{
    switch (type) {
        case API_WallID: return APICWall_ForWall;
        case API_SlabID: return APICWall_ForSlab;
        case API_RoofID: return APICWall_ForRoof;
        case API_ShellID: return APICWall_ForShell;
        default: return 0;
    }
}

// The default branch reads the shell record, so the type must be one of the four that
// CompositeUsageBit knows. WriteStructure checks that before it calls.
Structure StructureOf(const API_Element& element, API_ElemTypeID type)
{
    switch (type) {
        case API_WallID:
            return {element.wall.modelElemStructureType, element.wall.composite, element.wall.buildingMaterial};
        case API_SlabID: return {element.slab.modelElemStructureType, element.slab.composite, element.slab.buildingMaterial};
        case API_RoofID: return {element.roof.modelElemStructureType, element.roof.composite, element.roof.buildingMaterial};
        default: return {element.shell.modelElemStructureType, element.shell.composite, element.shell.buildingMaterial};
    }
}

// Sets the type and the one index that belongs to it, and masks exactly those two fields, so the
// index of the other type is not part of the change. As in StructureOf, the default branch stands
// for a shell.
void SetStructure(API_Element& element, API_ElemTypeID type, const StructureTarget& target, API_ElementMask& mask)
{
    const bool composite = target.type == API_CompositeStructure;
    auto apply = [&](auto& part) {
        part.modelElemStructureType = target.type;
        (composite ? part.composite : part.buildingMaterial) = target.index;
    };
    switch (type) {
        case API_WallID:
            apply(element.wall);
            // A wall is masked through its own record type, while the slab, roof and shell share
            // the API_StructuredType masks after the switch. That is why this case returns instead
            // of breaking.
            ACAPI_ELEMENT_MASK_SET(mask, API_WallType, modelElemStructureType);
            if (composite) ACAPI_ELEMENT_MASK_SET(mask, API_WallType, composite);
            if (!composite) ACAPI_ELEMENT_MASK_SET(mask, API_WallType, buildingMaterial);
            return;
        case API_SlabID: apply(element.slab); break;
        case API_RoofID: apply(element.roof); break;
        default: apply(element.shell); break;
    }
    ACAPI_ELEMENT_MASK_SET(mask, API_StructuredType, modelElemStructureType);
    if (composite) ACAPI_ELEMENT_MASK_SET(mask, API_StructuredType, composite);
    if (!composite) ACAPI_ELEMENT_MASK_SET(mask, API_StructuredType, buildingMaterial);
}

// Tries the dictionary in a fixed order: a named composite, a named building material, then the
// bare type word. A key that is present but can't be resolved does not stop the search. With an
// unknown composite and a material that resolves to 12, the target is the basic structure with
// index 12.
std::optional<StructureTarget> ChooseStructure(const ParamDict& params, const Structure& current)
{
    API_AttributeIndex index = 0;
    const ParamValue* composite = ValidValue(params, "{@attrib:composite}");
    if (composite != nullptr && GetAttributeIndexFromValue(*composite, "composite", index))
        return StructureTarget{API_CompositeStructure, index, true};
    const ParamValue* material = ValidValue(params, "{@attrib:buildingmaterial}");
    if (material != nullptr && GetAttributeIndexFromValue(*material, "buildingmaterial", index))
        return StructureTarget{API_BasicStructure, index, true};
    const ParamValue* kind = ValidValue(params, "{@attrib:compositetype}");
    if (kind == nullptr) return std::nullopt;
    // The word is compared in lower case, so capital letters in the value make no difference. Any
    // word other than the two below gives no target.
    const GS::UniString word = kind->val.uniStringValue.ToLowerCase();
    if (word == "многослойка") return StructureTarget{API_CompositeStructure, current.composite, false};
    if (word == "строительный материал") return StructureTarget{API_BasicStructure, current.buildingMaterial, false};
    return std::nullopt;
}

// Whether the target's attribute exists and, for a composite, may build the element's type.
bool IsStructureUsable(const StructureTarget& target, API_ElemTypeID type, const API_Guid& elemGuid)
{
    API_Attribute attribute;
    attribute.header.typeID = target.type == API_CompositeStructure ? API_CompWallID : API_BuildingMaterialID;
    // A type word can carry over an index from a field the element is not using at present, so the
    // attribute is fetched even when the dictionary did not name it.
    attribute.header.index = target.index;
    const GSErrCode err = ACAPI_Attribute_Get(&attribute);
    if (err != NoError) {
        report_error("ParamHelpers::WriteAttribute", "ACAPI_Attribute_Get", err, elemGuid);
        return false;
    }
    // The usage flag is tested for composites only; for a building material it is enough that it
    // exists. A composite flagged just for walls is refused for a slab, and without a report.
    return target.type != API_CompositeStructure || (attribute.compWall.flagBits & CompositeUsageBit(type)) != 0;
}

// The result tells WriteAttribute whether to go on, and changed tells whether the element was
// altered. An unknown layer or an unreadable element gives false. A change the host refuses is
// reported but still gives true, so the structure is tried as well.
bool WriteLayer(const API_Guid& elemGuid, const ParamValue& layer, bool& changed)
{
    const GS::UniString& name = layer.val.uniStringValue;
    API_AttributeIndex index = 0;
    if (!API_AttributeIndexFindByName(name, API_LayerID, index)) {
        report_error("ParamHelpers::WriteAttribute", "ACAPI_Attribute_Search - " + name, NoError, elemGuid);
        return false;
    }
    API_Element element;
    if (!ReadElement(elemGuid, "ParamHelpers::WriteAttribute", element)) return false;
    // An element already on the layer needs no write: the result is true and changed stays as it
    // was.
    if (element.header.layer == index) return true;
    element.header.layer = index;
    API_ElementMask mask;
    ACAPI_ELEMENT_MASK_SET(mask, API_Elem_Head, layer);
    const GSErrCode err = ACAPI_Element_Change(&element, &mask);
    if (err != NoError)
        report_error("ParamHelpers::WriteAttribute", "ACAPI_Element_Change", err, elemGuid);
    else
        changed = true;
    return true;
}

// True only when the host accepted a new structure. Each check leaves with false before the mask
// is built, so an unsuitable element or an unusable target costs no change call.
bool WriteStructure(const API_Guid& elemGuid, const ParamDict& params)
{
    API_Element element;
    if (!ReadElement(elemGuid, "ParamHelpers::WriteAttribute", element)) return false;
    const API_ElemTypeID type = GetElemTypeIdOfHead(element.header);
    if (CompositeUsageBit(type) == 0) return false;
    const Structure current = StructureOf(element, type);
    // Elements built from a profile keep it, whatever the dictionary asks for.
    if (current.type == API_ProfileStructure) return false;
    const std::optional<StructureTarget> target = ChooseStructure(params, current);
    if (!target || !IsStructureUsable(*target, type, elemGuid)) return false;
    // The comparison uses the index field of the target's type, not of the current type, since
    // that is the field SetStructure would overwrite.
    const API_AttributeIndex currentIndex =
        target->type == API_CompositeStructure ? current.composite : current.buildingMaterial;
    const bool indexDiffers = target->explicitIndex && target->index != currentIndex;
    // A target equal to the present state is not written. For a basic structure with material 5, a
    // target of material 5 ends here, while material 7 goes on. A different type goes on whatever
    // the index is.
    if (current.type == target->type && !indexDiffers) return false;
    API_ElementMask mask;
    SetStructure(element, type, *target, mask);
    const GSErrCode err = ACAPI_Element_Change(&element, &mask);
    if (err == NoError) return true;
    report_error("ParamHelpers::WriteAttribute", "ACAPI_Element_Change", err, elemGuid);
    return false;
}

// ---- coordinates ----

// Sets field from the key's value when the dictionary holds a valid one.
bool TakeCoord(const ParamDict& params, const char* key, double& field, bool angle = false)
{
    const ParamValue* value = ValidValue(params, GS::UniString(key));
    if (value == nullptr) return false;
    // Angles stand in the dictionary in degrees and in the record in radians, so 90 becomes about
    // 1.5708. Without a valid value the field keeps what was read from the element.
    field = angle ? NumberOf(*value) * Pi / 180.0 : NumberOf(*value);
    return true;
}

// The masked fields set from the dictionary; an empty mask when none applies.
API_ElementMask SetCoords(API_Element& element, API_ElemTypeID type, const ParamDict& params)
{
    API_ElementMask mask;
    switch (type) {
        case API_WallID:
        case API_BeamID: {
            // The references let walls and beams share the four reads. The masks below name the
            // record type, so they need a line for each type and end.
            API_Coord& begin = type == API_WallID ? element.wall.begC : element.beam.begC;
            API_Coord& end = type == API_WallID ? element.wall.endC : element.beam.endC;
            const bool beginX = TakeCoord(params, "{@coord:symb_pos_sx}", begin.x);
            const bool beginY = TakeCoord(params, "{@coord:symb_pos_sy}", begin.y);
            const bool endX = TakeCoord(params, "{@coord:symb_pos_ex}", end.x);
            const bool endY = TakeCoord(params, "{@coord:symb_pos_ey}", end.y);
            // A point is masked as a whole even if one coordinate was given. The other one is sent
            // back as it was read, so a dictionary with just symb_pos_sx moves the start in x and
            // leaves y in place.
            if (type == API_WallID && (beginX || beginY)) ACAPI_ELEMENT_MASK_SET(mask, API_WallType, begC);
            if (type == API_WallID && (endX || endY)) ACAPI_ELEMENT_MASK_SET(mask, API_WallType, endC);
            if (type == API_BeamID && (beginX || beginY)) ACAPI_ELEMENT_MASK_SET(mask, API_BeamType, begC);
            if (type == API_BeamID && (endX || endY)) ACAPI_ELEMENT_MASK_SET(mask, API_BeamType, endC);
            break;
        }
        case API_ColumnID: {
            const bool x = TakeCoord(params, "{@coord:symb_pos_x}", element.column.origoPos.x);
            const bool y = TakeCoord(params, "{@coord:symb_pos_y}", element.column.origoPos.y);
            if (x || y) ACAPI_ELEMENT_MASK_SET(mask, API_ColumnType, origoPos);
            if (TakeCoord(params, "{@coord:symb_rotangle}", element.column.axisRotationAngle, true))
                ACAPI_ELEMENT_MASK_SET(mask, API_ColumnType, axisRotationAngle);
            break;
        }
        case API_WindowID:
            // For a window or door symb_pos_x sets objLoc, a single number, and not a point. No
            // other coordinate key is looked at for these types.
            if (TakeCoord(params, "{@coord:symb_pos_x}", element.window.objLoc))
                ACAPI_ELEMENT_MASK_SET(mask, API_WindowType, objLoc);
            break;
        case API_DoorID:
            if (TakeCoord(params, "{@coord:symb_pos_x}", element.door.objLoc))
                ACAPI_ELEMENT_MASK_SET(mask, API_DoorType, objLoc);
            break;
        case API_ObjectID: {
            const bool x = TakeCoord(params, "{@coord:symb_pos_x}", element.object.pos.x);
            const bool y = TakeCoord(params, "{@coord:symb_pos_y}", element.object.pos.y);
            if (x || y) ACAPI_ELEMENT_MASK_SET(mask, API_ObjectType, pos);
            if (TakeCoord(params, "{@coord:symb_pos_z}", element.object.level))
                ACAPI_ELEMENT_MASK_SET(mask, API_ObjectType, level);
            if (TakeCoord(params, "{@coord:symb_rotangle}", element.object.angle, true))
                ACAPI_ELEMENT_MASK_SET(mask, API_ObjectType, angle);
            break;
        }
        // Other types leave the mask empty, and WriteCoord then returns false without calling the
        // host.
        default: break;
    }
    return mask;
}

}  // namespace

namespace ParamHelpers {

// Works on the owner that GetOwnerGuidAndType gives, which need not be the element itself; error
// reports still carry the element's guid. True means that the parameter list was stored, even if
// no dictionary entry matched a parameter.
bool WriteGDL(const API_Guid& elemGuid, ParamDict& params)
{
    if (params.IsEmpty() || elemGuid == APINULLGuid) return false;
    API_Element element;
    if (!ReadElement(elemGuid, "ParamHelpers::WriteGDL", element)) return false;
    API_ElemTypeID ownerType = API_ZombieElemID;
    API_Guid ownerGuid = APINULLGuid;
    GetOwnerGuidAndType(element, element.header, ownerType, ownerGuid);
    API_ParamOwnerType owner;
    owner.guid = ownerGuid;
    GSErrCode err = ACAPI_LibraryPart_OpenParameters(&owner);
    if (err != NoError) {
        report_error("ParamHelpers::WriteGDL", "ACAPI_LibraryPart_OpenParameters", err, elemGuid);
        return false;
    }
    // On false the editing has already been closed, so there must be no second close here. On true
    // it is still open for the read that follows.
    if (!ChangeGdlParameters(elemGuid, params)) return false;
    API_GetParamsType changed;
    // The list is read again after the changes and before the close, because this is the list that
    // goes into the memo.
    err = ACAPI_LibraryPart_GetActParameters(&changed);
    if (err != NoError) {
        report_error("ParamHelpers::WriteGDL", "ACAPI_LibraryPart_GetActParameters", err, elemGuid);
        CloseParameters(elemGuid);
        return false;
    }
    // The host is called directly here and not through CloseParameters, because at this point a
    // failed close must stop the write before the memo is changed.
    err = ACAPI_LibraryPart_CloseParameters();
    if (err != NoError) {
        report_error("ParamHelpers::WriteGDL", "ACAPI_LibraryPart_CloseParameters", err, elemGuid);
        return false;
    }
    API_ElementMemo memo;
    memo.params = changed.params;
    ACAPI_DisposeAddParHdl(&changed.params);
    err = ACAPI_Element_ChangeMemo(ownerGuid, APIMemoMask_AddPars, &memo);
    ACAPI_DisposeElemMemoHdls(&memo);
    if (err != NoError) {
        report_error("ParamHelpers::WriteGDL", "ACAPI_Element_ChangeMemo", err, elemGuid);
        return false;
    }
    err = ACAPI_LibraryManagement_RunGDLParScript(&element.header, 0);
    // The new parameters are already stored by now, so a failing script is reported but does not
    // turn the result into false.
    if (err != NoError) report_error("ParamHelpers::WriteGDL", "ACAPI_LibraryManagement_RunGDLParScript", err, elemGuid);
    return true;
}

// Changes the layer first and the structure second. WriteStructure reads the element anew, so the
// record it sends back already holds the new layer.
bool WriteAttribute(const API_Guid& elemGuid, ParamDict& params)
{
    if (params.IsEmpty() || elemGuid == APINULLGuid) return false;
    bool changed = false;
    if (const ParamValue* layer = ValidValue(params, "{@attrib:layer}")) {
        // A layer that can't be found, or an element that can't be read, ends the call before the
        // structure is tried.
        if (!WriteLayer(elemGuid, *layer, changed)) return changed;
    }
    // This asks only whether a key is there, to save reading the element for nothing. Whether the
    // value is valid is settled in ChooseStructure.
    const bool structureAsked = params.ContainsKey("{@attrib:composite}") ||
                                params.ContainsKey("{@attrib:buildingmaterial}") ||
                                params.ContainsKey("{@attrib:compositetype}");
    if (structureAsked && WriteStructure(elemGuid, params)) changed = true;
    return changed;
}

bool WriteCoord(const API_Guid& elemGuid, ParamDict& params)
{
    if (params.IsEmpty() || elemGuid == APINULLGuid) return false;
    API_Element element;
    if (!ReadElement(elemGuid, "ParamHelpers::WriteCoord", element)) return false;
    const API_ElementMask mask = SetCoords(element, GetElemTypeIdOfHead(element.header), params);
    // No field was taken from the dictionary, or the type has no coordinates here, so there is
    // nothing to send.
    if (mask.fields.IsEmpty()) return false;
    const GSErrCode err = ACAPI_Element_Change(&element, &mask);
    if (err == NoError) return true;
    report_error("ParamHelpers::WriteCoord", "ACAPI_Element_Change", err, elemGuid);
    return false;
}

}  // namespace ParamHelpers

// Builds the key under which the property cache lists an attribute, by index or by name, and takes
// the index from that entry. For kind "composite", the integer 12 gives
// "{@attrib:composite_inx_12}" and the text "Brick" gives "{@attrib:composite_name_brick}". On
// false, index is left untouched.
bool GetAttributeIndexFromValue(const ParamValue& value, const GS::UniString& kind, Int32& index)
{
    GS::UniString key = "{@attrib:" + kind;
    const ParamValueData& data = value.val;
    if (data.type == API_PropertyIntegerValueType) {
        key += GS::UniString::Printf("_inx_%d", data.intValue);
    } else if (data.type == API_PropertyRealValueType) {
        const double number = data.doubleValue;
        // Only whole numbers that fit an Int32 pass: 12.0 is used as 12, while 12.5 and 0.0 are
        // refused. The range is tested before the cast, and NaN fails the first comparison.
        if (number != std::floor(number) || number < 1.0 || number > std::numeric_limits<Int32>::max()) return false;
        key += GS::UniString::Printf("_inx_%d", static_cast<Int32>(number));
    } else if (data.type == API_PropertyStringValueType && !data.uniStringValue.IsEmpty()) {
        key += "_name_" + data.uniStringValue.ToLowerCase();
    } else {
        return false;
    }
    key += "}";
    ParamValue cached;
    if (!PropertyCache::Instance().GetParamValue(key, cached)) return false;
    // A cached entry counts only if it is valid and its index positive, so callers never receive
    // zero as a successful result.
    if (!cached.isValid || cached.val.intValue <= 0) return false;
    index = cached.val.intValue;
    return true;
}
