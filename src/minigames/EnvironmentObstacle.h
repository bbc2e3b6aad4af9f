#pragma once
// The obstacle of an environment mini-game as it stands in the scene: what it is (a blizzard, a spilled
// mug) and the stretch of road it covers, across both lanes, so that both squads cross it. The view draws
// it from these; the game's rules live in the mini-game.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Component.h"

namespace heave {

class EnvironmentObstacle : public Component {
public:
    enum class Kind { Blizzard, Mug };

    Kind GetKind() const { return m_kind; }
    void SetKind(Kind kind) { m_kind = kind; }
    static std::string_view KindName(Kind kind);

    /// The stretch of road (world z) the obstacle covers.
    float ZoneStart() const { return m_zoneStart; }
    float ZoneEnd() const { return m_zoneEnd; }
    void SetZone(float start, float end);
    bool Covers(float z) const { return z >= m_zoneStart && z <= m_zoneEnd; }

    /// The play it belongs to is running (its squads are slowed).
    bool IsRunning() const { return m_running; }
    void SetRunning(bool running) { m_running = running; }

    /// Keys: "kind" ("Blizzard" or "Mug").
    void Configure(const nlohmann::json& data) override;

private:
    Kind m_kind = Kind::Blizzard;
    float m_zoneStart = 0;
    float m_zoneEnd = 0;
    bool m_running = false;
};

}  // namespace heave
