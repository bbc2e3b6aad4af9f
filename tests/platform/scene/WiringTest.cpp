// Hooks and the wiring table: bound as the scene creates a component, before it wakes; a call to a hook
// no row bound is a programmer error; a waiting hook does its safe nothing.

#include "platform/scene/Wiring.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/GameObject.h"
#include "platform/scene/Hook.h"
#include "platform/scene/Scene.h"

namespace heave {
namespace {

/// Asks its partner for a number when it wakes.
class Asker : public Component {
public:
    // The hook is given its owner and its own name, which appear in FullName and in the messages
    // the death tests match.
    Hook<int()> Partner{this, "Partner"};
    Hook<void(const std::string&)> Tell{this, "Tell"};
    // Differs from every number the rows below return and from the 0 of a waiting hook, so -1
    // would mean that Awake had not stored an answer.
    int Answer = -1;

protected:
    // Calling the hook here makes the order visible: if binding came after waking, this call would
    // meet an unbound hook and end the program.
    void Awake() override { Answer = Partner(); }
};

// No row names this class, so its hooks can be bound only through the rows for Asker.
class LoudAsker : public Asker {};

TEST(WiringTest, BindsEachNewComponentBeforeItWakes) {
    std::vector<std::string> told;
    // A row's function receives the component ahead of the hook's own arguments, so one row can
    // serve many components; here it uses that to tell "First" from "Second".
    Wiring table({
        Wiring::Bind(&Asker::Partner, [](Asker&) { return 42; }),
        Wiring::Bind(&Asker::Tell,
                     [&told](Asker& asker, const std::string& text) {
                         told.push_back(asker.GetGameObject().Name() + ": " + text);
                     }),
    });
    Scene scene;
    // Must come before AddComponent, because the component wakes within that call and already
    // needs its hooks.
    table.Install(scene);
    auto* asker = scene.CreateObject("First")->AddComponent<Asker>();
    EXPECT_EQ(asker->Answer, 42) << "bound before Awake";
    asker->Tell("hello");
    auto* loud = scene.CreateObject("Second")->AddComponent<LoudAsker>();
    EXPECT_EQ(loud->Answer, 42) << "a row for a class binds its subclasses";
    loud->Tell("hi");
    EXPECT_EQ(told, (std::vector<std::string>{"First: hello", "Second: hi"}));
}

TEST(WiringTest, LaterRowsOverrideEarlierOnesAndWaitingHooksDoTheirSafeNothing) {
    Wiring table({
        Wiring::Bind(&Asker::Partner, [](Asker&) { return 1; }),
        Wiring::Bind(&Asker::Partner, [](Asker&) { return 2; }),
        Wiring::Bind(&Asker::Tell,
                     [](Asker&, const std::string&) { FAIL() << "overridden by the wait below"; }),
        Wiring::Wait(&Asker::Tell, "the teller"),
    });
    EXPECT_EQ(table.Rows().back().WaitsFor, "the teller");
    Scene scene;
    table.Install(scene);
    auto* asker = scene.CreateObject("Asker")->AddComponent<Asker>();
    EXPECT_EQ(asker->Answer, 2);
    EXPECT_TRUE(asker->Tell.Waiting());
    // Waiting is a state apart from bound: such a hook may still be called, while one that is
    // neither ends the program when called.
    EXPECT_FALSE(asker->Tell.Bound());
    asker->Tell("nobody listens");
    EXPECT_EQ(asker->Tell.FullName(), "heave::(anonymous namespace)::Asker.Tell");
}

TEST(WiringTest, UninstallLeavesEveryHookWaitingAndBindsNoMore) {
    Wiring table({Wiring::Bind(&Asker::Partner, [](Asker&) { return 7; }),
                  Wiring::Bind(&Asker::Tell, [](Asker&, const std::string&) {})});
    Scene scene;
    table.Install(scene);
    auto* asker = scene.CreateObject("Asker")->AddComponent<Asker>();
    table.Uninstall(scene);
    EXPECT_TRUE(asker->Partner.Waiting());
    // The row's 7 is gone, and a waiting hook that returns an int gives 0.
    EXPECT_EQ(asker->Partner(), 0) << "what still runs while the scene goes calls nothing";

    GameObject* later = scene.CreateObject("Later");
    // An inactive object keeps the new component from waking; its Awake would call a hook that
    // nothing has bound.
    later->SetActive(false);
    auto* unbound = later->AddComponent<Asker>();
    EXPECT_FALSE(unbound->Partner.Bound());
}

using WiringDeathTest = ::testing::Test;

TEST_F(WiringDeathTest, CallingAHookNoRowBoundIsAProgrammerError) {
    EXPECT_DEATH(
        {
            Scene scene;
            scene.CreateObject("Asker")->AddComponent<Asker>();  // wakes, and asks its partner
        },
        "Asker.Partner was called before the assembly bound it");
}

// Partner has a row, so Awake could run, and nobody calls Tell. Creating the component is enough
// to report the gap.
TEST_F(WiringDeathTest, AComponentWithAHookTheTableForgotIsReportedWhenItIsCreated) {
    Wiring table({Wiring::Bind(&Asker::Partner, [](Asker&) { return 1; })});
    EXPECT_DEATH(
        {
            Scene scene;
            table.Install(scene);
            scene.CreateObject("Asker")->AddComponent<Asker>();
        },
        "Asker.Tell has no row in the wiring table");
}

}  // namespace
}  // namespace heave
