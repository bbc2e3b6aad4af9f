/*
 * Checks which handlers an event calls, and in what order, when handlers are added or removed,
 * above all while a raise is running. The handlers leave marks in a vector that is then compared
 * with the expected calls. A raise works through the handlers present when it began, so changes
 * made on the way count from the next raise, a nested one included. Only the destruction of the
 * event cuts a running raise short.
 */
#include "platform/base/Event.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace heave {
namespace {

// Each call is noted as Tag * 100 + v, so listener 2 called with 0 leaves 200; values below 100
// keep the two parts apart.
struct Listener {
    std::vector<int>* Calls;
    int Tag;
    void OnValue(int v) { Calls->push_back(Tag * 100 + v); }
};

TEST(Event, RaiseWithoutHandlersDoesNothing) {
    Event<int> e;
    e.Invoke(3);
    EXPECT_TRUE(e.Empty());
}

TEST(Event, SameHandlerAddedTwiceRunsTwiceAndRemovesOneAtATime) {
    std::vector<int> calls;
    Listener a{&calls, 1};
    Event<int> e;
    e.Add(&a, &Listener::OnValue);
    e.Add(&a, &Listener::OnValue);
    e.Invoke(5);
    EXPECT_EQ(calls, (std::vector<int>{105, 105}));
    e.Remove(&a, &Listener::OnValue);
    calls.clear();
    e.Invoke(6);
    EXPECT_EQ(calls, (std::vector<int>{106}));
}

TEST(Event, RemoveTakesTheLastMatchingHandlerOnly) {
    std::vector<int> calls;
    Listener a{&calls, 1}, b{&calls, 2};
    Event<int> e;
    e.Add(&a, &Listener::OnValue);
    e.Add(&b, &Listener::OnValue);
    e.Add(&a, &Listener::OnValue);
    // Leaves a, b and so 100, 200. Taking the first match instead would leave b, a.
    e.Remove(&a, &Listener::OnValue);
    e.Invoke(0);
    EXPECT_EQ(calls, (std::vector<int>{100, 200}));
}

TEST(Event, ChangesDuringARaiseApplyFromTheNextRaise) {
    Event<> e;
    std::vector<std::string> calls;
    Connection self;
    // The handler captures `self` by reference, as the connection exists only once Add has
    // returned.
    self = e.Add([&] {
        calls.push_back("first");
        e.Remove(self);
        e.Add([&] { calls.push_back("added"); });
    });
    e.Add([&] { calls.push_back("second"); });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "added"}));
}

TEST(Event, RemovingAnUnknownHandlerIsHarmless) {
    std::vector<int> calls;
    Listener a{&calls, 1};
    Event<int> e;
    e.Remove(&a, &Listener::OnValue);
    e.Remove(Connection{42});
    e.Add(&a, &Listener::OnValue);
    e.RemoveAll(&a);
    e.Invoke(1);
    EXPECT_TRUE(calls.empty());
}

TEST(Event, AHandlerRemovedDuringARaiseStillRunsInItAndNestedRaisesSeeTheirOwnList) {
    Event<> e;
    std::vector<std::string> calls;
    Connection second;
    bool nested = false;
    e.Add([&] {
        calls.push_back("first");
        e.Remove(second);
        if (!nested) {
            nested = true;
            e.Invoke();  // begins after the removal: the second handler is gone for it
        }
    });
    second = e.Add([&] { calls.push_back("second"); });
    e.Invoke();
    // The outer raise runs the first handler, the nested one inside it runs that handler alone,
    // and the outer one then goes on to the second.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "second"}));
    EXPECT_FALSE(e.Contains(second));
    EXPECT_EQ(e.Count(), 1u);
}

// An owner may go away from inside its own event (a squad destroyed by the race end it announced): the
// running handler keeps its captures to the end, later handlers are not called, nothing is touched after.
TEST(Event, AHandlerMayDestroyTheEventItRunsIn) {
    // A plain pointer, because the handler does the deleting; `e` must not be touched after the
    // Invoke below.
    auto* e = new Event<int>;
    std::vector<std::string> calls;
    const std::string name = "a capture that lives on the heap, longer than the in-place text";
    e->Add([&calls, e, name](int depth) {
        if (depth == 0) e->Invoke(1);  // a nested raise that sees the event go
        if (depth == 1) delete e;
        calls.push_back(name.substr(0, 9) + std::to_string(depth));
    });
    e->Add([&calls](int depth) { calls.push_back("later" + std::to_string(depth)); });
    e->Invoke(0);
    // Depth 1 deletes the event and finishes first, then depth 0 finishes.
    EXPECT_EQ(calls, (std::vector<std::string>{"a capture1", "a capture0"}));
}

}  // namespace
}  // namespace heave
