// Per-layer quantities of "all" requests: the model's volumes and areas per skin, reconciled
// with the structure's layers and the building materials' units, reserve factors and
// thicknesses.
#include <gtest/gtest.h>

#include <string>

#include "API/ErrorCodes.hpp"
#include "AddOnTest.hpp"
#include "Host.hpp"
#include "HostCalls.hpp"
#include "LayerQuantities.hpp"
#include "ParamConvert.hpp"

namespace {

// The same key files the request in both params and composites, and Result() reads the layers back
// under it, so the two tables have to agree on this text.
const GS::UniString kRequest = "{@material:layers,all}";

// Builds one structure layer. The index is the building material's attribute index, by which the
// tests match layers to materials. A section area or length left at 0.0 stands for a structure
// that gave none.
ParamValueComposite Layer(Int32 index, double thickness, Int32 number, Int16 structureType, double areaSection = 0.0,
                          double length = 0.0)
{
    ParamValueComposite layer;
    layer.index = index;
    layer.thickness = thickness;
    layer.number = number;
    layer.structureType = structureType;
    layer.areaSection = areaSection;
    layer.length = length;
    return layer;
}

// Each test gets a new fixture object, so both tables start empty. A test fills them with
// Structure(), runs Read() and checks Result(); the volumes come from the loaded project, not from
// the layers passed in.
class LayerQuantitiesTest : public TestHost::AddOnTest {
protected:
    ParamDict params;
    ParamCompositeTable composites;

    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("building_material_values.json");
    }

    // One "all" request whose structure has the given layers.
    void Structure(Int32 structureType, const GS::Array<ParamValueComposite>& layers)
    {
        ParamValue request;
        request.rawName = kRequest;
        request.name = kRequest;
        request.fromMaterial = true;
        request.allLayers = true;
        request.layerCount = -1;
        request.val.uniStringValue = "{@material:qty}";
        params.Put(kRequest, request);
        ParamComposite composite;
        composite.name = request.val.uniStringValue;
        composite.layers = layers;
        composite.structureType = structureType;
        composite.layerCount = -1;
        composite.allLayers = true;
        composites.Put(kRequest, composite);
    }

    // The report is cleared just before the call, so a test that searches it sees only what this
    // ReadQuantities wrote. The layers in composites are changed in place.
    void Read(const char* elementId)
    {
        API_Elem_Head head;
        head.guid = Id(elementId);
        Host::ClearReport();
        ReadQuantities(head, params, composites);
    }

    // The reference points into the table, so it must not be kept across a Clear() or another
    // Structure().
    const GS::Array<ParamValueComposite>& Result() { return composites.Get(kRequest).layers; }
};

TEST_F(LayerQuantitiesTest, BasicWallOfOneMaterial)
{
    Structure(0, {Layer(7, 0.2, 1, 2, 0.0, 5.0)});
    Read("W-1");
    ASSERT_EQ(Result().GetSize(), 1u);
    const ParamValueComposite& layer = Result()[0];
    EXPECT_DOUBLE_EQ(layer.volume, 3.0);
    EXPECT_DOUBLE_EQ(layer.area, 15.0);  // volume / thickness
    EXPECT_DOUBLE_EQ(layer.length, 5.0);
    EXPECT_DOUBLE_EQ(layer.areaSection, 0.6);
    EXPECT_EQ(layer.unit, "m³");
    EXPECT_DOUBLE_EQ(layer.factor, 1.1);
    EXPECT_DOUBLE_EQ(layer.quantity, 3.3);
    EXPECT_EQ(Host::GetReportText().find("ERROR"), std::string::npos);
}

TEST_F(LayerQuantitiesTest, PropertyThicknessDifferingFromTheStructureIsReported)
{
    // The structure says 0.25 and the material's property 0.2. The property wins, and the derived
    // values follow it: area 3.0 / 0.2 = 15.0 and width 0.75 / 0.2 = 3.75. With 0.25 they would be
    // 12.0 and 3.0.
    Structure(0, {Layer(7, 0.25, 1, 2, 0.75)});
    Read("W-1");
    const std::string report = Host::GetReportText();
    const std::string line = "!! ERROR !!Warning : Layer thickness: Different thickness in property and model : "
                             "0.200000 <-> 0.250000 attrib inx: 7 ";
    EXPECT_NE(report.find(line), std::string::npos) << report;
    // The search resumes behind the first message, so a second warning anywhere later in the
    // report fails the test.
    EXPECT_EQ(report.find("Warning", report.find(line) + line.size()), std::string::npos) << "one warning";
    const ParamValueComposite& layer = Result()[0];
    EXPECT_DOUBLE_EQ(layer.thickness, 0.2);
    EXPECT_DOUBLE_EQ(layer.area, 15.0);
    EXPECT_DOUBLE_EQ(layer.width, 3.75);  // section area / property thickness
}

TEST_F(LayerQuantitiesTest, ReserveFactorOfOneUnlessPositive)
{
    struct Case {
        const char* element;
        Int32 material;
        double factor;
    };
    const Case cases[] = {
        {"W-1", 7, 1.1},
        {"W-2", 8, 1.0},  // -1
        {"W-3", 9, 1.0},  // 0
    };
    for (const Case& c : cases) {
        // Both tables are emptied so that no layer of the previous element is left over. The
        // structure is then given without layers, which means the layers found below were added
        // from the model.
        params.Clear();
        composites.Clear();
        Structure(0, {});
        Read(c.element);
        // An element can hold layers of other materials, which the loop skips. Without this flag a
        // result lacking the wanted material would pass with no factor compared.
        bool found = false;
        for (const ParamValueComposite& layer : Result()) {
            if (layer.index != c.material) continue;
            found = true;
            EXPECT_DOUBLE_EQ(layer.factor, c.factor) << c.element;
        }
        EXPECT_TRUE(found) << c.element;
    }
}

TEST_F(LayerQuantitiesTest, ListDataThicknessWinsOverTheProperty)
{
    ParamValue listData;
    // The key carries the material index behind SubKeyMark, here 7, which ties this thickness to
    // the layer of the same index.
    listData.rawName = GS::UniString("{@listdata:quill_mark_th") + GS::UniString(1, SubKeyMark) + "7}";
    ConvertDoubleToParamValue(listData, "quill_mark_th", 0.24);
    params.Add(listData.rawName, listData);
    // The structure's 0.24 agrees with the list data, so no warning is due although the property
    // of this material says 0.2. The area shows which thickness was used: 3.0 / 0.24 = 12.5, where
    // the property would give 15.0.
    Structure(0, {Layer(7, 0.24, 1, 2)});
    Read("W-1");
    EXPECT_DOUBLE_EQ(Result()[0].thickness, 0.24);
    EXPECT_DOUBLE_EQ(Result()[0].area, 12.5);
    EXPECT_EQ(Host::GetReportText().find("Warning"), std::string::npos);
}

TEST_F(LayerQuantitiesTest, CompositeSharingOneMaterialTakesTheModelLayers)
{
    // Three skins, two of them brick: the model knows one brick volume.
    Structure(1, {Layer(8, 0.02, 1, 32), Layer(7, 0.12, 2, 2), Layer(7, 0.12, 3, 2)});
    // The copy is taken before Read(), so both composites start with the same three layers. The
    // second one has no entry in params and must still be filled.
    ParamComposite other = composites.Get(kRequest);
    other.layerCount = -2;
    composites.Add("{@material:layers,unic}", other);
    Read("W-2");
    for (const GS::UniString& key : {kRequest, GS::UniString("{@material:layers,unic}")}) {
        const GS::Array<ParamValueComposite>& layers = composites.Get(key).layers;
        // Three layers go in and two come out, as the two of material 7 become one. The structure
        // types 32 and 2 are carried over from the given layers by material index. The quantity
        // follows the material's unit: area 10.0 × 1.0 for material 8, volume 2.5 × 1.1 = 2.75 for
        // material 7.
        ASSERT_EQ(layers.GetSize(), 2u);
        EXPECT_EQ(layers[0].index, 8);
        EXPECT_EQ(layers[0].structureType, 32);
        EXPECT_DOUBLE_EQ(layers[0].volume, 0.5);
        EXPECT_DOUBLE_EQ(layers[0].quantity, 10.0);  // m², factor 1
        EXPECT_EQ(layers[1].index, 7);
        EXPECT_EQ(layers[1].structureType, 2);
        EXPECT_DOUBLE_EQ(layers[1].volume, 2.5);
        EXPECT_DOUBLE_EQ(layers[1].quantity, 2.75);  // m³ × 1.1
    }
}

TEST_F(LayerQuantitiesTest, ProfileVolumeIsSharedBySectionArea)
{
    // Both layers have material 9, but unlike in the composite case they stay separate. The total
    // volume of 1.0 is split 0.03 to 0.01, giving 0.75 and 0.25. The length follows as 0.75 / 0.03
    // = 25.0, and the area as 0.75 / 0.1 = 7.5.
    Structure(2, {Layer(9, 0.1, 1, 2, 0.03), Layer(9, 0.1, 2, 2, 0.01)});
    Read("W-3");
    ASSERT_EQ(Result().GetSize(), 2u);
    EXPECT_DOUBLE_EQ(Result()[0].volume, 0.75);
    EXPECT_DOUBLE_EQ(Result()[1].volume, 0.25);
    EXPECT_DOUBLE_EQ(Result()[0].length, 25.0);
    EXPECT_DOUBLE_EQ(Result()[0].area, 7.5);  // volume / thickness
    EXPECT_EQ(Host::GetReportText().find("ERROR"), std::string::npos);
}

TEST_F(LayerQuantitiesTest, FailedQuantityReadLeavesTheLayers)
{
    Structure(0, {Layer(7, 0.2, 1, 2)});
    // The failure has to be set up before Read(). The layer then stays in the result with volume
    // and area at zero, and the report names both the failed call and its error code.
    Host::FailHostCall("ACAPI_Element_GetMoreQuantities", APIERR_GENERAL);
    Read("W-1");
    const std::string report = Host::GetReportText();
    EXPECT_NE(report.find("!! ERROR !!ReadQuantities: ACAPI_Element_GetMoreQuantities "), std::string::npos) << report;
    EXPECT_NE(report.find("APIERR_GENERAL"), std::string::npos) << report;
    EXPECT_DOUBLE_EQ(Result()[0].volume, 0.0);
    EXPECT_DOUBLE_EQ(Result()[0].area, 0.0);
}

}  // namespace
