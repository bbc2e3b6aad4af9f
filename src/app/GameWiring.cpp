#include "app/GameWiring.h"

#include "app/Templates.h"

#include "core/GameManager.h"
#include "economy/CurrencyManager.h"
#include "economy/HoveringTextCanvasController.h"
#include "economy/IncrementalButtonSetter.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/IncrementalManager.h"
#include "economy/NumberConverter.h"
#include "economy/TextEffectController.h"
#include "economy/TopBarCanvasController.h"
#include "input/TapManager.h"
#include "levels/LevelManager.h"
#include "levels/Road.h"
#include "levels/RoadManager.h"
#include "platform/scene/Scene.h"
#include "race/SquadUserController.h"
#include "rivals/RivalManager.h"
#include "ui/GameWonScreen.h"
#include "ui/UiManager.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerContainer.h"
#include "workers/WorkerHooks.h"

namespace heave {
namespace {

Connection s_squadSpawned;

// A screen of the UI manager, or null (no manager, no such screen) without the manager's missing-instance
// line.
template <class T>
T* ScreenOf() {
    UiManager* ui = UiManager::TryInstance();
    return ui ? ui->GetUi<T>() : nullptr;
}

void RefreshUpgradePanel() {
    if (IncrementalCanvasController* panel = ScreenOf<IncrementalCanvasController>()) panel->SetButton(false);
}

void WireStartup(Scene& scene) {
    if (CharacterManager* characters = scene.FindObjectOfType<CharacterManager>())
        if (std::optional<nlohmann::json> squad = AssemblePlayerSquad())
            characters->SetCharacterTemplate(std::move(*squad));
    GameManager* game = scene.FindObjectOfType<GameManager>();
    if (!game) return;
    game->SetStartupStep("SpawnCharacter", [] {
        if (CharacterManager* characters = CharacterManager::Instance()) characters->SpawnCharacter();
    });
}

void WireEconomy(Scene& scene) {
    if (CurrencyManager* wallet = scene.FindObjectOfType<CurrencyManager>()) {
        wallet->ActiveWorkerIncomes = &PlayerContainer::UserActiveIncomes;
        wallet->GetTapProgress = [] {
            TapManager* tap = TapManager::TryInstance();
            return tap ? tap->GetProgress() : 0.0f;
        };
    }
    if (IncrementalManager* upgrades = scene.FindObjectOfType<IncrementalManager>())
        upgrades->RefreshUpgradeButtons = &RefreshUpgradePanel;
    if (CurrencyManager* wallet = scene.FindObjectOfType<CurrencyManager>())
        wallet->StartMoneyTween = [] {
            if (TopBarCanvasController* topBar = ScreenOf<TopBarCanvasController>()) topBar->SetTween();
        };
    IncrementalButtonSetter::FormatMoney = &NumberConverter::ConvertToKMB_Format;

    IncrementalButtonSetter::IsMergeExist = [] {
        PlayerContainer* roster = PlayerRoster();
        return roster && roster->IsMergeExist();
    };
    IncrementalButtonSetter::PlayerSpawnEnable = [] {
        PlayerContainer* roster = PlayerRoster();
        return roster && roster->PlayerSpawnEnable();
    };
    IncrementalButtonSetter::SpawnCharacter = [] {
        if (PlayerContainer* roster = PlayerRoster()) roster->SpawnCharacter();
    };
    IncrementalCanvasController::SubscribeCharacterSpawn = [](std::function<void()> handler) {
        Connection connection = CharacterManager::OnCharacterSpawn.Add([handler](IUserSquad*) { handler(); });
        return IncrementalCanvasController::Unsubscribe(
            [connection] { CharacterManager::OnCharacterSpawn.Remove(connection); });
    };
    IncrementalCanvasController::SubscribePlayerSpawn = [](std::function<void()> handler) {
        PlayerContainer* roster = PlayerRoster();
        if (!roster) return IncrementalCanvasController::Unsubscribe();
        Ref<PlayerContainer> target(roster);
        Connection connection = roster->OnPlayerSpawn.Add(handler);
        return IncrementalCanvasController::Unsubscribe([target, connection] {
            if (PlayerContainer* still = target.Get()) still->OnPlayerSpawn.Remove(connection);
        });
    };
}

void RefreshTopBarIncome() {
    if (TopBarCanvasController* topBar = ScreenOf<TopBarCanvasController>())
        topBar->OnUpgrade(DataType::Income);
}

// The bar's income is the roster's; a squad appearing, a bought worker arriving late or a merge finishing
// changes it without an upgrade or tap event, so the bar follows the roster's power changes too.
void WireTopBarToRoster() {
    RefreshTopBarIncome();
    if (PlayerContainer* roster = PlayerRoster())
        roster->OnSquadPowerChanged.Add([](const std::vector<PlayerController*>&) { RefreshTopBarIncome(); });
}

// Money rising over paying workers, and the wallet's "Not Enough Money" notice.
void WireFloatingTexts(Scene& scene) {
    WorkerHooks::DisplayIncomeText = [](double amount, Vector3 worldPosition, float bonusIncome) {
        if (TextEffectController* texts = TextEffectController::TryInstance())
            texts->Display(amount, worldPosition, bonusIncome);
    };
    if (CurrencyManager* wallet = scene.FindObjectOfType<CurrencyManager>())
        wallet->ShowHoveringText = [](const std::string& text) {
            if (HoveringTextCanvasController* notice = HoveringTextCanvasController::Instance())
                notice->PlayAnimation(text);
        };
}

void WireRoster() {
    PlayerContainer* roster = PlayerRoster();
    if (!roster) return;
    roster->RefreshUpgradePanel = &RefreshUpgradePanel;
}

}  // namespace

PlayerContainer* PlayerRoster() {
    CharacterManager* characters = CharacterManager::TryInstance();
    GameObject* squad = characters ? characters->CurrentCharacterObject() : nullptr;
    return squad ? squad->GetComponentInChildren<PlayerContainer>(true) : nullptr;
}

void WireRace(Scene& scene) {
    LevelManager::WireHooks(scene);
    if (LevelManager* levels = scene.FindObjectOfType<LevelManager>())
        levels->ShowSuccessScreen = [] {
            if (GameWonScreen* screen = UiManager::Get<GameWonScreen>()) screen->Show();
        };
    SquadUserController::RivalManagerCurrentRival = []() -> Component* {
        RivalManager* rivals = RivalManager::TryInstance();
        return rivals ? dynamic_cast<Component*>(rivals->CurrentRival()) : nullptr;
    };
    SquadUserController::RivalManagerRivalRaceActions = [](bool isBehind) {
        if (RivalManager* rivals = RivalManager::TryInstance()) rivals->RivalRaceActions(isBehind);
    };
    SquadUserController::RoadManagerOnEnemyPassed = [] {
        if (RoadManager* road = RoadManager::TryInstance()) road->OnEnemyPassed();
    };
}

void WireGame(Scene& scene) {
    WireStartup(scene);
    WireRace(scene);
    WireEconomy(scene);
    WireFloatingTexts(scene);
    // Squads are spawned after this runs: wire each roster as it appears.
    CharacterManager::OnCharacterSpawn.Remove(s_squadSpawned);
    s_squadSpawned = CharacterManager::OnCharacterSpawn.Add([](IUserSquad*) {
        WireRoster();
        WireTopBarToRoster();
    });
}

void UnwireGame() {
    WorkerHooks::DisplayIncomeText = nullptr;
    SquadUserController::ClearHooks();
    // The skill-offer checker that would fill it is not in the game yet; no run inherits one all the same.
    Road::ClearHooks();
    CharacterManager::OnCharacterSpawn.Remove(s_squadSpawned);
    s_squadSpawned = {};
    IncrementalButtonSetter::IsMergeExist = nullptr;
    IncrementalButtonSetter::PlayerSpawnEnable = nullptr;
    IncrementalButtonSetter::SpawnCharacter = nullptr;
    IncrementalButtonSetter::FormatMoney = nullptr;
    // The wallet's StartMoneyTween and ShowHoveringText are its own members and go with the scene.
    IncrementalCanvasController::SubscribeCharacterSpawn = nullptr;
    IncrementalCanvasController::SubscribePlayerSpawn = nullptr;
}

}  // namespace heave
