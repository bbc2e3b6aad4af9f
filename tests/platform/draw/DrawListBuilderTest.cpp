#include "platform/draw/DrawListBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rope.h"
#include "platform/scene/Camera.h"
#include "platform/scene/MeshBox.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace heave {
namespace {

constexpr int W = 540, H = 960;

template <class T>
std::vector<const T*> ItemsOf(const DrawList& list) {
    std::vector<const T*> found;
    for (const DrawItem& item : list.items)
        if (const auto* t = std::get_if<T>(&item)) found.push_back(t);
    return found;
}

std::vector<const WorldItem*> PartsOf(const DrawList& list, WorldPart part) {
    std::vector<const WorldItem*> found;
    for (const WorldItem* item : ItemsOf<WorldItem>(list))
        if (item->part == part) found.push_back(item);
    return found;
}

// The shapes of `part` in painting order, by the tint they were given.
std::vector<Color> ShapeColours(const DrawList& list, WorldPart part) {
    std::vector<Color> colours;
    std::set<std::uint32_t> seen;
    for (const WorldItem* item : PartsOf(list, part))
        if (seen.insert(item->shape).second) colours.push_back(item->color);
    return colours;
}

class DrawListBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetSize(1080, 1920); }
    void TearDown() override { Screen::SetSize(1080, 1920); }

    // A camera above and behind the origin, looking down the road (+z).
    Camera* AddCamera() {
        auto* object = scene.CreateObject("MainCamera");
        object->GetTransform().SetPosition({0, 9, -14});
        object->GetTransform().SetLocalEulerAngles({25, 0, 0});
        auto* camera = object->AddComponent<Camera>();
        camera->SetMain(true);
        return camera;
    }
    MeshBox* AddBox(const std::string& name, Vector3 position, Vector3 size, Color tint) {
        auto* object = scene.CreateObject(name);
        object->GetTransform().SetPosition(position);
        auto* box = object->AddComponent<MeshBox>();
        box->Size = size;
        box->Tint = tint;
        return box;
    }
    // A root canvas (1080 x 1920 units on a 540 x 960 picture: half a pixel a unit).
    GameObject* AddCanvas(const std::string& name, int sortOrder = 0) {
        auto* object = scene.CreateObject(name);
        object->AddComponent<Canvas>()->SetSortOrder(sortOrder);
        return object;
    }
    // An element `size` units big with its bottom-left corner `corner` units from the canvas's.
    GameObject* AddElement(const std::string& name, GameObject* parent, Vector2 corner, Vector2 size) {
        auto* object = scene.CreateObject(name, parent);
        auto* rect = object->AddComponent<RectTransform>();
        rect->SetAnchor({0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(corner);
        return object;
    }
    DrawList Build() {
        scene.Step();
        DrawList list;
        builder.Build(scene, W, H, list);
        return list;
    }

    Scene scene;
    DrawListBuilder builder;
};

// Every world polygon lies where the camera sees it: finite corners, in picture pixels.
void ExpectInPicture(const DrawList& list) {
    for (const WorldItem* item : ItemsOf<WorldItem>(list)) {
        ASSERT_GE(item->count, 3u);
        for (std::uint32_t i = 0; i < item->count; ++i) {
            const Vector2 p = list.PointsOf(item->first)[i];
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
    }
}

TEST_F(DrawListBuilderTest, TheGroundAndTheRoadComeFirstUnderTheSky) {
    AddCamera();
    const DrawList list = Build();
    EXPECT_EQ(list.width, W);
    EXPECT_EQ(list.height, H);
    EXPECT_EQ(Screen::Width(), 1080) << "the screen size is put back after building";
    ASSERT_GE(list.items.size(), 3u);
    const auto* ground = std::get_if<WorldItem>(&list.items[0]);
    const auto* road = std::get_if<WorldItem>(&list.items[1]);
    ASSERT_TRUE(ground && road);
    EXPECT_EQ(ground->part, WorldPart::Ground);
    EXPECT_EQ(road->part, WorldPart::Road);
    EXPECT_FALSE(PartsOf(list, WorldPart::RoadMark).empty()) << "edge lines and dashes";
    // The ground reaches from the horizon, below the picture's top, to its bottom edge.
    const Vector2* corners = list.PointsOf(ground->first);
    EXPECT_GT(corners[0].y, 0);
    EXPECT_LT(corners[0].y, H / 2.0f);
    EXPECT_EQ(corners[2].y, static_cast<float>(H));
    EXPECT_NE(list.background, Color::Black());
    ExpectInPicture(list);
}

TEST_F(DrawListBuilderTest, WithoutACameraThereIsNoWorld) {
    AddBox("Box", {0, 0, 5}, {2, 2, 2}, Color::White());
    const DrawList list = Build();
    EXPECT_TRUE(ItemsOf<WorldItem>(list).empty());
}

TEST_F(DrawListBuilderTest, ABoxBehindTheCameraYieldsNothing) {
    AddCamera();
    AddBox("Ahead", {0, 0, 5}, {2, 2, 2}, Color::White());
    AddBox("Behind", {0, 9, -20}, {2, 2, 2}, {1, 0, 0, 1});
    AddBox("FarAside", {400, 0, 5}, {2, 2, 2}, {0, 0, 1, 1});  // far outside the picture
    const DrawList list = Build();
    const std::vector<Color> shapes = ShapeColours(list, WorldPart::Solid);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0], Color::White());
    // Seen from above and behind: its top, its back and no more than one side, never its hidden faces.
    const auto faces = PartsOf(list, WorldPart::Solid);
    EXPECT_GE(faces.size(), 2u);
    EXPECT_LE(faces.size(), 3u);
}

// A box reaching from behind the camera to far in front of it is cut at the camera's near side, not
// dropped: its part ahead still shows, and no corner comes out at an absurd place.
TEST_F(DrawListBuilderTest, ABoxAcrossTheCamerasPlaneIsClippedNotDropped) {
    AddCamera();
    AddBox("Wall", {-3, 0, 0}, {0.5f, 20, 60}, {0.2f, 0.8f, 0.2f, 1});
    const DrawList list = Build();
    const auto faces = PartsOf(list, WorldPart::Solid);
    ASSERT_FALSE(faces.empty());
    for (const WorldItem* face : faces)
        for (std::uint32_t i = 0; i < face->count; ++i) {
            const Vector2 p = list.PointsOf(face->first)[i];
            EXPECT_LT(std::fabs(p.x), 1e6f);
            EXPECT_LT(std::fabs(p.y), 1e6f);
        }
}

TEST_F(DrawListBuilderTest, FarIsPaintedBeforeNearWhateverTheSceneOrder) {
    const Color near{1, 0, 0, 1}, far{0, 0, 1, 1};
    for (bool nearFirst : {true, false}) {
        Scene fresh;
        DrawListBuilder b;
        auto* cameraObject = fresh.CreateObject("MainCamera");
        cameraObject->GetTransform().SetPosition({0, 9, -14});
        cameraObject->GetTransform().SetLocalEulerAngles({25, 0, 0});
        cameraObject->AddComponent<Camera>()->SetMain(true);
        const auto add = [&](Vector3 at, Color tint) {
            auto* object = fresh.CreateObject("Box");
            object->GetTransform().SetPosition(at);
            auto* box = object->AddComponent<MeshBox>();
            box->Size = {2, 2, 2};
            box->Tint = tint;
        };
        if (nearFirst) add({0, 0, 2}, near);
        add({0.5f, 0, 25}, far);
        if (!nearFirst) add({0, 0, 2}, near);
        fresh.Step();
        DrawList list;
        b.Build(fresh, W, H, list);
        const std::vector<Color> shapes = ShapeColours(list, WorldPart::Solid);
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes[0], far) << "near first in the scene: " << nearFirst;
        EXPECT_EQ(shapes[1], near);
        const auto faces = PartsOf(list, WorldPart::Solid);
        EXPECT_GT(faces.front()->depth, faces.back()->depth);
    }
}

// The builder's projection is the camera's: a corner of a small box lands where the camera puts it.
TEST_F(DrawListBuilderTest, CornersLandWhereTheCameraProjectsThem) {
    Camera* camera = AddCamera();
    AddBox("Box", {1, 0, 6}, {1, 1, 1}, Color::White());
    const DrawList list = Build();
    const auto faces = PartsOf(list, WorldPart::Solid);
    ASSERT_FALSE(faces.empty());
    // The box spans its size around its object's point: its top corners are half a unit up.
    Screen::SetSize(W, H);
    std::vector<Vector2> expected;
    for (Vector3 corner : {Vector3{0.5f, 0.5f, 5.5f}, Vector3{1.5f, 0.5f, 5.5f}, Vector3{1.5f, 0.5f, 6.5f},
                           Vector3{0.5f, 0.5f, 6.5f}}) {
        const Vector3 s = camera->WorldToScreenPoint(corner);
        expected.push_back({s.x, static_cast<float>(H) - s.y});
    }
    Screen::SetSize(1080, 1920);
    const auto found = [&](Vector2 e) {
        for (const WorldItem* face : faces)
            for (std::uint32_t i = 0; i < face->count; ++i) {
                const Vector2 p = list.PointsOf(face->first)[i];
                if (std::fabs(p.x - e.x) < 1e-3f && std::fabs(p.y - e.y) < 1e-3f) return true;
            }
        return false;
    };
    const int matched = static_cast<int>(std::count_if(expected.begin(), expected.end(), found));
    EXPECT_EQ(matched, 4);
}

TEST_F(DrawListBuilderTest, CollidersAreABackdropShownOnlyWhenAskedFor) {
    AddCamera();
    auto* object = scene.CreateObject("Car");
    object->GetTransform().SetPosition({0, 1, 30});
    object->AddComponent<BoxCollider>()->Size = {3, 2, 3};
    AddBox("Near", {0, 0, 3}, {1, 1, 1}, Color::White());
    EXPECT_TRUE(PartsOf(Build(), WorldPart::Collider).empty());

    builder.SetShowColliders(true);
    const DrawList list = Build();
    ASSERT_FALSE(PartsOf(list, WorldPart::Collider).empty());
    // Painted before every solid, even those farther away.
    std::size_t lastCollider = 0, firstSolid = list.items.size();
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (const auto* item = std::get_if<WorldItem>(&list.items[i])) {
            if (item->part == WorldPart::Collider) lastCollider = i;
            if (item->part == WorldPart::Solid) firstSolid = std::min(firstSolid, i);
        }
    EXPECT_LT(lastCollider, firstSolid);
}

TEST_F(DrawListBuilderTest, MarksBecomeSolidsWheelsAndLabelsOverTheWorld) {
    AddCamera();
    builder.AddMarkSource([](const Scene&, std::vector<SceneMark>& marks) {
        marks.push_back({.position = {-2, 0, 4},
                         .size = {1, 2, 1},
                         .color = {1, 0, 0, 1},
                         .label = "7th",
                         .badge = "RUSH",
                         .meter = 0.5f});
        marks.push_back({.shape = SceneMark::Shape::Wheel, .position = {2, 0.5f, 4}, .size = {0.4f, 1, 1}});
        marks.push_back({.position = {std::nanf(""), 0, 0}, .label = "lost"});  // not a place: ignored
    });
    const DrawList list = Build();
    EXPECT_EQ(ShapeColours(list, WorldPart::Solid).size(), 1u);
    EXPECT_FALSE(PartsOf(list, WorldPart::Wheel).empty());

    // After the last world polygon: the label and its badge, each over its shadow, and the meter.
    std::size_t lastWorld = 0;
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (std::holds_alternative<WorldItem>(list.items[i])) lastWorld = i;
    std::vector<std::string> texts;
    std::vector<PixelRect> bars;
    for (std::size_t i = lastWorld + 1; i < list.items.size(); ++i) {
        if (const auto* text = std::get_if<ScreenText>(&list.items[i])) texts.push_back(text->text);
        if (const auto* quad = std::get_if<ScreenQuad>(&list.items[i])) bars.push_back(quad->shown);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"7th", "7th", "RUSH", "RUSH"}));
    ASSERT_EQ(bars.size(), 2u) << "the meter's frame and its bar";
    EXPECT_NEAR(bars[1].width, (bars[0].width - 2) * 0.5f, 1e-3f) << "filled to half";
}

// A squad at the left edge keeps its rank on the picture (pushed in, not cut); one wholly off the picture
// takes its label with it.
TEST_F(DrawListBuilderTest, LabelsStayOnThePictureOrLeaveWithTheirMark) {
    AddCamera();
    builder.AddMarkSource([](const Scene&, std::vector<SceneMark>& marks) {
        marks.push_back({.position = {-6, 0, 4}, .size = {0.1f, 2, 0.1f}, .label = "990th", .badge = "RUSH"});
        marks.push_back({.position = {-9, 0, 4}, .size = {0.1f, 2, 0.1f}, .label = "991st"});
        marks.push_back({.position = {6, 0, 4}, .size = {0.1f, 2, 0.1f}, .label = "989th"});
    });
    const DrawList list = Build();
    std::vector<const ScreenText*> edge, gone, right;
    for (const ScreenText* text : ItemsOf<ScreenText>(list)) {
        if (text->text == "990th" || text->text == "RUSH") edge.push_back(text);
        if (text->text == "991st") gone.push_back(text);
        if (text->text == "989th") right.push_back(text);
    }
    ASSERT_EQ(edge.size(), 4u) << "the label and its badge, each with its shadow";
    EXPECT_TRUE(gone.empty()) << "its squad is off the picture";
    ASSERT_EQ(right.size(), 2u);
    for (const ScreenText* text : edge) {
        EXPECT_GE(text->box.left, 0.0f) << text->text;
        EXPECT_LE(text->box.Right(), static_cast<float>(W) + 2) << text->text;
        EXPECT_FALSE(text->wrap) << "a label is one line";
    }
    EXPECT_FLOAT_EQ(edge[1]->box.left, 0.0f) << "pushed against the edge";
    for (const ScreenText* text : right) EXPECT_LE(text->box.Right(), static_cast<float>(W) + 2);
}

// With the backend's measure the UI's texts are fitted to their boxes; the world's labels are as wide as
// the measure says.
TEST_F(DrawListBuilderTest, WithAMeasureTextsAreFittedToTheirBoxes) {
    struct Glyphs : TextMeasure {
        Vector2 Measure(std::string_view text, float size, float) override {
            float widest = 0, line = 0, lines = 1;
            for (char c : text) {
                line = c == '\n' ? 0 : line + size * 0.5f;
                if (c == '\n') ++lines;
                widest = std::max(widest, line);
            }
            return {widest, lines * size * 1.2f};
        }
    } glyphs;
    GameObject* canvas = AddCanvas("Screens");
    GameObject* price = AddElement("Price", canvas, {0, 0}, {220, 140});  // 110 x 70 px
    price->AddComponent<Text>()->SetText("Merge Character");
    price->GetComponent<Text>()->SetFontSize(48);  // 24 px: too wide on one line
    builder.SetTextMeasure(&glyphs);
    const DrawList fitted = Build();
    const std::vector<const ScreenText*> texts = ItemsOf<ScreenText>(fitted);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "Merge\nCharacter") << "broken between the words";
    EXPECT_LE(glyphs.Measure(texts[0]->text, texts[0]->size, 0).x, texts[0]->box.width + 0.5f);
    EXPECT_LE(glyphs.Measure(texts[0]->text, texts[0]->size, 0).y, texts[0]->box.height + 0.5f);

    builder.SetTextMeasure(nullptr);
    const DrawList asked = Build();
    EXPECT_EQ(ItemsOf<ScreenText>(asked)[0]->text, "Merge Character") << "no measure: as asked";
    EXPECT_FLOAT_EQ(ItemsOf<ScreenText>(asked)[0]->size, 24);
}

TEST_F(DrawListBuilderTest, RopesAreBandsSortedAmongTheSolids) {
    AddCamera();
    auto* object = scene.CreateObject("Rope");
    object->GetTransform().SetPosition({1, 0.5f, 2});
    auto* rope = object->AddComponent<Rope>();
    rope->SetParticleCount(6);
    rope->SetRestLength(5);
    rope->ResetParticles();
    AddBox("Far", {0, 0, 30}, {2, 2, 2}, {0, 0, 1, 1});
    scene.Step();
    DrawList list;
    builder.Build(scene, W, H, list);
    const auto bands = PartsOf(list, WorldPart::Rope);
    ASSERT_EQ(bands.size(), 5u) << "a piece of band between each two of its six particles";
    for (const WorldItem* band : bands) {
        EXPECT_EQ(band->count, 4u);
        EXPECT_EQ(band->shape, bands[0]->shape) << "one rope, one shape";
    }
    const auto far = PartsOf(list, WorldPart::Solid);
    ASSERT_FALSE(far.empty());
    EXPECT_LT(far.back()->shape, bands[0]->shape) << "the far box is painted before the nearer rope";
}

// UI: the hierarchy's order within a canvas, canvases by sort order; hidden groups and canvases yield
// nothing, fading groups fade, locked buttons are dimmed.
TEST_F(DrawListBuilderTest, TheUiInCanvasOrderWithItsVisibility) {
    GameObject* top = AddCanvas("Top", 5);
    GameObject* base = AddCanvas("Base", 0);
    AddElement("TopImage", top, {0, 0}, {100, 100})->AddComponent<Image>()->SetPicture("top");
    AddElement("BaseImage", base, {0, 0}, {100, 100})->AddComponent<Image>()->SetPicture("base");
    GameObject* over = AddElement("BaseOver", base, {0, 0}, {100, 100});
    over->AddComponent<Image>()->SetPicture("base_over");
    GameObject* faded = AddCanvas("Faded", 1);
    faded->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    AddElement("FadedImage", faded, {0, 0}, {100, 100})->AddComponent<Image>()->SetPicture("faded");
    GameObject* hidden = AddCanvas("Hidden", 2);
    hidden->AddComponent<CanvasGroup>()->SetAlpha(0);
    AddElement("HiddenImage", hidden, {0, 0}, {100, 100})->AddComponent<Image>()->SetPicture("hidden");
    GameObject* off = AddCanvas("Off", 3);
    off->GetComponent<Canvas>()->SetEnabled(false);
    AddElement("OffImage", off, {0, 0}, {100, 100})->AddComponent<Image>()->SetPicture("off");
    GameObject* locked = AddElement("Locked", base, {200, 0}, {100, 100});
    locked->AddComponent<Image>()->SetPicture("locked");
    locked->AddComponent<Button>()->SetInteractable(false);

    const DrawList list = Build();
    std::vector<std::string> pictures;
    for (const ScreenQuad* quad : ItemsOf<ScreenQuad>(list)) {
        pictures.push_back(quad->picture);
        if (quad->picture == "faded") {
            EXPECT_FLOAT_EQ(quad->color.a, 0.5f);
        }
        if (quad->picture == "locked") {
            EXPECT_LT(quad->color.r, 1.0f) << "a locked button is dimmed";
        }
        if (quad->picture == "base") {
            EXPECT_EQ(quad->color, Color::White());
        }
    }
    EXPECT_EQ(pictures, (std::vector<std::string>{"base", "base_over", "locked", "faded", "top"}));
}

TEST_F(DrawListBuilderTest, TextsKeepTheirBoxSizeAndAlignment) {
    GameObject* canvas = AddCanvas("Screens");
    auto* text = AddElement("Label", canvas, {100, 200}, {400, 80})->AddComponent<Text>();
    text->SetText("Power 120");
    text->SetFontSize(48);
    text->SetAlignment(TextAlignment::LowerRight);
    AddElement("Empty", canvas, {0, 0}, {10, 10})->AddComponent<Text>();  // nothing to write: no item

    const DrawList list = Build();
    const auto texts = ItemsOf<ScreenText>(list);
    ASSERT_EQ(texts.size(), 1u);
    const ScreenText& t = *texts[0];
    EXPECT_EQ(t.text, "Power 120");
    // Half a pixel a canvas unit; picture rows run down from the top.
    EXPECT_FLOAT_EQ(t.box.left, 50);
    EXPECT_FLOAT_EQ(t.box.top, H - (100 + 40));
    EXPECT_FLOAT_EQ(t.box.width, 200);
    EXPECT_FLOAT_EQ(t.box.height, 40);
    EXPECT_FLOAT_EQ(t.size, 24);
    EXPECT_EQ(t.column, TextColumn::Right);
    EXPECT_EQ(t.row, TextRow::Lower);
    EXPECT_TRUE(t.wrap);
}

// A filled image yields its share of its box: bars from their origin's edge, rings as a fan from the
// centre whose steps each stay under half a turn (so that painting them as fans is right).
TEST_F(DrawListBuilderTest, AFilledImageYieldsItsShare) {
    struct Case {
        FillMethod method;
        FillOrigin origin;
        float amount;
        PixelRect shown;  // the box is 100 x 50 pixels at (0, H - 50)
        bool fan;
    };
    const float top = H - 50;
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, 0.25f, {0, top, 25, 50}, false},
        {FillMethod::Horizontal, FillOrigin::Right, 0.25f, {75, top, 25, 50}, false},
        {FillMethod::Vertical, FillOrigin::Bottom, 0.4f, {0, top + 30, 100, 20}, false},
        {FillMethod::Vertical, FillOrigin::Top, 0.4f, {0, top, 100, 20}, false},
        {FillMethod::Horizontal, FillOrigin::Left, 0, {0, top, 0, 50}, false},
        {FillMethod::Radial360, FillOrigin::Top, 1, {0, top, 100, 50}, false},
        {FillMethod::Radial360, FillOrigin::Top, 0.75f, {0, top, 100, 50}, true},
    };
    for (const Case& c : cases) {
        Scene fresh;
        auto* canvasObject = fresh.CreateObject("Screens");
        canvasObject->AddComponent<Canvas>();
        auto* object = fresh.CreateObject("Fill", canvasObject);
        auto* rect = object->AddComponent<RectTransform>();
        rect->SetAnchor({0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({200, 100});
        auto* image = object->AddComponent<Image>();
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillAmount(c.amount);
        fresh.Step();
        DrawList list;
        DrawListBuilder().Build(fresh, W, H, list);
        const auto quads = ItemsOf<ScreenQuad>(list);
        ASSERT_EQ(quads.size(), 1u);
        const ScreenQuad& q = *quads[0];
        const std::string what = FillMethodName(c.method) + std::string(" ") + FillOriginName(c.origin) +
                                 " " + std::to_string(c.amount);
        EXPECT_EQ(q.box, (PixelRect{0, top, 100, 50})) << what;
        EXPECT_EQ(q.count > 0, c.fan) << what;
        if (!c.fan) {
            EXPECT_EQ(q.shown, c.shown) << what;
            continue;
        }
        // Three quarters clockwise from the top: the fan starts at the top edge's middle, ends at the
        // left edge's, and leaves the upper left quarter out.
        const Vector2* fan = list.PointsOf(q.first);
        EXPECT_EQ(fan[0], (Vector2{50, top + 25})) << "the centre first";
        EXPECT_NEAR(fan[1].x, 50, 1e-3f);
        EXPECT_NEAR(fan[1].y, top, 1e-3f);
        EXPECT_NEAR(fan[q.count - 1].x, 0, 1e-3f);
        EXPECT_NEAR(fan[q.count - 1].y, top + 25, 1e-3f);
        bool upperLeft = false;
        for (std::uint32_t i = 1; i < q.count; ++i)
            if (fan[i].x < 49 && fan[i].y < top + 24) upperLeft = true;
        EXPECT_FALSE(upperLeft) << "the unfilled quarter";
    }
}

// Everything under a mask carries its rectangle: bars are cut to it, texts keep it for the painter, and
// what lies wholly outside yields nothing.
TEST_F(DrawListBuilderTest, MaskedGraphicsAreCutToTheMask) {
    GameObject* canvas = AddCanvas("Screens");
    GameObject* viewport = AddElement("Viewport", canvas, {100, 100}, {400, 200});  // pixels 50 … 250
    viewport->AddComponent<RectMask>();
    GameObject* half = AddElement("Half", viewport, {300, 0}, {200, 200});  // its right half sticks out
    half->AddComponent<Image>();
    half->AddComponent<Text>()->SetText("7");
    AddElement("Gone", viewport, {600, 0}, {200, 200})->AddComponent<Image>();
    AddElement("Free", canvas, {600, 100}, {200, 200})->AddComponent<Image>();

    const DrawList list = Build();
    const auto quads = ItemsOf<ScreenQuad>(list);
    ASSERT_EQ(quads.size(), 2u) << "the image wholly outside is dropped";
    const PixelRect mask{50, H - 150, 200, 100};
    EXPECT_EQ(quads[0]->box, (PixelRect{200, H - 150, 100, 100})) << "the box stays whole";
    EXPECT_EQ(quads[0]->shown, (PixelRect{200, H - 150, 50, 100})) << "the part inside shows";
    EXPECT_EQ(quads[0]->clip, mask);
    EXPECT_FALSE(quads[1]->clip.has_value()) << "outside the mask's tree nothing is cut";
    EXPECT_EQ(quads[1]->shown, quads[1]->box);
    const auto texts = ItemsOf<ScreenText>(list);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->clip, mask);
}

// Glyphs the width of half their size, a line as high as its size: what a font roughly does.
struct HalfWidthMeasure : TextMeasure {
    int calls = 0;
    Vector2 Measure(std::string_view text, float size, float) override {
        ++calls;
        return {0.5f * size * static_cast<float>(text.size()), size};
    }
};

// A text that fits its box is drawn smaller where it would overflow, never below its smallest size, and
// only when the view can measure it.
TEST_F(DrawListBuilderTest, FittingTextsShrinkToTheirBoxWithTheViewsMeasure) {
    GameObject* canvas = AddCanvas("Screens");
    const auto add = [&](const std::string& name, const std::string& string, float y, bool fit) {
        Text* text = AddElement(name, canvas, {0, y}, {200, 80})->AddComponent<Text>();  // 100 x 40 pixels
        text->SetText(string);
        text->SetFontSize(60);  // 30 pixels
        text->SetWrap(false);
        text->SetBestFit(fit);
        text->SetMinFontSize(20);  // 10 pixels
        return text;
    };
    add("Short", "Ann", 0, true);                     // 45 pixels wide: fits
    add("Long", "TorqueQueen", 100, true);            // 165 wide: shrinks to 18 pixels (99 wide)
    add("Endless", std::string(40, 'x'), 200, true);  // would need 5 pixels: stops at 10
    add("Fixed", "TorqueQueen", 300, false);          // fitted as every UI text is, to the same 18
    HalfWidthMeasure measure;
    builder.SetTextMeasure(&measure);
    const DrawList fitted = Build();
    const auto sizes = [](const DrawList& list) {
        std::vector<float> out;
        for (const ScreenText* t : ItemsOf<ScreenText>(list)) out.push_back(t->size);
        return out;
    };
    EXPECT_EQ(sizes(fitted), (std::vector<float>{30, 18, 10, 18}));
    for (const ScreenText* t : ItemsOf<ScreenText>(fitted)) EXPECT_FALSE(t->wrap);
    EXPECT_LE(measure.calls, 4 * 8) << "a few measures a text";

    builder.SetTextMeasure(nullptr);
    EXPECT_EQ(sizes(Build()), (std::vector<float>{30, 30, 30, 30})) << "without a measure: as asked";
}

// A patch lies on the road: painted after the road's marks and before anything standing on it, the
// road's whole width unless it says its own; neither it nor what stands beside the road widens the road.
TEST_F(DrawListBuilderTest, APatchLiesOnTheRoadUnderEverySolid) {
    AddCamera();
    AddBox("Near", {0, 0, 3}, {1, 1, 1}, Color::White());
    DrawList plain = Build();
    constexpr Color SNOW{0.9f, 0.95f, 1, 0.9f};
    constexpr Color SPILL{0.4f, 0.2f, 0.1f, 1};
    builder.AddMarkSource([](const Scene&, std::vector<SceneMark>& marks) {
        marks.push_back(
            {.shape = SceneMark::Shape::Decal, .position = {0, 0, 5}, .size = {0, 0, 20}, .color = SNOW});
        marks.push_back(
            {.shape = SceneMark::Shape::Decal, .position = {-50, 0, 5}, .size = {2, 0, 4}, .color = SPILL});
        marks.push_back({.position = {-9, 0, 8}, .size = {2, 2, 2}, .roadside = true});  // scenery beside it
    });
    const DrawList list = Build();
    const auto patches = PartsOf(list, WorldPart::Decal);
    ASSERT_EQ(patches.size(), 1u) << "the one far off the road's side is out of the picture";
    EXPECT_EQ(patches[0]->color, SNOW);

    std::size_t patch = 0, lastMark = 0, firstSolid = list.items.size();
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const auto* item = std::get_if<WorldItem>(&list.items[i]);
        if (!item) continue;
        if (item->part == WorldPart::Decal) patch = i;
        if (item->part == WorldPart::RoadMark) lastMark = i;
        if (item->part == WorldPart::Solid) firstSolid = std::min(firstSolid, i);
    }
    EXPECT_GT(patch, lastMark);
    EXPECT_LT(patch, firstSolid);

    // As wide as the road: the same left and right edges at its near end.
    const auto road = PartsOf(list, WorldPart::Road);
    const auto plainRoad = PartsOf(plain, WorldPart::Road);
    ASSERT_EQ(road.size(), 1u);
    ASSERT_EQ(plainRoad.size(), 1u);
    EXPECT_EQ(list.PointsOf(road[0]->first)[0], plain.PointsOf(plainRoad[0]->first)[0])
        << "a patch far to the side and scenery beside the road leave the road's width";
    float patchLeft = INFINITY, patchRight = -INFINITY;
    for (std::uint32_t i = 0; i < patches[0]->count; ++i) {
        patchLeft = std::min(patchLeft, list.PointsOf(patches[0]->first)[i].x);
        patchRight = std::max(patchRight, list.PointsOf(patches[0]->first)[i].x);
    }
    EXPECT_LT(patchLeft, static_cast<float>(W) / 2);
    EXPECT_GT(patchRight, static_cast<float>(W) / 2);
}

}  // namespace
}  // namespace heave
