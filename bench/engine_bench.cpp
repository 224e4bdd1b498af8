// The settings engine on the memory store: a full load plus apply against the bare sequence of raw
// store calls it makes (recorded once, replayed without the engine), and the same load plus apply as
// the allowed-programs list grows. scripts/bench turns the figures into ratios.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_state.h"
#include "bench/recording_store.h"
#include "platform/registry/memory_store.h"
#include "settings/apply_settings.h"
#include "settings/load_settings.h"
#include "tests/settings/fake_form.h"

namespace regtweak::bench {
namespace {

// A start and an OK with nothing changed: what the program does on every run.
void LoadAndApply(RegistryStore& store) {
    testing::FakeForm form;
    std::string letters;
    SettingsRegistry registry = LoadSettings(form, store, "Администратор", letters);
    ApplySettings(form, registry);
    benchmark::DoNotOptimize(form.state.programs.data());
}

void BM_LoadApply(benchmark::State& state) {
    MemoryStore store;
    PutBenchState(store, static_cast<std::size_t>(state.range(0)));
    LoadAndApply(store);  // the state is a fixed point from here on
    for (auto _ : state) LoadAndApply(store);
    state.counters["store_calls"] = static_cast<double>(store.CallCount());
}

void BM_RawCalls(benchmark::State& state) {
    MemoryStore store;
    PutBenchState(store, static_cast<std::size_t>(state.range(0)));
    LoadAndApply(store);
    RecordingStore recorder(store);
    LoadAndApply(recorder);
    const std::vector<RecordedCall> calls = recorder.Calls();
    for (auto _ : state) Replay(store, calls);
    state.counters["calls"] = static_cast<double>(calls.size());
}

BENCHMARK(BM_LoadApply)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCalls)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadApply)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace regtweak::bench

BENCHMARK_MAIN();
