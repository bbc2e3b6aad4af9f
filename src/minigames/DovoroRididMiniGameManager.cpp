/*
 * Starts the mini-games of a stored list one after another as the squad covers distance, and pays
 * out their rewards. Each distance report goes to OnDistanceUpdate, which either starts the entry
 * that is due or, while `_enable` is false, passes the movement to the running game. The game
 * reports back through its win and end events: a win pays the rewards and closes the game, and the
 * end clears `_currentGame`, notes the distance and sets `_enable` again. The list position is
 * saved through the data store, and GetStateJson describes the result.
 */
#include "minigames/DovoroRididMiniGameManager.h"

#include <algorithm>
#include <cmath>

#include "economy/CurrencyManager.h"
#include "economy/ResourceAnimationController.h"
#include "minigames/EnvironmentMiniGame.h"
#include "minigames/EnvironmentTapCanvasController.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"
#include "race/SquadUserController.h"
#include "workers/CharacterManager.h"

namespace heave {

void DovoroRididMiniGameManager::Configure(const nlohmann::json& data) {
    if (const auto it = data.find("miniGames"); it != data.end()) _gameSO = MiniGameListSO::FromTemplate(*it);
}

void DovoroRididMiniGameManager::Awake() {
    // A store handed in through SetDataStore before Awake is kept; otherwise a default one is
    // made.
    if (!_dataStore) _dataStore.emplace();
    _remoteEnable = _dataStore->Remote().enable;
}

void DovoroRididMiniGameManager::SetDataStore(MiniGameDataStore store) {
    _dataStore.emplace(std::move(store));
    // The enable switch is a copy, so it has to be taken again whenever the store is replaced.
    _remoteEnable = _dataStore->Remote().enable;
}

void DovoroRididMiniGameManager::OnEnable() {
    // A subscription still held means the reports already arrive; a second one would handle each
    // distance twice.
    if (m_distanceSubscription) return;
    m_distanceSubscription =
        SubscribeDistanceEvent([this](float storedDistance) { OnDistanceUpdate(storedDistance); });
}

void DovoroRididMiniGameManager::OnDisable() {
    // The subscription is itself the function that ends it; clearing it afterwards lets OnEnable
    // subscribe again.
    if (m_distanceSubscription) m_distanceSubscription();
    m_distanceSubscription = nullptr;
}

void DovoroRididMiniGameManager::OnDestroy() {
    // Has to come before the pointer is cleared, since the connections are removed through
    // `_currentGame`.
    StopListeningToGame();
    _currentGame = nullptr;
    _miniGame = nullptr;
}

EnvironmentMiniGame* DovoroRididMiniGameManager::CurrentGame() const {
    return _currentGame;
}

SquadUserController* DovoroRididMiniGameManager::GetCurrentCharacter() {
    if (SquadUserController* squad = _character.Get()) return squad;
    // Kept once found; a squad made again later (the game restarted) is found again.
    const CharacterManager* characters = GetScene().TryGet<CharacterManager>();
    SquadUserController* squad = characters ? characters->CurrentCharacterAs<SquadUserController>() : nullptr;
    _character = squad;
    return squad;
}

// The result points into the list held by `_gameSO`, so it is valid only until Configure replaces
// that list. Assets without a game are passed over, and the first match wins.
MiniGameSO* DovoroRididMiniGameManager::GetMiniGame(MiniGameType gameType) {
    for (MiniGameSO& asset : _gameSO.miniGames)
        if (asset.MiniGame && asset.MiniGame->GameType() == gameType) return &asset;
    return nullptr;
}

// No value means that no game can start: no store, switched off, or an empty list. Otherwise the
// later of two distances counts: if the entry starts at 500 but the last end plus the spacing is
// 650, the game waits until 650.
std::optional<float> DovoroRididMiniGameManager::NextStartDistance() const {
    if (!_dataStore || !_remoteEnable || !_dataStore->HasGames()) return std::nullopt;
    return std::max(_dataStore->GetStartDistance(), m_lastEndDistance + MIN_DISTANCE_BETWEEN_GAMES);
}

// ---- the trigger --------------------------------------------------------------------------------------

void DovoroRididMiniGameManager::OnDistanceUpdate(float storedDistance) {
    // Noted on every report, also during a game, because OnGameEnd uses it as the place where the
    // game ended.
    m_lastDistance = storedDistance;
    if (!_enable) {
        if (_currentGame) _currentGame->OnSquadMoved();
        return;
    }
    const std::optional<float> start = NextStartDistance();
    if (!start || storedDistance < *start) return;
    SquadUserController* squad = GetCurrentCharacter();
    // Nothing has been changed up to here, so the same entry is tried again at the next report.
    if (!squad) return;  // nothing to put the obstacle ahead of yet

    // From here on reports go to the running game and start no other; Skip and OnGameEnd set it
    // back.
    _enable = false;
    const MiniGameRemote& entry = _dataStore->GetRemote();
    MiniGameSO* asset = GetMiniGame(entry.GetMiniGameType());
    if (!asset) {
        Skip(storedDistance, "has no mini-game asset");
        return;
    }
    // The asset holds a more general game type, and only an environment game can be set up with a
    // squad and follow its movement.
    auto* game = dynamic_cast<EnvironmentMiniGame*>(asset->MiniGame.get());
    if (!game) {
        Skip(storedDistance, "has no environment mini-game");
        return;
    }
    // The list entry's settings go into the asset's configuration before Init, which is given that
    // configuration.
    asset->EnvironmentMiniGameConfig.MiniGameConfig = entry.config;
    _currentGame = game;
    // Stays set after the game ends, unlike `_currentGame`, so the state can still tell how the
    // last game went.
    _miniGame = game;
    game->Init(asset->EnvironmentMiniGameConfig, squad);
    ListenToGame(*game);
    // The order moves on when the game starts and not when it ends, so a game cut short is not
    // offered again. It comes last because `entry` is a reference obtained for the old order.
    _dataStore->SaveMiniGameOrder(_dataStore->GetMiniGameOrder() + 1);
}

// The list may name a type this build has no asset for (a newer remote list): the entry is passed over
// with one line, and the next one gets its turn, at the usual spacing.
void DovoroRididMiniGameManager::Skip(float storedDistance, const char* why) {
    const int order = _dataStore->GetMiniGameOrder();
    Log::Error("MiniGame: entry {} of the mini-game list ({}) {}; it is skipped", order,
               MiniGameTypeName(_dataStore->GetRemote().GetMiniGameType()), why);
    _dataStore->SaveMiniGameOrder(order + 1);
    // Counting the skip as a game's end makes the next entry wait for the minimum distance too, so
    // a run of unusable entries is not passed over in one go.
    m_lastEndDistance = storedDistance;
    _enable = true;
}

void DovoroRididMiniGameManager::ListenToGame(EnvironmentMiniGame& game) {
    StopListeningToGame();
    m_gameEnd = game.Events.OnGameEnd.Add([this] { OnGameEnd(); });
    m_gameWin = game.Events.OnGameWin.Add([this] { OnGameWin(); });
}

void DovoroRididMiniGameManager::StopListeningToGame() {
    if (!_currentGame) return;
    _currentGame->Events.OnGameEnd.Remove(m_gameEnd);
    _currentGame->Events.OnGameWin.Remove(m_gameWin);
    m_gameEnd = m_gameWin = {};
}

void DovoroRididMiniGameManager::OnGameEnd() {
    // The connections belong to the current game, so they are removed while the pointer is still
    // set.
    StopListeningToGame();
    _currentGame = nullptr;
    m_lastEndDistance = m_lastDistance;
    _enable = true;
}

// ---- rewards ------------------------------------------------------------------------------------------

double DovoroRididMiniGameManager::RewardMoney(int amount) const {
    const CurrencyManager* wallet = GetScene().TryGet<CurrencyManager>();
    const double income = wallet ? wallet->GetIncome() : 0.0;
    const double money = std::floor(std::max(0, amount) * std::max(income, 0.0));
    return std::isfinite(money) ? money : 0.0;
}

void DovoroRididMiniGameManager::OnGameWin() {
    if (!_currentGame) return;
    bool paid = false;
    for (const MiniGameItemReward& reward : _currentGame->Config().Rewards) {
        if (reward.type == MiniGameRewardType::Money) {
            const double money = RewardMoney(reward.amount);
            // An amount that rounds down to nothing is neither paid nor counted for the coin
            // animation.
            if (money <= 0) continue;
            GiveMoneyReward(money);
            paid = true;
        } else if (reward.type == MiniGameRewardType::Item) {
            GiveItem(reward);
        }
    }
    // Several money rewards share one animation, and a win that gives only items plays none.
    if (paid) PlayRewardAnimation();
    CloseMiniGame();  // the game is ending already: nothing more happens
}

void DovoroRididMiniGameManager::PlayRewardAnimation() {
    ResourceAnimationController* coins = GetScene().FindObjectOfType<ResourceAnimationController>(true);
    if (!coins) return;
    // Used when the scene has no tap canvas: on a 1080 × 1920 screen the coins start at (540,
    // 576). With a canvas they start from its centre.
    Vector2 from{static_cast<float>(Screen::Width()) * 0.5f, static_cast<float>(Screen::Height()) * 0.3f};
    if (const auto* bar = GetScene().TryGet<EnvironmentTapCanvasController>())
        from = RectTransform::ScreenRectOf(bar->GetGameObject()).Center();
    coins->Play(from, REWARD_COINS, true);
}

// ---- state --------------------------------------------------------------------------------------------

nlohmann::json DovoroRididMiniGameManager::GetStateJson() const {
    const auto number = [](float v) {
        // JSON has no infinity or NaN, so such values are written as null.
        return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr);
    };
    const std::optional<float> next = NextStartDistance();
    nlohmann::json state = {
        {"enabled", next.has_value()},
        {"order", _dataStore ? _dataStore->GetMiniGameOrder() : 0},
        {"next", _enable && next ? number(*next) : nlohmann::json(nullptr)},
        {"running", false},
        {"setUp", false},
        {"type", nullptr},
        {"bar", nullptr},
        {"zoneStart", nullptr},
        {"zoneEnd", nullptr},
        {"effect", {{"player", 0}, {"rival", 0}}},
        {"won", nullptr},
    };
    const EnvironmentMiniGame* game = _currentGame;
    // With no game running, the last one is described instead, and before the first game the
    // defaults above are returned.
    if (!game && _miniGame) game = dynamic_cast<const EnvironmentMiniGame*>(_miniGame);
    if (!game) return state;
    if (_currentGame) {
        state["running"] = game->IsRunning();
        // "setUp" covers only the time before the game runs, so it and "running" are never both
        // true.
        state["setUp"] = game->IsSetUp() && !game->IsRunning();
        state["bar"] = number(game->GetNormalizedScore());
        state["zoneStart"] = number(game->ZoneStart());
        state["zoneEnd"] = number(game->ZoneEnd());
    } else {
        // Filled in only once the game is over, when the bar and zone values stay null.
        state["won"] = game->Won();
    }
    state["type"] = std::string(MiniGameTypeName(game->GameType()));
    // The effects are reported for a finished game as well; without a slowed rival its effect is
    // 0.
    state["effect"] = {{"player", number(game->PlayerEffect())},
                       {"rival", game->SlowedRival() ? number(game->RivalEffect()) : nlohmann::json(0)}};
    return state;
}

}  // namespace heave
