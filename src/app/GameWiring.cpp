#include "app/GameWiring.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameEventHandler.h"
#include "core/GameManager.h"
#include "economy/CurrencyManager.h"
#include "economy/HoveringTextCanvasController.h"
#include "economy/IncrementalButtonSetter.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/IncrementalManager.h"
#include "economy/NumberConverter.h"
#include "levels/LevelManager.h"
#include "levels/LevelTableManager.h"
#include "levels/Road.h"
#include "levels/RoadManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "race/DistanceController.h"
#include "race/SquadController.h"
#include "race/SquadUserController.h"
#include "rivals/RivalManager.h"
#include "rivals/SquadRivalController.h"
#include "ui/DiscountComponent.h"
#include "ui/IntroCanvasController.h"
#include "ui/SuccessCanvasController.h"
#include "ui/TutorialUiController.h"
#include "ui/UiManager.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerAnimationController.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"
#include "workers/UserMergeController.h"

namespace heave {
namespace {

using W = Wiring;

// The partner a row connects to, in the consumer's own scene; a missing manager logs the usual line.
template <class T>
T* Partner(const Component& consumer) {
    return consumer.GetScene().Get<T>();
}

PlayerContainer* PlayerRosterOf(const Component& consumer) {
    const CharacterManager* characters = consumer.GetScene().TryGet<CharacterManager>();
    return characters ? characters->CurrentRoster() : nullptr;
}

SquadController* PlayerSquadOf(const Component& consumer) {
    const CharacterManager* characters = consumer.GetScene().TryGet<CharacterManager>();
    return characters ? characters->CurrentCharacterAs<SquadController>() : nullptr;
}

// Every connection from a lower folder to a higher one. Read each row as "consumer.hook ← partner";
// the Wait rows are the connections whose partner is not built yet.
std::vector<Wiring::Row> Rows() {
    return {
        // ---- core → the subsystems the game manager starts --------------------------------------------
        W::Bind(&GameManager::UiManagerInitialize,
                [](GameManager& game) {
                    if (UiManager* ui = Partner<UiManager>(game)) ui->Initialize();
                }),
        W::Bind(&GameManager::CharacterManagerSpawnCharacter,
                [](GameManager& game) {
                    if (CharacterManager* characters = Partner<CharacterManager>(game))
                        characters->SpawnCharacter();
                }),
        W::Wait(&GameManager::TimeManagerInitialize, "the game clock"),
        W::Bind(&GameManager::IntroCanvasControllerShow,
                [](GameManager& game) {
                    if (UiManager* ui = Partner<UiManager>(game))
                        if (IntroCanvasController* intro = ui->GetUi<IntroCanvasController>()) intro->Show();
                }),
        W::Wait(&GameManager::SkillManagerInitialize, "skills"),
        W::Wait(&GameManager::OfferManagerInitialize, "offers"),
        W::Bind(&GameManager::LevelManagerInitLevel,
                [](GameManager& game) {
                    if (LevelManager* levels = Partner<LevelManager>(game)) levels->InitLevel();
                }),
        W::Wait(&GameManager::AdManagerDisplayInterstitial, "ads"),
        W::Bind(&GameManager::SquadDebuggerChanged,
                [](GameManager& game, bool on) {
                    if (SquadController* squad = PlayerSquadOf(game)) squad->ChangeDebugger(on);
                }),
        W::Bind(&GameManager::RivalDebuggerChanged,
                [](GameManager& game, bool on) {
                    if (RivalManager* rivals = Partner<RivalManager>(game)) rivals->ChangeDebugger(on);
                }),
        W::Wait(&GameManager::TimeManagerStopTimer, "the game clock"),
        W::Wait(&GameManager::TimeManagerStartTimer, "the game clock"),

        // ---- core → ads and offers ----------------------------------------------------------------------
        W::Wait(&GameEventHandler::AdEvents, "ads"),
        W::Wait(&GameEventHandler::ShowSideOffers, "offers"),
        W::Wait(&GameEventHandler::IsFirstInterstitialShown, "ads"),
        W::Wait(&GameEventHandler::ScheduleTimeOffers, "offers"),
        W::Wait(&GameEventHandler::SetFirstInterstitialShown, "ads"),

        // ---- economy → workers --------------------------------------------------------------------------
        W::Bind(&CurrencyManager::ActiveWorkerIncomes,
                [](CurrencyManager&) { return PlayerContainer::UserActiveIncomes(); }),
        W::Bind(&IncrementalButtonSetter::IsMergeExist,
                [](IncrementalButtonSetter& button) {
                    const PlayerContainer* roster = PlayerRosterOf(button);
                    return roster && roster->IsMergeExist();
                }),
        W::Bind(&IncrementalButtonSetter::PlayerSpawnEnable,
                [](IncrementalButtonSetter& button) {
                    const PlayerContainer* roster = PlayerRosterOf(button);
                    return roster && roster->PlayerSpawnEnable();
                }),
        W::Bind(&IncrementalButtonSetter::SpawnCharacter,
                [](IncrementalButtonSetter& button) {
                    if (PlayerContainer* roster = PlayerRosterOf(button)) roster->SpawnCharacter();
                }),
        W::Bind(&IncrementalCanvasController::SubscribeCharacterSpawn,
                [](IncrementalCanvasController&, std::function<void()> handler) {
                    const Connection connection =
                        CharacterManager::OnCharacterSpawn.Add([handler](IUserSquad*) { handler(); });
                    return IncrementalCanvasController::Unsubscribe(
                        [connection] { CharacterManager::OnCharacterSpawn.Remove(connection); });
                }),
        W::Bind(&IncrementalCanvasController::SubscribePlayerSpawn,
                [](IncrementalCanvasController& panel, std::function<void()> handler) {
                    PlayerContainer* roster = PlayerRosterOf(panel);
                    if (!roster) return IncrementalCanvasController::Unsubscribe();
                    const Ref<PlayerContainer> target(roster);
                    const Connection connection = roster->OnPlayerSpawn.Add(std::move(handler));
                    return IncrementalCanvasController::Unsubscribe([target, connection] {
                        if (PlayerContainer* still = target.Get()) still->OnPlayerSpawn.Remove(connection);
                    });
                }),
        W::Wait(&IncrementalButtonSetter::DisplayRewarded, "ads"),
        W::Wait(&IncrementalButtonSetter::IsLifeTimeFirstInterShowed, "ads"),
        W::Wait(&IncrementalButtonSetter::IsRewardedAvailable, "ads"),
        W::Wait(&HoveringTextCanvasController::IsIdleTesterRunning, "the idle tester"),

        // ---- workers → levels, offers ---------------------------------------------------------------------
        W::Bind(&CharacterManager::GetTotalRivalCount,
                [](CharacterManager& characters) {
                    const LevelManager* levels = characters.GetScene().TryGet<LevelManager>();
                    return levels ? levels->GetTotalRivalCount() : LevelManager::TOTAL_RIVAL_COUNT;
                }),
        W::Bind(&PlayerController::UpdateKessaSolvers,
                [](PlayerController& worker) {
                    if (LevelManager* levels = worker.GetScene().TryGet<LevelManager>())
                        levels->UpdateKessaSolvers();
                }),
        W::Wait(&UserMergeController::ShowCharacterOffer, "offers"),

        // ---- race → levels, rivals, the leaderboard, achievements ---------------------------------------
        W::Bind(&SquadUserController::LevelManagerGetLevel,
                [](SquadUserController& squad) {
                    LevelManager* levels = Partner<LevelManager>(squad);
                    return levels ? levels->GetLevel() : GroupSerializable{};
                }),
        W::Bind(&SquadUserController::LevelManagerGetLevelAt,
                [](SquadUserController& squad, int carSegment) {
                    LevelManager* levels = Partner<LevelManager>(squad);
                    return levels ? levels->GetLevel(carSegment) : GroupSerializable{};
                }),
        W::Bind(&SquadUserController::LevelManagerInitNextRival,
                [](SquadUserController& squad) {
                    if (LevelManager* levels = Partner<LevelManager>(squad)) levels->InitNextRival();
                }),
        W::Bind(&SquadUserController::LevelTableOnSquadChanged,
                [](SquadUserController& squad, const std::vector<PlayerController*>& workers) {
                    if (LevelTableManager* table = squad.GetScene().TryGet<LevelTableManager>())
                        table->OnSquadChanged(workers);
                }),
        W::Bind(&SquadUserController::RivalManagerCurrentRival,
                [](SquadUserController& squad) -> Component* {
                    RivalManager* rivals = squad.GetScene().TryGet<RivalManager>();
                    return rivals ? dynamic_cast<Component*>(rivals->CurrentRival()) : nullptr;
                }),
        W::Bind(&SquadUserController::RivalManagerRivalRaceActions,
                [](SquadUserController& squad, bool isBehind) {
                    if (RivalManager* rivals = squad.GetScene().TryGet<RivalManager>())
                        rivals->RivalRaceActions(isBehind);
                }),
        W::Bind(&SquadUserController::RoadManagerOnEnemyPassed,
                [](SquadUserController& squad) {
                    if (RoadManager* road = squad.GetScene().TryGet<RoadManager>()) road->OnEnemyPassed();
                }),
        W::Wait(&SquadUserController::LeaderboardPlayerRankUp, "the leaderboard"),
        W::Wait(&SquadUserController::ReturningUserIsFirstTimeAndIsReturningUser, "returning users"),
        W::Wait(&SquadUserController::ReturningUserFindCorrectCarSegment, "returning users"),
        W::Wait(&SquadUserController::EnemyPassedChannelInvokeAction, "achievements"),
        W::Wait(&SquadUserController::EnemyPassedChannelRegister, "achievements"),
        W::Wait(&SquadUserController::NewVehicleChannelSetPicture, "achievements"),
        W::Wait(&SquadUserController::NewVehicleChannelInvokeAction, "achievements"),
        W::Wait(&SquadUserController::NewVehicleChannelRegister, "achievements"),
        W::Wait(&SquadUserController::NewWorkerChannelSetPicture, "achievements"),
        W::Wait(&SquadUserController::NewWorkerChannelInvokeAction, "achievements"),
        W::Wait(&SquadUserController::NewWorkerChannelRegister, "achievements"),
        W::Wait(&DistanceController::DistanceEvent, "achievements"),
        W::Wait(&DistanceController::RegisterDistanceEvent, "achievements"),
        W::Wait(&SquadController::FillDebugCanvas, "the rival debug view"),

        // ---- levels → rivals, offers, skills ------------------------------------------------------------
        W::Bind(&LevelManager::RivalManagerSpawnRival,
                [](LevelManager& levels, GroupSerializable& level, Vector3 position, int order) {
                    RivalManager* rivals = Partner<RivalManager>(levels);
                    if (!rivals) {
                        Log::Error(
                            "LevelManager: there is no rival manager; the level has no rival and its race "
                            "cannot end");
                        return;
                    }
                    rivals->SpawnRival(level, position, order);
                }),
        W::Bind(&LevelTableManager::RivalManagerOnSegmentUpgrade,
                [](LevelTableManager& table, int segment) {
                    if (RivalManager* rivals = Partner<RivalManager>(table))
                        rivals->OnSegmentUpgrade(segment);
                }),
        W::Wait(&LevelTableManager::SegmentCompleteOnCompleted, "offers"),
        W::Wait(&Road::GetSkillOfferDistance, "skill offers"),

        // ---- rivals → the rival debug view ---------------------------------------------------------------
        W::Wait(&SquadRivalController::FillRivalDebugCanvas, "the rival debug view"),

        // ---- ui → economy, workers, levels (the success screen, the tutorial, the discount prices)
        // ----------
        W::Bind(&SuccessCanvasController::HideUpgradePanel,
                [](SuccessCanvasController& screen) {
                    if (auto* panel = screen.GetScene().TryGet<IncrementalCanvasController>()) panel->Hide();
                }),
        W::Bind(&SuccessCanvasController::GetTotalPassedRival,
                [](SuccessCanvasController& screen) {
                    const LevelManager* levels = Partner<LevelManager>(screen);
                    return levels ? levels->GetTotalPassedRival() : 0;
                }),
        W::Bind(&SuccessCanvasController::SetTotalPassedRival,
                [](SuccessCanvasController& screen, int total) {
                    if (LevelManager* levels = Partner<LevelManager>(screen))
                        levels->SetTotalPassedRival(total);
                }),
        W::Bind(&SuccessCanvasController::ReloadWallet,
                [](SuccessCanvasController& screen) {
                    if (CurrencyManager* wallet = Partner<CurrencyManager>(screen)) wallet->ReloadPref();
                }),
        W::Bind(&SuccessCanvasController::AddMoney,
                [](SuccessCanvasController& screen, double amount, std::string_view source) {
                    if (CurrencyManager* wallet = Partner<CurrencyManager>(screen))
                        wallet->AddMoney(amount, source, 0);
                }),
        W::Bind(&TutorialUiController::SubscribeUpgrade,
                [](TutorialUiController&, std::function<void(DataType)> handler) {
                    const Connection connection = IncrementalManager::OnUpgrade.Add(std::move(handler));
                    return TutorialUiController::Unsubscribe(
                        [connection] { IncrementalManager::OnUpgrade.Remove(connection); });
                }),
        W::Bind(&TutorialUiController::StopSquadAnimations,
                [](TutorialUiController& tutorial) {
                    if (PlayerContainer* roster = PlayerRosterOf(tutorial)) roster->StopAnimations();
                }),
        W::Bind(&TutorialUiController::StartSquadAnimations,
                [](TutorialUiController& tutorial) {
                    if (PlayerContainer* roster = PlayerRosterOf(tutorial)) roster->StartAnimations();
                }),
        W::Bind(&TutorialUiController::SetUpButton,
                [](TutorialUiController&, GameObject& button, DataType type) {
                    if (IncrementalButtonSetter* setter = button.GetComponent<IncrementalButtonSetter>()) {
                        setter->SetDataType(type);
                        setter->Refresh();
                    }
                }),
        W::Bind(
            &DiscountComponent::ConvertToKMB_Format,
            [](DiscountComponent&, double amount) { return NumberConverter::ConvertToKMB_Format(amount); }),
    };
}

}  // namespace

const Wiring& GameWiring() {
    static const Wiring table(Rows());
    return table;
}

void AssembleGame(Scene& scene) {
    GameWiring().Install(scene);
}

void DisassembleGame(Scene& scene) {
    GameWiring().Uninstall(scene);
}

}  // namespace heave
