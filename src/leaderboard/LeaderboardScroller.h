#pragma once
// The leaderboard: a strip of 20000 generated opponents, ranked, with the player's own cell ("YOU")
// floating over it at the player's rank. The opponents are generated when the scene is made (shuffled
// nicknames, money falling with rank); the player's rank is the squad's, and every change of it plays a
// short animation: the player's cell pops, its rank counts to the new rank, the strip scrolls there and
// the cell swaps places with the opponent at that rank.
//
// The set-up is a timed sequence of a few seconds (entries over a few frames, a jump to the rank stored
// from the last run, then one to the squad's rank); the canvas comes on when it ends. Rank changes during
// an animation wait for it to end, and the next animation goes from the rank shown to the latest one.
// While nothing animates the player's cell stays over its rank as the player drags the strip, held at
// the strip's edge while its rank is out of view.
//
// Object names beneath it and its tuning: see Configure.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/DataAssets.h"
#include "leaderboard/LeaderboardItem.h"
#include "leaderboard/LeaderboardOpponentData.h"
#include "leaderboard/VornScroller.h"
#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"
#include "platform/tween/Tween.h"

namespace heave {

class LeaderboardScroller : public VornScroller<LeaderboardScroller> {
public:
    /// The player's last animated rank (int; default the number of entries).
    static constexpr const char* PLAYER_LAST_RANK_PREF = "leaderboard_player_last_rank";
    static constexpr const char* PLAYER_NAME = "YOU";
    static constexpr int DEFAULT_ITEM_COUNT = 20000;
    /// The entries are made a frame's share at a time: a frame passes before every rank that is a
    /// multiple of this.
    static constexpr int GENERATION_STEP = 3500;

    /// The squad's rank changed (on every pass, either way).
    void PlayerRankUp(int nextRank);
    /// The player's cell: "YOU", the rank, and the money text of the highest money in the distance text.
    void SetYourData(int rank);
    /// Builds the list (the timed set-up); called once as the leaderboard starts. `onInitComplete` runs
    /// when the list view has its entries; `onJumpComplete` is not used.
    void InitLeaderboard(std::function<void()> onInitComplete, std::function<void()> onJumpComplete);
    IListViewDataSource* GetDerivedClass() override { return this; }

    /// The money of `rank`: the curve at (entries − rank) ÷ entries, clamped to [0, 1], times the top
    /// rank's money.
    int GetMoneyWithRank(int rank) const;
    /// The entries as the set-up makes them, at once and into new storage: a fresh order of nicknames,
    /// names in turn from it (the benchmark's measure of the set-up's cost).
    void BuildEntries();

    // ---- queries (tests, the state dump) ---------------------------------------------------------------
    const std::vector<LeaderboardOpponentData>& Entries() const { return m_entries; }
    const std::vector<std::string>& RandomNameList() const { return _randomNameList; }
    int ItemCount() const { return m_itemCount; }
    int MaxMoney() const { return m_maxMoney; }
    int PlayerLastRank() const { return _playerLastRank; }
    int PlayerNextRank() const { return _playerNextRank; }
    /// The set-up has ended and the canvas came on.
    bool IsInitialized() const { return m_initialized; }
    /// A rank animation runs, or is about to.
    bool IsAnimating() const { return m_animating || m_scheduled; }
    LeaderboardItem* PlayerCell() const { return m_playerCell.Get(); }
    LeaderboardItem* FakeCell() const { return m_fakeCell.Get(); }
    /// {"shown", "initialized", "rank" (the player's cell shows it), "playerRank", "animating", "first",
    /// "last" (data indices of the cells in view; null without any), "cells" [{"rank", "name"}] (the
    /// cells in view as they read, the player's where it covers one)}.
    nlohmann::json GetStateJson() const;

    /// Keys: "itemCount" (20000), "maxMoney" (the top rank's money unless the remote configuration says
    /// otherwise), "moneyCurve" (keys [[t, v], …]: the share of the top money at (entries − rank) ÷
    /// entries, straight between keys),
    /// "playerCell", "fakeCell" (names of the cells beneath; "PlayerCell", "FakeCell"), and the
    /// scroller's own.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    Routine SetUp(std::function<void()> onInitComplete);
    void AppendEntries(int firstRank, int lastRank);
    void OnSetUpJumpEnded();
    int ReadMaxMoney() const;
    int CurrentRank() const;
    int StoredRank() const;

    // The rank animation, in its steps.
    void ScheduleAnimation();
    void StartAnimation(int target);
    void AnimateRank();
    void StartSwap();
    void MoveHalfWay(LeaderboardItem& cell, const ListViewCell& towards);
    void Finish();

    // The live cell at a data index, else the n-th cell in view (0 the first); null when there is none.
    LeaderboardItem* CellOr(int dataIndex, int fallback) const;
    LeaderboardItem* CellInView(int n) const;
    void PlaceOver(LeaderboardItem& cell, const ListViewCell& over);
    void FollowRank();

    std::vector<LeaderboardOpponentData> m_entries;
    std::vector<std::string> _randomNameList;
    int m_itemCount = DEFAULT_ITEM_COUNT;
    int _playerLastRank = DEFAULT_ITEM_COUNT;
    int _playerNextRank = DEFAULT_ITEM_COUNT;
    AnimationCurve m_animationCurve;
    int m_maxMoney = 1000000000;

    Ref<LeaderboardItem> m_playerCell, m_fakeCell;
    std::string m_playerCellName = "PlayerCell", m_fakeCellName = "FakeCell";

    CoroutineHandle m_setUp;
    bool m_initialized = false;
    bool m_animating = false;
    bool m_scheduled = false;  // an animation starts after its short delay
    bool m_pending = false;    // the rank changed again during the running animation
    int m_target = 0;          // the rank the running animation goes to
    Tween m_delay, m_pop, m_swap, m_settle, m_finish;
};

}  // namespace heave
