// ACAPI::MEP answered from the project's MEP model. Each call is counted as a host call under
// "ACAPI::MEP::<Class>::<Method>" and fails when Host::FailHostCall or the model's failures say so.
#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>

#include "ACAPI/MEPAPI.hpp"
#include "API/ErrorCodes.hpp"
#include "HostCallState.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"

using namespace Host::Model;

// The token the host hands the loaded add-on; fixed so that ids made in tests match.
API_Token ACAPI_GetToken() { return API_Guid{0x51554C4D, 0x4144, 0x4F4E, 0x80, 0x00, {0x54, 0x4F, 0x4B, 0x45, 0x4E, 0x01}}; }

namespace ACAPI {
namespace MEP {

namespace {

// Asks for the current project on each call, so nothing here holds on to a model between calls.
const MepModel& Model() { return Host::GetProject().mep; }

// Shared answer for an id with a foreign token, a null guid, an unknown guid, or an object of
// another kind; the caller cannot tell these apart.
Error NotFound()
{
    return Error{APIERR_BADID, "The MEP element or object with the given id does not exist."};
}

// Takes the middle of the sentence: "factor radius of the bend" gives "The factor radius of the
// bend is not set."
Error Missing(const char* what) { return Error{APIERR_GENERAL, GS::UniString("The ") + what + " is not set."}; }

Error RowOutOfRange() { return Error{APIERR_BADINDEX, "The row index is out of range of the preference table."}; }

Error UnknownReferenceId()
{
    return Error{APIERR_BADPARS, "The preference table has no row with the given reference id."};
}

// The call's failure, if it is made to fail: by Host::FailHostCall, else by the model's failures.
std::optional<Error> EnterCall(const std::string& call, const API_Guid& object)
{
    // Comes first so that the call is counted whatever its outcome, and a code forced here wins
    // over the model's failures.
    if (const GSErrCode code = HostImpl::EnterHostCall(("ACAPI::MEP::" + call).c_str())) {
        char text[64];
        // The code is padded to eight hex digits: 5 reads 0x00000005. The cast shows a negative
        // code as its bit pattern.
        std::snprintf(text, sizeof text, "The operation failed with error code 0x%08X.", static_cast<unsigned>(code));
        return Error{code, text};
    }
    // The first entry that fits is used. An entry with a null object fails the call for every
    // object, so in the list it hides later entries for single objects of the same call.
    for (const MepFailure& failure : Model().failures)
        if (failure.call == call && (failure.object == APINULLGuid || failure.object == object))
            return Error{failure.code, failure.text};
    return std::nullopt;
}

// The token has to match as well as the guid, so an id made with another token is refused even
// when its guid is in the model.
bool IsOurs(const UniqueID& id) { return id.GetToken() == ACAPI_GetToken() && id.GetGuid() != APINULLGuid; }

// A model element whose project element is still there.
bool ElementExists(const API_Guid& guid) { return FindElement(std::as_const(Host::GetProject()), guid) != nullptr; }

// A routing node with the element that holds it. Both pointers are set together and lead into the
// project's model, so they are used only within one call; a null node means that nothing was
// found.
struct NodeAt {
    const MepRoutingElement* routing = nullptr;
    const MepRoutingNode* node = nullptr;
};

// The same pairing for a routing segment.
struct SegmentAt {
    const MepRoutingElement* routing = nullptr;
    const MepRoutingSegment* segment = nullptr;
};

// Calls visit with each node and its routing element until visit returns true, which ends both
// loops. A search therefore returns false to go on and true once it has its match.
template <class Visit>
void ForEachNode(Visit visit)
{
    for (const MepRoutingElement& r : Model().routingElements)
        for (const MepRoutingNode& node : r.nodes)
            if (visit(r, node)) return;
}

// Same contract as ForEachNode, over the segments.
template <class Visit>
void ForEachSegment(Visit visit)
{
    for (const MepRoutingElement& r : Model().routingElements)
        for (const MepRoutingSegment& segment : r.segments)
            if (visit(r, segment)) return;
}

// Ids handed out carry the token of the id that was asked with, so they pass IsOurs when the
// caller hands them back.
UniqueID Id(const API_Guid& guid, const UniqueID& asker) { return UniqueID(guid, asker.GetToken()); }

// A null guid in the model means "not set" and becomes an empty optional, which the getters answer
// with Missing instead of handing out an id that leads nowhere.
std::optional<UniqueID> OptionalId(const API_Guid& guid, const UniqueID& asker)
{
    if (guid == APINULLGuid) return std::nullopt;
    return Id(guid, asker);
}

// The pointer leads into the model; null when no table has the guid.
const MepPreferenceTable* FindTable(const API_Guid& guid)
{
    for (const MepPreferenceTable& table : Model().tables)
        if (table.guid == guid) return &table;
    return nullptr;
}

// Calls on a table are named for the table's own class, whichever class declared the method.
std::string TableCall(const API_Guid& table, const char* fallbackClass, const char* method)
{
    // The table is looked up in the model just for its kind. When it is no longer there, the class
    // name given by the getter is used, so the call still has a name to be counted under.
    const MepPreferenceTable* found = FindTable(table);
    const std::string cls = found != nullptr ? std::string(MepTableKindKey(found->kind)) + "PreferenceTable"
                                             : std::string(fallbackClass);
    return cls + "::" + method;
}

}  // namespace

// Turns model records into the classes the API hands out by writing their fields directly. Each
// Make gets the id the caller asked with and passes it to Id for its token. Getters on the result
// then read these fields and do not search the model again for the value.
struct HostAccess {
    // Nodes and segments are handed out as ids in the model's order; the caller fetches each by
    // its own Get.
    static RoutingElement Make(const MepRoutingElement& r, const UniqueID& id)
    {
        RoutingElement e;
        e.id_ = id;
        e.mepSystem_ = r.system;
        e.polyLine_ = r.polyLine;
        e.branchTable_ = OptionalId(r.branchTable, id);
        for (const MepRoutingNode& node : r.nodes) e.nodes_.Push(Id(node.guid, id));
        for (const MepRoutingSegment& segment : r.segments) e.segments_.Push(Id(segment.guid, id));
        return e;
    }

    static RoutingNode Make(const NodeAt& at, const UniqueID& id)
    {
        RoutingNode n;
        // The id is that of the project element, which is what RoutingElement::Get looks for.
        n.routingElement_ = Id(at.routing->element, id);
        for (const MepBend& bend : at.node->bends) n.bends_.Push(Id(bend.element, id));
        for (const MepTransition& transition : at.node->transitions) n.transitions_.Push(Id(transition.element, id));
        return n;
    }

    // Needs the routing element beside the segment to fill the way back up to it.
    static RoutingSegment Make(const SegmentAt& at, const UniqueID& id)
    {
        const MepRoutingSegment& s = *at.segment;
        RoutingSegment e;
        e.id_ = id;
        e.routingElement_ = Id(at.routing->element, id);
        e.preferenceTable_ = Id(s.preferenceTable, id);
        e.shape_ = s.shape;
        e.width_ = s.width;
        e.height_ = s.height;
        e.wallThickness_ = s.wallThickness;
        // May be unset; GetCrossSectionReferenceId then answers with an error.
        e.referenceId_ = s.referenceId;
        for (const MepRigidSegment& rigid : s.rigidSegments) e.rigidSegments_.Push(Id(rigid.element, id));
        return e;
    }

    // The guid of the routing segment comes from the search, which knows in whose list the rigid
    // segment was found.
    static RigidSegment Make(const MepRigidSegment& s, const API_Guid& routingSegment, const UniqueID& id)
    {
        RigidSegment e;
        e.routingSegment_ = Id(routingSegment, id);
        e.length_ = s.length;
        e.width_ = s.width;
        e.height_ = s.height;
        e.insulation_ = s.insulation;
        return e;
    }

    // The node's guid is handed in by the search that found the bend. The factor radius and the
    // preference table may both be unset, which their getters report.
    static Bend Make(const MepBend& b, const API_Guid& node, const UniqueID& id)
    {
        Bend e;
        e.id_ = id;
        e.width_ = b.width;
        e.height_ = b.height;
        e.radius_ = b.radius;
        e.factorRadius_ = b.factorRadius;
        e.insulation_ = b.insulation;
        e.routingNode_ = Id(node, id);
        e.shape_ = b.shape;
        e.preferenceTable_ = OptionalId(b.preferenceTable, id);
        return e;
    }

    // The two ports are given as ids only; their shape and size come from Port::Get.
    static Transition Make(const MepTransition& t, const API_Guid& node, const UniqueID& id)
    {
        Transition e;
        e.id_ = id;
        e.length_ = t.length;
        e.insulation_ = t.insulation;
        e.routingNode_ = Id(node, id);
        e.widerPort_ = Id(t.wider.guid, id);
        e.narrowerPort_ = Id(t.narrower.guid, id);
        e.preferenceTable_ = OptionalId(t.preferenceTable, id);
        return e;
    }

    // Takes no id, since a port here carries nothing but its shape and size.
    static Port Make(const MepPort& p)
    {
        Port e;
        e.shape_ = p.shape;
        e.width_ = p.width;
        e.height_ = p.height;
        return e;
    }

    // Serves both the duct and the pipe reference set, which hold only a name here.
    template <class T>
    static T MakeSet(const GS::UniString& name)
    {
        T set;
        set.name_ = name;
        return set;
    }

    // The common body of the tables' Get methods. A table whose kind is not in the list is
    // answered like an unknown id, so a pipe table's id cannot be opened as a duct table.
    template <class T>
    static Result<T> GetTable(const char* call, const UniqueID& id, std::initializer_list<MepTableKind> kinds)
    {
        if (auto failure = EnterCall(call, id.GetGuid())) return *failure;
        // Stays null for a foreign id, so a single test below covers a wrong token, an unknown
        // guid and a wrong kind.
        const MepPreferenceTable* found = IsOurs(id) ? FindTable(id.GetGuid()) : nullptr;
        bool kindFits = false;
        // The null test has to come before the kind is read. Once a kind fits, found is known to
        // be set.
        for (const MepTableKind kind : kinds) kindFits = kindFits || (found != nullptr && found->kind == kind);
        if (!kindFits) return NotFound();
        T table;
        // The fields are reached through the base class, so one body can fill any of the table
        // classes.
        PreferenceTableBase& base = table;
        base.id_ = id;
        base.name_ = found->name;
        base.rows_ = found->rows;
        return table;
    }

    static const PreferenceTableBase& Base(const PreferenceTableBase& table) { return table; }
    // This and the next two give the templates below a way to the table's id and rows.
    static const API_Guid& TableGuid(const PreferenceTableBase& table) { return table.id_.GetGuid(); }
    static const GS::Array<PreferenceTableRow>& Rows(const PreferenceTableBase& table) { return table.rows_; }
    static const PreferenceTableRow* RowOf(const PreferenceTableBase& table, UInt32 referenceId)
    {
        return table.Row(referenceId);
    }
};

namespace {

// A row getter: counted under the table's class, refused for a row out of range.
template <class T, class Field>
Result<T> RowValue(const PreferenceTableBase& table, const char* cls, const char* method, UInt32 row, Field field)
{
    // A forced failure is answered before the row is looked at, so it shows up even for a row out
    // of range.
    const API_Guid& guid = HostAccess::TableGuid(table);
    if (auto failure = EnterCall(TableCall(guid, cls, method), guid)) return *failure;
    const GS::Array<PreferenceTableRow>& rows = HostAccess::Rows(table);
    // Rows count from 0: a table with three rows takes 0 to 2, and an empty table refuses every
    // index.
    if (row >= rows.GetSize()) return RowOutOfRange();
    return static_cast<T>(field(rows[row]));
}

// A lookup by reference id: refused for an id no row has.
template <class T, class Field>
Result<T> ByReference(const PreferenceTableBase& table, const char* cls, const char* method, UInt32 referenceId,
                      Field field)
{
    // The order is the same as in RowValue: count the call, answer a forced failure, then search.
    const API_Guid& guid = HostAccess::TableGuid(table);
    if (auto failure = EnterCall(TableCall(guid, cls, method), guid)) return *failure;
    const PreferenceTableRow* row = HostAccess::RowOf(table, referenceId);
    if (row == nullptr) return UnknownReferenceId();
    return static_cast<T>(field(*row));
}

}  // namespace

const PreferenceTableRow* PreferenceTableBase::Row(UInt32 referenceId) const
{
    // With a repeated reference id the first row wins. The pointer leads into this table's own
    // rows, so the table must outlive its use.
    for (const PreferenceTableRow& row : rows_)
        if (row.referenceId == referenceId) return &row;
    return nullptr;
}

GS::Array<UniqueID> CollectAllMEPElements(const API_Token& token)
{
    // The result is a plain array with no room for an error, so the call is only counted.
    HostImpl::EnterHostCall("ACAPI::MEP::CollectAllMEPElements");
    GS::Array<UniqueID> ids;
    // A foreign token gets an empty list, not an error.
    if (token != ACAPI_GetToken()) return ids;
    const Host::Model::Project& project = Host::GetProject();
    // Walks the project's elements, not the MEP model, so an element that is no longer in the
    // project is not listed. A null kind marks an element that the model does not know.
    for (const auto& entry : project.elements)
        if (MepKindOf(project.mep, entry.key) != APINULLGuid) ids.Push(UniqueID(entry.key, token));
    return ids;
}

Result<DuctReferenceSet> DuctReferenceSet::Get()
{
    // There is no object to name, so of the model's failures only those without an object can
    // apply.
    if (auto failure = EnterCall("DuctReferenceSet::Get", APINULLGuid)) return *failure;
    // An unset name means that the project has no such set.
    if (!Model().ductReferenceSet) return Missing("duct reference set of the project");
    return HostAccess::MakeSet<DuctReferenceSet>(*Model().ductReferenceSet);
}

Result<PipeReferenceSet> PipeReferenceSet::Get()
{
    // Asks with no object, as for the duct set.
    if (auto failure = EnterCall("PipeReferenceSet::Get", APINULLGuid)) return *failure;
    if (!Model().pipeReferenceSet) return Missing("pipe reference set of the project");
    return HostAccess::MakeSet<PipeReferenceSet>(*Model().pipeReferenceSet);
}

Result<RoutingElement> RoutingElement::Get(const UniqueID& id)
{
    if (auto failure = EnterCall("RoutingElement::Get", id.GetGuid())) return *failure;
    // The model may still describe an element that the project has lost; that counts as not found.
    if (!IsOurs(id) || !ElementExists(id.GetGuid())) return NotFound();
    for (const MepRoutingElement& r : Model().routingElements)
        if (r.element == id.GetGuid()) return HostAccess::Make(r, id);
    return NotFound();
}

Result<UniqueID> RoutingElement::GetBranchPreferenceTableId() const
{
    if (auto failure = EnterCall("RoutingElement::GetBranchPreferenceTableId", id_.GetGuid())) return *failure;
    // Get left this empty when the model held a null guid for the table.
    if (!branchTable_) return Missing("branch preference table of the routing element");
    return *branchTable_;
}

// The guid is looked up among the nodes of all routing elements. For a foreign id the search is
// skipped, so at stays empty and the answer is NotFound.
Result<RoutingNode> RoutingNode::Get(const UniqueID& id)
{
    if (auto failure = EnterCall("RoutingNode::Get", id.GetGuid())) return *failure;
    NodeAt at;
    if (IsOurs(id))
        ForEachNode([&](const MepRoutingElement& r, const MepRoutingNode& node) {
            if (node.guid != id.GetGuid()) return false;
            // Captured by reference, so the match outlives the visit.
            at = NodeAt{&r, &node};
            return true;
        });
    if (at.node == nullptr) return NotFound();
    return HostAccess::Make(at, id);
}

// Works as RoutingNode::Get does, over the segments.
Result<RoutingSegment> RoutingSegment::Get(const UniqueID& id)
{
    if (auto failure = EnterCall("RoutingSegment::Get", id.GetGuid())) return *failure;
    SegmentAt at;
    if (IsOurs(id))
        ForEachSegment([&](const MepRoutingElement& r, const MepRoutingSegment& segment) {
            if (segment.guid != id.GetGuid()) return false;
            at = SegmentAt{&r, &segment};
            return true;
        });
    if (at.segment == nullptr) return NotFound();
    return HostAccess::Make(at, id);
}

Result<UInt32> RoutingSegment::GetCrossSectionReferenceId() const
{
    if (auto failure = EnterCall("RoutingSegment::GetCrossSectionReferenceId", id_.GetGuid())) return *failure;
    // Told apart from a reference id of 0, which is a value and is returned.
    if (!referenceId_) return Missing("cross-section reference id of the routing segment");
    return *referenceId_;
}

// A rigid segment is a project element of its own, so it must still exist there as well as in the
// model. The search goes through the list of each routing segment.
Result<RigidSegment> RigidSegment::Get(const UniqueID& id)
{
    if (auto failure = EnterCall("RigidSegment::Get", id.GetGuid())) return *failure;
    std::optional<RigidSegment> made;
    if (IsOurs(id) && ElementExists(id.GetGuid()))
        ForEachSegment([&](const MepRoutingElement&, const MepRoutingSegment& segment) {
            for (const MepRigidSegment& rigid : segment.rigidSegments) {
                if (rigid.element != id.GetGuid()) continue;
                // Built inside the search because the owning segment is known only there.
                made = HostAccess::Make(rigid, segment.guid, id);
                // Ends the outer walk too; the false below moves on to the next routing segment.
                return true;
            }
            return false;
        });
    if (!made) return NotFound();
    return *made;
}

// Bends are kept in the routing nodes, so the search runs over nodes, and the node found becomes
// the bend's way back.
Result<Bend> Bend::Get(const UniqueID& id)
{
    if (auto failure = EnterCall("Bend::Get", id.GetGuid())) return *failure;
    std::optional<Bend> made;
    if (IsOurs(id) && ElementExists(id.GetGuid()))
        ForEachNode([&](const MepRoutingElement&, const MepRoutingNode& node) {
            for (const MepBend& bend : node.bends) {
                if (bend.element != id.GetGuid()) continue;
                made = HostAccess::Make(bend, node.guid, id);
                return true;
            }
            return false;
        });
    if (!made) return NotFound();
    return *made;
}

Result<double> Bend::GetFactorRadius() const
{
    if (auto failure = EnterCall("Bend::GetFactorRadius", id_.GetGuid())) return *failure;
    // The model may leave the factor radius unset; the bend's plain radius is not used in its
    // place.
    if (!factorRadius_) return Missing("factor radius of the bend");
    return *factorRadius_;
}

Result<UniqueID> Bend::GetPreferenceTable() const
{
    if (auto failure = EnterCall("Bend::GetPreferenceTable", id_.GetGuid())) return *failure;
    // Empty when the model held a null guid for the bend's table.
    if (!preferenceTable_) return Missing("preference table of the bend");
    return *preferenceTable_;
}

// Ports exist only as the two ends of a transition, so the nodes' transitions are searched and the
// port's own guid is compared.
Result<Port> Port::Get(const UniqueID& id)
{
    if (auto failure = EnterCall("Port::Get", id.GetGuid())) return *failure;
    std::optional<Port> made;
    if (IsOurs(id))
        ForEachNode([&](const MepRoutingElement&, const MepRoutingNode& node) {
            for (const MepTransition& t : node.transitions) {
                // Lists the addresses of both ends so that one loop body serves them; the wider
                // one is tried first.
                for (const MepPort* port : {&t.wider, &t.narrower}) {
                    if (port->guid != id.GetGuid()) continue;
                    made = HostAccess::Make(*port);
                    return true;
                }
            }
            return false;
        });
    if (!made) return NotFound();
    return *made;
}

// Found the way a bend is: the element must still be in the project, and the node that lists it
// gives routingNode_.
Result<Transition> Transition::Get(const UniqueID& id)
{
    if (auto failure = EnterCall("Transition::Get", id.GetGuid())) return *failure;
    std::optional<Transition> made;
    if (IsOurs(id) && ElementExists(id.GetGuid()))
        ForEachNode([&](const MepRoutingElement&, const MepRoutingNode& node) {
            for (const MepTransition& t : node.transitions) {
                if (t.element != id.GetGuid()) continue;
                made = HostAccess::Make(t, node.guid, id);
                return true;
            }
            return false;
        });
    if (!made) return NotFound();
    return *made;
}

Result<UniqueID> Transition::GetPreferenceTable() const
{
    if (auto failure = EnterCall("Transition::GetPreferenceTable", id_.GetGuid())) return *failure;
    // Empty when the model held a null guid for the transition's table.
    if (!preferenceTable_) return Missing("preference table of the transition");
    return *preferenceTable_;
}

// ---- preference tables ----

Result<DuctElbowPreferenceTable> DuctElbowPreferenceTable::Get(const UniqueID& id)
{
    // The text is the name under which the call is counted and made to fail, so it has to match
    // the class and method.
    return HostAccess::GetTable<DuctElbowPreferenceTable>("DuctElbowPreferenceTable::Get", id,
                                                          {MepTableKind::DuctElbow});
}

Result<PipeElbowPreferenceTable> PipeElbowPreferenceTable::Get(const UniqueID& id)
{
    return HostAccess::GetTable<PipeElbowPreferenceTable>("PipeElbowPreferenceTable::Get", id,
                                                          {MepTableKind::PipeElbow});
}

Result<DuctRectangularSegmentPreferenceTable> DuctRectangularSegmentPreferenceTable::Get(const UniqueID& id)
{
    // Rectangular and circular duct segments have separate table kinds, so an id of one is not
    // found by the other's Get.
    return HostAccess::GetTable<DuctRectangularSegmentPreferenceTable>(
        "DuctRectangularSegmentPreferenceTable::Get", id, {MepTableKind::DuctRectangularSegment});
}

Result<DuctCircularSegmentPreferenceTable> DuctCircularSegmentPreferenceTable::Get(const UniqueID& id)
{
    return HostAccess::GetTable<DuctCircularSegmentPreferenceTable>("DuctCircularSegmentPreferenceTable::Get", id,
                                                                    {MepTableKind::DuctCircularSegment});
}

Result<PipeSegmentPreferenceTable> PipeSegmentPreferenceTable::Get(const UniqueID& id)
{
    return HostAccess::GetTable<PipeSegmentPreferenceTable>("PipeSegmentPreferenceTable::Get", id,
                                                            {MepTableKind::PipeSegment});
}

Result<PipeTransitionPreferenceTable> PipeTransitionPreferenceTable::Get(const UniqueID& id)
{
    return HostAccess::GetTable<PipeTransitionPreferenceTable>("PipeTransitionPreferenceTable::Get", id,
                                                               {MepTableKind::PipeTransition});
}

namespace {
// Fallback class names for TableCall, which uses them only when the model no longer has the table.
constexpr const char* kElbow = "DuctElbowPreferenceTable";
constexpr const char* kRectangular = "DuctRectangularSegmentPreferenceTable";
constexpr const char* kCircular = "DuctCircularSegmentPreferenceTable";
constexpr const char* kTransition = "PipeTransitionPreferenceTable";
}  // namespace

Result<double> DuctElbowPreferenceTable::GetDiameter(UInt32 row) const
{
    // RowValue does the counting and the range check; the lambda only picks the column, and runs
    // only for a row that exists.
    return RowValue<double>(*this, kElbow, "GetDiameter", row, [](const PreferenceTableRow& r) { return r.diameter; });
}

Result<double> DuctElbowPreferenceTable::GetRadius(UInt32 row) const
{
    return RowValue<double>(*this, kElbow, "GetRadius", row, [](const PreferenceTableRow& r) { return r.radius; });
}

Result<UInt32> DuctElbowPreferenceTable::GetReferenceId(UInt32 row) const
{
    // Leads from a row index to the id that the ByReferenceId getters take.
    return RowValue<UInt32>(*this, kElbow, "GetReferenceId", row,
                            [](const PreferenceTableRow& r) { return r.referenceId; });
}

Result<bool> DuctElbowPreferenceTable::IsRowValidByReferenceId(UInt32 referenceId) const
{
    // An id that no row has is answered with an error, not with false; false means that the row is
    // there but marked as not valid.
    return ByReference<bool>(*this, kElbow, "IsRowValidByReferenceId", referenceId,
                             [](const PreferenceTableRow& r) { return r.valid; });
}

Result<GS::UniString> DuctElbowPreferenceTable::GetDescriptionByReferenceId(UInt32 referenceId) const
{
    return ByReference<GS::UniString>(*this, kElbow, "GetDescriptionByReferenceId", referenceId,
                                      [](const PreferenceTableRow& r) { return r.description; });
}

Result<double> DuctElbowPreferenceTable::GetDiameterByReferenceId(UInt32 referenceId) const
{
    return ByReference<double>(*this, kElbow, "GetDiameterByReferenceId", referenceId,
                               [](const PreferenceTableRow& r) { return r.diameter; });
}

Result<double> DuctElbowPreferenceTable::GetRadiusByReferenceId(UInt32 referenceId) const
{
    return ByReference<double>(*this, kElbow, "GetRadiusByReferenceId", referenceId,
                               [](const PreferenceTableRow& r) { return r.radius; });
}

Result<GS::UniString> DuctRectangularSegmentPreferenceTable::GetDescription(UInt32 referenceId) const
{
    // Takes a reference id, not a row index, although the method's name does not say so.
    return ByReference<GS::UniString>(*this, kRectangular, "GetDescription", referenceId,
                                      [](const PreferenceTableRow& r) { return r.description; });
}

Result<bool> DuctCircularSegmentPreferenceTable::IsRowValidByReferenceId(UInt32 referenceId) const
{
    // As for the elbow table, an unknown id is an error and not false.
    return ByReference<bool>(*this, kCircular, "IsRowValidByReferenceId", referenceId,
                             [](const PreferenceTableRow& r) { return r.valid; });
}

Result<GS::UniString> DuctCircularSegmentPreferenceTable::GetDescriptionByReferenceId(UInt32 referenceId) const
{
    return ByReference<GS::UniString>(*this, kCircular, "GetDescriptionByReferenceId", referenceId,
                                      [](const PreferenceTableRow& r) { return r.description; });
}

Result<double> DuctCircularSegmentPreferenceTable::GetDiameterByReferenceId(UInt32 referenceId) const
{
    return ByReference<double>(*this, kCircular, "GetDiameterByReferenceId", referenceId,
                               [](const PreferenceTableRow& r) { return r.diameter; });
}

Result<double> DuctCircularSegmentPreferenceTable::GetWallThicknessByReferenceId(UInt32 referenceId) const
{
    // Read from the row of this table, not from the wall thickness stored on a routing segment.
    return ByReference<double>(*this, kCircular, "GetWallThicknessByReferenceId", referenceId,
                               [](const PreferenceTableRow& r) { return r.wallThickness; });
}

Result<double> PipeTransitionPreferenceTable::GetBeginDiameter(UInt32 row) const
{
    // The begin side of a transition uses the row's plain diameter column; only the end side has a
    // column of its own.
    return RowValue<double>(*this, kTransition, "GetBeginDiameter", row,
                            [](const PreferenceTableRow& r) { return r.diameter; });
}

Result<double> PipeTransitionPreferenceTable::GetEndDiameter(UInt32 row) const
{
    return RowValue<double>(*this, kTransition, "GetEndDiameter", row,
                            [](const PreferenceTableRow& r) { return r.endDiameter; });
}

Result<UInt32> PipeTransitionPreferenceTable::GetBeginReferenceId(UInt32 row) const
{
    // The plain reference id is the begin side's, and endReferenceId belongs to the other end.
    return RowValue<UInt32>(*this, kTransition, "GetBeginReferenceId", row,
                            [](const PreferenceTableRow& r) { return r.referenceId; });
}

Result<UInt32> PipeTransitionPreferenceTable::GetEndReferenceId(UInt32 row) const
{
    return RowValue<UInt32>(*this, kTransition, "GetEndReferenceId", row,
                            [](const PreferenceTableRow& r) { return r.endReferenceId; });
}

namespace {

// Transition rows are named by both of their reference ids.
template <class T, class Field>
Result<T> ByReferences(const PreferenceTableBase& table, const char* method, UInt32 begin, UInt32 end, Field field)
{
    const API_Guid& guid = HostAccess::TableGuid(table);
    if (auto failure = EnterCall(TableCall(guid, kTransition, method), guid)) return *failure;
    // Both ids must match, each on its own side: a row from 10 to 20 is found by (10, 20) but not
    // by (20, 10). The first such row wins.
    for (const PreferenceTableRow& row : HostAccess::Rows(table))
        if (row.referenceId == begin && row.endReferenceId == end) return static_cast<T>(field(row));
    return UnknownReferenceId();
}

}  // namespace

Result<bool> PipeTransitionPreferenceTable::IsRowValidByReferenceIds(UInt32 beginReferenceId,
                                                                     UInt32 endReferenceId) const
{
    // False only for a row that exists and is marked as not valid; a pair that no row has is an
    // error.
    return ByReferences<bool>(*this, "IsRowValidByReferenceIds", beginReferenceId, endReferenceId,
                              [](const PreferenceTableRow& r) { return r.valid; });
}

Result<GS::UniString> PipeTransitionPreferenceTable::GetDescriptionByReferenceIds(UInt32 beginReferenceId,
                                                                                  UInt32 endReferenceId) const
{
    // The pair is given in the order begin, end, as GetBeginReferenceId and GetEndReferenceId
    // return it for a row.
    return ByReferences<GS::UniString>(*this, "GetDescriptionByReferenceIds", beginReferenceId, endReferenceId,
                                       [](const PreferenceTableRow& r) { return r.description; });
}

}  // namespace MEP
}  // namespace ACAPI
