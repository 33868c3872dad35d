/*
 * Converts a linear dimension's pen, note flag and points between JSON and Model::Dimension. The
 * dimension's pen has to be read before its points, because each note starts from it and the
 * writer leaves out a note's pen that equals it. Elements are reached through callbacks:
 * resolveElement turns the "on" node into a GUID, and elementRef turns that GUID back into text.
 */
#include "ProjectFileDimensions.hpp"

namespace Host {
namespace ProjectFile {

namespace {

// Pen 0 is refused here, although a profile drawing accepts it.
short ReadPen(const JsonNode& v) { return static_cast<short>(v.Integer(1, 255)); }

Model::DimensionPoint ReadPoint(const JsonNode& v, short dimensionPen, const ResolveElement& resolveElement)
{
    v.CheckObject({"on", "measured", "pen", "text", "flag"});
    Model::DimensionPoint point;
    if (const auto on = v.Find("on")) point.base = resolveElement(*on);
    if (const auto measured = v.Find("measured")) point.measured = measured->Number();
    // A note keeps the dimension's pen unless it was given its own.
    point.note.pen = dimensionPen;
    if (const auto pen = v.Find("pen")) point.note.pen = ReadPen(*pen);
    if (const auto text = v.Find("text")) {
        // The key's presence makes the text custom, even when it is empty.
        point.note.custom = true;
        point.note.customText = text->Text();
    }
    if (const auto flag = v.Find("flag")) point.note.flag = static_cast<UInt8>(flag->Integer(0, 255));
    return point;
}

}  // namespace

void ReadDimension(const JsonNode& object, Model::Element& element, const ResolveElement& resolveElement)
{
    const auto v = FindFor(object, "dimension", element.type == API_DimensionID);
    if (!v) return;
    v->CheckObject({"pen", "noteFlag", "points"});
    // Filled as a local and stored last, so the element gets a dimension only once all of it has
    // been read. An empty object still gives it one.
    Model::Dimension dimension;
    if (const auto pen = v->Find("pen")) dimension.pen = ReadPen(*pen);
    if (const auto flag = v->Find("noteFlag")) dimension.noteFlag = static_cast<UInt8>(flag->Integer(0, 255));
    if (const auto points = v->FindArray("points"))
        for (const JsonNode& point : points->Items())
            dimension.points.Push(ReadPoint(point, dimension.pen, resolveElement));
    element.dimension = dimension;
}

void WriteDimension(Writer& w, const Model::Element& element,
                    const std::function<GS::UniString(const API_Guid&)>& elementRef)
{
    if (!element.dimension) return;
    const Model::Dimension& dimension = *element.dimension;
    w.Key("dimension");
    w.StartObject();
    w.Key("pen");
    w.Int(dimension.pen);
    if (dimension.noteFlag != 0) {
        w.Key("noteFlag");
        w.Int(dimension.noteFlag);
    }
    w.Key("points");
    w.StartArray();
    for (const Model::DimensionPoint& point : dimension.points) {
        w.StartObject();
        if (point.base != APINULLGuid) {
            w.Key("on");
            WriteText(w, elementRef(point.base));
        }
        if (point.measured != 0.0) {
            w.Key("measured");
            w.Double(point.measured);
        }
        // With a dimension pen of 5, a note with pen 5 gets no key and one with pen 7 does; the
        // reader gives the first its 5 back.
        if (point.note.pen != dimension.pen) {
            w.Key("pen");
            w.Int(point.note.pen);
        }
        // Tests the flag, not the text, so an empty custom text survives.
        if (point.note.custom) {
            w.Key("text");
            WriteText(w, point.note.customText);
        }
        if (point.note.flag != 0) {
            w.Key("flag");
            w.Int(point.note.flag);
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace ProjectFile
}  // namespace Host
