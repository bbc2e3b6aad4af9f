#pragma once
// A recyclable list view: a scroll rectangle over a data source that says how many cells there are, how
// long each one is along the scroll direction and which cell view shows each index. Only the cells in
// the viewport and a little beyond it (`lookAhead`) are alive: a cell scrolled out goes back to a pool
// and comes out again, filled anew by the data source, for a cell scrolled in. A list of any length
// costs a screenful of cells.
//
// The list view's own RectTransform is the viewport; its cells live under a child object "Content",
// which fills it (made at creation when the template has none). Cells stretch across the list and are
// placed along it: left to right in a horizontal list, top to bottom in a vertical one. Put a RectMask on
// the viewport to cut cells at its edges.
//
// The position is the distance from the first cell's start to the viewport's start, in the viewport's
// units; it stays within [0, ScrollSize()] unless the list loops, where it runs on for ever and the
// cells repeat. The player moves it by dragging inside the viewport (with inertia after the release),
// or by the mouse wheel, a cell a notch, where the scroll area allows it; the game moves it by jumps to a
// data index, at once or tweened. A drag or a wheel ends a running jump, which still reports its end.
//
// A cell whose root object has a Canvas is pooled by switching that canvas off, so scrolling changes no
// object's activation and, once the pool holds a screenful, creates and allocates nothing; other cells
// are pooled inactive.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace heave {

class GameObject;
class ListView;
class ListViewCell;

enum class ScrollDirection { Vertical, Horizontal };

const char* ScrollDirectionName(ScrollDirection direction);

/// What a list view asks of whoever fills it.
class IListViewDataSource {
public:
    virtual int GetNumberOfCells(ListView& listView) = 0;
    /// The cell's length along the scroll direction, in the viewport's units.
    virtual float GetCellViewSize(ListView& listView, int dataIndex) = 0;
    /// The view that shows `dataIndex` at place `cellIndex` (the same but in a looping list), normally a
    /// pooled one from listView.GetCellView(template), filled for that index. Null leaves a gap.
    virtual ListViewCell* GetCellView(ListView& listView, int dataIndex, int cellIndex) = 0;

protected:
    ~IListViewDataSource() = default;
};

/// How a jump moves: at once, or over `time` seconds of game time along `ease`.
struct ListTween {
    bool immediate = true;
    Ease ease = Ease::OutSine;
    float time = 0;

    static ListTween Immediate() { return {}; }
    static ListTween Eased(Ease ease, float time) { return {false, ease, time}; }
};

/// What the player may do with the list: drag it along x or y (only the list's own direction counts),
/// let it coast on after a drag, and the distance a press must move before it drags rather than taps.
struct ScrollArea {
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    /// The share of its speed a coasting list keeps after one second.
    float decelerationRate = 0.135f;
    /// Screen pixels.
    float dragThreshold = 10;
};

class ListView : public Component {
public:
    /// Raised after every change of the position (drags, the wheel, jumps, reloads): the normalized
    /// position on the list's axis (x of a horizontal list, y of a vertical one) and the position.
    using ScrolledCallback = std::function<void(ListView&, Vector2 value, float position)>;

    // ---- settings ------------------------------------------------------------------------------------
    ScrollDirection Direction() const { return m_direction; }
    void SetDirection(ScrollDirection direction);
    /// Between two cells, in the viewport's units.
    float Spacing() const { return m_spacing; }
    void SetSpacing(float spacing);
    /// How far beyond the viewport cells stay alive, in the viewport's units.
    float LookAhead() const { return m_lookAhead; }
    void SetLookAhead(float distance);
    /// The first cell follows the last one again, both ways.
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop);
    /// After the player lets go and the list stops, it settles with the nearest cell at the middle.
    bool Snapping() const { return m_snapping; }
    void SetSnapping(bool snapping) { m_snapping = snapping; }
    ScrollArea& GetScrollArea() { return m_scrollArea; }
    const ScrollArea& GetScrollArea() const { return m_scrollArea; }

    // ---- data ----------------------------------------------------------------------------------------
    /// Null detaches the list from its data: the next reload shows nothing.
    void SetDelegate(IListViewDataSource* source) { m_delegate = source; }
    IListViewDataSource* Delegate() const { return m_delegate; }
    void SetScrolled(ScrolledCallback callback) { m_scrolled = std::move(callback); }
    /// Asks the data source again for the number of cells and their sizes and fills every live cell
    /// anew; at the start of the list, or where it was (clamped to the new length) with `keepPosition`.
    void ReloadData(bool keepPosition = false);
    int NumberOfCells() const { return m_count; }

    // ---- cells ---------------------------------------------------------------------------------------
    /// A cell like `cellTemplate` for the data source to fill: a pooled one of the same identifier, else
    /// a new one made from its template. Null (with one error line) when the template is no template.
    ListViewCell* GetCellView(const ListViewCell& cellTemplate);
    /// The live cells, in the order of the list.
    int ActiveCellCount() const { return static_cast<int>(m_active.size()); }
    ListViewCell* ActiveCell(int i) const;
    /// The live cell that shows `dataIndex`, or null when it is not alive.
    ListViewCell* GetCellViewAtDataIndex(int dataIndex) const;
    /// Whether any part of `cell` lies inside the viewport (a live cell may be only in the look-ahead).
    bool IsInViewport(const ListViewCell& cell) const;
    /// Cell objects this list has made: live and pooled.
    std::size_t CellObjectCount() const { return m_made.size(); }

    // ---- position ------------------------------------------------------------------------------------
    double ScrollPosition() const { return m_position; }
    void SetScrollPosition(double position);
    /// 0 at the start, 1 at the end (0 when the cells fit the viewport); a looping list reads its place
    /// in the current round.
    float NormalizedScrollPosition() const;
    /// The farthest position: the cells' length less the viewport's (0 when they fit).
    double ScrollSize() const;
    /// The viewport's length along the list.
    float ViewportSize() const;
    /// Where the cell of `dataIndex` starts (its first place, in a looping list).
    double CellStart(int dataIndex) const;

    /// Moves so that the point `cellOffset` (0 its start, 1 its end; with `useSpacing` the cell counts
    /// half the spacing on each side) of the cell of `dataIndex` (clamped to the list) lands at
    /// `scrollerOffset` of the viewport, within the list's ends, and calls `jumpComplete` once it is
    /// there. A new jump ends the running one, whose completion is called then.
    void JumpToDataIndex(int dataIndex, float scrollerOffset, float cellOffset, bool useSpacing,
                         ListTween tween, std::function<void()> jumpComplete = nullptr);
    bool IsJumping() const { return m_jump.IsActive(); }
    /// Ends a running jump where it is (its completion is called).
    void StopJump();

    // ---- the player's scrolling ------------------------------------------------------------------------
    /// Moves the list as a drag along it would (`distance` towards its end in the viewport's units),
    /// without inertia. False when the scroll area does not let the player drag this list.
    bool Drag(double distance);
    /// The same by whole cells from the cell at the viewport's start (negative: back).
    bool DragByCells(int cells);
    bool IsDragging() const { return m_dragging; }
    bool CanDrag() const;

    /// Keys: "direction" ("Horizontal", "Vertical"), "spacing" (0), "lookAhead" (100), "loop" (false),
    /// "snapping" (false), "snapTweenTime" (0.2), "dragHorizontal", "dragVertical" (true), "inertia"
    /// (true), "decelerationRate" (0.135), "dragThreshold" (10).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Measure();
    void UpdateCells(bool refill);
    void Place(ListViewCell& cell) const;
    void Park(ListViewCell& cell);
    void Show(ListViewCell& cell);
    ListViewCell* TakeFrom(std::vector<Ref<ListViewCell>>& cells, const std::string& identifier);
    // The first and last places whose cells reach into [from, to).
    void PlacesBetween(double from, double to, int& first, int& last) const;
    long long PlaceAt(double at, bool before) const;
    double PlaceStart(int place) const;
    float PlaceSize(int place) const;
    int DataIndexOf(int place) const;
    double Clamped(double position) const;
    void MoveTo(double position);
    void Raise();
    // Pointer and wheel: drags, coasting, snapping.
    void HandlePointer(float deltaTime);
    void HandleWheel();
    bool Reaches(Vector2 screenPoint) const;
    float PixelsPerUnit() const;
    float Along(Vector2 v) const { return m_direction == ScrollDirection::Horizontal ? v.x : v.y; }
    void Snap();
    void FinishJump();

    ScrollDirection m_direction = ScrollDirection::Vertical;
    float m_spacing = 0;
    float m_lookAhead = 100;
    bool m_loop = false;
    bool m_snapping = false;
    float m_snapTweenTime = 0.2f;
    ScrollArea m_scrollArea;

    IListViewDataSource* m_delegate = nullptr;
    ScrolledCallback m_scrolled;
    Ref<GameObject> m_content;

    int m_count = 0;
    std::vector<double> m_starts;  // m_count + 1: where each cell starts; the last is one round's length
    std::vector<float> m_sizes;
    double m_position = 0;
    float m_lastViewport = -1;

    std::vector<Ref<ListViewCell>> m_active;   // live, in place order
    std::vector<Ref<ListViewCell>> m_next;     // the live cells being gathered by an update
    std::vector<Ref<ListViewCell>> m_leaving;  // scrolled out during an update, first in line for reuse
    std::vector<Ref<ListViewCell>> m_pool;
    std::vector<Ref<ListViewCell>> m_made;
    bool m_updating = false;
    std::uint64_t m_update = 0;
    bool m_warnedTemplate = false;
    mutable bool m_warnedCrowd = false;

    Tween m_jump;
    double m_jumpFrom = 0, m_jumpTo = 0;
    float m_jumpShare = 0;
    std::function<void()> m_jumpComplete;

    bool m_pressing = false, m_dragging = false;
    Vector2 m_pressStart, m_lastPointer;
    double m_velocity = 0;  // units a second, while dragged or coasting
};

}  // namespace heave
