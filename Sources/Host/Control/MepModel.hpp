#pragma once
// The project's MEP model: what the host's ACAPI::MEP calls answer from. Routing elements,
// their bends, transitions and rigid segments, and the stand-alone MEP elements are project
// elements of type API_ExternalElemID named here by GUID; routing nodes, routing segments,
// ports and preference tables are objects of this model only, with GUIDs of their own.
#include <optional>
#include <string>

#include "ACAPI/MEPAPI.hpp"
#include "API/APIGuid.hpp"
#include "API/Attributes.hpp"
#include "API/Coords.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

namespace Host {
namespace Model {

enum class MepDomain { Ventilation, Piping, CableCarrier };

// An attribute of the MEP system table (API_MEPSystemID).
struct MepSystem {
    API_AttributeIndex index = 0;
    GS::UniString name;
    API_Guid guid;

    bool operator==(const MepSystem& o) const { return index == o.index && name == o.name && guid == o.guid; }
};

struct MepPort {
    API_Guid guid;
    ACAPI::MEP::ConnectorShape shape = ACAPI::MEP::ConnectorShape::Rectangular;
    double width = 0.0;
    double height = 0.0;

    bool operator==(const MepPort& o) const;
};

struct MepRigidSegment {
    API_Guid element;
    double length = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::optional<double> insulation;

    bool operator==(const MepRigidSegment& o) const;
};

struct MepRoutingSegment {
    API_Guid guid;
    ACAPI::MEP::ConnectorShape shape = ACAPI::MEP::ConnectorShape::Rectangular;
    double width = 0.0;
    double height = 0.0;
    double wallThickness = 0.0;
    std::optional<UInt32> referenceId;
    API_Guid preferenceTable;  // null: none
    GS::Array<MepRigidSegment> rigidSegments;

    bool operator==(const MepRoutingSegment& o) const;
};

struct MepBend {
    API_Guid element;
    ACAPI::MEP::ConnectorShape shape = ACAPI::MEP::ConnectorShape::Rectangular;
    double width = 0.0;
    double height = 0.0;
    double radius = 0.0;
    std::optional<double> factorRadius;
    std::optional<double> insulation;
    API_Guid preferenceTable;  // null: none

    bool operator==(const MepBend& o) const;
};

struct MepTransition {
    API_Guid element;
    double length = 0.0;
    std::optional<double> insulation;
    MepPort wider;
    MepPort narrower;
    API_Guid preferenceTable;  // null: none

    bool operator==(const MepTransition& o) const;
};

struct MepRoutingNode {
    API_Guid guid;
    GS::Array<MepBend> bends;
    GS::Array<MepTransition> transitions;

    bool operator==(const MepRoutingNode& o) const;
};

// Its parts take their kinds from its domain.
struct MepRoutingElement {
    API_Guid element;
    MepDomain domain = MepDomain::Ventilation;
    API_AttributeIndex system = 0;  // 0: none
    GS::Array<API_Coord3D> polyLine;
    API_Guid branchTable;  // null: none
    GS::Array<MepRoutingNode> nodes;
    GS::Array<MepRoutingSegment> segments;

    bool operator==(const MepRoutingElement& o) const;
};

// A branch, accessory, equipment, terminal, fitting or flexible segment: a kind and nothing else.
struct MepStandaloneElement {
    API_Guid element;
    API_Guid kind;  // one of the ACAPI::MEP::…ID

    bool operator==(const MepStandaloneElement& o) const { return element == o.element && kind == o.kind; }
};

enum class MepTableKind {
    DuctElbow,
    PipeElbow,
    DuctRectangularSegment,
    DuctCircularSegment,
    PipeSegment,
    PipeTransition
};

// Rows are kept as the interface hands them out.
using MepTableRow = ACAPI::MEP::PreferenceTableRow;

struct MepPreferenceTable {
    API_Guid guid;
    MepTableKind kind = MepTableKind::DuctElbow;
    GS::UniString name;  // unique among the tables
    GS::Array<MepTableRow> rows;

    bool operator==(const MepPreferenceTable& o) const;
};

// A call made to fail: every call of that name ("RoutingElement::Get", "Port::Get",
// "RoutingSegment::GetCrossSectionReferenceId" …), for one element or object or (null) for all,
// answers the error.
struct MepFailure {
    std::string call;
    API_Guid object;
    GSErrCode code = 0;
    GS::UniString text;

    bool operator==(const MepFailure& o) const;
};

struct MepModel {
    std::optional<GS::UniString> ductReferenceSet;  // none: DuctReferenceSet::Get fails
    std::optional<GS::UniString> pipeReferenceSet;
    GS::Array<MepSystem> systems;  // by index
    GS::Array<MepRoutingElement> routingElements;
    GS::Array<MepStandaloneElement> elements;
    GS::Array<MepPreferenceTable> tables;
    GS::Array<MepFailure> failures;

    bool operator==(const MepModel& o) const;
    bool operator!=(const MepModel& o) const { return !(*this == o); }
};

// ---- queries (Impl/Mep/MepModel.cpp) ----

// The kind (API_ElemType::classID) of an element of the model; null for any other element.
API_Guid MepKindOf(const MepModel& model, const API_Guid& element);
bool IsMepGuidUsed(const MepModel& model, const API_Guid& guid);

// The project file's words: "VentilationRigidSegment" … for kinds, "Rectangular" … for shapes,
// "DuctElbow" … for tables, "Ventilation" … for domains. From* give false for an unknown word.
const char* MepKindKey(const API_Guid& kind);
bool MepKindFromKey(const std::string& key, API_Guid* kind);
const char* MepShapeKey(ACAPI::MEP::ConnectorShape shape);
bool MepShapeFromKey(const std::string& key, ACAPI::MEP::ConnectorShape* shape);
const char* MepTableKindKey(MepTableKind kind);
bool MepTableKindFromKey(const std::string& key, MepTableKind* kind);
MepDomain MepDomainOf(const API_Guid& kind);
// The kind of a routing element's part in its domain: "RoutingElement", "RigidSegment", "Bend",
// "Transition".
API_Guid MepPartKind(MepDomain domain, const char* part);

}  // namespace Model
}  // namespace Host

namespace ACAPI {
namespace MEP {
bool operator==(const PreferenceTableRow& a, const PreferenceTableRow& b);
}  // namespace MEP
}  // namespace ACAPI
