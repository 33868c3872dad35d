/*
 * Fills one element's parameter dictionary from the sources its entries ask for. Planning walks
 * the dictionary first: it claims entries without an owner, settles each one's kind, applies
 * cached values and works out whether the full element record must be fetched. The requested kinds
 * are then filtered by element type and read in the sequence of SourceReadOrder, with the readers
 * sharing the dictionary, so a later one can use what an earlier one stored. A last pass turns
 * valid values into their final form, which is why it must follow the readers.
 */
#include "ReadingDriver.hpp"

#include <stdexcept>

#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "AttributeReader.hpp"
#include "ClassificationReader.hpp"
#include "CoordinateReader.hpp"
#include "Definitions.hpp"
#include "ElementReaders.hpp"
#include "FormulaReader.hpp"
#include "GDLReader.hpp"
#include "IfcReader.hpp"
#include "ListDataReader.hpp"
#include "MEPv1.hpp"
#include "MaterialReader.hpp"
#include "ParamConvert.hpp"
#include "ParamDict.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "QRCode.hpp"
#include "Reporter.hpp"
#include "TableFiles.hpp"
#include "ValueTransfer.hpp"

namespace {

const GS::UniString FunctionName = "ParamDictRead";
// Searched for in property descriptions; a match makes PostProcess treat the property's value as a
// layer name.
const GS::UniString SyncToLayer = RuleWord::SyncTo + SourceWord::Attribute + "Layer}";
const GS::UniString ListDataThickness = "@listdata:quill_mark_th";
// Start of a cache key that ApplyLayerName completes with the lower-case value and "}", so the
// value "Walls" is looked up as this prefix followed by "walls}".
const GS::UniString LayerNamePrefix = ParamPrefix::Attrib + "layer_name_";

// Types listed here may have materials read without a layer template, and never get GDL or list
// data reads.
bool IsStructuredType(API_ElemTypeID typeId)
{
    switch (typeId) {
        case API_WallID:
        case API_ColumnID:
        case API_BeamID:
        case API_SlabID:
        case API_RoofID:
        case API_MeshID:
        case API_ShellID:
        case API_BeamSegmentID:
        case API_ColumnSegmentID: return true;
        default: return false;
    }
}

// Defined by exclusion: a type missing from the switch above and other than a morph counts as
// library based, so leaving a new type out of the switch also opens GDL reading for it.
bool IsLibraryBased(API_ElemTypeID typeId) { return !IsStructuredType(typeId) && typeId != API_MorphID; }

// Curtain wall segments pass the exclusion test above, so they have to be ruled out by name.
bool IsGdlAllowed(API_ElemTypeID typeId) { return IsLibraryBased(typeId) && typeId != API_CurtainWallSegmentID; }

// Their readers look at the owner and the parts in the record even for keys that need no fields.
bool IsAlwaysReadInFull(API_ElemTypeID typeId)
{
    // The range tests depend on the numeric order of the API's type constants; each covers every
    // constant between its two ends.
    if (typeId >= API_CurtainWallFrameID && typeId <= API_CurtainWallAccessoryID) return true;
    if (typeId >= API_RailingToprailID && typeId <= API_RailingPanelID) return true;
    if (typeId == API_RailingNodeID) return true;
    return typeId >= API_RailingToprailEndID && typeId <= API_RailingEndFinishID;
}

bool IsCachedKind(ParamType kind)
{
    // Info and glob values come from the cache alone, while property and attribute entries also
    // have a reader that runs later.
    return kind == ParamKind::Property || kind == ParamKind::Info || kind == ParamKind::Attrib ||
           kind == ParamKind::Glob;
}

// One entry that answers true is enough to make the driver fetch the full record; otherwise the
// readers get a record holding only the header.
bool NeedsFullElement(const ParamValue& value, API_ElemTypeID typeId)
{
    if (value.fromGDLdescription && IsLibraryBased(typeId)) return true;
    if (value.fromElement || value.fromCoord || value.fromMaterialProperty) return true;
    if (value.fromMorph && typeId == API_MorphID) return true;
    // The layer is part of the element header, which is read in any case, so it alone among the
    // element attributes does not force a full read.
    if (value.fromAttribElement && value.rawName != ParamKey::Layer) return true;
    if (value.fromMaterial && IsStructuredType(typeId)) return true;
    return IsAlwaysReadInFull(typeId);
}

// Only library-part elements have an index; 0 matches no skip list.
bool IsSelectedKind(ParamType kind)
{
    return kind == ParamKind::Property || kind == ParamKind::Gdl || kind == ParamKind::Ifc ||
           kind == ParamKind::Class;
}

// The entries of one kind that belong to this element: their definitions for the property
// reader, copies for the others.
void SelectKindValues(const API_Guid& elemGuid, ParamType kind, const ParamDict& dict, Int32 libIndex,
                      ParamDict& kindValues, GS::Array<API_PropertyDefinition>& definitions)
{
    // The same dictionary is reused for each selected kind, so the previous kind's copies must go
    // before new ones are added.
    kindValues.Clear();
    for (const auto& entry : dict) {
        const ParamValue& value = entry.value;
        if (value.fromGuid != elemGuid || value.fromType != kind) continue;
        if (kind == ParamKind::Property) {
            // Property entries without a usable definition are not queued, because the property
            // reader is driven by definitions and not by keys.
            if (value.fromPropertyDefinition && DefinitionGuid(value) != APINULLGuid)
                definitions.Push(DefinitionOf(value));
            continue;
        }
        if (kind == ParamKind::Gdl && IsGdlSkipParam(libIndex, entry.key)) continue;
        kindValues.Add(entry.key, value);
    }
}

// For the kinds in IsSelectedKind, SelectKindValues must have run just before, since kindValues
// and definitions carry the input of the reader.
void RunReader(ParamType kind, const API_Elem_Head& header, const API_Element& element, ParamDict& dict,
               ParamDict& kindValues, GS::Array<API_PropertyDefinition>& definitions, ParamCompositeTable& composites,
               ListData::LibElement& listData, const ParamReadPlan& plan, bool listDataPerElement)
{
    const API_Guid& guid = header.guid;
    // ReadMaterial takes this flag by non-const reference, while the plan is const, so it gets a
    // local copy.
    bool layerTemplateAsked = plan.layerTemplateAsked;
    switch (kind) {
        case ParamKind::Id: ReadID(header, dict); break;
        case ParamKind::Property:
            ParamDictGetPropertyValues(guid, dict, definitions);
            definitions.Clear();
            break;
        case ParamKind::Coord: ReadCoordinates(element, dict); break;
        case ParamKind::Gdl: ParamDictGetGDLValues(element, header, kindValues, dict); break;
        case ParamKind::Ifc:
            // The reader works on the copies; they are merged into the shared dictionary only when
            // it reports success.
            if (ParamDictGetIFCValues(guid, kindValues)) UpdateParamDictValues(kindValues, dict);
            break;
        case ParamKind::Morph: ReadMorphBoundingBox(guid, dict); break;
        case ParamKind::Attrib: ParamHelpers::ReadAttributeValues(element, dict); break;
        case ParamKind::Listdata: ReadListData(header, dict, listData, listDataPerElement); break;
        case ParamKind::Material: ParamHelpers::ReadMaterial(element, dict, composites, layerTemplateAsked); break;
        case ParamKind::Class:
            if (ReadClassification(guid, kindValues)) UpdateParamDictValues(kindValues, dict);
            break;
        case ParamKind::File: ParamHelpers::ReadFile(dict); break;
        case ParamKind::Formula: ParamHelpers::ReadFormula(dict, false); break;
        case ParamKind::Element: ReadElementFlags(element, dict); break;
        case ParamKind::Mep: MEPv1::ReadMEP(header, dict); break;
        case ParamKind::Story: ReadStory(header, dict); break;
        default: break;  // info and glob come from the cache
    }
}

// Replaces a layer name with the cached value for that layer. If the cache has no such layer, the
// text stays but the value becomes invalid.
void ApplyLayerName(ParamValue& value)
{
    ParamValue cached;
    const bool found =
        PropertyCache::Instance().GetParamValue(LayerNamePrefix + value.val.uniStringValue.ToLowerCase() + "}", cached);
    if (found) value.val = cached.val;
    value.isValid = found;
    value.fromAttribElement = true;
}

void ApplyQRCode(ParamValue& value)
{
    const GS::UniString& text = value.val.uniStringValue;
    // A rule number below 1 selects the encoder without a level; from 1 up, the number itself is
    // passed as the level.
    if (value.ruleNumber < 1) {
        value.val.uniStringValue = EncodeQRText(text);
        return;
    }
    try {
        value.val.uniStringValue = EncodeQRTextLevel(text, value.ruleNumber);
    } catch (const std::length_error&) {
        // An exception here would end the host's command; the level-free encoder's text tells the user.
        value.val.uniStringValue = "ERROR: data Too long";
    }
}

void PostProcess(ParamDict& dict)
{
    // The order of the steps matters: number formatting comes first and QR encoding last, so that
    // the code holds the finished text and not the raw value.
    for (auto& entry : dict) {
        ParamValue& value = entry.value;
        if (!value.isValid) continue;
        if (value.val.isNumeric && !value.val.hasFormula) ConvertByFormatString(value);
        if (value.fromPropertyDefinition && DefinitionOf(value).description.Contains(SyncToLayer)) ApplyLayerName(value);
        if (value.toQRCode) ApplyQRCode(value);
    }
}

}  // namespace

// Besides building the plan this changes the dictionary: owners, kinds and cached values are
// written into the entries, and a list data entry may be added.
ParamReadPlan PlanParamDictRead(const API_Guid& elemGuid, API_ElemTypeID typeId, ParamDict& dict,
                                bool listDataPerElement)
{
    ParamReadPlan plan;
    plan.typeId = typeId;
    for (auto& entry : dict) {
        ParamValue& value = entry.value;
        // An entry without an owner is claimed for this element; entries owned by another element
        // are passed over, so one dictionary can hold several elements.
        if (value.fromGuid == APINULLGuid) value.fromGuid = elemGuid;
        if (value.fromGuid != elemGuid) continue;
        // Stored so that a dictionary read again skips the prefix test.
        const ParamType kind = value.fromType != ParamKind::Unknown ? value.fromType : GetParamTypeByPrefix(entry.key);
        if (IsCachedKind(kind)) ApplyCachedParamValue(entry.key, value);
        // Set after the cache call, so the stored kind is the one determined above whatever that
        // call wrote into the value.
        value.fromType = kind;
        if (value.allLayers) plan.layerTemplateAsked = true;
        if (value.fromListData) plan.listDataAsked = true;
        if (!plan.needFullElement && NeedsFullElement(value, typeId)) plan.needFullElement = true;
        plan.requestedKinds.Add(kind);
        // An entry with a formula requests two kinds, its own and the formula kind, so a GDL entry
        // with a formula causes both a GDL and a formula read.
        if (value.val.hasFormula) plan.requestedKinds.Add(ParamKind::Formula);
    }

    plan.materialAllowed = IsStructuredType(typeId);
    const bool gdlAllowed = IsGdlAllowed(typeId);
    // For example, an object is not a structured type, so its materials are skipped until one of
    // its entries has allLayers set.
    if (plan.layerTemplateAsked && gdlAllowed) {
        plan.materialAllowed = true;
        if (!plan.listDataAsked) {
            // Layer templates of library parts take their thickness from the list data.
            const ValueContext context = GetValueContext();
            FormatString unused;
            // The entry is looked up below by its raw name, which can differ from the template
            // text handed to AddEmptyParamToParamDict.
            const GS::UniString key = GetRawParamName(context, ListDataThickness, unused);
            AddEmptyParamToParamDict(context, dict, ListDataThickness);
            // The loop over the entries has already finished, so the added one must be given its
            // owner here and its kind requested by hand. An entry that already has an owner keeps
            // it.
            if (ParamValue* added = dict.GetPtr(key); added != nullptr && added->fromGuid == APINULLGuid)
                added->fromGuid = elemGuid;
            plan.requestedKinds.Add(ParamKind::Listdata);
        }
    }
    if (listDataPerElement && gdlAllowed) plan.requestedKinds.Add(ParamKind::Listdata);
    return plan;
}

// Requests the element type cannot serve are dropped without an error. The result follows
// SourceReadOrder, not the order in which entries asked.
GS::Array<short> KindsToRead(const ParamReadPlan& plan, bool hasMemo)
{
    const bool gdlAllowed = IsGdlAllowed(plan.typeId);
    GS::Array<short> kinds;
    for (const short kind : SourceReadOrder()) {
        if (!plan.requestedKinds.ContainsKey(kind)) continue;
        if ((kind == ParamKind::Gdl || kind == ParamKind::Listdata) && !gdlAllowed) continue;
        // The bounding box is read only for a morph whose header reports a memo.
        if (kind == ParamKind::Morph && (plan.typeId != API_MorphID || !hasMemo)) continue;
        if (kind == ParamKind::Material && !plan.materialAllowed) continue;
        kinds.Push(kind);
    }
    return kinds;
}

void ParamDictRead(const API_Guid& elemGuid, ParamDict& dict, ParamCompositeTable& composites,
                   ListData::LibElement& listData, bool /*compositesPerElement*/, bool listDataPerElement)
{
    // An empty dictionary is a normal case: it returns before the null check and any API call, and
    // reports nothing.
    if (dict.IsEmpty()) return;
    if (elemGuid == APINULLGuid) {
        report_error(FunctionName, "elemGuid == APINULLGuid", APIERR_GENERAL, elemGuid);
        return;
    }
    API_Elem_Head header;
    header.guid = elemGuid;
    GSErrCode err = ACAPI_Element_GetHeader(&header);
    if (err != NoError) {
        report_error(FunctionName, "ACAPI_Element_GetHeader", err, elemGuid);
        return;
    }

    const ParamReadPlan plan = PlanParamDictRead(elemGuid, header.type.typeID, dict, listDataPerElement);

    API_Element element;
    // Gives readers the guid, type and layer through the element even when the full record is not
    // fetched.
    element.header = header;
    // If this fetch fails, no reader runs, but the owners, kinds and cached values set by the
    // planning stay in the dictionary.
    if (plan.needFullElement) {
        err = ACAPI_Element_Get(&element);
        if (err != NoError) {
            report_error(FunctionName, "ACAPI_Element_Get", err, elemGuid);
            return;
        }
    }

    // Skip lists are per library part, known only from a full record.
    const Int32 libIndex = plan.needFullElement ? GetLibraryPartIndex(element) : 0;
    ParamDict kindValues;
    GS::Array<API_PropertyDefinition> definitions;
    for (const short kind : KindsToRead(plan, header.hasMemo)) {
        if (IsSelectedKind(kind)) SelectKindValues(elemGuid, kind, dict, libIndex, kindValues, definitions);
        RunReader(kind, header, element, dict, kindValues, definitions, composites, listData, plan,
                  listDataPerElement);
    }

    PostProcess(dict);
    // The row keys are refreshed only for a per-element read that got this far; the early returns
    // above leave them untouched.
    if (listDataPerElement) listData.rowKeys = ListData_ListRowKeys(listData);
}

// For callers that need only the dictionary: composites and list data go into local tables that
// are dropped on return.
void ParamDictReadSimple(const API_Guid& elemGuid, ParamDict& dict)
{
    ParamCompositeTable composites;
    ListData::LibElement listData;
    ParamDictRead(elemGuid, dict, composites, listData, false, false);
}
