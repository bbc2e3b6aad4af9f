#pragma once
// Road pieces as the road template builds them, small: three one-object styles, a road surface and the
// two signs, and a stand-in for the player's squad that the road can follow.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "levels/EnvironmentController.h"
#include "levels/Road.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/Resources.h"
#include "support/GameTestSupport.h"
#include "workers/IUserSquad.h"

namespace heave::roadtest {

/// A road piece named `name` at z = `z`: styles "Style0" … "Style2" (Style0 showing) and "Surface" under
/// "Environment", the hidden "OfferSign" (texts "SignText", "SignBonus") and "NextVehicleSign".
inline nlohmann::json PieceTemplate(const std::string& name, float z = 0) {
    nlohmann::json piece = nlohmann::json::parse(R"({
        "components": [{"type": "Road"}],
        "children": [
            {"name": "Environment",
             "components": [{"type": "EnvironmentController", "environments": ["Style0", "Style1", "Style2"],
                             "road": "Surface"}],
             "children": [{"name": "Style0"}, {"name": "Style1", "active": false},
                          {"name": "Style2", "active": false}, {"name": "Surface"}]},
            {"name": "OfferSign", "active": false, "position": [5.8, 0, 20],
             "components": [{"type": "RoadOfferSignController", "targetText": "SignText", "bonusText": "SignBonus"}],
             "children": [{"name": "SignText", "components": [{"type": "Text"}]},
                          {"name": "SignBonus", "components": [{"type": "Text"}]}]},
            {"name": "NextVehicleSign", "active": false, "components": [{"type": "RoadNextVehicleController"}]}
        ]})");
    piece["name"] = name;
    piece["position"] = {0, 0, z};
    return piece;
}

/// The one style showing on every scenery set of `road`: its index, or −1 when none or more than one
/// shows.
inline int ShownStyle(Road& road) {
    int shown = -1;
    for (EnvironmentController* controller : road.EnvControllers()) {
        int own = -1, count = 0;
        const std::vector<GameObject*> environments = controller->Environments();
        for (std::size_t i = 0; i < environments.size(); ++i)
            if (environments[i]->ActiveSelf()) own = static_cast<int>(i), ++count;
        if (count != 1 || (shown != -1 && own != shown)) return -1;
        shown = own;
    }
    return shown;
}

/// The player's squad as the road sees it: something that moves along z.
class FakeSquad : public Component, public IUserSquad {
public:
    void Initialize(int) override {}
    float GetBonusIncome() const override { return 1; }
};

/// Fresh prefs and remote config, the shipped default documents, the game's component types; the test's
/// scene and the road's hooks go at the end.
class RoadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        support::UseFreshPrefsAndConfig("1.0.0");
        Resources::SetRoot(HEAVE_SOURCE_RESOURCES);
        support::RegisterGameComponentTypes();
    }
    void TearDown() override {
        m_scene.reset();
        Resources::SetRoot({});
        support::ReleasePrefsAndConfig();
    }

    std::unique_ptr<Scene> m_scene;
};

}  // namespace heave::roadtest
