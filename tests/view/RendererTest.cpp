/*
 * Paints small scenes and hand-made draw lists and checks the pixels, mostly by saving a PNG and
 * loading it again. DrawListBuilder turns a scene into a list for one picture size, then the SDL
 * backend, the software raster or the renderer raster paints that list. The fixture gives each
 * test one file path, and every save there replaces the last picture, so a picture is loaded
 * before the next is saved. Where an SDL renderer is used, the text cache gives up its textures
 * before the renderer is destroyed, and the surface goes last.
 */
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/VornExtensionsUtility.h"
#include "platform/draw/DrawListBuilder.h"
#include "platform/draw/Texture.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Camera.h"
#include "platform/scene/MeshBox.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "view/sdl/RendererRaster.h"
#include "view/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

namespace heave {
namespace {

// Reads a saved picture back as 0xRRGGBB pixels.
struct Picture {
    // Both stay 0 when loading fails. Tests assert the width before they read pixels, because At
    // does no checking of its own.
    int width = 0, height = 0;
    std::vector<Uint32> pixels;

    // Whatever format the PNG decodes to is converted to ARGB8888 and the alpha is masked off, so
    // colours compare as plain 0xRRGGBB numbers. Rows are stored from the top down. A file that
    // cannot be read or converted gives an empty picture.
    static Picture Load(const std::string& path) {
        Picture picture;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return picture;
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (!rgb) return picture;
        picture.width = rgb->w;
        picture.height = rgb->h;
        // Rows are found by the pitch, which counts bytes and may be more than four times the
        // width, so any padding at a row's end is left out.
        for (int y = 0; y < rgb->h; ++y) {
            const auto* row =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch);
            for (int x = 0; x < rgb->w; ++x) picture.pixels.push_back(row[x] & 0xFFFFFF);
        }
        SDL_FreeSurface(rgb);
        return picture;
    }
    // Row-major: in a picture 540 wide, (270, 20) is pixel 20 * 540 + 270 = 11070. The point must
    // lie inside the picture.
    Uint32 At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    std::size_t DistinctColours() const { return std::set<Uint32>(pixels.begin(), pixels.end()).size(); }
    // Distinct colours inside a rectangle given in SDL pixels (top-left origin).
    std::size_t DistinctIn(int left, int top, int w, int h) const {
        // The rectangle must lie wholly inside the picture. A result of 1 means a flat area; text
        // adds its own colour and the blended shades along its edges.
        std::set<Uint32> seen;
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) seen.insert(At(x, y));
        return seen.size();
    }
};

// The view as the program has it: the builder's draw list painted by the SDL backend.
struct PictureView {
    // Mark sources and the collider switch live in the builder, fonts and looks in the backend, so
    // a new view starts with none of the settings of an earlier one.
    DrawListBuilder builder;
    std::unique_ptr<ViewBackend> backend = CreateSdlBackend();

    void AddMarkSource(MarkSource source) { builder.AddMarkSource(std::move(source)); }
    void SetShowColliders(bool show) { builder.SetShowColliders(show); }
    void SetFontPath(const std::string& path) { backend->SetFontPath(path); }
    // The document is parsed in full before the backend hears of it, so a refused one leaves the
    // looks in use as they were.
    bool LoadPictureLooks(const std::string& json) {
        const std::optional<PictureLooks> looks = ParsePictureLooks(json);
        if (looks) backend->SetPictureLooks(*looks);
        return looks.has_value();
    }
    // Builds a new list for each save, so changes made to the scene since the last one are seen.
    // The error text is dropped; callers get success or failure alone.
    bool SavePng(const Scene& scene, int width, int height, const std::string& path) {
        DrawList list;
        builder.Build(scene, width, height, list);
        std::string error;
        return backend->SavePng(list, path, error);
    }
};

// Pictures painted one after another by one software painter, which keeps its texts between them.
struct Painter {
    // The raster is built from the styles and the text cache, and members are constructed in the
    // order they are declared, so it has to stay below both.
    DrawListBuilder builder;
    PictureStyles styles;
    TextCache texts{nullptr};
    SoftwareRaster raster{styles, texts};

    // Every pass rebuilds the list and paints over the same buffer; the pixels returned are those
    // of the last pass. Further passes let the cache meet texts it has already seen. The raster
    // takes its row length in bytes: 540 * 4 = 2160.
    std::vector<Uint32> Paint(const Scene& scene, int times = 1) {
        std::vector<Uint32> pixels(540 * 960);
        DrawList list;
        for (int i = 0; i < times; ++i) {
            builder.Build(scene, 540, 960, list);
            raster.Paint(list, pixels.data(), 540 * 4);
        }
        return pixels;
    }
};

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture that run at the same time
        // do not write over each other's picture.
        m_path = (std::filesystem::temp_directory_path() /
                  ("heave-renderer-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png"))
                     .string();
    }
    void TearDown() override {
        // Some tests leave no file behind; with an error code the removal reports trouble there
        // instead of throwing.
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }

    // A camera behind and above the origin looking down the road, a box on the road, and a canvas with a
    // dark panel in the lower half and a white label on it.
    void BuildScene(Scene& scene, bool withCamera = true, bool withText = true) {
        // Without a camera the box is left out as well, so the UI is all there is to draw.
        if (withCamera) {
            auto* cameraObject = scene.CreateObject("MainCamera");
            cameraObject->GetTransform().SetPosition({0, 9, -14});
            cameraObject->GetTransform().SetLocalEulerAngles({25, 0, 0});
            cameraObject->AddComponent<Camera>()->SetMain(true);
            auto* box = scene.CreateObject("Box");
            box->GetTransform().SetPosition({0, 1, 4});
            box->AddComponent<BoxCollider>()->Size = {3, 2, 3};
        }
        scene.CreateObject("EventSystem")->AddComponent<UiSystem>();
        auto* canvasObject = scene.CreateObject("Screens");
        canvasObject->AddComponent<Canvas>();
        auto* panel = scene.CreateObject("Panel", canvasObject);
        auto* panelRect = panel->AddComponent<RectTransform>();
        // Anchor and pivot both sit at the bottom centre, so the position below lifts the panel's
        // lower edge 100 units above the screen's.
        panelRect->SetAnchor({0.5f, 0});
        panelRect->SetPivot({0.5f, 0});
        panelRect->SetSizeDelta({1000, 400});
        panelRect->SetAnchoredPosition({0, 100});
        // As bytes this is 0x1A3399, the colour the tests look for: 0.1 * 255 rounds to 26 (0x1A),
        // 0.2 * 255 is 51 (0x33) and 0.6 * 255 is 153 (0x99).
        panel->AddComponent<Image>()->SetColor({0.1f, 0.2f, 0.6f, 1});
        if (withText) {
            auto* label = scene.CreateObject("Label", panel);
            label->AddComponent<Text>()->SetText("Power 120");
            label->GetComponent<Text>()->SetFontSize(96);
        }
        scene.Step();
    }

    // The panel in SDL pixels for a 540 x 960 picture: 1000 x 400 units at 0.5 px a unit, 50 px up.
    static constexpr int PANEL_LEFT = 20, PANEL_TOP = 960 - 50 - 200, PANEL_W = 500, PANEL_H = 200;

    std::string m_path;
};

TEST_F(RendererTest, SavesAPictureOfTheSceneAndItsUi) {
    Scene scene;
    BuildScene(scene);
    // The screen is set to another size than the picture's, so that a size left behind by the
    // drawing would show in the check below.
    Screen::SetSize(1080, 1920);
    PictureView renderer;
    ASSERT_TRUE(renderer.SavePng(scene, 540, 960, m_path));
    EXPECT_EQ(Screen::Width(), 1080) << "the screen size is put back after drawing";

    const Picture picture = Picture::Load(m_path);
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);
    EXPECT_GE(picture.DistinctColours(), 3u) << "sky, ground, road, box and UI are not one flat colour";
    // The panel's own colour sits at its corner; the label in its middle adds lighter pixels.
    EXPECT_EQ(picture.At(PANEL_LEFT + 5, PANEL_TOP + 5), 0x1A3399u);
    // The rectangle spans 170 to 370 across and 760 to 860 down, centred on the panel's middle at
    // (270, 810). Three colours are the plate, the letters and at least one blended edge shade.
    EXPECT_GE(picture.DistinctIn(PANEL_LEFT + 150, PANEL_TOP + 50, 200, 100), 3u) << "the text was drawn";
    // Above the horizon it is sky, below it the road: the world was drawn behind the UI.
    EXPECT_NE(picture.At(270, 20), picture.At(270, 600));
}

TEST_F(RendererTest, WithoutACameraDrawsTheUiAlone) {
    Scene scene;
    BuildScene(scene, /*withCamera=*/false);
    PictureView renderer;
    ASSERT_TRUE(renderer.SavePng(scene, 540, 960, m_path));
    const Picture picture = Picture::Load(m_path);
    ASSERT_EQ(picture.width, 540);
    // Two points far apart, the second well below the first, so a sky or a horizon would make them
    // differ.
    EXPECT_EQ(picture.At(5, 5), picture.At(530, 300)) << "a plain background where the world would be";
    EXPECT_EQ(picture.At(PANEL_LEFT + 5, PANEL_TOP + 5), 0x1A3399u);
    EXPECT_GE(picture.DistinctIn(PANEL_LEFT + 150, PANEL_TOP + 50, 200, 100), 3u);
}

TEST_F(RendererTest, AMissingFontSkipsTextsButStillSaves) {
    Scene scene;
    BuildScene(scene);
    PictureView renderer;
    // The path is set before the first save, so no text has been drawn with a working font. The
    // save must still succeed, with the label left out.
    renderer.SetFontPath("/nonexistent/font.ttf");
    ASSERT_TRUE(renderer.SavePng(scene, 540, 960, m_path));
    const Picture picture = Picture::Load(m_path);
    ASSERT_EQ(picture.width, 540);
    EXPECT_EQ(picture.DistinctIn(PANEL_LEFT + 150, PANEL_TOP + 50, 200, 100), 1u)
        << "only the panel's colour";
}

TEST_F(RendererTest, HiddenAndFadedGraphicsFollowTheUiModel) {
    Scene scene;
    BuildScene(scene, /*withCamera=*/false, /*withText=*/false);
    auto* panelImage = scene.Find("Panel")->GetComponent<Image>();
    // The panel is 500 pixels wide from column 20, so half a fill ends at column 270. The probes
    // at columns 25 and 515 lie well to either side.
    panelImage->SetFillAmount(0.5f);  // left half only
    PictureView renderer;
    ASSERT_TRUE(renderer.SavePng(scene, 540, 960, m_path));
    Picture picture = Picture::Load(m_path);
    ASSERT_EQ(picture.width, 540);
    const Uint32 background = picture.At(5, 5);
    EXPECT_EQ(picture.At(PANEL_LEFT + 5, PANEL_TOP + 100), 0x1A3399u);
    EXPECT_EQ(picture.At(PANEL_LEFT + PANEL_W - 5, PANEL_TOP + 100), background) << "the unfilled half";

    // The same view saves again, so this also shows that nothing of the earlier picture is carried
    // over.
    scene.Find("Screens")->GetComponent<Canvas>()->SetEnabled(false);
    ASSERT_TRUE(renderer.SavePng(scene, 540, 960, m_path));
    picture = Picture::Load(m_path);
    EXPECT_EQ(picture.DistinctColours(), 1u) << "a hidden canvas draws nothing";
}

TEST_F(RendererTest, ARadialFillSweepsFromItsOrigin) {
    Scene scene;
    BuildScene(scene, /*withCamera=*/false, /*withText=*/false);
    auto* image = scene.Find("Panel")->GetComponent<Image>();
    image->SetFillMethod(FillMethod::Radial360);
    image->SetFillOrigin(FillOrigin::Top);
    image->SetFillAmount(0.25f);  // clockwise from the top: the upper right quarter
    PictureView renderer;
    ASSERT_TRUE(renderer.SavePng(scene, 540, 960, m_path));
    const Picture picture = Picture::Load(m_path);
    ASSERT_EQ(picture.width, 540);
    // The middle is (270, 810). Rows count downwards, so `cy - 50` is in the upper half. The
    // probes stand 100 and 50 pixels off the middle, clear of the lines where the quarters meet.
    const int cx = PANEL_LEFT + PANEL_W / 2, cy = PANEL_TOP + PANEL_H / 2;
    EXPECT_EQ(picture.At(cx + 100, cy - 50), 0x1A3399u);
    EXPECT_NE(picture.At(cx - 100, cy - 50), 0x1A3399u);
    EXPECT_NE(picture.At(cx + 100, cy + 50), 0x1A3399u);
    EXPECT_NE(picture.At(cx - 100, cy + 50), 0x1A3399u);
}

TEST_F(RendererTest, RefusesBadSizesAndUnwritablePaths) {
    Scene scene;
    BuildScene(scene);
    PictureView renderer;
    // A zero width and a negative height must each be refused; the third call has a good size and
    // fails on its directory alone.
    EXPECT_FALSE(renderer.SavePng(scene, 0, 960, m_path));
    EXPECT_FALSE(renderer.SavePng(scene, 540, -1, m_path));
    EXPECT_FALSE(renderer.SavePng(scene, 64, 64, "/nonexistent-dir/picture.png"));
}

// The view paints into a render texture what the screenshot saves, and the conversion keeps it as a
// texture of the same size, leaving the render target that was active before.
TEST_F(RendererTest, ARenderTextureReadsBackThePictureTheScreenshotSaves) {
    Scene scene;
    BuildScene(scene);
    PictureView view;
    ASSERT_TRUE(view.SavePng(scene, 540, 960, m_path));
    const Picture saved = Picture::Load(m_path);
    ASSERT_EQ(saved.width, 540);

    DrawList list;
    // The same builder and an unchanged scene give the list that the save above painted, so the
    // two results may be compared pixel for pixel.
    view.builder.Build(scene, 540, 960, list);
    RenderTexture target(540, 960);
    std::string error;
    ASSERT_TRUE(view.backend->Render(list, target, error)) << error;
    // A second texture is made active to stand for a caller's target; the conversion must read
    // `target` and still leave this one active.
    RenderTexture other(4, 4);
    RenderTexture::SetActive(&other);
    const Texture2D texture = VornExtensionsUtility::ConvertRenderTextureToTexture(target);
    EXPECT_EQ(RenderTexture::Active(), &other);
    // The active target is shared by the whole program while `other` is local to this test, so it
    // is cleared before `other` goes away.
    RenderTexture::SetActive(nullptr);

    ASSERT_EQ(texture.Width(), 540);
    ASSERT_EQ(texture.Height(), 960);
    EXPECT_EQ(texture.Format(), TextureFormat::ARGB32);
    std::vector<Uint32> colours;
    // Alpha is masked off as in Picture::Load. Comparing whole vectors also checks that both run
    // row by row from the top.
    for (std::uint32_t pixel : texture.GetPixels32()) colours.push_back(pixel & 0xFFFFFF);
    EXPECT_EQ(colours, saved.pixels);
    EXPECT_EQ(texture.GetPixel(10, 10) >> 24, 0xFFu) << "painted pixels are opaque";

    // The list was built for 540 x 960. A target of half that size must be refused, not scaled to,
    // and the message must name the target's size.
    RenderTexture small(270, 480);
    EXPECT_FALSE(view.backend->Render(list, small, error)) << "a list of another size";
    EXPECT_NE(error.find("270 x 480"), std::string::npos) << error;
}

TEST_F(RendererTest, MarkSourcesAddTheGamesShapesAndLabels) {
    Scene scene;
    BuildScene(scene, /*withCamera=*/true, /*withText=*/false);
    PictureView plain;
    ASSERT_TRUE(plain.SavePng(scene, 540, 960, m_path));
    const Picture before = Picture::Load(m_path);

    PictureView marked;
    marked.AddMarkSource([](const Scene&, std::vector<SceneMark>& marks) {
        // The mark is 1 wide at x = -3, clear of the scene's box, which reaches from -1.5 to 1.5.
        marks.push_back({.position = {-3, 0, 2}, .size = {1, 2, 1}, .color = {1, 0, 0, 1}, .label = "1th"});
        marks.push_back({.position = {std::nanf(""), 0, 0}, .color = {0, 1, 0, 1}});  // ignored
    });
    ASSERT_TRUE(marked.SavePng(scene, 540, 960, m_path));
    const Picture after = Picture::Load(m_path);
    ASSERT_EQ(after.width, 540);
    // Red above 128 with green and blue below 48 still counts a face that is drawn darker than the
    // mark's own pure red.
    std::size_t reddish = 0;
    for (Uint32 p : after.pixels)
        if ((p >> 16) > 0x80 && ((p >> 8) & 0xFF) < 0x30 && (p & 0xFF) < 0x30) ++reddish;
    EXPECT_GT(reddish, 100u);
    EXPECT_NE(before.pixels, after.pixels);
}

// A wheel's side carries a bar that turns with it, so a turned wheel is a different picture; the tap
// meter under a label fills with its share.
TEST_F(RendererTest, WheelsShowTheirTurnAndMetersTheirShare) {
    Scene scene;
    BuildScene(scene, /*withCamera=*/true, /*withText=*/false);
    scene.Find("Box")->SetActive(false);
    // Each call uses a new view, since a source added to an old one would go on adding its marks.
    // The source keeps copies of both values because the builder holds it beyond the call that
    // made it. Every picture goes to the same file and is loaded before the next call replaces it.
    const auto pictureWith = [&](float wheelDegrees, float meter) {
        PictureView renderer;
        renderer.AddMarkSource([wheelDegrees, meter](const Scene&, std::vector<SceneMark>& marks) {
            // Seen from the camera's left, so that its outer side faces the camera.
            marks.push_back({.shape = SceneMark::Shape::Wheel,
                             .position = {-2, 1, 2},
                             .size = {0.5f, 2, 2},
                             .rotation = Quaternion::Euler(wheelDegrees, 0, 0),
                             .color = {0.2f, 0.2f, 0.2f, 1}});
            // The clear colour keeps the mark's body out of the picture, so what differs between
            // an empty and a full meter is the meter itself.
            marks.push_back(
                {.position = {2, 0, 2}, .size = {0.1f, 1, 0.1f}, .color = Color::Clear(), .meter = meter});
        });
        EXPECT_TRUE(renderer.SavePng(scene, 540, 960, m_path));
        return Picture::Load(m_path);
    };
    // `turned` and `full` each differ from `level` in a single value, so a difference in pixels
    // has a single cause.
    const Picture level = pictureWith(0, 0);
    const Picture turned = pictureWith(45, 0);
    const Picture full = pictureWith(0, 1);
    // The loop below indexes one picture by the other's size, so both must have loaded.
    ASSERT_EQ(level.width, 540);
    ASSERT_EQ(turned.width, 540);
    ASSERT_EQ(full.width, 540);
    EXPECT_NE(level.pixels, turned.pixels) << "the turn shows";
    std::size_t changed = 0, orange = 0;
    for (std::size_t i = 0; i < level.pixels.size(); ++i) {
        if (level.pixels[i] != full.pixels[i]) ++changed;
        const Uint32 p = full.pixels[i];
        if ((p >> 16) > 0xE0 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x40) ++orange;
    }
    EXPECT_GT(changed, 0u) << "a full meter differs from an empty one";
    EXPECT_GT(orange, 20u) << "a full meter is drawn in its hot colour";
}

// One painter painting picture after picture keeps its texts; a changed text must still show as changed,
// exactly as a fresh painter paints it.
TEST_F(RendererTest, KeptTextsNeverShowAStaleString) {
    Scene scene;
    BuildScene(scene, /*withCamera=*/false);
    Painter kept;
    // The later passes paint a text the cache already holds, which is the state that could hide a
    // change.
    kept.Paint(scene, 3);  // "Power 120" is now kept
    scene.Find("Label")->GetComponent<Text>()->SetText("Power 121");
    const std::vector<Uint32> afterChange = kept.Paint(scene);

    Painter fresh;
    // A painter that never saw the old string sets the standard, and every pixel has to match.
    EXPECT_EQ(afterChange, fresh.Paint(scene, 3));
    scene.Find("Label")->GetComponent<Text>()->SetText("Power 120");
    // Without this the match above would prove little: it would also hold if both strings painted
    // alike.
    EXPECT_NE(afterChange, fresh.Paint(scene)) << "the two strings paint differently";
}

// The window of a graphics card paints the same list through an SDL renderer: here SDL's own software
// one. Both painters must agree but for a few pixels along edges and glyphs.
TEST_F(RendererTest, TheRendererPainterAgreesWithTheSoftwarePainter) {
    Scene scene;
    BuildScene(scene);
    // The ring brings blending and a partial sweep into the comparison: it is 80 % opaque and
    // filled over 0.6 of a turn, 216 degrees.
    auto* ring = scene.CreateObject("Ring", scene.Find("Screens"));
    auto* rect = ring->AddComponent<RectTransform>();
    rect->SetSizeDelta({300, 300});
    auto* image = ring->AddComponent<Image>();
    image->SetColor({0.9f, 0.5f, 0.1f, 0.8f});
    image->SetFillMethod(FillMethod::Radial360);
    image->SetFillAmount(0.6f);
    scene.Step();
    Painter software;
    const std::vector<Uint32> expected = software.Paint(scene);

    // The surface has the same pixel layout as the software painter's buffer, so the colours
    // compare without conversion.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* target = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(target, nullptr);
    // Both painters share one set of styles and one text cache, so a difference comes from the
    // painting and not from the looks or the font.
    RendererRaster painter(software.styles, software.texts);
    DrawList list;
    software.builder.Build(scene, 540, 960, list);
    painter.Paint(list, target);
    // SDL may hold draw commands back in a batch; presenting carries them out, so the surface is
    // complete before it is read.
    SDL_RenderPresent(target);
    std::size_t differing = 0;
    for (int y = 0; y < 960; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < 540; ++x) {
            const Uint32 a = row[x] & 0xFFFFFF,
                         b = expected[static_cast<std::size_t>(y * 540 + x)] & 0xFFFFFF;
            // Channels are compared one by one because packed numbers mislead: one step of red
            // changes the whole value by 65536. A difference of up to 2 in 255 counts as equal.
            const auto channel = [](Uint32 v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
            bool close = true;
            for (int shift : {0, 8, 16})
                close = close && std::abs(channel(a, shift) - channel(b, shift)) <= 2;
            if (!close) ++differing;
        }
    }
    // SDL textures belong to their renderer, and the cache outlives this one, so it has to let go
    // of them first.
    software.texts.ReleaseTextures(target);
    SDL_DestroyRenderer(target);
    SDL_FreeSurface(surface);
    // The limit is 518400 / 50 = 10368 pixels.
    EXPECT_LT(differing, 540u * 960u / 50u) << "more than 2 % of the pixels differ";
}

// Texts measure as the backend paints them: wider with more letters, taller when broken into lines.
TEST_F(RendererTest, TextsMeasureAsTheyArePainted) {
    PictureView renderer;
    // The reference is to the backend's own measure, which is still used after the font path
    // changes below and has to follow that change.
    TextMeasure& measure = renderer.backend->Texts();
    const Vector2 word = measure.Measure("Power", 40, 0);
    const Vector2 words = measure.Measure("Power 120 more", 40, 0);
    // The last argument is the width to wrap at, and 0 means no wrapping. At 1.2 times the width
    // of "Power" the longer text no longer fits on one line.
    const Vector2 wrapped = measure.Measure("Power 120 more", 40, word.x * 1.2f);
    EXPECT_GT(word.x, 40.0f);
    EXPECT_GT(words.x, word.x);
    EXPECT_GT(wrapped.y, words.y * 1.5f) << "broken into lines";
    EXPECT_LE(wrapped.x, word.x * 1.2f + 1);
    EXPECT_EQ(measure.Measure("", 40, 0), Vector2());
    renderer.SetFontPath("/nonexistent/font.ttf");
    EXPECT_EQ(measure.Measure("Power", 40, 0), Vector2()) << "no font, nothing to measure";
}

// Under a mask both painters leave every pixel outside it alone, texts included.
TEST_F(RendererTest, BothPaintersKeepMaskedTextsAndPlatesInsideTheMask) {
    DrawList list;
    // The list is made by hand, without a scene or a builder, so the mask is exactly the one given
    // here. The background is set after the list is cleared.
    list.Clear(200, 100);
    list.background = Color::Black();
    // From 50 with a width of 60, the mask covers columns 50 to 109 over the full height.
    const PixelRect clip{50, 0, 60, 100};
    list.items.push_back(
        ScreenQuad{.box = {0, 0, 200, 100}, .shown = clip, .color = {0, 0, 1, 1}, .clip = clip});
    // With wrapping off the letters stay on one line, far wider than the mask, so glyphs are cut
    // at its edges and not merely kept clear of them.
    list.items.push_back(ScreenText{.text = "WWWWWWWW",
                                    .box = {0, 0, 200, 100},
                                    .size = 60,
                                    .color = {1, 1, 1, 1},
                                    .wrap = false,
                                    .clip = clip});
    PictureStyles styles;
    TextCache texts{nullptr};
    std::vector<Uint32> software(200 * 100);
    SoftwareRaster(styles, texts).Paint(list, software.data(), 200 * 4);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* target = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(target, nullptr);
    RendererRaster(styles, texts).Paint(list, target);
    SDL_RenderPresent(target);
    for (int y = 0; y < 100; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 50 && x < 110;
            const Uint32 soft = software[static_cast<std::size_t>(y * 200 + x)] & 0xFFFFFF;
            const Uint32 card = row[x] & 0xFFFFFF;
            // Black outside the mask means that neither the plate nor a glyph reached there, since
            // the background is all that may show.
            if (!inside) {
                EXPECT_EQ(soft, 0u) << x << ", " << y;
                EXPECT_EQ(card, 0u) << x << ", " << y;
            }
        }
    }
    // Inside, the white glyphs show on the blue plate.
    std::set<Uint32> seen(software.begin(), software.end());
    // Black, blue and white make three colours at most, so a fourth has to come from blended glyph
    // edges. This looks at the software painter's pixels alone.
    EXPECT_GT(seen.size(), 3u);
    texts.ReleaseTextures(target);
    SDL_DestroyRenderer(target);
    SDL_FreeSurface(surface);
}

// A picture's look: a clear tint draws no plate, a glyph draws its symbol; a document that does not fit
// changes nothing.
TEST_F(RendererTest, PictureLooksDrawSymbolsAndRefuseBadDocuments) {
    Scene scene;
    BuildScene(scene, /*withCamera=*/false, /*withText=*/false);
    auto* panel = scene.Find("Panel")->GetComponent<Image>();
    panel->SetPicture("icon_power");
    panel->SetColor(Color::White());
    const auto draw = [&](PictureView& renderer) {
        EXPECT_TRUE(renderer.SavePng(scene, 540, 960, m_path));
        return Picture::Load(m_path);
    };
    PictureView plain;
    // The picture drawn with no document loaded is the baseline for the refused ones.
    const Picture builtIn = draw(plain);

    PictureView looked;
    // One flaw each: a list instead of an object, a tint of two numbers, a glyph that is not a
    // string, a number far beyond what a float can hold (about 3.4e38), and text that is not JSON.
    for (const char* bad :
         {"[1, 2]", "{\"icon_power\": {\"tint\": [1, 1]}}", "{\"icon_power\": {\"glyph\": 5}}",
          "{\"icon_power\": {\"tint\": [1e300, 0, 0]}}", "not json"})
        EXPECT_FALSE(looked.LoadPictureLooks(bad)) << bad;
    EXPECT_EQ(draw(looked).pixels, builtIn.pixels) << "refused documents changed nothing";

    ASSERT_TRUE(looked.LoadPictureLooks(R"({"icon_power": {"tint": [0, 0, 0, 0]}})"));
    const Picture noPlate = draw(looked);
    ASSERT_EQ(noPlate.width, 540);
    // With no camera and no label the panel is the one thing to draw, so a single colour means it
    // left no trace.
    EXPECT_EQ(noPlate.DistinctColours(), 1u) << "a clear tint draws nothing";
    // The clear tint is given again beside the glyph, so the check does not rest on whether a new
    // document keeps values from the last one.
    ASSERT_TRUE(looked.LoadPictureLooks(R"({"icon_power": {"tint": [0, 0, 0, 0], "glyph": "X"}})"));
    const Picture symbol = draw(looked);
    EXPECT_GE(symbol.DistinctIn(PANEL_LEFT, PANEL_TOP, PANEL_W, PANEL_H), 3u) << "the symbol is drawn";
    // The corner is compared with the picture that had no plate; the symbol does not reach that
    // far out.
    EXPECT_EQ(symbol.At(PANEL_LEFT + 2, PANEL_TOP + 2), noPlate.At(PANEL_LEFT + 2, PANEL_TOP + 2))
        << "no plate";
}

// Scenery made of mesh boxes is drawn in its own colour where its object stands; a disabled box or one
// on a hidden object is not.
TEST_F(RendererTest, MeshBoxesAreDrawnWhereTheyStand) {
    Scene scene;
    BuildScene(scene, /*withCamera=*/true, /*withText=*/false);
    scene.Find("Box")->SetActive(false);
    auto* tree = scene.CreateObject("Tree");
    tree->GetTransform().SetPosition({0, 0, 6});
    auto* crown = tree->AddComponent<MeshBox>();
    // A centre at 1.5 with a height of 3 puts the box's lower face at the height of the object
    // itself.
    crown->Center = {0, 1.5f, 0};
    crown->Size = {2, 3, 2};
    crown->Tint = {0.1f, 0.9f, 0.1f, 1};
    // The tint's bytes are about 26, 230 and 26. The limits, green above 176 and the others below
    // 64, leave room for shading and keep out the panel's blue. An unread picture would also count
    // 0, so the save is checked on each call.
    const auto greenPixels = [&] {
        PictureView renderer;
        EXPECT_TRUE(renderer.SavePng(scene, 540, 960, m_path));
        const Picture picture = Picture::Load(m_path);
        std::size_t green = 0;
        for (Uint32 p : picture.pixels)
            if (((p >> 8) & 0xFF) > 0xB0 && (p >> 16) < 0x40 && (p & 0xFF) < 0x40) ++green;
        return green;
    };
    EXPECT_GT(greenPixels(), 200u);
    crown->SetEnabled(false);
    EXPECT_EQ(greenPixels(), 0u);
    // The box is enabled again first, so that the next count tests the hidden object alone.
    crown->SetEnabled(true);
    tree->SetActive(false);
    EXPECT_EQ(greenPixels(), 0u);
}

// One view draws the same scene twice with just the switch changed between, so any difference
// comes from the collider that BuildScene puts on its box.
TEST_F(RendererTest, CollidersAreDrawnOnlyWhenAskedFor) {
    Scene scene;
    BuildScene(scene, /*withCamera=*/true, /*withText=*/false);
    PictureView renderer;
    ASSERT_TRUE(renderer.SavePng(scene, 540, 960, m_path));
    const Picture hidden = Picture::Load(m_path);
    renderer.SetShowColliders(true);
    ASSERT_TRUE(renderer.SavePng(scene, 540, 960, m_path));
    const Picture shown = Picture::Load(m_path);
    ASSERT_EQ(hidden.width, 540);
    ASSERT_EQ(shown.width, 540);
    EXPECT_NE(hidden.pixels, shown.pixels);
}

}  // namespace
}  // namespace heave
