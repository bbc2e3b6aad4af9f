/*
 * Shows a flat list of items as pages in a list view, one cell per page, and keeps track of the
 * selected item and the page in view. Awake finds the list view and has to run before Init, which
 * stores the items, applies the settings and reloads. The list view then asks back for the page
 * count, cell size and cells, and its scroll callback moves the active page. The items are held as
 * plain pointers, so they must outlive their use here.
 */
#include "leaderboard/VornScroller.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"

namespace heave {

// Awake reads the list view's name and the scroll direction once, so values configured after it
// change neither the list found nor its direction.
void VornScrollerBase::Configure(const nlohmann::json& data) {
    if (auto it = data.find("scrollerData"); it != data.end()) {
        if (it->is_object())
            m_scrollerData.Configure(*it, *this);
        else
            TemplateJson::WarnBadValue("scrollerData", *this, "an object");
    }
    TemplateJson::Read(data, "listView", m_listViewName, *this);
}

void VornScrollerBase::Awake() {
    GameObject& self = GetGameObject();
    _canvas = self.GetComponent<heave::Canvas>();
    _canvasGroup = self.GetComponent<CanvasGroup>();
    GameObject* holder = m_listViewName.empty() ? &self : self.FindSelfOrChild(m_listViewName);
    m_listView = holder ? holder->GetComponentInChildren<ListView>(true) : nullptr;
    if (ListView* list = m_listView.Get())
        list->SetDirection(m_scrollerData.scrollDirection);
    else
        Log::Error("{} on '{}': no list view{}; the list shows nothing", GetGameObject().Name(), self.Name(),
                   m_listViewName.empty() ? "" : " '" + m_listViewName + "'");
}

const std::vector<VornScrollerCellView*>& VornScrollerBase::CellTemplates() {
    if (m_prototypesMade) return m_prototypes;
    // Set before the loop, so a name that fails is neither tried nor logged again on later calls.
    // The result can therefore be shorter than the list of names, or empty.
    m_prototypesMade = true;
    for (const std::string& name : m_scrollerData.cellViewTemplates) {
        ListViewCell* made = ListViewCell::Instantiate(GetScene(), name, &GetGameObject(), false);
        auto* view = dynamic_cast<VornScrollerCellView*>(made);
        if (view) {
            m_prototypes.push_back(view);
            continue;
        }
        // The object was created but has the wrong type; without the Destroy it would stay in the
        // scene with nothing using it.
        if (made) {
            Log::Error("The cell template {} is no scroller cell; it is left out", name);
            GetScene().Destroy(&made->GetGameObject());
        }
    }
    return m_prototypes;
}

// ---- showing --------------------------------------------------------------------------------------------

void VornScrollerBase::Show() {
    if (heave::Canvas* canvas = _canvas.Get()) canvas->SetEnabled(true);
    if (CanvasGroup* group = _canvasGroup.Get()) group->SetAlpha(1);
}

// Undoes Show in reverse order. Either component may be absent, and the other still takes effect.
void VornScrollerBase::Hide() {
    if (CanvasGroup* group = _canvasGroup.Get()) group->SetAlpha(0);
    if (heave::Canvas* canvas = _canvas.Get()) canvas->SetEnabled(false);
}

// ---- set-up ---------------------------------------------------------------------------------------------

void VornScrollerBase::Init(std::vector<IVornScrollerData*> data,
                            const std::vector<VornScrollerCellView*>& cellViewList) {
    // The drag, loop and snapping settings go to the list first, so the reloads in Refresh already
    // run with them.
    SetDataWithSO();
    _data = std::move(data);
    _cellViewList.assign(cellViewList.begin(), cellViewList.end());
    std::vector<VornScrollerCellView*> templates;
    for (const Ref<VornScrollerCellView>& view : _cellViewList) templates.push_back(view.Get());
    m_cellSizes = m_scrollerData.GetCellSize(templates);
    // Drops the pointer into the previous data; InitData, called from Refresh, picks the selection
    // anew from the new items.
    _selected = nullptr;
    _activeCellViewDataIndex = 0;
    Refresh();
    OnInitialized.Invoke();
}

void VornScrollerBase::SetDataWithSO() {
    ListView* list = m_listView.Get();
    if (!list) return;
    if (!_scrollRect) _scrollRect = &list->GetScrollArea();
    // Both axes go off first, so at most the one along the scroll direction is on afterwards, and
    // neither when the player may not drag.
    _scrollRect->horizontal = _scrollRect->vertical = false;
    if (m_scrollerData.playerCanDrag) {
        if (m_scrollerData.scrollDirection == ScrollDirection::Horizontal)
            _scrollRect->horizontal = true;
        else
            _scrollRect->vertical = true;
    }
    list->SetLoop(m_scrollerData.loop);
    list->SetSnapping(m_scrollerData.snapping);
}

// The order matters: InitData settles which item is selected, the list is emptied and then filled
// from the data source, and only then can the last step jump to the selected page.
void VornScrollerBase::Refresh() {
    InitData();
    ResetScrollView();
    InitializeScrollView();
    OpenCurrentSelectedItemCellView();
}

// The last item that says it is selected wins.
void VornScrollerBase::InitData() {
    for (IVornScrollerData* item : _data) {
        if (!item) continue;
        item->SetSelectionListener([this](IVornScrollerData& changed) { OnSelectionUpdate(&changed); });
        if (item->IsSelectedScroller()) _selected = item;
    }
}

// Keeps one item selected. The new item is stored before the previous one is deselected, so if
// that calls the listener again, the previous item is no longer selected and the call returns at
// once. Deselecting an item by itself leaves _selected as it is.
void VornScrollerBase::OnSelectionUpdate(IVornScrollerData* item) {
    if (!item || !item->IsSelectedScroller() || item == _selected) return;
    IVornScrollerData* previous = _selected;
    _selected = item;
    if (previous) previous->SelectScroller(false);
}

void VornScrollerBase::ResetScrollView() {
    ListView* list = m_listView.Get();
    if (!list) return;
    // The data source and the scroll callback are detached before the reload, so it reaches
    // neither GetCellView nor ScrollerScrolled.
    list->SetDelegate(nullptr);
    list->SetScrolled(nullptr);
    list->ReloadData();
}

void VornScrollerBase::InitializeScrollView() {
    ListView* list = m_listView.Get();
    if (!list) return;
    // The source has to be in place before the reload, which asks it for the cells.
    // GetDerivedClass lets a subclass answer in place of this class.
    list->SetDelegate(GetDerivedClass());
    list->SetScrolled(
        [this](ListView& view, Vector2 value, float position) { ScrollerScrolled(view, value, position); });
    list->ReloadData();
}

void VornScrollerBase::OpenCurrentSelectedItemCellView() {
    ListView* list = m_listView.Get();
    if (!list) return;
    if (_selected) {
        const int page = GetItemCellViewDataIndex(_selected, 0);
        // OnCellViewChanged is called directly after the jump because ScrollerScrolled ignores a
        // page that is already active, as page 0 is after Init. Listeners thus hear of the first
        // page too.
        list->JumpToDataIndex(page, 0, 0, true, ListTween::Immediate());
        OnCellViewChanged(page);
    } else if (!_data.empty()) {
        list->JumpToDataIndex(0, 0, 0, true, ListTween::Immediate());
        OnCellViewChanged(0);
    }
}

// The page is recorded even when it has no live scroller cell; only the event is left out then.
void VornScrollerBase::OnCellViewChanged(int page) {
    _activeCellViewDataIndex = page;
    ListView* list = m_listView.Get();
    if (!list) return;
    if (auto* view = dynamic_cast<VornScrollerCellView*>(list->GetCellViewAtDataIndex(page)))
        OnCellViewChange.Invoke(view);
}

// The page whose share of the list holds the position; the very end belongs to the last page.
void VornScrollerBase::ScrollerScrolled(ListView& listView, Vector2, float) {
    const int pages = GetPageCount();
    if (pages <= 0) return;
    const float share = listView.NormalizedScrollPosition();
    // With 10 pages, a share of 0.37 gives page 3, while a share of 1 gives 10 and is clamped to
    // 9.
    const int page =
        std::clamp(static_cast<int>(std::floor(share * static_cast<float>(pages))), 0, pages - 1);
    if (page != _activeCellViewDataIndex) OnCellViewChanged(page);
}

// ---- the list view's data source ------------------------------------------------------------------------

int VornScrollerBase::ItemsPerCell() const {
    const VornScrollerCellView* first = _cellViewList.empty() ? nullptr : _cellViewList.front().Get();
    return first ? std::max(first->GetCellViewItemCount(), 1) : 1;
}

int VornScrollerBase::GetPageCount() const {
    const int perCell = ItemsPerCell();
    const auto items = static_cast<long long>(_data.size());
    // Rounds up so a partly filled last page counts: 10 items at 4 per cell give 13 / 4 = 3 pages,
    // and no items give 0.
    return static_cast<int>((items + perCell - 1) / perCell);
}

int VornScrollerBase::GetNumberOfCells(ListView&) {
    return GetPageCount();
}

float VornScrollerBase::GetCellViewSize(ListView&, int) {
    return CellSize();
}

// A cell of the first template holding the items of its page (the data index: the same as the place
// but in a looping list, whose places run on past the last page).
ListViewCell* VornScrollerBase::GetCellView(ListView& listView, int dataIndex, int) {
    VornScrollerCellView* first = _cellViewList.empty() ? nullptr : _cellViewList.front().Get();
    if (!first) {
        if (!m_warnedNoTemplate)
            Log::Error("{}: no cell template; the list is empty", GetGameObject().Name());
        m_warnedNoTemplate = true;
        return nullptr;
    }
    ListViewCell* cell = listView.GetCellView(*first);
    const int perCell = ItemsPerCell();
    m_cellItems.clear();
    // Widened before multiplying so a large index cannot overflow int. With 10 items at 4 per
    // cell, page 2 starts at item 8 and gets only items 8 and 9.
    const long long from = static_cast<long long>(dataIndex) * perCell;
    for (long long i = from; i < from + perCell && i < static_cast<long long>(_data.size()); ++i)
        if (i >= 0) m_cellItems.push_back(_data[static_cast<std::size_t>(i)]);
    if (auto* view = dynamic_cast<VornScrollerCellView*>(cell))
        view->Init(m_cellItems);
    else
        Log::Error("GetCellView sectionGridCellView is null");
    return cell;
}

// ---- jumps ----------------------------------------------------------------------------------------------

int VornScrollerBase::JumpLimit() const {
    const ListView* list = m_listView.Get();
    // The halving drops the remainder: 20 items with 7 active cells give 20 - 3 = 17. Without a
    // list the limit is the item count.
    return static_cast<int>(_data.size()) - (list ? list->ActiveCellCount() / 2 : 0);
}

void VornScrollerBase::FixedJumpWithReload(int index, std::function<void()> jumpComplete,
                                           std::optional<ListTween> tweenType) {
    ListView* list = m_listView.Get();
    if (!list) {
        if (jumpComplete) jumpComplete();
        return;
    }
    // With a limit of 17, index 16 jumps and the list takes over the callback; index 17 only
    // reloads, and the callback runs right here. Without a list it runs at once as well, so a
    // caller waiting for it goes on.
    if (index < JumpLimit()) {
        list->JumpToDataIndex(index, m_scrollerData.scrollerOffset, m_scrollerData.cellOffset, false,
                              tweenType.value_or(m_scrollerData.TweenType()), std::move(jumpComplete));
        return;
    }
    list->ReloadData(true);
    if (jumpComplete) jumpComplete();
}

void VornScrollerBase::JumpDataIndex(int index, std::function<void()> jumpComplete) {
    ListView* list = m_listView.Get();
    if (!list) {
        if (jumpComplete) jumpComplete();
        return;
    }
    const int limit = JumpLimit();
    // Unlike FixedJumpWithReload, an index at or past the limit still jumps, to the last one below
    // it: with a limit of 17, index 25 goes to 16.
    list->JumpToDataIndex(index < limit ? index : limit - 1, m_scrollerData.scrollerOffset,
                          m_scrollerData.cellOffset, false, m_scrollerData.TweenType(),
                          std::move(jumpComplete));
}

// ---- items and selection --------------------------------------------------------------------------------

int VornScrollerBase::GetItemCellViewDataIndex(const IVornScrollerData* item, int defaultReturn) const {
    // The item's position is divided by the item count of the first template its type test
    // accepts, or of the first live one if it has no test. Item 9 at 4 per cell is on page 2. A
    // null item gives the default even if the data holds nulls.
    const auto found = std::find(_data.begin(), _data.end(), item);
    if (!item || found == _data.end()) return defaultReturn;
    const CellViewType shows = item->GetCellViewType();
    for (const Ref<VornScrollerCellView>& ref : _cellViewList) {
        const VornScrollerCellView* view = ref.Get();
        if (!view || (shows && !shows(*view))) continue;
        const int perCell = std::max(view->GetCellViewItemCount(), 1);
        return static_cast<int>((found - _data.begin()) / perCell);
    }
    return defaultReturn;
}

// Returns the template itself, not a live cell, whatever the index, as GetCellView builds from the
// first template alone.
VornScrollerCellView* VornScrollerBase::GetCellViewWithDataIndex(int) const {
    return _cellViewList.empty() ? nullptr : _cellViewList.front().Get();
}

void VornScrollerBase::ForceSelectFirstItem() {
    if (!_data.empty() && _data.front()) _data.front()->SelectScroller(true);
}

// Items outside the current data are ignored. _selected is not written here; it follows when the
// item's listener reports to OnSelectionUpdate.
void VornScrollerBase::ForceSelectItem(IVornScrollerData* item) {
    if (item && std::find(_data.begin(), _data.end(), item) != _data.end()) item->SelectScroller(true);
}

VornScrollerCellView* VornScrollerBase::GetSelectedCellView() {
    ListView* list = m_listView.Get();
    if (!_selected || !list) return nullptr;
    const int page = GetItemCellViewDataIndex(_selected, 0);
    // This moves the list: the jump brings the selected page into view at once, so that the lookup
    // after it can find a live cell.
    list->JumpToDataIndex(page, 0, 0, true, ListTween::Immediate());
    return dynamic_cast<VornScrollerCellView*>(list->GetCellViewAtDataIndex(page));
}

// ---- position -------------------------------------------------------------------------------------------

double VornScrollerBase::GetScrollPos() const {
    const ListView* list = m_listView.Get();
    const double position = list ? list->ScrollPosition() : 0;
    Log::Info("{}: scroll position {}", GetGameObject().Name(), position);
    return position;
}

void VornScrollerBase::SetScrollPos(double scroll) {
    ListView* list = m_listView.Get();
    if (!list || !std::isfinite(scroll)) return;
    const double size = list->ScrollSize();
    const double share = size > 0 ? std::clamp(scroll / size, 0.0, 1.0) : 0.0;
    // Aims one cell before the position: at 350 of 1000 with 10 cells, the share 0.35 gives 3 - 1
    // = 2. The list jumps there first, and the exact position is set last because the jump would
    // otherwise overwrite it.
    const int cell = size > 0 ? static_cast<int>(std::floor(share * list->NumberOfCells())) - 1 : 0;
    list->JumpToDataIndex(std::max(cell, 0), 0, 0, true, ListTween::Immediate());
    list->SetScrollPosition(scroll);
}

}  // namespace heave
