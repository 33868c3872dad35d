// Input: a switch byte (bit 0 the side, bit 1 keep the material, bit 2 a core layer), the core
// layer's position byte, then the layers' notation texts separated by NUL bytes (at most 32).
// Checked: every layer taken is one whose notation switches it on ("l[1:"), taken in slice
// order, and its text is made of its notation's characters in order (a "@" standing for a
// removed "f[" or "l[1:"); the Favorite text is lower case.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "roombook/materials/FinishLayers.hpp"

namespace {

// Whether part, its "@" left out, can be read out of whole in order.
bool IsMadeOf(const std::u16string& part, const std::u16string& whole)
{
    size_t at = 0;
    for (const char16_t c : part) {
        if (c == u'@') continue;
        at = whole.find(c, at);
        if (at == std::u16string::npos) return false;
        ++at;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ResetAddOnState();
    Fuzz::Input input(data, size);
    const auto switches = input.Take<uint8_t>();
    const auto corePosition = input.Take<uint8_t>();
    const bool side = (switches & 1) != 0;
    const bool keepMaterial = (switches & 2) != 0;
    const bool withCore = (switches & 4) != 0;
    const std::string rest = input.Rest();
    std::vector<std::string> texts = Fuzz::Split(rest, Fuzz::Nul, 33);
    if (texts.size() > 32) texts.resize(32);

    ParamComposite composite;
    for (size_t i = 0; i < texts.size(); ++i) {
        ParamValueComposite layer;
        layer.text = GS::UniString(texts[i]);
        layer.number = static_cast<Int32>(i);
        layer.thickness = 0.01;
        if (withCore && i == corePosition % texts.size()) layer.structureType = Roombook::CoreLayer;
        composite.layers.Push(layer);
    }

    GS::Array<ParamValueComposite> layers;
    GS::UniString favorite;
    Roombook::LayerNotation_Read(composite, side, layers, favorite, keepMaterial);

    Int32 last = -1;
    for (const ParamValueComposite& taken : layers) {
        const Int32 n = taken.number;
        if (n < 0 || n >= static_cast<Int32>(texts.size())) Fuzz::Fail("a layer from nowhere", rest, "");
        const GS::UniString& notation = composite.layers[n].text;
        // The piece's material may come from a layer that is not switched on; its text is cleared.
        if (taken.text.IsEmpty()) continue;
        if (!notation.Contains("l[1:")) Fuzz::Fail("a layer taken that is not switched on", texts[n], "");
        const Int32 order = side ? static_cast<Int32>(texts.size()) - 1 - n : n;
        if (order <= last) Fuzz::Fail("layers out of slice order", rest, taken.text.ToUtf8());
        last = order;
        if (!IsMadeOf(taken.text.ToU16(), notation.ToU16()))
            Fuzz::Fail("a layer's text that is no part of its notation", texts[n], taken.text.ToUtf8());
    }
    if (favorite != favorite.ToLowerCase()) Fuzz::Fail("a Favorite text not in lower case", rest, favorite.ToUtf8());
    return 0;
}
