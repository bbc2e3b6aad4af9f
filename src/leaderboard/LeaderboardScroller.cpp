#include "leaderboard/LeaderboardScroller.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/RemoteConfigUtility.h"
#include "economy/CurrencyManager.h"
#include "leaderboard/NameGenerator.h"
#include "platform/base/Log.h"
#include "platform/base/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "race/SquadController.h"
#include "workers/CharacterManager.h"

namespace heave {
namespace {

// The rank animation's beats, in seconds.
constexpr float RANK_UP_DELAY = 0.2f;
constexpr float POP_SCALE = 1.25f, POP_TIME = 0.2f, SETTLE_TIME = 0.3f;
constexpr float SWAP_EXTRA_TIME = 0.25f;  // the swap outlasts the scroll by this much
constexpr float FINISH_DELAY = 0.5f;      // after the scroll has ended

Vector2 CentreOf(const Component& cell) {
    return RectTransform::ScreenRectOf(cell.GetGameObject()).Center();
}

// [[time, value], …] with finite numbers; nothing otherwise.
std::optional<AnimationCurve> ReadCurve(const nlohmann::json& keys) {
    if (!keys.is_array() || keys.empty()) return std::nullopt;
    std::vector<Keyframe> read;
    for (const nlohmann::json& key : keys) {
        if (!key.is_array() || key.size() != 2 || !TemplateJson::IsFiniteNumber(key[0]) ||
            !TemplateJson::IsFiniteNumber(key[1]))
            return std::nullopt;
        read.push_back({key[0].get<float>(), key[1].get<float>()});
    }
    return AnimationCurve(std::move(read));
}

}  // namespace

// ---- set-up ---------------------------------------------------------------------------------------------

void LeaderboardScroller::Configure(const nlohmann::json& data) {
    VornScrollerBase::Configure(data);
    if (auto v = TemplateJson::ReadInt(data, "itemCount", *this)) {
        if (*v >= 1 && *v <= 1000000)
            m_itemCount = *v;
        else
            TemplateJson::WarnBadValue("itemCount", *this, "a number of entries from 1 to 1000000");
    }
    if (auto v = TemplateJson::ReadInt(data, "maxMoney", *this)) {
        if (*v >= 0)
            m_maxMoney = *v;
        else
            TemplateJson::WarnBadValue("maxMoney", *this, "an amount of 0 or more");
    }
    if (auto it = data.find("moneyCurve"); it != data.end()) {
        if (std::optional<AnimationCurve> curve = ReadCurve(*it))
            m_animationCurve = std::move(*curve);
        else
            TemplateJson::WarnBadValue("moneyCurve", *this, "keys [[time, value], …]");
    }
    TemplateJson::Read(data, "playerCell", m_playerCellName, *this);
    TemplateJson::Read(data, "fakeCell", m_fakeCellName, *this);
}

void LeaderboardScroller::Awake() {
    VornScrollerBase::Awake();
    GameObject& self = GetGameObject();
    const auto cell = [&self](const std::string& name) -> LeaderboardItem* {
        GameObject* object = self.FindSelfOrChild(name);
        LeaderboardItem* found = object ? object->GetComponent<LeaderboardItem>() : nullptr;
        if (!found) Log::Warning("LeaderboardScroller on '{}': no cell '{}'", self.Name(), name);
        return found;
    };
    m_playerCell = cell(m_playerCellName);
    m_fakeCell = cell(m_fakeCellName);
    if (LeaderboardItem* decoy = m_fakeCell.Get()) decoy->HideCell();
    m_maxMoney = ReadMaxMoney();
}

// The remote value is a float; one that is no whole amount an int can hold keeps the scene's.
int LeaderboardScroller::ReadMaxMoney() const {
    const float remote = RemoteConfigUtility::GetInstance().GetRemoteWithKey(
        RemoteKey::LEADERBOARD_MAX_MONEY, static_cast<float>(m_maxMoney), true);
    if (!std::isfinite(remote) || remote < 0 || remote >= 2147483648.0f) {
        Log::Error("LeaderboardScroller: LEADERBOARD_MAX_MONEY {} is no amount of money; {} stays", remote,
                   m_maxMoney);
        return m_maxMoney;
    }
    return static_cast<int>(remote);
}

void LeaderboardScroller::Start() {
    InitLeaderboard(nullptr, nullptr);
}

void LeaderboardScroller::InitLeaderboard(std::function<void()> onInitComplete, std::function<void()>) {
    _randomNameList = NameGenerator::GetRandomNameList();
    StopCoroutine(m_setUp);
    m_initialized = false;
    m_setUp = StartCoroutine(SetUp(std::move(onInitComplete)));
}

int LeaderboardScroller::GetMoneyWithRank(int rank) const {
    const float at = static_cast<float>(m_itemCount - rank) / static_cast<float>(m_itemCount);
    const double share = Mathf::Clamp01(m_animationCurve.Evaluate(at));
    return static_cast<int>(share * m_maxMoney);
}

void LeaderboardScroller::AppendEntries(int firstRank, int lastRank) {
    const std::size_t names = _randomNameList.size();
    for (int rank = firstRank; rank <= lastRank; ++rank) {
        const std::string& name =
            names ? _randomNameList[static_cast<std::size_t>(rank - 1) % names] : std::string();
        m_entries.emplace_back(rank, name, GetMoneyWithRank(rank));
    }
}

void LeaderboardScroller::BuildEntries() {
    _randomNameList = NameGenerator::GetRandomNameList();
    std::vector<LeaderboardOpponentData>().swap(m_entries);  // from nothing, as at the scene's creation
    m_entries.reserve(static_cast<std::size_t>(m_itemCount));
    AppendEntries(1, m_itemCount);
}

// A stored rank past the last entry is the last; one below the first (a broken save) is the first.
int LeaderboardScroller::StoredRank() const {
    const int stored = PlayerPrefs::GetInt(PLAYER_LAST_RANK_PREF, m_itemCount);
    if (stored < 1) {
        Log::Warning("LeaderboardScroller: the stored rank {} is no rank; the leaderboard starts at rank 1",
                     stored);
        return 1;
    }
    return std::min(stored, m_itemCount);
}

int LeaderboardScroller::CurrentRank() const {
    const auto* characters = GetScene().TryGet<CharacterManager>();
    const SquadController* squad = characters ? characters->CurrentCharacterAs<SquadController>() : nullptr;
    return squad ? squad->CurrentOrder() : _playerNextRank;
}

// One long, straight sequence: it reads best as the steps it takes.
Routine LeaderboardScroller::SetUp(std::function<void()> onInitComplete) {
    // 1. The entries, a frame's share at a time.
    m_entries.clear();
    m_entries.reserve(static_cast<std::size_t>(m_itemCount));
    for (int rank = 1; rank <= m_itemCount;) {
        if (rank % GENERATION_STEP == 0) co_await NextFrame();
        const int last = std::min(m_itemCount, (rank / GENERATION_STEP + 1) * GENERATION_STEP - 1);
        AppendEntries(rank, last);
        rank = last + 1;
    }
    // 2. Where the player was last time.
    _playerLastRank = _playerNextRank = StoredRank();
    co_await NextFrame();
    // 3. The list.
    std::vector<IVornScrollerData*> items;
    items.reserve(m_entries.size());
    for (LeaderboardOpponentData& entry : m_entries) items.push_back(&entry);
    Init(std::move(items), CellTemplates());
    if (onInitComplete) onInitComplete();
    co_await WaitForSeconds(1);
    // 4. There at once.
    FixedJumpWithReload(_playerLastRank - 1, nullptr, ListTween::Immediate());
    co_await WaitForSeconds(1);
    // 5. The player's cell over its old rank (or the edge it lies beyond), then on to the squad's rank.
    if (LeaderboardItem* player = m_playerCell.Get()) {
        const ListView* list = GetListView();
        LeaderboardItem* over = CellOr(_playerNextRank - 1, -1);
        if (!over || !list || !list->IsInViewport(*over))
            over = _playerNextRank < m_itemCount / 2 ? CellInView(0) : CellInView(-1);
        if (over) PlaceOver(*player, *over);
    }
    _playerLastRank = CurrentRank();
    PlayerPrefs::SetInt(PLAYER_LAST_RANK_PREF, _playerLastRank);
    co_await WaitForSeconds(m_scrollerData.tweenTime);
    const int rank = CurrentRank();
    SetYourData(rank);
    JumpDataIndex(rank - 1, [this] { OnSetUpJumpEnded(); });
}

void LeaderboardScroller::OnSetUpJumpEnded() {
    if (heave::Canvas* canvas = GetCanvas()) canvas->SetEnabled(true);
    m_initialized = true;
    PlayerRankUp(CurrentRank());
}

void LeaderboardScroller::SetYourData(int rank) {
    const auto* wallet = GetScene().TryGet<CurrencyManager>();
    if (LeaderboardItem* player = m_playerCell.Get())
        player->SetPlayerCell(PLAYER_NAME, rank, wallet ? wallet->GetHighestMoney() : 0);
}

// ---- rank changes ---------------------------------------------------------------------------------------

void LeaderboardScroller::PlayerRankUp(int nextRank) {
    if (_playerLastRank <= 1) return;  // at the top the cell stays put
    _playerNextRank = nextRank;
    PlayerPrefs::SetInt(PLAYER_LAST_RANK_PREF, _playerNextRank);
    // Before the set-up has ended there is no list to animate: the set-up ends with a change of its own.
    if (!m_initialized) return;
    if (m_animating || m_scheduled) {
        m_pending = m_animating;
        return;
    }
    ScheduleAnimation();
}

void LeaderboardScroller::ScheduleAnimation() {
    m_scheduled = true;
    m_delay = Tweens::DelayedCall(RANK_UP_DELAY, [this] {
                  m_scheduled = false;
                  StartAnimation(_playerNextRank);
              }).SetTarget(this);
}

void LeaderboardScroller::StartAnimation(int target) {
    LeaderboardItem* player = m_playerCell.Get();
    m_animating = true;
    m_target = target;
    m_scrollerData.jumpImmediate = true;
    if (!player) {
        AnimateRank();
        return;
    }
    m_pop = Tweens::Scale(player->GetTransform(), POP_SCALE, POP_TIME).OnComplete([this] { AnimateRank(); });
}

void LeaderboardScroller::AnimateRank() {
    if (LeaderboardItem* player = m_playerCell.Get())
        player->StartMove(_playerLastRank, m_target, m_scrollerData.tweenTime);
    // (A phone asks for 60 frames a second here; the desktop runs at its fixed 60 already.)
    const int index = std::min(m_itemCount, m_target) - 1;
    if (index >= m_itemCount - 1) {
        Finish();
        return;
    }
    m_scrollerData.jumpImmediate = false;
    StartSwap();
    FixedJumpWithReload(index, [this] {
        m_finish = Tweens::DelayedCall(FINISH_DELAY, [this] { Finish(); }).SetTarget(this);
    });
}

// The cell at the new rank (top) and the one after it (bottom): the top's rank goes one down, the bottom
// takes over the top's texts, and while both are hidden the player's cell moves onto the top and the
// decoy, looking like the bottom, from the top onto the bottom.
void LeaderboardScroller::StartSwap() {
    LeaderboardItem* top = CellOr(m_target - 1, -1);
    LeaderboardItem* bottom = CellOr(m_target, -1);
    if (top) top->SetRank(top->ShownRank() + 1);
    if (top && bottom) bottom->CopyItem(*top);
    top = top ? top : CellInView(0);
    bottom = bottom ? bottom : CellInView(1);
    if (top) top->HideCell();
    if (bottom) bottom->HideCell();
    LeaderboardItem* decoy = m_fakeCell.Get();
    if (decoy && bottom) decoy->CopyItem(*bottom);
    if (decoy && top) {
        decoy->ShowCell();
        PlaceOver(*decoy, *top);
    }
    const float duration = m_scrollerData.tweenTime + SWAP_EXTRA_TIME;
    m_swap = Tweens::Number(0.0f, 1.0f, duration,
                            [this](float) {
                                // The cells are looked up anew: the strip scrolls under them meanwhile.
                                LeaderboardItem* onTop = CellOr(m_target - 1, 0);
                                LeaderboardItem* below = CellOr(m_target, 1);
                                if (LeaderboardItem* player = m_playerCell.Get(); player && onTop)
                                    MoveHalfWay(*player, *onTop);
                                if (LeaderboardItem* decoy = m_fakeCell.Get(); decoy && below)
                                    MoveHalfWay(*decoy, *below);
                            })
                 .SetTarget(this)
                 .OnComplete([this] {
                     if (LeaderboardItem* player = m_playerCell.Get())
                         m_settle = Tweens::Scale(player->GetTransform(), 1.0f, SETTLE_TIME);
                 });
}

void LeaderboardScroller::Finish() {
    if (m_swap.IsActive()) m_swap.Complete();  // a scroll cut short: the swap settles now
    if (LeaderboardItem* top = CellOr(m_target - 1, 0)) top->ShowCell();
    if (LeaderboardItem* bottom = CellOr(m_target, 1)) bottom->ShowCell();
    if (LeaderboardItem* decoy = m_fakeCell.Get()) decoy->HideCell();
    _playerLastRank = m_target;
    m_animating = false;
    const bool again = m_pending && _playerNextRank != _playerLastRank;
    m_pending = false;
    if (again && _playerLastRank > 1) ScheduleAnimation();
}

// ---- cells ----------------------------------------------------------------------------------------------

LeaderboardItem* LeaderboardScroller::CellOr(int dataIndex, int fallback) const {
    const ListView* list = GetListView();
    if (!list) return nullptr;
    if (auto* cell = dynamic_cast<LeaderboardItem*>(list->GetCellViewAtDataIndex(dataIndex))) return cell;
    return fallback >= 0 ? CellInView(fallback) : nullptr;
}

// The n-th cell in view, counted from the first (n ≥ 0) or from the last (n < 0: -1 the last).
LeaderboardItem* LeaderboardScroller::CellInView(int n) const {
    const ListView* list = GetListView();
    if (!list) return nullptr;
    const int count = list->ActiveCellCount();
    int seen = 0;
    for (int k = 0; k < count; ++k) {
        const int i = n >= 0 ? k : count - 1 - k;
        ListViewCell* cell = list->ActiveCell(i);
        if (!cell || !list->IsInViewport(*cell)) continue;
        if (seen++ == (n >= 0 ? n : -n - 1)) return dynamic_cast<LeaderboardItem*>(cell);
    }
    return nullptr;
}

void LeaderboardScroller::PlaceOver(LeaderboardItem& cell, const ListViewCell& over) {
    if (auto* rect = cell.GetGameObject().GetComponent<RectTransform>())
        rect->SetScreenPosition(CentreOf(over));
}

void LeaderboardScroller::MoveHalfWay(LeaderboardItem& cell, const ListViewCell& towards) {
    auto* rect = cell.GetGameObject().GetComponent<RectTransform>();
    if (!rect) return;
    const Vector2 from = CentreOf(cell);
    const Vector2 to = CentreOf(towards);
    rect->SetScreenPosition(from + (to - from) * 0.5f);
}

// The player's cell over the place of the rank it shows, held inside the strip when that place is out
// of view.
void LeaderboardScroller::FollowRank() {
    LeaderboardItem* player = m_playerCell.Get();
    const ListView* list = GetListView();
    if (!player || !list || list->NumberOfCells() <= 0) return;
    auto* rect = player->GetGameObject().GetComponent<RectTransform>();
    // This runs every frame: the list's and the cell's parents are placed once for the three readings
    // below. Only the cell moves, at the end, and nothing reads its placement before.
    const RectTransform::FrameMemo memo;
    const float units = list->ViewportSize();
    if (!rect || !(units > 0)) return;
    const Rect viewport = RectTransform::ScreenRectOf(list->GetGameObject());
    const bool horizontal = list->Direction() == ScrollDirection::Horizontal;
    const float pixels = horizontal ? viewport.width : viewport.height;
    const float perUnit = pixels / units;
    const int index = std::clamp(_playerLastRank, 1, list->NumberOfCells()) - 1;
    const float size = CellSize();
    const double start = list->CellStart(index) - list->ScrollPosition();
    const float half = std::min(size * perUnit * 0.5f, pixels * 0.5f);
    const float along = std::clamp(static_cast<float>((start + size * 0.5) * perUnit), half, pixels - half);
    const Vector2 centre = horizontal ? Vector2{viewport.x + along, viewport.Center().y}
                                      : Vector2{viewport.Center().x, viewport.y + viewport.height - along};
    rect->SetScreenPosition(centre);
}

void LeaderboardScroller::LateUpdate() {
    if (m_initialized && !m_animating) FollowRank();
}

// ---- state ----------------------------------------------------------------------------------------------

nlohmann::json LeaderboardScroller::GetStateJson() const {
    const heave::Canvas* canvas = GetCanvas();
    const LeaderboardItem* player = m_playerCell.Get();
    nlohmann::json cells = nlohmann::json::array();
    nlohmann::json first = nullptr, last = nullptr;
    // What the player sees: where the player's cell covers a cell, the player's cell.
    const bool playerShown = player && player->IsCellShown() && canvas && canvas->Enabled();
    const Vector2 playerCentre = player ? CentreOf(*player) : Vector2{};
    if (const ListView* list = GetListView()) {
        for (int i = 0; i < list->ActiveCellCount(); ++i) {
            const auto* cell = dynamic_cast<const LeaderboardItem*>(list->ActiveCell(i));
            if (!cell || !list->IsInViewport(*cell)) continue;
            if (first.is_null()) first = cell->DataIndex();
            last = cell->DataIndex();
            const bool covered =
                playerShown && RectTransform::ScreenRectOf(cell->GetGameObject()).Contains(playerCentre);
            const LeaderboardItem& seen = covered ? *player : *cell;
            cells.push_back({{"rank", seen.ShownRank()}, {"name", seen.NameText()}});
        }
    }
    return {{"shown", canvas && canvas->Enabled()},
            {"initialized", m_initialized},
            {"rank", player ? nlohmann::json(player->ShownRank()) : nlohmann::json(nullptr)},
            {"playerRank", _playerNextRank},
            {"animating", IsAnimating()},
            {"first", first},
            {"last", last},
            {"cells", std::move(cells)}};
}

}  // namespace heave
