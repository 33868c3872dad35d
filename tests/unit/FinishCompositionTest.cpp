// Finish composition texts: the layer template filled per layer with its material's values,
// number, thickness and structure, overrides by sync-name properties, nested keys and
// refusals; and the components of a profiled wall with their finish and floor switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "PropertyCache.hpp"
#include "roombook/calculate/FinishComposition.hpp"

namespace {

using namespace Roombook;

// Indices of building materials in finish_composition.json. A layer refers to its material by this
// number, so the constants must stay in step with that project.
constexpr Int32 Plaster = 1;
constexpr Int32 Brick = 2;
constexpr Int32 Wool = 3;
constexpr Int32 Loop = 5;
constexpr Int32 Gap = 6;

// Thickness is in metres, as the expected texts show: 0.0125 is printed as 12,5 millimetres. For
// structureType the tests expect 2 to read as core, 32 as finish, and 0 or 1 as other.
struct LayerSpec {
    Int32 material;
    double thickness;
    Int16 structureType;
};

// The name and every layer text start as "as read", a value no template here produces. A layer
// that still has it was not filled, and Build relies on this to detect a changed output. No
// minimum thickness is set.
ParamComposite Composite(const std::vector<LayerSpec>& specs)
{
    ParamComposite composite;
    composite.name = "as read";
    composite.structureType = 1;
    for (const LayerSpec& spec : specs) {
        ParamValueComposite layer;
        layer.index = spec.material;
        layer.thickness = spec.thickness;
        layer.structureType = spec.structureType;
        layer.text = "as read";
        composite.layers.Push(layer);
    }
    return composite;
}

// The template itself is the string value. rawName is the same for all templates, so the output
// names expected below can only come from the string value.
ParamValue Template(const char* text)
{
    ParamValue value;
    value.rawName = "{@material:layers,20}";
    value.type = 3;
    value.val.type = 3;
    value.val.uniStringValue = text;
    return value;
}

// The bar is added only once something has been written, so empty texts at the start leave no
// trace in the result. A blank text does count and keeps its place.
std::string Texts(const ParamComposite& composite)
{
    std::string out;
    for (const ParamValueComposite& layer : composite.layers) {
        if (!out.empty()) out += "|";
        out += layer.text.ToUtf8();
    }
    return out;
}

class FinishCompositionTest : public TestHost::AddOnTest {
protected:
    // The base SetUp has to run first, since the project is loaded into the host it prepares.
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("finish_composition.json");
    }

    // The texts of a true result, or "refused" with the output checked untouched.
    static std::string Build(const char* templ, const std::vector<LayerSpec>& layers, std::string* name = nullptr,
                             FinishCompositionStats* stats = nullptr)
    {
        // The output starts with one layer and a name of its own, so a refusal that had already
        // replaced either of them would be caught. On refusal the caller's name is not written,
        // but stats is passed straight through and can be checked in both cases.
        ParamComposite output = Composite({{Wool, 1.0, 0}});
        output.name = "untouched";
        if (!FinishComposition_Build(Composite(layers), Template(templ), output, stats)) {
            EXPECT_EQ(output.name.ToUtf8(), "untouched");
            EXPECT_EQ(Texts(output), "as read");
            return "refused";
        }
        if (name != nullptr) *name = output.name.ToUtf8();
        return Texts(output);
    }
};

TEST_F(FinishCompositionTest, LayersGetTheirNumberAndThicknessInMillimetres)
{
    std::string name;
    // Numbers count layers from 1, not materials, so the second plaster layer is 3. Thickness is
    // printed with a decimal comma and without trailing zeros: 0.0125 m gives 12,5 and 0.1 m gives
    // 100. With the .2cm format the same two layers give 1,25 and 10.
    EXPECT_EQ(Build("{@material:n}. {@material:layer thickness}",
                    {{Plaster, 0.0125, 32}, {Wool, 0.1, 0}, {Plaster, 0.012, 32}}, &name),
              "1. 12,5|2. 100|3. 12");
    EXPECT_EQ(name, "{@material:n}. {@material:layer thickness}");
    // Its own format wins over "1mm"; the layer's material values read through plain names.
    EXPECT_EQ(Build("{Property:Mat/Descr} {@material:layer thickness.2cm}", {{Plaster, 0.0125, 32}, {Wool, 0.1, 0}}),
              "Plaster 1,25|Wool 10");
}

TEST_F(FinishCompositionTest, SyncNameOverrideWinsUnlessSwitchedOff)
{
    struct Case {
        const char* templ;
        const char* texts;
        const char* name;
    };
    // Brick carries an override that replaces the whole layer text; its 2 and 200 match the
    // layer's number and its 0.2 m in millimetres. The nosyncname key turns this off and
    // disappears from both texts and name, while the space before it stays. The last row also
    // shows that a key written between percent signs appears in the name in braces and lower case.
    const std::vector<Case> cases = {
        {"{Property:Mat/Descr}", "Plaster|2) own 200", "{Property:Mat/Descr}"},
        {"{Property:Mat/Descr}{@property:nosyncname}", "Plaster|Brick", "{Property:Mat/Descr}"},
        {"%Mat/Descr% %nosyncname%", "Plaster |Brick ", "{@property:mat/descr} "},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(Build(c.templ, {{Plaster, 0.01, 32}, {Brick, 0.2, 2}}, &name), c.texts) << c.templ;
        EXPECT_EQ(name, c.name) << c.templ;
    }
}

// The two counters part at the first layer. Gap's text is a single space, so plaster is layer 2
// but the first with a real text, giving 1/2, and wool follows with 2/3.
TEST_F(FinishCompositionTest, NonEmptyNumberSkipsBlankTexts)
{
    // Gap's override is a blank: kept as it is, but it does not count.
    EXPECT_EQ(Build("{@material:ns}/{@material:n}", {{Gap, 0.01, 0}, {Plaster, 0.01, 0}, {Wool, 0.01, 0}}),
              " |1/2|2/3");
}

TEST_F(FinishCompositionTest, StructureTypeInTheApplicationLanguage)
{
    // Only 2 and 32 have words of their own; 0 and 1 both fall to the word for other.
    const std::vector<LayerSpec> layers = {{Plaster, 0.01, 2}, {Plaster, 0.01, 32}, {Plaster, 0.01, 0},
                                           {Plaster, 0.01, 1}};
    EXPECT_EQ(Build("{@material:structype}", layers), "Core|Finish|Other|Other");
    Host::SetApplicationLanguage("RUS");
    // Emptying the cache makes the second Build start without anything the first one left there
    // under the previous language. The project stays loaded in the host.
    PropertyCache::Instance() = PropertyCache();
    EXPECT_EQ(Build("{@material:structype}", layers), "Ядро|Отделка|Другое|Другое");
}

TEST_F(FinishCompositionTest, NestedKeysExpandInLaterPassesUpToTen)
{
    FinishCompositionStats stats;
    // The value of Mat/Brand contains a key itself, so the first pass only brings that key into
    // the text and the second resolves it. A result after one pass would still hold an unexpanded
    // key.
    EXPECT_EQ(Build("%Mat/Brand%", {{Plaster, 0.01, 0}, {Brick, 0.2, 2}}, nullptr, &stats), "Knauf MP75|2) own 200");
    EXPECT_EQ(stats.passes, 2);
    // A value that names itself never settles.
    EXPECT_EQ(Build("%Mat/Brand%", {{Loop, 0.01, 0}}, nullptr, &stats), "refused");
    EXPECT_EQ(stats.passes, CompositionMaxPasses);
}

TEST_F(FinishCompositionTest, RefusesWithoutAValueOrAClosingBrace)
{
    const std::vector<LayerSpec> layers = {{Plaster, 0.01, 0}, {Wool, 0.2, 2}};
    // The rows fail for different reasons: a property without a value, a key left open, a closing
    // brace too many, an empty key, a key inside another key, and a minimum thickness on layers
    // that have none. One such key refuses the whole composition, not just a layer.
    for (const char* templ : {"%Mat/Nothing%", "{@material:n", "{@material:n}}", "{}", "{Mat/Descr{@material:n}}",
                              "{@material:layer min thickness}"}) {
        EXPECT_EQ(Build(templ, layers), "refused") << templ;
    }
    // A text without keys is every layer's text.
    EXPECT_EQ(Build("plain", layers), "plain|plain");
    // With no layers there is nothing to fill, so even a template that is valid elsewhere is
    // refused.
    ParamComposite output;
    EXPECT_FALSE(FinishComposition_Build(ParamComposite(), Template("plain"), output));
}

TEST_F(FinishCompositionTest, MinimumThicknessWhenTheLayerHasOne)
{
    ParamComposite composite = Composite({{Plaster, 0.02, 0}});
    // The minimum differs from the full thickness of 0.02, so the expected 15 cannot have come
    // from the full thickness, which would print as 20.
    composite.layers[0].minThickness = 0.015;
    ParamComposite output;
    ASSERT_TRUE(FinishComposition_Build(composite, Template("{@material:layer min thickness}"), output));
    EXPECT_EQ(Texts(output), "15");
}

// Writes each component as material index, slash, structure type, with "-nofloor" when its floor
// switch is off: 1/32-nofloor is plaster as a finish without floor finishing. It also checks on
// the way that each component has a polygon, so comparing the string covers the geometry being
// present.
std::string Components(const GS::Array<ProfileWallComponent>& components)
{
    std::string out;
    for (const ProfileWallComponent& component : components) {
        if (!out.empty()) out += " ";
        out += std::to_string(component.layer.index) + "/" + std::to_string(component.layer.structureType) +
               (component.floorFinish ? "" : "-nofloor");
        EXPECT_FALSE(component.polygon.IsEmpty());
    }
    return out;
}

TEST_F(FinishCompositionTest, ProfileComponentsWithTheirSwitches)
{
    GS::Array<ProfileWallComponent> finishing;
    GS::Array<ProfileWallComponent> all;
    ASSERT_TRUE(ProfileComponent_ResolveMaterial(Read("W-PROFILE"), finishing, all));
    // The wool component, 3/0, is listed among all components but left out of the finishing ones.
    // The order is the same in both lists, and the floor switch alone does not remove plaster from
    // finishing.
    EXPECT_EQ(Components(all), "2/2 1/32-nofloor 3/0");
    EXPECT_EQ(Components(finishing), "2/2 1/32-nofloor");
}

TEST_F(FinishCompositionTest, ProfileComponentsRefused)
{
    GS::Array<ProfileWallComponent> finishing;
    GS::Array<ProfileWallComponent> all;
    for (const char* id : {"W-NO-FILL", "W-BASIC"}) {
        // An entry is pushed into both arrays before each call, so finding them empty proves that
        // a refusal clears them rather than leaving them alone.
        finishing.Push(ProfileWallComponent());
        all.Push(ProfileWallComponent());
        EXPECT_FALSE(ProfileComponent_ResolveMaterial(Read(id), finishing, all)) << id;
        EXPECT_TRUE(finishing.IsEmpty() && all.IsEmpty()) << id;
    }
    // The wall is read before any failure is set up, so the failing host calls can only affect the
    // resolving itself. The same element then serves all three cases.
    const API_Element wall = Read("W-PROFILE");
    struct Case {
        const char* call;
        Int32 after;
    };
    // A hatch that cannot be read; a material whose finish switch cannot be read.
    for (const Case& c : {Case{"HatchObject::ToPolygon2DAndProfile", 1}, Case{"ACAPI_Attribute_GetPropertyValues", 0},
                          Case{"ACAPI_Element_GetMemo", 0}}) {
        Host::FailHostCall(c.call, APIERR_GENERAL, c.after);
        EXPECT_FALSE(ProfileComponent_ResolveMaterial(wall, finishing, all)) << c.call;
        EXPECT_TRUE(finishing.IsEmpty() && all.IsEmpty()) << c.call;
        // Running TearDown and SetUp by hand gives each case a newly prepared host with the
        // project loaded again, as a separate test would have.
        TearDown();
        SetUp();
    }
}

TEST_F(FinishCompositionTest, WithoutAFinishSwitchEveryComponentIsFinished)
{
    // The Mat group defines only Descr, so there is no finish or floor switch to read. Both
    // components must then count as finished, and neither gets "-nofloor". The second fill is
    // marked both core and finish and is expected as 1/2, so core wins over finish.
    LoadText(R"({"attributes": {"buildingMaterials": [{"index": 1, "name": "Steel"}]},
      "propertyGroups": [{"name": "Mat", "properties": [{"name": "Descr", "description": "layer name"}]}],
      "elements": [{"type": "Wall", "id": "W", "structure": "profile", "position": [[0, 0], [1, 0]],
        "construction": {"profileDrawing": {"fills": [
          {"buildingMaterial": 1, "polygons": [[{"points": [[0, 0], [1, 0], [1, 1]]}]]},
          {"buildingMaterial": 1, "core": true, "finish": true,
           "polygons": [[{"points": [[0, 2], [1, 2], [1, 3]]}]]}]}}}]})");
    GS::Array<ProfileWallComponent> finishing;
    GS::Array<ProfileWallComponent> all;
    ASSERT_TRUE(ProfileComponent_ResolveMaterial(Read("W"), finishing, all));
    EXPECT_EQ(Components(finishing), "1/0 1/2");
    EXPECT_EQ(Components(all), "1/0 1/2");
}

}  // namespace
