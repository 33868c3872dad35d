/*
 * Converts the "mep" member of the project JSON to a MepModel and back. Reader checks the input
 * and fills the model in one pass, in which systems must come before the routing elements that
 * refer to them. References to preference tables are set aside and resolved after the arrays are
 * complete and the tables have their GUIDs. Failures come last, because they may name an object,
 * table or element read earlier. MepWriter walks the finished model in the same section order and
 * leaves out what the reader fills in by itself, so that written output can be read back.
 */
#include "ProjectFileMep.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "API/ErrorCodes.hpp"

namespace Host {
namespace ProjectFile {

using namespace Model;
using ACAPI::MEP::ConnectorShape;

namespace {

// Stands in when a failure gives no "text"; the writer then writes it out like a given text.
constexpr const char* kDefaultFailureText = "The operation failed.";

// Calls a failure may name: every failable call of the MEP interface.
bool IsFailableCall(const std::string& call)
{
    // Built once, on the first call, and kept for later lookups.
    static const std::set<std::string> calls = [] {
        std::set<std::string> names = {
            "DuctReferenceSet::Get", "PipeReferenceSet::Get", "RoutingElement::Get",
            "RoutingElement::GetBranchPreferenceTableId", "RoutingNode::Get", "RoutingSegment::Get",
            "RoutingSegment::GetCrossSectionReferenceId", "RigidSegment::Get", "Bend::Get", "Bend::GetFactorRadius",
            "Bend::GetPreferenceTable", "Port::Get", "Transition::Get", "Transition::GetPreferenceTable"};
        // Table classes without their common suffix, each with the methods it has besides Get.
        const std::pair<const char*, std::vector<const char*>> tables[] = {
            {"DuctElbow", {"GetDiameter", "GetRadius", "GetReferenceId", "IsRowValidByReferenceId",
                           "GetDescriptionByReferenceId", "GetDiameterByReferenceId", "GetRadiusByReferenceId"}},
            {"PipeElbow", {"GetDiameter", "GetRadius", "GetReferenceId", "IsRowValidByReferenceId",
                           "GetDescriptionByReferenceId", "GetDiameterByReferenceId", "GetRadiusByReferenceId"}},
            {"DuctRectangularSegment", {"GetDescription"}},
            {"DuctCircularSegment", {"IsRowValidByReferenceId", "GetDescriptionByReferenceId",
                                     "GetDiameterByReferenceId", "GetWallThicknessByReferenceId"}},
            {"PipeSegment", {"IsRowValidByReferenceId", "GetDescriptionByReferenceId", "GetDiameterByReferenceId",
                             "GetWallThicknessByReferenceId"}},
            {"PipeTransition", {"GetBeginDiameter", "GetEndDiameter", "GetBeginReferenceId", "GetEndReferenceId",
                                "IsRowValidByReferenceIds", "GetDescriptionByReferenceIds"}},
        };
        // "DuctElbow" with "GetDiameter" becomes "DuctElbowPreferenceTable::GetDiameter";
        // "DuctElbowPreferenceTable::Get" is added for the class itself.
        for (const auto& [table, methods] : tables) {
            const std::string cls = std::string(table) + "PreferenceTable::";
            names.insert(cls + "Get");
            for (const char* method : methods) names.insert(cls + method);
        }
        return names;
    }();
    // The whole name must match, including case and the class prefix.
    return calls.count(call) != 0;
}

// Turns a keyword into its value through fromKey, which returns false for a word it does not know.
// The parameter what only names the kind of word in the error message.
template <class T>
T ReadWord(const JsonNode& v, const char* what, bool (*fromKey)(const std::string&, T*))
{
    const std::string word = v.Utf8();
    T result{};
    if (!fromKey(word, &result)) v.Fail(std::string("unknown ") + what + " " + QuoteJsonText(word));
    return result;
}

// A missing key counts as 0, which is why the writer may leave out zero lengths in table rows.
// Zero itself is accepted, a negative number is an error.
double ReadLength(const JsonNode& object, const char* key)
{
    const auto v = object.Find(key);
    if (!v) return 0.0;
    const double value = v->Number();
    if (value < 0.0) v->Fail("expected a length of 0 or more");
    return value;
}

// Keeps a missing key apart from a given 0: no key gives nullopt, "insulation": 0 gives 0.0.
// MepWriter::Optional makes the same distinction when writing.
std::optional<double> ReadOptionalLength(const JsonNode& object, const char* key)
{
    if (!object.Find(key)) return std::nullopt;
    return ReadLength(object, key);
}

// The limits are those of an unsigned 32-bit number, so the cast cannot lose anything.
UInt32 ReadReferenceId(const JsonNode& v) { return static_cast<UInt32>(v.Integer(0, 0xFFFFFFFF)); }

// Takes exactly three numbers in the order in which WriteRouting writes them; a 2D point is
// refused.
API_Coord3D ReadPoint3D(const JsonNode& v)
{
    if (!v.Value().IsArray() || v.Size() != 3) v.Fail("expected a point [x, y, z]");
    return API_Coord3D{v.At(0).Number(), v.At(1).Number(), v.At(2).Number()};
}

// Accepts a code as hexadecimal text or as a number, signed or unsigned. "0x81060001", 2164654081
// and -2130313215 have the same 32 bits and give the same code. Zero is refused in both forms,
// since it would mean success.
GSErrCode ReadCode(const JsonNode& v)
{
    if (v.Value().IsString()) {
        const std::string text = v.Utf8();
        char* end = nullptr;
        const unsigned long long code = std::strtoull(text.c_str(), &end, 16);
        // The prefix is tested separately because strtoull in base 16 also takes digits without
        // it. *end catches trailing characters, as in "0x12zz". A value too long for strtoull
        // comes back as its maximum and so fails the upper limit too.
        if (text.rfind("0x", 0) != 0 || text.size() < 3 || *end != '\0' || code == 0 || code > 0xFFFFFFFFull)
            v.Fail("expected an error code such as \"0x81060001\", not " + QuoteJsonText(text));
        return static_cast<GSErrCode>(static_cast<UInt32>(code));
    }
    // The range spans both the signed and the unsigned 32-bit reading; the cast through UInt32
    // then maps a negative number to its bit pattern.
    const Int64 code = v.Integer(-2147483648LL, 0xFFFFFFFFLL);
    if (code == 0) v.Fail("0 is no error code");
    return static_cast<GSErrCode>(static_cast<UInt32>(code));
}

// Holds the state of one read: the elements already named and the table references still open. It
// appends straight to the project's model, so a failed read can leave the model partly filled.
class Reader {
public:
    Reader(Project& project, GuidPaths& guidPaths, const std::function<API_Guid(const JsonNode&)>& resolveElement)
        : project_(project), model_(project.mep), guidPaths_(guidPaths), resolveElement_(resolveElement)
    {
    }

    // The order matters. ReadSystemRef searches the systems at once, so they are read before the
    // routing elements. Tables could come later, because references to them are deferred. Failures
    // need the final GUIDs and the full set of named elements.
    void Read(const JsonNode& v)
    {
        v.CheckObject({"ductReferenceSet", "pipeReferenceSet", "systems", "tables", "routingElements", "elements",
                       "failures"});
        if (const auto set = v.Find("ductReferenceSet")) model_.ductReferenceSet = set->Text();
        if (const auto set = v.Find("pipeReferenceSet")) model_.pipeReferenceSet = set->Text();
        if (const auto systems = v.FindArray("systems"))
            for (const JsonNode& s : systems->Items()) ReadSystem(s);
        if (const auto tables = v.FindArray("tables"))
            for (const JsonNode& t : tables->Items()) ReadTable(t);
        if (const auto routing = v.FindArray("routingElements"))
            for (const JsonNode& r : routing->Items()) ReadRoutingElement(r);
        if (const auto elements = v.FindArray("elements"))
            for (const JsonNode& e : elements->Items()) ReadStandalone(e);
        // Made GUIDs only once every given one is known, and references to them after that.
        AssignGuids();
        // The target function runs only now, when nothing more is pushed, so the address it
        // returns points into the finished arrays.
        for (const auto& [json, target] : tableRefs_) *target(model_) = ResolveTable(json);
        if (const auto failures = v.FindArray("failures"))
            for (const JsonNode& f : failures->Items()) ReadFailure(f);
    }

private:
    using Target = std::function<API_Guid*(MepModel&)>;

    // Index and name must each be unique, because ReadSystemRef accepts either one and takes the
    // first match.
    void ReadSystem(const JsonNode& v)
    {
        v.CheckObject({"index", "name", "guid"});
        MepSystem system;
        const JsonNode index = v.Require("index");
        // Starts at 1 because 0 stands for "no system" in a routing element.
        system.index = static_cast<API_AttributeIndex>(index.Integer(1, 0x7FFFFFFF));
        system.name = v.Require("name").Text();
        for (const MepSystem& other : model_.systems) {
            if (other.index == system.index) index.Fail("MEP system index given twice");
            if (other.name == system.name) v.Require("name").Fail("MEP system name given twice");
        }
        system.guid = ReadOwnGuid(v, guidPaths_);
        model_.systems.Push(system);
    }

    // The name must be given and unique, since references look a table up by name first.
    void ReadTable(const JsonNode& v)
    {
        v.CheckObject({"name", "kind", "guid", "rows"});
        MepPreferenceTable table;
        const JsonNode name = v.Require("name");
        table.name = name.Text();
        if (table.name.IsEmpty()) name.Fail("a preference table needs a name");
        for (const MepPreferenceTable& other : model_.tables)
            if (other.name == table.name) name.Fail("preference table name given twice");
        // Has to be set before the rows are read: ReadRow decides by the kind which keys a row may
        // have.
        table.kind = ReadWord(v.Require("kind"), "preference table kind", MepTableKindFromKey);
        table.guid = ReadOwnGuid(v, guidPaths_);
        // Each row is pushed before the next one is read, so ReadRow sees all earlier rows and can
        // find duplicates.
        if (const auto rows = v.FindArray("rows"))
            for (const JsonNode& row : rows->Items()) table.rows.Push(ReadRow(row, table));
        model_.tables.Push(table);
    }

    // Reads one row of a table whose kind is known and whose rows so far are the earlier ones. A
    // wrong key is reported at the key itself, a repeated id at "referenceId".
    MepTableRow ReadRow(const JsonNode& v, const MepPreferenceTable& table)
    {
        const bool transition = table.kind == MepTableKind::PipeTransition;
        const bool elbow = table.kind == MepTableKind::DuctElbow || table.kind == MepTableKind::PipeElbow;
        v.CheckObject({"referenceId", "endReferenceId", "valid", "description", "diameter", "endDiameter", "radius",
                       "wallThickness"});
        // CheckObject above lets through the keys of every table kind; this refuses those that do
        // not fit the kind at hand. In a duct elbow table, for example, "radius" passes and
        // "wallThickness" fails.
        const auto only = [&](const char* key, bool allowed) {
            const auto found = v.Find(key);
            if (found && !allowed)
                found->Fail("a " + std::string(MepTableKindKey(table.kind)) + " table row has no " +
                            QuoteJsonText(std::string(key)));
        };
        only("endReferenceId", transition);
        only("endDiameter", transition);
        only("radius", elbow);
        only("wallThickness", !transition && !elbow);
        MepTableRow row;
        const JsonNode referenceId = v.Require("referenceId");
        row.referenceId = ReadReferenceId(referenceId);
        if (const auto end = v.Find("endReferenceId")) row.endReferenceId = ReadReferenceId(*end);
        // A pipe transition row is identified by both ids: 1 to 2 and 1 to 3 may stand in one
        // table, a second 1 to 2 may not. In the other kinds a repeated referenceId alone is an
        // error.
        for (const MepTableRow& other : table.rows)
            if (other.referenceId == row.referenceId && (!transition || other.endReferenceId == row.endReferenceId))
                referenceId.Fail("reference id given twice in the table");
        // Rows are valid unless marked otherwise, so WriteRow writes this key only for false.
        row.valid = v.Bool("valid", true);
        row.description = v.Text("description");
        row.diameter = ReadLength(v, "diameter");
        row.endDiameter = ReadLength(v, "endDiameter");
        row.radius = ReadLength(v, "radius");
        row.wallThickness = ReadLength(v, "wallThickness");
        return row;
    }

    // A project element of type 150, named once in the section.
    API_Guid ReadElement(const JsonNode& object)
    {
        const JsonNode v = object.Require("element");
        const API_Guid guid = resolveElement_(v);
        // The result of FindElement is used directly, so resolveElement_ has to give the GUID of
        // an element the project already holds.
        if (FindElement(std::as_const(project_), guid)->type != API_ExternalElemID)
            v.Fail("element " + v.Shown() + " is not of type \"External\"");
        // insert reports false for a GUID that is already in the set. The same set later tells
        // ResolveObject which elements belong to the section.
        if (!elements_.insert(guid).second) v.Fail("element " + v.Shown() + " given twice in \"mep\"");
        return guid;
    }

    // Keeps a copy of the JSON node, for the lookup and its error message, together with a
    // function that finds the field to fill. A plain pointer would not do: the object being read
    // is still a local that is copied into its parent, and the arrays can move as they grow.
    void DeferTable(const JsonNode& object, const char* key, Target target)
    {
        if (const auto v = object.Find(key)) tableRefs_.emplace_back(*v, std::move(target));
    }

    // Takes a system's name or its index and returns the index. With a system of index 3 named
    // "Supply", both "Supply" and 3 give 3. The number 0 means no system; any other unknown value
    // is an error.
    API_AttributeIndex ReadSystemRef(const JsonNode& v)
    {
        if (v.Value().IsString()) {
            const GS::UniString name = v.Text();
            for (const MepSystem& s : model_.systems)
                if (s.name == name) return s.index;
            v.Fail("unknown MEP system " + v.Shown());
        }
        const Int64 index = v.Integer(0, 0x7FFFFFFF);
        if (index == 0) return 0;
        for (const MepSystem& s : model_.systems)
            if (s.index == index) return s.index;
        v.Fail("unknown MEP system index " + std::to_string(index));
    }

    // Builds the routing element in a local and pushes it at the end, while the deferred table
    // references already use the place it will have.
    void ReadRoutingElement(const JsonNode& v)
    {
        v.CheckObject({"element", "kind", "system", "polyLine", "branchTable", "nodes", "segments"});
        // The size before the push is the index this element gets. That holds because nothing
        // called from here adds to routingElements.
        const UIndex r = model_.routingElements.GetSize();
        MepRoutingElement routing;
        routing.element = ReadElement(v);
        const JsonNode kindNode = v.Require("kind");
        const API_Guid kind = ReadWord(kindNode, "MEP element kind", MepKindFromKey);
        // The domain is taken from the kind first, so the next check only has to ask whether the
        // kind is that domain's routing element. A bend's kind fails there.
        routing.domain = MepDomainOf(kind);
        if (kind != MepPartKind(routing.domain, "RoutingElement")) kindNode.Fail("expected a routing element kind");
        if (const auto system = v.Find("system")) routing.system = ReadSystemRef(*system);
        if (const auto polyLine = v.FindArray("polyLine"))
            for (const JsonNode& point : polyLine->Items()) routing.polyLine.Push(ReadPoint3D(point));
        // The index is captured by value, as the function runs long after this call has returned.
        DeferTable(v, "branchTable", [r](MepModel& m) { return &m.routingElements[r].branchTable; });
        // The current size is passed as the index of the node about to be pushed; bends,
        // transitions and segments get theirs in the same way.
        if (const auto nodes = v.FindArray("nodes"))
            for (const JsonNode& node : nodes->Items()) routing.nodes.Push(ReadNode(node, r, routing.nodes.GetSize()));
        if (const auto segments = v.FindArray("segments"))
            for (const JsonNode& segment : segments->Items())
                routing.segments.Push(ReadSegment(segment, r, routing.segments.GetSize()));
        model_.routingElements.Push(routing);
    }

    // r and n are the positions of the routing element and of this node, passed down only so that
    // the parts can say where their table reference goes.
    MepRoutingNode ReadNode(const JsonNode& v, UIndex r, UIndex n)
    {
        v.CheckObject({"guid", "bends", "transitions"});
        MepRoutingNode node;
        node.guid = ReadOwnGuid(v, guidPaths_);
        if (const auto bends = v.FindArray("bends"))
            for (const JsonNode& b : bends->Items()) node.bends.Push(ReadBend(b, r, n, node.bends.GetSize()));
        if (const auto transitions = v.FindArray("transitions"))
            for (const JsonNode& t : transitions->Items())
                node.transitions.Push(ReadTransition(t, r, n, node.transitions.GetSize()));
        return node;
    }

    // r, n and b locate the bend in the finished model for the deferred table reference.
    MepBend ReadBend(const JsonNode& v, UIndex r, UIndex n, UIndex b)
    {
        v.CheckObject({"element", "shape", "width", "height", "radius", "factorRadius", "insulation",
                       "preferenceTable"});
        MepBend bend;
        bend.element = ReadElement(v);
        if (const auto shape = v.Find("shape")) bend.shape = ReadWord(*shape, "shape", MepShapeFromKey);
        bend.width = ReadLength(v, "width");
        bend.height = ReadLength(v, "height");
        bend.radius = ReadLength(v, "radius");
        // Stays unset when not given. Unlike the lengths, it is not checked for a negative value.
        if (const auto factor = v.Find("factorRadius")) bend.factorRadius = factor->Number();
        bend.insulation = ReadOptionalLength(v, "insulation");
        DeferTable(v, "preferenceTable",
                   [r, n, b](MepModel& m) { return &m.routingElements[r].nodes[n].bends[b].preferenceTable; });
        return bend;
    }

    // A missing port is no error: the default port is returned, and AssignGuids still handles its
    // GUID along with the others.
    MepPort ReadPort(const JsonNode& object, const char* key)
    {
        MepPort port;
        const auto v = object.Find(key);
        if (!v) return port;
        v->CheckObject({"guid", "shape", "width", "height"});
        port.guid = ReadOwnGuid(*v, guidPaths_);
        if (const auto shape = v->Find("shape")) port.shape = ReadWord(*shape, "shape", MepShapeFromKey);
        port.width = ReadLength(*v, "width");
        port.height = ReadLength(*v, "height");
        return port;
    }

    // r, n and t locate the transition for its deferred table reference. Both ports are optional.
    MepTransition ReadTransition(const JsonNode& v, UIndex r, UIndex n, UIndex t)
    {
        v.CheckObject({"element", "length", "insulation", "wider", "narrower", "preferenceTable"});
        MepTransition transition;
        transition.element = ReadElement(v);
        transition.length = ReadLength(v, "length");
        transition.insulation = ReadOptionalLength(v, "insulation");
        transition.wider = ReadPort(v, "wider");
        transition.narrower = ReadPort(v, "narrower");
        DeferTable(v, "preferenceTable",
                   [r, n, t](MepModel& m) { return &m.routingElements[r].nodes[n].transitions[t].preferenceTable; });
        return transition;
    }

    // r and s locate the segment for its deferred table reference.
    MepRoutingSegment ReadSegment(const JsonNode& v, UIndex r, UIndex s)
    {
        v.CheckObject({"guid", "shape", "width", "height", "wallThickness", "referenceId", "preferenceTable",
                       "rigidSegments"});
        MepRoutingSegment segment;
        segment.guid = ReadOwnGuid(v, guidPaths_);
        if (const auto shape = v.Find("shape")) segment.shape = ReadWord(*shape, "shape", MepShapeFromKey);
        segment.width = ReadLength(v, "width");
        segment.height = ReadLength(v, "height");
        segment.wallThickness = ReadLength(v, "wallThickness");
        // Left unset when missing, because 0 is a possible reference id.
        if (const auto referenceId = v.Find("referenceId")) segment.referenceId = ReadReferenceId(*referenceId);
        DeferTable(v, "preferenceTable", [r, s](MepModel& m) { return &m.routingElements[r].segments[s].preferenceTable; });
        // Rigid segments have no table reference, so they need no index and are read in place.
        if (const auto rigid = v.FindArray("rigidSegments")) {
            for (const JsonNode& item : rigid->Items()) {
                item.CheckObject({"element", "length", "width", "height", "insulation"});
                MepRigidSegment part;
                part.element = ReadElement(item);
                part.length = ReadLength(item, "length");
                part.width = ReadLength(item, "width");
                part.height = ReadLength(item, "height");
                part.insulation = ReadOptionalLength(item, "insulation");
                segment.rigidSegments.Push(part);
            }
        }
        return segment;
    }

    // Reads an MEP element that is not part of a route.
    void ReadStandalone(const JsonNode& v)
    {
        v.CheckObject({"element", "kind"});
        MepStandaloneElement element;
        element.element = ReadElement(v);
        const JsonNode kindNode = v.Require("kind");
        element.kind = ReadWord(kindNode, "MEP element kind", MepKindFromKey);
        const MepDomain domain = MepDomainOf(element.kind);
        // These kinds have their place inside a routing element, where their sizes and tables can
        // be given. They are compared within the element's own domain.
        for (const char* part : {"RoutingElement", "RigidSegment", "Bend", "Transition"})
            if (element.kind == MepPartKind(domain, part))
                kindNode.Fail("a " + QuoteJsonText(kindNode.Utf8()) + " belongs in \"routingElements\"");
        model_.elements.Push(element);
    }

    // Visits the objects that carry a GUID of their own. Routing elements, bends, transitions and
    // rigid segments are identified by their project element instead, so of a transition only the
    // two ports are handled. A new type with its own GUID has to be added here.
    void AssignGuids()
    {
        for (MepSystem& s : model_.systems) AssignGuid(project_, &s.guid);
        for (MepPreferenceTable& t : model_.tables) AssignGuid(project_, &t.guid);
        for (MepRoutingElement& r : model_.routingElements) {
            for (MepRoutingNode& node : r.nodes) {
                AssignGuid(project_, &node.guid);
                for (MepTransition& t : node.transitions) {
                    AssignGuid(project_, &t.wider.guid);
                    AssignGuid(project_, &t.narrower.guid);
                }
            }
            for (MepRoutingSegment& segment : r.segments) AssignGuid(project_, &segment.guid);
        }
    }

    // By name, or by GUID.
    API_Guid ResolveTable(const JsonNode& v)
    {
        const GS::UniString text = v.Text();
        // Names are tried first, so a table whose name looks like a GUID is still found by that
        // name.
        for (const MepPreferenceTable& table : model_.tables)
            if (table.name == text) return table.guid;
        const API_Guid guid = APIGuidFromString(text);
        // The null GUID is excluded so that it can never match a table.
        for (const MepPreferenceTable& table : model_.tables)
            if (guid != APINULLGuid && table.guid == guid) return table.guid;
        v.Fail("unknown preference table " + v.Shown());
    }

    // Only the call is required. Without "object" the failure keeps the default object, and
    // without "code" it gets APIERR_GENERAL.
    void ReadFailure(const JsonNode& v)
    {
        v.CheckObject({"call", "object", "code", "text"});
        MepFailure failure;
        const JsonNode call = v.Require("call");
        failure.call = call.Utf8();
        // A misspelt call is reported here instead of becoming a failure that matches no call.
        if (!IsFailableCall(failure.call)) call.Fail("unknown MEP call " + call.Shown());
        if (const auto object = v.Find("object")) failure.object = ResolveObject(*object);
        failure.code = APIERR_GENERAL;
        if (const auto code = v.Find("code")) failure.code = ReadCode(*code);
        failure.text = v.Text("text", kDefaultFailureText);
        model_.failures.Push(failure);
    }

    // An object's GUID, a preference table's name, or an element of the section.
    API_Guid ResolveObject(const JsonNode& v)
    {
        const GS::UniString text = v.Text();
        const API_Guid guid = APIGuidFromString(text);
        // Only a GUID in use in the section counts; other text goes on to be tried as a table name
        // and then as an element.
        if (guid != APINULLGuid && IsMepGuidUsed(model_, guid)) return guid;
        for (const MepPreferenceTable& table : model_.tables)
            if (table.name == text) return table.guid;
        const API_Guid element = resolveElement_(v);
        // An element may exist in the project without being named in this section; a failure
        // cannot refer to such a one.
        if (elements_.count(element) == 0) v.Fail("element " + v.Shown() + " is not in \"mep\"");
        return element;
    }

    Project& project_;
    // The same object as project_.mep, so changes through either one are seen by both.
    MepModel& model_;
    GuidPaths& guidPaths_;
    // Refers to the caller's function, which must outlive the Reader.
    const std::function<API_Guid(const JsonNode&)>& resolveElement_;
    // Filled by ReadElement, and read by ResolveObject after all the elements are in.
    std::set<API_Guid> elements_;
    // Open table references in reading order, emptied of meaning once Read has resolved them.
    std::vector<std::pair<JsonNode, Target>> tableRefs_;
};

// ---- writing ----

class MepWriter {
public:
    // Keeps only references to its arguments, so it must not outlive the call that supplies them.
    MepWriter(Writer& w, const MepModel& model, const std::function<GS::UniString(const API_Guid&)>& elementRef)
        : w_(w), model_(model), elementRef_(elementRef)
    {
    }

    // Writes the key and the whole object. The caller must have an object open in the writer.
    void Write()
    {
        w_.Key("mep");
        w_.StartObject();
        if (model_.ductReferenceSet) Text("ductReferenceSet", *model_.ductReferenceSet);
        if (model_.pipeReferenceSet) Text("pipeReferenceSet", *model_.pipeReferenceSet);
        // Array opens and closes the object around each item, so these functions write members
        // only.
        Array("systems", model_.systems, [&](const MepSystem& s) {
            Integer("index", s.index);
            Text("name", s.name);
            Guid("guid", s.guid);
        });
        Array("tables", model_.tables, [&](const MepPreferenceTable& t) {
            Text("name", t.name);
            w_.Key("kind");
            w_.String(MepTableKindKey(t.kind));
            Guid("guid", t.guid);
            Array("rows", t.rows, [&](const MepTableRow& row) { WriteRow(t.kind, row); });
        });
        Array("routingElements", model_.routingElements, [&](const MepRoutingElement& r) { WriteRouting(r); });
        Array("elements", model_.elements, [&](const MepStandaloneElement& e) {
            Text("element", elementRef_(e.element));
            w_.Key("kind");
            w_.String(MepKindKey(e.kind));
        });
        Array("failures", model_.failures, [&](const MepFailure& f) {
            w_.Key("call");
            w_.String(f.call.c_str());
            // A failure without an object has no "object" key, and reading it back gives none
            // again.
            if (f.object != APINULLGuid) Text("object", ObjectRef(f.object));
            // "0x", eight digits and the terminator take 11 characters.
            char code[16];
            // The cast to UInt32 keeps a negative code at eight digits: -2130313215 is written as
            // 0x81060001, a form ReadCode accepts.
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(static_cast<UInt32>(f.code)));
            w_.Key("code");
            w_.String(code);
            Text("text", f.text);
        });
        w_.EndObject();
    }

private:
    // Writes an array of objects, calling each for the members of one item. An empty array is left
    // out with its key, which reads back as empty.
    template <class T, class Each>
    void Array(const char* key, const GS::Array<T>& items, Each each)
    {
        if (items.IsEmpty()) return;
        w_.Key(key);
        w_.StartArray();
        for (const T& item : items) {
            w_.StartObject();
            each(item);
            w_.EndObject();
        }
        w_.EndArray();
    }

    void Text(const char* key, const GS::UniString& text)
    {
        w_.Key(key);
        WriteText(w_, text);
    }
    void Guid(const char* key, const API_Guid& guid) { Text(key, APIGuidToString(guid)); }
    void Integer(const char* key, Int64 value)
    {
        w_.Key(key);
        w_.Int64(value);
    }
    void Number(const char* key, double value)
    {
        w_.Key(key);
        w_.Double(value);
    }
    // For values whose missing key is read as 0, so nothing is lost by leaving them out.
    void NonZero(const char* key, double value)
    {
        if (value != 0.0) Number(key, value);
    }
    // Writes a value that is set even if it is 0, since a missing key would read back as unset.
    void Optional(const char* key, const std::optional<double>& value)
    {
        if (value) Number(key, *value);
    }
    void Shape(ConnectorShape shape)
    {
        w_.Key("shape");
        w_.String(MepShapeKey(shape));
    }
    // Writes the reference by the table's name, which ResolveTable tries first. If no table has
    // the GUID, no key is written.
    void Table(const API_Guid& guid)
    {
        for (const MepPreferenceTable& t : model_.tables)
            if (t.guid == guid) Text("preferenceTable", t.name);
    }

    // Objects of the section are written by GUID, anything else through the caller's elementRef_.
    // ResolveObject accepts both forms.
    GS::UniString ObjectRef(const API_Guid& guid) const
    {
        if (!IsMepGuidUsed(model_, guid)) return elementRef_(guid);
        return APIGuidToString(guid);
    }

    void WriteRow(MepTableKind kind, const MepTableRow& row)
    {
        Integer("referenceId", row.referenceId);
        // The reader refuses this key in the other table kinds, so it may be written only here.
        if (kind == MepTableKind::PipeTransition) Integer("endReferenceId", row.endReferenceId);
        if (!row.valid) {
            w_.Key("valid");
            w_.Bool(false);
        }
        WriteTextMember(w_, "description", row.description);
        // The reader also refuses some of these lengths by kind. They stay 0 in rows where they
        // are not allowed and are therefore left out.
        NonZero("diameter", row.diameter);
        NonZero("endDiameter", row.endDiameter);
        NonZero("radius", row.radius);
        NonZero("wallThickness", row.wallThickness);
    }

    // The mirror of ReadRoutingElement, with the same keys and nesting.
    void WriteRouting(const MepRoutingElement& r)
    {
        Text("element", elementRef_(r.element));
        w_.Key("kind");
        // Only the domain is stored, so the kind is worked out again from it.
        w_.String(MepKindKey(MepPartKind(r.domain, "RoutingElement")));
        if (r.system != 0) Integer("system", r.system);
        if (!r.polyLine.IsEmpty()) {
            w_.Key("polyLine");
            w_.StartArray();
            for (const API_Coord3D& p : r.polyLine) {
                w_.StartArray();
                w_.Double(p.x);
                w_.Double(p.y);
                w_.Double(p.z);
                w_.EndArray();
            }
            w_.EndArray();
        }
        // Looked up as in Table, but under a key of its own.
        if (r.branchTable != APINULLGuid) {
            for (const MepPreferenceTable& t : model_.tables)
                if (t.guid == r.branchTable) Text("branchTable", t.name);
        }
        Array("nodes", r.nodes, [&](const MepRoutingNode& node) {
            Guid("guid", node.guid);
            Array("bends", node.bends, [&](const MepBend& b) { WriteBend(b); });
            Array("transitions", node.transitions, [&](const MepTransition& t) { WriteTransition(t); });
        });
        Array("segments", r.segments, [&](const MepRoutingSegment& s) { WriteSegment(s); });
    }

    // Sizes are written even when 0; only the optional values and the table can be missing.
    void WriteBend(const MepBend& b)
    {
        Text("element", elementRef_(b.element));
        Shape(b.shape);
        Number("width", b.width);
        Number("height", b.height);
        Number("radius", b.radius);
        Optional("factorRadius", b.factorRadius);
        Optional("insulation", b.insulation);
        Table(b.preferenceTable);
    }

    void WritePort(const char* key, const MepPort& p)
    {
        w_.Key(key);
        w_.StartObject();
        Guid("guid", p.guid);
        Shape(p.shape);
        Number("width", p.width);
        Number("height", p.height);
        w_.EndObject();
    }

    void WriteTransition(const MepTransition& t)
    {
        Text("element", elementRef_(t.element));
        Number("length", t.length);
        Optional("insulation", t.insulation);
        WritePort("wider", t.wider);
        WritePort("narrower", t.narrower);
        Table(t.preferenceTable);
    }

    void WriteSegment(const MepRoutingSegment& s)
    {
        Guid("guid", s.guid);
        Shape(s.shape);
        Number("width", s.width);
        Number("height", s.height);
        Number("wallThickness", s.wallThickness);
        // Tests whether the id is set, not whether it is nonzero, so an id of 0 is written.
        if (s.referenceId) Integer("referenceId", *s.referenceId);
        Table(s.preferenceTable);
        Array("rigidSegments", s.rigidSegments, [&](const MepRigidSegment& part) {
            Text("element", elementRef_(part.element));
            Number("length", part.length);
            Number("width", part.width);
            Number("height", part.height);
            Optional("insulation", part.insulation);
        });
    }

    // All three belong to the caller of WriteMep and are used only during that call.
    Writer& w_;
    const MepModel& model_;
    const std::function<GS::UniString(const API_Guid&)>& elementRef_;
};

}  // namespace

// Without a "mep" member the project's model is left as it is. The Reader lives only for this one
// statement, so its references to the arguments stay valid.
void ReadMep(const JsonNode& root, Project& project, GuidPaths& guidPaths,
             const std::function<API_Guid(const JsonNode&)>& resolveElement)
{
    const auto mep = root.Find("mep");
    if (!mep) return;
    Reader(project, guidPaths, resolveElement).Read(*mep);
}

void WriteMep(Writer& w, const Project& project, const std::function<GS::UniString(const API_Guid&)>& elementRef)
{
    // A model equal to a newly made one holds no data; the missing key is what ReadMep takes as
    // nothing to read.
    if (project.mep == MepModel()) return;
    MepWriter(w, project.mep, elementRef).Write();
}

}  // namespace ProjectFile
}  // namespace Host
