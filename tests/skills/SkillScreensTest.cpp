// The skills on screen in the shipped game: the panel's buttons in their two columns, their rings
// through a cast and its cooldown, the cooldown's video; the offer screen's cards, its buttons and what
// it hides while it is up; the cheerleaders the skill shows beside the squad.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "core/VornGameManager.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/TopBarCanvasController.h"
#include "leaderboard/LeaderboardScroller.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "skills/CheerleaderController.h"
#include "skills/Skill.h"
#include "skills/SkillActiveButtonController.h"
#include "skills/SkillActivePanelController.h"
#include "skills/SkillButtonComponent.h"
#include "skills/SkillManager.h"
#include "skills/SkillOfferUIController.h"
#include "support/GameTestSupport.h"
#include "ui/UiManager.h"

namespace heave {
namespace {

constexpr SkillType KINDS[] = {SkillType::Vehicle, SkillType::Cheerleader, SkillType::NewWorker,
                               SkillType::Income, SkillType::Discount};

class SkillScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Session().Start());
        for (const char* seen : {"is_first_worker", "is_first_merge", "is_first_rush"})
            Session().SetPref(seen, "0");
        Session().RunFrames(2);
        Session().Tap();  // the intro goes
        Session().RunFrames(30);
        ASSERT_NE(Skills(), nullptr);
    }

    GameSession& Session() { return game.Session(); }
    Scene& GameScene() { return Session().GetScene(); }
    SkillManager* Skills() { return GameScene().TryGet<SkillManager>(); }
    SkillActivePanelController* Panel() {
        return GameScene().TryGet<UiManager>()->FindUi<SkillActivePanelController>();
    }
    SkillOfferUIController* Offer() {
        return GameScene().TryGet<UiManager>()->FindUi<SkillOfferUIController>();
    }
    nlohmann::json Ring(const char* kind) { return Session().State()["skills"][kind]["ring"]; }
    PressResult Click(const std::string& name) { return Session().Click(name); }
    void Own(SkillType type) {
        Skill* skill = Skills()->GetSkill(type);
        skill->ChangePrefLevel(0);
        Skills()->AddSkill(skill);
    }
    int Children(const char* column) {
        GameObject* object = Panel()->GetGameObject().FindChild(column);
        return object ? static_cast<int>(object->Children().size()) : -1;
    }

    support::ShippedGame game{::testing::UnitTest::GetInstance()->current_test_info()->name(),
                              [](Options& options) { options.Ads = AdMode::Always; }};
};

// Five owned skills: the first two in the right column, three in the left, one button per kind, each
// named for its kind and laid out one under another.
TEST_F(SkillScreensTest, OwnedSkillsFillTheRightColumnFirst) {
    for (SkillType type : KINDS) Own(type);
    Own(SkillType::Income);  // a kind on the panel already adds no second button
    EXPECT_EQ(Children("RightColumn"), 2);
    EXPECT_EQ(Children("LeftColumn"), 3);
    EXPECT_EQ(Panel()->Skills().size(), 5u);
    for (SkillType type : KINDS)
        EXPECT_NE(GameScene().Find("SkillButton_" + std::string(SkillTypeName(type))), nullptr)
            << SkillTypeName(type);
    // The left column stacks its three buttons from the top down, each below the one before.
    const std::vector<GameObject*>& left = Panel()->GetGameObject().FindChild("LeftColumn")->Children();
    float previous = 1;
    for (const GameObject* button : left) {
        const float y = button->GetComponent<RectTransform>()->AnchoredPosition().y;
        EXPECT_LT(y, previous);
        previous = y - 1;
    }
}

// A tap fires the skill; its duration ring runs down while the button ignores taps, the cooldown ring
// and the video badge follow, and the video fires the skill again at once.
TEST_F(SkillScreensTest, AButtonShowsItsCastThenItsCooldownAndItsVideoSkipsIt) {
    Own(SkillType::Discount);
    EXPECT_TRUE(Ring("Discount")["shown"].is_null()) << "a ready skill waits for its first cast";
    ASSERT_EQ(Click("SkillButton_Discount"), PressResult::Clicked);
    nlohmann::json state = Session().State()["skills"]["Discount"];
    EXPECT_EQ(state["state"], "active");
    EXPECT_EQ(state["ring"]["shown"], "duration");
    EXPECT_EQ(Click("SkillButton_Discount"), PressResult::NotInteractable) << "a casting skill's button";
    Session().RunSeconds(3);
    const double running = Ring("Discount")["fill"].get<double>();
    EXPECT_LT(running, 1.0);
    EXPECT_GT(running, 0.0);

    for (int i = 0; i < 600 && Session().State()["skills"]["Discount"]["state"] == "active"; ++i)
        Session().RunSeconds(1);
    nlohmann::json ring = Ring("Discount");
    ASSERT_EQ(ring["shown"], "cooldown");
    EXPECT_TRUE(ring["video"].get<bool>()) << "the cooldown offers its video";
    EXPECT_EQ(Click("SkillButton_Discount"), PressResult::NotInteractable) << "a cooling-down skill's button";
    const double before = ring["fill"].get<double>();
    Session().RunSeconds(4);
    EXPECT_LT(Ring("Discount")["fill"].get<double>(), before) << "the cooldown ring runs down";

    ASSERT_EQ(Click("SkillVideo_Discount"), PressResult::Clicked);
    for (int i = 0; i < 60 && Session().State()["skills"]["Discount"]["state"] != "active"; ++i)
        Session().RunSeconds(1);
    EXPECT_EQ(Session().State()["skills"]["Discount"]["state"], "active") << "the video skipped the cooldown";
    EXPECT_EQ(Ring("Discount")["shown"], "duration");
    EXPECT_FALSE(Ring("Discount")["video"].get<bool>());
}

// The offer screen: its cards read as the skills say, the leaderboard and the top bar step aside while
// it is up, and a picked card puts its skill on the panel, fired, with its cheerleaders beside the squad.
TEST_F(SkillScreensTest, TheOfferScreensCardsPickASkillAndTheScreenHidesTheBoardMeanwhile) {
    Session().RunSeconds(5);  // the leaderboard has set itself up
    Skills()->ShowOffers({SkillType::Vehicle, SkillType::Cheerleader});
    Session().RunSeconds(1);
    ASSERT_TRUE(Offer()->Canvas()->Enabled());
    const auto text = [&](int card, const char* part) {
        return Offer()->Card(card)->GetGameObject().FindChild(part)->GetComponent<Text>()->GetText();
    };
    EXPECT_EQ(text(0, "Name"), "LVL1 Scooter");
    EXPECT_EQ(text(1, "Name"), "UNLOCK CHEERLEADER");
    EXPECT_EQ(text(1, "Explanation").rfind("+%", 0), 0u) << text(1, "Explanation");
    const LeaderboardScroller* board = GameScene().TryGet<LeaderboardScroller>();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetGameObject().GetComponent<CanvasGroup>()->Alpha(), 0.0f);
    EXPECT_FALSE(GameScene().TryGet<TopBarCanvasController>()->Canvas()->Enabled());
    EXPECT_EQ(Click("SkillNoThanks"), PressResult::Hidden) << "a free offer has no no-thanks";
    // A level that starts meanwhile leaves the upgrade panel aside too.
    GameScene().TryGet<IncrementalCanvasController>()->Show();  // as a level start does, then its event
    VornGameManager::OnLevelStart.Invoke();
    Session().RunSeconds(1);
    EXPECT_FALSE(GameScene().TryGet<IncrementalCanvasController>()->Canvas()->Enabled());

    ASSERT_EQ(Click("SkillCard_1"), PressResult::Clicked);
    Session().RunSeconds(1);
    const nlohmann::json state = Session().State();
    EXPECT_FALSE(state["skillOffer"]["shown"].get<bool>());
    EXPECT_FALSE(Offer()->Canvas()->Enabled());
    EXPECT_EQ(board->GetGameObject().GetComponent<CanvasGroup>()->Alpha(), 1.0f);
    EXPECT_TRUE(GameScene().TryGet<TopBarCanvasController>()->Canvas()->Enabled());
    EXPECT_EQ(state["skills"]["Cheerleader"]["state"], "active");
    EXPECT_EQ(state["skills"]["Cheerleader"]["ring"]["shown"], "duration");
    int shown = 0;
    GameScene().ForEachOfType<CheerleaderController>([&](CheerleaderController&) { ++shown; });
    EXPECT_GT(shown, 0);
    EXPECT_EQ(shown, state["cheerleaders"].get<int>()) << "the figures beside the squad are the state's";
}

// An offer that asks a video per pick: the cards show video buttons, and no-thanks comes after its delay.
TEST_F(SkillScreensTest, APerVideoOfferShowsNoThanksAfterItsDelay) {
    SkillOfferUIController* screen = Offer();
    screen->Show({Skills()->GetSkill(SkillType::Income), Skills()->GetSkill(SkillType::Discount)},
                 SkillOfferSystemType::RewardedOffer, true, 3);
    EXPECT_FALSE(screen->ClaimAllButton()->GetGameObject().ActiveSelf()) << "claim-all only for a free offer";
    EXPECT_TRUE(screen->Card(0)->RewardedButton()->GetGameObject().ActiveSelf());
    EXPECT_FALSE(screen->Card(0)->ClaimButton()->GetGameObject().ActiveSelf());
    Session().RunSeconds(2.9);
    EXPECT_FALSE(screen->NoThanksButton()->GetGameObject().ActiveSelf());
    Session().RunSeconds(0.2);
    EXPECT_TRUE(screen->NoThanksButton()->GetGameObject().ActiveSelf());
    screen->Hide();
}

}  // namespace
}  // namespace heave
