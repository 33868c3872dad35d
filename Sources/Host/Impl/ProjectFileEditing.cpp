#include "ProjectFileEditing.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Editing.hpp"
#include "JsonInput.hpp"

namespace Host {
namespace ProjectFileEditing {

namespace {

using Json = rapidjson::Value;

std::string Member(const std::string& parent, const char* key) { return parent + "." + key; }
std::string At(const std::string& parent, rapidjson::SizeType i) { return parent + "[" + std::to_string(i) + "]"; }

const Json* Find(const Json& object, const char* key)
{
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

bool GetBool(const Json& object, const std::string& path, const char* key, bool fallback, FailFunction fail)
{
    const Json* v = Find(object, key);
    if (v == nullptr) return fallback;
    if (!v->IsBool()) fail(Member(path, key), "expected true or false");
    return v->GetBool();
}

Int32 GetInt(const Json& v, const std::string& path, Int32 min, Int32 max, FailFunction fail)
{
    if (!v.IsInt()) fail(path, "expected an integer");
    const Int32 n = v.GetInt();
    if (n < min || n > max) fail(path, "integer " + std::to_string(n) + " out of range");
    return n;
}

double GetNumber(const Json& v, const std::string& path, FailFunction fail)
{
    if (!v.IsNumber()) fail(path, "expected a number");
    if (!std::isfinite(v.GetDouble())) fail(path, "number out of range");
    return v.GetDouble();
}

API_Coord ReadPoint(const Json& v, const std::string& path, FailFunction fail)
{
    if (!v.IsArray() || v.Size() != 2) fail(path, "expected a point [x, y]");
    return API_Coord{GetNumber(v[0], At(path, 0), fail), GetNumber(v[1], At(path, 1), fail)};
}

// [x, y] is a reference point, [[x, y], [x, y]] a start and an end.
GS::Array<API_Coord> ReadPosition(const Json& v, const std::string& path, FailFunction fail)
{
    if (!v.IsArray() || v.Size() != 2) fail(path, "expected a point [x, y] or a start and end [[x, y], [x, y]]");
    GS::Array<API_Coord> position;
    if (!v[0].IsArray()) {
        position.Push(ReadPoint(v, path, fail));
        return position;
    }
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) position.Push(ReadPoint(v[i], At(path, i), fail));
    return position;
}

void ReadPart(const Json& v, const std::string& path, Model::Element& element, FailFunction fail,
              const ResolveElement& resolveElement)
{
    if (!v.IsObject()) fail(path, "expected an object");
    std::unordered_set<std::string> seen;
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        const std::string key(m->name.GetString(), m->name.GetStringLength());
        static const char* const keys[] = {"built", "merged", "degenerate", "frameKind", "object"};
        if (!seen.insert(key).second) fail(JsonMemberPath(path, key), "duplicate key");
        if (std::none_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; }))
            fail(JsonMemberPath(path, key), "unknown key");
    }
    if (!HostImpl::IsPartType(element.type)) fail(path, "only parts of curtain walls, stairs and railings have one");
    Model::ElementPart& part = element.part;
    part.built = GetBool(v, path, "built", true, fail);
    part.merged = GetBool(v, path, "merged", false, fail);
    part.degenerate = GetBool(v, path, "degenerate", false, fail);
    if (const Json* kind = Find(v, "frameKind"))
        part.frameKind = GetInt(*kind, Member(path, "frameKind"), INT32_MIN, INT32_MAX, fail);
    if (const Json* object = Find(v, "object")) part.object = resolveElement(*object, Member(path, "object"));
}

void WritePoint(Writer& w, const API_Coord& point)
{
    w.StartArray();
    w.Double(point.x);
    w.Double(point.y);
    w.EndArray();
}

}  // namespace

void ReadUserId(const Json& projectObject, const std::string& path, Model::ProjectInfo& info, FailFunction fail)
{
    if (const Json* userId = Find(projectObject, "userId"))
        info.userId = static_cast<short>(GetInt(*userId, Member(path, "userId"), 1, 32767, fail));
}

void ReadCurrentStory(const Json& root, Model::Project& project, FailFunction fail)
{
    const Json* current = Find(root, "currentStory");
    if (current == nullptr) return;
    const short index = static_cast<short>(GetInt(*current, "$.currentStory", -32768, 32767, fail));
    const bool known = project.stories.IsEmpty() ? index == 0 : Model::FindStory(project, index) != nullptr;
    if (!known) fail("$.currentStory", "unknown story " + std::to_string(index));
    project.currentStory = index;
}

void ReadElement(const Json& object, const std::string& path, Model::Element& element, FailFunction fail,
                 const ResolveElement& resolveElement)
{
    if (const Json* position = Find(object, "position"))
        element.position = ReadPosition(*position, Member(path, "position"), fail);
    element.locked = GetBool(object, path, "locked", false, fail);
    if (const Json* reservedBy = Find(object, "reservedBy"))
        element.reservedBy = static_cast<short>(GetInt(*reservedBy, Member(path, "reservedBy"), 0, 32767, fail));
    if (const Json* part = Find(object, "part")) ReadPart(*part, Member(path, "part"), element, fail, resolveElement);
}

void WriteUserId(Writer& w, const Model::ProjectInfo& info)
{
    if (info.userId == Model::ProjectInfo().userId) return;
    w.Key("userId");
    w.Int(info.userId);
}

void WriteCurrentStory(Writer& w, const Model::Project& project)
{
    if (!project.currentStory) return;
    w.Key("currentStory");
    w.Int(*project.currentStory);
}

void WriteElement(Writer& w, const Model::Element& element,
                  const std::function<GS::UniString(const API_Guid&)>& elementRef)
{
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
    const Model::ElementPart& part = element.part;
    const Model::ElementPart defaults;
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
        const std::string ref = elementRef(part.object).ToUtf8();
        w.String(ref.data(), static_cast<rapidjson::SizeType>(ref.size()));
    }
    w.EndObject();
}

}  // namespace ProjectFileEditing
}  // namespace Host
