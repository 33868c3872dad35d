// Input: a layer count byte (at most 6 layers), a byte per layer (bits 0-1 its material,
// 1-3 or one the project lacks; bits 2-3 its structure type, core, finish or other; bit 4 a
// minimum thickness), then NUL-separated texts: the template, and for materials 1 to 3 in turn
// the values of "Mat/Brand" and of the sync-name property "Sync/S0" (printable ASCII; an empty
// text leaves the material without its own value).
// Checked: a true result leaves no "{" or "}" in any layer's text, a false one leaves the
// output untouched, and no layer takes more than ten expansion passes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "roombook/calculate/FinishComposition.hpp"

namespace {

constexpr size_t MaxLayers = 6;
constexpr int Materials = 3;

// Printable ASCII as a JSON string; other bytes become "?".
std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += (c >= 0x20 && c < 0x7f) ? c : '?';
        }
    }
    return out + "\"";
}

std::string MaterialJson(int index, const std::string& brand, const std::string& syncName)
{
    std::string properties;
    if (!brand.empty()) properties += "\"Mat/Brand\": " + JsonText(brand);
    if (!syncName.empty())
        properties += std::string(properties.empty() ? "" : ", ") + "\"Sync/S0\": " + JsonText(syncName);
    return "{\"index\": " + std::to_string(index) + ", \"name\": \"M" + std::to_string(index) +
           "\", \"properties\": {" + properties + "}}";
}

std::string ProjectJson(const std::vector<std::string>& values)
{
    std::string materials;
    for (int m = 0; m < Materials; ++m) {
        if (m > 0) materials += ", ";
        materials += MaterialJson(m + 1, values[2 * m], values[2 * m + 1]);
    }
    return R"({"attributes": {"buildingMaterials": [)" + materials + R"(]},
      "propertyGroups": [
        {"name": "Mat", "properties": [{"name": "Brand", "description": "{@property:buildingmaterialproperties}"}]},
        {"name": "Sync", "properties": [{"name": "S0", "description": "Sync_name"}]}]})";
}

ParamComposite Untouched()
{
    ParamComposite composite;
    composite.name = "untouched";
    ParamValueComposite layer;
    layer.text = "untouched";
    composite.layers.Push(layer);
    return composite;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ResetAddOnState();
    Fuzz::Input input(data, size);
    const size_t count = input.Take<uint8_t>() % (MaxLayers + 1);
    ParamComposite composite;
    for (size_t i = 0; i < count; ++i) {
        const auto bits = input.Take<uint8_t>();
        static const Int16 structures[] = {2, 32, 0, 1};
        ParamValueComposite layer;
        layer.index = (bits & 3) == 0 ? 9 : bits & 3;
        layer.structureType = structures[(bits >> 2) & 3];
        layer.thickness = 0.001 * static_cast<double>(i + 1);
        if ((bits & 16) != 0) layer.minThickness = 0.0005;
        composite.layers.Push(layer);
    }
    const std::string rest = input.Rest();
    std::vector<std::string> texts = Fuzz::Split(rest, Fuzz::Nul, 2 * Materials + 1);
    texts.resize(2 * Materials + 1);
    const std::vector<std::string> values(texts.begin() + 1, texts.end());
    std::string error;
    if (!Host::LoadProjectText(ProjectJson(values), "input", &error))
        Fuzz::Fail("the project does not load", rest, error);

    ParamValue templ;
    templ.rawName = "{@material:layers,20}";
    templ.type = 3;
    templ.val.type = 3;
    templ.val.uniStringValue = GS::UniString(texts[0]);
    ParamComposite output = Untouched();
    Roombook::FinishCompositionStats stats;
    const bool built = Roombook::FinishComposition_Build(composite, templ, output, &stats);
    if (stats.passes > Roombook::CompositionMaxPasses)
        Fuzz::Fail("more than ten passes", texts[0], std::to_string(stats.passes));
    if (!built) {
        const ParamComposite untouched = Untouched();
        if (output.name != untouched.name || output.layers.GetSize() != 1 || output.layers[0].text != "untouched")
            Fuzz::Fail("a refusal changed the output", texts[0], output.name.ToUtf8());
        return 0;
    }
    if (output.layers.GetSize() != composite.layers.GetSize())
        Fuzz::Fail("layers lost or added", texts[0], std::to_string(output.layers.GetSize()));
    for (const ParamValueComposite& layer : output.layers) {
        if (layer.text.Contains(u'{') || layer.text.Contains(u'}'))
            Fuzz::Fail("a brace left in a composition text", texts[0], layer.text.ToUtf8());
    }
    return 0;
}
