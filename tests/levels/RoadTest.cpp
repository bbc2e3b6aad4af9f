#include "levels/Road.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RoadTestSupport.h"
#include "levels/LevelManager.h"
#include "levels/RoadSignController.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

using namespace support;
using roadtest::ShownStyle;

// One road piece built from a template, with the shipped default documents and no remote values unless
// a test serves some before Build().
class RoadTest : public roadtest::RoadFixture {
protected:
    Road& Build() {
        m_scene = std::make_unique<Scene>();
        GameObject* piece = m_scene->Instantiate(roadtest::PieceTemplate("Piece"));
        EXPECT_NE(piece, nullptr);
        m_road = piece ? piece->GetComponent<Road>() : nullptr;
        EXPECT_NE(m_road, nullptr);
        return *m_road;
    }
    static void Serve(const nlohmann::json& values) {
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(nlohmann::json{{"values", values}}.dump()));
    }
    static void MeetRivals(int total) { PlayerPrefs::SetInt(LevelManager::TOTAL_RIVAL_PREF, total); }
    bool OfferSignShown() { return m_road->OfferSign()->GetGameObject().ActiveSelf(); }

    Road* m_road = nullptr;
};

// One style per 900 rivals met, cycling through three.
TEST_F(RoadTest, StyleFollowsTheRivalsMetAndWrapsAfterThree) {
    Road& road = Build();
    struct Case {
        int rivals;
        int style;
    };
    const Case cases[] = {{0, 0},    {899, 0},  {900, 1},  {1799, 1}, {1800, 2},
                          {2699, 2}, {2700, 0}, {3599, 0}, {3600, 1}, {-1, 0}};
    for (const Case& c : cases) {
        MeetRivals(c.rivals);
        road.ChangeEnvironment(false);
        EXPECT_EQ(road.CurrentEnv(), c.style) << c.rivals << " rivals";
        EXPECT_EQ(ShownStyle(road), c.style) << c.rivals << " rivals";
    }
}

// The creative change adds the rivals-per-style count to the style number: with the default 900 that is
// a whole number of cycles, so the style stays; with a count of 1 it moves on by one.
TEST_F(RoadTest, CreativeChangeAddsTheCountToTheStyleNumber) {
    MeetRivals(950);
    Road& road = Build();
    road.ChangeEnvironment(false);
    ASSERT_EQ(road.CurrentEnv(), 1);
    road.ChangeEnvironment(true);
    EXPECT_EQ(road.CurrentEnv(), 1) << "900 more on the style number is the same style";

    Serve({{"env_change_count_v1.0.0", 1}});
    MeetRivals(4);
    Road& counted = Build();
    counted.ChangeEnvironment(false);
    ASSERT_EQ(counted.CurrentEnv(), 1);
    counted.ChangeEnvironment(true);
    EXPECT_EQ(counted.CurrentEnv(), 2);
    EXPECT_EQ(ShownStyle(counted), 2);
}

TEST_F(RoadTest, AStyleChangeHidesBothSignsAndTheSameStyleLeavesThem) {
    Road& road = Build();
    road.ChangeEnvironment(false);
    road.InitOfferSign(2);
    road.NextVehicleSign()->GetGameObject().SetActive(true);
    road.ChangeEnvironment(false);
    EXPECT_TRUE(OfferSignShown()) << "same style: the sign stays up";

    MeetRivals(900);
    road.ChangeEnvironment(false);
    EXPECT_FALSE(OfferSignShown());
    EXPECT_FALSE(road.NextVehicleSign()->GetGameObject().ActiveSelf());
}

// The sign goes up only for a distance the sign data lists, and never while no distance is known.
TEST_F(RoadTest, OfferSignGoesUpOnlyForDistancesInTheShowRange) {
    Road& road = Build();
    ASSERT_EQ(road.SignSerializable().showRange, (std::vector<int>{1, 2, 3, 5})) << "the shipped document";
    road.ShouldInitOfferSign();
    EXPECT_FALSE(OfferSignShown()) << "no skill-offer distance known";

    for (int distance : {0, 4, 6, -1}) {
        road.GetSkillOfferDistance.Bind([distance] { return distance; });
        road.ShouldInitOfferSign();
        EXPECT_FALSE(OfferSignShown()) << distance << " levels to the offer";
    }
    road.GetSkillOfferDistance.Bind([] { return 3; });
    road.ShouldInitOfferSign();
    EXPECT_TRUE(OfferSignShown());
    EXPECT_EQ(road.OfferSign()->TargetText(), "SKILL IN 3 LEVELS");
    EXPECT_EQ(road.OfferSign()->BonusText(), road.SignSerializable().bonusText);
}

// The count divides the rivals met: a value that is no positive number falls back to 900 with one error
// line instead of a division by zero (or a negative style).
TEST_F(RoadTest, UnusableChangeCountsFallBackToTheDefault) {
    struct Case {
        nlohmann::json value;
        float count;
        bool errorLine;
    };
    const Case cases[] = {
        {0, 900, true}, {-900, 900, true}, {-0.5, 900, true}, {"many", 900, false}, {450, 450, false},
    };
    for (const Case& c : cases) {
        Serve({{"env_change_count_v1.0.0", c.value}});
        LogCapture log;
        Road& road = Build();
        EXPECT_EQ(road.EnemyPassCount(), c.count) << c.value.dump();
        EXPECT_EQ(log.Contains("ENV_CHANGE_COUNT"), c.errorLine) << c.value.dump();
        MeetRivals(900);
        road.ChangeEnvironment(false);
        EXPECT_EQ(road.CurrentEnv(), c.count == 900 ? 1 : 2) << c.value.dump();
    }
}

// A remote sign document that is no sign record gives way to the default document, with an error line.
TEST_F(RoadTest, AMalformedSignDocumentFallsBackToTheDefaultDocument) {
    Serve({{"offer_sign_data_v1.0.0", R"({"bottomText": "X", "showRange": "three"})"}});
    LogCapture log;
    Road& road = Build();
    EXPECT_EQ(road.SignSerializable().bottomText, "SKILL IN $1 LEVELS");
    EXPECT_EQ(road.SignSerializable().showRange, (std::vector<int>{1, 2, 3, 5}));
    EXPECT_TRUE(log.Contains("OFFER_SIGN_DATA"));

    Serve({{"offer_sign_data_v1.0.0", R"({"bottomText": "ONLY $1", "bonusText": "B", "showRange": [4]})"}});
    Road& served = Build();
    EXPECT_TRUE(served.Contain(4));
    EXPECT_FALSE(served.Contain(3));
    served.GetSkillOfferDistance.Bind([] { return 4; });
    served.ShouldInitOfferSign();
    EXPECT_EQ(served.OfferSign()->TargetText(), "ONLY 4");
}

}  // namespace
}  // namespace heave
