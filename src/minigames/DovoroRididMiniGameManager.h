#pragma once
// Decides when a mini-game interrupts the race. It hears the distance achievement's progress; when the
// distance pulled reaches the start of the next entry of the remote mini-game list, it sets that entry's
// mini-game up ahead of the player's squad. One mini-game at a time: the next can come only once the
// current one has ended.
//
// Beyond the list's own rule, two guard the road: an entry's start on a later pass through the list is
// worked out from the stored order (so a restart finds it where the run before had moved it), and a game
// never comes sooner than MIN_DISTANCE_BETWEEN_GAMES after the last one ended, so entries the squad has
// already passed (a restart, an old save) come one after another at that spacing, never back to back.
// A won game pays its money rewards, each `amount` being that many seconds of the squad's income, with a
// burst of coins to the money counter.
//
// The distance channel belongs to the achievements, above this folder: the manager reaches it through a
// hook.

#include <functional>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "minigames/MiniGameDataStore.h"
#include "minigames/MiniGameManager.h"
#include "minigames/MiniGameSO.h"
#include "platform/base/Event.h"
#include "platform/scene/Hook.h"

namespace heave {

class EnvironmentMiniGame;
class SquadUserController;

class DovoroRididMiniGameManager : public MiniGameManager<DovoroRididMiniGameManager> {
public:
    using Unsubscribe = std::function<void()>;

    /// The distance achievement channel's EventAction: `handler` hears the channel's stored progress (the
    /// distance pulled) after every feed. Returns what undoes it. Waiting: no distance arrives.
    Hook<Unsubscribe(std::function<void(float storedDistance)> handler)> SubscribeDistanceEvent{
        this, "SubscribeDistanceEvent"};

    /// The least distance between the end of one game and the start of the next.
    static constexpr float MIN_DISTANCE_BETWEEN_GAMES = 400;
    /// Coins in the burst a won game's money reward shows.
    static constexpr int REWARD_COINS = 12;

    /// The trigger; while a game is only set up, the squad's progress is handed to it.
    void OnDistanceUpdate(float storedDistance);
    /// The current game has ended: the manager is free for the next.
    void OnGameEnd();
    /// The current game was won: its rewards.
    void OnGameWin();

    /// The first asset whose mini-game is of `gameType`; null when none is.
    MiniGameSO* GetMiniGame(MiniGameType gameType);
    /// The player's squad, looked up once from the character manager.
    SquadUserController* GetCurrentCharacter();

    /// No game in progress.
    bool IsIdle() const { return _enable; }
    EnvironmentMiniGame* CurrentGame() const;
    const MiniGameDataStore& DataStore() const { return *_dataStore; }
    /// The distance at which the next entry comes (its start on its pass, or the spacing after the last
    /// game if that is later); null without a playable list.
    std::optional<float> NextStartDistance() const;
    /// The money one won game's Money reward of `amount` pays now: `amount` seconds of income.
    double RewardMoney(int amount) const;

    /// {"enabled", "order", "next", "running", "setUp", "type", "bar", "zoneStart", "zoneEnd",
    /// "effect": {"player", "rival"}, "won"}; see docs/state.md.
    nlohmann::json GetStateJson() const;

    /// Tests: another list, another set of assets.
    void SetDataStore(MiniGameDataStore store);
    void SetAssets(MiniGameListSO assets) { _gameSO = std::move(assets); }

    /// Keys: "miniGames" (the assets: [{"miniGame": class name, "obstacle": template or its name}, …]).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Skip(float storedDistance, const char* why);
    void ListenToGame(EnvironmentMiniGame& game);
    void StopListeningToGame();
    void PlayRewardAnimation();

    MiniGameListSO _gameSO;
    std::optional<MiniGameDataStore> _dataStore;
    Ref<SquadUserController> _character;
    bool _enable = true;
    bool _remoteEnable = false;
    EnvironmentMiniGame* _currentGame = nullptr;
    Connection m_gameEnd;
    Connection m_gameWin;
    Unsubscribe m_distanceSubscription;
    float m_lastDistance = 0;
    float m_lastEndDistance = -std::numeric_limits<float>::infinity();
};

}  // namespace heave
