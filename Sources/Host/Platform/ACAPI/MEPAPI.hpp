#pragma once
// The host's MEP interface: ventilation, piping and cable-carrier elements (element type 150)
// as objects addressed by UniqueID. Every call answers with a Result that holds either the
// object or an error with a code and a message text.
#include <optional>
#include <utility>

#include "API/APIGuid.hpp"
#include "API/Attributes.hpp"
#include "API/Coords.hpp"
#include "API/Elements.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// The identity an add-on shows the host; MEP ids carry it.
using API_Token = API_Guid;
API_Token ACAPI_GetToken();

namespace ACAPI {

struct Error {
    GSErrCode kind = NoError;
    GS::UniString text;
};

template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
    Result(Error error) : error_(std::move(error)) {}  // NOLINT: an error is a failure

    bool IsOk() const { return value_.has_value(); }
    bool IsErr() const { return !IsOk(); }
    // Only on success.
    const T& Unwrap() const { return *value_; }
    T& Unwrap() { return *value_; }
    // Only on failure.
    const Error& UnwrapErr() const { return error_; }

private:
    std::optional<T> value_;
    Error error_;
};

namespace MEP {

// An element or object of the MEP model; a GUID and the token of the add-on asking. An id with
// another add-on's token finds nothing.
class UniqueID {
public:
    UniqueID() = default;
    UniqueID(const API_Guid& guid, const API_Token& token) : guid_(guid), token_(token) {}
    const API_Guid& GetGuid() const { return guid_; }
    const API_Token& GetToken() const { return token_; }
    bool operator==(const UniqueID& o) const { return guid_ == o.guid_ && token_ == o.token_; }
    bool operator!=(const UniqueID& o) const { return !(*this == o); }

private:
    API_Guid guid_;
    API_Token token_;
};

// ---- element kinds: API_ElemType::classID of an element of type 150 ----

extern const API_Guid VentilationBranchID;
extern const API_Guid VentilationAccessoryID;
extern const API_Guid VentilationEquipmentID;
extern const API_Guid VentilationTerminalID;
extern const API_Guid VentilationFittingID;
extern const API_Guid VentilationRoutingElementID;
extern const API_Guid VentilationRigidSegmentID;
extern const API_Guid VentilationFlexibleSegmentID;
extern const API_Guid VentilationBendID;
extern const API_Guid VentilationTransitionID;
extern const API_Guid PipingBranchID;
extern const API_Guid PipingAccessoryID;
extern const API_Guid PipingEquipmentID;
extern const API_Guid PipingTerminalID;
extern const API_Guid PipingFittingID;
extern const API_Guid PipingRoutingElementID;
extern const API_Guid PipingRigidSegmentID;
extern const API_Guid PipingFlexibleSegmentID;
extern const API_Guid PipingBendID;
extern const API_Guid PipingTransitionID;
extern const API_Guid CableCarrierBranchID;
extern const API_Guid CableCarrierAccessoryID;
extern const API_Guid CableCarrierEquipmentID;
extern const API_Guid CableCarrierTerminalID;
extern const API_Guid CableCarrierFittingID;
extern const API_Guid CableCarrierRoutingElementID;
extern const API_Guid CableCarrierRigidSegmentID;
extern const API_Guid CableCarrierBendID;
extern const API_Guid CableCarrierTransitionID;

// By the domain of the element type.
bool IsVentilation(const API_ElemType& type);
bool IsPiping(const API_ElemType& type);
bool IsCableCarrier(const API_ElemType& type);
// By the kind, whatever the domain.
bool IsBranch(const API_ElemType& type);
bool IsAccessory(const API_ElemType& type);
bool IsEquipment(const API_ElemType& type);
bool IsTerminal(const API_ElemType& type);
bool IsFitting(const API_ElemType& type);
bool IsRoutingElement(const API_ElemType& type);
bool IsRigidSegment(const API_ElemType& type);
bool IsFlexibleSegment(const API_ElemType& type);
bool IsBend(const API_ElemType& type);
bool IsTransition(const API_ElemType& type);

// Every MEP element of the project, routing elements and their parts included, in project order.
GS::Array<UniqueID> CollectAllMEPElements(const API_Token& token);

// Cross-section shapes of segments, bends and ports.
enum class ConnectorShape : Int32 { Rectangular = 0, Circular = 1, Oval = 2, UShape = 3 };

// ---- reference sets: the project has one of each ----

class DuctReferenceSet {
public:
    static Result<DuctReferenceSet> Get();
    const GS::UniString& GetName() const { return name_; }

private:
    GS::UniString name_;
    friend struct HostAccess;
};

class PipeReferenceSet {
public:
    static Result<PipeReferenceSet> Get();
    const GS::UniString& GetName() const { return name_; }

private:
    GS::UniString name_;
    friend struct HostAccess;
};

// ---- the routing model ----

// A run of segments joined at nodes; its parts are the nodes (with their bends and
// transitions) and the segments (with their rigid segments).
class RoutingElement {
public:
    static Result<RoutingElement> Get(const UniqueID& id);
    // The MEP system attribute (API_MEPSystemID); 0 for none.
    API_AttributeIndex GetMEPSystem() const { return mepSystem_; }
    // The centre line through the nodes, in order.
    const GS::Array<API_Coord3D>& GetPolyLine() const { return polyLine_; }
    Result<UniqueID> GetBranchPreferenceTableId() const;
    const GS::Array<UniqueID>& GetRoutingNodeIds() const { return nodes_; }
    const GS::Array<UniqueID>& GetRoutingSegmentIds() const { return segments_; }

private:
    UniqueID id_;
    API_AttributeIndex mepSystem_ = 0;
    GS::Array<API_Coord3D> polyLine_;
    std::optional<UniqueID> branchTable_;
    GS::Array<UniqueID> nodes_;
    GS::Array<UniqueID> segments_;
    friend struct HostAccess;
};

class RoutingNode {
public:
    static Result<RoutingNode> Get(const UniqueID& id);
    const UniqueID& GetRoutingElementId() const { return routingElement_; }
    const GS::Array<UniqueID>& GetBendIds() const { return bends_; }
    const GS::Array<UniqueID>& GetTransitionIds() const { return transitions_; }

private:
    UniqueID routingElement_;
    GS::Array<UniqueID> bends_;
    GS::Array<UniqueID> transitions_;
    friend struct HostAccess;
};

// The stretch between two nodes, with its cross-section; built of rigid segments.
class RoutingSegment {
public:
    static Result<RoutingSegment> Get(const UniqueID& id);
    const UniqueID& GetRoutingElementId() const { return routingElement_; }
    const UniqueID& GetPreferenceTableId() const { return preferenceTable_; }
    ConnectorShape GetCrossSectionShape() const { return shape_; }
    double GetCrossSectionWidth() const { return width_; }
    double GetCrossSectionHeight() const { return height_; }
    double GetWallThickness() const { return wallThickness_; }
    // The row of the preference table the cross-section is taken from.
    Result<UInt32> GetCrossSectionReferenceId() const;
    const GS::Array<UniqueID>& GetRigidSegmentIds() const { return rigidSegments_; }

private:
    UniqueID id_;
    UniqueID routingElement_;
    UniqueID preferenceTable_;
    ConnectorShape shape_ = ConnectorShape::Rectangular;
    double width_ = 0.0;
    double height_ = 0.0;
    double wallThickness_ = 0.0;
    std::optional<UInt32> referenceId_;
    GS::Array<UniqueID> rigidSegments_;
    friend struct HostAccess;
};

class RigidSegment {
public:
    static Result<RigidSegment> Get(const UniqueID& id);
    const UniqueID& GetRoutingSegmentId() const { return routingSegment_; }
    double GetLength() const { return length_; }
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }
    // Empty when the segment has no insulation.
    std::optional<double> GetInsulationThickness() const { return insulation_; }

private:
    UniqueID routingSegment_;
    double length_ = 0.0;
    double width_ = 0.0;
    double height_ = 0.0;
    std::optional<double> insulation_;
    friend struct HostAccess;
};

class Bend {
public:
    static Result<Bend> Get(const UniqueID& id);
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }
    double GetRadius() const { return radius_; }
    Result<double> GetFactorRadius() const;
    std::optional<double> GetInsulationThickness() const { return insulation_; }
    const UniqueID& GetRoutingNodeId() const { return routingNode_; }
    ConnectorShape GetShape() const { return shape_; }
    Result<UniqueID> GetPreferenceTable() const;

private:
    UniqueID id_;
    double width_ = 0.0;
    double height_ = 0.0;
    double radius_ = 0.0;
    std::optional<double> factorRadius_;
    std::optional<double> insulation_;
    UniqueID routingNode_;
    ConnectorShape shape_ = ConnectorShape::Rectangular;
    std::optional<UniqueID> preferenceTable_;
    friend struct HostAccess;
};

// One end of a transition.
class Port {
public:
    static Result<Port> Get(const UniqueID& id);
    ConnectorShape GetShape() const { return shape_; }
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }

private:
    ConnectorShape shape_ = ConnectorShape::Rectangular;
    double width_ = 0.0;
    double height_ = 0.0;
    friend struct HostAccess;
};

class Transition {
public:
    static Result<Transition> Get(const UniqueID& id);
    double GetLength() const { return length_; }
    std::optional<double> GetInsulationThickness() const { return insulation_; }
    const UniqueID& GetRoutingNodeId() const { return routingNode_; }
    const UniqueID& GetWiderPortID() const { return widerPort_; }
    const UniqueID& GetNarrowerPortID() const { return narrowerPort_; }
    Result<UniqueID> GetPreferenceTable() const;

private:
    UniqueID id_;
    double length_ = 0.0;
    std::optional<double> insulation_;
    UniqueID routingNode_;
    UniqueID widerPort_;
    UniqueID narrowerPort_;
    std::optional<UniqueID> preferenceTable_;
    friend struct HostAccess;
};

// ---- preference tables: named tables of rows; a row's reference id names it for the
// ---- ByReferenceId lookups. Row getters take a row index 0 … GetSize()-1.

// One row as the host keeps it; each table reads the fields it has.
struct PreferenceTableRow {
    UInt32 referenceId = 0;
    UInt32 endReferenceId = 0;  // transitions: the row's other end
    bool valid = true;
    GS::UniString description;
    double diameter = 0.0;      // transitions: the begin diameter
    double endDiameter = 0.0;   // transitions
    double radius = 0.0;        // elbows
    double wallThickness = 0.0; // segments
};

// What the six tables share; each is its own class, got by its own id.
class PreferenceTableBase {
public:
    const GS::UniString& GetName() const { return name_; }
    UInt32 GetSize() const { return rows_.GetSize(); }

protected:
    UniqueID id_;
    GS::UniString name_;
    GS::Array<PreferenceTableRow> rows_;
    // The row of the reference id, or null; a refused lookup says why in error.
    const PreferenceTableRow* Row(UInt32 referenceId) const;
    friend struct HostAccess;
};

class DuctElbowPreferenceTable : public PreferenceTableBase {
public:
    static Result<DuctElbowPreferenceTable> Get(const UniqueID& id);
    Result<double> GetDiameter(UInt32 row) const;
    Result<double> GetRadius(UInt32 row) const;
    Result<UInt32> GetReferenceId(UInt32 row) const;
    Result<bool> IsRowValidByReferenceId(UInt32 referenceId) const;
    Result<GS::UniString> GetDescriptionByReferenceId(UInt32 referenceId) const;
    Result<double> GetDiameterByReferenceId(UInt32 referenceId) const;
    Result<double> GetRadiusByReferenceId(UInt32 referenceId) const;
};

class PipeElbowPreferenceTable : public DuctElbowPreferenceTable {
public:
    static Result<PipeElbowPreferenceTable> Get(const UniqueID& id);
};

class DuctRectangularSegmentPreferenceTable : public PreferenceTableBase {
public:
    static Result<DuctRectangularSegmentPreferenceTable> Get(const UniqueID& id);
    Result<GS::UniString> GetDescription(UInt32 referenceId) const;
};

class DuctCircularSegmentPreferenceTable : public PreferenceTableBase {
public:
    static Result<DuctCircularSegmentPreferenceTable> Get(const UniqueID& id);
    Result<bool> IsRowValidByReferenceId(UInt32 referenceId) const;
    Result<GS::UniString> GetDescriptionByReferenceId(UInt32 referenceId) const;
    Result<double> GetDiameterByReferenceId(UInt32 referenceId) const;
    Result<double> GetWallThicknessByReferenceId(UInt32 referenceId) const;
};

class PipeSegmentPreferenceTable : public DuctCircularSegmentPreferenceTable {
public:
    static Result<PipeSegmentPreferenceTable> Get(const UniqueID& id);
};

class PipeTransitionPreferenceTable : public PreferenceTableBase {
public:
    static Result<PipeTransitionPreferenceTable> Get(const UniqueID& id);
    Result<double> GetBeginDiameter(UInt32 row) const;
    Result<double> GetEndDiameter(UInt32 row) const;
    Result<UInt32> GetBeginReferenceId(UInt32 row) const;
    Result<UInt32> GetEndReferenceId(UInt32 row) const;
    Result<bool> IsRowValidByReferenceIds(UInt32 beginReferenceId, UInt32 endReferenceId) const;
    Result<GS::UniString> GetDescriptionByReferenceIds(UInt32 beginReferenceId, UInt32 endReferenceId) const;
};

}  // namespace MEP
}  // namespace ACAPI
