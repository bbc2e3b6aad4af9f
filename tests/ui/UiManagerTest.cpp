/*
 * Drives a UiManager and bare screens in a small scene, advancing time by counted frames. Build
 * loads the remote values before it creates and initialises the manager, because the manager takes
 * them in at that point; a test then adds hidden screens under the common parent and calls Show,
 * Hide or the static lookup. The remote config is shared by the whole process, so the fixture
 * clears it before and after each test. The checks then read the canvas, the canvas group, the
 * callbacks and the log.
 */
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"
#include "ui/CanvasController.h"
#include "ui/ScreenMatchUpdater.h"

namespace heave {
namespace {

// Screens named as the remote disabled list names them.
class SettingsUIController : public CanvasController {};
// These screens add nothing of their own, so what the tests see is the behaviour of
// CanvasController. Their class names matter: the disabled list and the lookup go by them.
class NotificationCanvasController : public CanvasController {};
class IntroScreen : public CanvasController {};

// The number is even, so a fade can be run as two halves of 9 frames.
constexpr int FRAMES_PER_FADE = 18;  // 0.3 s at the default 60 frames per second

// Records log messages from its construction to its destruction. The handler holds this object's
// address, so a capture must not be copied or moved.
struct LogCapture {
    std::vector<std::pair<std::string, LogType>> Lines;
    // Declared after Lines, because members are built in this order and the list must exist before
    // a message can arrive.
    Connection Subscription =
        Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
            Lines.emplace_back(text, type);
        });
    ~LogCapture() { Log::MessageReceived.Remove(Subscription); }

    int Count(const std::string& text) const {
        int n = 0;
        // The comparison yields 0 or 1, and only a line equal to the whole text counts.
        for (const auto& line : Lines) n += line.first == text;
        return n;
    }
};

/// The service's key name of a versioned value.
std::string VersionedKey(const std::string& lowerName) {
    // The version is asked for at run time, so the tests hold whatever version the program
    // carries.
    return lowerName + "_v" + Application::Version();
}

/// A scene with a UiManager (its first child a spare, inactive event system) and a "Screens" parent the
/// manager finds by name. Screens start hidden: alpha 0, canvas disabled, neither interactable nor blocking.
class UiManagerTest : public ::testing::Test {
protected:
    void SetUp() override { RemoteConfig::GetInstance().Clear(); }
    void TearDown() override { RemoteConfig::GetInstance().Clear(); }

    /// Holds `values` remotely and builds the manager, which reads them when initialised.
    void Build(const nlohmann::json& values = nlohmann::json::object()) {
        // A failed assertion leaves only Build, not the calling test, which would go on with a
        // null manager.
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(nlohmann::json{{"values", values}}.dump()));
        screens = scene.CreateObject("Screens");
        GameObject* managerObject = scene.CreateObject("UiManager");
        spareEventSystem = scene.CreateObject("EventSystem", managerObject);
        spareEventSystem->SetActive(false);
        spareEventSystem->AddComponent<UiSystem>();
        manager = managerObject->AddComponent<UiManager>();
        manager->Configure({{"canvasParent", "Screens"}});
        manager->Initialize();
    }

    template <class T>
    T* AddScreen(const std::string& name, GameObject* parent = nullptr) {
        GameObject* object = scene.CreateObject(name, parent ? parent : screens);
        object->AddComponent<Canvas>()->SetEnabled(false);
        auto* group = object->AddComponent<CanvasGroup>();
        group->SetAlpha(0);
        group->SetInteractable(false);
        group->SetBlocksRaycasts(false);
        // The controller comes last, so the canvas and group it works on are already in place and
        // in their hidden state.
        return object->AddComponent<T>();
    }

    /// A shine image under the screen, wired through the template key.
    static Image* AddShine(Scene& scene, CanvasController& screen) {
        GameObject* object = scene.CreateObject("Shine", &screen.GetGameObject());
        auto* image = object->AddComponent<Image>();
        // Handed over through SetShine; finding the image by its configured name has a test of its
        // own further down.
        screen.SetShine(image);
        return image;
    }

    static bool Visible(const CanvasController& screen) {
        // Alpha is left out, so a screen counts as visible from the moment Show is called, before
        // its fade has moved.
        return screen.Canvas()->Enabled() && screen.GetCanvasGroup()->Interactable();
    }

    Scene scene;
    GameObject* screens = nullptr;
    GameObject* spareEventSystem = nullptr;
    UiManager* manager = nullptr;
};

// ---- showing and hiding ----

// The fade uses the tween layer's default ease (OutQuad): half the time gives three quarters of the way.
TEST_F(UiManagerTest, ShowFadesInOverThreeTenthsThenCallsBackAndBlocksRaycasts) {
    Build();
    auto* intro = AddScreen<IntroScreen>("Intro");
    int calls = 0;
    intro->Show([&] { ++calls; });
    // No frame has run yet: the canvas and interactability switch on inside Show, while alpha and
    // raycast blocking wait for the fade.
    EXPECT_TRUE(intro->Canvas()->Enabled());
    EXPECT_TRUE(intro->GetCanvasGroup()->Interactable());
    EXPECT_EQ(manager->CurrentUi(), intro);

    // At 9 of 18 frames OutQuad gives 1 - 0.5 * 0.5 = 0.75. One frame more would give about 0.80
    // and one fewer about 0.69, so the tolerance of 0.03 also catches a fade that is a frame off.
    scene.RunFrames(FRAMES_PER_FADE / 2);
    EXPECT_NEAR(intro->GetCanvasGroup()->Alpha(), 0.75f, 0.03f);
    EXPECT_FALSE(intro->GetCanvasGroup()->BlocksRaycasts());

    // This makes 17 frames, one short of the end. The two that follow let the callback fall on the
    // 18th or the 19th.
    scene.RunFrames(FRAMES_PER_FADE / 2 - 1);
    EXPECT_EQ(calls, 0) << "called back before 0.3 s";
    scene.RunFrames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(intro->GetCanvasGroup()->Alpha(), 1);
    EXPECT_TRUE(intro->GetCanvasGroup()->BlocksRaycasts());
}

TEST_F(UiManagerTest, HideFadesOutThenDisablesTheCanvasKeepingInteractability) {
    Build();
    auto* intro = AddScreen<IntroScreen>("Intro");
    intro->Show();
    scene.RunFrames(FRAMES_PER_FADE + 1);

    intro->Hide();
    scene.RunFrames(FRAMES_PER_FADE / 2);
    // The same curve running down from 1: three quarters of the way leaves 0.25.
    EXPECT_NEAR(intro->GetCanvasGroup()->Alpha(), 0.25f, 0.03f);
    EXPECT_TRUE(intro->Canvas()->Enabled()) << "still fading";

    scene.RunFrames(FRAMES_PER_FADE / 2 + 1);
    EXPECT_FLOAT_EQ(intro->GetCanvasGroup()->Alpha(), 0);
    EXPECT_FALSE(intro->Canvas()->Enabled());
    EXPECT_FALSE(intro->GetCanvasGroup()->BlocksRaycasts());
    // Interactable stays set after hiding, so code that wants to know whether a screen is hidden
    // must look at the canvas.
    EXPECT_TRUE(intro->GetCanvasGroup()->Interactable());
    // The current screen is the one last shown, even when it is hidden by now.
    EXPECT_EQ(manager->CurrentUi(), intro);
}

// A Hide's late ending must not blank a screen that was shown again meanwhile.
TEST_F(UiManagerTest, ShowDuringAHideFadeLeavesTheScreenVisible) {
    Build();
    auto* intro = AddScreen<IntroScreen>("Intro");
    intro->Show();
    scene.RunFrames(FRAMES_PER_FADE + 1);
    intro->Hide();
    // A third of the hide fade, so 12 of its frames are still to come when the screen is shown
    // again.
    scene.RunFrames(6);
    int calls = 0;
    intro->Show([&] { ++calls; });
    // 36 frames outlast both the rest of the hide and the whole new show, so an ending left over
    // from the hide would have struck by now.
    scene.RunFrames(2 * FRAMES_PER_FADE);

    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(intro->Canvas()->Enabled());
    EXPECT_FLOAT_EQ(intro->GetCanvasGroup()->Alpha(), 1);
    EXPECT_TRUE(intro->GetCanvasGroup()->BlocksRaycasts());
}

TEST_F(UiManagerTest, HideDuringAShowFadeStillCallsTheShowBackAndEndsHidden) {
    Build();
    auto* intro = AddScreen<IntroScreen>("Intro");
    int calls = 0;
    intro->Show([&] { ++calls; });
    scene.RunFrames(6);
    intro->Hide();
    scene.RunFrames(2 * FRAMES_PER_FADE);

    // Whoever waits on a Show gets its callback exactly once, even when a Hide cuts the fade
    // short; the final state is still the Hide's.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(intro->Canvas()->Enabled());
    EXPECT_FLOAT_EQ(intro->GetCanvasGroup()->Alpha(), 0);
    EXPECT_FALSE(intro->GetCanvasGroup()->BlocksRaycasts());
}

// ---- remote switches ----

TEST_F(UiManagerTest, DisabledListKeepsNamedScreensInvisibleButCallsThemBack) {
    Build({{VersionedKey("disabled_ui_list"), "SettingsUIController;NotificationCanvasController"}});
    // The first two are on the list; the third is not and shows that other screens are left alone.
    CanvasController* all[] = {AddScreen<SettingsUIController>("Settings"),
                               AddScreen<NotificationCanvasController>("Notification"),
                               AddScreen<IntroScreen>("Intro")};
    int calls[3] = {};
    for (int i = 0; i < 3; ++i) all[i]->Show([&calls, i] { ++calls[i]; });

    // Checked before any frame runs, so a listed screen may not flash up even briefly.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(all[i]->Canvas()->Enabled()) << all[i]->ScreenName();
        EXPECT_FALSE(all[i]->GetCanvasGroup()->Interactable()) << all[i]->ScreenName();
    }
    EXPECT_TRUE(Visible(*all[2]));

    // The callbacks of disabled screens keep the same 0.3 s as a real fade: none after 17 frames,
    // all after 19. Code that continues from a callback therefore runs at the same pace either
    // way.
    scene.RunFrames(FRAMES_PER_FADE - 1);
    EXPECT_EQ(calls[0] + calls[1] + calls[2], 0);
    scene.RunFrames(2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(calls[i], 1) << all[i]->ScreenName();
    EXPECT_FALSE(all[0]->Canvas()->Enabled());
    EXPECT_FALSE(all[1]->Canvas()->Enabled());
}

// One remote value, the entries it must split into, and whether the settings screen stays enabled
// under it.
struct ListCase {
    const char* Value;
    std::vector<std::string> Entries;
    bool SettingsEnabled;
};

TEST_F(UiManagerTest, DisabledListSplitsAtEverySemicolonAndMatchesSimpleNamesExactly) {
    // Splitting drops nothing: the three semicolons of the third case give four entries, two of
    // them empty, and an empty value gives one empty entry. Names are compared as they stand, so
    // other letter case, a leading space or a namespace prefix leaves the screen enabled.
    const ListCase cases[] = {
        {"", {""}, true},
        {"SettingsUIController", {"SettingsUIController"}, false},
        {"Intro;;SettingsUIController;", {"Intro", "", "SettingsUIController", ""}, false},
        {"settingsuicontroller", {"settingsuicontroller"}, true},
        {"Intro; SettingsUIController", {"Intro", " SettingsUIController"}, true},
        {"heave::SettingsUIController", {"heave::SettingsUIController"}, true},
    };
    Build();
    auto* settings = AddScreen<SettingsUIController>("Settings");
    for (const ListCase& c : cases) {
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(
            nlohmann::json{{"values", {{VersionedKey("disabled_ui_list"), c.Value}}}}.dump()));
        EXPECT_EQ(manager->ReadDisabledUiList(), c.Entries) << '"' << c.Value << '"';
        // ReadDisabledUiList already reports the new value, but the manager takes its list in when
        // initialised, so it is initialised again for each case.
        manager->Initialize();
        EXPECT_EQ(manager->IsUiEnabled(*settings), c.SettingsEnabled) << '"' << c.Value << '"';
    }
}

TEST_F(UiManagerTest, UiSystemSwitchedOffRemotelyLeavesEveryCanvasDisabled) {
    Build({{VersionedKey("is_ui_system_enabled"), false}});
    auto* intro = AddScreen<IntroScreen>("Intro");
    auto* settings = AddScreen<SettingsUIController>("Settings");
    int calls = 0;
    intro->Show([&] { ++calls; });
    settings->Show([&] { ++calls; });
    scene.RunFrames(FRAMES_PER_FADE + 1);

    EXPECT_FALSE(manager->IsUiSystemEnabled());
    EXPECT_FALSE(intro->Canvas()->Enabled());
    EXPECT_FALSE(settings->Canvas()->Enabled());
    // Both callbacks still arrive with the whole system off, so nothing that waits on a screen
    // gets stuck.
    EXPECT_EQ(calls, 2);
}

TEST_F(UiManagerTest, UnversionedSwitchIsNotRead) {
    // Without the version suffix the key is ignored, and the switch keeps its default of on.
    Build({{"is_ui_system_enabled", false}});
    EXPECT_TRUE(manager->IsUiSystemEnabled());
}

// ---- lookup ----

TEST_F(UiManagerTest, GetSearchesOnceThenAnswersFromTheCache) {
    Build();
    auto* intro = AddScreen<IntroScreen>("Intro");
    // This first lookup does the search and fills the cache for the second.
    ASSERT_EQ(UiManager::Get<IntroScreen>(), intro);

    // A fresh search would skip the now inactive object; the cache still answers.
    intro->GetGameObject().SetActive(false);
    LogCapture log;
    EXPECT_EQ(UiManager::Get<IntroScreen>(), intro);
    EXPECT_TRUE(log.Lines.empty());
}

TEST_F(UiManagerTest, MissingScreenLogsEveryTimeAndIsFoundOnceItExists) {
    Build();
    const std::string missing = "UI Not Exist " + TypeName<SettingsUIController>();
    GameObject* elsewhere = scene.CreateObject("Elsewhere");
    // Two screens of the right type that the search must pass over: one is active but outside the
    // "Screens" parent, the other is under it but inactive.
    AddScreen<SettingsUIController>("Outside", elsewhere);
    AddScreen<SettingsUIController>("Inactive")->GetGameObject().SetActive(false);

    LogCapture log;
    EXPECT_EQ(UiManager::Get<SettingsUIController>(), nullptr);
    EXPECT_EQ(UiManager::Get<SettingsUIController>(), nullptr);
    EXPECT_EQ(log.Count(missing), 2);
    // The miss is logged with the exception type, yet the lookup returns null and does not throw,
    // so callers have to check the result.
    EXPECT_EQ(log.Lines.front().second, LogType::Exception);

    auto* settings = AddScreen<SettingsUIController>("Settings");
    EXPECT_EQ(UiManager::Get<SettingsUIController>(), settings) << "a miss is not cached";
    EXPECT_EQ(log.Count(missing), 2);
}

TEST_F(UiManagerTest, ScreenWithDisabledCanvasIsFound) {
    Build();
    auto* intro = AddScreen<IntroScreen>("Intro");
    // A hidden screen has its canvas disabled and must still be found, or it could not be looked
    // up in order to be shown.
    EXPECT_FALSE(intro->Canvas()->Enabled());
    EXPECT_EQ(UiManager::Get<IntroScreen>(), intro);
}

TEST_F(UiManagerTest, DestroyedCachedScreenIsLookedUpAfresh) {
    Build();
    auto* first = AddScreen<IntroScreen>("Intro");
    ASSERT_EQ(UiManager::Get<IntroScreen>(), first);
    scene.Destroy(&first->GetGameObject());
    // The Step lets the destruction take effect. Afterwards the cached pointer must not be handed
    // out again.
    scene.Step();
    auto* second = AddScreen<IntroScreen>("Intro2");
    EXPECT_EQ(UiManager::Get<IntroScreen>(), second);
}

TEST_F(UiManagerTest, ListsScreensAndTheNamesOfThoseWithEnabledCanvases) {
    Build();
    auto* intro = AddScreen<IntroScreen>("Intro");
    AddScreen<SettingsUIController>("Settings");
    // Show enables the canvas at once, so the names can be read without running a frame. They are
    // class names: "IntroScreen", not the object name "Intro".
    intro->Show();
    EXPECT_EQ(manager->AllScreens().size(), 2u);
    EXPECT_EQ(manager->EnabledScreenNames(), std::vector<std::string>{"IntroScreen"});
}

// ---- spare event system ----

TEST_F(UiManagerTest, InitializeWakesTheSpareEventSystemOnlyWhenTheSceneHasNone) {
    Build();
    EXPECT_TRUE(spareEventSystem->ActiveSelf()) << "no event system in the scene";

    // The spare is put back to sleep before the scene gets its own event system, so if it were
    // active after the second Initialize, that call would have woken it.
    spareEventSystem->SetActive(false);
    scene.CreateObject("MainEventSystem")->AddComponent<UiSystem>();
    manager->Initialize();
    EXPECT_FALSE(spareEventSystem->ActiveSelf());
}

// ---- shine ----

TEST_F(UiManagerTest, InactiveShineDoesNotTurn) {
    Build();
    auto* intro = AddScreen<IntroScreen>("Intro");
    Image* shine = AddShine(scene, *intro);
    // Whether the shine turns is decided when the screen is shown. Activating the image afterwards
    // starts nothing; a turning shine would stand at 90 degrees after the 1.5 s below.
    shine->GetGameObject().SetActive(false);
    intro->Show();
    shine->GetGameObject().SetActive(true);
    scene.RunSeconds(1.5);
    EXPECT_NEAR(Quaternion::Angle(shine->GetTransform().Rotation(), Quaternion()), 0, 1e-3);
}

// One turn every 6 s, linear, and a second Show replaces the turn instead of adding a second one.
TEST_F(UiManagerTest, ActiveShineTurnsSteadilyAboutZAndKeepsTurningWhenHidden) {
    Build();
    auto* intro = AddScreen<IntroScreen>("Intro");
    Image* shine = AddShine(scene, *intro);
    // Brings the angle into the range from 0 up to 360, so that -90 and 270 compare as the same
    // direction.
    auto angleZ = [&] { return std::fmod(shine->GetTransform().EulerAngles().z + 360.0f, 360.0f); };

    intro->Show();
    // 360 degrees in 6 s is 60 per second, or 1 per frame, so 90 frames give 90 degrees and the
    // tolerance of 1.5 allows for one frame.
    scene.RunFrames(90);  // 1.5 s
    EXPECT_NEAR(angleZ(), 90, 1.5);
    // The turn goes on from where it stands: starting over from 0 would give 90 at the next check,
    // not 180.
    intro->Show();
    scene.RunFrames(90);
    EXPECT_NEAR(angleZ(), 180, 1.5);
    intro->Hide();
    scene.RunFrames(90);
    EXPECT_NEAR(angleZ(), 270, 1.5);
    // 270 and another 180 make 450, which is 90 after the wrap.
    scene.RunFrames(180);  // past a full turn: the loop restarts
    EXPECT_NEAR(angleZ(), 90, 1.5);
    const Vector3 euler = shine->GetTransform().EulerAngles();
    EXPECT_NEAR(std::fmod(euler.x + 360.0f, 360.0f), 0, 1e-2);
}

TEST_F(UiManagerTest, ShineIsFoundByTheNameInTheTemplate) {
    Build();
    GameObject* object = scene.CreateObject("Intro", screens);
    // Inactive until the child and the configured name are both there, because the controller
    // looks for its shine when it wakes.
    object->SetActive(false);
    object->AddComponent<Canvas>();
    object->AddComponent<CanvasGroup>();
    Image* shine = scene.CreateObject("Glow", object)->AddComponent<Image>();
    auto* intro = object->AddComponent<IntroScreen>();
    intro->Configure({{"shine", "Glow"}});
    object->SetActive(true);
    EXPECT_EQ(intro->Shine(), shine);
}

// ---- debug console ----

TEST_F(UiManagerTest, DevDisableUiSystemHidesCachedScreensAndKeepsLaterShowsInvisible) {
    Build();
    auto* intro = AddScreen<IntroScreen>("Intro");
    auto* settings = AddScreen<SettingsUIController>("Settings");
    auto* notification = AddScreen<NotificationCanvasController>("Notification");
    // The casts give the list one element type; three different pointer types could not form it.
    for (CanvasController* screen :
         {static_cast<CanvasController*>(intro), static_cast<CanvasController*>(settings),
          static_cast<CanvasController*>(notification)})
        screen->Show();
    scene.RunFrames(FRAMES_PER_FADE + 1);
    // These two lookups put the screens into the cache that the switch below works through. The
    // notification screen is only shown, never looked up.
    ASSERT_EQ(UiManager::Get<IntroScreen>(), intro);
    ASSERT_EQ(UiManager::Get<SettingsUIController>(), settings);

    manager->Dev_DisableUiSystem();
    // A full fade is run, since a hidden screen's canvas goes off only when its fade ends.
    scene.RunFrames(FRAMES_PER_FADE + 1);
    EXPECT_FALSE(manager->IsUiSystemEnabled());
    EXPECT_FALSE(intro->Canvas()->Enabled());
    EXPECT_FALSE(settings->Canvas()->Enabled());
    EXPECT_TRUE(notification->Canvas()->Enabled()) << "never looked up, so not cached";

    intro->Show();
    EXPECT_FALSE(intro->Canvas()->Enabled());
}

TEST_F(UiManagerTest, CreativeSwitchHidesAShownScreenAndShowsAHiddenOne) {
    Build();
    auto* intro = AddScreen<IntroScreen>("Intro");
    manager->Creative_SwitchCanvasEnableDisable(intro);
    EXPECT_TRUE(Visible(*intro));
    // Lets the first fade finish, so the second switch starts from a screen that is fully shown.
    scene.RunFrames(FRAMES_PER_FADE + 1);

    manager->Creative_SwitchCanvasEnableDisable(intro);
    scene.RunFrames(FRAMES_PER_FADE + 1);
    EXPECT_FALSE(intro->Canvas()->Enabled());
    EXPECT_FLOAT_EQ(intro->GetCanvasGroup()->Alpha(), 0);

    manager->Creative_SwitchCanvasEnableDisable(nullptr);  // nothing to switch
}

// ---- screen match ----

TEST(ScreenMatchUpdaterTest, MatchesWidthOnThisPlatformAndLogsIt) {
    Scene scene;
    GameObject* object = scene.CreateObject("Screens");
    // Held inactive so the updater wakes only once the canvas has its match value and the log is
    // being captured; waking earlier would lose the logged line.
    object->SetActive(false);
    object->AddComponent<Canvas>()->SetMatchWidthOrHeight(0.7f);
    object->AddComponent<ScreenMatchUpdater>();
    LogCapture log;
    object->SetActive(true);
    // The canvas began at 0.7, so a 0 can only come from the updater. Zero means matching the
    // width alone.
    EXPECT_FLOAT_EQ(object->GetComponent<Canvas>()->MatchWidthOrHeight(), 0);
    EXPECT_EQ(log.Count("canvas scaler 0"), 1);
}

}  // namespace
}  // namespace heave
