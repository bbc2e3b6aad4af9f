#pragma once
// One cell of the leaderboard: an opponent's rank, name and distance over a background. The player's own
// cell ("YOU") and the decoy of the swap animation are cells of the same kind outside the list.
//
// Object names beneath the cell: see Configure.

#include <span>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "leaderboard/VornScrollerCellView.h"
#include "platform/base/Ref.h"
#include "platform/tween/Tween.h"

namespace heave {

class Image;
class LeaderboardOpponentData;
class Text;

/// Cell styles; nothing reads them yet.
enum class CellType { Legend = 0, Pro = 1, Regular = 2, Rookie = 3 };

class LeaderboardItem : public VornScrollerCellView {
public:
    // ---- VornScrollerCellView -------------------------------------------------------------------------
    /// Shows the first item, and shows the cell: a cell the list hands out again never keeps the hidden
    /// look of an animation it took part in.
    void Init(std::span<IVornScrollerData* const> items) override;
    int GetCellViewItemCount() const override { return 1; }
    float GetCellViewSize() const override { return 1; }

    /// The rank as text, the name, and the distance "0m".
    void SetCellData(const LeaderboardOpponentData& data);
    /// The name, the rank and the money text of `money`.
    void SetPlayerCell(const std::string& name, int rank, double money);
    /// The rank text alone.
    void SetRank(int rank);
    /// "0m" for 0, else the money in short K/M/B notation followed by "m".
    static std::string GetMoneyText(double money);
    /// The distance text: the money text of `distance`.
    void SetDistance(double distance);
    /// The rank, name and distance texts of `item`.
    void CopyItem(const LeaderboardItem& item);
    /// Counts the rank text from `startRank` to `stopRank` over `duration` seconds (ease-out sine) and
    /// sets the distance to "0m". A count still running is stopped first.
    void StartMove(int startRank, int stopRank, float duration);
    /// The background and every text on / off.
    void ShowCell();
    void HideCell();

    // ---- queries ----------------------------------------------------------------------------------------
    std::string RankText() const;
    std::string NameText() const;
    std::string DistanceText() const;
    /// The rank text as a number (0 when it is none).
    int ShownRank() const;
    bool IsCellShown() const;
    bool IsCounting() const { return m_count.IsActive(); }

    /// Keys: "rank", "name", "distance" (text objects; defaults "Rank", "Name", "Distance"),
    /// "cellImage" (the background image's object; default the cell itself).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    void FetchParts();
    static void SetText(const Ref<Text>& text, std::string value);

    Ref<Text> Rank, Name, Distance;
    Ref<Image> CellImage;
    std::string m_rankName = "Rank", m_nameName = "Name", m_distanceName = "Distance", m_imageName;
    bool m_partsFetched = false;
    Tween m_count;
};

}  // namespace heave
