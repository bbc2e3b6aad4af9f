// The preference store's costs: a set on the file-backed store (the game writes through on every
// change) and a Save of a second's worth of changed keys (the app saves about once per game second).

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/SqlitePrefStore.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

/// A store in a fresh temporary folder, removed with it.
struct BenchStore {
    fs::path Dir;
    std::unique_ptr<SqlitePrefStore> Store;

    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "heave-prefs-bench-XXXXXX").string();
        Dir = mkdtemp(pattern.data());
        Store = SqlitePrefStore::Open(Dir);
    }
    ~BenchStore() {
        Store.reset();
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
};

std::vector<std::string> Keys(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back("bench_key_" + std::to_string(i));
    return keys;
}

void BM_PrefSetInt(benchmark::State& state) {
    BenchStore bench;
    const std::vector<std::string> keys = Keys(64);
    int value = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        // A new value every time, so each set is a real change that Save would have to write.
        bench.Store->SetInt(keys[i], ++value);
        i = (i + 1) % keys.size();
    }
    if (!bench.Store->Save()) state.SkipWithError("Save failed");
}
BENCHMARK(BM_PrefSetInt);

void BM_PrefFlush(benchmark::State& state) {
    BenchStore bench;
    const int changed = static_cast<int>(state.range(0));
    const std::vector<std::string> keys = Keys(changed);
    // A store of a realistic size: the game keeps a few dozen keys, a few of them long JSON texts.
    for (int i = 0; i < 60; ++i)
        bench.Store->SetString("other_" + std::to_string(i), std::string(i % 4 ? 16 : 400, 'x'));
    bench.Store->Save();
    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++value;
        for (const std::string& key : keys) bench.Store->SetInt(key, value);
        state.ResumeTiming();
        if (!bench.Store->Save()) {
            state.SkipWithError("Save failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * changed);
}
BENCHMARK(BM_PrefFlush)->Arg(20);

}  // namespace
}  // namespace heave
