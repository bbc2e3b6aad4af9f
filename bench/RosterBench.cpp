// The roster's repeated work: one income payment of a full squad (every second in rush mode) and one
// re-seat of a full squad (after every spawn, merge and change of the rope count).

#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "core/GameConstants.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "input/TapManager.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "workers/IRopeController.h"
#include "workers/PlayerAnimationController.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"
#include "workers/PlayerMuscleController.h"
#include "workers/PlayerSetter.h"
#include "workers/SpawningAreaController.h"
#include "workers/WorkerRenderer.h"

namespace heave {
namespace {

// Ignores the targets it is given, so no rope work enters the timings.
class BenchRope : public IRopeController {
public:
    void SetKessaTarget(Transform*, Transform*) override {}
};

/// The player's squad with three ropes, twelve areas and a full squad of twelve workers, over an
/// in-memory store, with the tap meter, the upgrade model and the wallet.
struct FullSquadScene {
    FullSquadScene() {
        // Comes before any component is created, so what they load or save through PlayerPrefs
        // stays in memory and no earlier benchmark's values leak in.
        PlayerPrefs::Use(std::make_shared<MemoryPrefStore>());
        RemoteConfig::GetInstance().Clear();
        Scene.CreateObject("TapManager")->AddComponent<TapManager>();
        Scene.CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        Wallet = Scene.CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();

        GameObject* squad = Scene.CreateObject("Squad");
        auto* areas = squad->AddComponent<SpawningAreaController>();
        BenchRope* ropes[SpawningAreaController::ROPE_COUNT];
        for (int r = 0; r < SpawningAreaController::ROPE_COUNT; ++r)
            ropes[r] = Scene.CreateObject("Rope" + std::to_string(r), squad)->AddComponent<BenchRope>();
        for (int i = 0; i < SpawningAreaController::AREA_COUNT; ++i) {
            // Areas are dealt to the ropes in turn, and i / 3 steps up after each round: area 7
            // goes to rope 1 with index 2. The literal 3 has to match ROPE_COUNT for each index to
            // hold one area per rope.
            BenchRope* rope = ropes[i % SpawningAreaController::ROPE_COUNT];
            areas->AddStandingArea(
                i / 3, Scene.CreateObject("Area" + std::to_string(i), &rope->GetGameObject()), rope);
        }
        squad->AddComponent<PlayerSetter>();
        for (int i = 0; i < GameConstants::TotalPlayerCount; ++i) {
            GameObject* worker = Scene.CreateObject("Worker" + std::to_string(i), squad);
            // Switched off before its components are added, so they join an inactive object.
            worker->SetActive(false);
            Scene.CreateObject("Model", worker)->AddComponent<WorkerRenderer>();
            Scene.CreateObject("KessaTarget", worker);
            worker->AddComponent<PlayerController>();
            worker->AddComponent<PlayerAnimationController>();
            worker->AddComponent<PlayerMuscleController>();
        }
        // Added once the areas, the setter and the workers are all in place under the squad.
        Roster = squad->AddComponent<PlayerContainer>();
        Roster->Configure({{"savePref", true}});
        // One frame runs between building the objects and filling the roster, so Init works on a
        // scene that has already stepped.
        Scene.Step();
        SquadSerializable full;
        // Values cycle through 0 to 5, so with twelve workers each one appears twice: workers 1
        // and 7 both get 1.
        for (int i = 0; i < GameConstants::TotalPlayerCount; ++i) full.Characters.push_back(i % 6);
        Roster->Init(full);
    }
    // The body runs before the members are destroyed, so the store is already detached when Scene
    // tears down its components.
    ~FullSquadScene() { PlayerPrefs::Use(nullptr); }

    // The member hides the type's name inside this struct, hence the qualified heave::Scene.
    heave::Scene Scene;
    // Both pointers refer to components created in Scene, so they are valid only as long as it is.
    CurrencyManager* Wallet = nullptr;
    PlayerContainer* Roster = nullptr;
};

void BM_IncomePaymentFullSquad(benchmark::State& state) {
    FullSquadScene squad;
    // Building the squad falls outside the timed loop. Payments add up in the one wallet, so later
    // iterations start from a larger balance.
    for (auto _ : state) squad.Roster->PayIncome();
    // Reading the balance once at the end keeps the payments' result in use.
    benchmark::DoNotOptimize(squad.Wallet->GetMoney());
}
BENCHMARK(BM_IncomePaymentFullSquad);

void BM_RosterReseat(benchmark::State& state) {
    FullSquadScene squad;
    // Nothing changes the squad between iterations, so after the first pass each re-seat starts
    // from the seating the previous one left.
    for (auto _ : state) squad.Roster->ReorderPlayers();
}
BENCHMARK(BM_RosterReseat);

}  // namespace
}  // namespace heave
