/*
 * Converts an element's settings between a JSON object of the project file and the model's record,
 * zone shape, morph, 3D bodies and drawing. ReadElementRecord looks up each key together with a
 * test of whether the element's type takes it, and hands nested values to the small readers above
 * it. WriteElementRecord goes the other way without looking at the type, and drops values that are
 * at their defaults. Composites and building materials are checked against the project's tables
 * during reading. References to other elements pass through resolveElement on the way in and
 * elementRef on the way out. A wrong value ends the reading through Fail on the node that holds
 * it.
 */
#include "ProjectFileElements.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace Host {
namespace ProjectFile {

namespace {

using Model::Element;

bool IsObject(API_ElemTypeID type) { return IsOneOf(type, {API_ObjectID, API_LampID}); }
bool IsStructured(API_ElemTypeID type) { return IsOneOf(type, {API_WallID, API_SlabID, API_RoofID, API_ShellID}); }
// Meshes and morphs are of one building material; column and beam segments of one or of a profile.
bool IsSegment(API_ElemTypeID type) { return IsOneOf(type, {API_ColumnSegmentID, API_BeamSegmentID}); }
// Wider than IsStructured: segments, meshes and morphs take a building material but no composite.
bool HasBuildingMaterial(API_ElemTypeID type)
{
    return IsStructured(type) || IsSegment(type) || IsOneOf(type, {API_MeshID, API_MorphID});
}
bool HasZonesBeside(API_ElemTypeID type)
{
    // The second half is a range test, so it relies on the curtain wall part ids being consecutive
    // in the API's enumeration, from segment to accessory.
    return IsOpening(type) || type == API_SkylightID ||
           (type >= API_CurtainWallSegmentID && type <= API_CurtainWallAccessoryID);
}

// A key given to an element whose type does not keep it.
const char* StructureKey(API_ModelElemStructureType structure)
{
    switch (structure) {
        case API_CompositeStructure: return "composite";
        case API_ProfileStructure: return "profile";
        // Any structure other than composite and profile is written as "basic".
        default: return "basic";
    }
}

API_ModelElemStructureType ReadStructure(const JsonNode& v)
{
    const std::string word = v.Utf8();
    if (word == "basic") return API_BasicStructure;
    if (word == "composite") return API_CompositeStructure;
    if (word == "profile") return API_ProfileStructure;
    // The compare is case-sensitive, so "Basic" ends here. Fail does not return, which is why no
    // value follows it.
    v.Fail("expected \"basic\", \"composite\" or \"profile\", not " + QuoteJsonText(word));
}

bool CompositeExists(const Model::Project& project, API_AttributeIndex index)
{
    for (const Model::Composite& composite : project.composites)
        if (composite.index == index) return true;
    return false;
}

// The zone's values live in two places: the three switches go to the record, the dimensions,
// material and texts to the shape. A missing switch is set to false, while a missing shape value
// leaves what the shape already holds.
void ReadZone(const JsonNode& v, Model::ElementRecord& r, Model::ZoneShape& shape)
{
    v.CheckObject({"materialOverride", "manualPolygon", "byReferenceLine", "height", "baseLevel", "levelOffset",
                   "material", "name", "number"});
    r.materialOverride = v.Bool("materialOverride", false);
    r.manualPolygon = v.Bool("manualPolygon", false);
    r.byReferenceLine = v.Bool("byReferenceLine", false);
    if (const auto f = v.Find("height")) shape.height = f->Number();
    if (const auto f = v.Find("baseLevel")) shape.baseLevel = f->Number();
    if (const auto f = v.Find("levelOffset")) shape.levelOffset = f->Number();
    // The bounds passed to Integer are those of Int16, so the cast cannot change the number.
    if (const auto f = v.Find("material")) shape.material = static_cast<Int16>(f->Integer(INT16_MIN, INT16_MAX));
    // The zone record holds name and number in 256 UTF-16 units with the terminating zero.
    for (const auto& [key, text] : {std::pair{"name", &shape.name}, std::pair{"number", &shape.number}}) {
        const auto f = v.Find(key);
        if (!f) continue;
        *text = f->Text();
        // The limit counts units, not characters: one outside the Basic Multilingual Plane takes
        // two, so 127 of them (254 units) fit and 128 (256 units) fail.
        if (text->GetLength() > 255) f->Fail("at most 255 UTF-16 units");
    }
}

API_Guid ReadOptionalElement(const JsonNode& v, const ResolveElement& resolveElement)
{
    // Only an explicit null means no element. Anything else must resolve, so a mistyped reference
    // fails instead of turning into an empty one.
    return v.Value().IsNull() ? APINULLGuid : resolveElement(v);
}

void ReadZones(const JsonNode& v, Model::ElementRecord& r, const ResolveElement& resolveElement)
{
    v.CheckArray();
    // The position tells which side a zone is on, so both places must be there: [null, "A"] means
    // no zone on the from side and A on the to side.
    if (v.Size() != 2) v.Fail("expected [from zone, to zone], null where there is none");
    r.fromZone = ReadOptionalElement(v.At(0), resolveElement);
    r.toZone = ReadOptionalElement(v.At(1), resolveElement);
}

// Takes pointers because either list may be missing from the file; a null one adds nothing. Parts
// are appended in file order, and each must name its wall or beam.
void ReadZoneParts(const JsonNode* walls, const JsonNode* beams, Model::ElementRecord& r,
                   const ResolveElement& resolveElement)
{
    if (walls != nullptr) {
        walls->CheckArray();
        for (const JsonNode& item : walls->Items()) {
            item.CheckObject({"wall", "edge", "from", "to"});
            Model::ZoneWallPart part;
            part.wall = resolveElement(item.Require("wall"));
            // Edges count from 1. WriteZoneParts leaves out edge 1, so a part without the key must
            // start with that value.
            if (const auto edge = item.Find("edge")) part.edge = static_cast<Int32>(edge->Integer(1, INT32_MAX));
            if (const auto from = item.Find("from")) part.from = from->Number();
            if (const auto to = item.Find("to")) part.to = to->Number();
            r.wallParts.Push(part);
        }
    }
    if (beams != nullptr) {
        beams->CheckArray();
        for (const JsonNode& item : beams->Items()) {
            item.CheckObject({"beam", "from", "to"});
            Model::ZoneBeamPart part;
            part.beam = resolveElement(item.Require("beam"));
            if (const auto from = item.Find("from")) part.from = from->Number();
            if (const auto to = item.Find("to")) part.to = to->Number();
            r.beamParts.Push(part);
        }
    }
}

// Row by row, 3 rows of 4.
API_Tranmat ReadTranmat(const JsonNode& v)
{
    API_Tranmat tm;
    constexpr std::size_t Count = sizeof(tm.tmx) / sizeof(tm.tmx[0]);
    v.CheckArray();
    // Besides checking the shape of the data, this keeps the loop below inside both the JSON array
    // and tmx.
    if (v.Size() != Count) v.Fail("expected 12 numbers, a 3 x 4 matrix by rows");
    for (std::size_t i = 0; i < Count; ++i) tm.tmx[i] = v.At(i).Number();
    return tm;
}

// Relies on a default-constructed API_Tranmat being the identity. The compare is exact, so a
// matrix that differs by even a rounding error counts as a transformation and is written out.
bool IsIdentity(const API_Tranmat& tm)
{
    const API_Tranmat identity;
    return std::equal(std::begin(tm.tmx), std::end(tm.tmx), std::begin(identity.tmx));
}

// Unlike the lists of a Body3D, a morph's edges are checked against its vertices, so the vertices
// are read first whatever the order of the keys in the file.
Model::MorphBody ReadMorph(const JsonNode& v)
{
    v.CheckObject({"solid", "vertices", "edges", "tranmat"});
    Model::MorphBody body;
    body.solid = v.Bool("solid", false);
    if (const auto tm = v.Find("tranmat")) body.tranmat = ReadTranmat(*tm);
    if (const auto vertices = v.FindArray("vertices")) {
        for (const JsonNode& point : vertices->Items()) {
            point.CheckArray();
            if (point.Size() != 3) point.Fail("expected a point [x, y, z]");
            body.vertices.Push(API_Coord3D{point.At(0).Number(), point.At(1).Number(), point.At(2).Number()});
        }
    }
    // The highest valid vertex index: 3 vertices give 2, so an edge [0, 3] fails. The size is
    // widened to a signed type before the subtraction, so that no vertices give -1 and not a huge
    // unsigned number; the range 0 to -1 then admits no edge at all.
    const Int64 last = static_cast<Int64>(body.vertices.GetSize()) - 1;
    if (const auto edges = v.FindArray("edges")) {
        for (const JsonNode& edge : edges->Items()) {
            edge.CheckArray();
            if (edge.Size() != 2) edge.Fail("expected an edge [vertex, vertex]");
            body.edges.Push({static_cast<Int32>(edge.At(0).Integer(0, last)),
                             static_cast<Int32>(edge.At(1).Integer(0, last))});
        }
    }
    return body;
}

// Serves body vertices, contour points, normals and box corners alike. The size is tested before
// the three places are read, so a point with two or four numbers fails on its own node.
API_Coord3D ReadPoint3D(const JsonNode& point)
{
    point.CheckArray();
    if (point.Size() != 3) point.Fail("expected a point [x, y, z]");
    return API_Coord3D{point.At(0).Number(), point.At(1).Number(), point.At(2).Number()};
}

// Lets negative values through; the bounds only keep the cast to Int32 from losing anything.
Int32 ReadIndex(const JsonNode& v) { return static_cast<Int32>(v.Integer(INT32_MIN, INT32_MAX)); }

// Indexes are kept as given, unchecked, so a file can hold a body the host would not build.
void ReadBodyLists(const JsonNode& v, Model::Body3D& body)
{
    // A missing list simply stays empty. As nothing is compared between lists, the order in which
    // they are read does not matter.
    if (const auto list = v.FindArray("vertices"))
        for (const JsonNode& point : list->Items()) body.vertices.Push(ReadPoint3D(point));
    if (const auto list = v.FindArray("edges")) {
        for (const JsonNode& edge : list->Items()) {
            edge.CheckArray();
            if (edge.Size() != 2) edge.Fail("expected an edge [vertex, vertex]");
            body.edges.Push({ReadIndex(edge.At(0)), ReadIndex(edge.At(1))});
        }
    }
    if (const auto list = v.FindArray("polygonEdges"))
        for (const JsonNode& item : list->Items()) body.polygonEdges.Push(ReadIndex(item));
    if (const auto list = v.FindArray("normals"))
        for (const JsonNode& normal : list->Items()) body.normals.Push(ReadPoint3D(normal));
    if (const auto list = v.FindArray("polygons")) {
        for (const JsonNode& item : list->Items()) {
            item.CheckArray();
            // The four numbers are told apart by position alone, so this order must stay the same
            // as the one in WriteBodies.
            if (item.Size() != 4) item.Fail("expected a polygon [first edge, last edge, normal, material]");
            body.polygons.Push({ReadIndex(item.At(0)), ReadIndex(item.At(1)), ReadIndex(item.At(2)),
                                ReadIndex(item.At(3))});
        }
    }
}

// Contours and normal are required, material is optional. The normal is taken as given and not
// worked out from the contours, nor is it compared with them.
Model::Face3D ReadFace(const JsonNode& v)
{
    v.CheckObject({"contours", "normal", "material"});
    Model::Face3D face;
    const JsonNode contours = v.Require("contours");
    contours.CheckArray();
    for (const JsonNode& contour : contours.Items()) {
        contour.CheckArray();
        GS::Array<API_Coord3D> points;
        for (const JsonNode& point : contour.Items()) points.Push(ReadPoint3D(point));
        face.contours.Push(points);
    }
    face.normal = ReadPoint3D(v.Require("normal"));
    if (const auto material = v.Find("material")) face.material = ReadIndex(*material);
    return face;
}

// A body is one of three forms: a box, faces, or its lists as the host hands them out.
Model::Body3D ReadBody(const JsonNode& v)
{
    // Accepts the keys of all three forms together; the test further down rejects mixtures.
    // "tranmat" and "error" may go with any form.
    v.CheckObject({"box", "faces", "vertices", "edges", "polygonEdges", "normals", "polygons", "tranmat", "error"});
    const auto box = v.Find("box");
    const auto faces = v.Find("faces");
    // Presence is what counts, so even an empty "edges" list beside a box makes the body a mixture
    // and fails.
    const bool lists = v.Find("vertices") || v.Find("edges") || v.Find("polygonEdges") || v.Find("normals") ||
                       v.Find("polygons");
    if ((box && faces) || ((box || faces) && lists)) v.Fail("expected one of box, faces or the body's lists");
    Model::Body3D body;
    if (box) {
        box->CheckArray();
        if (box->Size() != 2) box->Fail("expected a box [[x0, y0, z0], [x1, y1, z1]]");
        body = MakeBoxBody(ReadPoint3D(box->At(0)), ReadPoint3D(box->At(1)));
    } else if (faces) {
        faces->CheckArray();
        GS::Array<Model::Face3D> list;
        for (const JsonNode& face : faces->Items()) list.Push(ReadFace(face));
        body = Body3DFromFaces(list);
    } else {
        // Also taken when no form is given at all: {} yields a body with empty lists.
        ReadBodyLists(v, body);
    }
    // Must come after the branches above, because the box and faces forms assign the whole body
    // and would overwrite a matrix or error set earlier.
    if (const auto tm = v.Find("tranmat")) body.tranmat = ReadTranmat(*tm);
    if (const auto error = v.Find("error")) body.error = static_cast<GSErrCode>(ReadIndex(*error));
    return body;
}

// The link record's text fields hold 255 bytes and a terminating zero.
GS::UniString ReadViewText(const JsonNode& object, const char* key)
{
    const auto v = object.Find(key);
    if (!v) return GS::UniString();
    const GS::UniString text = v->Text();
    // Measured in encoded bytes, unlike the zone texts: 127 letters of two bytes each take 254 and
    // fit, 128 take 256 and fail.
    if (text.ToUtf8().size() > 255) v->Fail("at most 255 bytes of UTF-8");
    return text;
}

void ReadDrawing(const JsonNode& v, Model::Drawing& drawing)
{
    v.CheckObject({"ratio", "anchorOwnOrigin", "cutWithFrame"});
    if (const auto ratio = v.Find("ratio")) {
        drawing.ratio = ratio->Number();
        // Written as a negated test so that NaN fails too, which a plain "ratio <= 0" would let
        // through.
        if (!(drawing.ratio > 0.0)) ratio->Fail("expected a ratio above 0");
    }
    // A missing switch is set to the fallback given here. WriteDrawing leaves out what equals a
    // new Model::Drawing, so these fallbacks must agree with that type's initial values, or a
    // switch would flip between saving and loading.
    drawing.anchorOwnOrigin = v.Bool("anchorOwnOrigin", false);
    drawing.cutWithFrame = v.Bool("cutWithFrame", true);
}

void ReadDrawingLink(const JsonNode& v, Model::DrawingLink& link)
{
    v.CheckObject({"type", "flags", "viewId", "viewName"});
    // A missing type or flags keeps the link's present value, whereas a missing view text below is
    // replaced by an empty one.
    if (const auto type = v.Find("type")) link.type = static_cast<Int32>(type->Integer(INT32_MIN, INT32_MAX));
    if (const auto flags = v.Find("flags")) link.flags = static_cast<UInt8>(flags->Integer(0, 255));
    link.viewId = ReadViewText(v, "viewId");
    link.viewName = ReadViewText(v, "viewName");
}

// Writes key and value together or not at all. The fallback must be the value the reader ends up
// with when the key is missing. The compare is exact, so a tiny difference from it is still
// written.
void WriteNumber(Writer& w, const char* key, double value, double fallback)
{
    if (value == fallback) return;
    w.Key(key);
    w.Double(value);
}

void WriteFlag(Writer& w, const char* key, bool value, bool fallback)
{
    if (value == fallback) return;
    w.Key(key);
    w.Bool(value);
}

void WriteOptionalElement(Writer& w, const API_Guid& guid,
                          const std::function<GS::UniString(const API_Guid&)>& elementRef)
{
    // Fills a place in an array, so an absent element must be written as null; skipping it would
    // shift the other zone to the wrong side.
    if (guid == APINULLGuid)
        w.Null();
    else
        WriteText(w, elementRef(guid));
}

// Mirrors ReadZoneParts. A part on edge 1 from 0 to 2.5 comes out with only "wall" and "to", since
// the other values are what the reader is expected to start from.
void WriteZoneParts(Writer& w, const Model::ElementRecord& r,
                    const std::function<GS::UniString(const API_Guid&)>& elementRef)
{
    if (!r.wallParts.IsEmpty()) {
        w.Key("wallParts");
        w.StartArray();
        for (const Model::ZoneWallPart& part : r.wallParts) {
            w.StartObject();
            w.Key("wall");
            WriteText(w, elementRef(part.wall));
            if (part.edge != 1) {
                w.Key("edge");
                w.Int(part.edge);
            }
            WriteNumber(w, "from", part.from, 0.0);
            WriteNumber(w, "to", part.to, 0.0);
            w.EndObject();
        }
        w.EndArray();
    }
    if (!r.beamParts.IsEmpty()) {
        w.Key("beamParts");
        w.StartArray();
        for (const Model::ZoneBeamPart& part : r.beamParts) {
            w.StartObject();
            w.Key("beam");
            WriteText(w, elementRef(part.beam));
            WriteNumber(w, "from", part.from, 0.0);
            WriteNumber(w, "to", part.to, 0.0);
            w.EndObject();
        }
        w.EndArray();
    }
}

void WriteMorph(Writer& w, const Model::MorphBody& body)
{
    w.Key("morph");
    w.StartObject();
    WriteFlag(w, "solid", body.solid, false);
    // The reader leaves a new body's matrix alone when the key is missing, so the identity needs
    // no entry.
    if (!IsIdentity(body.tranmat)) {
        w.Key("tranmat");
        w.StartArray();
        for (const double value : body.tranmat.tmx) w.Double(value);
        w.EndArray();
    }
    // Both lists are written even when empty. The vertices keep their order because the edges
    // refer to them by position.
    w.Key("vertices");
    w.StartArray();
    for (const API_Coord3D& v : body.vertices) {
        w.StartArray();
        w.Double(v.x);
        w.Double(v.y);
        w.Double(v.z);
        w.EndArray();
    }
    w.EndArray();
    w.Key("edges");
    w.StartArray();
    for (const auto& edge : body.edges) {
        w.StartArray();
        w.Int(edge.first);
        w.Int(edge.second);
        w.EndArray();
    }
    w.EndArray();
    w.EndObject();
}

void WritePoint3D(Writer& w, const API_Coord3D& point)
{
    w.StartArray();
    w.Double(point.x);
    w.Double(point.y);
    w.Double(point.z);
    w.EndArray();
}

// Always in the lists' form, whatever form the body was read from.
void WriteBodies(Writer& w, const GS::Array<Model::Body3D>& bodies)
{
    // An element without bodies gets no key, rather than an empty array.
    if (bodies.IsEmpty()) return;
    w.Key("bodies");
    w.StartArray();
    for (const Model::Body3D& body : bodies) {
        w.StartObject();
        w.Key("vertices");
        w.StartArray();
        for (const API_Coord3D& point : body.vertices) WritePoint3D(w, point);
        w.EndArray();
        w.Key("edges");
        w.StartArray();
        for (const Model::Edge3D& edge : body.edges) {
            w.StartArray();
            w.Int(edge.vert1);
            w.Int(edge.vert2);
            w.EndArray();
        }
        w.EndArray();
        w.Key("polygonEdges");
        w.StartArray();
        for (const Int32 edge : body.polygonEdges) w.Int(edge);
        w.EndArray();
        w.Key("normals");
        w.StartArray();
        for (const API_Coord3D& normal : body.normals) WritePoint3D(w, normal);
        w.EndArray();
        w.Key("polygons");
        w.StartArray();
        for (const Model::Polygon3D& polygon : body.polygons) {
            w.StartArray();
            w.Int(polygon.firstEdge);
            w.Int(polygon.lastEdge);
            w.Int(polygon.normal);
            w.Int(polygon.material);
            w.EndArray();
        }
        w.EndArray();
        if (!IsIdentity(body.tranmat)) {
            w.Key("tranmat");
            w.StartArray();
            for (const double value : body.tranmat.tmx) w.Double(value);
            w.EndArray();
        }
        // Error codes may be negative; ReadIndex takes the full Int32 range, so they come back
        // unchanged.
        if (body.error != NoError) {
            w.Key("error");
            w.Int(body.error);
        }
        w.EndObject();
    }
    w.EndArray();
}

void WriteDrawing(Writer& w, const Model::Drawing& drawing)
{
    // A new Drawing supplies the defaults, so a changed default in the model changes what is left
    // out here. ReadDrawing's own fallbacks then have to follow.
    const Model::Drawing defaults;
    if (drawing.ratio != defaults.ratio || drawing.anchorOwnOrigin != defaults.anchorOwnOrigin ||
        drawing.cutWithFrame != defaults.cutWithFrame) {
        w.Key("drawing");
        w.StartObject();
        WriteNumber(w, "ratio", drawing.ratio, defaults.ratio);
        WriteFlag(w, "anchorOwnOrigin", drawing.anchorOwnOrigin, defaults.anchorOwnOrigin);
        WriteFlag(w, "cutWithFrame", drawing.cutWithFrame, defaults.cutWithFrame);
        w.EndObject();
    }
    // The model keeps the link inside the drawing, but the file has it as a separate key beside
    // "drawing". A drawing with only a link therefore writes "link" alone.
    const Model::DrawingLink& link = drawing.link;
    if (link == defaults.link) return;
    w.Key("link");
    w.StartObject();
    if (link.type != defaults.link.type) {
        w.Key("type");
        w.Int(link.type);
    }
    if (link.flags != defaults.link.flags) {
        w.Key("flags");
        w.Uint(link.flags);
    }
    WriteTextMember(w, "viewId", link.viewId);
    WriteTextMember(w, "viewName", link.viewName);
    w.EndObject();
}

}  // namespace

void ReadElementRecord(const JsonNode& object, const Model::Project& project, Element& element,
                       const ResolveElement& resolveElement)
{
    const API_ElemTypeID type = element.type;
    Model::ElementRecord& r = element.record;
    // The last argument says which types take the key: a column may have an angle, a wall may not.
    // As the writer tests no types, a field must stay at its default on elements that do not take
    // its key, or the written file cannot be read back.
    if (const auto v = FindFor(object, "angle", IsObject(type) || type == API_ColumnID)) r.angle = v->Number();
    if (const auto v = FindFor(object, "level", IsObject(type) || IsOneOf(type, {API_SlabID, API_BeamID, API_RoofID})))
        r.level = v->Number();
    if (const auto v = FindFor(object, "location", IsOpening(type))) r.location = v->Number();
    if (const auto v = FindFor(object, "marker", IsOpening(type))) r.marker = resolveElement(*v);
    if (const auto v = FindFor(object, "useObjectMaterials", IsOpening(type) || IsObject(type)))
        r.useObjectMaterials = v->Bool();
    if (const auto v = FindFor(object, "reflected", IsObject(type))) r.reflected = v->Bool();
    if (const auto v = FindFor(object, "fixedAngle", IsObject(type))) r.fixedAngle = v->Bool();
    if (const auto v = FindFor(object, "displayKind", IsObject(type)))
        r.displayKind = static_cast<Int16>(v->Integer(INT16_MIN, INT16_MAX));
    if (const auto v = FindFor(object, "displayDetail", IsObject(type)))
        r.displayDetail = static_cast<Int16>(v->Integer(INT16_MIN, INT16_MAX));
    // Structure and composite are read independently and neither sets the other. A composite wall
    // therefore gives both, such as "structure": "composite" with "composite": 3. Segments take a
    // structure but no composite index.
    if (const auto v = FindFor(object, "structure", IsStructured(type) || IsSegment(type)))
        r.structure = ReadStructure(*v);
    if (const auto v = FindFor(object, "composite", IsStructured(type))) {
        // Starts at 1 because 0 stands for no composite, which the writer leaves out.
        r.composite = static_cast<API_AttributeIndex>(v->Integer(1, INT32_MAX));
        if (!CompositeExists(project, r.composite)) v->Fail("unknown composite index " + std::to_string(r.composite));
    }
    if (const auto v = FindFor(object, "buildingMaterial", HasBuildingMaterial(type))) {
        r.buildingMaterial = static_cast<API_AttributeIndex>(v->Integer(1, INT32_MAX));
        // The index must name a building material already in the project, so a reference to one
        // that is read later would fail.
        if (Model::FindBuildingMaterial(project, r.buildingMaterial) == nullptr)
            v->Fail("unknown building material index " + std::to_string(r.buildingMaterial));
    }
    if (const auto v = FindFor(object, "zone", type == API_ZoneID)) ReadZone(*v, r, element.zone);
    if (const auto v = FindFor(object, "zones", HasZonesBeside(type))) ReadZones(*v, r, resolveElement);
    if (const auto v = FindFor(object, "encloses", type == API_ZoneID)) {
        v->CheckArray();
        // Order and duplicates are kept as they stand in the file.
        for (const JsonNode& item : v->Items()) r.roomElements.Push(resolveElement(item));
    }
    // The lookups are held in named variables so that the pointers passed to ReadZoneParts stay
    // valid during the call.
    const auto wallParts = FindFor(object, "wallParts", type == API_ZoneID);
    const auto beamParts = FindFor(object, "beamParts", type == API_ZoneID);
    ReadZoneParts(wallParts ? &*wallParts : nullptr, beamParts ? &*beamParts : nullptr, r, resolveElement);
    // Even an empty object sets the morph, so the element then has a body without vertices, which
    // WriteMorph writes out again.
    if (const auto v = FindFor(object, "morph", type == API_MorphID)) element.morph = ReadMorph(*v);
    // Every type may carry bodies, hence the constant true. They are appended, so an element that
    // already holds some would keep them.
    if (const auto v = FindFor(object, "bodies", true)) {
        v->CheckArray();
        for (const JsonNode& body : v->Items()) element.bodies3D.Push(ReadBody(body));
    }
    if (const auto v = FindFor(object, "pen", type == API_HotspotID)) r.pen = static_cast<short>(v->Integer(1, 255));
    if (const auto v = FindFor(object, "drawing", type == API_DrawingID)) ReadDrawing(*v, element.drawing);
    // Fills the link within the drawing. ReadDrawing does not touch that part, so either key may
    // be given without the other.
    if (const auto v = FindFor(object, "link", type == API_DrawingID)) ReadDrawingLink(*v, element.drawing.link);
}

void WriteElementRecord(Writer& w, const Element& element,
                        const std::function<GS::UniString(const API_Guid&)>& elementRef)
{
    const Model::ElementRecord& r = element.record;
    const Model::ElementRecord defaults;
    WriteNumber(w, "angle", r.angle, defaults.angle);
    WriteNumber(w, "level", r.level, defaults.level);
    WriteNumber(w, "location", r.location, defaults.location);
    if (r.marker != APINULLGuid) {
        w.Key("marker");
        WriteText(w, elementRef(r.marker));
    }
    WriteFlag(w, "useObjectMaterials", r.useObjectMaterials, defaults.useObjectMaterials);
    WriteFlag(w, "reflected", r.reflected, defaults.reflected);
    WriteFlag(w, "fixedAngle", r.fixedAngle, defaults.fixedAngle);
    if (r.displayKind != defaults.displayKind) {
        w.Key("displayKind");
        w.Int(r.displayKind);
    }
    if (r.displayDetail != defaults.displayDetail) {
        w.Key("displayDetail");
        w.Int(r.displayDetail);
    }
    if (r.structure != defaults.structure) {
        w.Key("structure");
        w.String(StructureKey(r.structure));
    }
    // Zero means no attribute here and for the building material below; the reader would refuse
    // it, so it must not be written.
    if (r.composite != 0) {
        w.Key("composite");
        w.Int(r.composite);
    }
    if (r.buildingMaterial != 0) {
        w.Key("buildingMaterial");
        w.Int(r.buildingMaterial);
    }
    const Model::ZoneShape& zone = element.zone;
    // The zone object is gathered from the record's switches and the element's shape, so both are
    // tested before it is opened. A new field of either must join this test, or it would be lost
    // when it is the only one set.
    const bool zoneValues =
        zone.height != 0.0 || zone.baseLevel != 0.0 || zone.levelOffset != 0.0 || zone.material != 0 ||
        !zone.name.IsEmpty() || !zone.number.IsEmpty();
    if (r.materialOverride || r.manualPolygon || r.byReferenceLine || zoneValues) {
        w.Key("zone");
        w.StartObject();
        WriteFlag(w, "materialOverride", r.materialOverride, false);
        WriteFlag(w, "manualPolygon", r.manualPolygon, false);
        WriteFlag(w, "byReferenceLine", r.byReferenceLine, false);
        WriteNumber(w, "height", zone.height, 0.0);
        WriteNumber(w, "baseLevel", zone.baseLevel, 0.0);
        WriteNumber(w, "levelOffset", zone.levelOffset, 0.0);
        if (zone.material != 0) {
            w.Key("material");
            w.Int(zone.material);
        }
        if (!zone.name.IsEmpty()) WriteTextMember(w, "name", zone.name);
        if (!zone.number.IsEmpty()) WriteTextMember(w, "number", zone.number);
        w.EndObject();
    }
    // One zone is enough to write the pair; the empty side becomes null, as ReadZones needs
    // exactly two places.
    if (r.fromZone != APINULLGuid || r.toZone != APINULLGuid) {
        w.Key("zones");
        w.StartArray();
        WriteOptionalElement(w, r.fromZone, elementRef);
        WriteOptionalElement(w, r.toZone, elementRef);
        w.EndArray();
    }
    if (!r.roomElements.IsEmpty()) {
        w.Key("encloses");
        w.StartArray();
        for (const API_Guid& guid : r.roomElements) WriteText(w, elementRef(guid));
        w.EndArray();
    }
    WriteZoneParts(w, r, elementRef);
    // Tests whether there is a morph, not whether it has content.
    if (element.morph) WriteMorph(w, *element.morph);
    WriteBodies(w, element.bodies3D);
    if (r.pen != defaults.pen) {
        w.Key("pen");
        w.Int(r.pen);
    }
    WriteDrawing(w, element.drawing);
}

}  // namespace ProjectFile
}  // namespace Host
