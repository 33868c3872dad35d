// Input: UTF-8, the whole text of a project's dimension rules.
// Checked: nothing crashes; the result says whether rules were filed, each rule is filed under
// its own key, and the layer flag matches the filed rules.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../AddOnHost.hpp"
#include "../FuzzInput.hpp"
#include "DimRound.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = Fuzz::Bytes(data, size);
    Fuzz::ResetAddOnState();

    DimRules rules;
    bool layerRules = false;
    const bool filed = ParseDimRules(GetValueContext(), rules, GS::UniString(text), layerRules);
    if (filed == rules.IsEmpty()) Fuzz::Fail("the result does not match the rules filed", text, "");

    bool anyLayerRule = false;
    for (const auto& entry : rules) {
        const DimRule& rule = entry.value;
        if (entry.key != rule.ruleKey) Fuzz::Fail("a rule filed under another key", text, entry.key.ToUtf8());
        if (!rule.layerMatch.IsEmpty()) anyLayerRule = true;
    }
    if (anyLayerRule != layerRules) Fuzz::Fail("the layer flag does not match the rules", text, "");
    return 0;
}
