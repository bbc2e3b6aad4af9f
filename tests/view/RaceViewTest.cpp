/*
 * Builds small scenes from JSON, steps them, and checks the marks that RaceView::Collect gives for
 * figures and signs, without painting anything. The component types are registered before a scene
 * is instantiated, since the JSON names its components by type. Each test collects once, lets
 * scene time run, then collects into another vector and compares the two, so a change in the marks
 * comes from the scene's own running.
 */
#include "view/RaceView.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/scene/Scene.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterAnimation.h"

namespace heave {
namespace {

// The squads' foreman as the view draws it: four parts stacked from the feet (trousers, vest, head,
// helmet), standing on its place, then lying on the road where its ragdoll came to rest.
TEST(RaceViewTest, TheForemanStandsThenLiesWhereItFell) {
    support::RegisterGameComponentTypes();
    Scene scene;
    GameObject* figure = scene.Instantiate(nlohmann::json::parse(R"({
        "name": "Character",
        "position": [2, 0, 5],
        "components": [
            {"type": "CharacterAnimation"},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "Ragdoll"}
        ],
        "children": [{
            "name": "Body",
            "position": [0, 0.875, 0],
            "components": [
                {"type": "Rigidbody", "mass": 12, "angularDrag": 0.5},
                {"type": "BoxCollider", "layer": 9, "size": [0.7, 1.75, 0.45]}
            ]
        }]
    })"));
    scene.Step();
    // Each call collects into a new vector, so `standing` stays as it was while the figure falls.
    const auto marks = [&] {
        std::vector<SceneMark> collected;
        RaceView::Collect(scene, collected);
        return collected;
    };

    const std::vector<SceneMark> standing = marks();
    ASSERT_EQ(standing.size(), 4u);
    float top = 0;
    for (const SceneMark& part : standing) {
        EXPECT_NEAR(part.position.x, 2, 1e-4f);
        EXPECT_NEAR(part.position.z, 5, 1e-4f);
        // A part's position is its foot, not its middle: the first is at 0, the second at the
        // first one's height, and so on. This also needs the parts to be collected from the bottom
        // up.
        EXPECT_NEAR(part.position.y, top, 1e-4f) << "each part stands on the one below";
        top += part.size.y;
    }
    // The parts add up to the height of the body's collider, 1.75, whose centre at 0.875 puts its
    // lower face on the ground.
    EXPECT_NEAR(top, 1.75f, 1e-4f);
    EXPECT_NE(standing[1].color, standing[0].color) << "a vest over the trousers";

    figure->GetComponent<CharacterAnimation>()->SetDeath();
    // The ragdoll needs time to fall and settle before its parts are measured.
    scene.RunSeconds(4);
    const std::vector<SceneMark> lying = marks();
    ASSERT_EQ(lying.size(), 4u);
    for (const SceneMark& part : lying) {
        EXPECT_LT(part.position.y, 0.6f) << "on the road";
        // The height of the turned up vector is 1 for an upright part and 0 for a flat one; below
        // 0.2 is within about 12 degrees of level.
        EXPECT_LT(std::fabs((part.rotation * Vector3::Up()).y), 0.2f) << "lying down";
    }
}

}  // namespace
}  // namespace heave

namespace heave {
namespace {

// The cheerleaders the skill shows, as the view draws them: a figure of stacked parts with two pompoms
// for each one shown, nothing for the hidden ones; and the offer sign's lines on its board.
TEST(RaceViewTest, ShownCheerleadersCheerAndTheOfferSignReadsOnItsBoard) {
    support::RegisterGameComponentTypes();
    Scene scene;
    // The hidden cheerleader would stand at x = 1 + 1.3 = 2.3, well outside the 0.6 allowed around
    // x = 1 below, so a part drawn for her would show in the position checks as well as in the
    // count.
    scene.Instantiate(nlohmann::json::parse(R"({
        "name": "Cheerleaders",
        "position": [1, 0, 8],
        "children": [
            {"name": "Cheerleader_0", "components": [{"type": "CheerleaderController"}]},
            {"name": "Cheerleader_1", "active": false, "position": [1.3, 0, 0], "components": [{"type": "CheerleaderController"}]}
        ]
    })"));
    scene.Instantiate(nlohmann::json::parse(R"({
        "name": "OfferSign", "position": [5, 0, 20],
        "components": [{"type": "RoadOfferSignController", "targetText": "Line", "bonusText": "Bonus"}],
        "children": [
            {"name": "Line", "position": [-0.7, 3.2, -0.2], "components": [{"type": "Text", "text": "SKILL IN 3 LEVELS"}]},
            {"name": "Bonus", "position": [-0.7, 2.7, -0.2], "components": [{"type": "Text", "text": ""}]}
        ]
    })"));
    scene.Step();
    std::vector<SceneMark> marks;
    RaceView::Collect(scene, marks);

    int solids = 0;
    // These point into `marks`, which must not grow while they are in use; the second collection
    // goes into its own vector.
    std::vector<const SceneMark*> labels;
    for (const SceneMark& mark : marks) {
        if (mark.shape == SceneMark::Shape::Label) {
            labels.push_back(&mark);
            continue;
        }
        ++solids;
        EXPECT_NEAR(mark.position.z, 8, 0.6f) << "every part belongs to the shown cheerleader";
        EXPECT_NEAR(mark.position.x, 1, 0.6f);
    }
    EXPECT_EQ(solids, 7) << "legs, skirt, top, head, hair and two pompoms; the hidden one draws nothing";
    ASSERT_EQ(labels.size(), 1u) << "an empty line is not drawn";
    EXPECT_EQ(labels[0]->label, "SKILL IN 3 LEVELS");
    EXPECT_NEAR(labels[0]->position.y, 3.2f, 1e-4f) << "on the board, not at the post's foot";
    // The line's own offset is added to the sign's place: 5 - 0.7 = 4.3.
    EXPECT_NEAR(labels[0]->position.x, 4.3f, 1e-4f);

    // Pompoms wave: a moment later they are elsewhere.
    std::vector<SceneMark> later;
    scene.RunSeconds(0.25);
    RaceView::Collect(scene, later);
    ASSERT_EQ(later.size(), marks.size());
    // One part that rises or sinks by more than 0.01 is enough, since not every part has to move.
    bool moved = false;
    for (std::size_t i = 0; i < marks.size(); ++i)
        moved = moved || std::fabs(later[i].position.y - marks[i].position.y) > 0.01f;
    EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace heave
