#include "platform/base/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace heave {
namespace {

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
    e.Remove(&a, &Listener::OnValue);
    e.Invoke(0);
    EXPECT_EQ(calls, (std::vector<int>{100, 200}));
}

TEST(Event, ChangesDuringARaiseApplyFromTheNextRaise) {
    Event<> e;
    std::vector<std::string> calls;
    Connection self;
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

}  // namespace
}  // namespace heave
