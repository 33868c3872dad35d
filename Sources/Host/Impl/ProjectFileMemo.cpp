// Element polygons and GDL parameters in the project file: read as strictly as the rest of
// the file, written so that reading them back gives the same element.
#include "ProjectFileMemo.hpp"

#include <cmath>
#include <unordered_set>

namespace Host {
namespace ProjectFile {

namespace {

// Bounds the trim angles and, doubled, the arc angles.
constexpr double Pi = 3.14159265358979323846;

// ---- polygon ----

// The edge starting at a point: its trim and side surface.
Model::PolygonEdge ReadEdge(const JsonNode& v)
{
    // All three keys are optional, so {} is a valid edge that keeps the defaults of PolygonEdge.
    v.CheckObject({"trim", "angle", "side"});
    Model::PolygonEdge edge;
    if (const auto trim = v.Find("trim")) edge.trimKind = static_cast<Int32>(trim->Integer(0, 3));
    if (const auto angle = v.Find("angle")) {
        edge.trimAngle = angle->Number();
        // Both ends are excluded: 0 and π fail. Phrased as the negation of the valid range, the
        // test would also refuse a NaN.
        if (!(edge.trimAngle > 0.0 && edge.trimAngle < Pi)) angle->Fail("expected an angle above 0 and below π");
    }
    // Only the range is checked here; ReadLook later looks the index up among the project's
    // surfaces.
    if (const auto side = v.Find("side")) edge.side = static_cast<API_AttributeIndex>(side->Integer(1, INT32_MAX));
    return edge;
}

// Points are read first because ids, edges and arcs are all measured against their number. Checks
// that span contours, such as ids being unique, are left to ReadElementMemo.
Model::PolygonContour ReadContour(const JsonNode& v)
{
    v.CheckObject({"points", "arcs", "vertexIds", "edges"});
    Model::PolygonContour contour;
    const JsonNode points = v.Require("points");
    points.CheckArray();
    for (const JsonNode& point : points.Items()) contour.points.Push(ReadPoint(point));
    if (contour.points.GetSize() < 3) points.Fail("a contour needs at least 3 points");
    // Ids run parallel to the points, entry i belonging to point i, hence the equal lengths. An
    // empty array is refused too, as there are at least 3 points.
    if (const auto ids = v.FindArray("vertexIds")) {
        if (ids->Size() != contour.points.GetSize()) ids->Fail("expected one vertex id per point");
        for (const JsonNode& id : ids->Items()) contour.vertexIds.Push(static_cast<UInt32>(id.Integer(1, UINT32_MAX)));
    }
    // Edge i starts at point i. A plain edge still needs its {} to hold the place.
    if (const auto edges = v.FindArray("edges")) {
        if (edges->Size() != contour.points.GetSize()) edges->Fail("expected one edge per point");
        for (const JsonNode& e : edges->Items()) contour.edges.Push(ReadEdge(e));
    }
    // Arcs are listed sparsely, each naming the point its edge starts from; an edge without an
    // entry has no arc.
    const std::optional<JsonNode> arcs = v.FindArray("arcs");
    if (!arcs) return contour;
    for (const JsonNode& a : arcs->Items()) {
        a.CheckObject({"from", "angle"});
        const JsonNode from = a.Require("from");
        // IsUint must come before GetUint, which RapidJSON allows only on an unsigned integer.
        // Negative and fractional numbers fail here as well. With 4 points, 0 to 3 are accepted.
        if (!from.Value().IsUint() || from.Value().GetUint() >= contour.points.GetSize())
            from.Fail("expected the index of a point of the contour");
        Model::PolygonArc arc;
        arc.from = from.Value().GetUint();
        const JsonNode angle = a.Require("angle");
        arc.angle = angle.Number();
        // The sign is kept, so an arc may turn either way; exactly one full turn still passes.
        if (std::fabs(arc.angle) > 2.0 * Pi) angle.Fail("arc angle past one turn");
        for (const Model::PolygonArc& other : contour.arcs)
            if (other.from == arc.from) from.Fail("the edge has an arc already");
        contour.arcs.Push(arc);
    }
    return contour;
}

// ---- GDL parameters ----

struct TypeName {
    API_AddParID type;
    const char* key;
};

// Used in both directions: ReadGdlType looks up the word, GdlTypeKey the type. Words and types
// must each be unique, since the first match wins.
const TypeName GdlTypes[] = {
    {APIParT_Integer, "integer"},     {APIParT_Length, "length"},
    {APIParT_Angle, "angle"},         {APIParT_RealNum, "real"},
    {APIParT_LightSw, "lightSwitch"}, {APIParT_ColRGB, "color"},
    {APIParT_Intens, "intensity"},    {APIParT_LineTyp, "lineType"},
    {APIParT_Mater, "material"},      {APIParT_FillPat, "fillPattern"},
    {APIParT_PenCol, "pen"},          {APIParT_CString, "text"},
    {APIParT_Boolean, "boolean"},     {APIParT_Separator, "separator"},
    {APIParT_Title, "title"},         {APIParT_BuildingMaterial, "buildingMaterial"},
    {APIParT_Profile, "profile"},     {APIParT_Dictionary, "dictionary"},
};

struct FlagName {
    UInt32 flag;
    const char* key;
};

// The writer goes through this table, so flags come out in this order whatever order they were
// read in.
const FlagName GdlFlags[] = {
    {API_ParFlg_Child, "child"},
    {API_ParFlg_BoldName, "bold"},
    {API_ParFlg_Fixed, "fixed"},
    {API_ParFlg_Hidden, "hidden"},
};

// Takes a word from GdlTypes or a plain number. The number form is what WriteGdlParameter falls
// back to for a type without a word, so both have to stay readable.
API_AddParID ReadGdlType(const JsonNode& v)
{
    if (v.Value().IsInt()) {
        const int n = v.Value().GetInt();
        if (n < APIParT_Integer || n > APIParT_Dictionary) v.Fail("unknown GDL parameter type " + std::to_string(n));
        return static_cast<API_AddParID>(n);
    }
    if (!v.Value().IsString()) v.Fail("expected a GDL parameter type");
    const std::string word = v.Utf8();
    for (const TypeName& t : GdlTypes)
        if (word == t.key) return t.type;
    // No return follows, so the function depends on Fail not coming back.
    v.Fail("unknown GDL parameter type " + QuoteJsonText(word));
}

UInt32 ReadGdlFlags(const JsonNode& v)
{
    v.CheckArray();
    UInt32 flags = 0;
    for (const JsonNode& item : v.Items()) {
        const std::string word = item.Utf8();
        // Stays null when no word matches, which tells an unknown flag from a known one.
        const FlagName* found = nullptr;
        for (const FlagName& f : GdlFlags)
            if (word == f.key) found = &f;
        if (found == nullptr) item.Fail("unknown GDL parameter flag " + QuoteJsonText(word));
        // The bit is already set only if the same word came earlier: ["hidden", "hidden"] fails at
        // its second item.
        if ((flags & found->flag) != 0) item.Fail("flag " + QuoteJsonText(word) + " given twice");
        flags |= found->flag;
    }
    return flags;
}

double ReadGdlNumber(const JsonNode& v, API_AddParID type)
{
    // Only a boolean parameter may be given as true or false, stored as 1.0 or 0.0; a number is
    // accepted for it too, and that is the form the writer uses.
    if (type == APIParT_Boolean && v.Value().IsBool()) return v.Value().GetBool() ? 1.0 : 0.0;
    return v.Number();
}

// Stores the cells row after row in one flat list: [[1, 2, 3], [4, 5, 6]] gives dim1 = 2, dim2 = 3
// and the values 1 to 6 in order. The type must be set beforehand, as it decides between the text
// and the number list.
void ReadGdlArray(const JsonNode& v, API_AddParType& parameter)
{
    v.CheckArray();
    parameter.typeMod = API_ParArray;
    parameter.dim1 = static_cast<Int32>(v.Size());
    for (std::size_t r = 0; r < v.Size(); ++r) {
        const JsonNode row = v.At(r);
        row.CheckArray();
        // The first row fixes the width that all later rows must match. With no rows at all, dim2
        // keeps its default.
        if (r == 0) parameter.dim2 = static_cast<Int32>(row.Size());
        if (static_cast<Int32>(row.Size()) != parameter.dim2)
            row.Fail("expected " + std::to_string(parameter.dim2) + " cells like the first row");
        for (const JsonNode& cell : row.Items()) {
            if (parameter.typeID == APIParT_CString)
                parameter.value.uStrArray.Push(cell.Text());
            else
                parameter.value.realArray.Push(ReadGdlNumber(cell, parameter.typeID));
        }
    }
}

API_AddParType ReadGdlParameter(const JsonNode& v)
{
    v.CheckObject({"name", "description", "type", "flags", "value", "array"});
    API_AddParType parameter;
    const JsonNode name = v.Require("name");
    parameter.name = name.Text();
    if (parameter.name.IsEmpty()) name.Fail("a GDL parameter needs a name");
    // The limit is inclusive: a name of exactly API_NameLen characters passes.
    if (parameter.name.GetLength() > API_NameLen)
        name.Fail("a GDL parameter name has at most " + std::to_string(API_NameLen) + " characters");
    parameter.description = v.Text("description");
    // Read ahead of the value on purpose, because both ReadGdlArray and the scalar branches choose
    // their storage by the type.
    parameter.typeID = ReadGdlType(v.Require("type"));
    if (const auto flags = v.Find("flags")) parameter.flags = ReadGdlFlags(*flags);
    const std::optional<JsonNode> value = v.Find("value");
    const std::optional<JsonNode> array = v.Find("array");
    if (value && array) v.Fail("give either \"value\" or \"array\"");
    if (array) ReadGdlArray(*array, parameter);
    // Neither "value" nor "array" is needed. The parameter then keeps its default value, which is
    // how an omitted zero or empty text comes back.
    if (!value) return parameter;
    if (parameter.typeID == APIParT_CString)
        parameter.value.uStr = value->Text();
    else
        parameter.value.real = ReadGdlNumber(*value, parameter.typeID);
    return parameter;
}

void ReadGdlParameters(const JsonNode& v, Model::Element& element)
{
    v.CheckArray();
    std::unordered_set<GS::UniString> names;  // GDL names ignore case
    for (const JsonNode& item : v.Items()) {
        const API_AddParType parameter = ReadGdlParameter(item);
        // The set holds lower-case names while the parameter keeps its own spelling, so "Width"
        // and "width" clash.
        if (!names.insert(parameter.name.ToLowerCase()).second)
            item.Require("name").Fail("GDL parameter " + QuoteJsonText(parameter.name) + " given twice");
        element.gdlParameters.Push(parameter);
    }
}

// ---- writing ----

const char* GdlTypeKey(API_AddParID type)
{
    // Null tells the caller that the type has no word and has to be written as its number.
    for (const TypeName& t : GdlTypes)
        if (t.type == type) return t.key;
    return nullptr;
}

void WritePolygon(Writer& w, const GS::Array<Model::PolygonContour>& polygon)
{
    w.Key("polygon");
    w.StartArray();
    for (const Model::PolygonContour& contour : polygon) WritePolygonContour(w, contour);
    w.EndArray();
}

void WriteGdlParameter(Writer& w, const API_AddParType& parameter)
{
    w.StartObject();
    w.Key("name");
    WriteText(w, parameter.name);
    if (!parameter.description.IsEmpty()) {
        w.Key("description");
        WriteText(w, parameter.description);
    }
    w.Key("type");
    if (const char* key = GdlTypeKey(parameter.typeID))
        w.String(key);
    else
        w.Int(parameter.typeID);
    if (parameter.flags != 0) {
        w.Key("flags");
        w.StartArray();
        for (const FlagName& f : GdlFlags)
            if ((parameter.flags & f.flag) != 0) w.String(f.key);
        w.EndArray();
    }
    // Selects the storage to write from, by the same test the reader uses to fill it.
    const bool text = parameter.typeID == APIParT_CString;
    if (parameter.typeMod == API_ParArray) {
        w.Key("array");
        w.StartArray();
        for (Int32 r = 0; r < parameter.dim1; ++r) {
            w.StartArray();
            for (Int32 c = 0; c < parameter.dim2; ++c) {
                // Undoes the reader's flattening: with dim2 = 3, row 1 and column 2 give cell 1 *
                // 3 + 2 = 5, the sixth value. The size tests below keep the index inside the list.
                const UIndex cell = static_cast<UIndex>(r) * parameter.dim2 + c;
                if (text && cell < parameter.value.uStrArray.GetSize()) WriteText(w, parameter.value.uStrArray[cell]);
                if (!text && cell < parameter.value.realArray.GetSize()) w.Double(parameter.value.realArray[cell]);
            }
            w.EndArray();
        }
        w.EndArray();
    } else if (text && !parameter.value.uStr.IsEmpty()) {
        w.Key("value");
        WriteText(w, parameter.value.uStr);
    } else if (!text && parameter.value.real != 0.0) {
        // Reached only for a nonzero number, as zero is what the reader assumes without the key. A
        // boolean that is true therefore appears as a number.
        w.Key("value");
        w.Double(parameter.value.real);
    }
    w.EndObject();
}

}  // namespace

// Applies the checks within one contour only. A caller that reads several contours has to compare
// their vertex ids itself, as ReadElementMemo does.
Model::PolygonContour ReadPolygonContour(const JsonNode& v) { return ReadContour(v); }

// The optional lists are written only when they hold something, because the reader would refuse an
// empty "vertexIds" or "edges" for not matching the points.
void WritePolygonContour(Writer& w, const Model::PolygonContour& contour)
{
    w.StartObject();
    w.Key("points");
    w.StartArray();
    for (const API_Coord& point : contour.points) WritePoint(w, point);
    w.EndArray();
    if (!contour.arcs.IsEmpty()) {
        w.Key("arcs");
        w.StartArray();
        for (const Model::PolygonArc& arc : contour.arcs) {
            w.StartObject();
            w.Key("from");
            w.Uint(arc.from);
            w.Key("angle");
            w.Double(arc.angle);
            w.EndObject();
        }
        w.EndArray();
    }
    if (!contour.vertexIds.IsEmpty()) {
        w.Key("vertexIds");
        w.StartArray();
        for (const UInt32 id : contour.vertexIds) w.Uint(id);
        w.EndArray();
    }
    if (!contour.edges.IsEmpty()) {
        w.Key("edges");
        w.StartArray();
        for (const Model::PolygonEdge& edge : contour.edges) {
            // Supplies the defaults to compare with. An edge that equals them is still written, as
            // {}, to keep one entry per point.
            const Model::PolygonEdge plain;
            w.StartObject();
            if (edge.trimKind != plain.trimKind) {
                w.Key("trim");
                w.Int(edge.trimKind);
            }
            if (edge.trimAngle != plain.trimAngle) {
                w.Key("angle");
                w.Double(edge.trimAngle);
            }
            if (edge.side != 0) {
                w.Key("side");
                w.Int(edge.side);
            }
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
}

void ReadElementMemo(const JsonNode& object, Model::Element& element)
{
    if (const auto polygon = object.FindArray("polygon")) {
        // Edge trims and side surfaces are accepted for slabs and roofs alone, so the element's
        // type must be set before this call.
        const bool edges = element.type == API_SlabID || element.type == API_RoofID;
        // Declared outside the loop so that it spans all contours: an id 7 in the first contour
        // and again in a hole is refused, not just a repeat within one contour.
        std::unordered_set<UInt32> ids;
        for (UIndex k = 0; k < polygon->Size(); ++k) {
            const JsonNode contour = polygon->At(k);
            element.polygon.Push(ReadContour(contour));
            // The reference is taken after the push and used only in this round, since the next
            // push may move the contours.
            const Model::PolygonContour& read = element.polygon[element.polygon.GetSize() - 1];
            if (!edges && !read.edges.IsEmpty()) contour.Require("edges").Fail("only slabs and roofs have edges");
            for (UIndex i = 0; i < read.vertexIds.GetSize(); ++i)
                if (!ids.insert(read.vertexIds[i]).second)
                    contour.Require("vertexIds").At(i).Fail("vertex id given twice");
        }
        // Ids on one contour and none on another leave someIds true and allIds false, which fails.
        // With no ids anywhere someIds stays false, and with ids everywhere allIds stays true, so
        // both pass.
        bool someIds = false;
        bool allIds = true;
        for (const Model::PolygonContour& contour : element.polygon) {
            someIds = someIds || !contour.vertexIds.IsEmpty();
            allIds = allIds && !contour.vertexIds.IsEmpty();
        }
        if (someIds && !allIds) polygon->Fail("vertex ids for every contour or for none");
    }
    if (const auto parameters = object.Find("gdlParameters")) ReadGdlParameters(*parameters, element);
    if (const auto line = FindFor(object, "referenceLine", element.type == API_RailingID)) {
        line->CheckArray();
        for (const JsonNode& point : line->Items()) element.referenceLine.Push(ReadPoint(point));
        // An open line needs only its two ends, whereas a contour needs 3 points. An empty array
        // is refused as well.
        if (element.referenceLine.GetSize() < 2) line->Fail("a reference line needs at least 2 points");
    }
}

// Adds its keys to an object the caller has already opened and writes none for empty lists.
// WriteLibrary relies on this when it passes an element that holds nothing but parameters.
void WriteElementMemo(Writer& w, const Model::Element& element)
{
    if (!element.polygon.IsEmpty()) WritePolygon(w, element.polygon);
    if (!element.referenceLine.IsEmpty()) {
        w.Key("referenceLine");
        w.StartArray();
        for (const API_Coord& point : element.referenceLine) WritePoint(w, point);
        w.EndArray();
    }
    if (element.gdlParameters.IsEmpty()) return;
    w.Key("gdlParameters");
    w.StartArray();
    for (const API_AddParType& parameter : element.gdlParameters) WriteGdlParameter(w, parameter);
    w.EndArray();
}

}  // namespace ProjectFile
}  // namespace Host
