#pragma once
// The game's base for long scrolling lists on a canvas of their own: a paged scroller over a recyclable
// list view (platform/ui/ListView.h). It keeps the data items behind the cells, puts several items in a
// cell ("pages"), keeps one selected item, says when the page in view changes, and jumps without running
// past the end of the list. A scroller of type T is also the scene's one T (VornScroller<T>::Instance()).
//
// The items belong to whoever hands them to Init and must outlive their use by the scroller. The cell
// templates are scene templates named in the scroller data; the scroller makes one inactive copy of each
// (CellTemplates()), which the list view copies for its cells.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "leaderboard/IVornScrollerData.h"
#include "leaderboard/ScrollerData.h"
#include "leaderboard/VornScrollerCellView.h"
#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Singleton.h"
#include "platform/ui/ListView.h"

namespace heave {

class Canvas;
class CanvasGroup;

class VornScrollerBase : public Component, public IListViewDataSource {
public:
    /// Raised with the page's cell view when the active page changes.
    Event<VornScrollerCellView*> OnCellViewChange;
    /// Raised at the end of Init.
    Event<> OnInitialized;

    /// The data source handed to the list view: the derived scroller itself.
    virtual IListViewDataSource* GetDerivedClass() = 0;

    // ---- the list view's data source ----------------------------------------------------------------
    int GetNumberOfCells(ListView& listView) override;
    float GetCellViewSize(ListView& listView, int dataIndex) override;
    ListViewCell* GetCellView(ListView& listView, int dataIndex, int cellIndex) override;

    /// Canvas on, alpha 1.
    virtual void Show();
    /// Alpha 0, canvas off.
    virtual void Hide();

    /// Applies the scroller data, keeps `data` and a copy of `cellViewList`, clears the selection, makes
    /// page 0 active, refreshes the list and raises OnInitialized.
    void Init(std::vector<IVornScrollerData*> data, const std::vector<VornScrollerCellView*>& cellViewList);
    /// The items' listeners and selection again, the list view reloaded with this scroller, and the
    /// selected item's page (or the first) brought into view.
    void Refresh();

    /// To `index` with the given tween (the scroller data's without one), calling `jumpComplete` when it
    /// ends; within the last half-screen of the list the list view is reloaded where it is instead, and
    /// `jumpComplete` called at once.
    void FixedJumpWithReload(int index, std::function<void()> jumpComplete,
                             std::optional<ListTween> tweenType = std::nullopt);
    /// To `index`, or to the last index that does not run past the end; `jumpComplete` once it is there.
    void JumpDataIndex(int index, std::function<void()> jumpComplete);

    /// ceil(items ÷ items per cell of the first template).
    int GetPageCount() const;
    /// The page of `item`: its position ÷ the items per cell of the first template that shows it;
    /// `defaultReturn` when it is not in the list or no template shows it.
    int GetItemCellViewDataIndex(const IVornScrollerData* item, int defaultReturn) const;
    /// Always the first template.
    VornScrollerCellView* GetCellViewWithDataIndex(int dataIndex) const;

    void ForceSelectFirstItem();
    /// Selects `item` when it is in the list.
    void ForceSelectItem(IVornScrollerData* item);
    template <class TR>
    TR* GetSelectionAs() const {
        return dynamic_cast<TR*>(_selected);
    }
    /// Jumps at once to the selected item's page and returns the cell view shown there (null without a
    /// selection).
    VornScrollerCellView* GetSelectedCellView();

    /// The list view's position (logged).
    double GetScrollPos() const;
    /// Jumps at once to the cell at that share of the list, then sets the position to `scroll`.
    void SetScrollPos(double scroll);

    /// The templates of the scroller data, made (inactive, under this object) when first asked for;
    /// templates that cannot be made are left out with an error line each.
    const std::vector<VornScrollerCellView*>& CellTemplates();

    const std::vector<IVornScrollerData*>& ScrollerCells() const { return _data; }
    ScrollerData& GetScrollerData() { return m_scrollerData; }
    const ScrollerData& GetScrollerData() const { return m_scrollerData; }
    ListView* GetListView() const { return m_listView.Get(); }
    heave::Canvas* GetCanvas() const { return _canvas.Get(); }
    int ActiveCellViewDataIndex() const { return _activeCellViewDataIndex; }

    /// Keys: "scrollerData" (see ScrollerData::Configure), "listView" (the name of the object with the
    /// list view, this one or beneath it; default: the first list view beneath).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

    void SetDataWithSO();
    void InitData();
    void OnSelectionUpdate(IVornScrollerData* item);
    void ResetScrollView();
    void InitializeScrollView();
    void OpenCurrentSelectedItemCellView();
    void OnCellViewChanged(int page);
    void ScrollerScrolled(ListView& listView, Vector2 value, float position);
    /// Items per cell of the first template (1 without one).
    int ItemsPerCell() const;
    /// A cell's length along the list: the first template's.
    float CellSize() const { return m_cellSizes.empty() ? 0.0f : m_cellSizes.front(); }
    /// The index beyond which a jump would run past the end: items less half the live cells.
    int JumpLimit() const;

    ScrollerData m_scrollerData;

private:
    Ref<ListView> m_listView;
    std::string m_listViewName;
    ScrollArea* _scrollRect = nullptr;
    std::vector<IVornScrollerData*> _data;
    std::vector<Ref<VornScrollerCellView>> _cellViewList;
    std::vector<VornScrollerCellView*> m_prototypes;
    bool m_prototypesMade = false;
    std::vector<float> m_cellSizes;
    std::vector<IVornScrollerData*> m_cellItems;  // the items of the cell being filled
    int _activeCellViewDataIndex = 0;
    IVornScrollerData* _selected = nullptr;
    Ref<heave::Canvas> _canvas;
    Ref<CanvasGroup> _canvasGroup;
    bool m_warnedNoTemplate = false;
};

/// A paged scroller that is also the scene's one T.
template <class T>
class VornScroller : public VornScrollerBase {
public:
    static T* Instance() { return SceneSingleton<T>::Instance(); }
    static T* TryInstance() { return SceneSingleton<T>::TryInstance(); }
};

}  // namespace heave
