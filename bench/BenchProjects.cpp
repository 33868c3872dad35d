#include "BenchProjects.hpp"

#include <cstdarg>
#include <cstdio>

#include "API/ElementFilter.hpp"
#include "API/Elements.hpp"
#include "Project.hpp"

namespace Bench {

namespace {

struct Definition {
    const char* name;
    const char* type;     // project-file value type
    const char* measure;  // "" for none
    const char* description;
    const char* availableFor;  // JSON array of item ids, "" for every element
};

// Rules common to every kind, then three per kind: GDL parameters where the element has them,
// property copies (one of them chained) on walls.
const std::vector<SyncRuleTarget> CommonTargets = {
    {"Mark copy", SyncSource::Property, "Mark"},
    {"Width copy", SyncSource::Property, "Width"},
    {"Note copy", SyncSource::Property, "Note"},
    {"Element ID", SyncSource::Id, ""},
    {"Class", SyncSource::Class, ""},
    {"Width x2", SyncSource::TwiceWidth, ""},
    {"Area", SyncSource::WidthTimesHeight, ""},
};
const std::vector<SyncRuleTarget> GdlTargets = {
    {"Frame width", SyncSource::Gdl, "frame_w"},
    {"Frame height", SyncSource::Gdl, "frame_h"},
    {"Code", SyncSource::Gdl, "code"},
};
const std::vector<SyncRuleTarget> WallTargets = {
    {"Height copy", SyncSource::Property, "Height"},
    {"Plan mark", SyncSource::Property, "Mark"},
    {"Plan ID", SyncSource::Property, "Element ID"},
};

std::vector<SyncRuleTarget> Joined(const std::vector<SyncRuleTarget>& kindTargets)
{
    std::vector<SyncRuleTarget> all = CommonTargets;
    all.insert(all.end(), kindTargets.begin(), kindTargets.end());
    return all;
}

const char* const GdlKinds = R"(["Window", "Object", "Zone"])";

const std::vector<Definition>& Definitions()
{
    static const std::vector<Definition> definitions = {
        {"Sync_flag", "boolean", "", "Sync_flag", ""},
        {"Mark", "text", "", "", ""},
        {"Note", "text", "", "", ""},
        {"Width", "real", "length", "", ""},
        {"Height", "real", "length", "", ""},
        {"Mark copy", "text", "", "Sync_from{Property:Bench/Mark}", ""},
        {"Width copy", "real", "length", "Sync_from{Property:Bench/Width}", ""},
        {"Note copy", "text", "", "Sync_from{Property:Bench/Note}", ""},
        {"Element ID", "text", "", "Sync_from{ID}", ""},
        {"Class", "text", "", "Sync_from{Class:Bench classes}", ""},
        {"Width x2", "real", "length", "Sync_from{Width; <{@property:bench/width}*2>.1mm}", ""},
        {"Area", "real", "area", "Sync_from{Area; <{@property:bench/width}*{@property:bench/height}>.2m}", ""},
        {"Frame width", "real", "length", "Sync_from{frame_w}", GdlKinds},
        {"Frame height", "real", "length", "Sync_from{frame_h}", GdlKinds},
        {"Code", "text", "", "Sync_from{code}", GdlKinds},
        {"Height copy", "real", "length", "Sync_from{Property:Bench/Height}", R"(["Wall"])"},
        {"Plan mark", "text", "", "Sync_from{Property:Bench/Mark}", R"(["Wall"])"},
        {"Plan ID", "text", "", "Sync_from{Property:Bench/Element ID}", R"(["Wall"])"},
    };
    return definitions;
}

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    out.append(buffer, n < static_cast<int>(sizeof(buffer)) ? n : sizeof(buffer) - 1);
}

void AppendDefinitions(std::string& out)
{
    out += R"("propertyGroups": [{"name": "Bench", "properties": [)";
    bool first = true;
    for (const Definition& d : Definitions()) {
        Append(out, R"(%s{"name": "%s", "type": "%s", "description": "%s")", first ? "" : ",", d.name, d.type,
               d.description);
        if (*d.measure != '\0') Append(out, R"(, "measure": "%s")", d.measure);
        if (d.name == std::string("Sync_flag")) out += R"(, "default": true)";
        if (*d.availableFor != '\0') Append(out, R"(, "availableFor": %s)", d.availableFor);
        out += "}";
        first = false;
    }
    out += "]}],";
}

void AppendSources(std::string& out, const char* kind, const char* idPrefix, int i)
{
    Append(out,
           R"("classification": {"Bench classes": "%s"}, "properties": {"Bench/Mark": "%s-%d",)"
           R"( "Bench/Note": "note %d", "Bench/Width": %.3f, "Bench/Height": %.3f})",
           kind, idPrefix, i, i % 7, 0.1 + (i % 40) * 0.01, 2.1 + (i % 9) * 0.1);
}

void AppendGdl(std::string& out, int i)
{
    Append(out,
           R"(, "gdlParameters": [{"name": "frame_w", "type": "length", "value": %.3f},)"
           R"( {"name": "frame_h", "type": "length", "value": %.3f}, {"name": "code", "type": "text", "value": "C%d"}])",
           0.6 + (i % 12) * 0.05, 1.2 + (i % 5) * 0.1, i % 97);
}

// Window w sits in wall w * walls / windows; object o stands in zone o * zones / objects.
void AppendElements(std::string& out, const SyncProjectShape& shape)
{
    out += R"("elements": [)";
    const char* comma = "";
    for (int i = 0; i < shape.walls; ++i) {
        Append(out, R"(%s{"type": "Wall", "id": "W-%d", "layer": "Walls", )", comma, i);
        AppendSources(out, "Wall", "W", i);
        out += "}";
        comma = ",\n";
    }
    for (int i = 0; i < shape.windows; ++i) {
        const long wall = static_cast<long>(i) * shape.walls / shape.windows;
        Append(out, R"(%s{"type": "Window", "id": "D-%d", "layer": "Walls", "owner": "W-%ld",)"
                    R"( "libraryPart": "Bench window", )",
               comma, i, wall);
        AppendSources(out, "Window", "D", i);
        AppendGdl(out, i);
        out += "}";
        comma = ",\n";
    }
    for (int i = 0; i < shape.objects; ++i) {
        Append(out, R"(%s{"type": "Object", "id": "O-%d", "layer": "Furniture", "libraryPart": "Bench object", )",
               comma, i);
        AppendSources(out, "Object", "O", i);
        AppendGdl(out, i);
        out += "}";
        comma = ",\n";
    }
    for (int z = 0; z < shape.zones; ++z) {
        Append(out, R"(%s{"type": "Zone", "id": "Z-%d", "layer": "Zones", "libraryPart": "Bench zone", )", comma,
               z);
        AppendSources(out, "Zone", "Z", z);
        AppendGdl(out, z);
        out += R"(, "encloses": [)";
        const char* inner = "";
        for (long o = static_cast<long>(z) * shape.objects / shape.zones;
             o < static_cast<long>(z + 1) * shape.objects / shape.zones; ++o) {
            Append(out, R"(%s"O-%ld")", inner, o);
            inner = ", ";
        }
        out += "]}";
        comma = ",\n";
    }
    out += "]";
}

GS::Array<API_Guid> ElementsOfType(API_ElemTypeID type)
{
    GS::Array<API_Guid> list;
    ACAPI_Element_GetElemList(API_ElemType(type), &list);
    return list;
}

}  // namespace

SyncProjectShape ShapeFor(int elementCount)
{
    SyncProjectShape shape;
    shape.walls = elementCount * 8 / 20;
    shape.windows = elementCount * 5 / 20;
    shape.objects = elementCount * 5 / 20;
    shape.zones = elementCount - shape.walls - shape.windows - shape.objects;
    return shape;
}

std::string SyncProjectText(const SyncProjectShape& shape)
{
    std::string out;
    out.reserve(static_cast<size_t>(shape.Total()) * 480 + 8192);
    out += R"({"format": "quillmark-project", "version": 1,)"
           R"( "layers": [{"name": "Walls"}, {"name": "Furniture"}, {"name": "Zones"}],)";
    AppendDefinitions(out);
    out += R"( "classifications": [{"name": "Bench classes", "items": [{"id": "Wall"}, {"id": "Window"},)"
           R"( {"id": "Object"}, {"id": "Zone"}]}],)";
    out += R"( "library": {"parts": [{"name": "Bench window"}, {"name": "Bench object"}, {"name": "Bench zone"}]},)";
    AppendElements(out, shape);
    out += "}";
    return out;
}

const std::vector<SyncRuleTarget>& SyncRuleTargets(SyncKind kind)
{
    static const std::vector<SyncRuleTarget> wall = Joined(WallTargets);
    static const std::vector<SyncRuleTarget> other = Joined(GdlTargets);
    return kind == SyncKind::Wall ? wall : other;
}

const std::vector<const char*>& SyncSourceProperties()
{
    static const std::vector<const char*> names = {"Sync_flag", "Mark", "Note", "Width", "Height"};
    return names;
}

const std::vector<const char*>& SyncGdlParameters()
{
    static const std::vector<const char*> names = {"frame_w", "frame_h", "code"};
    return names;
}

const char* SyncClassificationSystem() { return "Bench classes"; }

bool LoadSyncProject(const SyncProjectShape& shape, std::string* error)
{
    return Host::LoadProjectText(SyncProjectText(shape), "sync-bench.json", error);
}

GS::Array<API_Guid> SyncElements(SyncKind kind)
{
    switch (kind) {
        case SyncKind::Wall: return ElementsOfType(API_WallID);
        case SyncKind::Window: return ElementsOfType(API_WindowID);
        case SyncKind::Object: return ElementsOfType(API_ObjectID);
        case SyncKind::Zone: return ElementsOfType(API_ZoneID);
    }
    return {};
}

}  // namespace Bench
