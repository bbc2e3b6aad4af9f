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
        EXPECT_NEAR(part.position.y, top, 1e-4f) << "each part stands on the one below";
        top += part.size.y;
    }
    EXPECT_NEAR(top, 1.75f, 1e-4f);
    EXPECT_NE(standing[1].color, standing[0].color) << "a vest over the trousers";

    figure->GetComponent<CharacterAnimation>()->SetDeath();
    scene.RunSeconds(4);
    const std::vector<SceneMark> lying = marks();
    ASSERT_EQ(lying.size(), 4u);
    for (const SceneMark& part : lying) {
        EXPECT_LT(part.position.y, 0.6f) << "on the road";
        EXPECT_LT(std::fabs((part.rotation * Vector3::Up()).y), 0.2f) << "lying down";
    }
}

}  // namespace
}  // namespace heave
