// In-process benchmarks of the three parts of a run: reading the list,
// indexing it for the suite's tags, and the update pass.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "run/area_match.h"
#include "run/area_walk.h"
#include "generated_suite.h"
#include "list/backbone_list.h"
#include "list/tag_index.h"
#include "list/text_list.h"
#include "memory_platform.h"
#include "suite/area_files.h"
#include "suite/area_records.h"

namespace {

// Times list reading, index building and matching with the walk, each taking the list's line count
// as its argument while the suite stays at 2000 areas. The generated suites are kept in one store
// that the benchmarks share, and each benchmark has a platform of its own to put the files in.
constexpr int kAreas = 2000;

// Makes a suite on the first request for a line count and keeps it for later calls. A new line
// count can move the vector's elements, so a returned reference holds only until then; callers
// copy from it at once.
const kx::test::GeneratedSuite& Suite(int lines) {
  static std::vector<std::pair<int, kx::test::GeneratedSuite>> made;
  for (const auto& [n, suite] : made) {
    if (n == lines) return suite;
  }
  made.emplace_back(lines, kx::test::MakeGeneratedSuite(kAreas, lines, 1));
  return made.back().second;
}

kx::TextList ReadList(kx::test::MemoryPlatform& platform, int lines) {
  platform.files["LIST"] = Suite(lines).list;
  auto file = platform.OpenStreamed("LIST");
  return kx::ReadBackboneList(*file).value().entries;
}

void BM_ReadList(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  kx::test::MemoryPlatform platform;
  for (auto _ : state) {
    // Cleared each round so that output cannot pile up over the iterations.
    platform.standardOutput.clear();
    const kx::TextList list = ReadList(platform, lines);
    benchmark::DoNotOptimize(list.size());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(Suite(lines).list.size()));
}

void BM_BuildIndex(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  kx::test::MemoryPlatform platform;
  // Read once, before the loop, so that only the index's building and one lookup are timed.
  const kx::TextList list = ReadList(platform, lines);
  std::vector<std::string> tags;
  for (int i = 0; i < kAreas; ++i) tags.push_back("AREA" + std::to_string(i));
  for (auto _ : state) {
    const kx::TagIndex index(tags, list);
    benchmark::DoNotOptimize(index.Find("AREA1"));
  }
}

void BM_Walk(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  kx::test::MemoryPlatform platform;
  const kx::TextList list = ReadList(platform, lines);
  platform.files["KXX"] = Suite(lines).index;
  platform.files["KX"] = Suite(lines).records;
  for (auto _ : state) {
    // Loading the index and opening the records stay off the clock; matching and the walk are on
    // it.
    state.PauseTiming();
    const kx::AreaIndexTable table =
        kx::LoadAreaIndex(*platform.OpenReadOnly("KXX")).value();
    auto records = platform.OpenReadWrite("KX");
    platform.terminal.clear();
    state.ResumeTiming();
    kx::RecordFile file(*records);
    // Must outlive the walk, whose plan holds a pointer to it.
    const std::vector<kx::AreaMatch> matches =
        kx::MatchAreas(table.entries, list);
    const kx::WalkResult result = kx::WalkAreas(
        table.entries, kx::WalkPlan{&matches, false, nullptr, -1}, file,
        [](const kx::AreaStep&) {});
    benchmark::DoNotOptimize(result.found);
  }
}

BENCHMARK(BM_ReadList)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndex)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
