// The property palette's replies at their largest: the property list of 1,000 selected elements
// with 50 properties each, beside the floor of the same host reads without the reply; and the
// escaping of every text the replies carry, per megabyte, beside a plain copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "API/Properties.hpp"
#include "BenchAddOn.hpp"
#include "Project.hpp"
#include "palette/PaletteJson.hpp"
#include "palette/PropertyReplies.hpp"

namespace {

constexpr int Elements = 1000;
constexpr int Properties = 50;

std::string PaletteProjectText()
{
    std::string text = R"({"propertyGroups": [{"name": "Bench", "properties": [)";
    for (int p = 0; p < Properties; ++p)
        text += std::string(p ? "," : "") + R"({"name": "p)" + std::to_string(p) + R"(", "type": ")" +
                (p % 2 ? "real" : "text") + "\"}";
    text += R"(]}], "elements": [)";
    for (int e = 0; e < Elements; ++e) {
        text += std::string(e ? "," : "") + R"({"type": "Wall", "id": "W-)" + std::to_string(e) + R"(", "properties": {)";
        for (int p = 0; p < Properties; ++p) {
            const std::string key = "\"Bench/p" + std::to_string(p) + "\": ";
            text += std::string(p ? "," : "") + key +
                    (p % 2 ? std::to_string(e * 0.001 + p) : "\"value \\\"" + std::to_string(e) + "\\\" of p\"");
        }
        text += "}}";
    }
    return text + "]}";
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the list cannot do without: each element's definitions and values from the host.
void ReadFloor(const std::vector<API_Guid>& elements)
{
    for (const API_Guid& element : elements) {
        GS::Array<API_PropertyDefinition> definitions;
        GS::Array<API_Property> properties;
        ACAPI_Element_GetPropertyDefinitions(element, API_PropertyDefinitionFilter_UserDefined, definitions);
        ACAPI_Element_GetPropertyValues(element, definitions, properties);
        benchmark::DoNotOptimize(properties);
    }
}

void BM_PaletteGetPropertiesList(benchmark::State& state)
{
    std::string error;
    Bench::AddOnSession session(&error);
    if (!session.ok || !Host::LoadProjectText(PaletteProjectText(), "palette-bench.json", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<API_Guid> elements;
    for (const auto& entry : Host::GetProject().elements) elements.push_back(entry.key);
    Host::SetSelection(elements);
    size_t replyBytes = 0;
    double listSeconds = 0.0;
    double floorSeconds = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const GS::Ref<JS::Base> reply = GetPropertiesList(1000);
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        listSeconds += seconds;
        replyBytes = GS::DynamicCast<JS::Value>(reply)->GetString().ToUtf8().size();
        start = std::chrono::steady_clock::now();
        ReadFloor(elements);
        floorSeconds += Seconds(start);
    }
    state.counters["ratio"] = floorSeconds > 0.0 ? listSeconds / floorSeconds : 0.0;
    state.counters["reply_MiB"] = replyBytes / 1048576.0;
}

// One megabyte of model text with a quote, a backslash and a line break every 64 characters.
GS::UniString MegabyteOfText()
{
    std::u16string text;
    while (text.size() < 1048576 / 2) text += u"Стена наружная, марка \"НС-1\" \\ отделка\nштукатурка ";
    return GS::UniString(text.c_str());
}

void BM_PaletteJsonEscapePerMegabyte(benchmark::State& state)
{
    const GS::UniString text = MegabyteOfText();
    for (auto _ : state) benchmark::DoNotOptimize(JsonEscape(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.GetLength()) * 2);
}

// The floor of escaping: the same text copied character by character.
void BM_PaletteCopyPerMegabyte(benchmark::State& state)
{
    const GS::UniString text = MegabyteOfText();
    for (auto _ : state) {
        GS::UniString copy;
        for (UIndex i = 0; i < text.GetLength(); ++i) copy += text[i];
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.GetLength()) * 2);
}

}  // namespace

BENCHMARK(BM_PaletteGetPropertiesList)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteJsonEscapePerMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteCopyPerMegabyte)->Unit(benchmark::kMillisecond);
