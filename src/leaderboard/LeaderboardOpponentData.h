#pragma once
// One generated opponent of the leaderboard. Opponents are never selected: the selection operations do
// nothing.

#include <functional>
#include <string>

#include "leaderboard/IVornScrollerData.h"

namespace heave {

class LeaderboardOpponentData : public IVornScrollerData {
public:
    LeaderboardOpponentData() = default;
    LeaderboardOpponentData(int rank, std::string name, int money)
        : Rank(rank), Name(std::move(name)), Money(money) {}

    /// 1-based.
    int Rank = 0;
    std::string Name;
    /// The money of that rank (generated; not shown in the cell).
    int Money = 0;

    void SelectScroller(bool) override {}
    /// The leaderboard's cells.
    CellViewType GetCellViewType() const override;
    bool IsSelectedScroller() const override { return false; }
    void SetSelectionListener(std::function<void(IVornScrollerData&)>) override {}
};

}  // namespace heave
