/*
 * Exercises the scene's core: the order of component callbacks, deferred destruction, templates,
 * transforms, timed sequences, per-scene singletons and lookup by type. A recording component
 * appends each callback to one global list, and a sequencing component stores frame numbers, so
 * the tests compare whole traces and not single flags. The tests drive time by hand with Step and
 * RunFrames. Destruction completes at the end of a frame, which is why many checks come in pairs,
 * one before a step and one after.
 */
#include "platform/scene/Scene.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/ComponentRegistry.h"

namespace heave {
namespace {

// Shared by the recorders in all tests, so the fixture's SetUp clears it; otherwise entries from
// an earlier test would show up in the next.
std::vector<std::string> g_calls;

// Writes "tag.Callback" for each lifecycle call, which turns the order of calls across several
// components into one list that can be compared.
class Recorder : public Component {
public:
    std::string Tag = "r";
    // A missing tag keeps the current one. A tag that is not a string makes the JSON library
    // throw, and the test of wrong-kind members relies on that.
    void Configure(const nlohmann::json& data) override { Tag = data.value("tag", Tag); }

protected:
    void Awake() override { g_calls.push_back(Tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(Tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(Tag + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(Tag + ".FixedUpdate"); }
    void Update() override { g_calls.push_back(Tag + ".Update"); }
    void LateUpdate() override { g_calls.push_back(Tag + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(Tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(Tag + ".OnDestroy"); }
};

// An empty component, used where a test needs just its identity.
class Host : public Component {};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        // Matches the frame time, so that a single Step holds exactly one fixed step.
        scene.GetClock().FixedDeltaTime = 1.0f / 60.0f;
    }
    Scene scene;
};

TEST_F(SceneTest, LifecycleRunsInEngineOrder) {
    GameObject* o = scene.CreateObject("o");
    o->AddComponent<Recorder>();
    // On an active object both callbacks run inside AddComponent, while Start waits for the next
    // step.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    scene.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
    g_calls.clear();
    scene.Destroy(o);
    EXPECT_TRUE(g_calls.empty()) << "destruction waits for the end of the frame";
    scene.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}))
        << "a destroyed component gets no more updates";
}

// Scenes may end in any order: a replaced scene (the new one made before the old one goes) must never
// leave the active scene pointing at a dead one.
TEST(SceneActiveTest, TheActiveSceneIsTheNewestLivingOneWhateverOrderScenesEnd) {
    // Needs that no scene is alive when the test begins, which is why it does not use the fixture.
    EXPECT_EQ(Scene::Active(), nullptr);
    auto first = std::make_unique<Scene>();
    auto second = std::make_unique<Scene>();
    EXPECT_EQ(Scene::Active(), second.get());
    first.reset();  // the older one ends first
    EXPECT_EQ(Scene::Active(), second.get());
    auto third = std::make_unique<Scene>();
    // The move assignment takes over the third scene first and deletes the old second one
    // afterwards, so a scene ends while a newer one is already active.
    second = std::move(third);  // the replaced scene ends after its successor was made
    EXPECT_EQ(Scene::Active(), second.get());
    second.reset();
    EXPECT_EQ(Scene::Active(), nullptr);
}

TEST_F(SceneTest, InactiveObjectWakesWhenFirstActivated) {
    GameObject* parent = scene.CreateObject("parent");
    parent->SetActive(false);
    GameObject* child = scene.CreateObject("child", parent);
    // The child itself is active; the inactive parent is what holds back its Awake, even through a
    // step.
    child->AddComponent<Recorder>();
    scene.Step();
    EXPECT_TRUE(g_calls.empty());
    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    parent->SetActive(false);
    parent->SetActive(true);
    // Awake belongs to the first activation alone; later ones bring just OnDisable and OnEnable.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));
}

TEST_F(SceneTest, DisabledComponentStillAwakesButNeverUpdates) {
    GameObject* o = scene.CreateObject("o");
    scene.GetClock().FixedDeltaTime = 1.0f;
    auto* r = o->AddComponent<Recorder>();
    // The component was enabled when added, so Awake and OnEnable have already run, and OnDisable
    // follows here. Start is missing from the trace because the component is disabled by the time
    // of the first step.
    r->SetEnabled(false);
    scene.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable"}));
}

TEST_F(SceneTest, RefReadsNullOnceTargetIsGone) {
    GameObject* o = scene.CreateObject("o");
    // A reference that notices when its target is gone, where a plain pointer would be left
    // dangling.
    Ref<Host> ref = o->AddComponent<Host>();
    Ref<GameObject> objectRef = o;
    scene.Destroy(o);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    scene.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(scene.FindObjectOfType<Host>(), nullptr);
}

TEST_F(SceneTest, FindSkipsInactiveObjectsUnlessAsked) {
    GameObject* o = scene.CreateObject("o");
    auto* h = o->AddComponent<Host>();
    o->SetActive(false);
    EXPECT_EQ(scene.FindObjectOfType<Host>(), nullptr);
    EXPECT_EQ(scene.FindObjectOfType<Host>(true), h);
    EXPECT_EQ(scene.Find("o"), nullptr);
}

TEST_F(SceneTest, FixedStepsFollowGameTime) {
    // Replaces the fixture's value, so that fixed steps and frames no longer line up: 60 frames
    // make one second, and one second holds 1 / 0.02 = 50 fixed steps.
    scene.GetClock().FixedDeltaTime = 0.02f;
    scene.CreateObject("o")->AddComponent<Recorder>();
    g_calls.clear();
    scene.RunFrames(60);  // one second at 60 fps
    const auto fixed = std::count(g_calls.begin(), g_calls.end(), "r.FixedUpdate");
    EXPECT_EQ(fixed, 50);
}

TEST_F(SceneTest, TemplateBuildsTheTreeBeforeWakingIt) {
    ComponentRegistry::Register<Recorder>("Recorder");
    const auto tpl = nlohmann::json::parse(R"({
        "name": "root", "position": [1, 2, 3],
        "components": [{"type": "Recorder", "tag": "a"}],
        "children": [{"name": "kid", "position": [0, 0, 1], "components": [{"type": "Recorder", "tag": "b"}]},
                     {"name": "off", "active": false, "components": [{"type": "Recorder", "tag": "c"}]}]
    })");
    GameObject* root = scene.Instantiate(tpl);
    ASSERT_NE(root, nullptr);
    // The parent wakes before its child, and the tags show that settings are applied before Awake.
    // There is no entry for "c", since its object starts inactive.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    // A child's position in a template is local: (1, 2, 3) + (0, 0, 1).
    EXPECT_EQ(root->FindChild("kid")->GetTransform().Position(), Vector3(1, 2, 4));
    // A template that is not an object yields null, not an exception.
    EXPECT_EQ(scene.Instantiate(nlohmann::json::array()), nullptr);
}

// A template read during play (a squad, a rival) may hold any kind of value anywhere: each member of
// the wrong kind is one warning and its default, never an exception.
TEST_F(SceneTest, TemplateMembersOfTheWrongKindTakeTheirDefaults) {
    ComponentRegistry::Register<Recorder>("Recorder");
    struct Case {
        const char* Template;
        const char* Warning;
    };
    // Each template has one fault and is otherwise valid, so the single warning can be traced to
    // it. The value 1e300 is a valid JSON number but does not fit in a float, so it is refused
    // like a wrong kind.
    const Case cases[] = {
        {R"({"name": "o", "active": -1})", "\"active\" is not true or false"},
        {R"({"name": 5})", "\"name\" is not a string"},
        {R"({"name": "o", "components": [{"type": {}}]})", "\"type\" is not a component type name"},
        {R"({"name": "o", "components": [7]})", "\"components\" is not a list of objects"},
        {R"({"name": "o", "components": [{"type": "Recorder", "enabled": "yes"}]})", "\"enabled\""},
        {R"({"name": "o", "position": [1e300, 0, 0]})", "\"position\" is not an [x, y, z]"},
        {R"({"name": "o", "scale": [1, "2", 3]})", "\"scale\""},
        {R"({"name": "o", "components": [{"type": "Recorder", "tag": 5}]})", "settings cannot all be read"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        Connection listener =
            Log::MessageReceived.Add([&warnings](const std::string& text, const std::string&, LogType type) {
                if (type == LogType::Warning) warnings.push_back(text);
            });
        GameObject* root = nullptr;
        EXPECT_NO_THROW(root = scene.Instantiate(nlohmann::json::parse(c.Template))) << c.Template;
        // Removed before the fatal checks below, since one of those would leave the loop body and
        // destroy the vector the listener writes to.
        Log::MessageReceived.Remove(listener);
        ASSERT_NE(root, nullptr) << c.Template;
        EXPECT_TRUE(root->ActiveSelf()) << c.Template;
        EXPECT_EQ(root->GetTransform().LocalScale(), Vector3::One()) << c.Template;
        EXPECT_EQ(root->GetTransform().LocalPosition(), Vector3::Zero()) << c.Template;
        // Just the template with the number 5 as its name lacks the text "o" in quotes, so that
        // one alone takes the default name.
        EXPECT_EQ(root->Name(), std::string(c.Template).find("\"o\"") != std::string::npos ? "o" : "Object");
        ASSERT_EQ(warnings.size(), 1u) << c.Template;
        EXPECT_NE(warnings[0].find(c.Warning), std::string::npos) << warnings[0];
    }
}

TEST(Transform, ParentingComposesAndKeepsWorldPosition) {
    Scene scene;
    GameObject* parent = scene.CreateObject("p");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    GameObject* child = scene.CreateObject("c");
    child->GetTransform().SetPosition({10, 0, 5});
    // The second argument asks for the world position to be kept. The parent is turned by 90
    // degrees, so the child's local position has to become (-5, 0, 0) for it to stay at (10, 0,
    // 5).
    child->SetParent(parent, true);
    const Vector3 p = child->GetTransform().Position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    // A yaw of 90 degrees turns forward from +z to +x.
    const Vector3 fwd = parent->GetTransform().Forward();
    EXPECT_NEAR(fwd.x, 1, 1e-5);
    EXPECT_NEAR(fwd.z, 0, 1e-5);
    // The target lies 10 units towards -z from the parent's own position, so forward becomes (0,
    // 0, -1).
    parent->GetTransform().LookAt({10, 0, -10});
    EXPECT_NEAR(parent->GetTransform().Forward().z, -1, 1e-5);
}

// ---- timed sequences ----

class Sequencer : public Component {
public:
    // Holds the frame numbers at which sequences ran. Outer also adds -1 and -2, which cannot be
    // mistaken for frames.
    std::vector<std::int64_t> Frames;
    Routine WaitThenMark(double seconds) {
        co_await WaitForSeconds(seconds);
        Frames.push_back(Time::FrameCount());
    }
    // Records before it waits, so the first entry appears in the frame that starts the sequence
    // and the last wait adds nothing.
    Routine EveryFrame(int count) {
        for (int i = 0; i < count; ++i) {
            Frames.push_back(Time::FrameCount());
            co_await NextFrame();
        }
    }
    // Waits for a whole inner sequence; -2 is recorded once that one has run to its end.
    Routine Outer() {
        Frames.push_back(-1);
        co_await EveryFrame(2);
        Frames.push_back(-2);
    }
};

class SequenceTest : public SceneTest {
protected:
    // The base fixture's scene is constructed before this member, so it can be used here. Frame
    // counting starts at 0 in each test.
    Sequencer* seq = scene.CreateObject("s")->AddComponent<Sequencer>();
};

TEST_F(SequenceTest, WaitForSecondsEndsOnTheFrameThatReachesIt) {
    seq->StartCoroutine(seq->WaitThenMark(1.0));
    scene.RunFrames(59);
    EXPECT_TRUE(seq->Frames.empty());
    scene.Step();
    // One second is 60 frames of 1/60, so the wait is still open after 59 and ends on the 60th,
    // not one later.
    EXPECT_EQ(seq->Frames, (std::vector<std::int64_t>{60}));
}

TEST_F(SequenceTest, ZeroWaitEndsOnTheNextFrameNotAtOnce) {
    // Even a wait of zero suspends the sequence, so nothing after it runs inside StartCoroutine.
    seq->StartCoroutine(seq->WaitThenMark(0));
    EXPECT_TRUE(seq->Frames.empty());
    scene.Step();
    EXPECT_EQ(seq->Frames, (std::vector<std::int64_t>{1}));
}

TEST_F(SequenceTest, RunsSynchronouslyToFirstWaitAndNestsSequences) {
    seq->StartCoroutine(seq->Outer());
    EXPECT_EQ(seq->Frames, (std::vector<std::int64_t>{-1, 0}));
    scene.RunFrames(2);
    // Frame 1 records the second entry of the inner sequence. On frame 2 its loop ends, and the
    // outer sequence goes on in that same frame, without losing one.
    EXPECT_EQ(seq->Frames, (std::vector<std::int64_t>{-1, 0, 1, -2}));
}

TEST_F(SequenceTest, TimeScaleSlowsGameTimeWaitsButNotRealOnes) {
    scene.GetClock().TimeScale = 0.5f;
    seq->StartCoroutine(seq->WaitThenMark(1.0));
    // The lambda itself is handed over, not the routine it returns. Its captures live in the
    // closure and not in the coroutine's frame, so the closure has to stay alive for as long as
    // the sequence runs.
    seq->StartCoroutine([s = seq]() -> Routine {
        co_await WaitForSecondsRealtime(1.0);
        s->Frames.push_back(1000 + Time::FrameCount());
    });
    scene.RunFrames(120);
    // At half speed a game second takes 120 frames, while a real second still takes 60. The real
    // wait therefore ends first, and the added 1000 marks which entry is which.
    EXPECT_EQ(seq->Frames, (std::vector<std::int64_t>{1060, 120}));
}

TEST_F(SequenceTest, WaitUntilAndEndOfFrame) {
    bool flag = false;
    std::vector<std::string> order;
    seq->StartCoroutine([&]() -> Routine {
        co_await WaitUntil([&] { return flag; });
        order.push_back("until");
        co_await WaitForEndOfFrame();
        order.push_back("end");
    });
    scene.RunFrames(3);
    EXPECT_TRUE(order.empty());
    flag = true;
    // One step is enough for both: the condition is seen during the frame, and the wait for the
    // end of the frame finishes within that same frame.
    scene.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"until", "end"}));
}

TEST_F(SequenceTest, StoppedOrDisabledHostDropsSequences) {
    const CoroutineHandle h = seq->StartCoroutine(seq->EveryFrame(100));
    seq->StartCoroutine(seq->WaitThenMark(0.5));
    scene.RunFrames(2);
    seq->StopCoroutine(h);
    const auto before = seq->Frames.size();
    scene.RunFrames(2);
    EXPECT_EQ(seq->Frames.size(), before);
    // The half-second wait is the one left; just 4 of its 30 frames have passed.
    EXPECT_EQ(scene.RunningCoroutineCount(), 1u);
    seq->GetGameObject().SetActive(false);
    // Activating the object again does not bring its sequences back; 60 more frames would have
    // been plenty for the wait to end.
    seq->GetGameObject().SetActive(true);
    scene.RunFrames(60);
    EXPECT_EQ(seq->Frames.size(), before) << "deactivation dropped the half-second wait";
    EXPECT_EQ(scene.RunningCoroutineCount(), 0u);
}

TEST_F(SequenceTest, InactiveHostCannotStartASequence) {
    seq->SetEnabled(false);
    // The returned handle is false and the body has not run at all, not even up to its first wait.
    // Calling EveryFrame by itself only creates the routine.
    EXPECT_FALSE(seq->StartCoroutine(seq->EveryFrame(1)));
    EXPECT_TRUE(seq->Frames.empty());
}

TEST_F(SequenceTest, DestroyedHostDropsItsSequences) {
    seq->StartCoroutine(seq->EveryFrame(100));
    scene.Destroy(&seq->GetGameObject());
    scene.RunFrames(3);
    EXPECT_EQ(scene.RunningCoroutineCount(), 0u);
}

}  // namespace
}  // namespace heave

#include "platform/scene/Singleton.h"

namespace heave {
namespace {

// Passes itself as the template argument, so the base can look up and return this exact type.
class LoneManager : public SceneSingleton<LoneManager> {};

TEST(SceneSingleton, FindsCachesAndForgetsWithTheScene) {
    std::vector<std::string> errors;
    const Connection c = Log::MessageReceived.Add([&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Error) errors.push_back(m);
    });
    {
        Scene scene;
        // Asking for a missing manager returns null and also logs one error, which names the type
        // in full with its namespaces.
        EXPECT_EQ(LoneManager::Instance(), nullptr);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0],
                  "An instance of heave::(anonymous namespace)::LoneManager is needed in the scene, "
                  "but there is none.");
        auto* m = scene.CreateObject("m")->AddComponent<LoneManager>();
        EXPECT_EQ(LoneManager::Instance(), m);
    }
    {
        // The first scene has ended with its manager, so a pointer remembered from there would now
        // be dangling; the lookup has to find the new one.
        Scene reloaded;
        auto* fresh = reloaded.CreateObject("m")->AddComponent<LoneManager>();
        EXPECT_EQ(LoneManager::Instance(), fresh) << "the cache must not outlive its scene";
    }
    Log::MessageReceived.Remove(c);
}

// While a second scene is active, a manager of the first is out of its reach, and back once the second
// goes.
TEST(SceneSingleton, EachSceneSeesOnlyItsOwnManager) {
    Scene first;
    auto* mine = first.CreateObject("m")->AddComponent<LoneManager>();
    EXPECT_EQ(LoneManager::TryInstance(), mine);
    {
        Scene second;
        // The static lookup goes to the active scene, which is now the second, while TryGet below
        // asks a given scene directly and still finds the first one's manager.
        EXPECT_EQ(LoneManager::TryInstance(), nullptr);
        EXPECT_EQ(second.TryGet<LoneManager>(), nullptr);
        EXPECT_EQ(first.TryGet<LoneManager>(), mine);
    }
    EXPECT_EQ(LoneManager::TryInstance(), mine);
}

class Shape : public Component {};
class Square : public Shape {};
class Circle : public Shape {};
// Not a component, so it stands for an interface that a component may also implement. The scene
// has to find it by testing the object's real type.
class Named {
public:
    virtual ~Named() = default;
};
class NamedCircle : public Circle, public Named {};

// Lookups by type go through the scene's index: classes and interfaces, several concrete classes merged in
// creation order, types that appear late, inactive and destroyed ones.
TEST(SceneIndexTest, FindsByClassOrInterfaceInCreationOrder) {
    Scene scene;
    auto* circle = scene.CreateObject("c")->AddComponent<Circle>();
    auto* square = scene.CreateObject("s")->AddComponent<Square>();
    auto* second = scene.CreateObject("c2")->AddComponent<Circle>();
    EXPECT_EQ(scene.FindObjectOfType<Shape>(), circle);
    EXPECT_EQ(scene.FindObjectsOfType<Shape>(), (std::vector<Shape*>{circle, square, second}));
    // Asked before such a component exists; this empty answer must not be remembered once one is
    // added.
    EXPECT_EQ(scene.FindObjectOfType<Named>(), nullptr);

    auto* named = scene.CreateObject("n")->AddComponent<NamedCircle>();  // a type the index has not seen
    // The Named part may lie at a different address from the component itself, so the cast
    // supplies the pointer to compare with.
    EXPECT_EQ(scene.FindObjectOfType<Named>(), dynamic_cast<Named*>(named));
    EXPECT_EQ(scene.FindObjectsOfType<Circle>(), (std::vector<Circle*>{circle, second, named}));

    circle->GetGameObject().SetActive(false);
    EXPECT_EQ(scene.FindObjectOfType<Shape>(), square);
    EXPECT_EQ(scene.FindObjectOfType<Shape>(true), circle);
    // Destroys just the component; its object stays in the scene.
    scene.Destroy(square);
    EXPECT_EQ(scene.FindObjectOfType<Shape>(), second) << "a component being destroyed is not found";
    scene.Step();
    // The inactive circle is included on request, but the square is gone now that the frame has
    // ended.
    EXPECT_EQ(scene.FindObjectsOfType<Shape>(true), (std::vector<Shape*>{circle, second, named}));

    scene.Destroy(&second->GetGameObject());
    scene.Destroy(&named->GetGameObject());
    scene.Step();
    auto* again = scene.CreateObject("c3")->AddComponent<Circle>();  // a bucket that emptied fills again
    // Inactive objects are asked for because the first circle is still switched off. The new one
    // comes after it, which keeps creation order.
    EXPECT_EQ(scene.FindObjectsOfType<Circle>(true), (std::vector<Circle*>{circle, again}));
}

}  // namespace
}  // namespace heave
