#pragma once
// A squad's twelve standing areas. Area i stands on rope (i mod 3) at position (i div 3): three ropes of
// four places. The search and seat orders below rely on that layout.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/GameConstants.h"
#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "workers/StandingArea.h"

namespace heave {

class SpawningAreaController : public Component {
public:
    static constexpr int ROPE_COUNT = 3;
    static constexpr int AREA_COUNT = GameConstants::TotalPlayerCount;
    /// Main search: the first three positions of rope 0, then of rope 1, then of rope 2.
    static constexpr std::array<int, 9> SEARCH_ORDER = {0, 3, 6, 1, 4, 7, 2, 5, 8};
    /// Re-seating order of the roster: the four positions of rope 0, then of rope 1, then of rope 2.
    static constexpr std::array<int, AREA_COUNT> SEAT_ORDER = {0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11};

    /// Raised with the controller whenever its main search takes an area (shared by all squads).
    static inline Event<SpawningAreaController*> OnStandingAreaStatusChange;

    /// The next free area in SEARCH_ORDER, marked with SetFreeStandingPosition(!shouldLock) and announced;
    /// past those nine, the first free area in index order, neither marked nor announced; null when all
    /// are taken.
    StandingArea* GetFreeStandingArea(bool shouldLock);
    /// The first free area among r + 3k (r = 0..2 outer, k = 0..ropeCount-1 inner), marked; no event.
    StandingArea* GetFreeStandingAreaByRope(int ropeCount, bool shouldLock);
    /// The standing position of the first free area in index order, which is marked; null when none.
    Transform* GetFreeStandingAreaPosition(bool shouldLock);
    void SetAllAreasFree();
    bool IsFreeAnyStandingArea() const;
    int GetBusyStandingAreaCount() const;

    /// The areas in index order.
    std::vector<StandingArea*> StandingAreas() const;
    /// Area `index`; null outside the array.
    StandingArea* GetStandingArea(int index) const;
    int AreaCount() const { return static_cast<int>(m_standingAreas.size()); }

    /// Adds an area at the end of the array (scene set-up and tests).
    StandingArea* AddStandingArea(int positionIndex, GameObject* standingPosition, IRopeController* rope);

    /// "standingAreas": [{"standingPosition": object name, "rope": object name, "positionIndex": int}, ...]
    /// in index order. Names are looked up at Awake under the controller's object, then under each parent in
    /// turn.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    struct AreaSetting {
        std::string StandingPosition;
        std::string Rope;
        int PositionIndex = 0;
    };

    StandingArea* MarkFree(StandingArea* area, bool shouldLock);

    std::vector<std::unique_ptr<StandingArea>> m_standingAreas;
    std::vector<AreaSetting> m_settings;
};

}  // namespace heave
