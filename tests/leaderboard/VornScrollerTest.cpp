// The paged scroller over a list view 1000 units wide: pages of several items, selection, page-change
// notifications and jumps that never run past the end.
#include "leaderboard/VornScroller.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/input/Input.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"
#include "platform/store/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

// The data object the tests hand to the scroller. It keeps its own selection flag and a count of
// deselections, so a test can read from the item itself what the scroller did to it.
class Item : public IVornScrollerData {
public:
    explicit Item(int id) : id(id) {}
    int id;
    bool selected = false;
    int deselections = 0;

    // A call that repeats the current state returns before the listener, so selecting a selected
    // item reports nothing. The flag is written before the listener runs, so a listener that asks
    // IsSelectedScroller already gets the new answer. The count rises only on a change from true
    // to false.
    void SelectScroller(bool state) override {
        if (state == selected) return;
        selected = state;
        if (!state) ++deselections;
        if (m_listener) m_listener(*this);
    }
    // Defined after PageCell because its body names that type, while PageCell::Init needs the
    // complete Item for its cast; this order satisfies both.
    CellViewType GetCellViewType() const override;
    bool IsSelectedScroller() const override { return selected; }
    // There is one slot: a later listener replaces the earlier one instead of joining it.
    void SetSelectionListener(std::function<void(IVornScrollerData&)> listener) override {
        m_listener = std::move(listener);
    }

private:
    std::function<void(IVornScrollerData&)> m_listener;
};

// A page of `items` items; it remembers which it was given.
class PageCell : public VornScrollerCellView {
public:
    // The ids from the latest Init. The vector is emptied first, so a cell used again for another
    // page does not keep the old ids.
    std::vector<int> shown;

    // The downcast is unchecked. It holds because each pointer that Make puts in the list refers
    // to an Item; a second data type would need its own cell type.
    void Init(std::span<IVornScrollerData* const> items) override {
        shown.clear();
        for (IVornScrollerData* item : items) shown.push_back(static_cast<Item*>(item)->id);
    }
    // The page size comes from the "items" key of the template, so one class serves both
    // page1.json and page3.json. Without the key a page holds one item.
    int GetCellViewItemCount() const override { return m_items; }
    float GetCellViewSize() const override { return 1; }
    void Configure(const nlohmann::json& data) override { m_items = data.value("items", 1); }

private:
    int m_items = 1;
};

CellViewType Item::GetCellViewType() const {
    return CellViewTypeOf<PageCell>();
}

// Passes itself as the template argument and returns itself as the data source, so the list asks
// this same object for its cells.
class TestScroller : public VornScroller<TestScroller> {
public:
    IListViewDataSource* GetDerivedClass() override { return this; }
};

class VornScrollerTest : public ::testing::Test {
protected:
    // PageCell is registered under the name the JSON below uses, before a template is instantiated
    // from it.
    void SetUp() override {
        RegisterUiComponentTypes();
        ComponentRegistry::Register<PageCell>("PageCell");
        // The process id keeps test processes that run at the same time out of each other's
        // folder, which TearDown deletes whole.
        m_root = fs::temp_directory_path() / ("heave-scroller-" + std::to_string(getpid()));
        fs::create_directories(m_root / "templates");
        for (int items : {1, 3})
            std::ofstream(m_root / "templates" / ("page" + std::to_string(items) + ".json"))
                << nlohmann::json{{"name", "Page"},
                                  {"components",
                                   {{{"type", "RectTransform"}, {"sizeDelta", {250, 200}}},
                                    {{"type", "Canvas"}},
                                    {{"type", "PageCell"}, {"items", items}}}}};
        // The cache is cleared along with the change of root, so a template loaded under an
        // earlier root cannot answer for these files.
        Resources::SetRoot(m_root);
        Templates::ClearCache();
        Screen::SetSize(1080, 1920);
        scene.CreateObject("EventSystem")->AddComponent<UiSystem>();
        screens = scene.CreateObject("Screens");
        screens->AddComponent<Canvas>();
    }
    // The resource root leaves the temporary folder before the folder is removed.
    void TearDown() override {
        Resources::SetRoot({});
        Templates::ClearCache();
        fs::remove_all(m_root);
    }

    // The scroller with its list beneath, configured as a template would, with `count` items in pages of
    // `perCell`.
    void Make(int count, int perCell, nlohmann::json data = nlohmann::json::object()) {
        // The template path is always overwritten, but emplace adds playerCanDrag only when the
        // key is absent, so a test that passes false keeps it.
        data["cellViewTemplates"] = {"templates/page" + std::to_string(perCell)};
        data.emplace("playerCanDrag", true);
        GameObject* object = scene.CreateObject("Scroller", screens);
        // Stays inactive until the components are configured and the list lies beneath it, so
        // activation meets the finished set-up.
        object->SetActive(false);
        object->AddComponent<Canvas>();
        object->AddComponent<CanvasGroup>();
        scroller = object->AddComponent<TestScroller>();
        scroller->Configure({{"scrollerData", data}});
        GameObject* listObject = scene.CreateObject("List", object);
        auto* rect = listObject->AddComponent<RectTransform>();
        // Four template pages of 250 fit in this width. Half of it is the 500 that the expected
        // jump positions subtract.
        rect->SetSizeDelta({1000, 200});
        listObject->AddComponent<ListView>();
        object->SetActive(true);
        items.clear();
        items.reserve(static_cast<std::size_t>(count));  // the scroller keeps pointers to them
        for (int i = 0; i < count; ++i) items.emplace_back(i);
        pointers.clear();
        for (Item& item : items) pointers.push_back(&item);
        scroller->Init(pointers, scroller->CellTemplates());
        list = scroller->GetListView();
    }
    // Item ids start at 0, so {-1} cannot be mistaken for a real page. It is returned when the
    // page has no live cell or the cell is of another type.
    std::vector<int> ShownAt(int page) const {
        auto* cell = dynamic_cast<PageCell*>(list->GetCellViewAtDataIndex(page));
        return cell ? cell->shown : std::vector<int>{-1};
    }

    fs::path m_root;
    Scene scene;
    GameObject* screens = nullptr;
    TestScroller* scroller = nullptr;
    ListView* list = nullptr;
    std::vector<Item> items;
    // These point into `items`, so they must be rebuilt whenever that vector is refilled.
    std::vector<IVornScrollerData*> pointers;
};

TEST_F(VornScrollerTest, PagesHoldSeveralItemsAndTheLastOneTheRest) {
    Make(10, 3);
    EXPECT_EQ(scroller->GetPageCount(), 4);
    EXPECT_EQ(list->NumberOfCells(), 4);
    EXPECT_EQ(ShownAt(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ShownAt(3), (std::vector<int>{9}));
    // Pages hold 0-2, 3-5, 6-8 and 9, so item 7 is in page 7 / 3 = 2. For an item outside the list
    // the -1 passed in comes back.
    EXPECT_EQ(scroller->GetItemCellViewDataIndex(&items[7], -1), 2);
    Item stranger(99);
    EXPECT_EQ(scroller->GetItemCellViewDataIndex(&stranger, -1), -1);
    // This gives the template a page is made from, not the live cell that ShownAt reads.
    EXPECT_EQ(scroller->GetCellViewWithDataIndex(3), scroller->CellTemplates().front());
    EXPECT_EQ(scroller->TryInstance(), scroller) << "the scene's one scroller of its type";
}

// Within the last half-screen of the list a jump is held at the last index that does not run past the
// end, or replaced by a reload where the list is; either way the caller hears once.
TEST_F(VornScrollerTest, JumpsNearTheEndAreHeldOrReplacedByAReload) {
    Make(100, 1);
    // With four or five active cells the limit is 98 and the held index 97. Its centred position
    // is 97 * 250 + 125 - 500 = 23875, inside the 25000 - 1000 = 24000 units of travel; index 98
    // would need 24125.
    const int limit = 100 - list->ActiveCellCount() / 2;
    int done = 0;
    scroller->JumpDataIndex(99, [&] { ++done; });
    EXPECT_EQ(done, 0) << "a tweened jump takes its time";
    scene.RunSeconds(0.5);
    EXPECT_EQ(done, 1);
    const double held = list->ScrollPosition();
    EXPECT_NEAR(held, (limit - 1) * 250 + 125 - 500, 1e-6) << "held at index " << limit - 1;

    // A position far from the held one, so a reload that stays put can be told from a jump to the
    // limit.
    list->SetScrollPosition(1000);
    scroller->FixedJumpWithReload(99, [&] { ++done; });
    EXPECT_EQ(done, 2) << "the reload reports at once";
    EXPECT_EQ(list->ScrollPosition(), 1000) << "where it was";
    // Index 40 is well before the limit, so this takes the ordinary tweened path and reports only
    // after the scene has run.
    scroller->FixedJumpWithReload(40, [&] { ++done; });
    scene.RunSeconds(0.5);
    EXPECT_EQ(done, 3);
    EXPECT_NEAR(list->ScrollPosition(), 40 * 250 + 125 - 500, 1e-6);
}

TEST_F(VornScrollerTest, JumpsAreImmediateWhileTheDataSaysSo) {
    Make(100, 1, {{"jumpImmediate", true}});
    int done = 0;
    // No frame runs between the call and the checks, so both the callback and the move to 40 * 250
    // + 125 - 500 = 9625 have to happen inside it.
    scroller->JumpDataIndex(40, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(list->ScrollPosition(), 40 * 250 + 125 - 500, 1e-6);
    scroller->FixedJumpWithReload(10, [&] { ++done; });
    EXPECT_EQ(done, 2);
    // The data is a live reference, so the change counts for the next jump without another Init.
    // With the flag off, only the tween passed in can make that jump immediate.
    scroller->GetScrollerData().jumpImmediate = false;
    scroller->FixedJumpWithReload(
        20, [&] { ++done; }, ListTween::Immediate());
    EXPECT_EQ(done, 3) << "a tween given by the caller wins";
}

TEST_F(VornScrollerTest, SelectingASecondItemDeselectsTheFirst) {
    Make(30, 3);
    scroller->ForceSelectItem(&items[4]);
    EXPECT_EQ(scroller->GetSelectionAs<Item>(), &items[4]);
    // Item 4 has to be switched off through its own SelectScroller(false), since that is where its
    // deselection count rises.
    scroller->ForceSelectItem(&items[20]);
    EXPECT_EQ(scroller->GetSelectionAs<Item>(), &items[20]);
    EXPECT_FALSE(items[4].selected);
    EXPECT_EQ(items[4].deselections, 1);
    items[20].SelectScroller(true);  // again: nothing changes
    EXPECT_EQ(items[4].deselections, 1);
    EXPECT_EQ(items[20].deselections, 0);
    Item stranger(99);
    scroller->ForceSelectItem(&stranger);
    EXPECT_FALSE(stranger.selected) << "not in the list";

    // A refresh finds the selection the items report and opens its page.
    PageCell* cell = dynamic_cast<PageCell*>(scroller->GetSelectedCellView());
    ASSERT_NE(cell, nullptr);
    // Item 20 is in page 20 / 3 = 6, which holds 18 to 20; the same 6 is the active page after the
    // refresh.
    EXPECT_EQ(cell->shown, (std::vector<int>{18, 19, 20}));
    scroller->Refresh();
    EXPECT_EQ(scroller->GetSelectionAs<Item>(), &items[20]);
    EXPECT_EQ(scroller->ActiveCellViewDataIndex(), 6);
}

TEST_F(VornScrollerTest, ScrollingTellsWhichPageIsActive) {
    Make(60, 3);
    int initialized = 0;
    scroller->OnInitialized.Add([&] { ++initialized; });
    std::vector<int> pages;
    scroller->OnCellViewChange.Add([&](VornScrollerCellView* view) {
        // Turns a view back into its page number: the first id of page 19 is 57, and 57 / 3 = 19.
        pages.push_back(static_cast<PageCell*>(view)->shown.front() / 3);
    });
    // Make has already run Init once, before these listeners existed, so this second Init is the
    // one they count.
    scroller->Init(pointers, scroller->CellTemplates());
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(pages, (std::vector<int>{0})) << "page 0 opens";
    // Half of the scroll range times 20 pages gives page 10. At the full range the same product is
    // 20, one past the last page, hence the expected 19 below.
    list->SetScrollPosition(list->ScrollSize() * 0.5);
    EXPECT_EQ(scroller->ActiveCellViewDataIndex(), 10);
    list->SetScrollPosition(list->ScrollSize());
    EXPECT_EQ(scroller->ActiveCellViewDataIndex(), 19) << "the very end belongs to the last page";
    EXPECT_EQ(pages.back(), 19);
}

TEST_F(VornScrollerTest, ShowHideAndDraggingFollowTheData) {
    Make(40, 1, {{"playerCanDrag", false}});
    EXPECT_FALSE(list->CanDrag());
    EXPECT_FALSE(list->GetScrollArea().vertical);
    scroller->Hide();
    EXPECT_FALSE(scroller->GetCanvas()->Enabled());
    EXPECT_EQ(scroller->GetGameObject().GetComponent<CanvasGroup>()->Alpha(), 0);
    scroller->Show();
    EXPECT_TRUE(scroller->GetCanvas()->Enabled());
    EXPECT_EQ(scroller->GetGameObject().GetComponent<CanvasGroup>()->Alpha(), 1);
    // After this change Init runs again before the list's scroll area is read.
    scroller->GetScrollerData().playerCanDrag = true;
    scroller->Init(pointers, scroller->CellTemplates());
    EXPECT_TRUE(list->GetScrollArea().horizontal);
    EXPECT_FALSE(list->GetScrollArea().vertical) << "only along a horizontal list";

    // Forty pages of 250 in a 1000 wide list leave 9000 units of travel, so 2600 is in range and
    // comes back unchanged.
    scroller->SetScrollPos(2600);
    EXPECT_EQ(scroller->GetScrollPos(), 2600);
}

}  // namespace
}  // namespace heave
