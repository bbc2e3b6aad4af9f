// The skill model on the persistent clock: levels and grades, casts, cooldowns and their refusals, the
// offer rhythm and rotation, the pick of an offer card, and a cast that outlives a restart.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "levels/LevelTableManager.h"
#include "levels/ReturningUserManager.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Analytics.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "skills/SkillManager.h"
#include "skills/TimeManager.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

// Builds a skill's remote settings by hand, so a test can fix its numbers instead of relying on
// the shipped ones. Each effect lists its strength first and its duration in seconds second.
SkillRemoteSerializable Entry(SkillType type, std::vector<SkillEffect> effects, std::vector<int> grades) {
    SkillRemoteSerializable entry;
    entry.Type = type;
    entry.Effects = std::move(effects);
    entry.GradeUpLevels = std::move(grades);
    return entry;
}

// Runs the skills without the rest of the game: a scene holding only the clock, the level table
// and the skill manager, over a preference store kept in memory. The store belongs to the fixture
// rather than the scene, so calling Build() again inside a test acts as a restart of the game.
class SkillTest : public ::testing::Test {
protected:
    // The store must be in place before Build(), because the clock and the skills load their saved
    // state from it. The recorded analytics are shared by the whole process, so they are emptied
    // for Count() to see just this test's events.
    void SetUp() override {
        store = std::make_shared<MemoryPrefStore>();
        PlayerPrefs::Use(store);
        Zentar::ClearRecorded();
        Build();
    }
    // The scene goes first, while the preference store is still there. The clock's event is static
    // and outlives the scene, so its listeners are cleared before the next test builds new
    // objects.
    void TearDown() override {
        scene.reset();
        TimeManager::OnTimeUpdateSecond.Clear();
        PlayerPrefs::Use(nullptr);
    }

    // A scene with the clock, a level table of the given bands and the skills; the prefs carry over.
    void Build(std::vector<SkillOfferFrequencySerializable> bands = {{30, 5}, {1001, 8}}) {
        // The old scene is destroyed before the new one is created, so two clocks never run side
        // by side. Pointers and references taken from the old scene are invalid from here on.
        scene.reset();
        scene = std::make_unique<Scene>();
        clock = scene->CreateObject("TimeManager")->AddComponent<TimeManager>();
        LevelTableSerializable table;
        table.SkillOfferFrequencies = std::move(bands);
        scene->CreateObject("LevelTableManager")->AddComponent<LevelTableManager>()->SetTable(table);
        skills = scene->CreateObject("SkillManager")->AddComponent<SkillManager>();
        // The clock has to restore its saved time before the skills load, since they judge a
        // stored cast or cooldown against it.
        clock->Initialize();
        skills->Initialize();
    }
    Skill& Get(SkillType type) { return *skills->GetSkill(type); }
    int Count(const std::string& event) const {
        int n = 0;
        for (const AnalyticsRecord& record : Zentar::Recorded()) n += record.Name == event;
        return n;
    }

    std::shared_ptr<MemoryPrefStore> store;
    std::unique_ptr<Scene> scene;
    TimeManager* clock = nullptr;
    SkillManager* skills = nullptr;
};

TEST_F(SkillTest, TheValueFollowsTheLevelAndKeepsTheLastEntryBeyondTheList) {
    Skill& skill = Get(SkillType::Discount);
    skill.Init(Entry(SkillType::Discount, {{10, 1, 1}, {20, 2, 2}, {30, 3, 3}}, {0, 3, 6}));
    struct Case {
        int level;
        float effect;
        int grade;
    };
    // Level -1 means not owned: it shows the first entry's effect with grade 0. Level 2 picks the
    // third entry, 30, and higher levels stay there. The grade thresholds 0, 3 and 6 give grade 1
    // from level 0 and grade 2 from level 3; reaching 6 adds nothing, as the grade stops at 2.
    const Case cases[] = {{-1, 10, 0}, {0, 10, 1}, {2, 30, 1}, {3, 30, 2},
                          {5, 30, 2},  {6, 30, 2}, {9, 30, 2}};
    for (const Case& c : cases) {
        skill.ChangePrefLevel(c.level);
        EXPECT_EQ(skill.GetValue().Effect, c.effect) << "level " << c.level;
        EXPECT_EQ(skill.GetGrade(), c.grade) << "level " << c.level;
    }
    EXPECT_EQ(PlayerPrefs::GetInt("Discount_SkillPref", -1), 9) << "the level lives in the preference store";
}

TEST_F(SkillTest, TheNamesAndExplanationsOfTheKinds) {
    Skill& vehicle = Get(SkillType::Vehicle);
    vehicle.Init(Entry(SkillType::Vehicle, {{0.5f, 20, 60}}, {0, 4, 8}));
    // The card describes the level that a pick would give, counted from one: stored level 3 would
    // become 4, which reads as LVL5. With a single effect in the list, that level still uses the
    // duration of 20.
    vehicle.ChangePrefLevel(3);
    EXPECT_EQ(vehicle.GetName(), "LVL5 Vespa");
    EXPECT_EQ(vehicle.GetExplanation(), "Increase Duration to 20");
    EXPECT_EQ(vehicle.GetSkillSprite(), "Vehicle_1");
    Skill& cheer = Get(SkillType::Cheerleader);
    // This skill is still unowned, so its name is the unlock text. Its effect is a share added to
    // the normal income, so 0.5 reads as 150 percent, whereas the discount's 12.5 further down is
    // already a percentage and is printed as it is.
    cheer.Init(Entry(SkillType::Cheerleader, {{0.5f, 30, 90}}, {0}));
    EXPECT_EQ(cheer.GetName(), "UNLOCK CHEERLEADER");
    EXPECT_EQ(cheer.GetExplanation(), "+%150 Income for 30 SEC");
    Skill& discount = Get(SkillType::Discount);
    discount.Init(Entry(SkillType::Discount, {{12.5f, 30, 90}}, {0}));
    EXPECT_EQ(discount.GetExplanation(), "+%12.5 Discount for 30 SEC");
}

TEST_F(SkillTest, TheOfferRhythmFollowsTheBands) {
    LevelTableSkillOfferChecker checker;
    Build({{0, 5}});
    std::vector<int> distances;
    for (int level = 1; level <= 5; ++level)
        distances.push_back(skills->OfferChecker().GetSkillOfferDistance(level));
    // With a frequency of 5 the distance is 5 minus the remainder of the level: level 1 gives 4
    // and level 4 gives 1. Level 5 is itself an offer level, so it gives the full 5 to the next
    // one, not 0.
    EXPECT_EQ(distances, (std::vector<int>{4, 3, 2, 1, 5}));
    EXPECT_TRUE(skills->OfferChecker().ShouldShowSkillOffer(10));
    EXPECT_FALSE(skills->OfferChecker().ShouldShowSkillOffer(11));

    // A band's first number is an exclusive upper limit: level 9 still belongs to the band below
    // 10 and has frequency 3, while level 10 already falls into the next one with frequency 5.
    Build({{10, 3}, {1000, 5}});
    for (int level = 1; level < 10; ++level) {
        skills->OfferChecker().SetInterval(level);
        EXPECT_EQ(skills->OfferChecker().Frequency(), 3) << "level " << level;
    }
    for (int level : {10, 500, 999}) {
        skills->OfferChecker().SetInterval(level);
        EXPECT_EQ(skills->OfferChecker().Frequency(), 5) << "level " << level;
    }
    // A frequency of zero cannot be divided by, so it has to be handled as a case of its own,
    // giving distance 0 and no offer.
    Build({{0, 0}});
    EXPECT_EQ(skills->OfferChecker().GetSkillOfferDistance(4), 0)
        << "a band without a frequency offers nothing";
    EXPECT_FALSE(skills->OfferChecker().ShouldShowSkillOffer(0));
}

TEST_F(SkillTest, TheOffersRotateAcrossRestarts) {
    const int count = static_cast<int>(skills->OfferController().Remote().SkillOfferDataList.size());
    ASSERT_GE(count, 2) << "the shipped rotation is never empty";
    std::vector<std::vector<SkillType>> seen;
    // One round more than there are entries brings the rotation back to its start: with three
    // entries, the fourth offer equals the first. As each round rebuilds the scene, the position
    // can come only from the preferences.
    for (int i = 0; i < count + 1; ++i) {
        Build();  // a restart between offers
        seen.push_back(skills->OfferController().GetCurrentOffers().SkillTypes);
    }
    EXPECT_EQ(seen.front(), seen.back()) << "the rotation wraps";
    EXPECT_NE(seen[0], seen[1]);
    // The stored position is not wrapped; it keeps counting the offers handed out, and the wrap
    // happens when an entry is looked up.
    EXPECT_EQ(PlayerPrefs::GetInt(SkillOfferController::ORDER_PREF, 0), count + 1);
}

TEST_F(SkillTest, APickedCardLevelsUpFiresAndRunsItsDurationAndCooldownOnTheClock) {
    skills->ShowOffers({SkillType::Discount, SkillType::Cheerleader});
    ASSERT_TRUE(skills->IsOfferShown());
    ASSERT_TRUE(skills->PickCard(0));
    Skill& discount = Get(SkillType::Discount);
    EXPECT_FALSE(skills->IsOfferShown());
    // A skill starts at level -1, so its first pick lifts it to level 0, the first one owned.
    EXPECT_EQ(discount.GetLevel(), 0);
    ASSERT_EQ(discount.Phase(), SkillPhase::Active);
    EXPECT_TRUE(skills->Contains(&discount));
    EXPECT_FALSE(skills->Contains(&Get(SkillType::Cheerleader))) << "the other card is rejected";
    const std::vector<AnalyticsRecord> events = Zentar::Recorded();
    ASSERT_FALSE(events.empty());
    bool levelUp = false;
    for (const AnalyticsRecord& record : events)
        if (record.Name == "skill_level_up") levelUp = true;
    EXPECT_TRUE(levelUp);
    EXPECT_EQ(Count("skill_offer_result"), 1);

    const int duration = discount.GetValue().Duration;
    const int cooldown = discount.GetValue().Cooldown;
    const double castAt = clock->GetTotalSeconds();
    int disabled = 0;
    // The listener is added after the pick, so the counter covers just the two attempts below. The
    // refused button press does not raise the event; the direct cast does, which makes exactly
    // one.
    discount.Events.OnSkillDisable.Add([&] { ++disabled; });
    EXPECT_FALSE(skills->PressSkillButton(SkillType::Discount))
        << "a casting skill's button is not interactable";
    discount.CastSkill(false);
    EXPECT_EQ(disabled, 1) << "a cast while not ready is refused";

    // The run stops 1.5 seconds short of the end, and the next two seconds carry it half a second
    // past. This brackets the change of phase without asking for an exact frame.
    scene->RunSeconds(duration - 1.5);
    EXPECT_EQ(discount.Phase(), SkillPhase::Active);
    scene->RunSeconds(2);
    ASSERT_EQ(discount.Phase(), SkillPhase::Cooldown) << "the effect ends when the duration runs out";
    EXPECT_LE(clock->GetTotalSeconds() - castAt, duration + 1);
    const int left = discount.RemainingSeconds();
    // The cooldown has been running for about half a second here; the margin of 3 leaves room for
    // whole-second counting.
    EXPECT_GT(left, cooldown - 3);
    scene->RunSeconds(cooldown / 2.0);
    EXPECT_LT(discount.RemainingSeconds(), left) << "the cooldown runs down";
    // The two halves add up to the whole cooldown, and the 2 extra seconds make sure that it is
    // over.
    scene->RunSeconds(cooldown / 2.0 + 2);
    EXPECT_EQ(discount.Phase(), SkillPhase::Ready);
    EXPECT_TRUE(skills->PressSkillButton(SkillType::Discount));
    EXPECT_EQ(discount.Phase(), SkillPhase::Active);
}

TEST_F(SkillTest, ARewardedCastSkipsTheCooldown) {
    Skill& cheer = Get(SkillType::Cheerleader);
    cheer.OnSkillSelected();
    scene->RunSeconds(cheer.GetValue().Duration + 2);
    ASSERT_EQ(cheer.Phase(), SkillPhase::Cooldown);
    // The argument marks the cast as rewarded, which lets it through during a cooldown; the same
    // call with false is refused while the skill is not ready. The new cast gets its full
    // duration, not what was left of anything before.
    cheer.CastSkill(true);
    EXPECT_EQ(cheer.Phase(), SkillPhase::Active);
    EXPECT_EQ(cheer.RemainingSeconds(), cheer.GetValue().Duration);
    EXPECT_EQ(skills->SkillController().CheerleaderCount(), cheer.GetGrade() + 1);
    scene->RunSeconds(cheer.GetValue().Duration + 2);
    EXPECT_EQ(skills->SkillController().CheerleaderCount(), 0) << "the cheerleaders leave with the effect";
}

TEST_F(SkillTest, SkillsAtTheirOfferCapAreOfferedAsIncome) {
    for (SkillType type : {SkillType::Vehicle, SkillType::Discount}) {
        Skill& skill = Get(type);
        // Level 100 lies beyond the offer cap of both kinds, so neither may be offered again. Each
        // card is replaced on its own, which is why the same kind can appear twice in one offer.
        skill.ChangePrefLevel(100);
        EXPECT_FALSE(skill.IsSkillOfferEnable());
    }
    skills->ShowOffers({SkillType::Vehicle, SkillType::Discount});
    ASSERT_TRUE(skills->IsOfferShown());
    EXPECT_EQ(skills->OfferSkills()[0]->GetSkillType(), SkillType::Income);
    EXPECT_EQ(skills->OfferSkills()[1]->GetSkillType(), SkillType::Income);
    skills->ShowOffers({SkillType::Vehicle});
    EXPECT_TRUE(skills->IsOfferShown()) << "a list of one type changes nothing";
}

TEST_F(SkillTest, WithoutAnInterstitialSeenNoClaimAllIsShownAndNoThanksWaitsForTheRewardedType) {
    // Both buttons depend on the kind of offer, and this call without a type gives the free one.
    // The refused no-thanks must also leave the offer open, so that a card still has to be picked.
    skills->ShowOffers({SkillType::Vehicle, SkillType::Cheerleader});
    EXPECT_FALSE(skills->IsClaimAllShown());
    EXPECT_FALSE(skills->NoThanks()) << "the free offer has no no-thanks button";
    EXPECT_TRUE(skills->IsOfferShown());
}

TEST_F(SkillTest, ACastOutlivesARestartAndEndsWhenItsDurationRunsOut) {
    Skill& vehicle = Get(SkillType::Vehicle);
    vehicle.OnSkillSelected();
    skills->AddSkill(&vehicle);
    const int duration = vehicle.GetValue().Duration;
    scene->RunSeconds(5.5);
    const int leftBefore = vehicle.RemainingSeconds();
    const double clockBefore = clock->GetTotalSeconds();
    Build();  // the game closes and opens again
    // Build() has replaced the skill manager, so the skill is fetched anew; the earlier reference
    // must not be used any more.
    Skill& again = Get(SkillType::Vehicle);
    // The fraction of a second is lost on saving: a clock at 7.5 comes back as 7. The remaining
    // time can therefore differ by up to a second, which the tolerance below allows for.
    EXPECT_EQ(clock->GetTotalSeconds(), std::floor(clockBefore)) << "the clock is saved in whole seconds";
    ASSERT_EQ(again.Phase(), SkillPhase::Active) << "the cast goes on after the restart";
    EXPECT_NEAR(again.RemainingSeconds(), leftBefore, 1);
    EXPECT_TRUE(skills->Contains(&again)) << "an owned skill is on the panel again";
    EXPECT_EQ(skills->SkillController().VehicleGrade(), again.GetGrade()) << "its effect is applied again";
    // This stops about 1.2 seconds before the restored end, and the two seconds after it cross
    // that end. The cast thus finishes at its original end time and does not start its duration
    // over.
    scene->RunSeconds(again.RemainingSeconds() - 1.2);
    EXPECT_EQ(again.Phase(), SkillPhase::Active);
    scene->RunSeconds(2);
    EXPECT_EQ(again.Phase(), SkillPhase::Cooldown);
    // A grade of -1 stands for no vehicle in use, as 0 is a valid grade.
    EXPECT_EQ(skills->SkillController().VehicleGrade(), -1);
    // About 5.5 seconds of the cast had passed at clockBefore, so taking off 5 lands just after
    // its start. Adding the duration and 2 seconds of slack limits the whole cast, restart
    // included.
    EXPECT_LE(clock->GetTotalSeconds(), clockBefore - 5 + duration + 2);

    Build();  // a restart during the cooldown keeps the cooldown
    EXPECT_EQ(Get(SkillType::Vehicle).Phase(), SkillPhase::Cooldown);
    EXPECT_FALSE(skills->PressSkillButton(SkillType::Vehicle));
}

TEST_F(SkillTest, ADamagedStoredPhaseLeavesTheSkillReady) {
    // Level 0 makes the skill owned, so the button press at the end can succeed. The damaged
    // values are written before Build(), because stored phases are read when the skills
    // initialize.
    Get(SkillType::Discount).ChangePrefLevel(0);
    PlayerPrefs::SetInt("Discount_SkillPhase", 1);
    PlayerPrefs::SetString("Discount_SkillEnd", "not a number");
    Build();
    EXPECT_EQ(Get(SkillType::Discount).Phase(), SkillPhase::Ready);
    EXPECT_TRUE(skills->PressSkillButton(SkillType::Discount));
}

TEST_F(SkillTest, TheStateShowsEverySkillAndTheOffer) {
    // Offering a skill does not grant it: Income is on a card here, yet it still reports itself as
    // not owned.
    skills->ShowOffers({SkillType::Income, SkillType::NewWorker});
    const nlohmann::json state = skills->GetStateJson();
    ASSERT_EQ(state["skills"].size(), 5u);
    EXPECT_EQ(state["skills"]["Income"]["owned"], false);
    EXPECT_EQ(state["skills"]["Income"]["state"], "ready");
    EXPECT_EQ(state["skillOffer"]["shown"], true);
    EXPECT_EQ(state["skillOffer"]["pair"][0], "Income");
    EXPECT_EQ(state["skillOffer"]["type"], "Default");
}

class ReturningUserTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::Use(std::make_shared<MemoryPrefStore>()); }
    void TearDown() override { PlayerPrefs::Use(nullptr); }
};

// Both scenes share the fixture's preference store, so the second one stands for a later start of
// the same installation. The saved squad is the same size both times, which leaves the stored mark
// as the reason for the different answer.
TEST_F(ReturningUserTest, OnlyTheFirstStartWithASavedSquadIsReturning) {
    {
        Scene scene;
        auto* users = scene.CreateObject("Users")->AddComponent<ReturningUserManager>();
        EXPECT_TRUE(users->IsFirstTimeAndIsReturningUser(3));
        EXPECT_FALSE(users->IsFirstTimeAndIsReturningUser(0)) << "a fresh install is not returning";
    }
    Scene later;
    auto* users = later.CreateObject("Users")->AddComponent<ReturningUserManager>();
    EXPECT_FALSE(users->IsFirstTimeAndIsReturningUser(3)) << "the check is spent on the first start";
}

// The whole game: the first offer after the level the table says, a pick that shows in the squad, its
// ring running down, and a cooldown skipped with a video.
TEST(SkillGameTest, TheFirstOfferComesAfterLevelFiveAndAPickedVehicleSpeedsTheSquad) {
    // Without the timed offers: a popup left open would stop the game clock the skill runs on.
    support::ShippedGame game(
        "skills",
        support::ReferenceTuningValues({{support::VersionedKey("rewarded_offers_enable"), "false"}}),
        [](Options& options) { options.Ads = AdMode::Always; });
    GameSession& session = game.Session();
    ASSERT_TRUE(session.Start());
    // Nobody plays in this test, so automatic taps have to carry the squad through the levels
    // until an offer appears.
    session.SetAutoTap(true);
    nlohmann::json state = session.State();
    // Sixty rounds of five seconds are the five minutes allowed. The state is read after each
    // round so that the loop stops with the offer still open.
    for (int i = 0; i < 60 && !state["skillOffer"]["shown"].get<bool>(); ++i) {
        session.RunSeconds(5);
        state = session.State();
    }
    ASSERT_TRUE(state["skillOffer"]["shown"].get<bool>()) << "an offer within five minutes of play";
    // The offer comes once level 5 is finished, when the state already counts the next level.
    EXPECT_EQ(state["level"].get<int>(), 6) << "the first band offers after every fifth level";
    const std::string first = state["skillOffer"]["pair"][0];
    std::string whyNot;
    ASSERT_TRUE(session.PickSkill("Vehicle", &whyNot)) << whyNot << " (offered: " << first << ")";
    state = session.State();
    EXPECT_FALSE(state["skillOffer"]["shown"].get<bool>());
    EXPECT_EQ(state["skills"]["Vehicle"]["state"], "active");
    const double during = state["squad"]["bonusPower"].get<double>();
    EXPECT_GT(during, 1.0) << "the vehicle adds power";
    const int duration = state["skills"]["Vehicle"]["remaining"];
    EXPECT_FALSE(session.PressSkill("Vehicle", &whyNot)) << "a casting skill's button ignores a press";

    // The game clock stands still under an interstitial, so the duration may take longer in play time.
    for (int i = 0; i < 4 * duration && state["skills"]["Vehicle"]["state"] == "active"; ++i) {
        session.RunSeconds(1);
        state = session.State();
    }
    ASSERT_EQ(state["skills"]["Vehicle"]["state"], "cooldown");
    // (An environment mini-game may change the power too, so only the drop is certain.)
    EXPECT_LT(state["squad"]["bonusPower"].get<double>(), during) << "the effect ended with the duration";
    const int cooldown = state["skills"]["Vehicle"]["remaining"];
    session.RunSeconds(5);
    EXPECT_LT(session.State()["skills"]["Vehicle"]["remaining"].get<int>(), cooldown) << "the ring runs down";

    // During a cooldown a press is accepted because it starts the video, unlike the press during
    // the cast above. The skill fires only after the video, so the loop below gives it up to sixty
    // seconds.
    ASSERT_TRUE(session.PressSkill("Vehicle", &whyNot)) << whyNot;
    for (int i = 0; i < 60 && session.State()["skills"]["Vehicle"]["state"] != "active"; ++i)
        session.RunSeconds(1);
    EXPECT_EQ(session.State()["skills"]["Vehicle"]["state"], "active") << "the video skipped the cooldown";
}

}  // namespace
}  // namespace heave
