/*
 * Turns a live scene into JSON. BuildGameState gathers progress, squad, race, offers and
 * presentation into one object, and BuildUiState describes the screens and buttons in more detail.
 * Both look components up by type at the moment of the call and keep nothing between calls. Some
 * members are worked out by the helpers in the unnamed namespace, while many subsystems hand over
 * their own GetStateJson. A missing component does not stop the snapshot: its member becomes null,
 * false, 0 or an empty array or object, so the game state has the same top-level keys for a sparse
 * scene as for a full one.
 */
#include "app/GameState.h"

#include <cmath>
#include <cstdint>

#include "achievements/AchievementEventSO.h"
#include "achievements/NotificationCanvasController.h"
#include "ads/AdManager.h"
#include "camera/CameraManager.h"
#include "camera/ParticlePoolManager.h"
#include "core/DeviceQualityManager.h"
#include "core/GameManager.h"
#include "debug/IdleTester.h"
#include "debug/VornProbeConsole.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/IncrementalManager.h"
#include "economy/TopBarCanvasController.h"
#include "input/TapManager.h"
#include "leaderboard/LeaderboardScroller.h"
#include "levels/LevelManager.h"
#include "levels/LevelTableManager.h"
#include "minigames/DovoroRididMiniGameManager.h"
#include "offers/OfferManager.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Haptics.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiSystem.h"
#include "race/DistanceController.h"
#include "race/SquadMovement.h"
#include "race/SquadUserController.h"
#include "race/SquadUserRaceController.h"
#include "rivals/RivalManager.h"
#include "skills/AwayEarnings.h"
#include "skills/SkillManager.h"
#include "skills/TimeManager.h"
#include "ui/CanvasController.h"
#include "ui/FailCanvasController.h"
#include "ui/HapticManager.h"
#include "ui/HoldAndDragTutorial.h"
#include "ui/IntroCanvasController.h"
#include "ui/IntroSwipeToPlayCanvasController.h"
#include "ui/SettingsUIController.h"
#include "ui/SuccessCanvasController.h"
#include "ui/TutorialUiController.h"
#include "ui/UiManager.h"
#include "workers/CharacterAnimation.h"
#include "workers/CharacterManager.h"
#include "workers/MergeController.h"
#include "workers/PlayerContainer.h"
#include "workers/Ragdoll.h"

namespace heave {
namespace {

// The names are part of the JSON output, so renaming one changes what readers compare. The switch
// has no default case: an enumerator added without a line here falls through to the last return
// and reads as CalmMode.
const char* TapStateName(TapStates state) {
    switch (state) {
        case TapStates::CalmMode:
            return "CalmMode";
        case TapStates::Progress:
            return "Progress";
        case TapStates::RushMode:
            return "RushMode";
    }
    return "CalmMode";
}

// Returning nullptr yields JSON null, which tells a scene without a tap manager apart from one
// whose tap progress is 0.
nlohmann::json TapState(const Scene& scene) {
    const TapManager* tap = scene.FindObjectOfType<TapManager>();
    if (!tap) return nullptr;
    return {{"progress", tap->GetProgress()},
            {"state", TapStateName(tap->GetState())},
            {"autoTap", tap->IsAutoTap()}};
}

nlohmann::json Upgrades(const Scene& scene) {
    const IncrementalManager* upgrades = scene.FindObjectOfType<IncrementalManager>();
    if (!upgrades) return nullptr;
    nlohmann::json out = nlohmann::json::object();
    // The list decides which upgrades are reported. A DataType left out of it is simply absent
    // from the result, so a new upgrade has to be added here as well.
    for (DataType type : {DataType::Income, DataType::NewWorker, DataType::Power, DataType::Merge}) {
        const auto state = upgrades->GetUpgradeState(type);
        // Values are floats: six significant decimals are what the game can tell apart.
        out[std::string(DataTypeName(type))] = {
            {"level", state.Level}, {"price", state.Price}, {"value", std::round(state.Value * 1e6) / 1e6}};
    }
    return out;
}

// The squad's foreman: whether its ragdoll has let go, and where its body is.
nlohmann::json Figure(const SquadUserController* player) {
    // Each step may be missing, so the chain passes null along: without a player, a movement or a
    // figure the result is null.
    const SquadMovement* movement = player ? player->GetSquadMovement() : nullptr;
    const CharacterAnimation* figure = movement ? movement->GetCharacterAnimation() : nullptr;
    if (!figure) return nullptr;
    const Ragdoll* ragdoll = figure->GetRagdoll();
    // A missing ragdoll is treated like one without bodies, so the position below needs a single
    // emptiness test.
    const std::vector<Rigidbody*> bodies = ragdoll ? ragdoll->Bodies() : std::vector<Rigidbody*>{};
    // The first body in the ragdoll's list stands for the whole figure, by its centre of mass.
    // With no bodies the figure's own transform is used, which is a different reference point, so
    // heights from the two cases need not match.
    const Vector3 body =
        bodies.empty() ? figure->GetTransform().Position() : bodies.front()->WorldCenterOfMass();
    // Keeps four decimals, so 1.23456 becomes 1.2346. The float is widened to double before
    // scaling, because rounding in float would bring back noise in the last digits.
    const auto round = [](float v) { return std::round(static_cast<double>(v) * 1e4) / 1e4; };
    return {{"ragdoll", ragdoll && ragdoll->IsRagdoll()}, {"y", round(body.y)}, {"z", round(body.z)}};
}

// Per type: the stored progress, the threshold it waits for (null when none is left or it is switched
// off) and the stored index of that threshold (the number reached; −1: switched off).
nlohmann::json Achievements(const Scene& scene) {
    // Starts as an empty object, so a scene without channels gives {} and not null. Entries are
    // keyed by type name: if two channels share a type, the one visited later replaces the
    // earlier.
    nlohmann::json out = nlohmann::json::object();
    scene.ForEachOfType<AchievementEventSO>([&](const AchievementEventSO& channel) {
        const AchievementProgressData& data = channel.ProgressData();
        // The null pointer is the sign that no threshold is waiting, so it must be tested before
        // it is read.
        const float* next = data.NextThreshold();
        out[std::string(AchievementTypeName(channel.GetAchievementType()))] = {
            {"progress", data.GetPref()},
            {"next", next ? nlohmann::json(*next) : nlohmann::json(nullptr)},
            {"reached", data.GetOrder()}};
    });
    return out;
}

// A missing panel gives null for the whole member. A panel with nothing to show still gives the
// object, with null text and picture and an empty queue.
nlohmann::json Notifications(const Scene& scene) {
    const NotificationCanvasController* panel = scene.FindObjectOfType<NotificationCanvasController>();
    if (!panel) return nullptr;
    const NotificationUIItem* showing = panel->Showing();
    nlohmann::json queued = nlohmann::json::array();
    // Copies the texts in the panel's own queue order; the pictures of waiting items are left out.
    for (const NotificationUIItem& item : panel->Queue()) queued.push_back(item.Text);
    return {{"showing", showing ? nlohmann::json(showing->Text) : nlohmann::json(nullptr)},
            {"picture", showing ? nlohmann::json(showing->Sprite) : nlohmann::json(nullptr)},
            {"queued", std::move(queued)}};
}

// Accepts a null screen and a screen without a canvas and answers false for both, so callers can
// pass a lookup result straight in.
bool CanvasUp(const CanvasController* screen) {
    const heave::Canvas* canvas = screen ? screen->Canvas() : nullptr;
    return canvas && canvas->Enabled();
}

// The game-state screen on top: the one of highest sort order whose canvas is on.
nlohmann::json TopScreen(const Scene& scene) {
    const CanvasController* top = nullptr;
    const auto consider = [&](const CanvasController* screen) {
        // This check must come first: it proves that both the screen and its canvas exist, which
        // the sort-order comparison relies on.
        if (!CanvasUp(screen)) return;
        // With >= a tie goes to the screen considered later. If the intro and the success screen
        // are both up at order 5, the success screen wins, so the order of the four calls below
        // matters.
        if (!top || screen->Canvas()->SortOrder() >= top->Canvas()->SortOrder()) top = screen;
    };
    consider(scene.FindObjectOfType<IntroCanvasController>());
    consider(scene.FindObjectOfType<IntroSwipeToPlayCanvasController>());
    consider(scene.FindObjectOfType<FailCanvasController>());
    consider(scene.FindObjectOfType<SuccessCanvasController>());
    return top ? nlohmann::json(top->ScreenName()) : nlohmann::json(nullptr);
}

nlohmann::json TutorialState(const Scene& scene) {
    const TutorialUiController* tutorial = scene.FindObjectOfType<TutorialUiController>();
    // A tutorial step on show takes precedence over the hand. The hand is looked at when the
    // controller is missing or its text is empty, so the two are not reported together.
    if (tutorial && !tutorial->Showing().empty()) return tutorial->Showing();
    const HoldAndDragTutorial* hand = scene.FindObjectOfType<HoldAndDragTutorial>();
    if (hand && hand->IsEnable) return "hand";
    return nullptr;
}

// Mixes stored preferences, device state and component state on purpose. The static calls answer
// even when the scene has neither a settings screen nor a haptic manager; the members that depend
// on those two then read false. Stored "haptic" and live "hapticsOn" come from different sources
// and can differ.
nlohmann::json SettingsState(const Scene& scene) {
    const HapticManager* haptics = scene.FindObjectOfType<HapticManager>();
    const SettingsUIController* screen = scene.FindObjectOfType<SettingsUIController>();
    return {
        {"sound", SettingsUIController::GetPref(SettingsType::Sound)},
        {"music", SettingsUIController::GetPref(SettingsType::Music)},
        {"haptic", SettingsUIController::GetPref(SettingsType::Haptic)},
        {"panelOpen", screen && screen->IsPanelOpen()},
        {"hapticDevice", Haptics::DeviceName()},
        {"hapticsOn", haptics && haptics->IsHapticEnabled()},
        {"pulses", Haptics::Requested()},
        {"audioDevice", Audio::DeviceName()},
        {"mute", Audio::MasterMute()},
        {"soundAudible", Audio::SoundAudible()},
        {"musicAudible", Audio::MusicAudible()},
        {"musicPlaying", Audio::MusicPlaying()},
        {"soundsHeard", Audio::EffectsHeard()},
    };
}

}  // namespace

nlohmann::json BuildGameState(Scene& scene) {
    const Clock& clock = scene.GetClock();
    // The level lives in the preference store only; read it the way the game manager does.
    const int levelIndex = PlayerPrefs::GetInt(VornGameManager::LevelSaveString, 0);
    // The index counts from 0 and the level from 1. A stored index of 2147483647 gives level
    // 2147483648, a sum that would overflow in int.
    nlohmann::json state = {
        {"frame", clock.FrameCount},
        // Microseconds are plenty, and spare readers the float noise of summed frame times.
        {"time", std::round(clock.Time * 1e6) / 1e6},
        {"levelIndex", levelIndex},
        // Widened first: a save may hold any int, the largest included.
        {"level", static_cast<std::int64_t>(levelIndex) + 1},
    };
    state["tap"] = TapState(scene);
    const CurrencyManager* wallet = scene.FindObjectOfType<CurrencyManager>();
    // Null means there is no wallet, while 0 is a real balance.
    state["money"] = wallet ? nlohmann::json(wallet->GetMoney()) : nlohmann::json(nullptr);
    state["upgrades"] = Upgrades(scene);
    // The squad.
    CharacterManager* characters = scene.FindObjectOfType<CharacterManager>();
    const PlayerContainer* roster = characters ? characters->CurrentRoster() : nullptr;
    // The fallback must be an empty object and not null, because value() throws on anything that
    // is not an object. With {} the four reads below simply return their defaults.
    const nlohmann::json squad = roster ? roster->GetStateJson() : nlohmann::json::object();
    state["workers"] = squad.value("workers", nlohmann::json::array());
    // The default also fixes the type read back: a present member that is not a boolean would
    // throw here and not turn into false.
    state["mergeAvailable"] = squad.value("mergeAvailable", false);
    state["mergeLevel"] = squad.value("mergeLevel", nlohmann::json(nullptr));
    state["keys"] = squad.value("keys", nlohmann::json::array());
    const MergeController* merge = roster ? roster->GetMergeController() : nullptr;
    state["merge"] = merge ? merge->GetStateJson() : nlohmann::json(nullptr);
    // The race.
    SquadUserController* player =
        characters ? characters->CurrentCharacterAs<SquadUserController>() : nullptr;
    state["squad"] = player ? player->GetStateJson() : nlohmann::json(nullptr);
    // Figure takes a null player, so no check is needed here.
    state["character"] = Figure(player);
    const DistanceController* distance = scene.FindObjectOfType<DistanceController>();
    state["distance"] = distance ? nlohmann::json(distance->GetPref()) : nlohmann::json(nullptr);
    const LevelTableManager* table = scene.FindObjectOfType<LevelTableManager>();
    state["segment"] = table ? nlohmann::json(table->GetCarSegmentLevel()) : nlohmann::json(nullptr);
    // value() returns a copy, so the result stays valid after the temporary state object is gone.
    // A table whose state has no countdown reads the same as no table: null.
    state["countdown"] =
        table ? table->GetStateJson().value("countdown", nlohmann::json(nullptr)) : nlohmann::json(nullptr);
    const RivalManager* rivals = scene.FindObjectOfType<RivalManager>();
    state["rival"] = rivals ? rivals->GetStateJson() : nlohmann::json(nullptr);
    state["previousRival"] = rivals ? rivals->GetPreviousRivalStateJson() : nlohmann::json(nullptr);
    const LevelManager* levels = scene.FindObjectOfType<LevelManager>();
    const SquadUserRaceController* race = player ? player->RaceController() : nullptr;
    // The league object is present in every case. Its two flags fall back to false, whereas the
    // pass count falls back to null, because 0 passes is a possible real count.
    state["league"] = {
        {"armed", table && table->IsSegmentUpgraded()},
        {"willUpgrade", levels && levels->IsSegmentWillUpgrade()},
        {"passes", race ? nlohmann::json(race->GetCurrentSegmentPassedEnemies()) : nlohmann::json(nullptr)},
    };
    state["totalRivals"] = levels ? nlohmann::json(levels->GetTotalPassedRival()) : nlohmann::json(nullptr);
    IncrementalCanvasController* panel = scene.FindObjectOfType<IncrementalCanvasController>();
    state["buttons"] = panel ? panel->GetButtonLooksJson() : nlohmann::json(nullptr);
    UiManager* ui = scene.FindObjectOfType<UiManager>();
    // Lists names of enabled screens only and falls back to an empty array, so readers can iterate
    // without a null check.
    state["screens"] = ui ? nlohmann::json(ui->EnabledScreenNames()) : nlohmann::json::array();
    const TopBarCanvasController* topBar = scene.FindObjectOfType<TopBarCanvasController>();
    state["topBar"] =
        topBar ? nlohmann::json{{"money", topBar->GetMoneyText()}, {"income", topBar->GetIncomeText()}}
               : nlohmann::json(nullptr);
    // The game clock and the ads.
    const TimeManager* gameClock = scene.FindObjectOfType<TimeManager>();
    state["clock"] = gameClock ? gameClock->GetStateJson() : nlohmann::json(nullptr);
    // The skills and the skill offer.
    const SkillManager* skills = scene.FindObjectOfType<SkillManager>();
    // Fetched once and split into three top-level members, so they come from the same moment. The
    // object is const, and reading a missing key from a const JSON object is undefined, so the
    // skill manager's state must carry all three names.
    const nlohmann::json skillState = skills ? skills->GetStateJson() : nlohmann::json(nullptr);
    state["skills"] = skills ? skillState["skills"] : nlohmann::json(nullptr);
    state["skillOffer"] = skills ? skillState["skillOffer"] : nlohmann::json(nullptr);
    // Unlike its two neighbours this member falls back to the number 0, so it stays numeric
    // without a skill manager.
    state["cheerleaders"] = skills ? skillState["cheerleaders"] : nlohmann::json(0);
    // The offers and the new-league screen.
    const OfferManager* offers = scene.FindObjectOfType<OfferManager>();
    // Split like the skill state, with the same condition: "offers" and "newLeague" must both be
    // present in what the offer manager returns.
    const nlohmann::json offerState = offers ? offers->GetStateJson() : nlohmann::json(nullptr);
    state["offers"] = offers ? offerState["offers"] : nlohmann::json(nullptr);
    state["newLeague"] = offers ? offerState["newLeague"] : nlohmann::json(nullptr);
    const AdManager* ads = scene.FindObjectOfType<AdManager>();
    state["ads"] = ads ? ads->GetStateJson() : nlohmann::json(nullptr);
    const LeaderboardScroller* leaderboard = scene.FindObjectOfType<LeaderboardScroller>();
    state["leaderboard"] = leaderboard ? leaderboard->GetStateJson() : nlohmann::json(nullptr);
    state["achievements"] = Achievements(scene);
    state["notifications"] = Notifications(scene);
    const DovoroRididMiniGameManager* miniGames = scene.FindObjectOfType<DovoroRididMiniGameManager>();
    state["miniGame"] = miniGames ? miniGames->GetStateJson() : nlohmann::json(nullptr);
    // The presentation.
    state["screen"] = TopScreen(scene);
    state["tutorial"] = TutorialState(scene);
    state["settings"] = SettingsState(scene);
    const CameraManager* cameras = scene.FindObjectOfType<CameraManager>();
    state["camera"] = cameras ? cameras->GetStateJson() : nlohmann::json(nullptr);
    const ParticlePoolManager* pools = scene.FindObjectOfType<ParticlePoolManager>();
    state["particles"] = pools ? pools->GetStateJson() : nlohmann::json(nullptr);
    const DeviceQualityManager* quality = scene.FindObjectOfType<DeviceQualityManager>();
    state["quality"] = quality ? quality->GetStateJson() : nlohmann::json(nullptr);
    const VornProbeConsole* console = scene.FindObjectOfType<VornProbeConsole>();
    const GameManager* game = scene.FindObjectOfType<GameManager>();
    // Null when there is no console or when it has no current panel; both show as a null panel
    // below.
    const ProbePanel* menu = console ? console->CurrentPanel() : nullptr;
    state["debug"] = {{"consoleEnabled", console && console->IsProbeConsoleEnabled()},
                      {"panel", menu ? nlohmann::json(menu->Name()) : nlohmann::json(nullptr)},
                      {"debugger", game && game->Debugger}};
    const IdleTester* tester = scene.FindObjectOfType<IdleTester>();
    state["idleTester"] = tester ? tester->GetStateJson() : nlohmann::json(nullptr);
    // The away earnings (our addition).
    const AwayEarningsCanvasController* away = scene.FindObjectOfType<AwayEarningsCanvasController>();
    state["awayEarnings"] = away ? away->GetStateJson() : nlohmann::json(nullptr);
    return state;
}

// Unlike "screens" in the game state, which holds enabled names, this lists what AllScreens
// returns, with the canvas flag telling which are on.
nlohmann::json BuildUiState(Scene& scene) {
    nlohmann::json screens = nlohmann::json::array();
    if (UiManager* ui = scene.FindObjectOfType<UiManager>()) {
        for (CanvasController* screen : ui->AllScreens()) {
            const heave::Canvas* canvas = screen->Canvas();
            const CanvasGroup* group = screen->GetCanvasGroup();
            // A screen without a canvas counts as off. Without a canvas group, it reads as fully
            // opaque and interactable, since no group is there to fade or block it.
            screens.push_back({{"class", screen->ScreenName()},
                               {"canvas", canvas && canvas->Enabled()},
                               {"alpha", group ? group->Alpha() : 1.0f},
                               {"interactable", group ? group->Interactable() : true}});
        }
    }
    nlohmann::json buttons = nlohmann::json::array();
    if (UiSystem* system = scene.FindObjectOfType<UiSystem>()) {
        nlohmann::json dump = system->Dump();
        // The dump is not const, so a missing "buttons" key is inserted as null, and looping over
        // null does nothing. Just three fields are copied, which keeps the result to its
        // documented shape whatever else the dump holds.
        for (nlohmann::json& button : dump["buttons"])
            buttons.push_back({{"name", button["name"]},
                               {"interactable", button["interactable"]},
                               {"text", button["text"]}});
    }
    return {{"screens", std::move(screens)}, {"buttons", std::move(buttons)}};
}

}  // namespace heave
