#include "BenchProjects.hpp"

#include "API/ElementFilter.hpp"
#include "API/Elements.hpp"
#include "Project.hpp"

namespace Bench {

namespace {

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

GS::Array<API_Guid> ElementsOfType(API_ElemTypeID type)
{
    GS::Array<API_Guid> list;
    ACAPI_Element_GetElemList(API_ElemType(type), &list);
    return list;
}

}  // namespace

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
