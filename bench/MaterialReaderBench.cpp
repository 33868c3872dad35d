// The material template reader on the two heavy structures: a wall of a 12-skin composite and
// a profiled wall whose drawing has 50 fill polygons, each read with a three-reference
// template.
#include <benchmark/benchmark.h>

#include <string>

#include "API/ElementRecords.hpp"
#include "API/Elements.hpp"
#include "API/Properties.hpp"
#include "Host.hpp"
#include "MaterialReader.hpp"
#include "Project.hpp"
#include "ProjectModel.hpp"
#include "PropertyCache.hpp"
#include "SyncRuleParser.hpp"

namespace {

constexpr int SkinCount = 12;
constexpr int FillCount = 50;

// C12 has no skins here and W-P no drawing; BuildStructures adds both after loading. The
// description of "Out" holds the template with its three references.
const char* const ProjectText = R"({
  "format": "quillmark-project",
  "version": 1,
  "attributes": {
    "buildingMaterials": [{"name": "M1"}, {"name": "M2"}, {"name": "M3"}, {"name": "M4"}],
    "composites": [{"name": "C12"}],
    "profiles": [{"name": "P50"}]
  },
  "propertyGroups": [{"name": "S", "properties": [
    {"name": "Out", "type": "text",
     "description": "Sync_from{Material:Layers; \"{@material:n}-{@material:structype} {@material:layer thickness};\"}"}]}],
  "elements": [
    {"type": "Wall", "id": "W-C", "structure": "composite", "composite": 1},
    {"type": "Wall", "id": "W-P", "structure": "profile"}
  ]})";

// A strip one unit high, centred on y = 0, with its corners counter-clockwise and the first one
// not repeated at the end.
Geometry::Polygon2D Rectangle(double x0, double x1)
{
    Geometry::Contour2D contour;
    for (const Geometry::Point2D& p : {Geometry::Point2D{x0, -0.5}, Geometry::Point2D{x1, -0.5},
                                       Geometry::Point2D{x1, 0.5}, Geometry::Point2D{x0, 0.5}})
        contour.vertices.Push(p);
    Geometry::Polygon2D polygon;
    polygon.contours.Push(contour);
    return polygon;
}

// Works on the loaded project in place, so ProjectText must be loaded first.
void BuildStructures()
{
    Host::Model::Project& project = Host::GetProject();
    // Materials cycle through indices 1 to 4, thicknesses grow from 0.01 to 0.12, and skins 0, 3,
    // 6 and 9 are core.
    for (int i = 0; i < SkinCount; ++i)
        project.composites[0].skins.Push(
            Host::Model::Skin{i % 4 + 1, 0.01 * (i + 1), static_cast<Int16>(i % 3 == 0 ? APICWallComp_Core : 0)});

    API_Guid profiled;
    Host::FindElement(GS::UniString("W-P"), &profiled);
    Host::Model::Element* wall = project.elements.GetPtr(profiled);
    Host::Model::ProfileDrawing drawing;
    // Fills side by side across the default horizontal cut.
    for (int i = 0; i < FillCount; ++i) {
        Host::Model::ProfileFill fill;
        // Each strip is 20 wide and starts 30 after the one before, which leaves gaps of 10: fill
        // 0 spans -900 to -880, fill 49 spans 570 to 590.
        fill.polygons.Push(Rectangle(-900.0 + 30.0 * i, -880.0 + 30.0 * i));
        fill.buildingMaterial = i % 4 + 1;
        fill.core = i % 2 == 0;
        drawing.fills.Push(fill);
    }
    wall->construction.profile = 1;
    wall->construction.profileDrawing = drawing;
}

// Turns the project into the input of ReadMaterial: the element record and the parameter requests
// parsed from its rule. On false the benchmark is already marked as skipped.
bool Prepare(benchmark::State& state, const char* elemId, API_Element& element, ParamDict& requests)
{
    std::string error;
    if (!Host::LoadProjectText(ProjectText, "bench.json", &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    BuildStructures();
    // Starting from an empty cache keeps definitions of an earlier benchmark out; the refresh
    // comes after loading so that it sees this project.
    PropertyCache::Instance() = PropertyCache();
    UpdatePropertyCache();
    // ACAPI_Element_Get looks the element up by the guid in its header, so that is filled in
    // first.
    Host::FindElement(GS::UniString(elemId), &element.header.guid);
    if (ACAPI_Element_Get(&element) != NoError) {
        state.SkipWithError("the element cannot be read");
        return false;
    }
    GS::Array<API_PropertyDefinition> definitions;
    ACAPI_Element_GetPropertyDefinitions(element.header.guid, API_PropertyDefinitionFilter_All, definitions);
    GS::Array<WriteData> rules;
    ParamDictByElement toRead;
    bool hasSub = false;
    // Every definition of the element goes through the parser, which gathers rules and requests;
    // no entry for the element in toRead means that no rule was recognised.
    for (const API_PropertyDefinition& definition : definitions)
        ParseSyncRule(element.header.guid, element.header.type.typeID, definition, rules, toRead, hasSub, true, false,
                      false, ParamDict());
    if (!toRead.ContainsKey(element.header.guid)) {
        state.SkipWithError("the rule was not read");
        return false;
    }
    requests = toRead.Get(element.header.guid);
    // The rule's own request, as the synchronisation adds it before reading.
    for (const WriteData& rule : rules) requests.Put(rule.paramFrom.rawName, rule.paramFrom);
    return true;
}

// Times the reading alone, as loading and parsing are done once before the loop.
void ReadMaterialOf(benchmark::State& state, const char* elemId)
{
    API_Element element;
    ParamDict requests;
    if (!Prepare(state, elemId, element, requests)) return;
    bool produced = true;
    for (auto _ : state) {
        // Each iteration gets its own copy of the requests and an empty composite table, so no
        // reading builds on the results of the last; the copy is part of the measured time.
        ParamDict dict = requests;
        ParamCompositeTable composites;
        bool allLayers = false;
        // The call stands left of the && so that it still runs after a failure, while a single
        // false keeps produced false to the end.
        produced = ParamHelpers::ReadMaterial(element, dict, composites, allLayers) && produced;
        benchmark::DoNotOptimize(dict.GetSize());
    }
    if (!produced) state.SkipWithError("the template produced no text");
    // Leaves the shared host state and cache empty for the next benchmark.
    Host::ClearReport();
    Host::ResetProject();
    PropertyCache::Instance() = PropertyCache();
}

void BM_ReadMaterial_Composite12Skins(benchmark::State& state) { ReadMaterialOf(state, "W-C"); }
BENCHMARK(BM_ReadMaterial_Composite12Skins);

void BM_ReadMaterial_Profile50Fills(benchmark::State& state) { ReadMaterialOf(state, "W-P"); }
BENCHMARK(BM_ReadMaterial_Profile50Fills);

}  // namespace
