/*
 * Turns the layout and revision parts of a project between JSON and the model, with a reader and a
 * matching writer for each part. The two lists of custom fields come first: ReadLayout and
 * ReadRevisions look up every custom data key in them through ResolveField and store the field's
 * GUID, and the writers turn that GUID back into a name or GUID text through FieldRef.
 * ReadCustomFields must therefore run before the other two, and ReadRevisions also needs the
 * databases and currentDatabase in place. Bad input is reported through Fail on the JSON node at
 * fault.
 */
#include "ProjectFileRevisions.hpp"

#include <vector>

namespace Host {
namespace ProjectFile {

namespace {

using Model::CustomField;

// A field's GUID, else its name, which must then be unique among the fields.
API_Guid ResolveField(const GS::Array<CustomField>& fields, const std::string& reference, const JsonNode& at,
                      const char* what)
{
    // Text that reads as a GUID but belongs to no field falls through to the name search, so a
    // field whose name looks like a GUID can still be found.
    GS::Guid parsed;
    if (parsed.ConvertFromString(GS::UniString(reference))) {
        const API_Guid guid = GSGuid2APIGuid(parsed);
        for (const CustomField& field : fields)
            if (field.guid == guid) return guid;
    }
    const GS::UniString name(reference);
    // Holds a field's GUID only once matches is at least 1. With 0 or several matches the Fail
    // calls below must end the read, so that no unset or arbitrary GUID is returned.
    API_Guid found;
    int matches = 0;
    for (const CustomField& field : fields) {
        if (field.name != name) continue;
        found = field.guid;
        ++matches;
    }
    if (matches == 0) at.Fail(std::string("unknown ") + what + " " + QuoteJsonText(reference));
    if (matches > 1) at.Fail(std::string("ambiguous ") + what + " name " + QuoteJsonText(reference));
    return found;
}

// How a field is referred to: its name when that names it alone, else its GUID.
GS::UniString FieldRef(const GS::Array<CustomField>& fields, const API_Guid& guid)
{
    // Stays empty when no field has this GUID; the GUID text is then the result.
    GS::UniString name;
    int matches = 0;
    for (const CustomField& field : fields) {
        if (field.guid == guid) name = field.name;
    }
    for (const CustomField& field : fields)
        if (field.name == name) ++matches;
    // ResolveField tries a reference as a GUID first, so a name that parses as one could lead to a
    // different field on the next read. Such a name is never written. With fields "Status",
    // "Status" and "Phase", the first two are written as GUIDs because matches is 2, and the third
    // as "Phase".
    GS::Guid parsed;
    const bool readsAsGuid = parsed.ConvertFromString(name);
    if (name.IsEmpty() || matches != 1 || readsAsGuid) return APIGuidToString(guid);
    return name;
}

// Repeated names are accepted here. They matter only when something refers to the field by name,
// where ResolveField reports the reference as ambiguous; a GUID still works.
void ReadFields(const JsonNode& array, GS::Array<CustomField>& fields, GuidPaths& guidPaths)
{
    for (const JsonNode& v : array.Items()) {
        v.CheckObject({"guid", "name"});
        CustomField field;
        field.guid = ReadOwnGuid(v, guidPaths);
        field.name = v.Require("name").Text();
        fields.Push(field);
    }
}

// The member names are references chosen by the file's author, so the object is checked as a map
// and not against a fixed list of keys. The result is keyed by field GUID, which keeps it valid
// whichever form the reference took.
GS::HashTable<API_Guid, GS::UniString> ReadCustomData(const JsonNode& v, const GS::Array<CustomField>& fields,
                                                      const char* what)
{
    v.CheckMap();
    GS::HashTable<API_Guid, GS::UniString> data;
    for (const auto& [reference, value] : v.Members()) {
        const API_Guid field = ResolveField(fields, reference, value, what);
        // JSON keys that differ can mean the same field, once by name and once by GUID. Add
        // refuses the second one, and that is reported instead of one value silently winning.
        if (!data.Add(field, value.Text())) value.Fail(std::string(what) + " given twice");
    }
    return data;
}

// Shared by a layout's current changes and a document revision's changes. Each change needs an
// "id"; without "customData" its table stays empty, which WriteChangesMember in turn leaves out.
GS::Array<Model::RevisionChange> ReadChanges(const JsonNode& array, const GS::Array<CustomField>& fields)
{
    GS::Array<Model::RevisionChange> changes;
    for (const JsonNode& v : array.Items()) {
        v.CheckObject({"id", "description", "customData"});
        Model::RevisionChange change;
        change.id = v.Require("id").Text();
        change.description = v.Text("description");
        if (const auto data = v.Find("customData")) change.customData = ReadCustomData(*data, fields, "change field");
        changes.Push(change);
    }
    return changes;
}

void WriteCustomDataMember(Writer& w, const char* key, const GS::HashTable<API_Guid, GS::UniString>& data,
                           const GS::Array<CustomField>& fields)
{
    w.Key(key);
    w.StartObject();
    for (const auto& entry : data) {
        // Inside an object the writer takes texts in turn as member name and value, so these two
        // calls must stay paired and in this order.
        WriteText(w, FieldRef(fields, entry.key));
        WriteText(w, entry.value);
    }
    w.EndObject();
}

void WriteChangesMember(Writer& w, const char* key, const GS::Array<Model::RevisionChange>& changes,
                        const GS::Array<CustomField>& fields)
{
    if (changes.IsEmpty()) return;
    w.Key(key);
    w.StartArray();
    for (const Model::RevisionChange& change : changes) {
        w.StartObject();
        w.Key("id");
        WriteText(w, change.id);
        WriteTextMember(w, "description", change.description);
        if (!change.customData.IsEmpty()) WriteCustomDataMember(w, "customData", change.customData, fields);
        w.EndObject();
    }
    w.EndArray();
}

// The GUID is written even for a field with a unique name, because custom data elsewhere in the
// file may refer to the field by it.
void WriteFieldsMember(Writer& w, const char* key, const GS::Array<CustomField>& fields)
{
    if (fields.IsEmpty()) return;
    w.Key(key);
    w.StartArray();
    for (const CustomField& field : fields) {
        w.StartObject();
        w.Key("guid");
        WriteText(w, APIGuidToString(field.guid));
        w.Key("name");
        WriteText(w, field.name);
        w.EndObject();
    }
    w.EndArray();
}

// The pointer leads into workspace.databases and holds only while that array is unchanged.
// ReadRevisions uses the result directly, so its resolver must return the GUID of a database in
// this workspace.
const Model::Database* FindDatabase(const Model::Workspace& workspace, const API_Guid& guid)
{
    for (const Model::Database& database : workspace.databases)
        if (database.guid == guid) return &database;
    return nullptr;
}

}  // namespace

void ReadCustomFields(const JsonNode& root, Model::Project& project, GuidPaths& guidPaths)
{
    Model::Revisions& revisions = project.workspace.revisions;
    if (const auto book = root.FindArray("layoutBook")) ReadFields(*book, revisions.layoutBook, guidPaths);
    if (const auto fields = root.FindArray("changeCustomFields"))
        ReadFields(*fields, revisions.changeCustomFields, guidPaths);
    // Works on the stored fields, not on copies, and must be done before layouts and revisions are
    // read: ResolveField copies these GUIDs as table keys, and a later change would leave those
    // keys pointing at no field.
    for (CustomField& field : revisions.layoutBook) AssignGuid(project, &field.guid);
    for (CustomField& field : revisions.changeCustomFields) AssignGuid(project, &field.guid);
}

void ReadLayout(const JsonNode& databaseObject, Model::Database& database, const Model::Revisions& revisions)
{
    const std::optional<JsonNode> v = databaseObject.Find("layout");
    if (!v) return;
    // The database's type must already be read when this is called.
    if (database.type != APIWind_LayoutID) v->Fail("only a database of type \"layout\" has one");
    v->CheckObject({"id", "subset", "owner", "customData", "currentRevisionChanges"});
    Model::LayoutSettings& layout = database.layout;
    layout.id = v->Text("id");
    layout.subset = v->Text("subset");
    // The range keeps the cast to short lossless. WriteLayout leaves out an owner of 0, so a
    // missing "owner" and 0 mean the same.
    if (const auto owner = v->Find("owner")) layout.owner = static_cast<short>(owner->Integer(0, 32767));
    if (const auto data = v->Find("customData")) {
        // Three cases are told apart: a missing member keeps the model's default, null clears
        // hasCustomData, and an object, even an empty one, sets it. Null must be tested first
        // because ReadCustomData expects a map.
        layout.hasCustomData = !data->Value().IsNull();
        if (layout.hasCustomData) layout.customData = ReadCustomData(*data, revisions.layoutBook, "layout field");
    }
    if (const auto changes = v->FindArray("currentRevisionChanges"))
        layout.currentRevisionChanges = ReadChanges(*changes, revisions.changeCustomFields);
}

void ReadRevisions(const JsonNode& root, Model::Project& project, GuidPaths& guidPaths,
                   const DatabaseResolver& resolveDatabase)
{
    Model::Workspace& workspace = project.workspace;
    if (const auto array = root.FindArray("revisions")) {
        GS::Array<Model::DocumentRevision>& revisions = workspace.revisions.documentRevisions;
        for (const JsonNode& v : array->Items()) {
            v.CheckObject({"guid", "id", "layout", "changes", "changesFail"});
            Model::DocumentRevision revision;
            revision.guid = ReadOwnGuid(v, guidPaths);
            revision.id = v.Text("id");
            const JsonNode layout = v.Require("layout");
            revision.layout = resolveDatabase(layout);
            // The resolver accepts a reference to a database of another type, so the type is
            // checked separately here.
            if (FindDatabase(workspace, revision.layout)->type != APIWind_LayoutID)
                layout.Fail("database " + layout.Shown() + " is no layout");
            if (const auto changes = v.FindArray("changes"))
                revision.changes = ReadChanges(*changes, workspace.revisions.changeCustomFields);
            revision.changesFail = v.Bool("changesFail", false);
            revisions.Push(revision);
        }
        // Runs once the array is complete, on the stored revisions, so each pointer handed over
        // leads into the project and not to the loop's local copy.
        for (Model::DocumentRevision& revision : revisions) AssignGuid(project, &revision.guid);
    }
    // Without "currentWindow" the window follows the current database, which is why
    // currentDatabase must be read earlier.
    workspace.currentWindow = workspace.currentDatabase;
    if (const auto window = root.Find("currentWindow")) {
        GS::Guid parsed;
        // The model marks a floor plan window with APINULLGuid, while the file spells it as
        // FloorPlanGuid. That one GUID is translated here without asking the resolver; all other
        // text, GUID or not, goes to the resolver.
        const bool floorPlan = parsed.ConvertFromString(window->Text()) && GSGuid2APIGuid(parsed) == Model::FloorPlanGuid();
        workspace.currentWindow = floorPlan ? APINULLGuid : resolveDatabase(*window);
    }
}

void ReadChangeMarker(const JsonNode& object, Model::Element& element, const ResolveElement& resolveElement,
                      const std::function<API_ElemTypeID(const API_Guid&)>& typeOf)
{
    const auto v = FindFor(object, "changeMarker", element.type == API_ChangeMarkerID);
    if (!v) return;
    v->CheckObject({"changeId", "symbol"});
    Model::ChangeMarker marker;
    marker.changeId = v->Require("changeId").Text();
    const JsonNode symbol = v->Require("symbol");
    // The symbol is resolved first because typeOf takes the resolved GUID. The marker is stored in
    // the element only after both checks have passed.
    marker.symbol = resolveElement(symbol);
    if (typeOf(marker.symbol) != API_ObjectID) symbol.Fail("the marker symbol " + symbol.Shown() + " is no Object");
    element.changeMarker = marker;
}

void WriteCustomFields(Writer& w, const Model::Revisions& revisions)
{
    WriteFieldsMember(w, "layoutBook", revisions.layoutBook);
    WriteFieldsMember(w, "changeCustomFields", revisions.changeCustomFields);
}

void WriteLayout(Writer& w, const Model::Database& database, const Model::Revisions& revisions)
{
    const Model::LayoutSettings& layout = database.layout;
    // A layout whose settings all equal the defaults gets no "layout" member at all, and neither
    // does a database of another type.
    if (database.type != APIWind_LayoutID || layout == Model::LayoutSettings()) return;
    w.Key("layout");
    w.StartObject();
    WriteTextMember(w, "id", layout.id);
    WriteTextMember(w, "subset", layout.subset);
    if (layout.owner != 0) {
        w.Key("owner");
        w.Int(layout.owner);
    }
    // Null records that there is no custom data, as ReadLayout expects. Custom data that is
    // present but empty is simply left out.
    if (!layout.hasCustomData) {
        w.Key("customData");
        w.Null();
    } else if (!layout.customData.IsEmpty()) {
        WriteCustomDataMember(w, "customData", layout.customData, revisions.layoutBook);
    }
    WriteChangesMember(w, "currentRevisionChanges", layout.currentRevisionChanges, revisions.changeCustomFields);
    w.EndObject();
}

void WriteRevisions(Writer& w, const Model::Workspace& workspace)
{
    const Model::Revisions& revisions = workspace.revisions;
    if (!revisions.documentRevisions.IsEmpty()) {
        w.Key("revisions");
        w.StartArray();
        for (const Model::DocumentRevision& revision : revisions.documentRevisions) {
            w.StartObject();
            w.Key("guid");
            WriteText(w, APIGuidToString(revision.guid));
            WriteTextMember(w, "id", revision.id);
            w.Key("layout");
            WriteText(w, APIGuidToString(revision.layout));
            WriteChangesMember(w, "changes", revision.changes, revisions.changeCustomFields);
            // Written only when true, since ReadRevisions takes a missing "changesFail" as false.
            if (revision.changesFail) {
                w.Key("changesFail");
                w.Bool(true);
            }
            w.EndObject();
        }
        w.EndArray();
    }
    // ReadRevisions falls back to currentDatabase, so an equal window needs no member.
    if (workspace.currentWindow == workspace.currentDatabase) return;
    w.Key("currentWindow");
    // The reverse of the translation in ReadRevisions: a null GUID in the model becomes the floor
    // plan's GUID in the file.
    const API_Guid window = workspace.currentWindow == APINULLGuid ? Model::FloorPlanGuid() : workspace.currentWindow;
    WriteText(w, APIGuidToString(window));
}

void WriteChangeMarker(Writer& w, const Model::Element& element,
                       const std::function<GS::UniString(const API_Guid&)>& elementRef)
{
    if (!element.changeMarker) return;
    w.Key("changeMarker");
    w.StartObject();
    w.Key("changeId");
    WriteText(w, element.changeMarker->changeId);
    w.Key("symbol");
    WriteText(w, elementRef(element.changeMarker->symbol));
    w.EndObject();
}

}  // namespace ProjectFile
}  // namespace Host
