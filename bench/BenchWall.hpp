#pragma once
// One wall with ten length properties "Bench/P0" … "Bench/P9", loaded with a fresh property
// cache: the element the per-element benchmarks read and write.
#include <benchmark/benchmark.h>

#include "API/APIGuid.hpp"

namespace Bench {

constexpr int WallPropertyCount = 10;

// With rules, each property reads the next one ("Sync_from{Property:Bench/P1}" …).
bool LoadWall(benchmark::State& state, API_Guid& wall, bool withRules);

// Empties the report, the project and the cache.
void FinishWall();

}  // namespace Bench
