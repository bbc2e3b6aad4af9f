// The presentation in the shipped game, played headless: the intro, the first-time tutorials, the
// settings switches, the cameras and the pooled effects, each as a player meets them and again after a
// restart of the program.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/GameSession.h"
#include "economy/IncrementalData.h"
#include "platform/audio/Audio.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Haptics.h"
#include "support/GameTestSupport.h"
#include "ui/HapticManager.h"

namespace heave {
namespace {

class PresentationTest : public ::testing::Test {
protected:
    PresentationTest()
        : m_saveDir(std::filesystem::temp_directory_path() /
                    ("heave-presentation-" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                     std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_saveDir);
    }
    ~PresentationTest() override {
        m_session.reset();
        std::filesystem::remove_all(m_saveDir);
    }

    /// A new run of the program on the same save (the previous one saves as it ends).
    GameSession& Launch(bool mute = false) {
        m_session.reset();
        Options options;
        options.Headless = true;
        options.SaveDir = m_saveDir.string();
        options.ResourcesDir = HEAVE_SOURCE_RESOURCES;
        options.Mute = mute;
        m_session = std::make_unique<GameSession>(options);
        EXPECT_TRUE(m_session->Start());
        m_session->RunFrames(2);
        return *m_session;
    }
    nlohmann::json State() { return m_session->State(); }
    void Click(const std::string& name) { EXPECT_EQ(m_session->Click(name), PressResult::Clicked) << name; }

    std::filesystem::path m_saveDir;
    std::unique_ptr<GameSession> m_session;
};

TEST_F(PresentationTest, TheIntroAsksForTheFirstTapOnlyOnce) {
    GameSession& game = Launch();
    EXPECT_EQ(State()["screen"], "IntroCanvasController");
    EXPECT_EQ(State()["camera"]["active"], "Start") << "the wide view while the intro waits";
    game.RunSeconds(1);
    EXPECT_EQ(State()["screen"], "IntroCanvasController") << "shown until tapped";

    game.Tap();
    game.RunFrames(2);
    EXPECT_EQ(State()["camera"]["active"], "InGame");
    EXPECT_TRUE(State()["camera"]["blending"]) << "the first tap swings the view in";
    EXPECT_EQ(State()["camera"]["blendFrom"], "Start");
    game.RunSeconds(0.5);
    EXPECT_EQ(State()["screen"], nullptr);
    EXPECT_EQ(game.Prefs()["TapPref"], 0);
    game.RunSeconds(1.5);
    EXPECT_FALSE(State()["camera"]["blending"]) << "the blend is over";
    game.RunSeconds(12);
    EXPECT_EQ(State()["screen"], nullptr) << "the twelve-second reminder is for players who never tapped";

    Launch();
    m_session->RunSeconds(13);
    EXPECT_EQ(State()["screen"], nullptr) << "a player who tapped once never sees it again";
    EXPECT_EQ(State()["camera"]["active"], "InGame");
}

TEST_F(PresentationTest, EachFirstTimeTutorialShowsOnceAndClosesWhenItsUpgradeIsBought) {
    GameSession& game = Launch();
    game.Tap();
    game.RunSeconds(1);
    EXPECT_EQ(State()["tutorial"], nullptr);
    game.AddMoney(1000);
    game.RunFrames(2);
    EXPECT_EQ(State()["tutorial"], "worker") << "the first affordable worker";
    game.RunSeconds(0.5);
    Click("IncomeButton");  // the dim lets other purchases through; the hint stays
    EXPECT_EQ(State()["tutorial"], "worker");
    Click("NewWorkerButton");  // the copy on top of the panel's button
    EXPECT_EQ(State()["tutorial"], nullptr) << "bought: the hint closes";
    EXPECT_EQ(State()["upgrades"]["NewWorker"]["level"], 1);

    // The squad's first worker and the one just bought: a third makes a merge affordable.
    ASSERT_TRUE(game.Buy(DataType::NewWorker));
    game.RunSeconds(0.6);
    EXPECT_EQ(State()["tutorial"], "merge") << "the worker hint is shown once; the merge's is next";
    ASSERT_TRUE(game.Buy(DataType::NewWorker));
    game.RunSeconds(0.6);
    EXPECT_EQ(State()["tutorial"], "merge") << "another worker leaves the merge hint open";
    // The hint's copy of the button takes a press, so a purchase is possible: no "hidden" reason.
    EXPECT_EQ(game.WhyNotBuyable(DataType::Merge), "");
    EXPECT_EQ(game.WhyNotBuyable(DataType::Income), "");
    ASSERT_TRUE(game.Buy(DataType::Merge));
    EXPECT_EQ(State()["tutorial"], nullptr);
    EXPECT_EQ(game.Prefs()["is_first_worker"], 0);
    EXPECT_EQ(game.Prefs()["is_first_merge"], 0);

    Launch();
    m_session->AddMoney(100000);
    m_session->RunSeconds(3);
    EXPECT_NE(State()["tutorial"], "worker") << "never again after a restart";
    EXPECT_NE(State()["tutorial"], "merge") << "never again after a restart";
    EXPECT_EQ(State()["buttons"]["NewWorker"], "affordable");
}

// The hand is for a player who has tapped the intro but never reached rush mode: it shows when the squad
// falls back to calm, a touch hides it, and after the first rush it never shows again.
TEST_F(PresentationTest, TheTappingHandShowsUntilTheFirstRush) {
    GameSession& game = Launch();
    game.SetPref("is_first_worker", "0");  // the worker hint would take the stage as money comes in
    game.RunSeconds(1);
    game.Tap();
    game.RunSeconds(1);
    EXPECT_EQ(State()["tutorial"], nullptr) << "not while the squad is still pulling from the tap";
    game.RunSeconds(5);
    EXPECT_EQ(State()["tutorial"], "hand") << "calm again, after the hand's delay";
    game.Tap();
    game.RunFrames(2);
    EXPECT_EQ(State()["tutorial"], nullptr) << "a touch hides it";

    game.SetAutoTap(true);
    game.RunSeconds(4);
    EXPECT_EQ(State()["tap"]["state"], "RushMode");
    EXPECT_EQ(game.Prefs()["is_first_rush"], 0);
    game.SetAutoTap(false);
    game.RunSeconds(12);
    EXPECT_EQ(State()["tap"]["state"], "CalmMode");
    EXPECT_EQ(State()["tutorial"], nullptr) << "the player has found rush mode";

    Launch();
    m_session->RunSeconds(6);
    EXPECT_EQ(State()["tutorial"], nullptr) << "nor after a restart";
}

TEST_F(PresentationTest, TheSettingsSwitchesStoreReportAndMute) {
    GameSession& game = Launch();
    game.RunSeconds(1);  // the settings button takes presses once its screen has faded in
    EXPECT_FALSE(State()["settings"]["panelOpen"]);
    Click("SettingsButton");
    EXPECT_TRUE(State()["settings"]["panelOpen"]);
    game.RunSeconds(0.5);  // the panel fades in

    Click("SoundButton");
    Click("MusicButton");
    Click("HapticButton");
    const nlohmann::json settings = State()["settings"];
    EXPECT_FALSE(settings["sound"]);
    EXPECT_FALSE(settings["music"]);
    EXPECT_FALSE(settings["haptic"]);
    EXPECT_FALSE(settings["soundAudible"]);
    EXPECT_FALSE(settings["musicAudible"]);
    EXPECT_FALSE(settings["hapticsOn"]);
    EXPECT_EQ(game.Prefs()["Sound"], 0);
    EXPECT_EQ(game.Prefs()["Music"], 0);
    EXPECT_EQ(game.Prefs()["Haptic"], 0);
    bool soundReported = false, vibrationReported = false, opened = false;
    for (const AnalyticsRecord& record : Zentar::Recorded()) {
        const Params::Value* active = record.Parameters.Find("isActive");
        const bool off = active && std::get<std::string>(*active) == "False";
        soundReported = soundReported || (record.Name == "sound_button_clicked" && off);
        vibrationReported = vibrationReported || (record.Name == "vibration_button_clicked" && off);
        opened = opened || record.Name == "settings_opened";
    }
    EXPECT_TRUE(soundReported && vibrationReported && opened);

    // Muted sound plays nothing: the taps are asked for and not heard.
    const int heard = Audio::EffectsHeard();
    const int pulses = Haptics::Requested();
    game.Tap();
    game.RunFrames(2);
    EXPECT_GT(Audio::EffectsRequested(), 0);
    EXPECT_EQ(Audio::EffectsHeard(), heard);
    if (HapticManager* haptics = HapticManager::TryInstance()) haptics->HapticLight();
    EXPECT_EQ(Haptics::Requested(), pulses) << "vibration off: no pulse";

    Click("CloseButton");
    EXPECT_FALSE(State()["settings"]["panelOpen"]);

    Launch();
    EXPECT_FALSE(State()["settings"]["sound"]) << "stored";
    EXPECT_FALSE(State()["settings"]["soundAudible"]);
    EXPECT_FALSE(State()["settings"]["hapticsOn"]) << "the stored switch wins over the remote one";
}

TEST_F(PresentationTest, MuteSilencesTheRunButKeepsTheSwitches) {
    GameSession& game = Launch(true);
    game.Tap();
    game.RunFrames(2);
    const nlohmann::json settings = State()["settings"];
    EXPECT_TRUE(settings["mute"]);
    EXPECT_TRUE(settings["sound"]);
    EXPECT_FALSE(settings["soundAudible"]);
    EXPECT_EQ(Audio::EffectsHeard(), 0);
    EXPECT_GT(Audio::EffectsRequested(), 0);
}

TEST_F(PresentationTest, EffectsComeFromWarmPools) {
    GameSession& game = Launch();
    const nlohmann::json pools = State()["particles"];
    EXPECT_EQ(pools["CoinBurst"]["copies"], 16);
    EXPECT_EQ(pools["CoinBurst"]["live"], 0);
    game.Tap();
    game.RunSeconds(2.1);  // the first payment
    EXPECT_GE(State()["particles"]["CoinBurst"]["live"].get<int>(), 1) << "coins over the paying worker";
    EXPECT_EQ(State()["particles"]["CoinBurst"]["copies"], 16) << "taken from the pool, none made";
    game.SetAutoTap(true);
    game.RunSeconds(2);
    EXPECT_GE(State()["particles"]["RushStreaks"]["copies"].get<int>(), 2);
    game.RunSeconds(2);
    EXPECT_EQ(State()["particles"]["RushStreaks"]["live"], 0) << "one-shot streaks end";
}

}  // namespace
}  // namespace heave
