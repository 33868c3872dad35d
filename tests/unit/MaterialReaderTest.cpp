// Material templates through "Sync_from{Material:…}" rules: the layer order of "layers",
// "layers_inv" and "layers_auto", structure filters, "sync_name" texts of building materials,
// "unic" and the formula form.
#include <gtest/gtest.h>

#include <string>

#include "API/Properties.hpp"
#include "AddOnTest.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"

namespace {

// Three building materials, a composite of finish, core and other skins (1 "Finish" 0.02 m,
// 2 "Brick" 0.25 m, 3 "Wool" 0.1 m), a wall, a slab and a profiled wall of it, a profiled beam
// 4 m long, and the rule property "S/Out" whose description the case gives.
std::string Project(const std::string& rule, const std::string& skins, const std::string& materialValues)
{
    return R"({
  "format": "quillmark-project",
  "version": 1,
  "attributes": {
    "buildingMaterials": [{"name": "Finish"}, {"name": "Brick", "properties": {)" + materialValues + R"(}},
                          {"name": "Wool"}],
    "composites": [{"name": "Wall 3", "skins": [)" + skins + R"(]}],
    "profiles": [{"name": "Three fills"}]
  },
  "propertyGroups": [
   {"name": "BuildingMaterialProperties", "properties": [
    {"name": "quill_mark_units", "type": "text", "default": "m³"}]},
   {"name": "M", "properties": [
    {"name": "N0", "description": "Sync_name", "type": "text"},
    {"name": "N1", "description": "Sync_name", "type": "text"},
    {"name": "N2", "description": "Sync_name", "type": "text"},
    {"name": "N3", "description": "Sync_name", "type": "text"}]},
   {"name": "S", "properties": [
    {"name": "F", "description": "Sync_flag", "type": "boolean", "default": true},
    {"name": "Out", "type": "text", "description": ")" + rule + R"("}]}],
  "elements": [
    {"type": "Wall", "id": "W", "structure": "composite", "composite": 1, "construction": {"quantities": [
      {"buildingMaterial": 1, "finish": true, "volume": 0.2, "projectedArea": 10},
      {"buildingMaterial": 2, "core": true, "volume": 2.5, "projectedArea": 10},
      {"buildingMaterial": 3, "volume": 1, "projectedArea": 10}]}},
    {"type": "Slab", "id": "SL", "structure": "composite", "composite": 1},
    {"type": "Wall", "id": "WP", "structure": "profile", "construction": {"profile": 1, "profileDrawing": {"fills": [
      {"buildingMaterial": 1, "finish": true, "polygons": [[{"points": [[0, 0], [1, 0], [1, 1], [0, 1]]}]]},
      {"buildingMaterial": 2, "core": true, "polygons": [[{"points": [[1, 0], [2, 0], [2, 1], [1, 1]]}]]},
      {"buildingMaterial": 3, "polygons": [[{"points": [[2, 0], [3, 0], [3, 1], [2, 1]]}]]}]}}},
    {"type": "Beam", "id": "BP", "position": [[0, 0], [4, 0]], "construction": {"profileDrawing": {"fills": [
      {"buildingMaterial": 2, "core": true, "polygons": [[{"points": [[0, 0], [0.2, 0], [0.2, 0.4], [0, 0.4]]}]]}]}}},
    {"type": "BeamSegment", "id": "BPS", "owner": "BP", "structure": "profile", "construction": {"profile": 1}}
  ]})";
}

class MaterialReaderTest : public TestHost::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        settings.SetSyncMon(false);
    }

    void Load(const std::string& rule, const std::string& skins = DefaultSkins, const std::string& materialValues = "")
    {
        LoadText(Project(Escaped(rule), skins, materialValues));
        UpdatePropertyCache();
        Host::ClearReport();
    }

    static constexpr const char* DefaultSkins = R"({"material": 1, "thickness": 0.02, "finish": true},
        {"material": 2, "thickness": 0.25, "core": true}, {"material": 3, "thickness": 0.1})";

    static std::string Escaped(const std::string& text)
    {
        std::string out;
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out;
    }

    std::string Out(const char* elemId)
    {
        SyncSelected(settings, GS::Array<API_Guid>{Id(elemId)}, false);
        return PropertyText(elemId, "Out");
    }

    SyncSettings settings;
};

TEST_F(MaterialReaderTest, LayerOrderFollowsTheRequestAndTheElement)
{
    struct Case {
        const char* rule;
        const char* elemId;
        const char* out;
    };
    const Case cases[] = {
        {R"(Sync_from{Material:Layers; "{@material:n}-{@material:structype};"})", "W", "1-Finish;2-Core;3-Other;"},
        {R"(Sync_from{Material:Layers_inv; "{@material:n}-{@material:structype};"})", "W",
         "1-Other;2-Core;3-Finish;"},
        // Walls list their skins from the inside when the order is automatic, slabs from the top.
        {R"(Sync_from{Material:Layers_auto; "{@material:n}-{@material:structype};"})", "W",
         "1-Other;2-Core;3-Finish;"},
        {R"(Sync_from{Material:Layers_auto; "{@material:n}-{@material:structype};"})", "SL",
         "1-Finish;2-Core;3-Other;"},
        // A profile's pieces come in the order of the cut, nearest its origin first, whatever the
        // element.
        {R"(Sync_from{Material:Layers; "{@material:n}-{@material:structype};"})", "WP", "1-Other;2-Core;3-Finish;"},
        {R"(Sync_from{Material:Layers_auto; "{@material:n}-{@material:structype};"})", "WP",
         "1-Other;2-Core;3-Finish;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Load(c.rule);
        EXPECT_EQ(Out(c.elemId), c.out);
    }
}

TEST_F(MaterialReaderTest, CoreFilterKeepsPositionsAndCountsProducedLayers)
{
    Load(R"(Sync_from{Material:Layers_core; "{@material:n}/{@material:ns} {@material:layer thickness.0mm};"})",
         R"({"material": 1, "thickness": 0.02, "finish": true}, {"material": 2, "thickness": 0.25, "core": true},
            {"material": 1, "thickness": 0.02, "finish": true})");
    EXPECT_EQ(Out("W"), "2/1 250;");
}

TEST_F(MaterialReaderTest, SyncNamePropertyOfTheMaterialReplacesTheTemplate)
{
    const char* const brickText = R"("M/N3": "B{@material:n};")";
    Load(R"(Sync_from{Material:Layers; "{@material:n};"})", DefaultSkins, brickText);
    EXPECT_EQ(Out("W"), "1;B2;3;");
    // Switched off in the template.
    Load(R"(Sync_from{Material:Layers; "{@material:n};{@property:nosyncname}"})", DefaultSkins, brickText);
    EXPECT_EQ(Out("W"), "1;2;3;");
}

TEST_F(MaterialReaderTest, QuantityTemplateIgnoresSyncNames)
{
    // The model's volumes 0,2, 2,5 and 1 joined, the building materials counting in cubic
    // metres; the brick's own text is not used.
    Load(R"(Sync_from{Material:Layers,all; "{@material:qty}"})", DefaultSkins, R"("M/N3": "B;")");
    EXPECT_EQ(Out("W"), "0,22,51");
}

TEST_F(MaterialReaderTest, UnicMergesEqualLayers)
{
    Load(R"(Sync_from{Material:Layers,unic; "{@material:n}:{@material:layer thickness.0mm};"})",
         R"({"material": 2, "thickness": 0.12, "core": true}, {"material": 2, "thickness": 0.12000001, "core": true},
            {"material": 3, "thickness": 0.13})");
    EXPECT_EQ(Out("W"), "1:120;2:130;");
}

TEST_F(MaterialReaderTest, FormulaFormAddsTheLayersUp)
{
    // Thicknesses print in millimetres. The expression stands once per layer, the last
    // layer's first; the formula pass of the reading driver evaluates what the reader leaves
    // between "<" and ">".
    Load(R"(Sync_from{Material:Layers; <+{@material:layer thickness}>})");
    EXPECT_EQ(Out("W"), "370");
}

TEST_F(MaterialReaderTest, ProfiledBeamLayersTakeTheBeamsLength)
{
    // The beam has no model quantities: the length is its 4 m axis, in millimetres, whatever its
    // segment is made of.
    for (const char* rule : {R"(Sync_from{Material:Layers,all; "{@material:length};"})",
                             R"(Sync_from{Material:Layers,unic; "{@material:length};"})"}) {
        SCOPED_TRACE(rule);
        Load(rule);
        EXPECT_EQ(Out("BP"), "4000;");
    }
}

}  // namespace
