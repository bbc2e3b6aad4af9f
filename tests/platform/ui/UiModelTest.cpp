/*
 * Checks the UI model from layout to clicks by building small scenes in code or from JSON and
 * comparing rectangles, click lists and press answers. Most tests share a fixture that holds one
 * scene, its first UiSystem and a list of clicked button names. A pointer press is queued on the
 * scene and takes effect during the next step, while a press by name goes straight to the UiSystem
 * and needs no step. Rectangles are read directly after the setters, without a step between.
 * Table-driven tests either build fresh objects for each row or restore the shared ones first, so
 * rows do not affect one another.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace heave {
namespace {

// Compares the four fields one by one, so a failure shows which of them is off. The tolerance of
// 0.01 pixel absorbs float rounding from scaling; `what` names the table row when the call stands
// in a loop.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what = "") {
    constexpr float eps = 0.01f;
    EXPECT_NEAR(actual.x, expected.x, eps) << what;
    EXPECT_NEAR(actual.y, expected.y, eps) << what;
    EXPECT_NEAR(actual.width, expected.width, eps) << what;
    EXPECT_NEAR(actual.height, expected.height, eps) << what;
}

/// Sees every press through Input, as the tap manager does.
class PressProbe : public Component {
public:
    // Rises by at most one per Update, so presses are told apart only when they fall on different
    // frames.
    int Presses = 0;

protected:
    void Update() override {
        if (Input::GetMouseButtonDown(0)) ++Presses;
    }
};

/// A scene with a UiSystem and helpers to lay out canvases and buttons. The screen size is global: each
/// test sets its own and the fixture puts the portrait default back.
class UiModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Center() and the pixel numbers in most tests count on this size, at which one unit of a
        // default canvas is one pixel.
        Screen::SetSize(1080, 1920);
        // This is the first UiSystem in the scene, and the first is the one that routes presses. A
        // test that adds another must do so after this.
        ui = scene.CreateObject("UI")->AddComponent<UiSystem>();
    }
    void TearDown() override { Screen::SetSize(1080, 1920); }

    // Without a parent this makes a root canvas, with one a nested canvas. No RectTransform is
    // added, so tests that need one add it themselves; the CanvasGroup is there for tests to fetch
    // with GetComponent.
    Canvas* MakeCanvas(const std::string& name, int sortOrder = 0, GameObject* parent = nullptr) {
        GameObject* o = scene.CreateObject(name, parent);
        auto* canvas = o->AddComponent<Canvas>();
        canvas->SetSortOrder(sortOrder);
        o->AddComponent<CanvasGroup>();
        return canvas;
    }

    /// An element anchored at its parent's centre, `size` canvas units big, its centre `offset` away.
    RectTransform* MakeElement(const std::string& name, GameObject* parent, Vector2 offset, Vector2 size) {
        // Only offset and size are set; anchors and pivot keep the component's defaults, which are
        // the centre. Tests that want another corner change them on the returned pointer.
        auto* rt = scene.CreateObject(name, parent)->AddComponent<RectTransform>();
        rt->SetAnchoredPosition(offset);
        rt->SetSizeDelta(size);
        return rt;
    }

    /// A button with an image and a label, counting its clicks in `clicks` under its name.
    Button* MakeButton(const std::string& name, GameObject* parent, Vector2 offset,
                       Vector2 size = {200, 100}) {
        GameObject* o = &MakeElement(name, parent, offset, size)->GetGameObject();
        o->AddComponent<Image>()->SetPicture("btn");
        auto* button = o->AddComponent<Button>();
        // The name is captured by copy because the parameter is a reference that may end with this
        // call, while the handler runs at a later press.
        button->onClick.Add([this, name] { clicks.push_back(name); });
        // The label has no RectTransform, so it fills the button. It therefore lies over the whole
        // button, and presses have to find their way from the label to its parent.
        GameObject* label = scene.CreateObject("Label", o);
        label->AddComponent<Text>()->SetText(name + " label");
        return button;
    }

    /// The screen point of a canvas point given from the screen's centre at the default portrait size.
    static Vector2 Center(Vector2 offset = {0, 0}) { return Vector2(540, 960) + offset; }

    // On return the click has been delivered, but the button is still held: its release comes with
    // the next step, which may be the step of the next TapAt.
    void TapAt(Vector2 screenPoint) {
        scene.GetPointer().QueuePress(screenPoint);
        scene.Step();
    }

    Scene scene;
    // Points at the component made in SetUp, which belongs to the scene; the fixture never deletes
    // it.
    UiSystem* ui = nullptr;
    // Names in the order clicked. It grows through the whole test, so table loops clear it before
    // each row.
    std::vector<std::string> clicks;
};

// ---- layout ----

struct LayoutCase {
    const char* Name;
    int ScreenWidth, ScreenHeight;
    // Chooses what sets the canvas scale: 0 takes screen width over reference width, 1 takes
    // height over reference height, and values between blend the two.
    float Match;
    // Anchors are fractions of the parent's rectangle and the pivot a fraction of the element's
    // own. SizeDelta is added to the span between the anchors, so it is the full size when the
    // anchors coincide and an inset when negative on stretched anchors: 1080 - 40 = 1040.
    Vector2 AnchorMin, AnchorMax, Pivot, SizeDelta, AnchoredPosition;
    Rect Expected;  // pixels, origin lower left
};

// Top bar, as an example: matching width gives scale 1080 / 1080 = 1, so the anchor is at (540,
// 2400). The offset of -50 puts the pivot at y 2350; the pivot is the top edge, so the bottom is
// 2350 - 100 = 2250, and the left is 540 - 100 = 440. Bottom strip: matching height gives 2400 /
// 1920 = 1.25, so 300 units become 375 pixels.
TEST_F(UiModelTest, RectLayoutFollowsAnchorsPivotAndScreenScale) {
    // Two rows pin down less obvious rules. In the landscape blend the ratios are 2 and 0.5, and
    // halfway between them must be 1, the geometric mean; a plain average would give 1.25. In the
    // negative row the width is cut to 0 before the pivot is applied, so x is 540; using -10 would
    // put the left edge at 545.
    const LayoutCase cases[] = {
        {"centred at reference size",
         1080,
         1920,
         0,
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {100, 100},
         {0, 0},
         {490, 910, 100, 100}},
        {"half-size screen halves everything",
         540,
         960,
         0,
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {100, 100},
         {0, 0},
         {245, 455, 50, 50}},
        {"lower-left pivot and offset, scaled",
         540,
         960,
         0,
         {0, 0},
         {0, 0},
         {0, 0},
         {100, 50},
         {10, 20},
         {5, 10, 50, 25}},
        {"top bar on a taller screen, match width",
         1080,
         2400,
         0,
         {.5f, 1},
         {.5f, 1},
         {.5f, 1},
         {200, 100},
         {0, -50},
         {440, 2250, 200, 100}},
        {"bottom strip stretched, match height",
         1080,
         2400,
         1,
         {0, 0},
         {1, 0},
         {.5f, 0},
         {0, 300},
         {0, 0},
         {0, 0, 1080, 375}},
        {"stretched with a 20-unit inset",
         1080,
         1920,
         0,
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {-40, -40},
         {0, 0},
         {20, 20, 1040, 1880}},
        {"landscape blend: twice as wide, half as tall, match 0.5 keeps scale 1",
         2160,
         960,
         0.5f,
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {100, 100},
         {0, 0},
         {1030, 430, 100, 100}},
        {"landscape, match width shrinks to a quarter of the height",
         2160,
         960,
         0,
         {1, 1},
         {1, 1},
         {1, 1},
         {100, 100},
         {0, 0},
         {1960, 760, 200, 200}},
        {"negative size collapses to nothing",
         1080,
         1920,
         0,
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {-10, 50},
         {0, 0},
         {540, 935, 0, 50}},
    };
    // Each row gets its own canvas and element, and the ones from earlier rows stay in the scene.
    // That does no harm, since an element's rectangle comes from its own parents and the current
    // screen size.
    for (const LayoutCase& c : cases) {
        Screen::SetSize(c.ScreenWidth, c.ScreenHeight);
        Canvas* canvas = MakeCanvas(std::string("Canvas ") + c.Name);
        canvas->SetMatchWidthOrHeight(c.Match);
        auto* rt = scene.CreateObject("Element", &canvas->GetGameObject())->AddComponent<RectTransform>();
        rt->SetAnchorMin(c.AnchorMin);
        rt->SetAnchorMax(c.AnchorMax);
        rt->SetPivot(c.Pivot);
        rt->SetSizeDelta(c.SizeDelta);
        rt->SetAnchoredPosition(c.AnchoredPosition);
        // No step lies between the setters and this read, so the rectangle has to follow from the
        // values as they stand now.
        ExpectRect(rt->ScreenRect(), c.Expected, c.Name);
    }
}

TEST_F(UiModelTest, NestedRectsFollowTheirParentsSizeAndScale) {
    Canvas* canvas = MakeCanvas("Hud");
    // Centred on (540, 960), the panel spans 340 to 740 across and 760 to 1160 up. The corner's
    // upper-right point sits on (740, 1160), so its lower left is (640, 1060).
    RectTransform* panel = MakeElement("Panel", &canvas->GetGameObject(), {0, 0}, {400, 400});
    RectTransform* corner = MakeElement("Corner", &panel->GetGameObject(), {0, 0}, {100, 100});
    corner->SetAnchor({1, 1});
    corner->SetPivot({1, 1});
    ExpectRect(panel->ScreenRect(), {340, 760, 400, 400});
    ExpectRect(corner->ScreenRect(), {640, 1060, 100, 100}, "pinned to the panel's upper-right corner");

    // A pulse on the panel's scale shrinks it about its pivot, children included.
    panel->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    // Halved about (540, 960), the panel's upper-right corner moves to (640, 1060). The child's
    // 100 units are halved too, which puts its lower left at (590, 1010).
    ExpectRect(panel->ScreenRect(), {440, 860, 200, 200});
    ExpectRect(corner->ScreenRect(), {590, 1010, 50, 50});
    // Full scale is restored because the numbers below are worked out for an unscaled panel.
    panel->GetTransform().SetLocalScale({1, 1, 1});

    // Stretched children follow a resized parent; the size reads in canvas units.
    RectTransform* fill = MakeElement("Fill", &panel->GetGameObject(), {0, 0}, {0, 0});
    // With a size delta of zero the rectangle is exactly the anchored span: full width and the
    // lower half. In a panel of 600 by 200 that is 600 by 100, starting at the panel's lower left
    // (240, 860).
    fill->SetAnchorMin({0, 0});
    fill->SetAnchorMax({1, 0.5f});
    panel->SetSizeDelta({600, 200});
    EXPECT_EQ(fill->Size(), Vector2(600, 100));
    ExpectRect(fill->ScreenRect(), {240, 860, 600, 100});

    // An object without a RectTransform fills its parent.
    GameObject* plain = scene.CreateObject("Plain", &panel->GetGameObject());
    ExpectRect(RectTransform::ScreenRectOf(*plain), panel->ScreenRect());

    // The screen halves: the same layout, half as many pixels.
    Screen::SetSize(540, 960);
    ExpectRect(fill->ScreenRect(), {120, 430, 300, 50});
}

// A hit test walks many elements under a memo of their placements: inside it every rectangle is the one
// worked out without it, the memo nests, and once it ends a moved element is placed anew.
TEST_F(UiModelTest, PlacementsRememberedDuringAWalkAreTheComputedOnes) {
    Canvas* canvas = MakeCanvas("Hud");
    RectTransform* panel = MakeElement("Panel", &canvas->GetGameObject(), {0, 0}, {400, 400});
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 300; ++i) {  // more than the memo holds
        // The cells repeat their positions every 20, so many share a rectangle and yet are
        // separate objects that need separate entries in the memo.
        RectTransform* cell = MakeElement("Cell", &panel->GetGameObject(), {float(i % 20) * 10, 0}, {10, 10});
        cell->SetAnchor({0, 0});
        cells.push_back(cell);
    }
    std::vector<Rect> plain;
    // The reference values are taken before a memo exists, so they cannot come from one.
    for (const RectTransform* cell : cells) plain.push_back(cell->ScreenRect());
    {
        // The memo lasts as long as this object, up to the closing brace; the block is there to
        // end it before the panel moves.
        const RectTransform::FrameMemo memo;
        // The first pass meets cells that have not been asked for under the memo, the second asks
        // for them again. Both must agree with the plain values, including for cells beyond the
        // memo's capacity.
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < cells.size(); ++i) ExpectRect(cells[i]->ScreenRect(), plain[i]);
        // Opened while the outer memo is still alive, to show that the two can overlap.
        const RectTransform::FrameMemo inner;
        ExpectRect(panel->ScreenRect(), {340, 760, 400, 400});
    }
    // Moved after both memos have ended. The cells themselves are untouched, so a stale placement
    // of their parent would show up as a missing shift of 100 in the check below.
    panel->SetAnchoredPosition({100, 0});
    const RectTransform::FrameMemo later;
    ExpectRect(cells.front()->ScreenRect(), {plain.front().x + 100, plain.front().y, 10, 10});
}

TEST_F(UiModelTest, RootCanvasFillsTheScreenWhateverItsOwnLayoutSays) {
    Canvas* canvas = MakeCanvas("Hud");
    auto* rt = canvas->GetGameObject().AddComponent<RectTransform>();
    // A small size and a large offset, so that obeying them would be plain to see. On a root
    // canvas they must have no effect.
    rt->SetSizeDelta({10, 10});
    rt->SetAnchoredPosition({300, 300});
    Screen::SetSize(720, 1280);
    ExpectRect(rt->ScreenRect(), {0, 0, 720, 1280});
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 720.0f / 1080.0f);

    // A nested canvas is laid out by its parent and shares the root's scale.
    Canvas* nested = MakeCanvas("Nested", 0, &canvas->GetGameObject());
    auto* nestedRt = nested->GetGameObject().AddComponent<RectTransform>();
    nestedRt->SetSizeDelta({540, 960});
    // The scale is 720 / 1080 = 2/3, so 540 by 960 units become 360 by 640 pixels. Centred, that
    // leaves (720 - 360) / 2 = 180 at the side and (1280 - 640) / 2 = 320 below.
    ExpectRect(nestedRt->ScreenRect(), {180, 320, 360, 640});
    EXPECT_FLOAT_EQ(nested->ScaleFactor(), canvas->ScaleFactor());
}

TEST_F(UiModelTest, OffsetsAndScreenPositionMoveTheRectAsExpected) {
    Screen::SetSize(540, 960);
    Canvas* canvas = MakeCanvas("Hud");
    RectTransform* container = MakeElement("Container", &canvas->GetGameObject(), {0, 0}, {0, 0});
    container->SetAnchorMin({0, 0});
    container->SetAnchorMax({1, 1});
    container->SetPivot({0.3f, 0.8f});  // offsets must not depend on the pivot

    // The offsets are distances from the anchors to the matching corners of the rectangle, in
    // canvas units. At scale 0.5, 120 units leave 60 pixels at the bottom and -40 leaves 20 at the
    // top, so the height is 880.
    container->SetOffsetMin({0, 120});  // leave room for a banner at the bottom
    container->SetOffsetMax({0, -40});
    EXPECT_EQ(container->OffsetMin(), Vector2(0, 120));
    EXPECT_EQ(container->OffsetMax(), Vector2(0, -40));
    ExpectRect(container->ScreenRect(), {0, 60, 540, 960 - 60 - 20});

    RectTransform* floating = MakeElement("Money", &container->GetGameObject(), {0, 0}, {80, 40});
    floating->SetAnchor({0, 0});
    // Takes pixels and has to turn them into an anchored position. The container's lower left is
    // at (0, 60), so the point lies 100 by 440 pixels from the anchor, which is 200 by 880 units
    // at scale 0.5.
    floating->SetScreenPosition({100, 500});
    EXPECT_NEAR(floating->ScreenRect().Center().x, 100, 0.01f);
    EXPECT_NEAR(floating->ScreenRect().Center().y, 500, 0.01f);
}

// Leaving out the upper and right edges means that two rectangles side by side never both claim a
// point on their shared edge.
TEST(UiRectTest, ContainsTheLowerLeftEdgesButNotTheUpperRight) {
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_TRUE(r.Contains({39.9f, 59.9f}));
    EXPECT_FALSE(r.Contains({40, 30})) << "the right edge belongs to the neighbour";
    EXPECT_FALSE(r.Contains({20, 60}));
    EXPECT_FALSE((Rect{5, 5, 0, 10}).Contains({5, 6})) << "an empty rect contains nothing";
    // The overlap runs from 10 to 15 across and from 20 to 25 up. For rectangles that do not meet,
    // the next check wants a width of 0, where plain subtraction would give 40 - 100 = -60.
    EXPECT_EQ(Rect::Intersect(r, {0, 0, 15, 25}), (Rect{10, 20, 5, 5}));
    EXPECT_EQ(Rect::Intersect(r, {100, 100, 5, 5}).width, 0);
}

// ---- canvas groups ----

TEST_F(UiModelTest, GroupValuesCombineDownTheHierarchy) {
    struct Case {
        const char* Name;
        // Changes the two groups before anything is read; the fields below are what the leaf
        // beneath both of them must then report.
        std::function<void(CanvasGroup& outer, CanvasGroup& inner)> Setup;
        float Alpha;
        bool Interactable, Blocks;
    };
    const Case cases[] = {
        {"defaults", [](CanvasGroup&, CanvasGroup&) {}, 1, true, true},
        {"alphas multiply",
         [](CanvasGroup& o, CanvasGroup& i) {
             o.SetAlpha(0.5f);
             i.SetAlpha(0.5f);
         },
         0.25f, true, true},
        {"outer not interactable locks the inner",
         [](CanvasGroup& o, CanvasGroup&) { o.SetInteractable(false); }, 1, false, true},
        {"inner not blocking", [](CanvasGroup&, CanvasGroup& i) { i.SetBlocksRaycasts(false); }, 1, true,
         false},
        {"outer not blocking reaches the leaf",
         [](CanvasGroup& o, CanvasGroup&) { o.SetBlocksRaycasts(false); }, 1, true, false},
        {"a disabled group counts for nothing",
         [](CanvasGroup& o, CanvasGroup&) {
             // These two settings would give alpha 0 and a locked leaf; disabling the group must
             // cancel both.
             o.SetAlpha(0);
             o.SetInteractable(false);
             o.SetEnabled(false);
         },
         1, true, true},
        {"ignoring parent groups stops the walk",
         [](CanvasGroup& o, CanvasGroup& i) {
             // The inner group's own 0.5 still counts, but the outer 0.1 and the lock do not.
             // Without the stop the alpha would be 0.05 and the leaf not interactable.
             o.SetAlpha(0.1f);
             o.SetInteractable(false);
             i.SetAlpha(0.5f);
             i.SetIgnoreParentGroups(true);
         },
         0.5f, true, true},
        {"alpha is clamped",
         [](CanvasGroup& o, CanvasGroup& i) {
             // Both values are out of range on opposite sides. The raw product would be -3; the
             // leaf must read 0.
             o.SetAlpha(3);
             i.SetAlpha(-1);
         },
         0, true, true},
    };
    for (const Case& c : cases) {
        GameObject* outerObject = scene.CreateObject("Outer");
        // The walk up from the leaf must pass over this object and go on to the outer group.
        GameObject* middle = scene.CreateObject("Middle", outerObject);  // no group of its own
        GameObject* innerObject = scene.CreateObject("Inner", middle);
        GameObject* leaf = scene.CreateObject("Leaf", innerObject);
        auto* outer = outerObject->AddComponent<CanvasGroup>();
        auto* inner = innerObject->AddComponent<CanvasGroup>();
        c.Setup(*outer, *inner);
        // The leaf has no group either: the static functions accept such an object and collect
        // what lies above it.
        EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*leaf), c.Alpha) << c.Name;
        EXPECT_EQ(CanvasGroup::EffectiveInteractable(*leaf), c.Interactable) << c.Name;
        EXPECT_EQ(CanvasGroup::EffectiveBlocksRaycasts(*leaf), c.Blocks) << c.Name;
    }
}

// ---- click routing ----

TEST_F(UiModelTest, PressClicksTheButtonUnderItAndStillReachesInput) {
    auto* probe = scene.CreateObject("Probe")->AddComponent<PressProbe>();
    Canvas* hud = MakeCanvas("Hud");
    MakeButton("Income", &hud->GetGameObject(), {-300, -700});
    MakeButton("Power", &hud->GetGameObject(), {0, -700});
    scene.Step();

    TapAt(Center({0, -700}));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Power"}));
    // The button is 200 by 100, so its edges are 100 and 50 from its centre; this point is one
    // pixel inside the upper-right corner.
    TapAt(Center({-300 + 99, -700 + 49}));  // just inside the corner
    EXPECT_EQ(clicks, (std::vector<std::string>{"Power", "Income"}));
    TapAt(Center({0, 400}));
    EXPECT_EQ(clicks.size(), 2u) << "a press on empty space clicks nothing";
    // Counts all three taps, the two that clicked a button and the one that hit nothing.
    EXPECT_EQ(probe->Presses, 3) << "the UI never consumes a press";
    // A step with no press queued: the button pressed earlier must not click again.
    scene.Step();
    EXPECT_EQ(clicks.size(), 2u) << "a press clicks once, on its own frame";
}

TEST_F(UiModelTest, PressGoesToTheTopmostTargetOnly) {
    // A popup canvas with a higher sort order made before the HUD, two HUD buttons on the same spot, and a
    // canvas with a lower sort order made after the HUD, with a button there too.
    Canvas* popup = MakeCanvas("Popup", 10);
    Canvas* hud = MakeCanvas("Hud", 0);
    Canvas* under = MakeCanvas("Under", -5);
    MakeButton("Back", &hud->GetGameObject(), {0, 0});
    // Made after "Back" under the same parent, so it lies on top of it.
    Button* front = MakeButton("Front", &hud->GetGameObject(), {0, 0});
    MakeButton("Under", &under->GetGameObject(), {0, 0});
    GameObject* backdrop =
        &MakeElement("Backdrop", &popup->GetGameObject(), {0, 0}, {1080, 1920})->GetGameObject();
    auto* backdropImage = backdrop->AddComponent<Image>();
    // Contrast this with the row that fades the whole group to 0: a clear colour still stops a
    // press, a group alpha of 0 lets it through.
    backdropImage->SetColor(Color::Clear());  // invisible, but it still catches presses
    // Made after the backdrop, so the button lies above it and gets the press before the backdrop
    // can stop it.
    Button* claim = MakeButton("Claim", &popup->GetGameObject(), {0, 0});
    auto* group = popup->GetComponent<CanvasGroup>();

    struct Case {
        const char* Name;
        // Runs on the restored layout, so it names just the differences from it. Rows about the
        // HUD also disable the popup, whose backdrop would otherwise take the press.
        std::function<void()> Setup;
        Vector2 Point;
        const char* Expected;  // "" when nothing is clicked
    };
    const Case cases[] = {
        {"popup on top: its button wins", [] {}, Center(), "Claim"},
        {"popup backdrop shields the HUD", [&] { claim->GetGameObject().SetActive(false); }, Center(), ""},
        {"backdrop not a raycast target lets the press through",
         [&] {
             claim->GetGameObject().SetActive(false);
             backdropImage->SetRaycastTarget(false);
         },
         Center(), "Front"},
        {"disabled image catches nothing",
         [&] {
             claim->GetGameObject().SetActive(false);
             backdropImage->SetEnabled(false);
         },
         Center(), "Front"},
        {"popup canvas disabled: the later HUD sibling wins over the lower canvas made later",
         [&] { popup->SetEnabled(false); }, Center(), "Front"},
        {"popup faded to alpha 0", [&] { group->SetAlpha(0); }, Center(), "Front"},
        {"popup not blocking raycasts", [&] { group->SetBlocksRaycasts(false); }, Center(), "Front"},
        {"popup object inactive", [&] { popup->GetGameObject().SetActive(false); }, Center(), "Front"},
        {"popup not interactable swallows the press", [&] { group->SetInteractable(false); }, Center(), ""},
        {"non-interactable front button swallows; the one beneath is not clicked",
         [&] {
             popup->SetEnabled(false);
             front->SetInteractable(false);
         },
         Center(), ""},
        {"front button hidden: the one beneath",
         [&] {
             popup->SetEnabled(false);
             front->GetGameObject().SetActive(false);
         },
         Center(), "Back"},
        {"popup sorted below the HUD", [&] { popup->SetSortOrder(-1); }, Center(), "Front"},
        {"a press beside every button clicks nothing", [&] { popup->SetEnabled(false); }, Center({0, 300}),
         ""},
    };
    for (const Case& c : cases) {
        // Reset to the layout above.
        popup->SetEnabled(true);
        // Whatever a Setup changes must be put back in this block. A new row that touches another
        // property needs its reset here too, or it leaks into the rows after it.
        popup->SetSortOrder(10);
        popup->GetGameObject().SetActive(true);
        group->SetAlpha(1);
        group->SetBlocksRaycasts(true);
        group->SetInteractable(true);
        backdrop->SetActive(true);
        backdropImage->SetRaycastTarget(true);
        backdropImage->SetEnabled(true);
        claim->GetGameObject().SetActive(true);
        front->SetInteractable(true);
        front->GetGameObject().SetActive(true);
        clicks.clear();

        c.Setup();
        // The step also carries the release of the previous row's click, if there was one. That
        // does not disturb the result, as only onClick adds to `clicks`.
        TapAt(c.Point);
        // An empty name has to become an empty list; a list holding one empty string would never
        // match.
        const std::vector<std::string> expected = std::string(c.Expected).empty()
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.Expected};
        EXPECT_EQ(clicks, expected) << c.Name;
    }
}

TEST_F(UiModelTest, PressOnALabelReachesItsButtonAndRaisesDownClickUp) {
    Canvas* hud = MakeCanvas("Hud");
    Button* button = MakeButton("Merge", &hud->GetGameObject(), {0, 0});
    // An image with no button of its own, lying on the button from 40 to 80 right of the centre.
    // The press at 60 hits it and must be passed up to the parent.
    GameObject* icon = &MakeElement("Icon", &button->GetGameObject(), {60, 0}, {40, 40})->GetGameObject();
    icon->AddComponent<Image>();
    std::vector<std::string> events;
    button->onPointerDown.Add([&] { events.push_back("down"); });
    button->onClick.Add([&] { events.push_back("click"); });
    button->onPointerUp.Add([&] { events.push_back("up"); });
    scene.Step();

    TapAt(Center({60, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "click"}));
    scene.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "click", "up"})) << "released on the next frame";

    // A second press queued right behind the first releases the first before pressing again.
    events.clear();
    scene.GetPointer().QueuePress(Center());
    scene.GetPointer().QueuePress(Center());
    // Three frames are enough for both presses and both releases. The expected order shows that
    // the first release comes before the second press goes down.
    scene.RunFrames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "click", "up", "down", "click", "up"}));
}

TEST_F(UiModelTest, ClickHandlersMayHideOrDestroyTheButton) {
    Canvas* hud = MakeCanvas("Hud");
    Button* close = MakeButton("Close", &hud->GetGameObject(), {0, 0});
    // Destroys the button from inside its own onClick, so the press must finish without relying on
    // the button. MakeButton's handler was added first and has noted the name by then.
    close->onClick.Add([&] { scene.Destroy(&close->GetGameObject()); });
    scene.Step();
    TapAt(Center());
    // The release would fall on this frame, with its button already destroyed.
    scene.Step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Close"}));
    EXPECT_EQ(ui->FindButton("Close"), nullptr);
    // The answer is NotFound and not Hidden, because the object is gone and not merely out of
    // sight.
    EXPECT_EQ(ui->PressButton("Close"), PressResult::NotFound);
}

// ---- pressing by name ----

TEST_F(UiModelTest, PressButtonAnswersWhyAButtonWasNotClicked) {
    Canvas* popup = MakeCanvas("Popup", 5);
    popup->SetEnabled(false);
    Canvas* hud = MakeCanvas("Hud");
    Button* button = MakeButton("Income", &hud->GetGameObject(), {0, -700});
    GameObject* panel =
        &MakeElement("Cover", &popup->GetGameObject(), {0, -700}, {400, 400})->GetGameObject();
    // An image without a button, placed over "Income" on a canvas with a higher sort order. It
    // covers the button only in the row that enables the popup.
    panel->AddComponent<Image>();
    auto* group = hud->GetComponent<CanvasGroup>();
    auto* rt = button->GetComponent<RectTransform>();

    struct Case {
        const char* Name;
        std::function<void()> Setup;
        std::string Button;
        PressResult Expected;
    };
    const Case cases[] = {
        {"shown and interactable", [] {}, "Income", PressResult::Clicked},
        {"no such button", [] {}, "Outcome", PressResult::NotFound},
        {"object inactive", [&] { button->GetGameObject().SetActive(false); }, "Income", PressResult::Hidden},
        {"canvas disabled", [&] { hud->SetEnabled(false); }, "Income", PressResult::Hidden},
        {"group alpha 0", [&] { group->SetAlpha(0); }, "Income", PressResult::Hidden},
        {"group not blocking", [&] { group->SetBlocksRaycasts(false); }, "Income", PressResult::Hidden},
        {"off the screen",
         [&] {
             // Puts the centre at x = 540 + 2000 = 2540, far beyond the 1080 pixels of the screen.
             rt->SetAnchoredPosition({2000, 0});
         },
         "Income", PressResult::Hidden},
        {"covered by a popup", [&] { popup->SetEnabled(true); }, "Income", PressResult::Hidden},
        {"partly off the screen: pressed on its visible part",
         [&] {
             // Puts the centre at x = 0, so the button spans -100 to 100 and its right half is
             // still on the screen.
             rt->SetAnchoredPosition({-540, -700});
         },
         "Income", PressResult::Clicked},
        {"button not interactable", [&] { button->SetInteractable(false); }, "Income",
         PressResult::NotInteractable},
        {"group not interactable", [&] { group->SetInteractable(false); }, "Income",
         PressResult::NotInteractable},
        {"button component disabled", [&] { button->SetEnabled(false); }, "Income",
         PressResult::NotInteractable},
    };
    for (const Case& c : cases) {
        // The base state has the popup off and the button shown, unlocked and in place. As in any
        // shared layout, whatever a row changes has to be restored here.
        popup->SetEnabled(false);
        hud->SetEnabled(true);
        group->SetAlpha(1);
        group->SetBlocksRaycasts(true);
        group->SetInteractable(true);
        button->GetGameObject().SetActive(true);
        button->SetInteractable(true);
        button->SetEnabled(true);
        rt->SetAnchoredPosition({0, -700});
        clicks.clear();

        c.Setup();
        // Check takes a button, not a name, so the row that asks for a missing one skips it. Check
        // must only look: if it clicked as well, the count below would be 2 for a clicked row.
        if (c.Button == "Income") {
            EXPECT_EQ(ui->Check(*button), c.Expected) << c.Name << " (checked)";
        }
        EXPECT_EQ(ui->PressButton(c.Button), c.Expected) << c.Name;
        EXPECT_EQ(clicks.size(), c.Expected == PressResult::Clicked ? 1u : 0u) << c.Name;
    }
}

TEST_F(UiModelTest, PressButtonByNamePrefersTheOneThatCanBeClicked) {
    Canvas* hidden = MakeCanvas("Old");
    hidden->SetEnabled(false);
    Canvas* hud = MakeCanvas("Hud");
    // Made first, but on a disabled canvas, so both the search and the press by name must pass
    // over it.
    MakeButton("Claim", &hidden->GetGameObject(), {0, 0});
    Button* locked = MakeButton("Claim", &hud->GetGameObject(), {0, 300});
    Button* open = MakeButton("Claim", &hud->GetGameObject(), {0, -300});
    std::vector<std::string> order;
    open->onPointerDown.Add([&] { order.push_back("down"); });
    open->onClick.Add([&] { order.push_back("click"); });
    open->onPointerUp.Add([&] { order.push_back("up"); });
    locked->SetInteractable(false);

    // FindButton goes by being shown and ignores whether the button is interactable. PressButton
    // goes further and passes over the locked one to reach the open one.
    EXPECT_EQ(ui->FindButton("Claim"), locked) << "the first shown one";
    EXPECT_EQ(ui->PressButton("Claim"), PressResult::Clicked);
    // No step has run, so the whole sequence happened inside PressButton. A pointer press differs:
    // its release waits for the next frame.
    EXPECT_EQ(order, (std::vector<std::string>{"down", "click", "up"}))
        << "clicked at once, released at once";
    open->SetInteractable(false);
    // Of the three buttons one is hidden and two are locked. The answer names the lock, which is
    // the closest any of them came to a click.
    EXPECT_EQ(ui->PressButton("Claim"), PressResult::NotInteractable) << "the most telling answer";
}

TEST_F(UiModelTest, DumpListsCanvasesAndShownButtonsWithTheirLabels) {
    Canvas* settings = MakeCanvas("Settings", 3);
    settings->SetEnabled(false);
    Canvas* hud = MakeCanvas("Hud");
    MakeButton("Gear", &hud->GetGameObject(), {400, 800});
    Button* merge = MakeButton("Merge", &hud->GetGameObject(), {0, -700});
    merge->SetInteractable(false);
    MakeButton("Sound", &settings->GetGameObject(), {0, 0});

    const nlohmann::json dump = ui->Dump();
    // Disabled canvases are listed too, marked as not visible, whereas the buttons below leave out
    // "Sound", which sits on the disabled one.
    ASSERT_EQ(dump["canvases"].size(), 2u);
    EXPECT_EQ(dump["canvases"][0]["name"], "Settings");
    EXPECT_EQ(dump["canvases"][0]["visible"], false);
    EXPECT_EQ(dump["canvases"][0]["sortOrder"], 3);
    EXPECT_EQ(dump["canvases"][1]["visible"], true);
    ASSERT_EQ(dump["buttons"].size(), 2u) << dump.dump();
    // Compares the whole object, so adding, dropping or renaming a key in the dump fails here.
    EXPECT_EQ(dump["buttons"][0],
              (nlohmann::json{
                  {"name", "Gear"}, {"interactable", true}, {"pressable", true}, {"text", "Gear label"}}));
    EXPECT_EQ(dump["buttons"][1]["interactable"], false);
    // "Merge" counts as visible although it is locked: visibility and interactability are
    // separate.
    EXPECT_EQ(ui->VisibleButtons().size(), 2u);
    EXPECT_EQ(ui->Canvases().size(), 2u);
}

TEST_F(UiModelTest, OnlyTheFirstUiSystemRoutesPresses) {
    // The fixture's system was made earlier, so this one is second. If both routed presses, the
    // single tap below would click twice.
    scene.CreateObject("UI 2")->AddComponent<UiSystem>();
    Canvas* hud = MakeCanvas("Hud");
    MakeButton("Play", &hud->GetGameObject(), {0, 0});
    scene.Step();
    TapAt(Center());
    EXPECT_EQ(clicks.size(), 1u);
}

// A mask cuts presses as it cuts the picture: a button half outside it is pressed only in its inner half,
// and one wholly outside it cannot be pressed by name.
TEST_F(UiModelTest, MasksCutPressesToTheirRectangle) {
    Canvas* hud = MakeCanvas("Hud");
    RectTransform* window = MakeElement("Window", &hud->GetGameObject(), {0, 0}, {400, 400});
    window->GetGameObject().AddComponent<RectMask>();
    // The window spans 340 to 740 and this button 640 to 840. The tap at 690 is inside both; the
    // tap at 790 is on the button but outside the window.
    MakeButton("Half", &window->GetGameObject(), {200, 0}, {200, 100});  // 100 … 300 right of the centre
    // It spans 1310 to 1410 upwards while the window ends at 1160. It is still on the screen, so
    // the mask alone hides it, and disabling the mask makes it pressable.
    MakeButton("Out", &window->GetGameObject(), {0, 400});
    scene.Step();
    TapAt(Center({150, 0}));
    TapAt(Center({250, 0}));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Half"})) << "only the press inside the mask";
    EXPECT_EQ(ui->PressButton("Out"), PressResult::Hidden);
    EXPECT_EQ(ui->PressButton("Half"), PressResult::Clicked) << "its part inside is pressed";
    window->GetGameObject().GetComponent<RectMask>()->SetEnabled(false);
    EXPECT_EQ(ui->PressButton("Out"), PressResult::Clicked) << "a disabled mask cuts nothing";
}

// ---- images and texts ----

TEST(UiImageTest, FillAmountStaysWithinZeroAndOne) {
    Scene scene;
    auto* image = scene.CreateObject("Ring")->AddComponent<Image>();
    // NaN needs its own care: comparisons with it are false, so a clamp made of plain comparisons
    // can let it through. Here it must come out as 0.
    const struct {
        float In, Out;
    } cases[] = {{0.25f, 0.25f},
                 {0, 0},
                 {1, 1},
                 {-0.5f, 0},
                 {1.5f, 1},
                 {std::numeric_limits<float>::infinity(), 1},
                 {-std::numeric_limits<float>::infinity(), 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        image->SetFillAmount(c.In);
        EXPECT_EQ(image->FillAmount(), c.Out) << c.In;
    }
}

TEST(UiImageTest, FillOriginMustFitTheFillMethod) {
    Scene scene;
    auto* image = scene.CreateObject("Bar")->AddComponent<Image>();
    EXPECT_EQ(image->GetFillOrigin(), FillOrigin::Left);
    // An origin that does not fit the current method is refused and the old value stays, so the
    // order of the calls matters: set the method first, then the origin.
    image->SetFillOrigin(FillOrigin::Top);
    EXPECT_EQ(image->GetFillOrigin(), FillOrigin::Left) << "a horizontal bar cannot grow from the top";
    image->SetFillOrigin(FillOrigin::Right);
    EXPECT_EQ(image->GetFillOrigin(), FillOrigin::Right);
    // "Right" has no meaning for a vertical bar, so changing the method also replaces the origin.
    image->SetFillMethod(FillMethod::Vertical);
    EXPECT_EQ(image->GetFillOrigin(), FillOrigin::Bottom) << "moved to the vertical default";
    image->SetFillMethod(FillMethod::Radial360);
    image->SetFillOrigin(FillOrigin::Left);
    EXPECT_EQ(image->GetFillOrigin(), FillOrigin::Left);
    // Each channel is limited to 0 … 1 on its own: 2 becomes 1 and -1 becomes 0, while the others
    // stay.
    image->SetColor({2, -1, 0.5f, 0.5f});
    EXPECT_EQ(image->GetColor(), (Color{1, 0, 0.5f, 0.5f}));
    image->SetAlpha(0.25f);
    EXPECT_EQ(image->GetColor(), (Color{1, 0, 0.5f, 0.25f})) << "alpha alone changes";
}

// ---- tweens ----

TEST_F(UiModelTest, TweenShortcutsAnimateTheModelThroughItsSetters) {
    Canvas* hud = MakeCanvas("Hud");
    auto* group = hud->GetComponent<CanvasGroup>();
    group->SetAlpha(0);
    RectTransform* bar = MakeElement("Bar", &hud->GetGameObject(), {0, 0}, {100, 20});
    auto* image = bar->GetGameObject().AddComponent<Image>();
    image->SetColor({1, 0.5f, 0.25f, 1});
    image->SetFillAmount(0);

    UiTweens::Fade(*group, 1, 0.3f).SetEase(Ease::Linear);
    UiTweens::Fade(*image, 0, 0.3f).SetEase(Ease::Linear);
    UiTweens::FillAmount(*image, 1, 0.3f).SetEase(Ease::OutBack);  // overshoots past 1 on the way
    UiTweens::SizeDelta(*bar, {300, 40}, 0.3f);
    UiTweens::AnchoredPosition(*bar, {0, 100}, 0.3f);
    // Half of the 0.3 seconds. A linear fade is then near 0.5; the wide bounds leave room for how
    // frames divide the time.
    scene.RunSeconds(0.15);
    EXPECT_GT(group->Alpha(), 0.2f);
    EXPECT_LT(group->Alpha(), 0.8f);
    EXPECT_GT(bar->SizeDelta().x, 100);
    EXPECT_LT(bar->SizeDelta().x, 300);
    // Checked on each frame because the overshoot happens on the way and is gone at the end. It
    // also carries the tweens past their last 0.15 seconds for the final values below.
    for (int frame = 0; frame < 30; ++frame) {
        scene.Step();
        ASSERT_LE(image->FillAmount(), 1.0f) << "clamped while the ease overshoots";
    }
    EXPECT_EQ(group->Alpha(), 1);
    EXPECT_EQ(image->GetColor(), (Color{1, 0.5f, 0.25f, 0})) << "only the alpha faded";
    EXPECT_EQ(image->FillAmount(), 1);
    EXPECT_EQ(bar->SizeDelta(), Vector2(300, 40));
    // The pivot rises by 100 to (540, 1060); a bar of 300 by 40 around it starts at (390, 1040).
    ExpectRect(bar->ScreenRect(), {390, 1040, 300, 40});
}

TEST_F(UiModelTest, TweenShortcutsBelongToTheComponentTheyAnimate) {
    Canvas* hud = MakeCanvas("Hud");
    auto* ring = scene.CreateObject("Ring", &hud->GetGameObject())->AddComponent<Image>();
    ring->SetFillAmount(0);
    UiTweens::FillAmount(*ring, 1, 1);
    UiTweens::Fade(*ring, 0, 1);
    scene.RunSeconds(0.2);
    // The component's own pointer is the key. Both tweens, fill and fade, are found by it, and the
    // return value is how many were killed.
    EXPECT_EQ(Tweens::KillTarget(ring), 2);
    const float stopped = ring->FillAmount();
    scene.RunSeconds(0.2);
    EXPECT_EQ(ring->FillAmount(), stopped) << "killed where it stood";

    UiTweens::FillAmount(*ring, 0, 1);
    // Lets the new tween run for a frame, so that the image is destroyed while it is under way.
    scene.Step();
    scene.Destroy(&ring->GetGameObject());
    scene.RunSeconds(0.5);  // the tween ends with its image, touching nothing (the sanitizers watch)
    SUCCEED();
}

// ---- templates ----

class UiTemplateTest : public UiModelTest {
protected:
    // Keeps the base setup and adds what templates need: the component types must be registered
    // before Instantiate can turn a "type" name into a component.
    void SetUp() override {
        UiModelTest::SetUp();
        RegisterUiComponentTypes();
        m_log = Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
            // Messages of other types are dropped, so the counts in the tests stand for warnings
            // alone.
            if (type == LogType::Warning) warnings.push_back(text);
        });
    }
    void TearDown() override {
        // The handler holds `this` and the log outlives the fixture, so leaving it connected would
        // make a later message call into a destroyed object.
        Log::MessageReceived.Remove(m_log);
        UiModelTest::TearDown();
    }
    std::vector<std::string> warnings;

private:
    // The handle that Add returned, kept so that TearDown can remove exactly this handler.
    Connection m_log;
};

TEST_F(UiTemplateTest, ScreensAreLaidOutFromTemplateData) {
    const auto screen = nlohmann::json::parse(R"({
        "name": "Offer",
        "components": [
            {"type": "Canvas", "sortOrder": 7, "matchWidthOrHeight": 1, "referenceResolution": [540, 960]},
            {"type": "CanvasGroup", "alpha": 0.5, "interactable": false, "blocksRaycasts": true}
        ],
        "children": [
            {"name": "Ring", "components": [
                {"type": "RectTransform", "anchor": [0, 1], "pivot": [0, 1], "sizeDelta": [100, 100],
                 "anchoredPosition": [10, -10]},
                {"type": "Image", "picture": "ring", "color": "#FF000080", "fillAmount": 0.5,
                 "fillMethod": "Radial360", "fillOrigin": "Top", "fillClockwise": false}
            ]},
            {"name": "Claim", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "sizeDelta": [0, 80]},
                {"type": "Button", "interactable": true, "targetGraphic": "Background"}
            ], "children": [
                {"name": "Background", "components": [{"type": "Image", "raycastTarget": false}]},
                {"name": "Caption", "components": [
                    {"type": "Text", "text": "Claim", "fontSize": 48, "alignment": "LowerRight",
                     "color": [0, 0.61, 0.48], "wrap": false, "bestFit": true, "minFontSize": 20}
                ]}
            ]}
        ]
    })");
    Screen::SetSize(1080, 1920);
    GameObject* root = scene.Instantiate(screen);
    ASSERT_NE(root, nullptr);
    // warnings.front() is evaluated only when the check fails, and then the list is not empty, so
    // the message is valid.
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    auto* canvas = root->GetComponent<Canvas>();
    EXPECT_EQ(canvas->SortOrder(), 7);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2) << "1920 / 960, matching height";
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*root), 0.5f);

    GameObject* ring = root->FindChild("Ring");
    auto* image = ring->GetComponent<Image>();
    EXPECT_EQ(image->Picture(), "ring");
    // The last two hex digits are the alpha: 80 is 128 of 255.
    EXPECT_NEAR(image->GetColor().a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(image->GetColor().r, 1);
    EXPECT_EQ(image->FillAmount(), 0.5f);
    EXPECT_EQ(image->GetFillMethod(), FillMethod::Radial360);
    EXPECT_EQ(image->GetFillOrigin(), FillOrigin::Top);
    EXPECT_FALSE(image->FillClockwise());
    // At scale 2 the offset (10, -10) is 20 pixels in from the left and down from the top at 1920.
    // The upper edge is at 1900, and 200 pixels of height put the lower one at 1700.
    ExpectRect(ring->GetComponent<RectTransform>()->ScreenRect(), {20, 1700, 200, 200});

    auto* button = root->FindChild("Claim")->GetComponent<Button>();
    // The button names a graphic that appears later in the template, among its children, so the
    // name must resolve once they exist. FindChild looks deeper than direct children: "Background"
    // lies under "Claim".
    EXPECT_EQ(button->TargetGraphic(), root->FindChild("Background")->GetComponent<Image>());
    EXPECT_EQ(button->Label(), "Claim");
    auto* caption = root->FindChild("Caption")->GetComponent<Text>();
    EXPECT_EQ(caption->FontSize(), 48);
    EXPECT_EQ(caption->Alignment(), TextAlignment::LowerRight);
    EXPECT_FALSE(caption->Wrap());
    EXPECT_TRUE(caption->BestFit());
    EXPECT_EQ(caption->MinFontSize(), 20);
    // Three numbers are enough for a colour; the alpha is then 1.
    EXPECT_EQ(caption->GetColor(), (Color{0, 0.61f, 0.48f, 1}));
    EXPECT_EQ(ui->PressButton("Claim"), PressResult::NotInteractable) << "the screen's group locks it";
}

TEST_F(UiTemplateTest, BadTemplateValuesKeepTheDefaultsWithOneWarningEach) {
    const auto screen = nlohmann::json::parse(R"({
        "name": "Broken",
        "components": [{"type": "Canvas", "enabled": false, "sortOrder": "high", "referenceResolution": [0, 10]}],
        "children": [
            {"name": "Bar", "components": [
                {"type": "RectTransform", "sizeDelta": [10], "pivot": "middle"},
                {"type": "Image", "fillAmount": "half", "fillMethod": "Spiral", "color": [1, 1],
                 "fillOrigin": "Top"}
            ]},
            {"name": "Go", "components": [
                {"type": "Button", "interactable": 1, "targetGraphic": "Nowhere"},
                {"type": "Text", "fontSize": null, "alignment": "Centre", "text": 5}
            ]}
        ]
    })");
    GameObject* root = scene.Instantiate(screen);
    ASSERT_NE(root, nullptr);
    // Two from the canvas, two from the RectTransform, four from the image, two from the button
    // and three from the text. The image's "Top" counts because "Spiral" was refused and the
    // method stayed horizontal, which "Top" does not fit. The canvas's "enabled" is valid and adds
    // none.
    EXPECT_EQ(warnings.size(), 13u) << nlohmann::json(warnings).dump(1);

    auto* canvas = root->GetComponent<Canvas>();
    EXPECT_FALSE(canvas->Enabled());
    EXPECT_EQ(canvas->SortOrder(), 0);
    // The pair is refused as a whole because of its zero, even though 10 alone would do. The scale
    // divides by these numbers.
    EXPECT_EQ(canvas->ReferenceResolution(), Canvas::REFERENCE_RESOLUTION);
    auto* rt = root->FindChild("Bar")->GetComponent<RectTransform>();
    // A list of one number is not a size, so neither axis takes the 10.
    EXPECT_EQ(rt->SizeDelta(), Vector2(100, 100));
    EXPECT_EQ(rt->Pivot(), Vector2(0.5f, 0.5f));
    auto* image = root->FindChild("Bar")->GetComponent<Image>();
    EXPECT_EQ(image->FillAmount(), 1);
    EXPECT_EQ(image->GetFillMethod(), FillMethod::Horizontal);
    EXPECT_EQ(image->GetFillOrigin(), FillOrigin::Left);
    EXPECT_EQ(image->GetColor(), Color::White());
    auto* button = root->FindChild("Go")->GetComponent<Button>();
    // The number 1 is not accepted as true. The value happens to equal the default, so the refusal
    // shows only in the warning count.
    EXPECT_TRUE(button->Interactable());
    EXPECT_EQ(button->TargetGraphic(), root->FindChild("Go")->GetComponent<Text>())
        << "falls back to its own";
    EXPECT_EQ(ui->PressButton("Go"), PressResult::Hidden) << "its canvas starts disabled";
    canvas->SetEnabled(true);
    // Enabling the canvas is all it takes: the button has no RectTransform and so fills the
    // canvas, and the refused values left it interactable.
    EXPECT_EQ(ui->PressButton("Go"), PressResult::Clicked);
}

}  // namespace
}  // namespace heave
