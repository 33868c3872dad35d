/*
 * Fills and writes Model::Workspace: layer combinations, databases, view filters, add-on
 * preferences, script effects and the 3D view, with custom fields and revisions delegated.
 * ReadWorkspace works in a fixed order, because the current database and the revisions are
 * resolved against the databases read before them. Element references go through the
 * resolveElement and elementRef callbacks, so the form of a reference is decided by the caller. A
 * value that breaks a rule ends the read through JsonNode::Fail, which does not return.
 */
#include "ProjectFileWorkspace.hpp"

#include <cstdint>
#include <utility>

#include "LibraryPartsImpl.hpp"
#include "ProjectFileRevisions.hpp"
#include "ProjectFileView3D.hpp"

namespace Host {
namespace ProjectFile {

namespace {

// One row ties a type to its key for both directions, so reading and writing cannot drift apart.
struct DatabaseTypeName {
    API_DatabaseTypeID type;
    const char* key;
};

// The floor plan is not listed: it is always there.
constexpr DatabaseTypeName DatabaseTypes[] = {
    {APIWind_SectionID, "section"},
    {APIWind_DetailID, "detail"},
    {APIWind_LayoutID, "layout"},
    {APIWind_MasterLayoutID, "masterLayout"},
    {APIWind_ElevationID, "elevation"},
    {APIWind_InteriorElevationID, "interiorElevation"},
    {APIWind_WorksheetID, "worksheet"},
    {APIWind_DocumentFrom3DID, "documentFrom3D"},
    {APIWind_DrawingID, "drawing"},
};

// The match is exact, including case. The loop returns on success, so reaching the end means that
// no row fits.
API_DatabaseTypeID ReadDatabaseType(const JsonNode& v)
{
    const std::string key = v.Utf8();
    for (const DatabaseTypeName& t : DatabaseTypes)
        if (key == t.key) return t.type;
    v.Fail("unknown database type " + QuoteJsonText(key));
}

// A type without a row comes out as "section" and would read back as one, so a new database type
// needs a row in the table.
const char* DatabaseTypeKey(API_DatabaseTypeID type)
{
    for (const DatabaseTypeName& t : DatabaseTypes)
        if (t.type == type) return t.key;
    return "section";
}

void ReadLayerCombinations(const JsonNode& root, Model::Workspace& workspace)
{
    if (const auto names = root.FindArray("layerCombinations")) {
        for (const JsonNode& v : names->Items()) {
            const GS::UniString name = v.Text();
            if (name.IsEmpty()) v.Fail("a layer combination needs a name");
            // Duplicates are refused because a name is looked up among the ones pushed so far; the
            // list order matters too, as the current combination is given as a number.
            if (workspace.layerCombinations.Contains(name)) v.Fail("layer combination " + v.Shown() + " given twice");
            workspace.layerCombinations.Push(name);
        }
    }
    // The bound is the number of names just read, so this has to follow the list. With three names
    // 0 to 3 pass and 4 fails; without names just 0 passes. WriteWorkspace leaves 0 out.
    if (const auto current = root.Find("currentLayerCombination"))
        workspace.currentLayerCombination =
            static_cast<API_AttributeIndex>(current->Integer(0, static_cast<Int64>(workspace.layerCombinations.GetSize())));
}

// Both lists compare the converted values, not the text, so one element referred to in two ways is
// still found to be a duplicate.
void ReadViewFilters(const JsonNode& root, Model::Workspace& workspace,
                     const std::function<API_Guid(const JsonNode&)>& resolveElement)
{
    if (const auto statuses = root.FindArray("renovationFilterHides")) {
        for (const JsonNode& v : statuses->Items()) {
            // The starting value has no meaning of its own: the key either sets the status or
            // fails.
            API_RenovationStatusType status = API_ExistingStatus;
            if (!Model::RenovationStatusFromKey(v.Utf8(), &status)) v.Fail("unknown renovation status " + v.Shown());
            if (workspace.renovationHidden.Contains(status)) v.Fail("renovation status " + v.Shown() + " given twice");
            workspace.renovationHidden.Push(status);
        }
    }
    if (const auto elements = root.FindArray("structureDisplayHides")) {
        for (const JsonNode& v : elements->Items()) {
            const API_Guid element = resolveElement(v);
            if (workspace.structureHidden.Contains(element)) v.Fail("element " + v.Shown() + " given twice");
            workspace.structureHidden.Push(element);
        }
    }
}

// The two lists are independent. The second one returns early when empty, so anything added here
// belongs above that return.
void WriteViewFilters(Writer& w, const Model::Workspace& workspace,
                      const std::function<GS::UniString(const API_Guid&)>& elementRef)
{
    if (!workspace.renovationHidden.IsEmpty()) {
        w.Key("renovationFilterHides");
        w.StartArray();
        for (const API_RenovationStatusType status : workspace.renovationHidden)
            w.String(Model::RenovationStatusKey(status));
        w.EndArray();
    }
    if (workspace.structureHidden.IsEmpty()) return;
    w.Key("structureDisplayHides");
    w.StartArray();
    for (const API_Guid& element : workspace.structureHidden) WriteText(w, elementRef(element));
    w.EndArray();
}

// Decides which databases may carry "shows"; the other types are refused when they have that key.
bool ShowsModel(API_DatabaseTypeID type)
{
    return type == APIWind_SectionID || type == APIWind_ElevationID || type == APIWind_InteriorElevationID ||
           type == APIWind_DocumentFrom3DID;
}

// A drawing element, or the GUID of a drawing deleted since: its database outlives it.
API_Guid ReadDrawing(const JsonNode& v, const Model::Project& project,
                     const std::function<API_Guid(const JsonNode&)>& resolveElement)
{
    // Three cases: text that is no GUID gives the null GUID and is resolved as a reference; the
    // GUID of a stored element is resolved too, and its type checked; any other GUID is taken as
    // it stands, as nothing is left to check it against.
    API_Guid drawing = APIGuidFromString(v.Text());
    if (drawing == APINULLGuid || project.elements.ContainsKey(drawing)) {
        drawing = resolveElement(v);
        // The result is used without a null test, so resolveElement must either fail or return a
        // stored element.
        if (Model::FindElement(project, drawing)->type != API_DrawingID)
            v.Fail("element " + v.Shown() + " is no drawing");
    }
    // A drawing has at most one database. The one being read is not in the list yet, so it cannot
    // collide with itself, and deleted drawings are held to the same rule.
    for (const Model::Database& database : project.workspace.databases)
        if (database.drawing == drawing) v.Fail("drawing " + v.Shown() + " has two databases");
    return drawing;
}

void ReadDatabases(const JsonNode& array, Model::Project& project, GuidPaths& guidPaths,
                   const std::function<API_Guid(const JsonNode&)>& resolveElement)
{
    Model::Workspace& workspace = project.workspace;
    for (const JsonNode& v : array.Items()) {
        v.CheckObject({"guid", "type", "name", "ref", "drawing", "elements", "layout", "shows", "document3D"});
        Model::Database database;
        database.guid = ReadOwnGuid(v, guidPaths);
        // The floor plan has no entry in the list, so its GUID must not be claimed by one.
        if (database.guid == Model::FloorPlanGuid()) v.Require("guid").Fail("the floor plan's GUID");
        // The GUID has to be settled here, before the elements below are recorded under it.
        AssignGuid(project, &database.guid);
        database.type = ReadDatabaseType(v.Require("type"));
        database.name = v.Text("name");
        database.ref = v.Text("ref");
        // A drawing reference and the drawing type go together: each without the other is an
        // error.
        if (const auto drawing = v.Find("drawing")) {
            if (database.type != APIWind_DrawingID) drawing->Fail("only a drawing's database has a drawing");
            database.drawing = ReadDrawing(*drawing, project, resolveElement);
        } else if (database.type == APIWind_DrawingID) {
            // The key is known to be missing here; Require is called for the error it raises.
            v.Require("drawing");
        }
        if (const auto document = v.Find("document3D")) {
            if (database.type != APIWind_DocumentFrom3DID) document->Fail("only 3D documents have 3D settings");
            database.document3D = ReadView3DSettings(*document);
        }
        ReadLayout(v, database, workspace.revisions);
        if (const auto elements = v.FindArray("elements")) {
            for (const JsonNode& ref : elements->Items()) {
                const API_Guid element = resolveElement(ref);
                // Add returns false for a key already in the table. That catches an element listed
                // in another database, and one listed twice in this one.
                if (!workspace.elementDatabases.Add(element, database.guid))
                    ref.Fail("element placed in two databases");
            }
        }
        // Being shown differs from being placed: an element may be shown by several databases, and
        // just a repeat within one is refused.
        if (const auto shows = v.FindArray("shows")) {
            if (!ShowsModel(database.type)) v.Require("shows").Fail("only views of the model show its elements");
            for (const JsonNode& ref : shows->Items()) {
                const API_Guid element = resolveElement(ref);
                if (database.shows.Contains(element)) ref.Fail("element given twice");
                database.shows.Push(element);
            }
        }
        workspace.databases.Push(database);
    }
}

// A database's GUID, else its name.
API_Guid ResolveDatabase(const Model::Workspace& workspace, const JsonNode& v)
{
    // A GUID match returns at once and wins over names counted before it. Otherwise exactly one
    // name must match: two databases called "A" give two matches and an error. The GUID is
    // compared as text, so it must be spelled as APIGuidToString spells it, which is how
    // WriteWorkspace writes it.
    const GS::UniString text = v.Text();
    API_Guid found;
    int matches = 0;
    for (const Model::Database& database : workspace.databases) {
        if (APIGuidToString(database.guid) == text) return database.guid;
        // Unnamed databases must not match empty text, which would otherwise pick one of them.
        if (database.name == text && !text.IsEmpty()) {
            found = database.guid;
            ++matches;
        }
    }
    if (matches == 0) v.Fail("unknown database " + v.Shown());
    if (matches > 1) v.Fail("ambiguous database name " + v.Shown());
    return found;
}

// Takes both cases: 'f' and 'F' give 15. The -1 for other characters lets the caller test both
// digits of a pair together.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses HexBytes: "4f" gives 4 * 16 + 15 = 79. Empty text gives no bytes. The result is a byte
// buffer and may hold zero bytes.
std::string ReadHexBytes(const JsonNode& v)
{
    const std::string hex = v.Utf8();
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        // With an odd length the last digit has no partner; -1 then makes it fail like a bad digit
        // instead of reading past the end. "abc" fails at "c".
        const int low = i + 1 < hex.size() ? HexDigit(hex[i + 1]) : -1;
        if (high < 0 || low < 0) v.Fail("expected pairs of hexadecimal digits");
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

// Both keys are optional, and a missing one leaves the workspace's value.
void ReadAddOnPreferences(const JsonNode& v, Model::Workspace& workspace)
{
    v.CheckObject({"version", "data"});
    if (const auto version = v.Find("version")) workspace.addOnPreferencesVersion = static_cast<Int32>(version->Integer(INT32_MIN, INT32_MAX));
    if (const auto data = v.Find("data")) workspace.addOnPreferences = ReadHexBytes(*data);
}

// Starts from a copy of the element's own parameter, so name and type stay and only the value
// changes. Arrays and the types that hold no value are refused before the value is looked at.
API_AddParType ReadScriptedValue(const JsonNode& v, const API_AddParType& parameter)
{
    API_AddParType set = parameter;
    if (parameter.typeMod == API_ParArray) v.Fail("array parameter " + QuoteJsonText(parameter.name) + " cannot be scripted");
    const bool valueless = parameter.typeID == APIParT_Separator || parameter.typeID == APIParT_Title ||
                           parameter.typeID == APIParT_Dictionary;
    if (valueless) v.Fail("GDL parameter " + QuoteJsonText(parameter.name) + " holds no value");
    if (parameter.typeID == APIParT_CString) {
        set.value.uStr = v.Text();
    } else if (parameter.typeID == APIParT_Boolean && v.Value().IsBool()) {
        set.value.real = v.Value().GetBool() ? 1.0 : 0.0;
    } else {
        set.value.real = v.Number();
    }
    return set;
}

// Checks each script effect against the parameters the element really has, so the elements must be
// complete before this runs. An element with an empty "parameters" object still gets an entry.
void ReadParScriptEffects(const JsonNode& array, Model::Project& project,
                          const std::function<API_Guid(const JsonNode&)>& resolveElement)
{
    for (const JsonNode& v : array.Items()) {
        v.CheckObject({"element", "parameters"});
        const JsonNode ref = v.Require("element");
        const API_Guid guid = resolveElement(ref);
        if (project.workspace.parScriptEffects.ContainsKey(guid)) ref.Fail("element given twice");
        // Kept in a local array for the whole loop, because the parameter pointer found below
        // points into it. as_const selects the const lookup, as nothing is changed here.
        const GS::Array<API_AddParType> held =
            HostImpl::ParametersOf(project, *Model::FindElement(std::as_const(project), guid));
        const JsonNode parameters = v.Require("parameters");
        parameters.CheckMap();
        GS::Array<API_AddParType> sets;
        for (const auto& [name, value] : parameters.Members()) {
            // Names are compared without regard to case, while the set stores the parameter's own
            // spelling.
            const GS::UniString wanted = GS::UniString(name).ToLowerCase();
            const API_AddParType* parameter = nullptr;
            for (const API_AddParType& p : held)
                if (p.name.ToLowerCase() == wanted) parameter = &p;
            if (parameter == nullptr) value.Fail("the element has no GDL parameter " + QuoteJsonText(name));
            // Compares the stored name, not the text given, so "width" and "WIDTH" in one object
            // count as the same parameter.
            for (const API_AddParType& set : sets)
                if (set.name == parameter->name) value.Fail("GDL parameter " + QuoteJsonText(name) + " given twice");
            sets.Push(ReadScriptedValue(value, *parameter));
        }
        project.workspace.parScriptEffects.Add(guid, sets);
    }
}

std::string HexBytes(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // The conversion to unsigned comes first: where char is signed, a byte such as 0xE9 would
        // be negative and index outside the digits. As unsigned it splits into 14 and 9, giving
        // "e9".
        const auto b = static_cast<unsigned char>(c);
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0xF]);
    }
    return hex;
}

}  // namespace

void ReadWorkspace(const JsonNode& root, Model::Project& project, GuidPaths& guidPaths,
                   const std::function<API_Guid(const JsonNode&)>& resolveElement)
{
    Model::Workspace& workspace = project.workspace;
    ReadLayerCombinations(root, workspace);
    // Before the databases, because ReadLayout is handed workspace.revisions, the same object
    // WriteCustomFields takes the fields from.
    ReadCustomFields(root, project, guidPaths);
    if (const auto databases = root.FindArray("databases")) ReadDatabases(*databases, project, guidPaths, resolveElement);
    if (const auto current = root.Find("currentDatabase")) workspace.currentDatabase = ResolveDatabase(workspace, *current);
    // The lambda searches the databases read above. Run earlier, it would find none of them.
    ReadRevisions(root, project, guidPaths, [&](const JsonNode& v) { return ResolveDatabase(workspace, v); });
    if (const auto preferences = root.Find("addOnPreferences")) ReadAddOnPreferences(*preferences, workspace);
    ReadViewFilters(root, workspace, resolveElement);
    if (const auto scripts = root.FindArray("parameterScripts")) ReadParScriptEffects(*scripts, project, resolveElement);
    if (const auto view3D = root.Find("view3D")) workspace.view3D = ReadView3DSettings(*view3D);
}

// The members come out in another order than they are read in. That is harmless, as the reader
// looks up each one by key.
void WriteWorkspace(Writer& w, const Model::Project& project,
                    const std::function<GS::UniString(const API_Guid&)>& elementRef)
{
    const Model::Workspace& workspace = project.workspace;
    if (!workspace.layerCombinations.IsEmpty()) {
        w.Key("layerCombinations");
        w.StartArray();
        for (const GS::UniString& name : workspace.layerCombinations) WriteText(w, name);
        w.EndArray();
    }
    if (workspace.currentLayerCombination != 0) {
        w.Key("currentLayerCombination");
        w.Int(workspace.currentLayerCombination);
    }
    WriteCustomFields(w, workspace.revisions);
    if (!workspace.databases.IsEmpty()) {
        w.Key("databases");
        w.StartArray();
        for (const Model::Database& database : workspace.databases) {
            w.StartObject();
            w.Key("guid");
            WriteText(w, APIGuidToString(database.guid));
            w.Key("type");
            w.String(DatabaseTypeKey(database.type));
            WriteTextMember(w, "name", database.name);
            WriteTextMember(w, "ref", database.ref);
            // Written for every drawing database, since the reader insists on it. For a deleted
            // drawing the reference has to be its GUID, the form ReadDrawing accepts without an
            // element.
            if (database.type == APIWind_DrawingID) {
                w.Key("drawing");
                WriteText(w, elementRef(database.drawing));
            }
            w.Key("elements");
            w.StartArray();
            // The table is keyed by element, so each database scans all of it to find its own. The
            // array is written even when empty.
            for (const auto& entry : workspace.elementDatabases)
                if (entry.value == database.guid) WriteText(w, elementRef(entry.key));
            w.EndArray();
            if (!database.shows.IsEmpty()) {
                w.Key("shows");
                w.StartArray();
                for (const API_Guid& element : database.shows) WriteText(w, elementRef(element));
                w.EndArray();
            }
            WriteView3DSettings(w, "document3D", database.document3D);
            WriteLayout(w, database, workspace.revisions);
            w.EndObject();
        }
        w.EndArray();
    }
    if (workspace.currentDatabase != APINULLGuid) {
        w.Key("currentDatabase");
        // By GUID rather than name, which cannot be ambiguous and needs no count of names.
        WriteText(w, APIGuidToString(workspace.currentDatabase));
    }
    WriteRevisions(w, workspace);
    WriteViewFilters(w, workspace, elementRef);
    WriteView3DSettings(w, "view3D", workspace.view3D);
    // One of the two is enough to write both, so a version without data is kept.
    if (workspace.addOnPreferencesVersion != 0 || !workspace.addOnPreferences.empty()) {
        w.Key("addOnPreferences");
        w.StartObject();
        w.Key("version");
        w.Int(workspace.addOnPreferencesVersion);
        w.Key("data");
        // c_str is enough here: the text holds hexadecimal digits and no zero characters.
        w.String(HexBytes(workspace.addOnPreferences).c_str());
        w.EndObject();
    }
    // Returns early, so this has to stay the last section.
    if (workspace.parScriptEffects.IsEmpty()) return;
    w.Key("parameterScripts");
    w.StartArray();
    for (const auto& entry : workspace.parScriptEffects) {
        w.StartObject();
        w.Key("element");
        WriteText(w, elementRef(entry.key));
        w.Key("parameters");
        w.StartObject();
        for (const API_AddParType& set : entry.value) {
            // The name is the member's key: inside an object the writer takes strings in turn as
            // key and value.
            WriteText(w, set.name);
            if (set.typeID == APIParT_CString)
                WriteText(w, set.value.uStr);
            else
                w.Double(set.value.real);
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace ProjectFile
}  // namespace Host
