/*
 * Checks how a road sign turns its data into two lines of text. The fixture builds a sign with two
 * child text objects, and the tests fill it through SetText() or Init() and read the result back.
 * The last test builds its own sign, whose configured text does not exist, to see that filling it
 * still works.
 */
#include "levels/RoadSignController.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"

#include "support/GameTestSupport.h"

namespace heave {
namespace {

using namespace support;

class RoadSignControllerTest : public ::testing::Test {
protected:
    // The names given to Configure() must match the child objects created above it, because the
    // sign finds its texts by name.
    void SetUp() override {
        GameObject* signObject = m_scene.CreateObject("Sign");
        m_target = m_scene.CreateObject("Main", signObject)->AddComponent<Text>();
        m_bonus = m_scene.CreateObject("Bonus", signObject)->AddComponent<Text>();
        m_sign = signObject->AddComponent<RoadOfferSignController>();
        m_sign->Configure({{"targetText", "Main"}, {"bonusText", "Bonus"}});
    }

    Scene m_scene;
    Text* m_target = nullptr;
    Text* m_bonus = nullptr;
    RoadSignController* m_sign = nullptr;
};

// Every "$1" in the main line becomes the number of levels to the next offer; nothing else changes.
TEST_F(RoadSignControllerTest, EveryMarkerInTheMainLineBecomesTheNumber) {
    struct Case {
        const char* text;
        int order;
        const char* expected;
    };
    // In "$$11" the first "$" is not followed by "1" and stays, the "$1" after it becomes 7, and
    // the last "1" stays, giving "$71". Neighbouring markers are replaced separately, so "$1$1"
    // with 12 gives "1212".
    const Case cases[] = {
        {"SKILL IN $1 LEVELS", 3, "SKILL IN 3 LEVELS"},
        {"$1 / $1$1 left", 12, "12 / 1212 left"},
        {"$1", -1, "-1"},
        {"$$11", 7, "$71"},
        {"NO NUMBER", 5, "NO NUMBER"},
        {"", 2, ""},
    };
    for (const Case& c : cases) {
        m_sign->SetText(c.text, c.order);
        EXPECT_EQ(m_target->GetText(), c.expected) << c.text << " with " << c.order;
    }
}

// The number passed to Init() reaches only the main line, which comes from bottomText.
TEST_F(RoadSignControllerTest, InitFillsBothLinesFromTheSignData) {
    OfferSignSerializable data;
    data.bottomText = "SKILL IN $1 LEVELS";
    data.bonusText = "FREE $1";  // the bonus line is shown as it is
    m_sign->Init(data, 2);
    EXPECT_EQ(m_sign->TargetText(), "SKILL IN 2 LEVELS");
    EXPECT_EQ(m_sign->BonusText(), "FREE $1");
}

// A sign authored without its texts still takes its data: one warning, no crash.
TEST(RoadSignControllerMissingPartsTest, ASignWithoutItsTextsWarnsOnce) {
    LogCapture log;
    Scene scene;
    auto* sign = scene.CreateObject("Sign")->AddComponent<RoadNextVehicleController>();
    // Only the main text is named, and the single warning is about that name; leaving out
    // "bonusText" adds none.
    sign->Configure({{"targetText", "Nowhere"}});
    OfferSignSerializable data;
    data.bottomText = "NEXT IN $1";
    sign->Init(data, 1);
    // A second fill with another number shows that the warning is not repeated for each Init().
    sign->Init(data, 2);
    EXPECT_EQ(sign->TargetText(), "");
    EXPECT_EQ(log.Count(LogType::Warning), 1);
    EXPECT_TRUE(log.Contains("Nowhere"));
}

}  // namespace
}  // namespace heave
