/*
 * Reads and writes the editing state: the project's user id and current story, and an element's
 * position, lock, reservation, access right and part data. The writers leave out what equals the
 * default, and the readers put that default back for an absent key. ReadCurrentStory needs the
 * stories in the project already, and ReadElementEditing needs the element's type.
 */
#include "ProjectFileEditing.hpp"

#include "Editing.hpp"

namespace Host {
namespace ProjectFile {

namespace {

// [x, y] is a reference point, [[x, y], [x, y]] a start and an end.
GS::Array<API_Coord> ReadPosition(const JsonNode& v)
{
    if (!v.Value().IsArray() || v.Size() != 2) v.Fail("expected a point [x, y] or a start and end [[x, y], [x, y]]");
    GS::Array<API_Coord> position;
    // Both forms have two items, so the first one decides: in [3, 4] it is a number and the whole
    // is one point, in [[0, 0], [5, 0]] it is an array and each item is a point.
    if (!v.Value()[0].IsArray()) {
        position.Push(ReadPoint(v));
        return position;
    }
    for (const JsonNode& point : v.Items()) position.Push(ReadPoint(point));
    return position;
}

void ReadPart(const JsonNode& v, Model::Element& element, const ResolveElement& resolveElement)
{
    v.CheckObject({"built", "merged", "degenerate", "frameKind", "object"});
    if (!HostImpl::IsPartType(element.type)) v.Fail("only parts of curtain walls, stairs and railings have one");
    Model::ElementPart& part = element.part;
    // These fallbacks have to match the defaults of Model::ElementPart, because
    // WriteElementEditing leaves out values equal to those.
    part.built = v.Bool("built", true);
    part.merged = v.Bool("merged", false);
    part.degenerate = v.Bool("degenerate", false);
    if (const auto kind = v.Find("frameKind")) part.frameKind = static_cast<Int32>(kind->Integer(INT32_MIN, INT32_MAX));
    if (const auto object = v.Find("object")) part.object = resolveElement(*object);
}

}  // namespace

void ReadUserId(const JsonNode& projectObject, Model::ProjectInfo& info)
{
    // The upper bound is the largest short, so the cast loses nothing.
    if (const auto userId = projectObject.Find("userId")) info.userId = static_cast<short>(userId->Integer(1, 32767));
}

void ReadCurrentStory(const JsonNode& root, Model::Project& project)
{
    const std::optional<JsonNode> current = root.Find("currentStory");
    if (!current) return;
    const short index = static_cast<short>(current->Integer(-32768, 32767));
    // A project without stories accepts only 0; otherwise the index must belong to a listed story.
    const bool known = project.stories.IsEmpty() ? index == 0 : Model::FindStory(project, index) != nullptr;
    if (!known) current->Fail("unknown story " + std::to_string(index));
    project.currentStory = index;
}

void ReadElementEditing(const JsonNode& object, Model::Element& element, const ResolveElement& resolveElement)
{
    if (const auto position = object.Find("position")) element.position = ReadPosition(*position);
    element.locked = object.Bool("locked", false);
    // 0 is accepted and means the same as no key: the writer leaves it out.
    if (const auto reservedBy = object.Find("reservedBy"))
        element.reservedBy = static_cast<short>(reservedBy->Integer(0, 32767));
    element.accessRight = object.Bool("accessRight", true);
    if (const auto part = object.Find("part")) ReadPart(*part, element, resolveElement);
}

void WriteUserId(Writer& w, const Model::ProjectInfo& info)
{
    if (info.userId == Model::ProjectInfo().userId) return;
    w.Key("userId");
    w.Int(info.userId);
}

void WriteCurrentStory(Writer& w, const Model::Project& project)
{
    // Tests whether a story was set, not its index, so story 0 is still written.
    if (!project.currentStory) return;
    w.Key("currentStory");
    w.Int(*project.currentStory);
}

void WriteElementEditing(Writer& w, const Model::Element& element,
                  const std::function<GS::UniString(const API_Guid&)>& elementRef)
{
    // A single point is written flat, as [x, y]; nested in a list of one, it would be refused by
    // ReadPosition.
    if (element.position.GetSize() == 1) {
        w.Key("position");
        WritePoint(w, element.position[0]);
    } else if (!element.position.IsEmpty()) {
        w.Key("position");
        w.StartArray();
        for (const API_Coord& point : element.position) WritePoint(w, point);
        w.EndArray();
    }
    if (element.locked) {
        w.Key("locked");
        w.Bool(true);
    }
    if (element.reservedBy != 0) {
        w.Key("reservedBy");
        w.Int(element.reservedBy);
    }
    if (!element.accessRight) {
        w.Key("accessRight");
        w.Bool(false);
    }
    const Model::ElementPart& part = element.part;
    const Model::ElementPart defaults;
    // This return ends the whole function, so keys that do not belong to the part must be written
    // before it.
    if (part == defaults) return;
    w.Key("part");
    w.StartObject();
    if (part.built != defaults.built) {
        w.Key("built");
        w.Bool(part.built);
    }
    if (part.merged != defaults.merged) {
        w.Key("merged");
        w.Bool(part.merged);
    }
    if (part.degenerate != defaults.degenerate) {
        w.Key("degenerate");
        w.Bool(part.degenerate);
    }
    if (part.frameKind != defaults.frameKind) {
        w.Key("frameKind");
        w.Int(part.frameKind);
    }
    if (part.object != APINULLGuid) {
        w.Key("object");
        WriteText(w, elementRef(part.object));
    }
    w.EndObject();
}

}  // namespace ProjectFile
}  // namespace Host
