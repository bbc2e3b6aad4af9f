// The offers: the cycle of timed boosts on the game clock, the popup that stops the clock, the grants and
// their exact durations (across a restart too), the side bar that replays an offer for a video, the
// worker offer after a merge and the new-league screen's reward.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "levels/LevelTableManager.h"
#include "offers/OfferManager.h"
#include "offers/OfferSideUIController.h"
#include "offers/OfferUIController.h"
#include "platform/base/Random.h"
#include "platform/scene/Scene.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/UiSystem.h"
#include "support/GameTestSupport.h"
#include "ui/UiManager.h"

namespace heave {
namespace {

// Short durations, a fixed order, and a gap long enough that the boosts end before the next offer.
nlohmann::json QuickOffers(nlohmann::json order = {1, 2, 3}, int randomSeed = -1) {
    // An argument written as {} arrives as a default-constructed json, which is null and not an
    // empty list. Turning it into an array here lets a test ask for a cycle without any timed
    // offer by passing {}.
    if (order.is_null()) order = nlohmann::json::array();
    // nlohmann reads a brace list made only of name-and-value pairs as an object, so these nested
    // lists build the settings document directly. The 20, 20 and 15 second boosts fit into the 40
    // second gap, and the Effect of 1 is what the tests expect to find added to the squad's bonus.
    return {{"OfferCooldownDuration", 40},
            {"RandomSeed", randomSeed},
            {"OfferOrder", order},
            {"SpeedOffer", {{"isNull", false}, {"Duration", 20}, {"Effect", 1}}},
            {"IncomeOffer", {{"isNull", false}, {"Duration", 20}, {"Effect", 1}}},
            {"AutoTapOfferData", {{"isNull", false}, {"Duration", 15}}},
            {"CharacterOfferData", {{"isNull", false}, {"CharacterLevel", 0}}}};
}

// The offer settings travel as a JSON text inside the remote values, hence dump() and not a nested
// object. `extra` is taken by value, so the added key stays out of the caller's object while its
// own switches are kept.
nlohmann::json Remote(const nlohmann::json& offers, nlohmann::json extra = nlohmann::json::object()) {
    extra[support::VersionedKey("offer_data_json")] = offers.dump();
    return extra;
}

/// The shipped game on a save whose player has seen an interstitial (the offers' condition), started.
class OfferGame {
public:
    // The game is started twice on the same save. The first start is needed only to have a session
    // whose prefs can be written; the restart then begins with those prefs in place. The ad mode
    // is captured by value because the options callback belongs to the game and not to this call.
    explicit OfferGame(const std::string& name, const nlohmann::json& remote, AdMode ads = AdMode::Always)
        : m_game(name, remote, [ads](Options& options) { options.Ads = ads; }) {
        EXPECT_TRUE(m_game.Session().Start());
        m_game.Session().SetPref("interstitial", "1");
        m_game.Session().SetPref("is_first_worker", "0");
        m_game.Session().SetPref("is_first_merge", "0");
        Restart();
    }
    GameSession& Session() { return *m_session; }
    // The session pointer is taken anew from each restart, so a reference got from Session()
    // earlier must not be used after this. The half second of frames and the one second after the
    // tap are the 1.5 s that the cycle test subtracts from its ten.
    void Restart() {
        m_session = &m_game.Restart();
        EXPECT_TRUE(m_session->Start());
        m_session->RunFrames(30);
        m_session->Tap();  // the intro goes
        m_session->RunSeconds(1);
    }
    nlohmann::json State() const { return m_session->State(); }
    nlohmann::json Offers() const { return State()["offers"]; }
    double Clock() const { return State()["clock"]["time"].get<double>(); }
    /// Runs whole seconds until `done` holds, at most `limit` of them.
    template <class F>
    bool RunUntil(F done, int limit) {
        // The condition is tested before each second and once more after the last, so a limit of 3
        // gives up to four tests and three seconds. As a change is noticed only at these steps,
        // callers that measure the clock allow about one second of tolerance.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            m_session->RunSeconds(1);
        }
        return done();
    }
    /// As RunUntil, refusing every offer that opens meanwhile (its clock stands while it is open) and
    /// taking the first card of a skill offer.
    template <class F>
    bool RunUntilRefusing(F done, int limit) {
        // The refusing is done inside the condition, so a popup is out of the way before `done` is
        // asked. The time spent on closing popups comes on top of `limit`, which counts only the
        // whole seconds that RunUntil runs.
        return RunUntil(
            [&] {
                // The half second lets the popup fade in, as it takes no presses before; without
                // it the Click below would fail the test.
                if (PopupOpen()) {
                    m_session->RunSeconds(0.5);
                    Click("OfferRefuseButton");
                    m_session->RunFrames(2);
                }
                // A skill offer (after the level bands) is answered with its first card.
                const nlohmann::json skillOffer = State()["skillOffer"];
                // The object test has to come first: when no skill offer is there, the value has
                // no "shown" member to read.
                if (skillOffer.is_object() && skillOffer["shown"].get<bool>())
                    m_session->PickSkill(skillOffer["pair"][0].get<std::string>());
                return done();
            },
            limit);
    }
    /// Waits for the popup to open and its fade-in to end (it takes presses from then on).
    bool WaitForPopup(int limit) {
        if (!RunUntil([&] { return PopupOpen(); }, limit)) return false;
        m_session->RunSeconds(0.5);
        return true;
    }
    // The state reports a closed popup as null, and PopupKind relies on this to answer with an
    // empty text instead of reading a kind that is not there.
    bool PopupOpen() const { return !Offers()["popup"].is_null(); }
    std::string PopupKind() const { return PopupOpen() ? Offers()["popup"]["kind"].get<std::string>() : ""; }
    /// Clicks `name`; fails the test when the press does not reach it.
    void Click(const std::string& name) {
        std::string whyNot;
        EXPECT_EQ(m_session->Click(name, &whyNot), PressResult::Clicked) << name << ": " << whyNot;
    }
    /// Waits for the rewarded video on screen to end (the automatic viewer watches it).
    void WatchVideo() {
        // To be called right after the press that asks for the video. Two frames later the video
        // must be on screen, and two more frames are run after it has gone, before the caller
        // looks at what was granted.
        m_session->RunFrames(2);
        EXPECT_FALSE(State()["ads"]["showing"].is_null()) << "a video plays: " << State()["ads"].dump();
        RunUntil([&] { return State()["ads"]["showing"].is_null(); }, 60);
        m_session->RunFrames(2);
    }

private:
    support::ShippedGame m_game;
    // Points to the session inside m_game, which owns it; set by Restart and therefore valid once
    // the constructor is through.
    GameSession* m_session = nullptr;
};

// ---- the cycle --------------------------------------------------------------------------------------------

struct OrderCase {
    // `name` ends up in the save's name and in the test's name, so it holds letters only. `kinds`
    // lists the popups of one whole cycle in order and must not be empty, as the test takes its
    // first entry for the wrap-around.
    const char* name;
    nlohmann::json order;
    std::vector<std::string> kinds;
};

class OfferOrderTest : public ::testing::TestWithParam<OrderCase> {};

// The cycle is OfferOrder read through the three timed offers; other numbers are skipped; the first comes
// FIRST_OFFER_DISPLAY_TIME... after a start it comes 10 s ahead, then one gap apart.
TEST_P(OfferOrderTest, TheCycleShowsTheOrderedOffersOneGapApartAndStartsAgain) {
    const OrderCase& c = GetParam();
    OfferGame game(std::string("order-") + c.name, Remote(QuickOffers(c.order)));
    nlohmann::json next = game.Offers()["next"];
    ASSERT_FALSE(next.is_null()) << game.Offers().dump();
    // What is left until the first offer, in game clock time: ten seconds less the 1.5 s that
    // Restart has already run, so about 8.5.
    const double start = next["at"].get<double>() - game.Clock();
    // The cycle was scheduled at the start, a second and a half before this first look.
    EXPECT_NEAR(start, 10 - 1.5, 0.51) << "a start schedules the cycle ten seconds ahead";

    std::vector<std::string> seen;
    std::vector<double> at;
    // One offer more than the cycle holds, to see it begin again.
    for (std::size_t i = 0; i < c.kinds.size() + 1; ++i) {
        ASSERT_TRUE(game.WaitForPopup(200)) << "offer " << i << " never came";
        seen.push_back(game.PopupKind());
        // The clock is read while the popup holds it still, so the fade-in wait inside
        // WaitForPopup does not enter the gaps compared below.
        at.push_back(game.Clock());
        game.Click("OfferRefuseButton");
        game.Session().RunFrames(2);
        ASSERT_FALSE(game.PopupOpen());
    }
    // With the order 2, 7, 2, 0, 1 the expected popups are income, income, speed and then income
    // again.
    std::vector<std::string> expected = c.kinds;
    expected.push_back(c.kinds.front());  // the next cycle begins as the first did
    EXPECT_EQ(seen, expected);
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_NEAR(at[i] - at[i - 1], 40, 1.01) << "offer " << i << " one gap after the one before";
}

// In the second case 7 and 0 stand for none of the timed offers, so the order is read as 2, 2, 1.
// The repeated 2 is kept: a cycle may show the same kind twice in a row when the order says so.
INSTANTIATE_TEST_SUITE_P(
    Offers, OfferOrderTest,
    ::testing::Values(OrderCase{"SpeedIncomeAutoTap", {1, 2, 3}, {"speed", "income", "autoTap"}},
                      OrderCase{"RepeatsAndSkips", {2, 7, 2, 0, 1}, {"income", "income", "speed"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OfferShuffleTest, AShuffledCycleIsAPermutationThatNeverOpensWithTheOfferThatEndedTheLastOne) {
    // A fixed seed makes the 200 rounds below come out the same on each run.
    Random::InitState(7);
    Scene scene;
    auto* offers = scene.CreateObject("Offers")->AddComponent<OfferManager>();
    std::vector<OfferData> list = {SpeedOfferData{false, 10, 1}, IncomeOfferData{false, 20, 1},
                                   AutoTapOfferData{false, 30}};
    std::set<std::size_t> firsts;
    for (int round = 0; round < 200; ++round) {
        // Shuffle works in place, so the offer that ended the last cycle must be noted before the
        // call. The shuffled list then serves as the last cycle of the next round.
        const std::size_t last = list.back().index();
        offers->Shuffle(list);
        ASSERT_NE(list.front().index(), last) << "round " << round;
        std::vector<std::size_t> kinds;
        for (const OfferData& offer : list) kinds.push_back(offer.index());
        // Sorting takes the order out of the comparison: what remains to check is that each kind
        // is still there exactly once.
        std::sort(kinds.begin(), kinds.end());
        ASSERT_EQ(kinds, (std::vector<std::size_t>{0, 1, 2}));
        // Collects the kinds seen in front. Keeping the last offer away from the front could also
        // be met by a shuffle that favours one kind, which the count of three after the loop rules
        // out.
        firsts.insert(list.front().index());
    }
    EXPECT_EQ(firsts.size(), 3u) << "every offer opens a cycle sometimes";
    std::vector<OfferData> one = {SpeedOfferData{false, 10, 1}};
    offers->Shuffle(one);  // nothing to swap with: logged, no crash
    EXPECT_EQ(one.size(), 1u);
}

// ---- the popup and the grants ------------------------------------------------------------------------

TEST(OfferPopupTest, TheClockStandsWhileThePopupIsOpenAndARefusedOfferGoesToTheSideBar) {
    OfferGame game("popup", Remote(QuickOffers()));
    ASSERT_TRUE(game.WaitForPopup(60));
    EXPECT_EQ(game.PopupKind(), "speed");
    EXPECT_TRUE(game.State()["clock"]["paused"].get<bool>());
    const double clock = game.Clock();
    game.Session().RunSeconds(5);
    EXPECT_DOUBLE_EQ(game.Clock(), clock) << "the game clock stands while the popup is open";
    // Read while the popup is still open: the following offer is already scheduled by then, at a
    // fixed time of the game clock.
    const nlohmann::json next = game.Offers()["next"];
    game.Click("OfferRefuseButton");
    game.Session().RunSeconds(2);
    EXPECT_FALSE(game.PopupOpen());
    // A standing clock is accepted here only while an ad is on screen, since an ad may stop it as
    // well. Standing without an ad would mean that the closed popup had not let it go.
    EXPECT_FALSE(game.State()["clock"]["paused"].get<bool>() && game.State()["ads"]["showing"].is_null());
    EXPECT_GT(game.Clock(), clock);
    // The schedule is kept in game clock time, so the five seconds spent in the popup delay the
    // next offer for the player without changing its `at`.
    EXPECT_EQ(game.Offers()["next"]["at"], next["at"]) << "the cycle went on from where the clock stood";
    const nlohmann::json buttons = game.Offers()["sideBar"]["buttons"];
    ASSERT_EQ(buttons.size(), 1u) << buttons.dump();
    EXPECT_EQ(buttons[0]["kind"], "speed");
    // The refused offer is in the save too, which is what brings its button back after a restart.
    EXPECT_EQ(game.Session().Prefs()["offer_data_pref"].is_null(), false);
}

TEST(OfferPopupTest, AClaimedSpeedBoostDoublesThePowerForExactlyItsDurationAlsoAcrossARestart) {
    OfferGame game("speed", Remote(QuickOffers()));
    ASSERT_TRUE(game.WaitForPopup(60));
    ASSERT_EQ(game.PopupKind(), "speed");
    // The bonus before the claim is the baseline for the whole test: one more while the boost
    // runs, also after the restart, and exactly this value again at the end.
    const double before = game.State()["squad"]["bonusPower"].get<double>();
    game.Click("OfferClaimButton");
    game.WatchVideo();
    ASSERT_FALSE(game.PopupOpen()) << "a watched video closes the popup";
    EXPECT_DOUBLE_EQ(game.State()["squad"]["bonusPower"].get<double>(), before + 1);
    ASSERT_EQ(game.Offers()["boosts"].size(), 1u);
    const double started = game.Clock();
    // The full 20 seconds are still left once the video is over, so the time spent watching is not
    // taken from the boost.
    const int remaining = game.Offers()["boosts"][0]["remaining"];
    EXPECT_EQ(remaining, 20);

    // Half way, the game closes and opens again: the boost runs on for the time it had left.
    game.RunUntilRefusing([&] { return game.Clock() - started >= 9; }, 60);
    game.Restart();
    ASSERT_EQ(game.Offers()["boosts"].size(), 1u) << game.Offers().dump();
    // One more and not two: the running boost must be applied once when it is loaded, not on top
    // of a bonus that was already saved with it.
    EXPECT_DOUBLE_EQ(game.State()["squad"]["bonusPower"].get<double>(), before + 1) << "after the restart";
    const double restarted = game.Clock();
    const int left = game.Offers()["boosts"][0]["remaining"];
    // With 9 s played before the restart and 1.5 s in it, about 9.5 s should be left. The
    // subtraction works only because the game clock goes on from its saved time and does not begin
    // at zero.
    EXPECT_NEAR(left, 20 - (restarted - started), 1.01);

    game.RunUntilRefusing([&] { return game.Offers()["boosts"].empty(); }, 60);
    EXPECT_NEAR(game.Clock() - started, 20, 1.01) << "the boost lasted its duration of game clock";
    EXPECT_DOUBLE_EQ(game.State()["squad"]["bonusPower"].get<double>(), before) << "and took back its share";
    // The record of running boosts is removed with the last one, so a later start has nothing to
    // restore.
    EXPECT_TRUE(game.Session().Prefs()["offer_boosts_pref"].is_null()) << "nothing left to run on";
}

TEST(OfferPopupTest, AClaimedIncomeBoostRaisesTheIncomeAndItsSideButtonShowsARingThatRunsDown) {
    // The order holds only the income offer, so the first popup is certain to be the one wanted
    // here.
    OfferGame game("income", Remote(QuickOffers({2})));
    ASSERT_TRUE(game.WaitForPopup(60));
    ASSERT_EQ(game.PopupKind(), "income");
    const double before = game.State()["squad"]["bonusIncome"].get<double>();
    game.Click("OfferClaimButton");
    game.WatchVideo();
    EXPECT_DOUBLE_EQ(game.State()["squad"]["bonusIncome"].get<double>(), before + 1);
    game.Session().RunSeconds(6);
    // A claimed offer leaves a side button just as a refused one does. Six of its 20 seconds are
    // gone, so the ring must be partly filled; the test leaves open how much.
    nlohmann::json buttons = game.Offers()["sideBar"]["buttons"];
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_FALSE(buttons[0]["ring"].is_null()) << "the ring shows while the boost runs";
    const double ring = buttons[0]["ring"];
    EXPECT_LT(ring, 1.0);
    EXPECT_GT(ring, 0.0);
    game.RunUntilRefusing([&] { return game.Offers()["boosts"].empty(); }, 60);
    EXPECT_DOUBLE_EQ(game.State()["squad"]["bonusIncome"].get<double>(), before);
    // Two frames let the bar follow the end of the boost. The buttons are then read again, because
    // the json from before is a snapshot that does not change with the game.
    game.Session().RunFrames(2);
    buttons = game.Offers()["sideBar"]["buttons"];
    EXPECT_TRUE(buttons[0]["ring"].is_null()) << "ready again once the boost is over";
    EXPECT_TRUE(buttons[0]["ready"].get<bool>());
}

TEST(OfferPopupTest, AnAutoTapBoostTapsForItsDurationAndARefusedOneIsReplayedFromTheSideBar) {
    OfferGame game("autotap", Remote(QuickOffers({3})));
    ASSERT_TRUE(game.WaitForPopup(60));
    ASSERT_EQ(game.PopupKind(), "autoTap");
    game.Click("OfferRefuseButton");
    game.Session().RunFrames(2);
    // Refusing grants nothing by itself; the boost has to come from the side button below.
    EXPECT_FALSE(game.State()["tap"]["autoTap"].get<bool>());
    // The side bar shows once rewarded videos are available; its button plays the offer for a video.
    ASSERT_TRUE(game.RunUntil([&] { return game.Offers()["sideBar"]["shown"].get<bool>(); }, 30));
    game.Session().RunSeconds(0.5);  // the bar's fade-in
    game.Click("SideAutoTapButton");
    game.WatchVideo();
    EXPECT_TRUE(game.State()["tap"]["autoTap"].get<bool>());
    // Timed from the end of the video, as the replayed offer runs for its own full 15 seconds from
    // there.
    const double started = game.Clock();
    game.RunUntilRefusing([&] { return !game.State()["tap"]["autoTap"].get<bool>(); }, 60);
    EXPECT_NEAR(game.Clock() - started, 15, 1.01);
}

// With AdMode::Never a claim cannot be paid for with a video. The popup must neither grant the
// boost nor close, and it must not lock its buttons, because the clock stands until the player
// refuses.
TEST(OfferPopupTest, WithoutVideosEveryOfferStaysRefusable) {
    OfferGame game("never", Remote(QuickOffers()), AdMode::Never);
    ASSERT_TRUE(game.WaitForPopup(60));
    game.Click("OfferClaimButton");
    game.Session().RunSeconds(2);
    EXPECT_TRUE(game.PopupOpen()) << "no video: the popup stays open";
    EXPECT_TRUE(game.State()["clock"]["paused"].get<bool>());
    // Click fails the test when a press does not arrive, so this pair shows that both buttons
    // still work after a claim that led nowhere.
    game.Click("OfferClaimButton");  // still usable
    game.Click("OfferRefuseButton");
    game.Session().RunFrames(2);
    EXPECT_FALSE(game.PopupOpen());
    EXPECT_TRUE(game.Offers()["boosts"].empty());
    EXPECT_FALSE(game.Offers()["sideBar"]["shown"].get<bool>()) << "no video, no side bar";
    ASSERT_TRUE(game.WaitForPopup(60)) << "the cycle goes on";
}

TEST(OfferPopupTest, NoOfferOpensBeforeTheFirstInterstitialOrWhenSwitchedOff) {
    {
        // A fresh install: the flag is not set, so nothing is scheduled.
        support::ShippedGame game("no-inter", Remote(QuickOffers()),
                                  [](Options& options) { options.Ads = AdMode::Never; });
        // The game is used directly here, as OfferGame would set the interstitial pref that this
        // case needs to be missing.
        ASSERT_TRUE(game.Session().Start());
        // Thirty seconds are well past the ten after which a scheduled cycle would show its first
        // offer.
        game.Session().RunSeconds(30);
        const nlohmann::json offers = game.Session().State()["offers"];
        EXPECT_TRUE(offers["waitingForFirstInterstitial"].get<bool>());
        EXPECT_TRUE(offers["next"].is_null());
        EXPECT_TRUE(offers["popup"].is_null());
    }
    // This save does have the interstitial pref, so the switch alone must account for the missing
    // offers.
    OfferGame off("off", Remote(QuickOffers(), {{support::VersionedKey("rewarded_offers_enable"), "false"}}));
    off.Session().RunSeconds(30);
    EXPECT_FALSE(off.Offers()["enabled"].get<bool>());
    EXPECT_TRUE(off.Offers()["next"].is_null());
    EXPECT_FALSE(off.PopupOpen());
}

// ---- the side bar ------------------------------------------------------------------------------------

TEST(OfferSideBarTest, StoredButtonsComeBackAfterARestartAndALaterOfferReplacesItsKind) {
    OfferGame game("side", Remote(QuickOffers({2, 2})));
    ASSERT_TRUE(game.WaitForPopup(60));
    game.Click("OfferRefuseButton");
    // After this the button can only come from the save: the first offer of the new session is
    // still some seconds away.
    game.Restart();
    ASSERT_TRUE(game.RunUntil([&] { return game.Offers()["sideBar"]["shown"].get<bool>(); }, 30));
    nlohmann::json buttons = game.Offers()["sideBar"]["buttons"];
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]["kind"], "income");
    EXPECT_EQ(buttons[0]["duration"], 20);

    UiManager* ui = UiManager::TryInstance();
    ASSERT_NE(ui, nullptr);
    OfferSideUIController* side = ui->GetUi<OfferSideUIController>();
    ASSERT_NE(side, nullptr);
    // A second income offer is handed straight to the bar instead of waiting for the cycle. Its 45
    // seconds and effect 2 differ from the stored 20 and 1, so the checks can tell a replaced
    // button from one that was kept.
    side->AddOfferButton(IncomeOfferData{true, 45, 2});
    buttons = game.Offers()["sideBar"]["buttons"];
    ASSERT_EQ(buttons.size(), 1u) << "one button per kind";
    EXPECT_EQ(buttons[0]["effect"], 2);
    EXPECT_EQ(buttons[0]["duration"], 45);
}

TEST(OfferSideBarTest, SwitchedOffTheBarNeverShowsButStillStoresTheOffers) {
    OfferGame game("side-off",
                   Remote(QuickOffers(), {{support::VersionedKey("side_offer_enable"), "false"}}));
    ASSERT_TRUE(game.WaitForPopup(60));
    game.Click("OfferRefuseButton");
    // The videos are available in this game, so after this wait the switch is the only thing that
    // keeps the bar hidden.
    game.Session().RunSeconds(20);
    EXPECT_FALSE(game.Offers()["sideBar"]["shown"].get<bool>());
    EXPECT_FALSE(game.Offers()["sideBar"]["enabled"].get<bool>());
    EXPECT_EQ(game.Offers()["sideBar"]["buttons"].size(), 1u);
    std::string whyNot;
    // The session's own Click is used because the helper of OfferGame would take the refused press
    // for a failure.
    EXPECT_NE(game.Session().Click("SideSpeedButton", &whyNot), PressResult::Clicked);
}

// `key` is the pref that gets damaged and `value` the raw text written into it. `name` goes into
// the save's name and the test's name.
struct BadPrefCase {
    const char* name;
    const char* key;
    const char* value;
};

class OfferBadSaveTest : public ::testing::TestWithParam<BadPrefCase> {};

// A damaged record is one logged line: no button, no boost, and the game plays on.
TEST_P(OfferBadSaveTest, ADamagedRecordIsIgnored) {
    const BadPrefCase& c = GetParam();
    support::LogCapture log;
    OfferGame game(std::string("bad-") + c.name, Remote(QuickOffers()));
    // Written while the first session runs and read by the restart that follows. Until then no
    // offer has come, so a button or boost found later could only stem from the damaged record.
    game.Session().SetPref(c.key, c.value);
    game.Restart();
    // Long enough for the first offer, ten seconds after the start. Nobody refuses it, so its
    // popup is still open when the test looks.
    game.Session().RunSeconds(20);
    EXPECT_TRUE(game.Offers()["boosts"].empty());
    EXPECT_TRUE(game.Offers()["sideBar"]["buttons"].empty());
    EXPECT_TRUE(game.PopupOpen()) << "the cycle runs as usual";
}

// Three depths of damage: text that is no JSON, a list whose entries are numbers and not offers,
// and an object whose member has the wrong type.
INSTANTIATE_TEST_SUITE_P(Offers, OfferBadSaveTest,
                         ::testing::Values(BadPrefCase{"SideBar", "offer_data_pref", "{not json"},
                                           BadPrefCase{"SideBarKinds", "offer_data_pref", "[1, 2]"},
                                           BadPrefCase{"Boosts", "offer_boosts_pref", "{\"Boosts\": 3}"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the worker offer and the new league ---------------------------------------------------------------

TEST(OfferWorkerTest, AMergeIntoANewTopLevelOffersOneMoreWorkerOfThatLevel) {
    // The empty order keeps the timed offers out, so the popup awaited below can only be the one
    // that follows the merge.
    OfferGame game("worker", Remote(QuickOffers({}, -1)));
    GameSession& session = game.Session();
    session.AddMoney(1e6);
    std::string whyNot;
    const auto workersOfLevel = [&](int level) {
        int count = 0;
        // The state is kept in a named variable because State() returns a temporary; looping over
        // a part of that temporary would leave the loop reading freed memory.
        const nlohmann::json state = game.State();
        for (const nlohmann::json& worker : state["workers"])
            if (worker["level"] == level) ++count;
        return count;
    };
    // The results of these purchases are not checked one by one: the merge after them succeeds
    // only if there are enough workers to merge.
    for (int i = 0; i < 3; ++i) {
        session.Buy(DataType::NewWorker, &whyNot);
        session.RunSeconds(1);
    }
    ASSERT_TRUE(session.Buy(DataType::Merge, &whyNot)) << whyNot;
    ASSERT_TRUE(game.WaitForPopup(20)) << "the offer after the merge";
    ASSERT_EQ(game.PopupKind(), "worker");
    const int level = game.Offers()["popup"]["characterLevel"];
    // The settings give CharacterLevel 0, so a level of one or more cannot be theirs: it is taken
    // from the merge.
    EXPECT_GE(level, 1);
    // Counted after the merge, so the merged worker itself is already included and the claim has
    // to add exactly one.
    const int before = workersOfLevel(level);
    game.Click("OfferClaimButton");
    game.WatchVideo();
    session.RunSeconds(1);
    EXPECT_EQ(workersOfLevel(level), before + 1) << "one more worker of the merged level";
    EXPECT_EQ(game.Offers()["sideBar"]["buttons"][0]["kind"], "worker");
}

// The real thing: a squad strong enough for the next car reaches league 2, whose screen pays its reward.
TEST(NewLeagueTest, ALeagueChangeInPlayOpensTheScreenWithTheLeaguesReward) {
    OfferGame game("league-play", Remote(QuickOffers({}, -1)));
    GameSession& session = game.Session();
    // Auto tapping and a large sum of money let the squad grow strong without any presses by the
    // test. Purchases that are turned down on the way do not matter, only that the league is
    // reached in the end.
    session.SetAutoTap(true);
    session.AddMoney(1e9);
    for (int i = 0; i < 40; ++i) session.Buy(DataType::Power);
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 3; ++j) session.Buy(DataType::NewWorker);
        session.Buy(DataType::Merge);
        session.RunSeconds(2);
    }
    // The worker offers of the merges are turned down: the screen waits while one is open.
    ASSERT_TRUE(game.RunUntilRefusing([&] { return game.State()["newLeague"]["shown"].get<bool>(); }, 300))
        << "league " << game.State()["segment"];
    const nlohmann::json league = game.State()["newLeague"];
    EXPECT_EQ(league["league"], game.State()["segment"]);
    EXPECT_EQ(league["league"], 2);
    const double reward = league["money"];
    EXPECT_GT(reward, 0);
    game.Session().RunSeconds(0.5);
    // Read after the fade-in and right before the press, with no frame in between, so that running
    // income cannot mix with the reward.
    const double money = game.State()["money"];
    game.Click("NewLeagueClaimButton");
    // The reward may have a fraction but is paid in whole units: 1234.6 would add 1234.
    EXPECT_DOUBLE_EQ(game.State()["money"].get<double>() - money, std::floor(reward));
}

TEST(NewLeagueTest, TheRewardIsPaidOncePerLeagueChange) {
    OfferGame game("league", Remote(QuickOffers({}, -1)));
    LevelTableManager* table = LevelTableManager::TryInstance();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->SegmentCompleteOffer(), nullptr);
    // The league change is raised by hand with the reward first and the league second. A reward of
    // zero must not open the screen.
    table->SegmentCompleteOffer()->OnCompleted(0, 2);
    game.Session().RunSeconds(5);
    EXPECT_FALSE(game.State()["newLeague"]["shown"].get<bool>()) << "no reward, no screen";

    table->SegmentCompleteOffer()->OnCompleted(1500, 2);
    ASSERT_TRUE(game.RunUntil([&] { return game.State()["newLeague"]["shown"].get<bool>(); }, 10));
    game.Session().RunSeconds(0.5);  // its fade-in
    const nlohmann::json league = game.State()["newLeague"];
    EXPECT_EQ(league["money"], 1500);
    EXPECT_EQ(league["league"], 2);
    EXPECT_EQ(league["title"], "League 2\nPluton Van");
    const double money = game.State()["money"].get<double>();
    // Presses act at once, between frames: no income comes in between.
    game.Click("NewLeagueClaimButton");
    EXPECT_DOUBLE_EQ(game.State()["money"].get<double>() - money, 1500);
    std::string whyNot;
    // Whether this press still reaches the button is left open; what counts is that the money does
    // not grow again. No frame has run since the baseline was read.
    game.Session().Click("NewLeagueClaimButton", &whyNot);  // a second press while it fades out
    EXPECT_DOUBLE_EQ(game.State()["money"].get<double>() - money, 1500) << "paid once";
    game.Session().RunSeconds(1);
    EXPECT_FALSE(game.State()["newLeague"]["shown"].get<bool>());
}

}  // namespace
}  // namespace heave
