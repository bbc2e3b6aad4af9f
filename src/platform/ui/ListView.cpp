/*
 * Scrolls a long list while keeping alive only the cells in or near the viewport. Measure asks the
 * delegate for sizes and builds a table of cell starts; PlacesBetween searches it for the places
 * to fill, and UpdateCells keeps, requests, positions and parks cells to match. A place is a
 * cell's position in the row: in a looping list it runs past the data count and below zero, and
 * DataIndexOf folds it back. Drags, coasting, wheel steps and jumps all go through MoveTo, which
 * clamps, updates the cells and then raises the callback.
 */
#include "platform/ui/ListView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ListViewCell.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace heave {
namespace {

constexpr const char* CONTENT = "Content";
// A coasting list slower than this (units a second) stops.
constexpr double STOP_SPEED = 1.0;
// More live cells than this means cells of no size: the rest are left out rather than made by thousands.
constexpr int MAX_LIVE_CELLS = 512;

// Rounds towards minus infinity where C++ division rounds towards zero. Place -1 of 5 cells
// belongs to round -1: the quotient is 0, the remainder is not zero and the signs differ, so 1 is
// taken off.
long long FloorDiv(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

const char* ScrollDirectionName(ScrollDirection direction) {
    return direction == ScrollDirection::Horizontal ? "Horizontal" : "Vertical";
}

// ---- settings -------------------------------------------------------------------------------------------

void ListView::SetDirection(ScrollDirection direction) {
    if (direction == m_direction) return;
    m_direction = direction;
    // Live cells are kept and only laid out along the other axis; the scroll callback is not
    // raised.
    UpdateCells(false);
}

void ListView::SetSpacing(float spacing) {
    // The table of starts has the spacing built in, so cells move apart only once ReloadData has
    // measured again.
    m_spacing = std::isfinite(spacing) ? std::max(spacing, 0.0f) : 0.0f;
}

void ListView::SetLookAhead(float distance) {
    m_lookAhead = std::isfinite(distance) ? std::max(distance, 0.0f) : 0.0f;
}

void ListView::SetLoop(bool loop) {
    if (loop == m_loop) return;
    m_loop = loop;
    // Moving to the same position clamps it anew: a looping list at -30 goes to 0 when looping is
    // switched off.
    MoveTo(m_position);
}

void ListView::Configure(const nlohmann::json& data) {
    // Direction and loop are written straight to their fields here, so that configuring does not
    // update cells as their setters would.
    if (auto name = TemplateJson::ReadString(data, "direction", *this)) {
        if (*name == "Horizontal" || *name == "Vertical")
            m_direction = *name == "Horizontal" ? ScrollDirection::Horizontal : ScrollDirection::Vertical;
        else
            TemplateJson::WarnBadValue("direction", *this, "Horizontal or Vertical");
    }
    if (auto v = TemplateJson::ReadFloat(data, "spacing", *this)) SetSpacing(*v);
    if (auto v = TemplateJson::ReadFloat(data, "lookAhead", *this)) SetLookAhead(*v);
    TemplateJson::Read(data, "loop", m_loop, *this);
    TemplateJson::Read(data, "snapping", m_snapping, *this);
    if (auto v = TemplateJson::ReadFloat(data, "snapTweenTime", *this)) m_snapTweenTime = std::max(*v, 0.0f);
    TemplateJson::Read(data, "dragHorizontal", m_scrollArea.horizontal, *this);
    TemplateJson::Read(data, "dragVertical", m_scrollArea.vertical, *this);
    TemplateJson::Read(data, "inertia", m_scrollArea.inertia, *this);
    if (auto v = TemplateJson::ReadFloat(data, "decelerationRate", *this))
        m_scrollArea.decelerationRate = std::clamp(*v, 0.0f, 1.0f);
    if (auto v = TemplateJson::ReadFloat(data, "dragThreshold", *this))
        m_scrollArea.dragThreshold = std::max(*v, 0.0f);
}

void ListView::Awake() {
    GameObject& self = GetGameObject();
    GameObject* content = nullptr;
    // With several children of this name the last one is taken; with none, one is created.
    for (GameObject* child : self.Children())
        if (child->Name() == CONTENT) content = child;
    m_content = content ? content : GetScene().CreateObject(CONTENT, &self);
}

// ---- data and cells -------------------------------------------------------------------------------------

void ListView::Measure() {
    m_count = m_delegate ? std::max(m_delegate->GetNumberOfCells(*this), 0) : 0;
    m_sizes.resize(static_cast<std::size_t>(m_count));
    // One entry more than there are cells: the last is the total length with the spacing after the
    // final cell, which is also the period of a looping list. Sizes 100 and 50 with spacing 10
    // give 0, 110, 170.
    m_starts.resize(static_cast<std::size_t>(m_count) + 1);
    double at = 0;
    for (int i = 0; i < m_count; ++i) {
        float size = m_delegate->GetCellViewSize(*this, i);
        // Counting a bad size as 0 keeps the starts finite and in ascending order, which the
        // binary searches in PlaceAt rely on.
        if (!std::isfinite(size) || size < 0) size = 0;
        m_sizes[static_cast<std::size_t>(i)] = size;
        m_starts[static_cast<std::size_t>(i)] = at;
        at += static_cast<double>(size) + m_spacing;
    }
    m_starts[static_cast<std::size_t>(m_count)] = at;
}

void ListView::ReloadData(bool keepPosition) {
    Measure();
    // Needs the fresh table, because Clamped takes the end of the list from it.
    m_position = Clamped(keepPosition ? m_position : 0);
    // Noted here so that LateUpdate does not take this viewport for a change and move the list
    // again.
    m_lastViewport = ViewportSize();
    UpdateCells(true);
    Raise();
}

ListViewCell* ListView::TakeFrom(std::vector<Ref<ListViewCell>>& cells, const std::string& identifier) {
    // Searches from the back, so the cell added last is reused first and erasing it shifts few
    // entries. The condition tests before it decrements, which keeps the unsigned index valid and
    // handles an empty vector.
    for (std::size_t i = cells.size(); i-- > 0;) {
        ListViewCell* cell = cells[i].Get();
        if (!cell || cell->CellIdentifier() != identifier) continue;
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
        return cell;
    }
    return nullptr;
}

// Meant to be called by the data source while UpdateCells asks it for a cell. It looks among the
// cells leaving their places, then in the pool, and only then makes a new one; null leaves a gap
// in the list.
ListViewCell* ListView::GetCellView(const ListViewCell& cellTemplate) {
    const std::string& identifier = cellTemplate.CellIdentifier();
    if (ListViewCell* cell = TakeFrom(m_leaving, identifier)) return cell;  // still shown: nothing to switch
    if (ListViewCell* cell = TakeFrom(m_pool, identifier)) {
        Show(*cell);
        return cell;
    }
    if (cellTemplate.TemplateName().empty()) {
        if (!m_warnedTemplate)
            Log::Error("ListView on '{}': the cell '{}' was not made from a template and cannot be copied",
                       GetGameObject().Name(), cellTemplate.GetGameObject().Name());
        m_warnedTemplate = true;
        return nullptr;
    }
    GameObject* parent = m_content.Get() ? m_content.Get() : &GetGameObject();
    ListViewCell* made = ListViewCell::Instantiate(GetScene(), cellTemplate.TemplateName(), parent, true);
    if (!made) return nullptr;
    // A later search of the pool matches on this identifier, so the copy has to carry its
    // template's.
    made->SetCellIdentifier(identifier);
    made->m_showing = true;
    m_made.emplace_back(made);
    return made;
}

ListViewCell* ListView::ActiveCell(int i) const {
    return i >= 0 && i < ActiveCellCount() ? m_active[static_cast<std::size_t>(i)].Get() : nullptr;
}

ListViewCell* ListView::GetCellViewAtDataIndex(int dataIndex) const {
    // A looping list can show the same data at several places; live cells are in order of place,
    // so the lowest place wins.
    for (const Ref<ListViewCell>& ref : m_active)
        if (ListViewCell* cell = ref.Get(); cell && cell->m_dataIndex == dataIndex) return cell;
    return nullptr;
}

bool ListView::IsInViewport(const ListViewCell& cell) const {
    if (!cell.m_showing || m_count == 0) return false;
    const double start = PlaceStart(cell.m_cellIndex) - m_position;
    // Cells within the look-ahead distance are alive but do not count. A cell of 100 starting at
    // -100 ends exactly at the viewport's edge and is out; at -99 it is in.
    return start < ViewportSize() && start + PlaceSize(cell.m_cellIndex) > 0;
}

void ListView::Park(ListViewCell& cell) {
    cell.m_showing = false;
    // In a looping list -1 is also a real place, so m_showing, not the index, tells whether a cell
    // is in use.
    cell.m_dataIndex = cell.m_cellIndex = -1;
    // A cell with its own canvas is hidden by switching that off, leaving its object active;
    // others have their object deactivated. Show must undo the same choice.
    if (auto* canvas = cell.GetGameObject().GetComponent<Canvas>())
        canvas->SetEnabled(false);
    else
        cell.GetGameObject().SetActive(false);
    m_pool.emplace_back(&cell);
}

void ListView::Show(ListViewCell& cell) {
    cell.m_showing = true;
    if (auto* canvas = cell.GetGameObject().GetComponent<Canvas>())
        canvas->SetEnabled(true);
    else
        cell.GetGameObject().SetActive(true);
}

// One pass over the places that should be alive: the live cells still in range stay as they are, the
// others are handed to the data source (which takes them back through GetCellView before the pool), and
// whatever it did not take goes to the pool. `refill` hands every place to the data source again.
void ListView::UpdateCells(bool refill) {
    if (m_updating) return;  // a data source that moves the list while it fills it: placed when it is done
    m_updating = true;
    // A new number for each pass marks the cells already placed in it, without having to clear a
    // flag on the others.
    ++m_update;
    int first = 0, last = -1;
    if (m_count > 0)
        PlacesBetween(m_position - m_lookAhead, m_position + ViewportSize() + m_lookAhead, first, last);
    m_next.clear();
    m_leaving.clear();
    for (const Ref<ListViewCell>& ref : m_active) {
        ListViewCell* cell = ref.Get();
        if (!cell) continue;
        // Cells are visited in order of place, so m_next stays sorted and the loop below can merge
        // it with a single cursor.
        if (!refill && cell->m_cellIndex >= first && cell->m_cellIndex <= last) {
            cell->m_placedIn = m_update;
            m_next.push_back(ref);
        } else {
            m_leaving.push_back(ref);
        }
    }
    m_active.clear();
    std::size_t kept = 0;
    for (int place = first; place <= last; ++place) {
        // For places 3 to 6 with 4 and 5 kept, the data source is asked for 3 and 6 only.
        if (kept < m_next.size() && m_next[kept].Get() && m_next[kept]->m_cellIndex == place) {
            m_active.push_back(m_next[kept++]);
            continue;
        }
        ListViewCell* cell = m_delegate ? m_delegate->GetCellView(*this, DataIndexOf(place), place) : nullptr;
        if (!cell || cell->m_placedIn == m_update) continue;  // a gap, or a cell handed out twice
        // GetCellView hands out cells already shown; this covers one the data source got some
        // other way.
        if (!cell->m_showing) Show(*cell);
        cell->m_placedIn = m_update;
        cell->m_dataIndex = DataIndexOf(place);
        cell->m_cellIndex = place;
        m_active.emplace_back(cell);
    }
    // Kept cells are placed again too, as their offset depends on the position. Doing it after the
    // requests lets a position changed by the data source count.
    for (const Ref<ListViewCell>& ref : m_active)
        if (ListViewCell* cell = ref.Get()) Place(*cell);
    // The stamp spares a cell the data source returned directly, without taking it out of
    // m_leaving through GetCellView.
    for (const Ref<ListViewCell>& ref : m_leaving)
        if (ListViewCell* cell = ref.Get(); cell && cell->m_placedIn != m_update) Park(*cell);
    m_next.clear();
    m_leaving.clear();
    m_updating = false;
}

void ListView::Place(ListViewCell& cell) const {
    auto* rect = cell.GetGameObject().GetComponent<RectTransform>();
    if (!rect) rect = cell.GetGameObject().AddComponent<RectTransform>();
    const float size = PlaceSize(cell.m_cellIndex);
    // Subtracted as doubles and only then narrowed: far down a long list both values are large,
    // but their difference is small enough for a float.
    const auto offset = static_cast<float>(PlaceStart(cell.m_cellIndex) - m_position);
    if (m_direction == ScrollDirection::Horizontal) {
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 1});
        rect->SetPivot({0, 0.5f});
        rect->SetSizeDelta({size, 0});
        rect->SetAnchoredPosition({offset, 0});
    } else {
        // Cells hang from the top edge and stretch across the width. As y points up, the offset is
        // negated: a cell starting at 220 in a list scrolled to 200 sits at y -20.
        rect->SetAnchorMin({0, 1});
        rect->SetAnchorMax({1, 1});
        rect->SetPivot({0.5f, 1});
        rect->SetSizeDelta({0, size});
        rect->SetAnchoredPosition({0, -offset});
    }
}

// ---- places ---------------------------------------------------------------------------------------------

int ListView::DataIndexOf(int place) const {
    if (m_count <= 0) return -1;
    const int index = place % m_count;
    // The remainder keeps the sign of the place: -1 of 5 cells leaves -1, which becomes data index
    // 4.
    return index < 0 ? index + m_count : index;
}

double ListView::PlaceStart(int place) const {
    if (m_count <= 0) return 0;
    // With starts 0, 110 and a period of 170, place -1 is in round -1 at index 1, so it starts at
    // -170 + 110 = -60.
    const long long round = FloorDiv(place, m_count);
    return static_cast<double>(round) * m_starts.back() +
           m_starts[static_cast<std::size_t>(place - round * m_count)];
}

float ListView::PlaceSize(int place) const {
    return m_count > 0 ? m_sizes[static_cast<std::size_t>(DataIndexOf(place))] : 0.0f;
}

// The last place starting at or before `at` (`before`: strictly before it); -1 before the first in a list
// that does not loop. A looping list needs cells of some length.
long long ListView::PlaceAt(double at, bool before) const {
    long long round = 0;
    if (m_loop) {
        const double length = m_starts.back();
        // Folds the point into one period, searches there and adds the full rounds back at the
        // end.
        round = static_cast<long long>(std::floor(at / length));
        at -= static_cast<double>(round) * length;
    }
    const auto begin = m_starts.begin(), end = m_starts.begin() + m_count;
    // Each search finds the first start beyond the point, and the cell before it is the answer.
    // With starts 0 and 110 and a point at 110, upper_bound leads to place 1 and lower_bound to
    // place 0. The total at the table's end is left out of the range.
    const auto it = before ? std::lower_bound(begin, end, at) : std::upper_bound(begin, end, at);
    return round * m_count + static_cast<long long>(it - begin) - 1;
}

void ListView::PlacesBetween(double from, double to, int& first, int& last) const {
    first = 0;
    last = -1;
    if (m_count <= 0 || !(to > from)) return;
    if (m_loop && !(m_starts.back() > 0)) return;  // cells of no length: nothing to show
    // The first cell that reaches past `from` (the one it lies in, or the next when it lies in the
    // spacing after one), and the last that starts before `to`.
    long long a = PlaceAt(from, false);
    if (a < 0 && !m_loop) a = 0;
    // With cells of 100 and spacing 10, a span from 105 finds place 0, which ended at 100, so it
    // begins at place 1.
    if (PlaceStart(static_cast<int>(a)) + PlaceSize(static_cast<int>(a)) <= from) ++a;
    // Strictly before, so a cell that only touches the far edge is not made.
    long long b = PlaceAt(to, true);
    if (!m_loop) {
        a = std::max(a, 0LL);
        b = std::min(b, static_cast<long long>(m_count) - 1);
    }
    if (b < a) return;
    if (b - a + 1 > MAX_LIVE_CELLS) {
        if (!m_warnedCrowd)
            Log::Warning(
                "ListView on '{}': more than {} cells would be alive (cells of no size?); the rest "
                "are left out",
                GetGameObject().Name(), MAX_LIVE_CELLS);
        m_warnedCrowd = true;
        b = a + MAX_LIVE_CELLS - 1;
    }
    // Keeps the places well inside int, so that stepping one past the last cannot overflow.
    first = static_cast<int>(std::clamp<long long>(a, -(1LL << 30), 1LL << 30));
    last = static_cast<int>(std::clamp<long long>(b, -(1LL << 30), 1LL << 30));
}

// ---- position -------------------------------------------------------------------------------------------

double ListView::ScrollSize() const {
    if (m_count <= 0) return 0;
    // For a looping list this is the length of one round, not a limit on the position.
    if (m_loop) return m_starts.back();
    // The spacing after the last cell is not scrolled to. A table ending at 170 with spacing 10 is
    // 160 long, so a viewport of 100 leaves 60 to scroll; a list shorter than its viewport gives
    // 0.
    const double length = m_starts.back() - m_spacing;
    return std::max(0.0, length - ViewportSize());
}

float ListView::ViewportSize() const {
    Vector2 size;
    if (const auto* rect = GetComponent<RectTransform>()) {
        size = rect->Size();
    } else {
        const Rect screen = RectTransform::ScreenRectOf(GetGameObject());
        const Canvas* canvas = Canvas::Of(GetGameObject());
        const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
        // Without a RectTransform the size comes from the screen rectangle, turned from pixels
        // into canvas units.
        size = {screen.width / scale, screen.height / scale};
    }
    return Along(size);
}

float ListView::NormalizedScrollPosition() const {
    if (m_loop) {
        const double length = ScrollSize();
        if (!(length > 0)) return 0;
        // std::fmod keeps the sign of the position: -60 in a period of 170 leaves -60, which is
        // moved up to 110, a share of about 0.65.
        double within = std::fmod(m_position, length);
        if (within < 0) within += length;
        return static_cast<float>(within / length);
    }
    const double size = ScrollSize();
    return size > 0 ? static_cast<float>(m_position / size) : 0.0f;
}

double ListView::CellStart(int dataIndex) const {
    if (m_count <= 0) return 0;
    return m_starts[static_cast<std::size_t>(std::clamp(dataIndex, 0, m_count - 1))];
}

double ListView::Clamped(double position) const {
    if (!std::isfinite(position)) return 0;
    return m_loop ? position : std::clamp(position, 0.0, ScrollSize());
}

void ListView::SetScrollPosition(double position) {
    // Clamped would turn NaN or infinity into 0 and send the list to its start; here such a
    // position is ignored.
    if (std::isfinite(position)) MoveTo(position);
}

void ListView::MoveTo(double position) {
    m_position = Clamped(position);
    UpdateCells(false);
    // Raised after the cells are updated, and also when the position did not change.
    Raise();
}

void ListView::Raise() {
    if (!m_scrolled) return;
    const float share = NormalizedScrollPosition();
    const Vector2 value = m_direction == ScrollDirection::Horizontal ? Vector2{share, 0} : Vector2{0, share};
    m_scrolled(*this, value, static_cast<float>(m_position));
}

// ---- jumps ----------------------------------------------------------------------------------------------

void ListView::JumpToDataIndex(int dataIndex, float scrollerOffset, float cellOffset, bool useSpacing,
                               ListTween tween, std::function<void()> jumpComplete) {
    // An earlier jump ends where it is, and its completion callback runs before this jump computes
    // anything.
    StopJump();
    if (m_count <= 0) {
        if (jumpComplete) jumpComplete();
        return;
    }
    const auto index = static_cast<std::size_t>(std::clamp(dataIndex, 0, m_count - 1));
    double start = m_starts[index], size = m_sizes[index];
    if (useSpacing) {
        // Widens the cell by half the spacing on either side, so the offsets apply to the cell
        // together with its gaps.
        start -= m_spacing * 0.5;
        size += m_spacing;
    }
    // A cell at 500 of size 100 in a viewport of 300, with both offsets 0.5, gives 500 + 50 - 150
    // = 400: its middle meets the viewport's middle.
    double target = start + cellOffset * size - static_cast<double>(scrollerOffset) * ViewportSize();
    if (m_loop) {
        // The copy of the cell nearest to where the list is.
        const double length = m_starts.back();
        // With a length of 1000, a list at 2900 and a target of 100, 2.8 rounds to 3 and the
        // target becomes 3100: a move of 200 instead of 2800.
        if (length > 0) target += std::round((m_position - target) / length) * length;
    }
    target = Clamped(target);
    if (tween.immediate || !(tween.time > 0)) {
        MoveTo(target);
        if (jumpComplete) jumpComplete();
        return;
    }
    // The start, target and share are what the tween's functions read, so they are set before it
    // is created.
    m_jumpFrom = m_position;
    m_jumpTo = target;
    m_jumpShare = 0;
    m_jumpComplete = std::move(jumpComplete);
    // A share of the way, so that the position itself keeps the double's precision on a long list.
    m_jump = Tweens::Float(
                 this, [this] { return m_jumpShare; },
                 [this](float share) {
                     m_jumpShare = share;
                     MoveTo(m_jumpFrom + (m_jumpTo - m_jumpFrom) * share);
                 },
                 1.0f, tween.time)
                 .SetEase(tween.ease)
                 .OnComplete([this] {
                     MoveTo(m_jumpTo);
                     // Cleared before the callback runs: if that starts another jump, clearing
                     // afterwards would lose the new handle.
                     m_jump = {};
                     FinishJump();
                 });
}

void ListView::StopJump() {
    if (!m_jump.IsActive() && !m_jumpComplete) return;
    Tween jump = m_jump;
    m_jump = {};
    jump.Kill();
    FinishJump();
}

void ListView::FinishJump() {
    // Moved out and emptied before the call, so a callback that starts a new jump can store its
    // own without having it wiped. StopJump also takes an empty function to mean that nothing is
    // pending.
    std::function<void()> done = std::move(m_jumpComplete);
    m_jumpComplete = nullptr;
    if (done) done();
}

// ---- the player's scrolling -----------------------------------------------------------------------------

bool ListView::CanDrag() const {
    return m_direction == ScrollDirection::Horizontal ? m_scrollArea.horizontal : m_scrollArea.vertical;
}

bool ListView::Drag(double distance) {
    if (!CanDrag()) return false;
    StopJump();
    m_velocity = 0;
    // The distance is in canvas units, positive towards later cells. A distance of 0 still stops a
    // jump or coasting and returns true.
    if (std::isfinite(distance) && distance != 0) MoveTo(m_position + distance);
    return true;
}

bool ListView::DragByCells(int cells) {
    if (!CanDrag()) return false;
    if (m_count <= 0 || cells == 0) return Drag(0);
    const long long first = std::max(PlaceAt(m_position, false), m_loop ? LLONG_MIN : 0LL);
    const long long target = first + cells;
    // Past either end of a list that does not loop: to that end.
    if (!m_loop && target < 0) return Drag(-m_position);
    if (!m_loop && target >= m_count) return Drag(ScrollSize() - m_position);
    const auto place = static_cast<int>(std::clamp<long long>(target, -(1LL << 30), 1LL << 30));
    // Moves by the distance between two starts, so the offset within the cell is kept. With starts
    // 0, 110 and 220, a list at 130 steps one cell to 240, still 20 into its cell.
    return Drag(PlaceStart(place) - PlaceStart(static_cast<int>(first)));
}

float ListView::PixelsPerUnit() const {
    const Rect screen = RectTransform::ScreenRectOf(GetGameObject());
    const float units = ViewportSize();
    const float pixels = m_direction == ScrollDirection::Horizontal ? screen.width : screen.height;
    // Zero for a list without size; HandlePointer then skips the movement.
    return units > 0 ? pixels / units : 0.0f;
}

// A press reaches the list when nothing of the UI above it covers the point.
bool ListView::Reaches(Vector2 screenPoint) const {
    if (!RectTransform::ScreenRectOf(GetGameObject()).Contains(screenPoint)) return false;
    const UiSystem* ui = GetScene().TryGet<UiSystem>();
    const Component* target = ui ? ui->RaycastAt(screenPoint) : nullptr;
    if (!target) return true;
    // A hit on the list or anything inside it counts, so a drag may begin on a button in a cell; a
    // hit elsewhere means other UI covers the point.
    for (const GameObject* o = &target->GetGameObject(); o; o = o->Parent())
        if (o == &GetGameObject()) return true;
    return false;
}

void ListView::Update() {
    if (!UiSystem::IsShown(GetGameObject())) {
        m_pressing = m_dragging = false;
        m_velocity = 0;
        return;
    }
    // Unscaled time keeps the list moving while game time is slowed or paused.
    HandlePointer(Time::UnscaledDeltaTime());
    HandleWheel();
}

void ListView::HandlePointer(float deltaTime) {
    if (Input::GetMouseButtonDown(0)) {
        const Vector2 point = Input::MousePosition();
        m_pressing = Reaches(point);
        m_dragging = false;
        if (m_pressing) {
            m_pressStart = m_lastPointer = point;
            m_velocity = 0;  // a press catches a coasting list
        }
    }
    if (m_pressing && !Input::GetMouseButton(0)) {
        m_pressing = false;
        if (m_dragging) {
            m_dragging = false;
            if (!m_scrollArea.inertia) m_velocity = 0;
            // A release too slow to coast snaps at once; a faster one snaps when the coasting
            // below runs out.
            if (std::fabs(m_velocity) < STOP_SPEED) {
                m_velocity = 0;
                if (m_snapping) Snap();
            }
        }
    }
    if (m_pressing) {
        if (!CanDrag()) return;
        const Vector2 point = Input::MousePosition();
        // The threshold is in screen pixels and counts only movement along the list.
        if (!m_dragging && std::fabs(Along(point - m_pressStart)) >= m_scrollArea.dragThreshold) {
            m_dragging = true;  // from the press on: the cell under the pointer stays under it
            StopJump();
        }
        // Returning before m_lastPointer is updated leaves it at the press point, so the first
        // dragged step includes the distance spent reaching the threshold.
        if (!m_dragging) return;
        const float pixelsPerUnit = PixelsPerUnit();
        if (pixelsPerUnit > 0) {
            // A pointer moving right shows earlier cells; y points up, so moving up shows later ones.
            const double moved = Along(point - m_lastPointer) / pixelsPerUnit;
            const double before = m_position;
            if (moved != 0)
                MoveTo(m_position + (m_direction == ScrollDirection::Horizontal ? -moved : moved));
            if (deltaTime > 0) {
                // Taken from the distance really moved, so pulling against the end of the list
                // reads as no speed.
                const double speed = (m_position - before) / deltaTime;
                // Blends towards the current speed: a frame of 0.02 s goes 20% of the way, one of
                // 0.1 s or longer takes it whole. Holding the pointer still therefore wears the
                // speed down before the release.
                m_velocity += (speed - m_velocity) * std::min(1.0, static_cast<double>(deltaTime) * 10.0);
            }
        }
        m_lastPointer = point;
        return;
    }
    if (m_velocity == 0 || !(deltaTime > 0)) return;
    const double before = m_position;
    MoveTo(m_position + m_velocity * deltaTime);
    // An unchanged position means the end was reached, and the coasting stops. Otherwise the rate
    // is the share of speed left after one second, whatever the frame rate: at 0.25, half remains
    // after 0.5 s.
    m_velocity = m_position == before ? 0 : m_velocity * std::pow(m_scrollArea.decelerationRate, deltaTime);
    if (std::fabs(m_velocity) < STOP_SPEED) {
        m_velocity = 0;
        if (m_snapping) Snap();
    }
}

void ListView::HandleWheel() {
    const Vector2 wheel = Input::MouseScrollDelta();
    if ((wheel.x == 0 && wheel.y == 0) || !CanDrag() || m_count <= 0) return;
    if (!Reaches(Input::MousePosition())) return;
    // Away from the user goes back towards the start; a sideways wheel to the right goes on.
    const float notches = m_direction == ScrollDirection::Horizontal ? wheel.x - wheel.y : -wheel.y;
    // Less than half a notch rounds to 0 and moves nothing.
    const long cells = std::lround(notches);
    if (cells != 0) DragByCells(static_cast<int>(std::clamp(cells, -100000L, 100000L)));
}

void ListView::Snap() {
    if (m_count <= 0) return;
    // The cell the middle lies in; in the spacing after a cell, the nearer of it and the next.
    const double middle = m_position + ViewportSize() * 0.5;
    long long place = PlaceAt(middle, false);
    const int p = static_cast<int>(std::clamp<long long>(place, -(1LL << 30), 1LL << 30));
    // With cells of 100 and spacing 10, a middle at 103 is 3 past the first cell and stays with
    // it; at 107 it is 7 past, more than half the spacing, and goes to the next.
    if (PlaceStart(p) + PlaceSize(p) <= middle && middle - (PlaceStart(p) + PlaceSize(p)) > m_spacing * 0.5)
        ++place;
    if (!m_loop) place = std::clamp<long long>(place, 0, m_count - 1);
    // Offsets of 0.5 centre the cell, as far as the ends of the list allow. Passing a data index
    // loses the round, but in a looping list the jump picks the nearest copy again.
    JumpToDataIndex(DataIndexOf(static_cast<int>(place)), 0.5f, 0.5f, true,
                    ListTween::Eased(Ease::OutSine, m_snapTweenTime));
}

void ListView::LateUpdate() {
    // The viewport follows the screen's shape: keep the cells filling it.
    const float viewport = ViewportSize();
    if (std::fabs(viewport - m_lastViewport) <= 1e-3f) return;
    m_lastViewport = viewport;
    // The position stays, but is clamped to the new scroll range, and the range of live cells is
    // worked out again.
    MoveTo(m_position);
}

void ListView::OnDisable() {
    // A release during the time the list is disabled could go unseen, so the press is forgotten
    // now.
    m_pressing = m_dragging = false;
    m_velocity = 0;
}

}  // namespace heave
