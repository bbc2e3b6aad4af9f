/*
 * Drives one run of the game, from opening the save to the last flush at shutdown. Start sets up
 * the process-wide services (log, preferences, audio, haptics, game clock) and then builds the
 * scene from its template; the destructor lets them go in a fixed order. RunFrames and RunSeconds
 * step the scene, whose frame end calls back into OnFrameEnded to poll the SDKs and write the
 * save. The command methods look up managers that may be absent, go through the player's own
 * buttons where they can, and report a refusal by their result or in whyNot.
 */
#include "app/GameSession.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/ComponentTypes.h"
#include "app/GameState.h"
#include "app/GameWiring.h"
#include "app/ProcessState.h"
#include "core/GameConstants.h"
#include "core/GameManager.h"
#include "core/RemoteConfigUtility.h"
#include "core/ZentarLogger.h"
#include "debug/IdleTester.h"
#include "debug/VornProbeConsole.h"
#include "economy/Cost.h"
#include "economy/CurrencyManager.h"
#include "economy/HoveringTextCanvasController.h"
#include "economy/IncrementalButtonSetter.h"
#include "economy/IncrementalManager.h"
#include "input/TapManager.h"
#include "leaderboard/LeaderboardScroller.h"
#include "offers/NewLeagueOfferController.h"
#include "platform/audio/Audio.h"
#include "platform/base/Application.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Templates.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/CrashReporting.h"
#include "platform/sdk/DebugConsole.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/Review.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "platform/store/SqlitePrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "race/SquadMovement.h"
#include "race/SquadUserController.h"
#include "skills/Skill.h"
#include "skills/SkillData.h"
#include "skills/SkillManager.h"
#include "ui/UiManager.h"
#include "workers/CharacterAnimation.h"
#include "workers/CharacterManager.h"
#include "workers/MergeController.h"
#include "workers/PlayerContainer.h"

namespace heave {

// Keeps a copy of the options and touches nothing else. The save, the devices and the scene wait
// for Start, which leaves room to call UseDevices in between.
GameSession::GameSession(const Options& options) : m_options(options) {}

// Also runs after a Start that failed or was not called, so the scene and the store may both be
// null here.
GameSession::~GameSession() {
    // Tear the scene down first: components may still write through to the store as they go.
    VornProbeConsole::OnReloadRequested.Remove(m_reloadRequested);
    if (m_scene) {
        // Disconnected before the teardown, so a frame end can no longer call into a session that
        // is going away.
        m_scene->FrameEnded.Remove(m_frameEnded);
        DisassembleGame(*m_scene);
    }
    m_scene.reset();
    // The devices belong to a module that may be unloaded after the session.
    Audio::SetDevice(nullptr);
    Haptics::SetDevice(nullptr);
    // Follows the scene's teardown, so that what components wrote on their way out reaches the
    // disk, and precedes the release of the store from PlayerPrefs below.
    Save();
    if (m_store) m_store->Backup();  // a clean exit: the save as it stands is worth a copy
    PlayerPrefs::Use(nullptr);
    Application::SetGameClock(nullptr);
    Zentar::CloseFile();
    Log::CloseFile();
}

// The order matters: the process state is reset first, the store is in place before the remote
// configuration and the scene, and the clock is set before a component can wake and read it.
bool GameSession::Start() {
    // Everything a previous run in this process may have left behind.
    ProcessState::Reset(m_options.Seed, m_options.ResourcesDir);
    SetAdMode(m_options.Ads);
    // Facts are optional: without them this call is skipped and the state left by the reset
    // stands.
    if (m_devices.Facts) SystemInfo::SetFacts(*m_devices.Facts);
    Audio::SetMasterMute(m_options.Mute);
    Audio::SetDevice(m_devices.Audio);
    Haptics::SetDevice(m_devices.Haptics);

    const std::string saveDir = m_options.SaveDir.empty() ? DefaultSaveDir() : m_options.SaveDir;
    // Taking an error code keeps a folder that cannot be created from throwing. The run goes on,
    // and SavesToDisk tells later whether the store can write.
    std::error_code ec;
    std::filesystem::create_directories(saveDir, ec);
    Log::OpenFile((std::filesystem::path(saveDir) / "heave.log").string());
    Log::Info("Heave {} starts: save folder {}, seed {}, {} fps", Application::Version(), saveDir,
              m_options.Seed, m_options.Fps);
    Application::SetPersistentDataPath(saveDir);
    m_store = SqlitePrefStore::Open(saveDir);
    PlayerPrefs::Use(m_store);

    // No file named means nothing to load and nothing to report. A named file that is missing is
    // logged, but does not stop the start.
    if (!m_options.RemoteConfigFile.empty()) {
        if (!std::filesystem::is_regular_file(m_options.RemoteConfigFile, ec))
            Log::Error("Remote config {} does not exist; every value takes its default",
                       m_options.RemoteConfigFile);
        else
            RemoteConfig::GetInstance().LoadFromFile(m_options.RemoteConfigFile);
    }

    m_scene = std::make_unique<Scene>();
    Clock& clock = m_scene->GetClock();
    // The fixed step of a frame in seconds: 50 fps gives 0.02. The time scale is kept apart from
    // it, which lets StoppedClockFrames count frames even at scale 0.
    clock.FrameTime = 1.0f / static_cast<float>(m_options.Fps);
    clock.TimeScale = m_options.TimeScale;
    // A window is played on the wall clock's date (the away earnings measure the time between two
    // sessions); headless runs keep their fixed date, so they stay reproducible.
    if (WantsWindow(m_options))
        clock.EpochAtStart =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Nobody draws a session until a window takes it: what only the view shows waits till then.
    m_scene->SetDrawn(false);
    Scene* scene = m_scene.get();
    // The lambda holds a plain pointer to the scene. A reload keeps it valid because it empties
    // and refills the same Scene object; replacing m_scene would need a new game clock.
    Application::SetGameClock([scene] { return scene->GetClock().Time; });
    m_frameEnded = m_scene->FrameEnded.Add([this] { OnFrameEnded(); });
    // The event is static and outlives a session, so an earlier connection of this session is
    // dropped before a new one is added; otherwise one request would call back twice.
    VornProbeConsole::OnReloadRequested.Remove(m_reloadRequested);
    // Just raises a flag. The request may come from the console, itself part of the scene, and
    // rebuilding on the spot would destroy objects whose code is still running.
    m_reloadRequested = VornProbeConsole::OnReloadRequested.Add([this] { m_reloadPending = true; });
    if (!BuildScene()) return false;
    // The analytics SDK reports itself ready once the configuration is in and the app listens, as on a
    // device.
    ZentarCore::Start();
    // The terminal has had the store's one line; the window shows it too.
    if (!m_store->Notice().empty())
        if (HoveringTextCanvasController* notice = HoveringTextCanvasController::Instance())
            notice->PlayAnimation(m_store->Notice());
    return true;
}

// Shared by Start and ApplyPendingReload. It adds objects to m_scene without clearing it, so the
// caller has to hand it an empty scene.
bool GameSession::BuildScene() {
    // Has to come before the first object is built, since the template names component types that
    // are looked up in the registry.
    RegisterComponentTypes();
    // As read: each object's includes are read where they stand as it is built, not copied into it.
    const std::shared_ptr<const nlohmann::json> layout = Templates::Raw(SCENE_TEMPLATE);
    if (!layout) return false;
    if (!layout->contains("objects") || !layout->at("objects").is_array()) {
        Log::Error("Scene template {} has no \"objects\" list", SCENE_TEMPLATE);
        return false;
    }
    // Every component's connections are bound as it is created, before it wakes.
    AssembleGame(*m_scene);
    // The JSON library throws when a member has another type than the one asked for. Objects built
    // before the throw stay in the scene until it is cleared or destroyed; the caller learns of it
    // by the false result.
    try {
        for (const nlohmann::json& object : layout->at("objects"))
            m_scene->InstantiateIncluding(object, nullptr, true);
    } catch (const std::exception& e) {
        // A member of the wrong type in the template: the scene cannot be trusted half-built.
        Log::Error("Scene template {} cannot be used: {}", SCENE_TEMPLATE, e.what());
        return false;
    }
    return true;
}

void GameSession::ApplyPendingReload() {
    if (!m_reloadPending || !m_scene) return;
    // Lowered before the rebuild, so a request raised while the new objects wake is kept for the
    // next frame instead of being lost.
    m_reloadPending = false;
    // The store is written out first, then the connections are undone, and the objects go last.
    // The Scene, its clock and the session's own settings stay.
    Save();
    DisassembleGame(*m_scene);
    m_scene->Clear();
    if (!BuildScene()) Log::Error("The scene cannot be loaded again");
}

void GameSession::OnFrameEnded() {
    // The SDK stand-ins answer their asynchronous requests here, one frame later, as a device would.
    CrashReporting::Poll();
    ReviewManager::Poll();
    // The ad network counts real seconds, which headless are the virtual clock's.
    KelsoAds::Poll(m_scene->GetClock().UnscaledDeltaTime);
    // Saves follow whole seconds of scaled game time: the step from 12.98 to 13.01 saves, the next
    // one to 13.04 does not. A fast clock that jumps several seconds in one frame saves once, and
    // a stopped clock causes no periodic save.
    const auto second = static_cast<std::int64_t>(std::floor(m_scene->GetClock().Time));
    if (second > m_lastSavedSecond) {
        m_lastSavedSecond = second;
        Save();
        Log::Flush();  // the log reaches the disk with the save, not line by line
    }
    // Uses unscaled time, so the time scale does not change how often backups are made. Adding the
    // interval to the old mark, not to the current time, keeps them due at 300, 600, 900 and so
    // on, without drift from late frames.
    if (m_scene->GetClock().UnscaledTime >= m_nextBackup) {
        m_nextBackup += BACKUP_INTERVAL_SECONDS;
        m_store->Backup();
    }
}

void GameSession::RunFrames(std::int64_t frames) {
    // The stop flag is read before a frame starts, so a signal lets the current frame finish. A
    // count of zero or less runs nothing.
    for (std::int64_t i = 0; i < frames && !ShouldStop(); ++i) {
        // Reloads are applied between steps, when no component is in the middle of its update. One
        // requested in the last frame of this call waits for the next call that runs frames or
        // applies it.
        if (m_reloadPending) ApplyPendingReload();
        m_scene->Step();
    }
}

void GameSession::RunSeconds(double seconds) {
    if (seconds <= 0) return;
    Clock& clock = m_scene->GetClock();
    // With the clock stopped, game time would not reach a target, so the wait is turned into a
    // number of frames.
    if (clock.TimeScale <= 0) {
        RunFrames(StoppedClockFrames(seconds));
        return;
    }
    // The loop stops a millionth of a second early to absorb rounding. At 50 fps the float step is
    // about 0.0199999996, so 50 frames add up to roughly 0.99999998; without the margin, waiting
    // one second would take a 51st frame.
    const double target = clock.Time + seconds;
    do {
        if (m_reloadPending) ApplyPendingReload();
        m_scene->Step();
    } while (clock.Time < target - 1e-6 && !ShouldStop());
}

std::int64_t GameSession::StoppedClockFrames(double seconds) const {
    const Clock& clock = m_scene->GetClock();
    // Adding 0.5 before the cast rounds to the nearest frame. At 60 fps, 2 seconds give 120
    // frames, 0.01 seconds (0.6 of a frame) give 1, and 0.001 seconds give 0.
    return clock.TimeScale <= 0 ? static_cast<std::int64_t>(seconds / clock.FrameTime + 0.5) : 0;
}

void GameSession::Tap() {
    // The point scales with the screen: on 1000 by 2000 pixels it is (500, 1240).
    const Vector2 point(TAP_X * static_cast<float>(Screen::Width()),
                        TAP_Y * static_cast<float>(Screen::Height()));
    // An ad over that point takes the press at once, and nothing is queued for the game.
    if (PressOverlay(point)) return;
    m_scene->GetPointer().QueuePress(point);
}

namespace {

// Sizes are compared first because std::equal reads as many characters from b as a has. The casts
// are needed since std::tolower is undefined for negative char values, which bytes outside ASCII
// can have.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

PressResult GameSession::Click(const std::string& name, std::string* whyNot) {
    UiSystem* ui = UiSystem::TryInstance();
    if (!ui) return PressResult::NotFound;
    // The exact name first; otherwise the button whose name differs only in case.
    if (Button* exact = ui->FindButton(name)) return ClickButton(*ui, *exact, name, whyNot);
    // Keeps the first name that matches and then looks it up again through FindButton, so both
    // ways of finding a button choose among namesakes by the same rule.
    std::string actual;
    m_scene->ForEachOfType<Button>(
        [&](const Button& button) {
            if (actual.empty() && SameIgnoringCase(button.GetGameObject().Name(), name))
                actual = button.GetGameObject().Name();
        },
        true);
    Button* button = actual.empty() ? nullptr : ui->FindButton(actual);
    return button ? ClickButton(*ui, *button, actual, whyNot) : PressResult::NotFound;
}

PressResult GameSession::ClickButton(UiSystem& ui, Button& button, const std::string& name,
                                     std::string* whyNot) {
    // An upgrade button says why it bought nothing as a purchase would; the reason is taken before the
    // press changes anything.
    const IncrementalButtonSetter* setter = button.GetGameObject().GetComponent<IncrementalButtonSetter>();
    const IncrementalManager* upgrades = IncrementalManager::TryInstance();
    std::string reason;
    int before = 0;
    if (setter && upgrades) {
        if (whyNot) reason = WhyNotBuyable(setter->GetDataType());
        // The level before the press is the measure of success: a click that leaves it unchanged
        // bought nothing.
        before = upgrades->GetLevel(setter->GetDataType());
    }
    // Checked apart from the press, so that a covering ad can still stop the click.
    PressResult result = ui.Check(button);
    if (result == PressResult::Clicked) {
        // A tap on the button's centre would land on an ad that covers it.
        const Vector2 centre = RectTransform::ScreenRectOf(button.GetGameObject()).Center();
        const AdLayout layout = KelsoAds::Network().Layout(m_scene->GetScreen());
        const AdScreen screen = KelsoAds::Network().Screen();
        // A full-screen ad blocks the whole screen, a banner just the buttons whose centre lies
        // inside it. Both are reported as Hidden.
        if (screen.FullScreen() || (screen.bannerShown && layout.banner.Contains(centre))) {
            if (whyNot) *whyNot = name + " is covered by an ad";
            return PressResult::Hidden;
        }
        ui.Click(button);
    } else {
        result = ui.PressButton(name);  // another button of that name may take the press
    }
    // The result and the reason are separate. An upgrade press that bought nothing still returns
    // Clicked, and whyNot is what tells the caller. A reason found before the press wins over the
    // general wording.
    if (!whyNot) return result;
    if (result == PressResult::Hidden)
        *whyNot = reason.empty() ? name + " is hidden" : reason;
    else if (result == PressResult::NotInteractable)
        *whyNot = reason.empty() ? name + " is locked" : reason;
    else if (result == PressResult::Clicked && setter && upgrades &&
             upgrades->GetLevel(setter->GetDataType()) == before)
        *whyNot = reason.empty() ? name + " bought nothing" : reason;
    return result;
}

bool GameSession::PressOverlay(Vector2 screenPoint) {
    return KelsoAds::Network().Press(screenPoint, m_scene ? m_scene->GetScreen() : ScreenSize{});
}

void GameSession::SetAdMode(AdMode mode) {
    // The mode exists on the simulated network alone; with another network the cast gives null and
    // the call does nothing.
    if (auto* network = dynamic_cast<SimulatedAdNetwork*>(&KelsoAds::Network())) network->SetMode(mode);
}

void GameSession::SetAdViewer(AdViewer viewer) {
    if (auto* network = dynamic_cast<SimulatedAdNetwork*>(&KelsoAds::Network())) network->SetViewer(viewer);
}

bool GameSession::CompleteAd(KelsoRewardedAdResult how) {
    return KelsoAds::Network().Complete(how);
}

// Checks run from the specific to the general: a running merge, then room for a worker, then the
// button's state, and the price last. The first obstacle found is the one reported.
std::string GameSession::WhyNotBuyable(DataType type) const {
    const CurrencyManager* wallet = CurrencyManager::TryInstance();
    const IncrementalManager* upgrades = IncrementalManager::TryInstance();
    if (!wallet || !upgrades) return "there is nothing to buy in this game";
    // Serves as the wording of the messages and, with "Button" added, as the name of the upgrade's
    // button.
    const std::string name(DataTypeName(type));
    const CharacterManager* characters = CharacterManager::TryInstance();
    const PlayerContainer* roster = characters ? characters->CurrentRoster() : nullptr;
    if (type == DataType::Merge && roster) {
        const MergeController* merge = roster->GetMergeController();
        if (merge && merge->IsMerging()) return "a merge is running";
    }
    if (type == DataType::NewWorker && roster && !roster->PlayerSpawnEnable())
        return static_cast<int>(roster->GetActivePlayers().size()) >= GameConstants::TotalPlayerCount
                   ? "the squad is full"
                   : "no place is free for a new worker";
    if (const UiSystem* ui = UiSystem::TryInstance())
        // Every button of the name counts, as a press would find them: the tutorial's copy of a button
        // takes the press while the panel's own waits beneath it.
        if (const PressResult check = ui->CheckNamed(name + "Button"); check != PressResult::NotFound) {
            if (check == PressResult::Hidden)
                return type == DataType::Merge && roster && !roster->IsMergeExist()
                           ? name + " is hidden: nothing to merge"
                           : name + " is hidden";
            if (check == PressResult::NotInteractable) return name + " is locked";
        }
    // Testing for a price above zero first also guards the cast: a negative cost would turn into a
    // huge unsigned number and look unaffordable.
    const std::int64_t price = upgrades->GetCurrentCost(type);
    if (price > 0 && wallet->GetMoney() < static_cast<std::uint64_t>(price))
        return fmt::format("{} costs {}, you have {}", name, price, wallet->GetMoney());
    return {};
}

bool GameSession::PressSkill(const std::string& kind, std::string* whyNot) {
    // Records the reason if one is wanted and returns false, so a refusal can be written as a
    // single return.
    const auto fail = [&](std::string reason) {
        if (whyNot) *whyNot = std::move(reason);
        return false;
    };
    SkillManager* skills = SkillManager::TryInstance();
    const std::optional<SkillType> type = ParseSkillType(kind);
    if (!skills || !type || !skills->IsEnabled()) return fail("skills are off");
    Skill* skill = skills->GetSkill(*type);
    if (!skill || !skills->Contains(skill)) return fail(kind + " is not on the skill panel");
    // During cooldown the same button stands for the video offer, so the press takes the rewarded
    // path; in other phases it is a plain press that the manager may refuse.
    if (skill->Phase() == SkillPhase::Cooldown) {
        if (!skills->PressSkillRewarded(*type)) return fail(kind + " offers no video now");
        return true;
    }
    if (!skills->PressSkillButton(*type)) return fail(kind + " is not ready");
    return true;
}

bool GameSession::PickSkill(const std::string& choice, std::string* whyNot) {
    const auto fail = [&](std::string reason) {
        if (whyNot) *whyNot = std::move(reason);
        return false;
    };
    SkillManager* skills = SkillManager::TryInstance();
    if (!skills || !skills->IsOfferShown()) return fail("no skill offer is shown");
    // The right side of || runs when the manager refuses. As fail returns false, the whole
    // expression is then false, with the reason set.
    if (choice == "all") return skills->ClaimAll() || fail("the claim-all button is not shown");
    if (choice == "none") return skills->NoThanks() || fail("the no-thanks button is not shown");
    const std::optional<SkillType> type = ParseSkillType(choice);
    // An offer has two cards. A choice that names no skill leaves the type empty, matches neither
    // card and ends at "is not offered".
    for (int i = 0; i < 2; ++i)
        if (type && skills->OfferSkills()[static_cast<std::size_t>(i)]->GetSkillType() == *type)
            return skills->PickCard(i) || fail("the card cannot be picked now");
    return fail(choice + " is not offered");
}

bool GameSession::Buy(DataType type, std::string* whyNot) {
    CurrencyManager* wallet = CurrencyManager::TryInstance();
    IncrementalManager* upgrades = IncrementalManager::TryInstance();
    // Taken before the attempt, because a press can change the state that explains the refusal.
    const std::string reason = whyNot ? WhyNotBuyable(type) : std::string();
    const auto fail = [&] {
        if (whyNot) *whyNot = reason.empty() ? std::string(DataTypeName(type)) + " was not bought" : reason;
        return false;
    };
    if (!wallet || !upgrades) return fail();
    const int before = upgrades->GetLevel(type);
    // The upgrade panel's button when there is one, with its looks and special cases, as a player would.
    UiSystem* ui = UiSystem::TryInstance();
    const std::string button = std::string(DataTypeName(type)) + "Button";
    if (Button* found = ui ? ui->FindButton(button) : nullptr) {
        // A buy pays: a button offering its level for a video is left alone (`click` takes the video).
        const auto* setter = found->GetGameObject().GetComponent<IncrementalButtonSetter>();
        if (setter && setter->IsRewarded()) {
            if (whyNot)
                *whyNot = std::string(DataTypeName(type)) + " is offered for a video: click it to watch";
            return false;
        }
        // No reason is asked for here, since the one taken above is used. Whether the purchase
        // worked is read from the level, not from the press result.
        ClickButton(*ui, *found, button, nullptr);
        return upgrades->GetLevel(type) > before || fail();
    }
    // Without a button the purchase is made directly. The level rises after TryBuy has accepted
    // the price, so a refused payment leaves it as it was.
    Cost price("currency_0");
    price.ChangeCost(upgrades->GetCurrentCost(type));
    if (!wallet->TryBuy(price, DataTypeName(type))) return fail();
    upgrades->IncreaseLevel(type);
    return true;
}

// Handles both screens in one call, the league reward first, since closing one may leave the other
// open.
bool GameSession::AnswerCoveringScreens() {
    bool answered = false;
    if (UiManager* ui = UiManager::TryInstance())
        if (const auto* league = ui->GetUi<NewLeagueOfferController>(); league && league->IsOpen())
            answered = Click("NewLeagueClaimButton") == PressResult::Clicked;
    if (const SkillManager* skills = SkillManager::TryInstance(); skills && skills->IsOfferShown()) {
        answered = true;
        // Tries the choices from best to least: both cards, then the offered ones in order, then
        // declining. The result of declining is not looked at; the offer still counts as answered.
        if (PickSkill("all")) return true;
        for (const Skill* offered : skills->OfferSkills())
            if (offered && PickSkill(std::string(SkillTypeName(offered->GetSkillType())))) return true;
        PickSkill("none");
    }
    return answered;
}

void GameSession::AddMoney(double amount) {
    if (CurrencyManager* wallet = CurrencyManager::TryInstance())
        wallet->AddMoney(amount, CurrencyManager::DEBUG_BUY_TYPE);
}

void GameSession::SetAutoTap(bool on) {
    if (TapManager* tap = TapManager::TryInstance()) tap->OnTest(on);
}

bool GameSession::Fall() {
    CharacterManager* characters = CharacterManager::TryInstance();
    // Each step of this chain passes a null on, so one check of the figure at the end covers a
    // missing manager, squad or movement.
    SquadUserController* squad = characters ? characters->CurrentCharacterAs<SquadUserController>() : nullptr;
    SquadMovement* movement = squad ? squad->GetSquadMovement() : nullptr;
    CharacterAnimation* figure = movement ? movement->GetCharacterAnimation() : nullptr;
    if (!figure) return false;
    figure->SetDeath();
    return true;
}

bool GameSession::ScrollLeaderboard(int cells) {
    const LeaderboardScroller* board = m_scene->TryGet<LeaderboardScroller>();
    ListView* strip = board ? board->GetListView() : nullptr;
    if (!strip || !UiSystem::IsShown(strip->GetGameObject())) return false;
    return strip->DragByCells(cells);
}

// The text decides the stored type, tried in the order int, float, quoted string, plain string.
// "12" becomes an int, "1.5" a float, "\"12\"" the text 12, and "12abc" or an empty value stays
// text.
void GameSession::SetPref(const std::string& key, const std::string& value) {
    int whole = 0;
    const auto [intEnd, intError] = std::from_chars(value.data(), value.data() + value.size(), whole);
    // The end check rejects a number with text after it. A whole number too large for int, such as
    // 99999999999, fails with a range error and is stored as a float below.
    if (intError == std::errc() && intEnd == value.data() + value.size()) {
        PlayerPrefs::SetInt(key, whole);
        return;
    }
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars also accepts "inf" and "nan"; the finite check sends those on to be stored as
    // text.
    if (error == std::errc() && end == value.data() + value.size() && std::isfinite(number)) {
        PlayerPrefs::SetFloat(key, static_cast<float>(number));
        return;
    }
    // A quoted value is a JSON string: the way to store a text that looks like a number.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        // Parsing with exceptions off gives a discarded value for broken JSON, which is not a
        // string, so such text is stored as typed, quotes included.
        const nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
        if (parsed.is_string()) {
            PlayerPrefs::SetString(key, parsed.get<std::string>());
            return;
        }
    }
    PlayerPrefs::SetString(key, value);
}

nlohmann::json GameSession::RemoteReads() const {
    nlohmann::json reads = nlohmann::json::object();
    // The result is keyed by name, so when a key occurs more than once the last read in the list
    // stands.
    for (const RemoteConfigUtility::Read& read : RemoteConfigUtility::GetInstance().Reads())
        reads[read.Key] = {
            {"serviceKey", read.ServiceKey}, {"value", read.Value}, {"fromService", read.FromService}};
    return reads;
}

bool GameSession::StartIdleTest() {
    IdleTester* tester = m_scene ? m_scene->TryGet<IdleTester>() : nullptr;
    if (!tester) return false;
    // Set before the test starts, so that acceptance is already automatic when it begins.
    tester->AutoAccept = true;
    tester->StartTest();
    return true;
}

nlohmann::json GameSession::IdleTestSummary() const {
    const IdleTester* tester = m_scene ? m_scene->TryGet<IdleTester>() : nullptr;
    return tester ? tester->SummaryJson() : nlohmann::json(nullptr);
}

bool GameSession::RunDebugAction(const std::string& path, std::string* whyNot) {
    VornProbeConsole* console = m_scene ? m_scene->TryGet<VornProbeConsole>() : nullptr;
    if (!console) {
        if (whyNot) *whyNot = "the game has no debug console";
        return false;
    }
    const bool ran = console->RunPath(path, whyNot);
    // The panel change comes before the reload because the reload clears the scene and the console
    // with it; after that the pointer must not be used, which is why the outcome is kept in a
    // local.
    console->ApplyPendingPanel();
    ApplyPendingReload();
    return ran;
}

nlohmann::json GameSession::DebugList() const {
    const VornProbeConsole* console = m_scene ? m_scene->TryGet<VornProbeConsole>() : nullptr;
    return console ? console->ListJson() : nlohmann::json(nullptr);
}

bool GameSession::SetDebugVariable(const std::string& name, int value, std::string* whyNot) {
    const VornProbeConsole* console = m_scene ? m_scene->TryGet<VornProbeConsole>() : nullptr;
    // The variables belong to DebugConsole, but they can be set here only while the scene has a
    // console and it is enabled.
    if (!console || !console->IsProbeConsoleEnabled()) {
        if (whyNot) *whyNot = "the debug console is disabled on this device";
        return false;
    }
    if (!DebugConsole::SetVariable(name, value)) {
        if (whyNot) *whyNot = "the debug console has no variable '" + name + "'";
        return false;
    }
    return true;
}

nlohmann::json GameSession::State() const {
    // Reads through m_scene without a check, so Start must have created the scene first.
    return BuildGameState(*m_scene);
}

nlohmann::json GameSession::Ui() const {
    return BuildUiState(*m_scene);
}

nlohmann::json GameSession::Prefs() const {
    return PlayerPrefs::Dump();
}

bool GameSession::SavesToDisk() const {
    return m_store && m_store->IsPersistent();
}

bool GameSession::Save() {
    // False also when no store is open yet, so a caller cannot take a skipped save for a done one.
    return m_store ? m_store->Save() : false;
}

}  // namespace heave
