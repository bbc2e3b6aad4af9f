// What a player reads in the game's own pictures: the shipped scene drawn as the program draws it (the
// game's marks, the backend's measure), checked in its draw list and in the painted picture. Texts fit
// their boxes, earnings that land together read as one, a refused purchase's notice hides no squad, the
// way to the next car is on screen and the panel has no gap.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/GameSession.h"
#include "economy/CurrencyManager.h"
#include "levels/LevelTableManager.h"
#include "platform/draw/DrawListBuilder.h"
#include "platform/input/Input.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Scene.h"
#include "support/GameTestSupport.h"
#include "ui/SuccessCanvasController.h"
#include "ui/UiManager.h"
#include "view/RaceView.h"
#include "view/sdl/SdlBackend.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

constexpr int W = 540, H = 960;

template <class T>
std::vector<std::pair<std::size_t, const T*>> Items(const DrawList& list) {
    std::vector<std::pair<std::size_t, const T*>> found;
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (const auto* item = std::get_if<T>(&list.items[i])) found.emplace_back(i, item);
    return found;
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

class GamePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Session().Start());
        // A player past the first-time hints, the intro tapped away: the race as it is played.
        for (const char* seen : {"is_first_worker", "is_first_merge", "is_first_rush"})
            Session().SetPref(seen, "0");
        Session().RunFrames(2);
        Session().Tap();
        Session().RunFrames(30);
        builder.AddMarkSource(&RaceView::Collect);
        builder.SetTextMeasure(&backend->Texts());
        m_picture = fs::temp_directory_path() / ("heave-game-picture-" + std::to_string(getpid()) + ".png");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove(m_picture, ignored);
    }

    GameSession& Session() { return game.Session(); }
    Scene& GameScene() { return Session().GetScene(); }
    PlayerContainer* Roster() { return GameScene().TryGet<CharacterManager>()->CurrentRoster(); }

    void FullSquad() {
        Session().RunFrames(2);  // the squad is spawned in the first frames
        ASSERT_NE(Roster(), nullptr);
        Session().AddMoney(1e9);
        while (Roster()->PlayerSpawnEnable() && Session().Buy(DataType::NewWorker)) Session().RunFrames(30);
        ASSERT_EQ(Roster()->GetActivePlayers().size(), 12u);
    }
    DrawList Picture() {
        DrawList list;
        builder.Build(GameScene(), W, H, list);
        return list;
    }
    const ScreenText* TextStarting(const DrawList& list, std::string_view start) {
        for (const auto& [index, text] : Items<ScreenText>(list))
            if (StartsWith(text->text, start)) return text;
        return nullptr;
    }
    const ScreenQuad* Quad(const DrawList& list, std::string_view picture) {
        for (const auto& [index, quad] : Items<ScreenQuad>(list))
            if (quad->picture == picture) return quad;
        return nullptr;
    }
    // Where the glyphs of `text` land: its measured size placed in its box by column and row.
    PixelRect Glyphs(const ScreenText& text) {
        const Vector2 size = backend->Texts().Measure(text.text, text.size, 0);
        const float column = static_cast<float>(text.column) * 0.5f,
                    row = static_cast<float>(text.row) * 0.5f;
        return {text.box.left + (text.box.width - size.x) * column,
                text.box.top + (text.box.height - size.y) * row, size.x, size.y};
    }

    // The fixed tuning: the pictures' checks count on its pace (no notice sliding in mid-check).
    support::ShippedGame game{::testing::UnitTest::GetInstance()->current_test_info()->name(),
                              support::ReferenceTuningValues()};
    DrawListBuilder builder;
    std::unique_ptr<ViewBackend> backend = CreateSdlBackend();
    fs::path m_picture;
};

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

// With twelve workers the worker button reads "Merge Character": in its box, broken between the words;
// every text of the screens fits its box, and no level label runs into its icon. The painted picture of
// the screens alone shows nothing below the panel's buttons.
TEST_F(GamePictureTest, TextsFitTheirBoxesWithAFullSquad) {
    FullSquad();
    Session().RunFrames(30);
    const DrawList list = Picture();
    const ScreenText* merge = TextStarting(list, "Merge");
    ASSERT_NE(merge, nullptr);
    EXPECT_TRUE(merge->text == "Merge Character" || merge->text == "Merge\nCharacter") << merge->text;
    std::size_t firstUi = list.items.size();
    for (const auto& [index, quad] : Items<ScreenQuad>(list))
        if (quad->picture == "btn_upgrade") firstUi = std::min(firstUi, index);
    int checked = 0;
    for (const auto& [index, text] : Items<ScreenText>(list)) {
        if (index < firstUi) continue;  // the world's labels: their boxes are their own width
        const Vector2 size = backend->Texts().Measure(text->text, text->size, 0);
        EXPECT_LE(size.x, text->box.width + 1) << "'" << text->text << "' at " << text->size << " px";
        EXPECT_LE(size.y, text->box.height + 1) << "'" << text->text << "' at " << text->size << " px";
        ++checked;
    }
    EXPECT_GT(checked, 12);
    for (const char* icon : {"icon_income", "icon_new_worker", "icon_power", "icon_merge"}) {
        const ScreenQuad* quad = Quad(list, icon);
        ASSERT_NE(quad, nullptr) << icon;
        for (const auto& [index, text] : Items<ScreenText>(list)) {
            const float apart =
                std::abs(text->box.left + text->box.width * 0.5f - (quad->box.left + quad->box.width * 0.5f));
            if (StartsWith(text->text, "LVL") && apart < 5) {
                EXPECT_FALSE(Overlap(Glyphs(*text), quad->box)) << text->text << " over " << icon;
            }
        }
    }

    // The screens alone on black: below the buttons' bottom edge nothing is painted.
    DrawList screens = list;
    std::erase_if(screens.items, [&](const DrawItem& item) {
        return &item - screens.items.data() < static_cast<std::ptrdiff_t>(firstUi);
    });
    screens.background = Color::Black();
    std::string error;
    ASSERT_TRUE(backend->SavePng(screens, m_picture.string(), error)) << error;
    SDL_Surface* loaded = IMG_Load(m_picture.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    const ScreenQuad* button = Quad(list, "btn_upgrade");
    ASSERT_NE(button, nullptr);
    int painted = 0, inPrice = 0;
    const PixelRect price = merge->box;
    for (int y = 0; y < image->h; ++y)
        for (int x = 0; x < image->w; ++x) {
            const auto* p = static_cast<const Uint8*>(image->pixels) + y * image->pitch + x * 4;
            const bool lit = p[0] > 40 || p[1] > 40 || p[2] > 40;
            if (lit && y > button->box.Bottom() + 2) ++painted;
            // The glyphs are grey or white, the button under them green (dimmed while the squad is full).
            if (p[0] > 100 && p[2] > 100 && x >= price.left && x < price.Right() && y >= price.top &&
                y < price.Bottom())
                ++inPrice;
        }
    SDL_FreeSurface(image);
    EXPECT_EQ(painted, 0) << "no text spills under the panel's buttons";
    EXPECT_GT(inPrice, 50) << "the worker button's text is painted in its box";
}

// Twelve workers paid at once read as one sum (or a few), not a dozen overprinted texts; the floating
// texts belong to the world and draw under the screens, the won screen above everything of the race.
TEST_F(GamePictureTest, EarningsThatLandTogetherReadAsOneAndStayUnderTheScreens) {
    FullSquad();
    CurrencyManager* wallet = GameScene().TryGet<CurrencyManager>();
    const std::uint64_t before = wallet->GetMoney();
    for (int frame = 0; frame < 300 && wallet->GetMoney() == before; ++frame) Session().RunFrames(1);
    ASSERT_NE(wallet->GetMoney(), before) << "no payment in five seconds";
    DrawList list = Picture();
    std::vector<std::pair<std::size_t, const ScreenText*>> earnings;
    for (const auto& entry : Items<ScreenText>(list))
        if (StartsWith(entry.second->text, "$") && entry.second->text.size() > 1) earnings.push_back(entry);
    ASSERT_FALSE(earnings.empty());
    EXPECT_LE(earnings.size(), 3u) << "twelve payments joined";
    for (std::size_t i = 0; i < earnings.size(); ++i)
        for (std::size_t j = i + 1; j < earnings.size(); ++j)
            EXPECT_FALSE(Overlap(Glyphs(*earnings[i].second), Glyphs(*earnings[j].second)))
                << earnings[i].second->text << " over " << earnings[j].second->text;
    std::size_t panel = list.items.size();
    for (const auto& [index, quad] : Items<ScreenQuad>(list))
        if (quad->picture == "btn_upgrade") panel = std::min(panel, index);
    for (const auto& [index, text] : earnings) EXPECT_LT(index, panel) << "under the panel";

    SuccessCanvasController* won = UiManager::Get<SuccessCanvasController>();
    ASSERT_NE(won, nullptr);
    won->Show();
    Session().RunFrames(30);  // faded in
    list = Picture();
    std::size_t title = 0, lastEarning = 0;
    for (const auto& [index, text] : Items<ScreenText>(list)) {
        if (text->text == "You won!") title = index;
        if (StartsWith(text->text, "$") && text->text.size() > 1) lastEarning = std::max(lastEarning, index);
    }
    ASSERT_GT(title, 0u);
    EXPECT_GT(title, lastEarning) << "the won screen covers the floating texts";
}

// A purchase the money does not cover shows its notice above the panel, clear of both squads.
TEST_F(GamePictureTest, NotEnoughMoneyHidesNoSquad) {
    Session().RunFrames(60);
    ASSERT_FALSE(Session().Buy(DataType::Power));
    Session().RunFrames(1);
    const DrawList list = Picture();
    const ScreenText* notice = TextStarting(list, "Not Enough Money");
    ASSERT_NE(notice, nullptr);
    const PixelRect glyphs = Glyphs(*notice);
    const ScreenQuad* button = Quad(list, "btn_upgrade");
    ASSERT_NE(button, nullptr);
    EXPECT_LE(glyphs.Bottom(), button->box.top) << "above the panel";
    const Screen::LayoutSize picture(W, H);
    const Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    int workers = 0;
    for (const PlayerController* worker : GameScene().FindObjectsOfType<PlayerController>()) {
        if (!worker->Initted()) continue;
        for (float up : {0.0f, 1.0f, 2.0f}) {
            const Vector3 p =
                camera->WorldToScreenPoint(worker->GetTransform().Position() + Vector3{0, up, 0});
            const Vector2 at{p.x, static_cast<float>(H) - p.y};
            EXPECT_FALSE(at.x >= glyphs.left && at.x <= glyphs.Right() && at.y >= glyphs.top &&
                         at.y <= glyphs.Bottom())
                << "a worker of a squad stands under the notice at " << at.x << ", " << at.y;
        }
        ++workers;
    }
    EXPECT_GE(workers, 2) << "the player's worker and the rival's";
}

// The countdown to the next car is on screen while it runs, and a new car gets its banner.
TEST_F(GamePictureTest, TheWayToTheNextCarIsShown) {
    FullSquad();
    LevelTableManager* table = GameScene().TryGet<LevelTableManager>();
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 200 && !table->IsCountDownStarted(); ++i) Session().Buy(DataType::Power);
    ASSERT_TRUE(table->IsCountDownStarted()) << "the squad's power reaches the first car's threshold";
    Session().RunFrames(1);
    DrawList list = Picture();
    const ScreenText* countdown = TextStarting(list, "NEXT CAR IN 3 RACES");
    ASSERT_NE(countdown, nullptr);
    const PixelRect glyphs = Glyphs(*countdown);
    EXPECT_GE(glyphs.left, 0);
    EXPECT_LE(glyphs.Right(), W);
    EXPECT_GT(glyphs.top, 0);

    table->OnSegmentChanged.Invoke(2);
    Session().RunFrames(1);
    list = Picture();
    EXPECT_NE(TextStarting(list, "NEW CAR!"), nullptr);
    EXPECT_NE(TextStarting(list, "PLUTON"), nullptr);
    Session().RunSeconds(4);
    list = Picture();
    EXPECT_EQ(TextStarting(list, "NEW CAR!"), nullptr) << "the banner goes by itself";
}

// While the squad passes rival after rival, every rank label stays whole on the picture: the passed
// rival's label is pushed in at the edge or leaves with its squad, never cut.
TEST_F(GamePictureTest, RankLabelsStayWholeOnThePicture) {
    FullSquad();
    for (int i = 0; i < 100; ++i) Session().Buy(DataType::Power);
    Session().SetAutoTap(true);
    const int rankBefore = Session().State()["squad"]["rank"].get<int>();
    int labels = 0;
    for (int step = 0; step < 80; ++step) {
        Session().RunSeconds(0.5);
        const DrawList list = Picture();
        std::size_t firstUi = list.items.size();
        for (const auto& [index, quad] : Items<ScreenQuad>(list))
            if (quad->picture == "btn_upgrade") firstUi = std::min(firstUi, index);
        for (const auto& [index, text] : Items<ScreenText>(list)) {
            if (index >= firstUi) break;
            const PixelRect glyphs = Glyphs(*text);
            EXPECT_GE(glyphs.left, -0.5f) << "'" << text->text << "' cut at the left, step " << step;
            EXPECT_LE(glyphs.Right(), W + 2.5f) << "'" << text->text << "' cut at the right, step " << step;
            if (text->text.ends_with("th") || text->text.ends_with("st") || text->text.ends_with("nd") ||
                text->text.ends_with("rd"))
                ++labels;
        }
    }
    EXPECT_LT(Session().State()["squad"]["rank"].get<int>(), rankBefore) << "rivals were passed";
    EXPECT_GT(labels, 80) << "the ranks were on the picture";
}

// At the start nothing can merge: the three shown buttons stand evenly, centred, without a gap.
TEST_F(GamePictureTest, ThePanelLaysOutTheShownButtonsEvenly) {
    Session().RunFrames(2);
    const DrawList list = Picture();
    std::vector<PixelRect> buttons;
    for (const auto& [index, quad] : Items<ScreenQuad>(list))
        if (quad->picture == "btn_upgrade") buttons.push_back(quad->box);
    ASSERT_EQ(buttons.size(), 3u) << "Merge is hidden";
    std::sort(buttons.begin(), buttons.end(),
              [](const PixelRect& a, const PixelRect& b) { return a.left < b.left; });
    const float gap1 = buttons[1].left - buttons[0].Right(), gap2 = buttons[2].left - buttons[1].Right();
    EXPECT_NEAR(gap1, gap2, 1.0f);
    EXPECT_GT(gap1, 0);
    EXPECT_NEAR(buttons[0].left, W - buttons[2].Right(), 1.0f) << "centred";
}

}  // namespace
}  // namespace heave
