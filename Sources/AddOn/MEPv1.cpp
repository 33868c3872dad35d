/*
 * Fills the keys requested in a parameter dictionary from the host's MEP elements and lists the
 * elements that belong to one routing element. ReadMEP picks the domain and then the element type;
 * segments, bends and pipe transitions go through a chain of readers, each handing on the ids and
 * sizes that the next one needs, down to a preference table. Several readers write the same keys,
 * so their order decides which value stays. Routing element data and part lists stay in two static
 * caches until ClearCache, so later model changes are not seen before that call.
 */
#include "MEPv1.hpp"

#include <cmath>
#include <optional>

#include "API/Attributes.hpp"
#include "Definitions.hpp"
#include "GS/HashTable.hpp"
#include "Helpers.hpp"
#include "ParamConvert.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"

namespace MEPv1 {

using namespace ACAPI::MEP;
using ACAPI::Result;

namespace {

// The host's message text alone; false, for the caller to return.
bool ReportMEPError(const ACAPI::Error& error)
{
    WriteReportText(error.text, false);
    return false;
}

GS::UniString TextOrEmpty(const Result<GS::UniString>& text) { return text.IsOk() ? text.Unwrap() : GS::UniString(); }

bool IsNull(const UniqueID& id) { return id.GetGuid() == APINULLGuid; }

// Tells whether a key already holds a usable value. SetRowValues asks this to keep a reading taken
// from the element instead of the one in the table row.
bool IsValidValue(const ParamDict& params, const GS::UniString& key)
{
    const ParamValue* value = params.GetPtr(key);
    return value != nullptr && value->isValid;
}

// Each setter fills only a key the dictionary holds.
void SetText(ParamDict& params, const GS::UniString& key, const GS::UniString& text)
{
    if (ParamValue* value = params.GetPtr(key)) ConvertStringToParamValue(*value, {}, text);
}

void SetReal(ParamDict& params, const GS::UniString& key, double number)
{
    if (ParamValue* value = params.GetPtr(key)) ConvertDoubleToParamValue(*value, {}, number);
}

// Returns true in every case, a missing Test key included, so the type dispatchers can end a
// branch with a single return.
bool SetKind(ParamDict& params, const GS::UniString& kind)
{
    SetText(params, MepKey::Test, kind);
    return true;
}

// The number counts from 1, the text names the shape; the value is a text.
void SetShape(ParamDict& params, ConnectorShape shape)
{
    ParamValue* value = params.GetPtr(MepKey::Shape);
    if (value == nullptr) return;
    static const char* const names[] = {"Rectangular", "Circular", "Oval", "UShape"};
    const Int32 index = static_cast<Int32>(shape);
    // Guards the array access below: a shape outside the four names leaves the value as it was.
    if (index < 0 || index > 3) return;
    // The number is converted first, then the text and both type fields are set over the result.
    // Index 1 thus gives the number 2 with the text "Circular", and the value counts as a string.
    ConvertIntToParamValue(GetValueContext(), *value, {}, index + 1);
    value->val.uniStringValue = names[index];
    value->type = API_PropertyStringValueType;
    value->val.type = API_PropertyStringValueType;
}

// Created on first use and shared by all callers. Entries are keyed by the guid alone, without the
// token part of the UniqueID.
GS::HashTable<API_Guid, RoutingElementSharedData>& SharedDataCache()
{
    static GS::HashTable<API_Guid, RoutingElementSharedData> cache;
    return cache;
}

GS::HashTable<API_Guid, GS::Array<API_Guid>>& PartsCache()
{
    static GS::HashTable<API_Guid, GS::Array<API_Guid>> cache;
    return cache;
}

// Joins a bare guid with the token from ACAPI_GetToken, which gives the UniqueID that the Get
// calls in this namespace take.
UniqueID OwnId(const API_Guid& guid) { return UniqueID(guid, ACAPI_GetToken()); }

// Adds up the straight distances between neighbouring points. The loop starts at 1, so an empty
// list or a single point gives 0; (0,0,0), (3,4,0), (3,4,2) gives 5 + 2 = 7.
double PolyLineLength(const GS::Array<API_Coord3D>& points)
{
    double length = 0.0;
    for (UInt32 i = 1; i < points.GetSize(); ++i) {
        const API_Coord3D& a = points[i - 1];
        const API_Coord3D& b = points[i];
        length += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    }
    return length;
}

// Collects what is the same for every part of a routing element, so that the parts can share one
// host read. Only a failed RoutingElement::Get leaves readOk unset; a system or table that cannot
// be had just leaves its own fields at their defaults.
RoutingElementSharedData ReadSharedData(const UniqueID& routingElementId)
{
    RoutingElementSharedData data;
    const Result<RoutingElement> routingElement = RoutingElement::Get(routingElementId);
    if (routingElement.IsErr()) {
        ReportMEPError(routingElement.UnwrapErr());
        return data;
    }
    const RoutingElement& element = routingElement.Unwrap();
    data.readOk = true;
    // Index 0 is taken as no system assigned, and the attribute is not asked for. hasSystem is set
    // after a successful attribute read, so a failed one leaves the System key untouched later on.
    if (element.GetMEPSystem() != 0) {
        API_Attribute system;
        system.header.typeID = API_MEPSystemID;
        system.header.index = element.GetMEPSystem();
        if (ACAPI_Attribute_Get(&system) == NoError) {
            data.systemName = system.header.name;
            data.hasSystem = true;
        }
    }
    data.routingLength = PolyLineLength(element.GetPolyLine());
    const Result<UniqueID> table = element.GetBranchPreferenceTableId();
    if (table.IsOk()) data.branchPreferenceTableId = table.Unwrap();
    return data;
}

// The routing element of a routing node; false (reported) when the node cannot be read.
bool RoutingElementOfNode(const UniqueID& nodeId, UniqueID& routingElementId)
{
    const Result<RoutingNode> node = RoutingNode::Get(nodeId);
    if (node.IsErr()) {
        ReportMEPError(node.UnwrapErr());
        return false;
    }
    routingElementId = node.Unwrap().GetRoutingElementId();
    return true;
}

// Returns nothing on purpose of its callers' flow: a bend or transition whose node or routing
// element cannot be read still goes on with its own values.
void ReadRoutingElementOfNode(const UniqueID& nodeId, ParamDict& params)
{
    UniqueID routingElementId;
    if (!RoutingElementOfNode(nodeId, routingElementId)) return;
    UniqueID unusedTable;
    ReadRoutingElement(routingElementId, params, unusedTable);
}

// An element without insulation gets the thickness 0.0 and not an unset value, so the key is
// filled either way.
void SetInsulation(ParamDict& params, const std::optional<double>& thickness)
{
    SetReal(params, MepKey::InsulationThickness, thickness.value_or(0.0));
}

// A port's height; false (reported) when the port cannot be read.
bool ReadPort(const UniqueID& portId, double& height, ConnectorShape* shape)
{
    const Result<Port> port = Port::Get(portId);
    if (port.IsErr()) {
        ReportMEPError(port.UnwrapErr());
        return false;
    }
    height = port.Unwrap().GetHeight();
    // Callers that need the height alone pass a null shape; ReadTransition does so for the wider
    // port.
    if (shape != nullptr) *shape = port.Unwrap().GetShape();
    return true;
}

bool ReadReferenceSetName(ParamDict& params, bool ventilation)
{
    // Without the key there is nothing to fill, so the host is not asked. This matters for the
    // result too: a failed lookup returns false, and both domain readers then stop before they
    // look at the element type.
    if (!params.ContainsKey(MepKey::ReferenceSetName)) return true;
    if (ventilation) {
        const Result<DuctReferenceSet> set = DuctReferenceSet::Get();
        if (set.IsErr()) return ReportMEPError(set.UnwrapErr());
        SetText(params, MepKey::ReferenceSetName, set.Unwrap().GetName());
        return true;
    }
    const Result<PipeReferenceSet> set = PipeReferenceSet::Get();
    if (set.IsErr()) return ReportMEPError(set.UnwrapErr());
    SetText(params, MepKey::ReferenceSetName, set.Unwrap().GetName());
    return true;
}

// Rigid segment, its routing segment, then the segment table of the domain.
bool ReadSegmentChain(const API_Guid& elemGuid, ParamDict& params, bool ventilation)
{
    UniqueID routingSegmentId;
    // Each step supplies the id for the next, so the order is fixed. When a step fails the chain
    // returns false, but the values written up to then stay in params.
    if (!ReadRigidSegment(elemGuid, params, routingSegmentId)) return false;
    ConnectorShape shape = ConnectorShape::Rectangular;
    UniqueID tableId;
    UInt32 referenceId = 0;
    if (!ReadRoutingSegment(routingSegmentId, params, shape, tableId, referenceId)) return false;
    // referenceId is still 0 here when the shape is neither rectangular nor circular. Neither
    // table reader uses it in that case: the duct one returns true without a lookup, the pipe one
    // returns false.
    if (ventilation) return ReadDuctSegmentTable(tableId, shape, referenceId, params);
    return ReadPipeSegmentTable(tableId, shape, referenceId, params);
}

bool ReadBendChain(const API_Guid& elemGuid, ParamDict& params, bool ventilation)
{
    ConnectorShape shape = ConnectorShape::Rectangular;
    UniqueID tableId;
    double width = 0.0;
    double radius = 0.0;
    // The bend's width and radius come back as arguments because the elbow table is searched by
    // these two sizes, not by a reference id as the segment tables are.
    if (!ReadBend(elemGuid, params, shape, tableId, width, radius)) return false;
    if (ventilation) return ReadDuctElbowTable(tableId, shape, width, radius, params);
    return ReadPipeElbowTable(tableId, shape, width, radius, params);
}

bool ReadVentilation(const API_Elem_Head& elemHead, ParamDict& params)
{
    if (!ReadReferenceSetName(params, true)) return false;
    const API_ElemType& type = elemHead.type;
    // The first matching check decides. Branches, accessories, equipment, terminals and fittings
    // get just their kind in the Test key; routing elements, rigid segments and bends are read in
    // full.
    if (IsBranch(type)) return SetKind(params, "IsBranch");
    if (IsAccessory(type)) return SetKind(params, "IsAccessory");
    if (IsEquipment(type)) return SetKind(params, "IsEquipment");
    if (IsTerminal(type)) return SetKind(params, "IsTerminal");
    if (IsRoutingElement(type)) {
        UniqueID unusedTable;
        return ReadRoutingElement(OwnId(elemHead.guid), params, unusedTable);
    }
    if (IsFitting(type)) return SetKind(params, "IsFitting");
    if (IsRigidSegment(type)) return ReadSegmentChain(elemHead.guid, params, true);
    if (IsBend(type)) return ReadBendChain(elemHead.guid, params, true);
    // A ventilation type that none of the checks match still counts as read, with at most the
    // reference set name filled.
    return true;
}

bool ReadPiping(const API_Elem_Head& elemHead, ParamDict& params)
{
    if (!ReadReferenceSetName(params, false)) return false;
    const API_ElemType& type = elemHead.type;
    if (IsRoutingElement(type)) {
        UniqueID unusedTable;
        return ReadRoutingElement(OwnId(elemHead.guid), params, unusedTable);
    }
    if (IsRigidSegment(type)) return ReadSegmentChain(elemHead.guid, params, false);
    if (IsBend(type)) return ReadBendChain(elemHead.guid, params, false);
    // Unlike the ventilation reader, this one reads transitions. The two port heights found by
    // ReadTransition are the search key for the table row; the narrower port's shape is not used
    // further.
    if (IsTransition(type)) {
        ConnectorShape narrowerShape = ConnectorShape::Rectangular;
        UniqueID tableId;
        double narrowerHeight = 0.0;
        double widerHeight = 0.0;
        if (!ReadTransition(elemHead.guid, params, narrowerShape, tableId, narrowerHeight, widerHeight)) return false;
        return ReadPipeTransitionTable(tableId, narrowerHeight, widerHeight, params);
    }
    if (IsBranch(type)) return SetKind(params, "IsBranch");
    return true;
}

// The routing element a bend or rigid segment belongs to; false (reported) when a step fails.
bool OwningRoutingElement(const API_Elem_Head& elemHead, UniqueID& routingElementId)
{
    // A bend reaches its routing element through its node, a rigid segment through its routing
    // segment. Whatever is not a bend is looked up as a rigid segment, so the caller has to check
    // the type first, as GetRelatedElements does.
    if (IsBend(elemHead.type)) {
        const Result<Bend> bend = Bend::Get(OwnId(elemHead.guid));
        if (bend.IsErr()) return ReportMEPError(bend.UnwrapErr());
        return RoutingElementOfNode(bend.Unwrap().GetRoutingNodeId(), routingElementId);
    }
    const Result<RigidSegment> rigid = RigidSegment::Get(OwnId(elemHead.guid));
    if (rigid.IsErr()) return ReportMEPError(rigid.UnwrapErr());
    const Result<RoutingSegment> segment = RoutingSegment::Get(rigid.Unwrap().GetRoutingSegmentId());
    if (segment.IsErr()) return ReportMEPError(segment.UnwrapErr());
    routingElementId = segment.Unwrap().GetRoutingElementId();
    return true;
}

// Of the three types given, the one of the routing element type's domain.
API_Guid SameDomainType(const API_Guid& routingElementTypeId, const API_Guid& ventilation, const API_Guid& piping,
                        const API_Guid& cableCarrier)
{
    if (routingElementTypeId == VentilationRoutingElementID) return ventilation;
    if (routingElementTypeId == PipingRoutingElementID) return piping;
    if (routingElementTypeId == CableCarrierRoutingElementID) return cableCarrier;
    // Reached when the given type is none of the three routing element types. The type id getters
    // at the end pass this null guid on, so their callers must be ready for it.
    return APINULLGuid;
}

}  // namespace

// Ventilation is tested before piping. An element of neither domain gives false and leaves params
// untouched.
bool ReadMEP(const API_Elem_Head& elemHead, ParamDict& params)
{
    if (IsVentilation(elemHead.type)) return ReadVentilation(elemHead, params);
    if (IsPiping(elemHead.type)) return ReadPiping(elemHead, params);
    return false;
}

// Reads through the cache and returns a reference to the cached entry, which must not be kept
// beyond ClearCache.
const RoutingElementSharedData& GetRoutingElementSharedData(const UniqueID& routingElementId)
{
    GS::HashTable<API_Guid, RoutingElementSharedData>& cache = SharedDataCache();
    const API_Guid& key = routingElementId.GetGuid();
    // A failed read is stored as well, with readOk unset. Later calls for the same routing element
    // then fail without another host call or another report, until the cache is cleared.
    if (!cache.ContainsKey(key)) cache.Add(key, ReadSharedData(routingElementId));
    return cache.Get(key);
}

bool ReadRoutingElement(const UniqueID& routingElementId, ParamDict& params, UniqueID& preferenceTableId)
{
    SetText(params, MepKey::Test, "IsRoutingElement");
    const RoutingElementSharedData& data = GetRoutingElementSharedData(routingElementId);
    // On failure preferenceTableId keeps the caller's value; it is assigned only at the end of a
    // successful read.
    if (!data.readOk) return false;
    if (data.hasSystem) SetText(params, MepKey::System, data.systemName);
    SetReal(params, MepKey::RoutingLength, data.routingLength);
    preferenceTableId = data.branchPreferenceTableId;
    return true;
}

// First link of the segment chain. It reads the piece itself and hands back the id of the routing
// segment, from which ReadRoutingSegment goes on.
bool ReadRigidSegment(const API_Guid& elemGuid, ParamDict& params, UniqueID& routingSegmentId)
{
    SetText(params, MepKey::Test, "IsRigidSegment");
    const Result<RigidSegment> result = RigidSegment::Get(OwnId(elemGuid));
    if (result.IsErr()) return ReportMEPError(result.UnwrapErr());
    const RigidSegment& segment = result.Unwrap();
    routingSegmentId = segment.GetRoutingSegmentId();
    SetReal(params, MepKey::Length, segment.GetLength());
    SetReal(params, MepKey::Width, segment.GetWidth());
    SetReal(params, MepKey::Height, segment.GetHeight());
    SetInsulation(params, segment.GetInsulationThickness());
    return true;
}

bool ReadRoutingSegment(const UniqueID& routingSegmentId, ParamDict& params, ConnectorShape& shape,
                        UniqueID& preferenceTableId, UInt32& crossSectionReferenceId)
{
    SetText(params, MepKey::Test, "IsRoutingSegment");
    const Result<RoutingSegment> result = RoutingSegment::Get(routingSegmentId);
    if (result.IsErr()) return ReportMEPError(result.UnwrapErr());
    const RoutingSegment& segment = result.Unwrap();
    UniqueID unusedTable;
    // The result is ignored: when the routing element cannot be read, its system and length are
    // missing, but the segment's own data and the table lookup still follow.
    ReadRoutingElement(segment.GetRoutingElementId(), params, unusedTable);
    preferenceTableId = segment.GetPreferenceTableId();
    shape = segment.GetCrossSectionShape();
    SetReal(params, MepKey::WallThickness, segment.GetWallThickness());
    // In the segment chain these two lines replace the width and height that ReadRigidSegment
    // wrote just before, so the cross-section sizes are the ones that stay.
    SetReal(params, MepKey::Width, segment.GetCrossSectionWidth());
    SetReal(params, MepKey::Height, segment.GetCrossSectionHeight());
    SetShape(params, shape);
    // Both table shapes look their row up by it: the rectangular description as well.
    if (shape != ConnectorShape::Rectangular && shape != ConnectorShape::Circular) return true;
    // Other shapes have already returned with success, leaving the caller's id as it was. For
    // these two a missing id is an error, since the row could not be found without it.
    const Result<UInt32> referenceId = segment.GetCrossSectionReferenceId();
    if (referenceId.IsErr()) return ReportMEPError(referenceId.UnwrapErr());
    crossSectionReferenceId = referenceId.Unwrap();
    return true;
}

// Reads the bend's own values and returns what the elbow table search needs. Only a failed
// Bend::Get makes it false; a missing radius factor, routing element or table is passed over.
bool ReadBend(const API_Guid& elemGuid, ParamDict& params, ConnectorShape& shape, UniqueID& preferenceTableId,
              double& width, double& radius)
{
    SetText(params, MepKey::Test, "IsBend");
    const Result<Bend> result = Bend::Get(OwnId(elemGuid));
    if (result.IsErr()) return ReportMEPError(result.UnwrapErr());
    const Bend& bend = result.Unwrap();
    width = bend.GetWidth();
    radius = bend.GetRadius();
    const Result<double> factorRadius = bend.GetFactorRadius();
    if (factorRadius.IsOk()) SetReal(params, MepKey::BendFactorRadius, factorRadius.Unwrap());
    SetReal(params, MepKey::BendRadius, radius);
    SetReal(params, MepKey::Width, width);
    SetReal(params, MepKey::Height, bend.GetHeight());
    SetInsulation(params, bend.GetInsulationThickness());
    ReadRoutingElementOfNode(bend.GetRoutingNodeId(), params);
    shape = bend.GetShape();
    const Result<UniqueID> table = bend.GetPreferenceTable();
    // Without a table the caller's id stays as it was and nothing is reported; the table reader
    // later decides what that means for the result.
    if (table.IsOk()) preferenceTableId = table.Unwrap();
    return true;
}

// Both ports must be readable, because the table row is found by the pair of their heights. If one
// fails the result is false, although insulation and length may already be written.
bool ReadTransition(const API_Guid& elemGuid, ParamDict& params, ConnectorShape& narrowerShape,
                    UniqueID& preferenceTableId, double& narrowerHeight, double& widerHeight)
{
    SetText(params, MepKey::Test, "IsTransition");
    const Result<Transition> result = Transition::Get(OwnId(elemGuid));
    if (result.IsErr()) return ReportMEPError(result.UnwrapErr());
    const Transition& transition = result.Unwrap();
    SetInsulation(params, transition.GetInsulationThickness());
    SetReal(params, MepKey::Length, transition.GetLength());
    ReadRoutingElementOfNode(transition.GetRoutingNodeId(), params);
    if (!ReadPort(transition.GetWiderPortID(), widerHeight, nullptr)) return false;
    // The shape is taken from the narrower port alone.
    if (!ReadPort(transition.GetNarrowerPortID(), narrowerHeight, &narrowerShape)) return false;
    const Result<UniqueID> table = transition.GetPreferenceTable();
    if (table.IsOk()) preferenceTableId = table.Unwrap();
    return true;
}

namespace {

// A valid row's values; the element's own reading of `ownKey` wins over the row's.
void SetRowValues(ParamDict& params, const Result<GS::UniString>& description, const Result<double>& diameter,
                  const GS::UniString& ownKey, const Result<double>& own)
{
    // A description that cannot be read is set as an empty text, whereas a failed diameter leaves
    // its key alone.
    SetText(params, MepKey::Description, TextOrEmpty(description));
    if (diameter.IsOk()) SetReal(params, MepKey::Diametr, diameter.Unwrap());
    // After ReadBend has filled BendRadius, for instance, the row's radius is not used. The row's
    // value serves as a fallback when the key is present but not yet valid.
    if (own.IsOk() && !IsValidValue(params, ownKey)) SetReal(params, ownKey, own.Unwrap());
}

// Elbow rows match the bend by diameter and radius; unreadable rows are passed over.
bool ReadElbowRows(const DuctElbowPreferenceTable& table, double width, double radius, ParamDict& params)
{
    SetText(params, MepKey::ElementSetName, table.GetName());
    // Takes the first row where both sizes agree within nearly_equal: a bend of width 0.1 and
    // radius 0.15 passes over a row of 0.1 and 0.1 and stops at one of 0.1 and 0.15.
    for (UInt32 row = 0; row < table.GetSize(); ++row) {
        const Result<double> diameter = table.GetDiameter(row);
        const Result<double> rowRadius = table.GetRadius(row);
        if (diameter.IsErr() || rowRadius.IsErr()) continue;
        if (!nearly_equal(diameter.Unwrap(), width) || !nearly_equal(rowRadius.Unwrap(), radius)) continue;
        const Result<UInt32> referenceId = table.GetReferenceId(row);
        if (referenceId.IsErr()) return ReportMEPError(referenceId.UnwrapErr());
        const UInt32 id = referenceId.Unwrap();
        const Result<bool> valid = table.IsRowValidByReferenceId(id);
        if (valid.IsErr()) return ReportMEPError(valid.UnwrapErr());
        // An invalid match ends the search; later rows with the same sizes are not tried. The set
        // name written above stays in params.
        if (!valid.Unwrap()) return false;
        SetRowValues(params, table.GetDescriptionByReferenceId(id), table.GetDiameterByReferenceId(id),
                     MepKey::BendRadius, table.GetRadiusByReferenceId(id));
        return true;
    }
    return false;
}

// The circular segment row of the cross-section; true, the table being found.
bool ReadCircularSegmentRow(const DuctCircularSegmentPreferenceTable& table, UInt32 referenceId, ParamDict& params)
{
    SetText(params, MepKey::ElementSetName, table.GetName());
    // The reference id leads straight to the row, so no search by size is needed as with elbows. A
    // failed check or an invalid row still gives true, with the set name as the only value from
    // the table.
    const Result<bool> valid = table.IsRowValidByReferenceId(referenceId);
    if (valid.IsErr()) {
        ReportMEPError(valid.UnwrapErr());
        return true;
    }
    if (!valid.Unwrap()) return true;
    SetRowValues(params, table.GetDescriptionByReferenceId(referenceId), table.GetDiameterByReferenceId(referenceId),
                 MepKey::WallThickness, table.GetWallThicknessByReferenceId(referenceId));
    return true;
}

// A missing id is no error, a failed lookup is.
template <class Table>
std::optional<Table> GetTable(const UniqueID& tableId)
{
    if (IsNull(tableId)) return std::nullopt;
    const Result<Table> table = Table::Get(tableId);
    if (table.IsErr()) {
        ReportMEPError(table.UnwrapErr());
        return std::nullopt;
    }
    return table.Unwrap();
}

// The first row joining the two port sizes, either way round.
bool FindTransitionRow(const PipeTransitionPreferenceTable& table, double narrowerHeight, double widerHeight,
                       UInt32& found)
{
    // Both orders are compared because a row has a begin and an end, not a narrow and a wide side.
    // Ports of 0.05 and 0.1 match a row from 0.1 to 0.05 as well. Rows with an unreadable diameter
    // are skipped, and found is written only on a match.
    for (UInt32 row = 0; row < table.GetSize(); ++row) {
        const Result<double> begin = table.GetBeginDiameter(row);
        const Result<double> end = table.GetEndDiameter(row);
        if (begin.IsErr() || end.IsErr()) continue;
        const double b = begin.Unwrap();
        const double e = end.Unwrap();
        if ((nearly_equal(b, narrowerHeight) && nearly_equal(e, widerHeight)) ||
            (nearly_equal(b, widerHeight) && nearly_equal(e, narrowerHeight))) {
            found = row;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ReadDuctElbowTable(const UniqueID& tableId, ConnectorShape shape, double width, double radius, ParamDict& params)
{
    // Elbow rows are matched by diameter, so other shapes are turned away before any table is
    // fetched. The false result goes up through ReadBendChain to ReadMEP, while the bend's own
    // values remain in params.
    if (shape != ConnectorShape::Circular) return false;
    const std::optional<DuctElbowPreferenceTable> table = GetTable<DuctElbowPreferenceTable>(tableId);
    if (!table) return false;
    return ReadElbowRows(*table, width, radius, params);
}

bool ReadPipeElbowTable(const UniqueID& tableId, ConnectorShape shape, double width, double radius, ParamDict& params)
{
    if (shape != ConnectorShape::Circular) return false;
    const std::optional<PipeElbowPreferenceTable> table = GetTable<PipeElbowPreferenceTable>(tableId);
    if (!table) return false;
    return ReadElbowRows(*table, width, radius, params);
}

bool ReadDuctSegmentTable(const UniqueID& tableId, ConnectorShape shape, UInt32 crossSectionReferenceId,
                          ParamDict& params)
{
    if (shape == ConnectorShape::Rectangular) {
        const auto table = GetTable<DuctRectangularSegmentPreferenceTable>(tableId);
        if (!table) return false;
        SetText(params, MepKey::ElementSetName, table->GetName());
        // The rectangular table gives a description and no sizes. If it cannot be read the text is
        // empty and the result is still true.
        const Result<GS::UniString> description = table->GetDescription(crossSectionReferenceId);
        SetText(params, MepKey::Description, TextOrEmpty(description));
        return true;
    }
    if (shape == ConnectorShape::Circular) {
        const auto table = GetTable<DuctCircularSegmentPreferenceTable>(tableId);
        if (!table) return false;
        return ReadCircularSegmentRow(*table, crossSectionReferenceId, params);
    }
    // Shapes other than rectangular and circular have no table here and count as success, unlike
    // in the pipe version below.
    return true;
}

bool ReadPipeSegmentTable(const UniqueID& tableId, ConnectorShape shape, UInt32 crossSectionReferenceId,
                          ParamDict& params)
{
    // Pipes are looked up in a circular table only; any other shape gives false even though the
    // segment values are already filled.
    if (shape != ConnectorShape::Circular) return false;
    const std::optional<PipeSegmentPreferenceTable> table = GetTable<PipeSegmentPreferenceTable>(tableId);
    if (!table) return false;
    return ReadCircularSegmentRow(*table, crossSectionReferenceId, params);
}

bool ReadPipeTransitionTable(const UniqueID& tableId, double narrowerHeight, double widerHeight, ParamDict& params)
{
    const std::optional<PipeTransitionPreferenceTable> found = GetTable<PipeTransitionPreferenceTable>(tableId);
    if (!found) return false;
    const PipeTransitionPreferenceTable& table = *found;
    SetText(params, MepKey::ElementSetName, table.GetName());
    // The description is the one value taken from the row. When it is not asked for, the search is
    // skipped, and a transition without a matching row then still succeeds.
    if (!params.ContainsKey(MepKey::Description)) return true;
    UInt32 row = 0;
    if (!FindTransitionRow(table, narrowerHeight, widerHeight, row)) return false;
    const Result<UInt32> beginId = table.GetBeginReferenceId(row);
    if (beginId.IsErr()) return ReportMEPError(beginId.UnwrapErr());
    const Result<UInt32> endId = table.GetEndReferenceId(row);
    if (endId.IsErr()) return ReportMEPError(endId.UnwrapErr());
    // A transition row is identified by the pair of begin and end ids, so validity and description
    // are both asked for with the two together, in the row's own order and not the order of the
    // ports.
    const Result<bool> valid = table.IsRowValidByReferenceIds(beginId.Unwrap(), endId.Unwrap());
    if (valid.IsErr()) return ReportMEPError(valid.UnwrapErr());
    if (!valid.Unwrap()) return false;
    const Result<GS::UniString> description = table.GetDescriptionByReferenceIds(beginId.Unwrap(), endId.Unwrap());
    SetText(params, MepKey::Description, TextOrEmpty(description));
    return true;
}

// Appends to parts without clearing it: first the routing element, then each node followed by its
// bends and transitions, then each routing segment followed by its rigid segments. One node with
// two bends and two segments of one rigid piece each give 1 + 3 + 4 = 8 guids. An unreadable node
// or segment is reported and left out with its children; an unreadable routing element adds
// nothing.
void GetRoutingElementParts(const API_Guid& routingElementGuid, GS::Array<API_Guid>& parts)
{
    const Result<RoutingElement> result = RoutingElement::Get(OwnId(routingElementGuid));
    if (result.IsErr()) {
        ReportMEPError(result.UnwrapErr());
        return;
    }
    const RoutingElement& routingElement = result.Unwrap();
    parts.Push(routingElementGuid);
    for (const UniqueID& nodeId : routingElement.GetRoutingNodeIds()) {
        const Result<RoutingNode> node = RoutingNode::Get(nodeId);
        if (node.IsErr()) {
            ReportMEPError(node.UnwrapErr());
            continue;
        }
        parts.Push(nodeId.GetGuid());
        for (const UniqueID& bend : node.Unwrap().GetBendIds()) parts.Push(bend.GetGuid());
        for (const UniqueID& transition : node.Unwrap().GetTransitionIds()) parts.Push(transition.GetGuid());
    }
    for (const UniqueID& segmentId : routingElement.GetRoutingSegmentIds()) {
        const Result<RoutingSegment> segment = RoutingSegment::Get(segmentId);
        if (segment.IsErr()) {
            ReportMEPError(segment.UnwrapErr());
            continue;
        }
        parts.Push(segmentId.GetGuid());
        for (const UniqueID& rigid : segment.Unwrap().GetRigidSegmentIds()) parts.Push(rigid.GetGuid());
    }
}

const GS::Array<API_Guid>& GetCachedRoutingElementParts(const API_Guid& routingElementGuid)
{
    GS::HashTable<API_Guid, GS::Array<API_Guid>>& cache = PartsCache();
    if (!cache.ContainsKey(routingElementGuid)) {
        GS::Array<API_Guid> parts;
        GetRoutingElementParts(routingElementGuid, parts);
        // The list is stored whatever came of the read, so an empty or partial one is also served
        // again until ClearCache.
        cache.Add(routingElementGuid, parts);
    }
    return cache.Get(routingElementGuid);
}

GSErrCode GetRelatedElements(const API_Guid& elemGuid, GS::Array<API_Guid>& guids)
{
    API_Elem_Head elemHead;
    elemHead.guid = elemGuid;
    const GSErrCode err = ACAPI_Element_GetHeader(&elemHead);
    if (err != NoError) return err;
    // For an element that is not external the call succeeds and guids keeps what the caller had in
    // it; the array is cleared only past this point.
    if (elemHead.type.typeID != API_ExternalElemID) return NoError;
    guids.Clear();
    if (IsRoutingElement(elemHead.type)) {
        guids = GetCachedRoutingElementParts(elemGuid);
        return NoError;
    }
    if (!IsBend(elemHead.type) && !IsRigidSegment(elemHead.type)) return NoError;
    UniqueID routingElementId;
    // A failed step has been reported by then and ends in an empty list with NoError, so the error
    // code speaks for the header read alone.
    if (OwningRoutingElement(elemHead, routingElementId))
        guids = GetCachedRoutingElementParts(routingElementId.GetGuid());
    return NoError;
}

// Both caches go together, as they describe the same routing elements. References returned earlier
// by the two cached getters must not be used after this.
void ClearCache()
{
    SharedDataCache().Clear();
    PartsCache().Clear();
}

// Maps a routing element type to the bend type of its domain, cable carriers included, although
// ReadMEP has no branch for them.
API_Guid GetBendTypeID(const API_Guid& routingElementTypeId)
{
    return SameDomainType(routingElementTypeId, VentilationBendID, PipingBendID, CableCarrierBendID);
}

API_Guid GetRigidSegmentTypeID(const API_Guid& routingElementTypeId)
{
    return SameDomainType(routingElementTypeId, VentilationRigidSegmentID, PipingRigidSegmentID,
                          CableCarrierRigidSegmentID);
}

API_Guid GetTransitionTypeID(const API_Guid& routingElementTypeId)
{
    return SameDomainType(routingElementTypeId, VentilationTransitionID, PipingTransitionID,
                          CableCarrierTransitionID);
}

}  // namespace MEPv1
