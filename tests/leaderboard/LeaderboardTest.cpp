// The leaderboard in the shipped game: the generated board, its set-up from the stored rank to the
// squad's, the rank animation, the strip as the player drags it, and its tuning.
#include "leaderboard/LeaderboardScroller.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "core/RemoteConfigUtility.h"
#include "leaderboard/NameGenerator.h"
#include "platform/base/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "race/SquadUserController.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterManager.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

// The shipped game in a save folder of its own, kept between runs until the test ends.
class Game {
public:
    explicit Game(const fs::path& save, std::uint64_t seed = 1, const std::string& remote = "") {
        Options options;
        options.Headless = true;
        options.SaveDir = save.string();
        options.ResourcesDir = HEAVE_SOURCE_RESOURCES;
        options.Seed = seed;
        options.RemoteConfigFile = remote;
        session = std::make_unique<GameSession>(options);
        started = session->Start();
    }

    Scene& GetScene() { return session->GetScene(); }
    LeaderboardScroller& Board() { return *GetScene().TryGet<LeaderboardScroller>(); }
    ListView& Strip() { return *Board().GetListView(); }
    SquadUserController& Squad() {
        return *GetScene().TryGet<CharacterManager>()->CurrentCharacterAs<SquadUserController>();
    }
    nlohmann::json State() { return session->State()["leaderboard"]; }
    void Frames(int frames) { session->RunFrames(frames); }
    void Seconds(double seconds) { session->RunSeconds(seconds); }
    // Until `done` holds, a frame at a time, for at most `seconds`.
    bool Until(const std::function<bool()>& done, double seconds = 10) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60) && !done(); ++frame) Frames(1);
        return done();
    }
    bool UntilReady() {
        return Until([this] { return Board().IsInitialized() && !Board().IsAnimating(); });
    }
    bool UntilSettled() {
        return Until([this] { return !Board().IsAnimating(); });
    }
    // The squad passes its rival (or falls back behind it), as the race reports it.
    void Pass() { Squad().OnEnemyPassed(false); }
    void FallBack() { Squad().OnEnemyPassed(true); }

    LeaderboardItem* CellAt(int dataIndex) {
        return dynamic_cast<LeaderboardItem*>(Strip().GetCellViewAtDataIndex(dataIndex));
    }
    static Vector2 Centre(const Component& c) {
        return RectTransform::ScreenRectOf(c.GetGameObject()).Center();
    }
    // Whether the player's cell sits on the place of data index `dataIndex`.
    bool PlayerOver(int dataIndex) {
        LeaderboardItem* cell = CellAt(dataIndex);
        if (!cell) return false;
        const Vector2 a = Centre(*Board().PlayerCell()), b = Centre(*cell);
        return std::fabs(a.x - b.x) < 1 && std::fabs(a.y - b.y) < 1;
    }
    // The ranks in view, as the player reads them.
    std::vector<int> VisibleRanks() {
        std::vector<int> ranks;
        const nlohmann::json state = State();
        for (const auto& cell : state["cells"]) ranks.push_back(cell["rank"].get<int>());
        return ranks;
    }

    std::unique_ptr<GameSession> session;
    bool started = false;
};

class LeaderboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_save =
            fs::temp_directory_path() / ("heave-leaderboard-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_save);
    }
    void TearDown() override { fs::remove_all(m_save); }

    fs::path m_save;
    support::LogCapture log;
};

std::vector<std::string> FirstNames(LeaderboardScroller& board, std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.push_back(board.Entries()[i].Name);
    return names;
}

// 20000 ranks, nicknames in a shuffled order of the forty repeating every forty ranks, money falling with
// the rank; the same seed gives the same board.
TEST_F(LeaderboardTest, TheBoardIsGeneratedTheSameForTheSameSeed) {
    std::vector<std::string> firstBoard;
    {
        Game game(m_save / "one");
        ASSERT_TRUE(game.started);
        ASSERT_TRUE(game.UntilReady());
        LeaderboardScroller& board = game.Board();
        ASSERT_EQ(board.Entries().size(), 20000u);
        std::vector<std::string> first40 = FirstNames(board, 40), sorted = NameGenerator::FullNameList();
        std::sort(first40.begin(), first40.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(first40, sorted) << "every name once in the first forty ranks";
        int previousMoney = board.MaxMoney();
        for (std::size_t i = 0; i < board.Entries().size(); ++i) {
            const LeaderboardOpponentData& entry = board.Entries()[i];
            ASSERT_EQ(entry.Rank, static_cast<int>(i) + 1);
            if (i >= 40) {
                ASSERT_EQ(entry.Name, board.Entries()[i - 40].Name) << "rank " << entry.Rank;
            }
            ASSERT_LE(entry.Money, previousMoney) << "rank " << entry.Rank;
            previousMoney = entry.Money;
        }
        EXPECT_GT(board.Entries().front().Money, board.MaxMoney() / 2);
        EXPECT_EQ(board.Entries().back().Money, 0);
        EXPECT_NE(FirstNames(board, 40), NameGenerator::FullNameList()) << "shuffled";
        firstBoard = FirstNames(board, 40);
    }
    Game again(m_save / "two");
    ASSERT_TRUE(again.UntilReady());
    EXPECT_EQ(FirstNames(again.Board(), 40), firstBoard);
    Game otherSeed(m_save / "three", 2);
    ASSERT_TRUE(otherSeed.UntilReady());
    EXPECT_NE(FirstNames(otherSeed.Board(), 40), firstBoard);
}

// On the first start nothing is stored: the set-up first asks for the last rank, hidden (a bounded jump:
// so near the end the list is reloaded where it is), then the player's cell comes to the squad's rank
// (1000 on the first level) and the strip shows.
TEST_F(LeaderboardTest, AFirstStartGoesFromTheLastRankToTheSquads) {
    Game game(m_save);
    ASSERT_TRUE(game.started);
    EXPECT_FALSE(PlayerPrefs::HasKey(LeaderboardScroller::PLAYER_LAST_RANK_PREF));
    ASSERT_TRUE(game.Until([&] { return game.Strip().NumberOfCells() == 20000; }));
    game.Seconds(1.05);
    EXPECT_EQ(game.Board().PlayerLastRank(), 20000);
    EXPECT_EQ(game.State()["first"], 0) << "not past the end: where it was";
    EXPECT_FALSE(game.State()["shown"]) << "not shown while it sets up";
    ASSERT_TRUE(game.UntilReady());
    EXPECT_TRUE(game.State()["shown"]);
    EXPECT_EQ(game.Squad().CurrentOrder(), 1000);
    EXPECT_EQ(game.State()["rank"], 1000);
    EXPECT_EQ(game.State()["playerRank"], 1000);
    EXPECT_TRUE(game.PlayerOver(999));
    EXPECT_EQ(PlayerPrefs::GetInt(LeaderboardScroller::PLAYER_LAST_RANK_PREF), 1000);
    EXPECT_EQ(game.Board().PlayerCell()->NameText(), "YOU");
    EXPECT_EQ(game.Board().PlayerCell()->DistanceText(), "0m") << "the highest money, never written";
    EXPECT_EQ(game.VisibleRanks(), (std::vector<int>{998, 999, 1000, 1001, 1002}));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

// The first jump goes to the stored rank: one past the last entry is the last (which the bounded jump
// cannot centre: the list stays where it is), one below the first (a broken save) the first, with a
// warning.
TEST_F(LeaderboardTest, TheStoredRankPlacesTheFirstJump) {
    struct Case {
        int stored, expected, firstInView;
    };
    for (const Case c : {Case{1500, 1500, 1497}, Case{50000, 20000, 0}, Case{-3, 1, 0}}) {
        Game game(m_save / std::to_string(c.stored));
        ASSERT_TRUE(game.started);
        PlayerPrefs::SetInt(LeaderboardScroller::PLAYER_LAST_RANK_PREF, c.stored);
        ASSERT_TRUE(game.Until([&] { return game.Strip().NumberOfCells() == 20000; }));
        game.Seconds(1.05);  // the jump to the stored rank is done, the next one not begun
        EXPECT_EQ(game.Board().PlayerLastRank(), c.expected) << c.stored;
        EXPECT_EQ(game.State()["first"], c.firstInView) << c.stored;
        ASSERT_TRUE(game.UntilReady());
        EXPECT_TRUE(game.PlayerOver(999)) << "and on to the squad's rank";
    }
    EXPECT_TRUE(log.Contains("the stored rank -3 is no rank"));
}

TEST_F(LeaderboardTest, AfterARestartThePlayersCellSitsAtTheSquadsRank) {
    {
        Game first(m_save);
        ASSERT_TRUE(first.UntilReady());
        first.Pass();
        ASSERT_TRUE(first.UntilSettled());
        first.Pass();
        ASSERT_TRUE(first.UntilSettled());
        EXPECT_EQ(PlayerPrefs::GetInt(LeaderboardScroller::PLAYER_LAST_RANK_PREF), 998);
        first.session->SetPref("level", "3");  // the next run starts at rank 997
    }
    Game second(m_save);
    ASSERT_TRUE(second.Until([&] { return second.Strip().NumberOfCells() == 20000; }));
    second.Seconds(1.05);
    EXPECT_EQ(second.Board().PlayerLastRank(), 998) << "the first jump to the rank stored";
    EXPECT_TRUE(second.Strip().IsInViewport(*second.CellAt(997)));
    ASSERT_TRUE(second.UntilReady());
    EXPECT_EQ(second.Squad().CurrentOrder(), 997);
    EXPECT_EQ(second.State()["rank"], 997);
    EXPECT_TRUE(second.PlayerOver(996));
    EXPECT_EQ(PlayerPrefs::GetInt(LeaderboardScroller::PLAYER_LAST_RANK_PREF), 997);
}

// A pass, step by step: a short wait, the player's cell pops, its rank counts down while the overtaken
// opponent's cell (hidden, with a decoy in its looks) and the player's trade places as the strip
// scrolls, and at the end the cell sits at the new rank and the strip reads on in order.
TEST_F(LeaderboardTest, APassPlaysTheAnimationAndEndsWithTheCellAtTheNewRank) {
    Game game(m_save);
    ASSERT_TRUE(game.UntilReady());
    const int rank = game.Squad().CurrentOrder();
    const std::string overtaken = game.CellAt(rank - 2)->NameText();
    Transform& player = game.Board().PlayerCell()->GetTransform();
    game.Pass();
    EXPECT_EQ(game.Squad().CurrentOrder(), rank - 1);
    EXPECT_EQ(PlayerPrefs::GetInt(LeaderboardScroller::PLAYER_LAST_RANK_PREF), rank - 1);
    EXPECT_TRUE(game.State()["animating"]);
    game.Seconds(0.15);
    EXPECT_FLOAT_EQ(player.LocalScale().x, 1) << "it waits a moment first";
    game.Seconds(0.15);
    EXPECT_GT(player.LocalScale().x, 1.05f) << "then pops";
    ASSERT_TRUE(game.Until([&] { return game.Board().FakeCell()->IsCellShown(); }, 1));
    LeaderboardItem& decoy = *game.Board().FakeCell();
    EXPECT_EQ(decoy.NameText(), overtaken);
    EXPECT_EQ(decoy.ShownRank(), rank) << "the overtaken opponent, one rank down";
    EXPECT_FALSE(game.CellAt(rank - 2)->IsCellShown());
    EXPECT_FALSE(game.CellAt(rank - 1)->IsCellShown());
    EXPECT_TRUE(game.Board().PlayerCell()->IsCounting());

    ASSERT_TRUE(game.UntilSettled());
    EXPECT_FALSE(decoy.IsCellShown());
    EXPECT_TRUE(game.CellAt(rank - 2)->IsCellShown());
    EXPECT_TRUE(game.CellAt(rank - 1)->IsCellShown());
    EXPECT_EQ(game.CellAt(rank - 1)->NameText(), overtaken);
    EXPECT_EQ(game.State()["rank"], rank - 1);
    EXPECT_EQ(game.Board().PlayerLastRank(), rank - 1);
    game.Seconds(0.5);
    EXPECT_FLOAT_EQ(player.LocalScale().x, 1) << "settled back";
    EXPECT_TRUE(game.PlayerOver(rank - 2));
    EXPECT_EQ(game.VisibleRanks(), (std::vector<int>{rank - 3, rank - 2, rank - 1, rank, rank + 1}));
    EXPECT_EQ(game.State()["cells"][2]["name"], "YOU");
}

// Passes back and forth faster than the animation: each waits for the one running, the next goes from the
// rank shown to the latest, and no cell is left hidden.
TEST_F(LeaderboardTest, RankChangesDuringAnAnimationWaitForIt) {
    Game game(m_save);
    ASSERT_TRUE(game.UntilReady());
    const int rank = game.Squad().CurrentOrder();
    game.Pass();
    game.Seconds(0.5);
    game.FallBack();
    game.Seconds(0.3);
    game.Pass();
    game.Pass();
    ASSERT_TRUE(game.Until([&] { return !game.Board().IsAnimating(); }, 8));
    EXPECT_EQ(game.State()["rank"], rank - 2);
    EXPECT_EQ(game.Board().PlayerLastRank(), rank - 2);
    EXPECT_TRUE(game.PlayerOver(rank - 3));
    for (int i = 0; i < game.Strip().ActiveCellCount(); ++i)
        EXPECT_TRUE(dynamic_cast<LeaderboardItem*>(game.Strip().ActiveCell(i))->IsCellShown()) << i;
    EXPECT_FALSE(game.Board().FakeCell()->IsCellShown());
    EXPECT_EQ(game.VisibleRanks(), (std::vector<int>{rank - 4, rank - 3, rank - 2, rank - 1, rank}));
}

// At rank 1 the cell no longer moves (the squad's own label still does); a change to the last entry's
// rank ends at once, without the swap.
TEST_F(LeaderboardTest, TheEndsOfTheBoardAnimateNoSwap) {
    Game game(m_save);
    ASSERT_TRUE(game.UntilReady());
    bool decoyShown = false;
    game.Board().PlayerRankUp(20000);
    ASSERT_TRUE(game.Until([&] {
        decoyShown = decoyShown || game.Board().FakeCell()->IsCellShown();
        return !game.Board().IsAnimating();
    }));
    EXPECT_FALSE(decoyShown);
    EXPECT_EQ(game.Board().PlayerLastRank(), 20000);

    game.Board().PlayerRankUp(1);
    ASSERT_TRUE(game.UntilSettled());
    EXPECT_EQ(game.State()["rank"], 1);
    EXPECT_TRUE(game.PlayerOver(0));
    game.Board().PlayerRankUp(5);
    EXPECT_FALSE(game.Board().IsAnimating());
    EXPECT_EQ(game.Board().PlayerNextRank(), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(LeaderboardScroller::PLAYER_LAST_RANK_PREF), 1);
}

// The player drags the strip a few cells at a time; the player's cell stays over its rank, held at the
// strip's edge once its rank is out of view; however far the strip goes, it keeps at most eight cells.
TEST_F(LeaderboardTest, TheStripScrollsAsADragWouldAndKeepsItsCellsFew) {
    Game game(m_save);
    ASSERT_TRUE(game.started);
    game.Frames(2);
    EXPECT_FALSE(game.session->ScrollLeaderboard(2)) << "not while it sets up, hidden";
    ASSERT_TRUE(game.UntilReady());
    const int first = game.State()["first"];
    ASSERT_TRUE(game.session->ScrollLeaderboard(2));
    game.Frames(1);
    EXPECT_EQ(game.State()["first"], first + 2);
    EXPECT_TRUE(game.PlayerOver(999)) << "it moved with its rank";

    const std::size_t bound = 8;  // (1080 + 2 × 216 look-ahead) ÷ 216 a cell, and one cut at each end
    for (int step = 0; step < 100; ++step) {
        ASSERT_TRUE(game.session->ScrollLeaderboard(-37));
        ASSERT_LE(game.Strip().CellObjectCount(), bound);
    }
    game.Frames(1);
    EXPECT_EQ(game.State()["first"], 0);
    const Rect strip = RectTransform::ScreenRectOf(game.Strip().GetGameObject());
    const Rect cell = RectTransform::ScreenRectOf(game.Board().PlayerCell()->GetGameObject());
    EXPECT_NEAR(cell.x + cell.width, strip.x + strip.width, 1)
        << "rank 1000 lies right: held at the right edge";
    for (int step = 0; step < 60; ++step) {
        game.session->ScrollLeaderboard(400);
        ASSERT_LE(game.Strip().CellObjectCount(), bound);
    }
    game.Frames(1);
    EXPECT_EQ(game.State()["last"], 19999);
    EXPECT_LE(game.Strip().CellObjectCount(), bound);
    // A pass brings the strip back to the player's rank.
    game.Pass();
    ASSERT_TRUE(game.UntilSettled());
    EXPECT_TRUE(game.PlayerOver(998));
}

TEST_F(LeaderboardTest, MoneyTextsAreShortAmountsWithAnM) {
    struct Case {
        double money;
        const char* text;
    };
    for (const Case& c : {Case{0, "0m"}, Case{999, "999m"}, Case{1500, "1.5Km"}, Case{2345678, "2.35Mm"}})
        EXPECT_EQ(LeaderboardItem::GetMoneyText(c.money), c.text) << c.money;
}

// The top rank's money comes from the remote configuration when it is a whole amount an int can hold;
// anything else keeps the scene's with an error line.
TEST_F(LeaderboardTest, TheTopMoneyIsRemoteTuning) {
    struct Case {
        const char* value;
        int money;
        bool error;
    };
    const Case cases[] = {{"500000000", 500000000, false},
                          {"12.9", 12, false},
                          {"-1", 1000000000, true},
                          {"1e12", 1000000000, true}};
    for (const Case& c : cases) {
        const fs::path dir = m_save / ("remote-" + std::string(c.value));
        fs::create_directories(dir);
        const std::string key = "leaderboard_max_money_v" + Application::Version();
        std::ofstream(dir / "remote.json") << R"({"values": {")" << key << R"(": )" << c.value << "}}";
        support::LogCapture seen;
        Game game(dir / "save", 1, (dir / "remote.json").string());
        ASSERT_TRUE(game.started);
        EXPECT_EQ(game.Board().MaxMoney(), c.money) << c.value;
        EXPECT_EQ(seen.Contains("LEADERBOARD_MAX_MONEY"), c.error) << c.value;
    }
}

}  // namespace
}  // namespace heave
