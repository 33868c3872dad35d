// The MEP model's kinds, words and equality.
#include "MepModel.hpp"

#include <cstddef>
#include <cstring>

namespace ACAPI {
namespace MEP {

namespace {

// Fixed, so that a kind reads the same in every run and every file.
constexpr API_Guid KindGuid(UChar n) { return API_Guid{0x6D3E5C10, 0x2B7A, 0x4E51, 0x8C, 0x4F, {0, 0, 0, 0, 0x15, n}}; }

}  // namespace

// The low digit names the part and the high digit the domain, so 0x07, 0x17 and 0x27 are the rigid
// segments of ventilation, piping and cable carriers. A new kind needs a number of its own, since
// lookups stop at the first row with an equal guid.
const API_Guid VentilationBranchID = KindGuid(0x01);
const API_Guid VentilationAccessoryID = KindGuid(0x02);
const API_Guid VentilationEquipmentID = KindGuid(0x03);
const API_Guid VentilationTerminalID = KindGuid(0x04);
const API_Guid VentilationFittingID = KindGuid(0x05);
const API_Guid VentilationRoutingElementID = KindGuid(0x06);
const API_Guid VentilationRigidSegmentID = KindGuid(0x07);
const API_Guid VentilationFlexibleSegmentID = KindGuid(0x08);
const API_Guid VentilationBendID = KindGuid(0x09);
const API_Guid VentilationTransitionID = KindGuid(0x0A);
const API_Guid PipingBranchID = KindGuid(0x11);
const API_Guid PipingAccessoryID = KindGuid(0x12);
const API_Guid PipingEquipmentID = KindGuid(0x13);
const API_Guid PipingTerminalID = KindGuid(0x14);
const API_Guid PipingFittingID = KindGuid(0x15);
const API_Guid PipingRoutingElementID = KindGuid(0x16);
const API_Guid PipingRigidSegmentID = KindGuid(0x17);
const API_Guid PipingFlexibleSegmentID = KindGuid(0x18);
const API_Guid PipingBendID = KindGuid(0x19);
const API_Guid PipingTransitionID = KindGuid(0x1A);
const API_Guid CableCarrierBranchID = KindGuid(0x21);
const API_Guid CableCarrierAccessoryID = KindGuid(0x22);
const API_Guid CableCarrierEquipmentID = KindGuid(0x23);
const API_Guid CableCarrierTerminalID = KindGuid(0x24);
const API_Guid CableCarrierFittingID = KindGuid(0x25);
const API_Guid CableCarrierRoutingElementID = KindGuid(0x26);
const API_Guid CableCarrierRigidSegmentID = KindGuid(0x27);
// 0x28 is skipped because cable carriers have no flexible segment here; bends and transitions keep
// the low digits 9 and A that they have in the other domains.
const API_Guid CableCarrierBendID = KindGuid(0x29);
const API_Guid CableCarrierTransitionID = KindGuid(0x2A);

}  // namespace MEP
}  // namespace ACAPI

namespace Host {
namespace Model {

namespace {

using ACAPI::MEP::ConnectorShape;

// One row ties a kind's guid to its full word and to the same word split into domain and part. The
// guid is held by address, so a row refers to the public constant and does not repeat its number.
struct KindWord {
    const API_Guid* kind;
    const char* word;
    MepDomain domain;
    const char* part;  // the kind without its domain
};

using namespace ACAPI::MEP;

// Each lookup between guid, word, domain and part runs over this table, so a kind without a row is
// unknown to all of them. The word and the domain and part pair must each stay unique, because
// searches return the first match. The part strings are also spelled out as literals in MepKindOf
// and in the Is... predicates; renaming one here alone makes those calls find nothing, with no
// compile error.
const KindWord kKinds[] = {
    {&VentilationBranchID, "VentilationBranch", MepDomain::Ventilation, "Branch"},
    {&VentilationAccessoryID, "VentilationAccessory", MepDomain::Ventilation, "Accessory"},
    {&VentilationEquipmentID, "VentilationEquipment", MepDomain::Ventilation, "Equipment"},
    {&VentilationTerminalID, "VentilationTerminal", MepDomain::Ventilation, "Terminal"},
    {&VentilationFittingID, "VentilationFitting", MepDomain::Ventilation, "Fitting"},
    {&VentilationRoutingElementID, "VentilationRoutingElement", MepDomain::Ventilation, "RoutingElement"},
    {&VentilationRigidSegmentID, "VentilationRigidSegment", MepDomain::Ventilation, "RigidSegment"},
    {&VentilationFlexibleSegmentID, "VentilationFlexibleSegment", MepDomain::Ventilation, "FlexibleSegment"},
    {&VentilationBendID, "VentilationBend", MepDomain::Ventilation, "Bend"},
    {&VentilationTransitionID, "VentilationTransition", MepDomain::Ventilation, "Transition"},
    {&PipingBranchID, "PipingBranch", MepDomain::Piping, "Branch"},
    {&PipingAccessoryID, "PipingAccessory", MepDomain::Piping, "Accessory"},
    {&PipingEquipmentID, "PipingEquipment", MepDomain::Piping, "Equipment"},
    {&PipingTerminalID, "PipingTerminal", MepDomain::Piping, "Terminal"},
    {&PipingFittingID, "PipingFitting", MepDomain::Piping, "Fitting"},
    {&PipingRoutingElementID, "PipingRoutingElement", MepDomain::Piping, "RoutingElement"},
    {&PipingRigidSegmentID, "PipingRigidSegment", MepDomain::Piping, "RigidSegment"},
    {&PipingFlexibleSegmentID, "PipingFlexibleSegment", MepDomain::Piping, "FlexibleSegment"},
    {&PipingBendID, "PipingBend", MepDomain::Piping, "Bend"},
    {&PipingTransitionID, "PipingTransition", MepDomain::Piping, "Transition"},
    {&CableCarrierBranchID, "CableCarrierBranch", MepDomain::CableCarrier, "Branch"},
    {&CableCarrierAccessoryID, "CableCarrierAccessory", MepDomain::CableCarrier, "Accessory"},
    {&CableCarrierEquipmentID, "CableCarrierEquipment", MepDomain::CableCarrier, "Equipment"},
    {&CableCarrierTerminalID, "CableCarrierTerminal", MepDomain::CableCarrier, "Terminal"},
    {&CableCarrierFittingID, "CableCarrierFitting", MepDomain::CableCarrier, "Fitting"},
    {&CableCarrierRoutingElementID, "CableCarrierRoutingElement", MepDomain::CableCarrier, "RoutingElement"},
    {&CableCarrierRigidSegmentID, "CableCarrierRigidSegment", MepDomain::CableCarrier, "RigidSegment"},
    {&CableCarrierBendID, "CableCarrierBend", MepDomain::CableCarrier, "Bend"},
    {&CableCarrierTransitionID, "CableCarrierTransition", MepDomain::CableCarrier, "Transition"},
};

// The result points into the static table, so it stays valid and must not be freed. Null means the
// guid is not an MEP kind, and callers have to test for it.
const KindWord* FindKind(const API_Guid& kind)
{
    for (const KindWord& k : kKinds)
        if (*k.kind == kind) return &k;
    return nullptr;
}

// A value and its word, for enumerations that need no more than a two-way mapping through KeyOf
// and ValueOf.
template <class T>
struct Word {
    T value;
    const char* word;
};

// The first row doubles as the fallback of KeyOf, so reordering the rows changes what an unlisted
// shape is written as.
constexpr Word<ConnectorShape> kShapes[] = {
    {ConnectorShape::Rectangular, "Rectangular"},
    {ConnectorShape::Circular, "Circular"},
    {ConnectorShape::Oval, "Oval"},
    {ConnectorShape::UShape, "UShape"},
};

constexpr Word<MepTableKind> kTables[] = {
    {MepTableKind::DuctElbow, "DuctElbow"},
    {MepTableKind::PipeElbow, "PipeElbow"},
    {MepTableKind::DuctRectangularSegment, "DuctRectangularSegment"},
    {MepTableKind::DuctCircularSegment, "DuctCircularSegment"},
    {MepTableKind::PipeSegment, "PipeSegment"},
    {MepTableKind::PipeTransition, "PipeTransition"},
};

// The array is taken by reference so that N is deduced and the loop covers the whole table. A
// value without a row yields the first word, for example "Rectangular" for an unlisted shape, so
// the result is never null.
template <class T, std::size_t N>
const char* KeyOf(const Word<T> (&words)[N], T value)
{
    for (const Word<T>& w : words)
        if (w.value == value) return w.word;
    return words[0].word;
}

// The match is exact and case-sensitive: "Oval" is found, "oval" is not. On failure *value keeps
// what the caller put there, so a default set beforehand survives.
template <class T, std::size_t N>
bool ValueOf(const Word<T> (&words)[N], const std::string& key, T* value)
{
    for (const Word<T>& w : words) {
        if (key != w.word) continue;
        *value = w.value;
        return true;
    }
    return false;
}

// Works for any item type with an element guid, which lets MepKindOf use it for bends, transitions
// and rigid segments alike.
template <class Element>
bool AnyElement(const GS::Array<Element>& items, const API_Guid& guid)
{
    for (const Element& item : items)
        if (item.element == guid) return true;
    return false;
}

}  // namespace

// The equality operators in this file list their fields by hand. A field added to a struct must be
// added to its operator too, or two models that differ only in that field will compare as equal.
bool MepPort::operator==(const MepPort& o) const
{
    return guid == o.guid && shape == o.shape && width == o.width && height == o.height;
}

bool MepRigidSegment::operator==(const MepRigidSegment& o) const
{
    return element == o.element && length == o.length && width == o.width && height == o.height &&
           insulation == o.insulation;
}

bool MepRoutingSegment::operator==(const MepRoutingSegment& o) const
{
    return guid == o.guid && shape == o.shape && width == o.width && height == o.height &&
           wallThickness == o.wallThickness && referenceId == o.referenceId && preferenceTable == o.preferenceTable &&
           rigidSegments == o.rigidSegments;
}

bool MepBend::operator==(const MepBend& o) const
{
    return element == o.element && shape == o.shape && width == o.width && height == o.height &&
           radius == o.radius && factorRadius == o.factorRadius && insulation == o.insulation &&
           preferenceTable == o.preferenceTable;
}

// The two ends are compared by role, so a transition with its wider and narrower ends exchanged is
// a different one.
bool MepTransition::operator==(const MepTransition& o) const
{
    return element == o.element && length == o.length && insulation == o.insulation && wider == o.wider &&
           narrower == o.narrower && preferenceTable == o.preferenceTable;
}

bool MepRoutingNode::operator==(const MepRoutingNode& o) const
{
    return guid == o.guid && bends == o.bends && transitions == o.transitions;
}

bool MepRoutingElement::operator==(const MepRoutingElement& o) const
{
    // The sizes must agree before the loop, which indexes both lines with the same i. With 3
    // points against 2, o.polyLine[2] would be out of range.
    if (polyLine.GetSize() != o.polyLine.GetSize()) return false;
    for (UIndex i = 0; i < polyLine.GetSize(); ++i) {
        const API_Coord3D& a = polyLine[i];
        const API_Coord3D& b = o.polyLine[i];
        // Coordinates are compared exactly, without a tolerance, and in order. The same route
        // drawn from its other end is therefore unequal, and so is a point moved by a rounding
        // error.
        if (a.x != b.x || a.y != b.y || a.z != b.z) return false;
    }
    return element == o.element && domain == o.domain && system == o.system && branchTable == o.branchTable &&
           nodes == o.nodes && segments == o.segments;
}

bool MepPreferenceTable::operator==(const MepPreferenceTable& o) const
{
    return guid == o.guid && kind == o.kind && name == o.name && rows == o.rows;
}

bool MepFailure::operator==(const MepFailure& o) const
{
    return call == o.call && object == o.object && code == o.code && text == o.text;
}

// Recorded failures count as part of the model: two models with the same elements but different
// failures are unequal.
bool MepModel::operator==(const MepModel& o) const
{
    return ductReferenceSet == o.ductReferenceSet && pipeReferenceSet == o.pipeReferenceSet &&
           systems == o.systems && routingElements == o.routingElements && elements == o.elements &&
           tables == o.tables && failures == o.failures;
}

// Finds an element wherever the model keeps it. A standalone element carries its own kind, while
// the kind of a routing element or of its parts is put together from the route's domain and the
// part's name. A bend in a piping route thus gives PipingBendID. The null guid means the model
// does not hold the element.
API_Guid MepKindOf(const MepModel& model, const API_Guid& element)
{
    for (const MepStandaloneElement& e : model.elements)
        if (e.element == element) return e.kind;
    for (const MepRoutingElement& r : model.routingElements) {
        if (r.element == element) return MepPartKind(r.domain, "RoutingElement");
        for (const MepRoutingNode& node : r.nodes) {
            if (AnyElement(node.bends, element)) return MepPartKind(r.domain, "Bend");
            if (AnyElement(node.transitions, element)) return MepPartKind(r.domain, "Transition");
        }
        for (const MepRoutingSegment& segment : r.segments)
            if (AnyElement(segment.rigidSegments, element)) return MepPartKind(r.domain, "RigidSegment");
    }
    return APINULLGuid;
}

// Looks through the guids of things that are not elements themselves: systems, tables, nodes,
// segments and the two ends of transitions. Element guids are not compared here; MepKindOf answers
// for those.
bool IsMepGuidUsed(const MepModel& model, const API_Guid& guid)
{
    for (const MepSystem& system : model.systems)
        if (system.guid == guid) return true;
    for (const MepPreferenceTable& table : model.tables)
        if (table.guid == guid) return true;
    for (const MepRoutingElement& r : model.routingElements) {
        for (const MepRoutingNode& node : r.nodes) {
            if (node.guid == guid) return true;
            for (const MepTransition& t : node.transitions)
                if (t.wider.guid == guid || t.narrower.guid == guid) return true;
        }
        for (const MepRoutingSegment& segment : r.segments)
            if (segment.guid == guid) return true;
    }
    return false;
}

// Null tells the caller that the guid is not an MEP kind, unlike the shape and table words, which
// fall back to a first entry.
const char* MepKindKey(const API_Guid& kind)
{
    const KindWord* found = FindKind(kind);
    return found != nullptr ? found->word : nullptr;
}

// The reverse of MepKindKey, by the full word: "PipingBend" is found, "Bend" alone is not. *kind
// is written only on success.
bool MepKindFromKey(const std::string& key, API_Guid* kind)
{
    for (const KindWord& k : kKinds) {
        if (key != k.word) continue;
        *kind = *k.kind;
        return true;
    }
    return false;
}

const char* MepShapeKey(ConnectorShape shape) { return KeyOf(kShapes, shape); }

bool MepShapeFromKey(const std::string& key, ConnectorShape* shape) { return ValueOf(kShapes, key, shape); }

const char* MepTableKindKey(MepTableKind kind) { return KeyOf(kTables, kind); }

bool MepTableKindFromKey(const std::string& key, MepTableKind* kind) { return ValueOf(kTables, key, kind); }

// An unknown kind reads as Ventilation, so the result alone does not prove that the guid is an MEP
// kind. Use MepKindKey or the ACAPI predicates where that matters.
MepDomain MepDomainOf(const API_Guid& kind)
{
    const KindWord* found = FindKind(kind);
    return found != nullptr ? found->domain : MepDomain::Ventilation;
}

// Domain and part must both match, and part must not be null because strcmp reads it. Piping with
// "Bend" gives PipingBendID; CableCarrier with "FlexibleSegment" has no row and gives the null
// guid.
API_Guid MepPartKind(MepDomain domain, const char* part)
{
    for (const KindWord& k : kKinds)
        if (k.domain == domain && std::strcmp(k.part, part) == 0) return *k.kind;
    return APINULLGuid;
}

}  // namespace Model
}  // namespace Host

namespace ACAPI {
namespace MEP {

// Defined in the row type's own namespace, so that argument-dependent lookup finds it when code in
// other namespaces compares rows.
bool operator==(const PreferenceTableRow& a, const PreferenceTableRow& b)
{
    return a.referenceId == b.referenceId && a.endReferenceId == b.endReferenceId && a.valid == b.valid &&
           a.description == b.description && a.diameter == b.diameter && a.endDiameter == b.endDiameter &&
           a.radius == b.radius && a.wallThickness == b.wallThickness;
}

namespace {

// The class guid is consulted only for external elements; a type with another typeID is rejected
// before its classID is read.
const Host::Model::KindWord* KindOfType(const API_ElemType& type)
{
    if (type.typeID != API_ExternalElemID) return nullptr;
    return Host::Model::FindKind(type.classID);
}

// The null test is needed instead of MepDomainOf, whose fallback would make every unknown type
// count as ventilation.
bool InDomain(const API_ElemType& type, Host::Model::MepDomain domain)
{
    const Host::Model::KindWord* kind = KindOfType(type);
    return kind != nullptr && kind->domain == domain;
}

bool OfPart(const API_ElemType& type, const char* part)
{
    const Host::Model::KindWord* kind = KindOfType(type);
    return kind != nullptr && std::strcmp(kind->part, part) == 0;
}

}  // namespace

// For a type with a row in the kind table exactly one of the three domain predicates is true; for
// any other type all three are false.
bool IsVentilation(const API_ElemType& type) { return InDomain(type, Host::Model::MepDomain::Ventilation); }
bool IsPiping(const API_ElemType& type) { return InDomain(type, Host::Model::MepDomain::Piping); }
bool IsCableCarrier(const API_ElemType& type) { return InDomain(type, Host::Model::MepDomain::CableCarrier); }
bool IsBranch(const API_ElemType& type) { return OfPart(type, "Branch"); }
bool IsAccessory(const API_ElemType& type) { return OfPart(type, "Accessory"); }
bool IsEquipment(const API_ElemType& type) { return OfPart(type, "Equipment"); }
bool IsTerminal(const API_ElemType& type) { return OfPart(type, "Terminal"); }
// Parts are matched by their exact name, so a bend or a transition is not also a fitting:
// VentilationBendID answers only to IsBend.
bool IsFitting(const API_ElemType& type) { return OfPart(type, "Fitting"); }
bool IsRoutingElement(const API_ElemType& type) { return OfPart(type, "RoutingElement"); }
bool IsRigidSegment(const API_ElemType& type) { return OfPart(type, "RigidSegment"); }
// Never true for a cable carrier, as that domain has no such row.
bool IsFlexibleSegment(const API_ElemType& type) { return OfPart(type, "FlexibleSegment"); }
bool IsBend(const API_ElemType& type) { return OfPart(type, "Bend"); }
bool IsTransition(const API_ElemType& type) { return OfPart(type, "Transition"); }

}  // namespace MEP
}  // namespace ACAPI
