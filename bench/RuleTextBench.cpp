// Rule texts read per property definition: a synchronisation run reads every rule of every
// description it meets, so this is per rule text.
#include <benchmark/benchmark.h>

#include <vector>

#include "API/Elements.hpp"
#include "PropertyCache.hpp"
#include "SyncRules.hpp"
#include "SyncString.hpp"

namespace {

void ReadRules(benchmark::State& state, const std::vector<GS::UniString>& rules)
{
    std::size_t i = 0;
    for (auto _ : state) {
        UInt32 direction = 0;
        ParamValue param;
        SyncIgnoreList ignore;
        FormatString format;
        benchmark::DoNotOptimize(SyncString(GetValueContext(), API_ObjectID, rules[i++ % rules.size()], direction,
                                            param, ignore, format, true, true, true, true));
        benchmark::DoNotOptimize(param.rawName);
    }
    state.SetItemsProcessed(state.iterations());
}

// The common forms: a property, a bare GDL name, an ID, a coordinate.
void BM_SyncString_Simple(benchmark::State& state)
{
    ReadRules(state, {"Sync_from{Property:Area.2m; empty; \"0\"}", "Sync_to{Width}", "Sync_from{ID}",
                      "Sync_to{symb_pos_x}"});
}
BENCHMARK(BM_SyncString_Simple);

// The forms that do more: slices, stories, formulas, material templates, table lookups.
void BM_SyncString_Complex(benchmark::State& state)
{
    ReadRules(state, {"Sync_from{GDL_arr; sum (1,nrow)(2)}", "Sync_from{Story:level.1mm; Property:Floor}",
                      "Sync_from{Name; <{@property:a}*2>.1mm}",
                      "Sync_from{Material:Layers,all; \"{Layers;Name} {Layers;Th.1mm}\"}",
                      "Sync_from{File:lookup; table.csv, 3, Code, 2, Kind, 4; empty}"});
}
BENCHMARK(BM_SyncString_Complex);

// Whole descriptions as the rule cache parses them, per rule text: each Sync rule is read
// twice (once to check it, once to describe it), other commands only found.
void ParseDescriptions(benchmark::State& state, const std::vector<GS::UniString>& descriptions, int rulesEach)
{
    std::size_t i = 0;
    for (auto _ : state) {
        ParsedPropertyRules rules = ParsePropertyRules(descriptions[i++ % descriptions.size()]);
        benchmark::DoNotOptimize(rules.syncRules);
    }
    state.SetItemsProcessed(state.iterations() * rulesEach);
}

void BM_ParsePropertyRules_OneRule(benchmark::State& state)
{
    ParseDescriptions(state, {"Sync_from{Property:Area.2m; empty; \"0\"}", "Sync_to{Width}", "Sync_from{ID}",
                              "Sync_to{symb_pos_x}"},
                      1);
}
BENCHMARK(BM_ParsePropertyRules_OneRule);

// A long description with prose around four rules of different kinds.
void BM_ParsePropertyRules_FourRules(benchmark::State& state)
{
    ParseDescriptions(state,
                      {"Mark of the element, filled from the wall it stands in. Sync_from{Property:Common/Mark; empty} "
                       "Sync_to_sub{Width; def} Renum_flag{Position; Common/Group} "
                       "Sync_from_GUID{Property:Sync_GUID parent; Property:Name} Written by hand otherwise."},
                      4);
}
BENCHMARK(BM_ParsePropertyRules_FourRules);

}  // namespace
