// The recyclable list view: which cells are alive, how they are pooled and placed, jumps, drags, the
// wheel and loops, on a viewport 1000 x 200 units wide over cells 100 units long (a 1080-unit-wide
// canvas on a 1080-pixel screen: a unit a pixel).
#include "platform/ui/ListView.h"

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"
#include "platform/store/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ListViewCell.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

constexpr float CELL = 100, VIEWPORT = 1000, LOOK_AHEAD = 100;

// Numbered cells, each showing its data index.
class Numbers : public IListViewDataSource {
public:
    int count = 1000;
    float size = CELL;
    ListViewCell* prototype = nullptr;
    int filled = 0;

    int GetNumberOfCells(ListView&) override { return count; }
    float GetCellViewSize(ListView&, int) override { return size; }
    ListViewCell* GetCellView(ListView& list, int dataIndex, int) override {
        ListViewCell* cell = list.GetCellView(*prototype);
        if (Text* text = cell ? cell->GetComponent<Text>() : nullptr)
            text->SetText(std::to_string(dataIndex));
        ++filled;
        return cell;
    }
};

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiComponentTypes();
        m_root = fs::temp_directory_path() / ("heave-listview-" + std::to_string(getpid()));
        fs::create_directories(m_root / "templates");
        // A cell with a canvas of its own (pooled by switching it off) and one without (pooled inactive).
        std::ofstream(m_root / "templates" / "cell.json")
            << R"({"name": "Cell", "components": [{"type": "RectTransform", "sizeDelta": [100, 200]},
                  {"type": "Canvas"}, {"type": "ListViewCell"}, {"type": "Image"}, {"type": "Text"}]})";
        std::ofstream(m_root / "templates" / "plain_cell.json")
            << R"({"name": "PlainCell", "components": [{"type": "ListViewCell"}, {"type": "Text"}]})";
        Resources::SetRoot(m_root);
        Templates::ClearCache();
        Screen::SetSize(1080, 1920);

        ui = scene.CreateObject("EventSystem")->AddComponent<UiSystem>();
        canvas = scene.CreateObject("Screens");
        canvas->AddComponent<Canvas>();
        GameObject* viewport = scene.CreateObject("Viewport", canvas);
        auto* rect = viewport->AddComponent<RectTransform>();
        rect->SetAnchor({0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({VIEWPORT, 200});
        rect->SetAnchoredPosition({40, 800});  // pixels 40 … 1040 across, 800 … 1000 up
        viewport->AddComponent<Image>()->SetColor({0, 0, 0, 0.2f});
        viewport->AddComponent<RectMask>();
        list = viewport->AddComponent<ListView>();
        list->SetDirection(ScrollDirection::Horizontal);
        list->SetLookAhead(LOOK_AHEAD);
        numbers.prototype = ListViewCell::Instantiate(scene, "templates/cell", canvas, false);
        ASSERT_NE(numbers.prototype, nullptr);
        list->SetDelegate(&numbers);
        list->ReloadData();
    }
    void TearDown() override {
        Resources::SetRoot({});
        Templates::ClearCache();
        fs::remove_all(m_root);
    }

    // The data indices of the live cells, in order, each checked against what it shows.
    std::vector<int> Live() const {
        std::vector<int> indices;
        for (int i = 0; i < list->ActiveCellCount(); ++i) {
            ListViewCell* cell = list->ActiveCell(i);
            indices.push_back(cell->DataIndex());
            EXPECT_EQ(cell->GetComponent<Text>()->GetText(), std::to_string(cell->DataIndex()));
            EXPECT_TRUE(cell->IsShowing());
        }
        return indices;
    }
    static std::vector<int> Range(int first, int last) {
        std::vector<int> out;
        for (int i = first; i <= last; ++i) out.push_back(i);
        return out;
    }
    // A press at `from` (screen pixels), held while the pointer moves to `to` in `frames` even steps,
    // a step a frame, then let go.
    void DragPointer(Vector2 from, Vector2 to, int frames) {
        PointerState& pointer = scene.GetPointer();
        pointer.QueuePress(from);
        pointer.SetHeld(true);
        scene.Step();
        for (int i = 1; i <= frames; ++i) {
            const float share = static_cast<float>(i) / static_cast<float>(frames);
            pointer.SetPosition(from + (to - from) * share);
            scene.Step();
        }
        pointer.SetHeld(false);
        scene.Step();
    }
    // The same along the middle of the viewport's height.
    void DragPointer(float x, float to, int frames) { DragPointer({x, 900}, {to, 900}, frames); }

    fs::path m_root;
    Scene scene;
    UiSystem* ui = nullptr;
    GameObject* canvas = nullptr;
    ListView* list = nullptr;
    Numbers numbers;
};

TEST_F(ListViewTest, OnlyTheCellsInViewAndALittleBeyondAreAliveInPlace) {
    EXPECT_EQ(list->NumberOfCells(), 1000);
    EXPECT_EQ(Live(), Range(0, 10)) << "the viewport's ten cells and one ahead";
    EXPECT_EQ(list->ScrollSize(), 1000 * CELL - VIEWPORT);

    list->SetScrollPosition(5050);
    EXPECT_EQ(Live(), Range(49, 61)) << "50.5 cells in: one behind the first in view, one past the last";
    ListViewCell* cell = list->GetCellViewAtDataIndex(52);
    ASSERT_NE(cell, nullptr);
    const Rect rect = RectTransform::ScreenRectOf(cell->GetGameObject());
    EXPECT_NEAR(rect.x, 40 + 5200 - 5050, 1e-3f);
    EXPECT_NEAR(rect.width, CELL, 1e-3f);
    EXPECT_NEAR(rect.y, 800, 1e-3f) << "stretched across the list";
    EXPECT_NEAR(rect.height, 200, 1e-3f);
    EXPECT_TRUE(list->IsInViewport(*cell));
    EXPECT_FALSE(list->IsInViewport(*list->GetCellViewAtDataIndex(49))) << "only in the look-ahead";
    EXPECT_EQ(list->GetCellViewAtDataIndex(10), nullptr) << "scrolled away";

    list->SetScrollPosition(1e9);
    EXPECT_EQ(list->ScrollPosition(), list->ScrollSize()) << "held at the end";
    EXPECT_EQ(Live(), Range(989, 999));
    list->SetScrollPosition(-50);
    EXPECT_EQ(list->ScrollPosition(), 0);
}

// However far the list scrolls, it only ever has the cells of a screenful and its look-ahead, and once
// the pool holds them it makes no more.
TEST_F(ListViewTest, ScrollingFarKeepsTheCellObjectsBounded) {
    const std::size_t bound = static_cast<std::size_t>((VIEWPORT + 2 * LOOK_AHEAD) / CELL) + 2;  // 14
    for (double at = 0; at < list->ScrollSize(); at += 37) {
        list->SetScrollPosition(at);
        ASSERT_LE(list->CellObjectCount(), bound) << "at " << at;
    }
    const std::size_t components = scene.ComponentCount();
    for (double at = list->ScrollSize(); at > 0; at -= 61) list->SetScrollPosition(at);
    list->JumpToDataIndex(500, 0.5f, 0.5f, false, ListTween::Immediate());
    list->JumpToDataIndex(3, 0, 0, false, ListTween::Immediate());
    EXPECT_LE(list->CellObjectCount(), bound);
    EXPECT_EQ(scene.ComponentCount(), components) << "no cell made once the pool was warm";
    EXPECT_EQ(Live(), Range(2, 13)) << "one cell of look-ahead behind";
    // Pooled cells are parked by their own canvas: off, out of every picture.
    int parked = 0;
    for (Canvas* cellCanvas : scene.FindObjectsOfType<Canvas>(true))
        if (cellCanvas->GetGameObject().GetComponent<ListViewCell>() && !cellCanvas->Enabled()) ++parked;
    EXPECT_EQ(parked, static_cast<int>(list->CellObjectCount()) - list->ActiveCellCount());
}

TEST_F(ListViewTest, CellsWithoutACanvasArePooledInactive) {
    Numbers plain;
    plain.prototype = ListViewCell::Instantiate(scene, "templates/plain_cell", canvas, false);
    ASSERT_NE(plain.prototype, nullptr);
    list->SetDelegate(&plain);
    list->ReloadData();
    list->SetScrollPosition(3050);  // thirteen cells alive, then twelve: one goes to the pool
    list->SetScrollPosition(3000);
    int inactive = 0;
    for (ListViewCell* cell : scene.FindObjectsOfType<ListViewCell>(true))
        if (cell != plain.prototype && cell != numbers.prototype && !cell->GetGameObject().ActiveSelf()) {
            EXPECT_FALSE(cell->IsShowing());
            ++inactive;
        }
    EXPECT_EQ(inactive, 1);
    EXPECT_EQ(Live(), Range(29, 40));
}

// A jump puts the point `cellOffset` of the cell at `scrollerOffset` of the viewport, within the ends.
TEST_F(ListViewTest, JumpsLandTheCellWhereTheyAreToldWithinTheEnds) {
    list->SetSpacing(10);
    list->ReloadData();
    struct Case {
        int index;
        float scrollerOffset, cellOffset;
        bool useSpacing;
        double position;
    };
    const Case cases[] = {
        {100, 0, 0, false, 11000},                   // its start at the viewport's start
        {100, 0.5f, 0.5f, false, 11000 + 50 - 500},  // its middle at the middle
        {100, 0, 0, true, 11000 - 5},                // half the spacing before it counts
        {100, 1, 1, false, 11000 + 100 - 1000},      // its end at the end
        {0, 0.5f, 0.5f, false, 0},                   // the start cannot come to the middle
        {999, 0.5f, 0.5f, false, 999 * 110 + 100 - 1000},
        {5000, 0, 0, false, 999 * 110 + 100 - 1000},  // past the last: the last
        {-7, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        int completed = 0;
        list->JumpToDataIndex(c.index, c.scrollerOffset, c.cellOffset, c.useSpacing, ListTween::Immediate(),
                              [&] { ++completed; });
        EXPECT_NEAR(list->ScrollPosition(), c.position, 1e-6) << "index " << c.index;
        EXPECT_EQ(completed, 1) << "an immediate jump is there at once";
    }
}

TEST_F(ListViewTest, ATweenedJumpTakesItsTimeAndEndsOnce) {
    int completed = 0;
    list->JumpToDataIndex(600, 0, 0, false, ListTween::Eased(Ease::OutSine, 0.5f), [&] { ++completed; });
    EXPECT_TRUE(list->IsJumping());
    EXPECT_EQ(list->ScrollPosition(), 0);
    scene.RunSeconds(0.25);
    EXPECT_GT(list->ScrollPosition(), 0);
    EXPECT_LT(list->ScrollPosition(), 60000);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(Live().empty()) << "the cells follow the jump as it goes";
    scene.RunSeconds(0.3);
    EXPECT_EQ(list->ScrollPosition(), 60000);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(list->IsJumping());
    EXPECT_EQ(Live(), Range(599, 610));
}

// A jump cut short by another, or by the player, still says it ended, once.
TEST_F(ListViewTest, AJumpCutShortStillReportsItsEnd) {
    int first = 0, second = 0;
    list->JumpToDataIndex(600, 0, 0, false, ListTween::Eased(Ease::Linear, 1), [&] { ++first; });
    scene.RunSeconds(0.2);
    list->JumpToDataIndex(10, 0, 0, false, ListTween::Eased(Ease::Linear, 1), [&] { ++second; });
    EXPECT_EQ(first, 1) << "the new jump ended the old one";
    scene.RunSeconds(0.2);
    EXPECT_TRUE(list->Drag(100));
    EXPECT_EQ(second, 1) << "a drag ends a jump";
    EXPECT_FALSE(list->IsJumping());
    const double there = list->ScrollPosition();
    scene.RunSeconds(1.5);
    EXPECT_EQ(list->ScrollPosition(), there) << "nothing moves it on";
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(ListViewTest, ReloadKeepsThePositionOnlyWhenAskedAndFillsEveryCellAgain) {
    list->SetScrollPosition(4000);
    numbers.filled = 0;
    list->ReloadData(true);
    EXPECT_EQ(list->ScrollPosition(), 4000);
    EXPECT_EQ(numbers.filled, list->ActiveCellCount()) << "every live cell filled anew";
    numbers.count = 20;  // shorter data: the position comes back inside it
    list->ReloadData(true);
    EXPECT_EQ(list->ScrollPosition(), 20 * CELL - VIEWPORT);
    EXPECT_EQ(Live(), Range(9, 19));
    list->ReloadData();
    EXPECT_EQ(list->ScrollPosition(), 0);
    list->SetDelegate(nullptr);
    list->ReloadData();
    EXPECT_EQ(list->ActiveCellCount(), 0) << "detached: nothing to show";
    EXPECT_EQ(list->NumberOfCells(), 0);
}

TEST_F(ListViewTest, ThePointerDragsTheListAndItCoastsOnAfterwards) {
    scene.Step();
    // Dragged 300 pixels to the left, 20 a frame: the list moves on by as much.
    DragPointer(800, 500, 15);
    const double released = list->ScrollPosition();
    EXPECT_GE(released, 300 - 1e-3);
    scene.RunSeconds(0.5);
    const double coasted = list->ScrollPosition();
    EXPECT_GT(coasted, released + 50) << "it coasts on after the release";
    scene.RunSeconds(5);
    const double stopped = list->ScrollPosition();
    scene.RunSeconds(1);
    EXPECT_EQ(list->ScrollPosition(), stopped) << "and comes to a stop";

    // Back the other way, further than the start: held there.
    DragPointer(300, 1000, 14);
    scene.RunSeconds(2);
    EXPECT_EQ(list->ScrollPosition(), 0);
}

TEST_F(ListViewTest, AShortMoveIsATapAndALockedAreaDoesNotDrag) {
    scene.Step();
    DragPointer(800, 795, 1);
    EXPECT_EQ(list->ScrollPosition(), 0) << "under the drag threshold";
    list->GetScrollArea().horizontal = false;
    DragPointer(800, 500, 15);
    EXPECT_EQ(list->ScrollPosition(), 0);
    EXPECT_FALSE(list->Drag(500));
    EXPECT_FALSE(list->DragByCells(3));
    list->GetScrollArea().horizontal = true;
    // A press outside the viewport, or on UI over it, is not the list's.
    DragPointer(800, 500, 15);
    EXPECT_GT(list->ScrollPosition(), 0);
    scene.RunSeconds(6);
    const double rest = list->ScrollPosition();
    GameObject* cover = scene.CreateObject("Cover", canvas);
    auto* rect = cover->AddComponent<RectTransform>();
    rect->SetAnchor({0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({400, 300});
    rect->SetAnchoredPosition({600, 750});
    cover->AddComponent<Image>();
    DragPointer(800, 500, 15);
    EXPECT_EQ(list->ScrollPosition(), rest) << "covered";
    scene.Destroy(cover);
    scene.Step();
    scene.GetPointer().QueuePress({800, 300});  // below the list
    scene.GetPointer().SetHeld(true);
    scene.Step();
    scene.GetPointer().SetPosition({400, 300});
    scene.RunFrames(3);
    scene.GetPointer().SetHeld(false);
    scene.Step();
    EXPECT_EQ(list->ScrollPosition(), rest);
}

// A notch of the wheel is a cell: away from the player goes back, towards goes on, sideways right goes on.
TEST_F(ListViewTest, TheWheelTurnsTheListACellANotchWhereThePointerIs) {
    list->SetScrollPosition(2030);
    scene.GetPointer().SetPosition({500, 900});
    struct Case {
        Vector2 notches;
        double position;
    };
    const Case cases[] = {{{0, -1}, 2130}, {{0, -3}, 2430}, {{0, 2}, 2230}, {{1, 0}, 2330}, {{0, 40}, 0}};
    for (const Case& c : cases) {
        scene.GetPointer().QueueScroll(c.notches);
        scene.Step();
        EXPECT_NEAR(list->ScrollPosition(), c.position, 1e-6) << c.notches.x << ", " << c.notches.y;
    }
    scene.GetPointer().SetPosition({500, 300});  // not over the list
    scene.GetPointer().QueueScroll({0, -1});
    scene.Step();
    EXPECT_EQ(list->ScrollPosition(), 0);
}

TEST_F(ListViewTest, DraggingByCellsGoesFromTheCellAtTheStart) {
    list->SetScrollPosition(2030);
    EXPECT_TRUE(list->DragByCells(4));
    EXPECT_NEAR(list->ScrollPosition(), 2430, 1e-6) << "its offset into the cell kept";
    EXPECT_TRUE(list->DragByCells(-30));
    EXPECT_EQ(list->ScrollPosition(), 0);
    EXPECT_TRUE(list->DragByCells(5000));
    EXPECT_EQ(list->ScrollPosition(), list->ScrollSize());
    // From the spacing after a cell: from that cell.
    list->SetSpacing(20);
    list->ReloadData();
    list->SetScrollPosition(350);  // cell 2 spans 240 … 340, cell 3 starts at 360
    EXPECT_TRUE(list->DragByCells(1));
    EXPECT_NEAR(list->ScrollPosition(), 470, 1e-6);
    EXPECT_TRUE(list->DragByCells(-1));
    EXPECT_NEAR(list->ScrollPosition(), 350, 1e-6);
}

TEST_F(ListViewTest, ALoopingListRunsOnPastItsEndsAndJumpsToTheNearestCopy) {
    numbers.count = 30;
    list->SetLoop(true);
    list->ReloadData();
    list->SetScrollPosition(-250);
    EXPECT_EQ(Live(), (std::vector<int>{26, 27, 28, 29, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NEAR(list->NormalizedScrollPosition(), (3000 - 250) / 3000.0f, 1e-6f);
    list->SetScrollPosition(3000 * 4 + 150);
    EXPECT_EQ(list->GetCellViewAtDataIndex(1)->CellIndex(), 121) << "the fifth round's cell 1";
    list->JumpToDataIndex(28, 0, 0, false, ListTween::Immediate());
    EXPECT_NEAR(list->ScrollPosition(), 3000 * 3 + 2800, 1e-6)
        << "the copy just behind, not four rounds back";
    list->SetLoop(false);
    EXPECT_EQ(list->ScrollPosition(), list->ScrollSize());
}

TEST_F(ListViewTest, AVerticalListRunsDownFromTheTop) {
    list->SetDirection(ScrollDirection::Vertical);
    list->GetGameObject().GetComponent<RectTransform>()->SetSizeDelta({200, VIEWPORT});
    list->ReloadData();
    list->SetScrollPosition(250);
    ListViewCell* cell = list->GetCellViewAtDataIndex(3);
    ASSERT_NE(cell, nullptr);
    const Rect rect = RectTransform::ScreenRectOf(cell->GetGameObject());
    // The viewport's top is at 800 + 1000 pixels; cell 3 starts 300 − 250 below it.
    EXPECT_NEAR(rect.y + rect.height, 1800 - 50, 1e-3f);
    EXPECT_NEAR(rect.width, 200, 1e-3f);
    scene.Step();
    DragPointer({100, 1000}, {100, 1300}, 15);  // dragged up: later cells come into view
    EXPECT_GT(list->ScrollPosition(), 250);
}

TEST_F(ListViewTest, EveryMoveIsReportedWithItsShareOfTheList) {
    std::vector<float> shares;
    list->SetScrolled([&](ListView&, Vector2 value, float) { shares.push_back(value.x); });
    list->SetScrollPosition(list->ScrollSize() / 4);
    list->JumpToDataIndex(999, 0, 0, false, ListTween::Immediate());
    list->ReloadData();
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_FLOAT_EQ(shares[0], 0.25f);
    EXPECT_FLOAT_EQ(shares[1], 1);
    EXPECT_FLOAT_EQ(shares[2], 0);
}

TEST_F(ListViewTest, SnappingSettlesTheNearestCellInTheMiddle) {
    list->SetSnapping(true);
    list->GetScrollArea().inertia = false;
    scene.Step();
    DragPointer(800, 630, 17);  // 170 units: the middle of the viewport on cell 6 (670 of its 600 … 700)
    scene.RunSeconds(0.5);
    EXPECT_NEAR(list->ScrollPosition(), 650 - 500, 1e-3) << "cell 6's middle at the viewport's middle";
}

TEST_F(ListViewTest, CellsCanOnlyBeCopiedFromTemplates) {
    GameObject* handMade = scene.CreateObject("HandMade", canvas);
    auto* cell = handMade->AddComponent<ListViewCell>();
    Numbers none;
    none.prototype = cell;
    support::LogCapture log;
    list->SetDelegate(&none);
    list->ReloadData();
    list->SetScrollPosition(500);
    EXPECT_EQ(list->ActiveCellCount(), 0) << "gaps";
    EXPECT_EQ(log.Count(LogType::Error), 1) << "one error line, not one a cell";
}

}  // namespace
}  // namespace heave
