// The economy's hot paths: every money change refreshes the four upgrade buttons (one price each), a
// new league sums the next steps of all four upgrades, and every worker payment goes through AddMoney.

#include <memory>

#include <benchmark/benchmark.h>

#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {
namespace {

/// A scene with the upgrade model on the shipped tuning and a wallet, over an in-memory store.
struct EconomyScene {
    EconomyScene() {
        PlayerPrefs::Use(std::make_shared<MemoryPrefStore>());
        RemoteConfig::GetInstance().Clear();
        Model = Scene.CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        Wallet = Scene.CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
        for (DataType type : ALL_DATA_TYPES) Model->SetLevel(250, type);
    }
    ~EconomyScene() { PlayerPrefs::Use(nullptr); }

    heave::Scene Scene;
    IncrementalManager* Model = nullptr;
    CurrencyManager* Wallet = nullptr;
};

void BM_CurrentCostOfAllUpgrades(benchmark::State& state) {
    EconomyScene economy;
    for (auto _ : state)
        for (DataType type : ALL_DATA_TYPES) benchmark::DoNotOptimize(economy.Model->GetCurrentCost(type));
}
BENCHMARK(BM_CurrentCostOfAllUpgrades);

void BM_TotalCostOfNextSteps(benchmark::State& state) {
    EconomyScene economy;
    const int steps = static_cast<int>(state.range(0));
    for (auto _ : state)
        for (DataType type : ALL_DATA_TYPES)
            benchmark::DoNotOptimize(economy.Model->GetTotalCost(type, steps));
}
BENCHMARK(BM_TotalCostOfNextSteps)->Arg(10)->Arg(100)->Arg(1000);

void BM_AddMoney(benchmark::State& state) {
    EconomyScene economy;
    for (auto _ : state) economy.Wallet->AddMoney(3, "OnHit");
}
BENCHMARK(BM_AddMoney);

}  // namespace
}  // namespace heave
