// The shipped scene's connections: every hook of every component is bound, but for the few that wait for
// subsystems not built yet. Each of those is listed here, under what it waits for; a new subsystem binds
// its rows in app/GameWiring.cpp and takes its lines out of this list.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/GameSession.h"
#include "platform/scene/Component.h"
#include "platform/scene/Hook.h"
#include "platform/scene/Scene.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

const std::set<std::string> WAITING = {
    // offers and the new-league window
    "heave::GameManager.OfferManagerInitialize",
    "heave::GameEventHandler.ShowSideOffers",
    "heave::GameEventHandler.ScheduleTimeOffers",
    "heave::UserMergeController.ShowCharacterOffer",
    "heave::LevelTableManager.SegmentCompleteOnCompleted",
    // the idle tester's automatic acceptance of the new-league reward
    "heave::IdleTester.NewLeagueOfferClaim",
};

TEST(WiringTest, EveryConnectionOfTheShippedSceneIsBoundButThoseWaitingForTheirSubsystem) {
    support::ShippedGame game("wiring");
    GameSession& session = game.Session();
    ASSERT_TRUE(session.Start());
    session.RunSeconds(3);  // the squads made at start-up are in the scene

    std::set<std::string> empty;
    int hooks = 0;
    session.GetScene().ForEachOfType<Component>(
        [&](Component& component) {
            for (const HookBase* hook : component.Hooks()) {
                ++hooks;
                EXPECT_TRUE(hook->Bound() || hook->Waiting())
                    << hook->FullName() << " is neither bound nor waiting";
                if (!hook->Bound()) empty.insert(hook->FullName());
            }
        },
        true);
    EXPECT_GT(hooks, 100) << "the squads' workers and the panel's buttons all declare hooks";
    for (const std::string& name : empty)
        EXPECT_TRUE(WAITING.count(name)) << name << " waits, but is not on the list of connections waiting";
    for (const std::string& name : WAITING)
        EXPECT_TRUE(empty.count(name)) << name << " is on the list but bound (take it off the list)";
}

}  // namespace
}  // namespace heave
