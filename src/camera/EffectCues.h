#pragma once
// What the player sees and hears when something happens in the game: the pooled particle effects, the
// synthesised sounds and the haptic pulses, cued from the game's events.
//
//   a worker pays        coins burst over it, a coin sound (at most every COIN_SOUND_GAP seconds)
//   a merge finishes     a puff where the new worker stands, a merge sound (the player's merges)
//   rush mode begins     speed streaks around the squad, the rush sound
//   a tap                the tap sound
//   an upgrade is bought the purchase sound, a selection pulse
//   the player passes    confetti, the pass sound, a medium pulse
//
// It lives above the subsystems it listens to and below none it calls: the UI shell's confetti and
// haptics, the engine's sounds.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/DataType.h"
#include "platform/base/Event.h"
#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class IUserSquad;
class MergeController;
class ParticlePlayer;
class PlayerController;
class SquadUserController;

class EffectCues : public Component {
public:
    static constexpr double COIN_SOUND_GAP = 0.18;
    /// Where coins rise from, above a worker's feet.
    static constexpr Vector3 COIN_OFFSET{0, 1.6f, 0};
    static constexpr Vector3 STREAK_OFFSET{0, 1.0f, 1.5f};

    /// Keys of the pooled effects: "coinKey" (default "CoinBurst"), "mergeKey" ("MergePuff"), "rushKey"
    /// ("RushStreaks"); each is played by the ParticlePlayer of that key beneath this object.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    ParticlePlayer* PlayerFor(const std::string& key);
    void OnIncomePaid(const PlayerController& worker, double money);
    void OnMergeFinished(const MergeController& merge, Vector3 where, int level);
    void OnRushMode();
    void OnTap();
    void OnUpgrade(DataType type);
    void OnCharacterSpawn(IUserSquad* squad);
    void OnEnemyPassed(bool isBehind);
    void UnhookSquad();

    std::string m_coinKey = "CoinBurst";
    std::string m_mergeKey = "MergePuff";
    std::string m_rushKey = "RushStreaks";
    Ref<ParticlePlayer> m_coins, m_merge, m_rush;
    Ref<SquadUserController> m_squad;
    Connection m_passed;
    double m_lastCoinSound = -1e9;
};

}  // namespace heave
