// Finish layers: the layer rule built from marker properties and read by the element reader,
// the layer notation read back, core depths, a piece's material as its first layer, and a
// slab's thickness on both sides of its reference plane.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "Host.hpp"
#include "ListData.hpp"
#include "PropertyCache.hpp"
#include "ReadingDriver.hpp"
#include "roombook/materials/FinishLayers.hpp"

namespace {

using namespace Roombook;

// The defaults give an ordinary layer, neither core nor marked. The index matters only to tests
// that look up the layer's building material or compare composites.
ParamValueComposite Layer(const char* text, double thickness = 0.01, Int16 structureType = 0, Int32 index = 0)
{
    ParamValueComposite layer;
    layer.text = text;
    layer.thickness = thickness;
    layer.structureType = structureType;
    layer.index = index;
    return layer;
}

ParamComposite Composite(std::initializer_list<ParamValueComposite> layers)
{
    ParamComposite composite;
    composite.structureType = 1;
    for (const ParamValueComposite& layer : layers) composite.layers.Push(layer);
    return composite;
}

// Flattens a list into one string such as "Tiles*|Plaster", so that a single comparison covers the
// order, the texts and the marks.
std::string Texts(const GS::Array<ParamValueComposite>& layers)
{
    std::string out;
    for (const ParamValueComposite& layer : layers) {
        if (!out.empty()) out += "|";
        out += layer.text.ToUtf8();
        if (layer.structureType == MarkedLayer) out += "*";
    }
    return out;
}

// Tests of the notation and the depths build their layers by hand and leave the members alone. The
// members serve tests that go through the rule, where the rule and its requests have to exist
// before any wall is read.
class FinishLayersTest : public TestHost::AddOnTest {
protected:
    // The rule of the project, and each wall read with it as the run reads them.
    void ReadWalls()
    {
        // This comes first because it also fills the requests, from which each wall's dictionary
        // is copied below.
        MaterialLayerRule_Build(requests, rule);
        for (const char* id : {"W-FIN", "W-OFF"}) {
            const API_Guid guid = Id(id);
            // Each wall reads into its own copy, so the values of one wall reach neither the next
            // wall nor the shared request list.
            ParamDict dict = requests;
            ParamCompositeTable table;
            ListData::LibElement listData;
            ParamDictRead(guid, dict, table, listData, true, false);
            dicts.Add(guid, dict);
            composites.Add(guid, table);
        }
    }

    // What the rule asks to be read, without the values of any element.
    ParamDict requests;
    // The template from which the text of each layer is made.
    ParamValue rule;
    ParamDictByElement dicts;
    CompositesByElement composites;
};

// A layer's text has the form l[switch:name]f[favorite]h[flag]. A layer is taken when its switch
// is 1 and its name is not empty; h[0] yields a marked layer, while h[1] or no flag leaves it
// unmarked. Favorite words are trimmed, put in lower case and joined with "_", so "Tiles 20" and "
// Glue " give "tiles 20_glue".
TEST_F(FinishLayersTest, NotationGivesSwitchedOnLayersAndFavoriteWords)
{
    struct Case {
        std::vector<const char*> texts;
        bool side;
        const char* layers;    // taken texts, "*" after a marked one
        const char* favorite;
    };
    const std::vector<Case> cases = {
        {{"l[1:Plaster]f[]h[1] "}, false, "Plaster", ""},
        {{"l[1:Plaster]f[Tiles 20]h[0] ", "l[1:Glue]f[ Glue ]h[1] "}, false, "Plaster*|Glue", "tiles 20_glue"},
        {{"l[0:Insulation]f[]h[] "}, false, "", ""},
        {{"l[0:Insulation]f[Warm]h[] ", "l[1:Paint]f[]h[1] "}, false, "Paint", "warm"},  // a word of a layer not taken
        {{"l[:]f[]h[] "}, false, "", ""},
        {{"l[1:]f[]"}, false, "", ""},
        {{"", "l[1:x"}, false, "x", ""},  // an open description runs to the end
    };
    for (const Case& c : cases) {
        ParamComposite composite;
        for (const char* text : c.texts) composite.layers.Push(Layer(text));
        GS::Array<ParamValueComposite> layers;
        // Filled beforehand, so the cases that expect no favorite show that the old value is
        // replaced and not extended.
        GS::UniString favorite = "kept?";
        LayerNotation_Read(composite, c.side, layers, favorite, true);
        EXPECT_EQ(Texts(layers), c.layers) << c.texts[0];
        EXPECT_EQ(favorite.ToUtf8(), c.favorite) << c.texts[0];
    }
}

TEST_F(FinishLayersTest, NotationReadsTheFinishSideUpToTheCore)
{
    // Reading starts at the first layer, or at the last one when the side is true, and ends with
    // the core, which is itself taken. Layers beyond the core belong to the other side.
    const ParamComposite composite = Composite({Layer("l[1:A]f[]h[1] "), Layer("l[1:Core]f[]h[1] ", 0.2, CoreLayer),
                                                Layer("l[1:C]f[]h[1] "), Layer("l[1:D]f[]h[1] ")});
    GS::Array<ParamValueComposite> front;
    GS::Array<ParamValueComposite> back;
    GS::UniString favorite;
    LayerNotation_Read(composite, false, front, favorite, true);
    LayerNotation_Read(composite, true, back, favorite, true);
    EXPECT_EQ(Texts(front), "A|Core");
    EXPECT_EQ(Texts(back), "D|C|Core");

    GS::UniString untouched = "as before";
    // With no layers at all the favorite stays as it was, whereas the cases above overwrite it
    // even when no word is found.
    LayerNotation_Read(ParamComposite(), false, front, untouched, false);
    EXPECT_EQ(untouched.ToUtf8(), "as before");
}

TEST_F(FinishLayersTest, MissingBuildingMaterialIsReportedWithTheLayerText)
{
    Host::ClearReport();
    GS::Array<ParamValueComposite> layers;
    GS::UniString favorite;
    // The only layer is switched off, so the reader falls back to the building material with the
    // layer's index, 77. That lookup fails: nothing is appended, and the message quotes the raw
    // layer text so that the layer can be found.
    LayerNotation_Read(Composite({Layer("l[0:Gone]f[]h[] ", 0.01, 0, 77)}), false, layers, favorite, false);
    EXPECT_TRUE(layers.IsEmpty());
    EXPECT_NE(Host::GetReportText().find("RoomBook: ACAPI_Attribute_Get building material l[0:Gone]f[]h[] "),
              std::string::npos)
        << Host::GetReportText();
}

TEST_F(FinishLayersTest, UnmarkedFinishSideShowsItsBuildingMaterialsSurface)
{
    Load("finish_layers.json");
    Host::ClearReport();
    GS::Array<ParamValueComposite> layers;
    GS::UniString favorite;
    // Again no layer is switched on, but index 2 leads to a building material, and its surface,
    // number 6, becomes the one layer returned. Only the surface fields describe it; the text
    // stays empty.
    LayerNotation_Read(Composite({Layer("l[0:Off]f[]h[] ", 0.01, 0, 2)}), false, layers, favorite, false);
    ASSERT_EQ(layers.GetSize(), 1u);
    EXPECT_EQ(layers[0].surfaceMaterial, 6.0);
    EXPECT_EQ(layers[0].surfaceMaterialName, "Glazed");
    EXPECT_TRUE(layers[0].text.IsEmpty());
    EXPECT_TRUE(Host::GetReportText().empty()) << Host::GetReportText();

    // A building material naming no surface has none to give.
    layers.Clear();
    // Building material 5 is found but its surface is not, so the message says "material" where
    // the earlier failure said "building material".
    LayerNotation_Read(Composite({Layer("l[0:Bare]f[]h[] ", 0.01, 0, 5)}), false, layers, favorite, false);
    EXPECT_TRUE(layers.IsEmpty());
    EXPECT_NE(Host::GetReportText().find("RoomBook: ACAPI_Attribute_Get material l[0:Bare]f[]h[] "), std::string::npos)
        << Host::GetReportText();
}

TEST_F(FinishLayersTest, OffsetToCoreFromEitherSide)
{
    struct Case {
        std::vector<double> thicknesses;
        int core;  // index of the core layer, -1 none
        bool side;
        Int32 count;
        bool ok;
        double offset;
    };
    // The offset is the sum of the layers in front of the core, seen from the chosen side: 0.01 +
    // 0.02 = 0.03 from the front, 0.02 from the back. A negative thickness on the way makes the
    // call fail. The last case has no core and counts two layers, so it gives (0.1 + 0.2) / 2 =
    // 0.15 and leaves out the third.
    const std::vector<Case> cases = {
        {{0.01, 0.02, 0.2, 0.02}, 2, false, 4, true, 0.03},
        {{0.01, 0.02, 0.2, 0.02}, 2, true, 4, true, 0.02},
        {{0.1, 0.2}, -1, false, 2, true, 0.15},  // no core: half the total
        {{0.1, -0.02, 0.2}, 2, false, 3, false, 0.0},
        {{0.1, 0.2, NAN}, 1, false, 3, true, 0.1},  // the bad layer lies behind the core
        {{}, -1, false, 0, false, 0.0},
        {{0.1, 0.2, 0.3}, -1, false, 2, true, 0.15},  // only the counted layers
    };
    for (const Case& c : cases) {
        GS::Array<ParamValueComposite> layers;
        for (size_t i = 0; i < c.thicknesses.size(); ++i)
            layers.Push(Layer("", c.thicknesses[i], static_cast<int>(i) == c.core ? CoreLayer : 0));
        // Starts at a value no case expects, which shows that a failed call writes 0.
        double offset = -1.0;
        EXPECT_EQ(LayerList_OffsetToCore(layers, c.count, c.side, CoreLayer, offset), c.ok) << c.thicknesses.size();
        EXPECT_NEAR(offset, c.offset, 1e-12);
    }
}

TEST_F(FinishLayersTest, MaterialBecomesAMarkedLayer)
{
    struct Case {
        const char* text;
        const char* layer;  // nullptr: none appended
    };
    // The dashes and a text containing "fin_ignore" stand for no finish and append nothing.
    // Otherwise the text is cut at "@", leading blanks go and runs of blanks shrink to one, though
    // a trailing one stays: "  Tiles  20 @fav" becomes "Tiles 20 ".
    const Case cases[] = {
        {"----", nullptr},
        {"wall fin_ignore", nullptr},
        {"plaster@QLMRK wall plaster", "plaster"},
        {"  Tiles  20 @fav", "Tiles 20 "},
        {"a  b ", "a  b "},  // without "@" the text stays as written
    };
    for (const Case& c : cases) {
        FinishMaterial material;
        material.material = 12;
        material.text = c.text;
        GS::Array<ParamValueComposite> layers;
        FinishMaterial_AppendLayer(material, layers);
        if (c.layer == nullptr) {
            EXPECT_TRUE(layers.IsEmpty()) << c.text;
            continue;
        }
        ASSERT_EQ(layers.GetSize(), 1u) << c.text;
        EXPECT_EQ(layers[0].text.ToUtf8(), c.layer);
        EXPECT_EQ(layers[0].structureType, MarkedLayer);
        EXPECT_EQ(layers[0].index, 12);
    }

    // A marked first layer gives its surface material; an unmarked one nothing.
    GS::Array<ParamValueComposite> layers = {Layer("Tiles")};
    // The surface number is held as a floating-point value and is truncated on conversion: 7.9
    // gives 7, not 8.
    layers[0].surfaceMaterial = 7.9;
    layers[0].surfaceMaterialName = "Ceramic";
    FinishMaterial material;
    FinishMaterial_FromMarkedLayer(material, layers);
    EXPECT_EQ(material.material, 0);
    layers[0].structureType = MarkedLayer;
    FinishMaterial_FromMarkedLayer(material, layers);
    EXPECT_EQ(material.material, 7);
    EXPECT_EQ(material.text.ToUtf8(), "Ceramic");
}

TEST_F(FinishLayersTest, CompositesEqualOnlyLayerByLayer)
{
    const ParamComposite a = Composite({Layer("x", 0.1, 0, 3), Layer("y", 0.2, CoreLayer, 4)});
    // Each check starts from a fresh copy of a, so that exactly one difference is tested at a
    // time.
    ParamComposite b = a;
    EXPECT_TRUE(ParamComposite_Equals(a, b));
    // Thickness is compared without a tolerance; a difference of 1e-7 is enough.
    b.layers[1].thickness = 0.2000001;
    EXPECT_FALSE(ParamComposite_Equals(a, b));
    b = a;
    b.layers.Pop();
    EXPECT_FALSE(ParamComposite_Equals(a, b));
    b = a;
    b.elemGuid = APIGuidFromString("B0000000-0000-4000-8000-000000000001");
    EXPECT_FALSE(ParamComposite_Equals(a, b));
    b = a;
    b.layers[0].thickness = NAN;
    // NaN is not equal to itself, so a composite containing it differs even from itself.
    EXPECT_FALSE(ParamComposite_Equals(b, b));
}

TEST_F(FinishLayersTest, RuleTemplateNamesTheMarkerProperties)
{
    Load("finish_layers.json");
    // The cache is refreshed after loading and before the rule is built, so that the rule finds
    // the fixture's properties.
    UpdatePropertyCache();
    Host::ClearReport();
    MaterialLayerRule_Build(requests, rule);

    EXPECT_EQ(rule.rawName.ToUtf8(), "{@material:layers,20}");
    EXPECT_TRUE(rule.fromMaterial);
    // For each layer the placeholders are replaced by the values of its building material. With
    // values 1, Tiles, Tiles 20 and 0 the text begins l[1:Tiles]f[Tiles 20]h[0], the form
    // LayerNotation_Read takes apart.
    EXPECT_EQ(rule.val.uniStringValue.ToUtf8(),
              "l[{@property:fin/on}:{@property:fin/descr}]f[{@property:fin/fav}]h[{@property:fin/has}] "
              "{@property:nosyncname}");
    EXPECT_TRUE(requests.ContainsKey("{@material:layers,20}"));
    EXPECT_TRUE(requests.ContainsKey("{@property:sync_name19}"));
    // A flag entry holds the name of the property to consult, not an on or off value. That
    // property has to be among the requests as well, or its value would not be read for the
    // element.
    const struct {
        const char* flag;
        const char* property;
    } flags[] = {{"{@flag:rawname_hasfin_elem}", "{@property:fin/elemhas}"},
                 {"{@flag:rawname_element_onoff}", "{@property:fin/elemon}"},
                 {"{@flag:rawname_floor_layer_onoff}", "{@property:fin/floor}"}};
    for (const auto& f : flags) {
        const ParamValue* flag = requests.GetPtr(f.flag);
        ASSERT_NE(flag, nullptr) << f.flag;
        EXPECT_EQ(flag->val.uniStringValue.ToUtf8(), f.property);
        EXPECT_TRUE(requests.ContainsKey(f.property)) << f.property;
    }
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(FinishLayersTest, DuplicateAndMissingMarkersAreReported)
{
    // Markers are found anywhere in a description, as B shows. The first property with a marker is
    // used and later ones are reported, so A and C stay while B and D are named. No property
    // carries the layer switch marker.
    LoadAndRefresh(R"({"propertyGroups": [{"name": "G", "properties": [
        {"name": "A", "description": "quill_mark_layer_description"},
        {"name": "B", "description": "also quill_mark_layer_description"},
        {"name": "C", "description": "quill_mark_element_onoff"},
        {"name": "D", "description": "quill_mark_element_onoff"}]}]})");
    MaterialLayerRule_Build(requests, rule);
    const std::string report = Host::GetReportText();
    // The reporter adds its own blank after the message.
    EXPECT_NE(report.find("RoomBook: Duplicate properties for materials/elements were found: G/B G/D  \n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("RoomBook: Required properties 'quill_mark_layer_onoff' and "
                          "'quill_mark_layer_description' not found in Building Materials. Processing all Finish "
                          "layers with Building Material Name as identifier."),
              std::string::npos)
        << report;
    // One layer marker alone is not enough: although A has a description marker, the template
    // falls back to a constant switch of 1 and the building material's name. The empty f and h
    // parts mean no favorite words and no marks.
    EXPECT_EQ(rule.val.uniStringValue.ToUtf8(),
              "l[1:{@property:buildingmaterialproperties/building material name}]f[]h[] {@property:nosyncname}");
    // The element switch does not depend on the layer markers and is still taken from C. Property
    // names are in lower case in the template but keep their spelling in the report.
    EXPECT_EQ(requests.GetPtr("{@flag:rawname_element_onoff}")->val.uniStringValue.ToUtf8(), "{@property:g/c}");
}

TEST_F(FinishLayersTest, ElementLayersThroughTheReader)
{
    Load("finish_layers.json");
    UpdatePropertyCache();
    ReadWalls();
    Host::ClearReport();

    GS::Array<ParamValueComposite> layers;
    GS::UniString favorite;
    OtdWall wall;
    wall.draw.baseType = 1;
    // The wall is passed so that its core depth is filled along with the layers; the calls for
    // W-OFF pass null and get layers only.
    EXPECT_TRUE(ElementFinishLayers_Read(Id("W-FIN"), false, layers, dicts, composites, rule, favorite, &wall,
                                         nullptr));
    EXPECT_EQ(Texts(layers), "Tiles*|Plaster");
    EXPECT_EQ(favorite.ToUtf8(), "tiles 20");
    // Plaster's floor-layer switch is off: the core depth ends before it.
    EXPECT_TRUE(wall.coreOffsetValid);
    // Only the thickness of the tiles, 0.01, is counted.
    EXPECT_NEAR(wall.coreOffset, 0.01, 1e-12);

    layers.Clear();
    // False means the element's finish is not to be used, and nothing is appended. An element
    // without a dictionary, below, returns true with the same empty list, so callers must look at
    // the result and not just at the list.
    EXPECT_FALSE(ElementFinishLayers_Read(Id("W-OFF"), false, layers, dicts, composites, rule, favorite, nullptr,
                                          nullptr));
    EXPECT_TRUE(layers.IsEmpty());

    // An element with no dictionary has nothing to read, and no failure.
    EXPECT_TRUE(ElementFinishLayers_Read(APIGuidFromString("B0000000-0000-4000-8000-0000000000FF"), false, layers,
                                         dicts, composites, rule, favorite, &wall, nullptr));
    // The wall still held a valid offset from the first read; it has to be cleared, or the old
    // depth would be taken for this element's.
    EXPECT_FALSE(wall.coreOffsetValid);
}

TEST_F(FinishLayersTest, SlabReferenceOffsets)
{
    // The skins add up to the slab's thickness, 0.05 + 0.2 + 0.05 = 0.3.
    const GS::Array<API_CWallComponent> skins = {{1, 0.05, APICWallComp_Finish}, {2, 0.2, APICWallComp_Core},
                                                 {1, 0.05, APICWallComp_Finish}};
    const GS::Array<API_CWallComponent> noCore = {{1, 0.1, 0}, {2, 0.2, 0}};
    // Together these come to 0.3001, more than the slab's 0.3, and are refused.
    const GS::Array<API_CWallComponent> tooThick = {{1, 0.1, 0}, {2, 0.2001, APICWallComp_Core}};
    struct Case {
        Int32 structure;
        double thickness;
        Int32 plane;
        const GS::Array<API_CWallComponent>* skins;
        bool ok;
        double above;
    };
    const GS::Array<API_CWallComponent> none;
    // Planes 0 and 3 are the slab's top and bottom, 1 and 2 the upper and lower face of the core;
    // 4 is out of range. The core planes need a core, so noCore fails for plane 1 but passes for
    // plane 0. Structure 1 needs skins even for plane 0, structure 0 works without them for the
    // outer planes, and structure 2 is refused.
    const Case cases[] = {
        {1, 0.3, 0, &skins, true, 0.0},      {1, 0.3, 1, &skins, true, 0.05},   {1, 0.3, 2, &skins, true, 0.25},
        {1, 0.3, 3, &skins, true, 0.3},      {1, 0.3, 4, &skins, false, 0.0},   {1, 0.3, 1, &tooThick, false, 0.0},
        {1, 0.3, 1, &noCore, false, 0.0},    {1, 0.3, 0, &noCore, true, 0.0},   {1, 0.3, 0, &none, false, 0.0},
        {0, 0.3, 1, &none, false, 0.0},      {0, 0.3, 3, &none, true, 0.3},     {2, 0.3, 0, &none, false, 0.0},
        {0, -0.1, 0, &none, false, 0.0},     {0, NAN, 3, &none, false, 0.0},
    };
    for (const Case& c : cases) {
        // Both outputs start at -1 to show that a refused call sets them to zero. After a
        // successful one they add up to the thickness.
        double above = -1.0;
        double below = -1.0;
        EXPECT_EQ(Slab_ReferenceOffsets(c.structure, c.thickness, c.plane, *c.skins, above, below), c.ok)
            << c.structure << " " << c.plane;
        EXPECT_NEAR(above, c.above, 1e-12) << c.structure << " " << c.plane;
        EXPECT_NEAR(below, c.ok ? c.thickness - c.above : 0.0, 1e-12) << c.structure << " " << c.plane;
    }
    // A slab's record carries the three values.
    API_Element slab;
    slab.slab.modelElemStructureType = API_CompositeStructure;
    slab.slab.thickness = 0.3;
    slab.slab.referencePlaneLocation = 2;
    double above = 0.0;
    double below = 0.0;
    // Plane 2 is the lower face of the core: 0.05 + 0.2 = 0.25 lies above it and the remaining
    // 0.05 below.
    ASSERT_TRUE(Slab_ReferenceOffsets(slab, skins, above, below));
    EXPECT_NEAR(above, 0.25, 1e-12);
    EXPECT_NEAR(below, 0.05, 1e-12);
}

}  // namespace
