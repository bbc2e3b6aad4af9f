/*
 * Connects subsystems that do not include each other, by filling hooks on one component with small
 * functions that call another. Rows builds the table, GameWiring keeps a single copy of it, and
 * AssembleGame and DisassembleGame apply it to a scene and take it off again. The row functions
 * capture no scene or component: they receive the consumer and find the partner when the hook is
 * called, so one table can serve several scenes. Subscription rows also return a function that
 * ends the subscription, which the consumer has to keep and run.
 */
#include "app/GameWiring.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "achievements/AchievementEventSO.h"
#include "achievements/AchievementManager.h"
#include "ads/AdManager.h"
#include "ads/AdUtility.h"
#include "core/GameEventHandler.h"
#include "core/GameManager.h"
#include "debug/IdleTester.h"
#include "debug/VornProbeConsole.h"
#include "economy/CurrencyManager.h"
#include "economy/HoveringTextCanvasController.h"
#include "economy/IncrementalButtonSetter.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/IncrementalManager.h"
#include "economy/NumberConverter.h"
#include "leaderboard/LeaderboardScroller.h"
#include "levels/LevelManager.h"
#include "levels/LevelTableManager.h"
#include "levels/ReturningUserManager.h"
#include "levels/Road.h"
#include "levels/RoadManager.h"
#include "minigames/DovoroRididMiniGameManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/store/PlayerPrefs.h"
#include "race/DistanceController.h"
#include "race/SquadController.h"
#include "race/SquadUserController.h"
#include "rivals/RivalDebugCanvasController.h"
#include "rivals/RivalManager.h"
#include "rivals/SquadRivalController.h"
#include "skills/SkillManager.h"
#include "skills/TimeManager.h"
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
    // The result can be null, so callers still test it. Rows use this where a missing partner
    // deserves a log line, and TryGet where the scene may well do without it.
    return consumer.GetScene().Get<T>();
}

// Null when there is no character manager or it has no current roster. The roster is looked up on
// each call and not kept, so a row acts on whichever one is current at that time.
PlayerContainer* PlayerRosterOf(const Component& consumer) {
    const CharacterManager* characters = consumer.GetScene().TryGet<CharacterManager>();
    return characters ? characters->CurrentRoster() : nullptr;
}

// The ad utility's lifetime flag; the stored one when the scene has no ad utility.
bool LifeTimeFirstInterShowed(const Component& consumer) {
    const AdUtility* ads = consumer.GetScene().TryGet<AdUtility>();
    // Just the stored value 1 counts as shown; a missing key reads as 0 and therefore as not
    // shown.
    return ads ? ads->IsLifeTimeFirstInterShowed()
               : PlayerPrefs::GetInt(AdUtility::INTERSTITIAL_PREF, 0) == 1;
}

// Asks for the SquadController type, enough for rows that need nothing specific to the user's
// squad. Null is a normal answer here.
SquadController* PlayerSquadOf(const Component& consumer) {
    const CharacterManager* characters = consumer.GetScene().TryGet<CharacterManager>();
    return characters ? characters->CurrentCharacterAs<SquadController>() : nullptr;
}

// The consumer's scene's achievement channel of `type` (through the scene's type index: a feed comes every
// frame).
AchievementEventSO* ChannelOf(const Component& consumer, AchievementType type) {
    return AchievementEventSO::Find(consumer.GetScene(), type);
}

// A missing channel is passed over in silence, because feeds can come every frame and would flood
// the log. RegisterChannel is the place that reports it.
void FeedChannel(const Component& consumer, AchievementType type, float value) {
    if (AchievementEventSO* channel = ChannelOf(consumer, type)) channel->InvokeAction(value);
}

// Warns and stops when the channel is missing, since Register takes a reference and needs a real
// channel. With a channel but no achievement manager, Partner logs the gap and nothing is
// registered.
void RegisterChannel(const Component& consumer, AchievementType type) {
    AchievementEventSO* channel = ChannelOf(consumer, type);
    if (!channel) {
        Log::Warning("Achievements: the scene has no {} channel; that achievement is not counted",
                     AchievementTypeName(type));
        return;
    }
    if (AchievementManager* achievements = Partner<AchievementManager>(consumer))
        achievements->Register(*channel);
}

// Sets the picture on the channel itself and does not feed it, so it causes no progress by itself.
// A missing channel is ignored, as in FeedChannel.
void SetChannelPicture(const Component& consumer, AchievementType type, const std::string& sprite) {
    if (AchievementEventSO* channel = ChannelOf(consumer, type)) channel->SetSprite(sprite);
}

// Every connection from a lower folder to a higher one. Read each row as "consumer.hook ← partner";
// the Wait rows are the connections whose partner is not built yet.
std::vector<Wiring::Row> Rows() {
    // In a Bind row the function's first parameter is the consumer and the rest are the hook's own
    // arguments. Adding an argument to a hook therefore means changing its row too.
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
        W::Bind(&GameManager::TimeManagerInitialize,
                [](GameManager& game) {
                    if (TimeManager* clock = Partner<TimeManager>(game)) clock->Initialize();
                }),
        W::Bind(&GameManager::IntroCanvasControllerShow,
                [](GameManager& game) {
                    // Two lookups can fail, the UI manager and the intro screen it holds; in
                    // either case nothing is shown and the game manager carries on.
                    if (UiManager* ui = Partner<UiManager>(game))
                        if (IntroCanvasController* intro = ui->GetUi<IntroCanvasController>()) intro->Show();
                }),
        W::Bind(&GameManager::SkillManagerInitialize,
                [](GameManager& game) {
                    // A scene without skills (a test's) simply has none.
                    if (SkillManager* skills = game.GetScene().TryGet<SkillManager>()) skills->Initialize();
                }),
        W::Wait(&GameManager::OfferManagerInitialize, "offers"),
        W::Bind(&GameManager::LevelManagerInitLevel,
                [](GameManager& game) {
                    if (LevelManager* levels = Partner<LevelManager>(game)) levels->InitLevel();
                }),
        W::Bind(&GameManager::AdManagerDisplayInterstitial,
                [](GameManager& game, bool isForced) {
                    // The force flag is passed on unchanged; whether an ad really appears is
                    // decided by the ad manager, and no result comes back.
                    if (AdManager* ads = Partner<AdManager>(game)) ads->DisplayInterstitial(isForced);
                }),
        W::Bind(&GameManager::SquadDebuggerChanged,
                [](GameManager& game, bool on) {
                    // Reaches the current character alone. A squad that becomes current later does
                    // not get the flag through this call.
                    if (SquadController* squad = PlayerSquadOf(game)) squad->ChangeDebugger(on);
                }),
        W::Bind(&GameManager::RivalDebuggerChanged,
                [](GameManager& game, bool on) {
                    if (RivalManager* rivals = Partner<RivalManager>(game)) rivals->ChangeDebugger(on);
                }),
        W::Bind(&GameManager::TimeManagerStopTimer,
                [](GameManager& game) {
                    // Stop and start are separate calls with no count kept here, so balancing them
                    // is up to the game manager.
                    if (TimeManager* clock = Partner<TimeManager>(game)) clock->StopTimer();
                }),
        W::Bind(&GameManager::TimeManagerStartTimer,
                [](GameManager& game) {
                    if (TimeManager* clock = Partner<TimeManager>(game)) clock->StartTimer();
                }),

        // ---- core → ads and offers ----------------------------------------------------------------------
        W::Bind(&GameEventHandler::AdEvents,
                [](GameEventHandler& handler) {
                    // Asked again when the handler goes: a manager already gone has taken its hub along.
                    AdManager* ads = handler.GetScene().TryGet<AdManager>();
                    // Without an ad manager the handler gets an empty source and so has no hub to
                    // attach to.
                    if (!ads) return AdEventSource{};
                    // The result is dereferenced without a check, so EnsureEvents has to return a
                    // hub. The rewarded-ad row further down uses Events() instead and does test
                    // for null.
                    VornAdEvents& hub = *ads->EnsureEvents();
                    // These are addresses of events inside the hub, not copies. They are good for
                    // as long as the hub exists, which is why the source is asked for again rather
                    // than stored for the handler's whole life.
                    return AdEventSource{&hub.OnBannerAvailabilityChanged, &hub.OnInterAdShowed,
                                         &hub.OnRewardedAdAvailabilityChanged};
                }),
        W::Wait(&GameEventHandler::ShowSideOffers, "offers"),
        W::Bind(&GameEventHandler::IsFirstInterstitialShown,
                [](GameEventHandler& handler) { return LifeTimeFirstInterShowed(handler); }),
        W::Wait(&GameEventHandler::ScheduleTimeOffers, "offers"),
        W::Bind(&GameEventHandler::SetFirstInterstitialShown,
                [](GameEventHandler& handler) {
                    // Writing needs the ad utility, whereas the matching read falls back to the
                    // preference store. In a scene without the utility the flag can be read but
                    // this call leaves it unchanged.
                    if (AdUtility* ads = Partner<AdUtility>(handler)) ads->SetLifeTimeInterState();
                }),

        // ---- economy → workers --------------------------------------------------------------------------
        W::Bind(&CurrencyManager::ActiveWorkerIncomes,
                [](CurrencyManager&) { return PlayerContainer::UserActiveIncomes(); }),
        W::Bind(&IncrementalButtonSetter::IsMergeExist,
                [](IncrementalButtonSetter& button) {
                    // No roster means no merge, so the button gets a plain false instead of an
                    // error.
                    const PlayerContainer* roster = PlayerRosterOf(button);
                    return roster && roster->IsMergeExist();
                }),
        W::Bind(&IncrementalButtonSetter::PlayerSpawnEnable,
                [](IncrementalButtonSetter& button) {
                    // Likewise false without a roster, which keeps the button from treating a
                    // scene with no squad as one with room for a worker.
                    const PlayerContainer* roster = PlayerRosterOf(button);
                    return roster && roster->PlayerSpawnEnable();
                }),
        W::Bind(&IncrementalButtonSetter::SpawnCharacter,
                [](IncrementalButtonSetter& button) {
                    // Does not ask PlayerSpawnEnable itself and reports nothing back, so the
                    // button cannot learn from this call whether a worker appeared.
                    if (PlayerContainer* roster = PlayerRosterOf(button)) roster->SpawnCharacter();
                }),
        W::Bind(&IncrementalCanvasController::SubscribeCharacterSpawn,
                [](IncrementalCanvasController&, std::function<void()> handler) {
                    // OnCharacterSpawn is a static event shared by all scenes, so the panel also
                    // hears spawns elsewhere. The wrapper drops the squad argument, which the
                    // panel's handler does not take.
                    const Connection connection =
                        CharacterManager::OnCharacterSpawn.Add([handler](IUserSquad*) { handler(); });
                    // Because the event is static it outlives the panel. If this function is not
                    // run when the panel goes, the event keeps a handler that may refer to a
                    // destroyed object.
                    return IncrementalCanvasController::Unsubscribe(
                        [connection] { CharacterManager::OnCharacterSpawn.Remove(connection); });
                }),
        W::Bind(&IncrementalCanvasController::SubscribePlayerSpawn,
                [](IncrementalCanvasController& panel, std::function<void()> handler) {
                    // This event belongs to one roster, the one current now. If another takes its
                    // place the panel must subscribe again; the first subscription does not
                    // follow.
                    PlayerContainer* roster = PlayerRosterOf(panel);
                    // Nothing was subscribed, so the panel gets back an empty Unsubscribe.
                    if (!roster) return IncrementalCanvasController::Unsubscribe();
                    // The roster may be destroyed before the panel unsubscribes. The Ref can tell
                    // that, where a raw pointer would dangle.
                    const Ref<PlayerContainer> target(roster);
                    const Connection connection = roster->OnPlayerSpawn.Add(std::move(handler));
                    return IncrementalCanvasController::Unsubscribe([target, connection] {
                        // A null here means the roster has gone and its event with it, so there is
                        // nothing left to remove.
                        if (PlayerContainer* still = target.Get()) still->OnPlayerSpawn.Remove(connection);
                    });
                }),
        W::Bind(&IncrementalButtonSetter::DisplayRewarded,
                [](IncrementalButtonSetter& button, std::string_view rewardType,
                   IncrementalButtonSetter::RewardedCallbacks callbacks) {
                    AdUtility* ads = Partner<AdUtility>(button);
                    // The button passes the reward as text so that it need not know the ads' enum.
                    // Text that does not parse gives an empty optional, handled below as a
                    // failure.
                    const std::optional<RewardType> type = ParseRewardType(rewardType);
                    // Both failures end in OnFailed, so the button is not left waiting, and
                    // neither OnStart nor OnSuccess runs. Just the bad name is logged here,
                    // because Partner has already logged a missing utility.
                    if (!ads || !type) {
                        if (!type) Log::Error("Upgrade button: '{}' is no RewardType; not ready", rewardType);
                        // The callback may be empty, and calling an empty function would throw.
                        if (callbacks.OnFailed) callbacks.OnFailed();
                        return;
                    }
                    // The callbacks are moved out, so they must not be used after this point. The
                    // failure path above has already returned, so OnFailed is handed over intact.
                    ads->DisplayRewarded(*type, std::move(callbacks.OnStart), std::move(callbacks.OnFailed),
                                         std::move(callbacks.OnSuccess));
                }),
        W::Bind(&IncrementalButtonSetter::IsLifeTimeFirstInterShowed,
                [](IncrementalButtonSetter& button) { return LifeTimeFirstInterShowed(button); }),
        W::Bind(&IncrementalButtonSetter::IsRewardedAvailable,
                [](IncrementalButtonSetter& button) {
                    // Three things must hold: a manager, an existing hub, and an ad ready in it. A
                    // hub that does not exist yet counts as no ad available.
                    const AdManager* ads = button.GetScene().TryGet<AdManager>();
                    return ads && ads->Events() && ads->Events()->IsRewardedAvailable();
                }),
        W::Bind(&HoveringTextCanvasController::IsIdleTesterRunning,
                [](HoveringTextCanvasController& notice) {
                    // A scene without a tester counts as one where it is not running, so notices
                    // behave as in normal play.
                    const IdleTester* tester = notice.GetScene().TryGet<IdleTester>();
                    return tester && tester->IsRunning();
                }),

        // ---- workers → levels, offers ---------------------------------------------------------------------
        W::Bind(&CharacterManager::GetTotalRivalCount,
                [](CharacterManager& characters) {
                    // Without a level manager the count comes from its class constant, so
                    // character code still gets a usable number.
                    const LevelManager* levels = characters.GetScene().TryGet<LevelManager>();
                    return levels ? levels->GetTotalRivalCount() : LevelManager::TOTAL_RIVAL_COUNT;
                }),
        W::Bind(&PlayerController::UpdateKessaSolvers,
                [](PlayerController& worker) {
                    // Looked up quietly, so workers can live in a scene that has no levels.
                    if (LevelManager* levels = worker.GetScene().TryGet<LevelManager>())
                        levels->UpdateKessaSolvers();
                }),
        W::Wait(&UserMergeController::ShowCharacterOffer, "offers"),

        // ---- race → levels, rivals, the leaderboard, achievements ---------------------------------------
        W::Bind(&SquadUserController::LevelManagerGetLevel,
                [](SquadUserController& squad) {
                    // A missing level manager is logged and the squad gets a default-built level,
                    // not a null. The squad cannot tell the two apart by a pointer test.
                    LevelManager* levels = Partner<LevelManager>(squad);
                    return levels ? levels->GetLevel() : GroupSerializable{};
                }),
        W::Bind(&SquadUserController::LevelManagerGetLevelAt,
                [](SquadUserController& squad, int carSegment) {
                    // Same fallback for the overload that takes a car segment; the segment is
                    // passed on without a range check here.
                    LevelManager* levels = Partner<LevelManager>(squad);
                    return levels ? levels->GetLevel(carSegment) : GroupSerializable{};
                }),
        W::Bind(&SquadUserController::LevelManagerInitNextRival,
                [](SquadUserController& squad) {
                    if (LevelManager* levels = Partner<LevelManager>(squad)) levels->InitNextRival();
                }),
        W::Bind(&SquadUserController::LevelTableOnSquadChanged,
                [](SquadUserController& squad, const std::vector<PlayerController*>& workers) {
                    // Hands over the worker list by reference with no copy made here, and stays
                    // quiet without a table so that a squad can be tested alone.
                    if (LevelTableManager* table = squad.GetScene().TryGet<LevelTableManager>())
                        table->OnSquadChanged(workers);
                }),
        W::Bind(&SquadUserController::RivalManagerCurrentRival,
                [](SquadUserController& squad) -> Component* {
                    // The squad sees the rival as a plain Component, which spares it the rivals'
                    // types. The cast gives null for a null rival and also for an object that is
                    // not a Component, so null covers both cases and a missing manager.
                    RivalManager* rivals = squad.GetScene().TryGet<RivalManager>();
                    return rivals ? dynamic_cast<Component*>(rivals->CurrentRival()) : nullptr;
                }),
        W::Bind(&SquadUserController::RivalManagerRivalRaceActions,
                [](SquadUserController& squad, bool isBehind) {
                    // The behind flag is passed on as the squad computed it; without a rival
                    // manager the call has no effect.
                    if (RivalManager* rivals = squad.GetScene().TryGet<RivalManager>())
                        rivals->RivalRaceActions(isBehind);
                }),
        W::Bind(&SquadUserController::RoadManagerOnEnemyPassed,
                [](SquadUserController& squad) {
                    if (RoadManager* road = squad.GetScene().TryGet<RoadManager>()) road->OnEnemyPassed();
                }),
        W::Bind(&SquadUserController::LeaderboardPlayerRankUp,
                [](SquadUserController& squad, int rank) {
                    // The rank goes through unchanged, and a scene without a leaderboard simply
                    // shows no climb.
                    if (LeaderboardScroller* board = squad.GetScene().TryGet<LeaderboardScroller>())
                        board->PlayerRankUp(rank);
                }),
        W::Bind(&SquadUserController::ReturningUserIsFirstTimeAndIsReturningUser,
                [](SquadUserController& squad, int workerCount) {
                    // Without the manager the answer is false, so the squad takes the path of an
                    // ordinary user.
                    const ReturningUserManager* users = squad.GetScene().TryGet<ReturningUserManager>();
                    return users && users->IsFirstTimeAndIsReturningUser(workerCount);
                }),
        W::Bind(&SquadUserController::ReturningUserFindCorrectCarSegment,
                [](SquadUserController& squad,
                   const std::vector<int>& levels) -> std::optional<std::vector<int>> {
                    // An empty optional means that there is no correction to apply. It differs
                    // from an optional holding an empty list, so the squad should test has_value
                    // and not the size.
                    const ReturningUserManager* users = squad.GetScene().TryGet<ReturningUserManager>();
                    return users ? users->FindCorrectCarSegment(levels) : std::nullopt;
                }),
        W::Bind(&SquadUserController::EnemyPassedChannelInvokeAction,
                [](SquadUserController& squad, float value) {
                    // The enemy-passed, vehicle and worker hooks differ just in their channel
                    // type. A wrong type in one of these rows would still compile and count
                    // progress for another achievement.
                    FeedChannel(squad, AchievementType::EnemyPassed, value);
                }),
        W::Bind(&SquadUserController::EnemyPassedChannelRegister,
                [](SquadUserController& squad) { RegisterChannel(squad, AchievementType::EnemyPassed); }),
        W::Bind(&SquadUserController::NewVehicleChannelSetPicture,
                [](SquadUserController& squad, const std::string& sprite) {
                    // Picture and value are two separate hooks, and the table does not order them.
                    // If a notification is to carry the new picture, the squad has to set it
                    // before feeding the value.
                    SetChannelPicture(squad, AchievementType::NewCar, sprite);
                }),
        W::Bind(&SquadUserController::NewVehicleChannelInvokeAction,
                [](SquadUserController& squad, float value) {
                    FeedChannel(squad, AchievementType::NewCar, value);
                }),
        W::Bind(&SquadUserController::NewVehicleChannelRegister,
                [](SquadUserController& squad) { RegisterChannel(squad, AchievementType::NewCar); }),
        W::Bind(&SquadUserController::NewWorkerChannelSetPicture,
                [](SquadUserController& squad, const std::string& sprite) {
                    // The same pair for workers, on the NewWorker channel, so setting this picture
                    // leaves the vehicle's alone.
                    SetChannelPicture(squad, AchievementType::NewWorker, sprite);
                }),
        W::Bind(&SquadUserController::NewWorkerChannelInvokeAction,
                [](SquadUserController& squad, float value) {
                    FeedChannel(squad, AchievementType::NewWorker, value);
                }),
        W::Bind(&SquadUserController::NewWorkerChannelRegister,
                [](SquadUserController& squad) { RegisterChannel(squad, AchievementType::NewWorker); }),
        W::Bind(&DistanceController::DistanceEvent,
                [](DistanceController& distance, float total) {
                    // Passes the running total, not the step since the last frame. The mini-game
                    // row below subscribes to this same channel, so this feed drives mini-games as
                    // well as the distance achievement.
                    FeedChannel(distance, AchievementType::Distance, total);
                }),
        W::Bind(&DistanceController::RegisterDistanceEvent,
                [](DistanceController& distance) { RegisterChannel(distance, AchievementType::Distance); }),
        W::Bind(&SquadController::FillDebugCanvas,
                [](SquadController& squad, const SquadDebugValues& values) {
                    // The debug canvas is optional, and so is the panel on it. Either one missing
                    // ends the call before a value is written.
                    GameObject* canvas = squad.DebugCanvasObject();
                    auto* panel = canvas ? canvas->GetComponent<RivalDebugCanvasController>() : nullptr;
                    if (!panel) return;
                    panel->SetSquadIncrementalPower(values.IncrementalPower);
                    panel->SetSquad(values.BaseSquadPower);
                    panel->SetSpeed(values.BaseSpeed);
                }),

        // ---- levels → rivals, offers, skills ------------------------------------------------------------
        W::Bind(&LevelManager::RivalManagerSpawnRival,
                [](LevelManager& levels, GroupSerializable& level, Vector3 position, int order) {
                    RivalManager* rivals = Partner<RivalManager>(levels);
                    // Adds its own error to Partner's line because the result is serious: without
                    // a rival the level starts but its race has no end.
                    if (!rivals) {
                        Log::Error(
                            "LevelManager: there is no rival manager; the level has no rival and its race "
                            "cannot end");
                        return;
                    }
                    // The level comes in as a mutable reference, so the object handed on is the
                    // level manager's own and not a copy made here.
                    rivals->SpawnRival(level, position, order);
                }),
        W::Bind(&LevelTableManager::RivalManagerOnSegmentUpgrade,
                [](LevelTableManager& table, int segment) {
                    // Passes on the segment number itself, so table and rivals must count segments
                    // in the same way.
                    if (RivalManager* rivals = Partner<RivalManager>(table))
                        rivals->OnSegmentUpgrade(segment);
                }),
        W::Wait(&LevelTableManager::SegmentCompleteOnCompleted, "offers"),
        // The idle tester's automatic acceptance of the new-league reward waits for the offers' window.
        W::Wait(&IdleTester::NewLeagueOfferClaim, "offers: the new-league window"),
        W::Bind(&Road::GetSkillOfferDistance,
                [](Road& road) {
                    // Both a missing skill manager and a disabled one give 0, so the road must
                    // read 0 as no skill offer and not as an offer at the start.
                    SkillManager* skills = road.GetScene().TryGet<SkillManager>();
                    return skills && skills->IsEnabled() ? skills->GetSkillOfferDistance() : 0;
                }),

        // ---- ads → the debug console ----------------------------------------------------------------------
        W::Bind(&AdUtility::IsDebugConsoleEnabled,
                [](AdUtility& ads) {
                    // False without a console, so the ads then behave as they do with the console
                    // switched off.
                    const VornProbeConsole* console = ads.GetScene().TryGet<VornProbeConsole>();
                    return console && console->IsProbeConsoleEnabled();
                }),
        // ---- mini-games → achievements --------------------------------------------------------------------
        W::Bind(&DovoroRididMiniGameManager::SubscribeDistanceEvent,
                [](DovoroRididMiniGameManager& miniGames, std::function<void(float)> handler) {
                    // Resolved once, at subscription. If no channel exists at that moment, one
                    // added later is not picked up unless the mini-games subscribe again.
                    AchievementEventSO* channel = ChannelOf(miniGames, AchievementType::Distance);
                    if (!channel) {
                        Log::Warning("MiniGame: the scene has no distance channel; no mini-game will start");
                        return DovoroRididMiniGameManager::Unsubscribe();
                    }
                    // Kept as a Ref for the same reason as the roster above: the channel can be
                    // destroyed before the mini-games unsubscribe.
                    const Ref<AchievementEventSO> target(channel);
                    // Progress is what the feed has just stored: no second read of the store.
                    const Connection connection = channel->EventAction.Add(
                        [handler](AchievementProgressData& progress) { handler(progress.Progress); });
                    return DovoroRididMiniGameManager::Unsubscribe([target, connection] {
                        // Removes the connection just while the channel still exists; otherwise
                        // the event has gone along with it.
                        if (AchievementEventSO* still = target.Get()) still->EventAction.Remove(connection);
                    });
                }),
        // ---- ui → economy, workers, levels (the success screen, the tutorial, the discount prices)
        // ----------
        W::Bind(&SuccessCanvasController::HideUpgradePanel,
                [](SuccessCanvasController& screen) {
                    // A success screen can be shown where there is no upgrade panel, so this
                    // lookup is quiet.
                    if (auto* panel = screen.GetScene().TryGet<IncrementalCanvasController>()) panel->Hide();
                }),
        W::Bind(&SuccessCanvasController::GetTotalPassedRival,
                [](SuccessCanvasController& screen) {
                    // Without a level manager the total reads as 0, and the matching write below
                    // is dropped, so a count kept by the success screen would not survive there.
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
                    // The source label is passed through and the third argument is fixed at 0.
                    // Without a wallet the amount is lost, and Partner's log line is the sole
                    // trace of it.
                    if (CurrencyManager* wallet = Partner<CurrencyManager>(screen))
                        wallet->AddMoney(amount, source, 0);
                }),
        W::Bind(&TutorialUiController::SubscribeUpgrade,
                [](TutorialUiController&, std::function<void(DataType)> handler) {
                    // OnUpgrade is static, like OnCharacterSpawn: upgrades made in another scene
                    // reach this handler too, and the returned function must be run before the
                    // tutorial is destroyed.
                    const Connection connection = IncrementalManager::OnUpgrade.Add(std::move(handler));
                    return TutorialUiController::Unsubscribe(
                        [connection] { IncrementalManager::OnUpgrade.Remove(connection); });
                }),
        W::Bind(&TutorialUiController::StopSquadAnimations,
                [](TutorialUiController& tutorial) {
                    // Stopping and starting each look the roster up afresh. If it is replaced
                    // between the two calls, the start reaches the new roster and not the one that
                    // was stopped.
                    if (PlayerContainer* roster = PlayerRosterOf(tutorial)) roster->StopAnimations();
                }),
        W::Bind(&TutorialUiController::StartSquadAnimations,
                [](TutorialUiController& tutorial) {
                    if (PlayerContainer* roster = PlayerRosterOf(tutorial)) roster->StartAnimations();
                }),
        W::Bind(&TutorialUiController::SetUpButton,
                [](TutorialUiController&, GameObject& button, DataType type) {
                    // A button object without a setter is left as it is, with no log line.
                    if (IncrementalButtonSetter* setter = button.GetComponent<IncrementalButtonSetter>()) {
                        // The type must be set before Refresh, or the button would be redrawn for
                        // the upgrade it stood for before.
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
    // Built on the first call and then reused, so installing and uninstalling work from the same
    // rows. Initialisation of a local static is thread-safe, and the returned reference stays
    // valid until the program shuts down.
    static const Wiring table(Rows());
    return table;
}

// Run this before the game manager starts its subsystems, because its start-up steps are
// themselves hooks filled by this table.
void AssembleGame(Scene& scene) {
    GameWiring().Install(scene);
}

// Takes the same table off the same scene, so it should be called while the scene and its
// components still exist. Some hooks, such as AdEvents, are asked again during clean-up.
void DisassembleGame(Scene& scene) {
    GameWiring().Uninstall(scene);
}

}  // namespace heave
