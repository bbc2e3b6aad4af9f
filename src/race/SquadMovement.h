#pragma once
// Moves a squad (the player's or a rival's) forward along its own forward axis every rendered frame.
//
// Speed = bonus × clamp(power × bonus power ÷ vehicle weight, [MinSpeed, MaxSpeed]), the bonus being the
// calm or rush multiplier. Each frame a share (m_bufferSpeed) of a movement buffer is taken, scaled by the
// speed and the fixed physics step, and the squad moves half-way to the result; then the buffer gains
// forward × speed. The fixed step is used although this runs once per rendered frame, so the distance per
// second grows with the frame rate: logic runs at a fixed 60 fps for that reason.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "race/RushBonusSerializable.h"
#include "race/SpeedCap.h"

namespace heave {

class CharacterAnimation;
class SquadController;
class SquadVehicleController;

class SquadMovement : public Component {
public:
    static constexpr float DEFAULT_BUFFER_SPEED = 0.05f;

    /// Raised after every movement step.
    Event<> OnMoved;

    /// Power with bonus ÷ the vehicle's weight, before the band. A weight that is not positive (no
    /// vehicle, no usable level table) logs one warning; a zero weight gives an endless speed for a
    /// positive power and 0 for none, a negative one a negative speed.
    float BaseSpeed() const;
    /// The rush or calm bonus × the base speed clamped to the band (the minimum is tested first, so an
    /// inverted band gives MinSpeed; a base speed that is not a number counts as below the band). While
    /// the squad's bonus power is below 1 the band's minimum is scaled by it (SlowdownFactor).
    float GetSpeed() const;
    /// The squad's bonus power within [0, 1]: 1 unless something slows the squad.
    float SlowdownFactor() const;
    /// The squad's power with its bonus.
    float Power() const;
    /// The vehicle record's weight; 0 without a vehicle.
    float Weight() const;

    const SpeedCap& GetSpeedCap() const { return _speedCap; }
    void SetSpeedCap(const SpeedCap& cap) { _speedCap = cap; }
    const RushBonusSerializable& GetRushBonusRecord() const { return _remoteRushBonus; }
    void SetRushBonusRecord(const RushBonusSerializable& record) { _remoteRushBonus = record; }
    /// The bonus in force (0 until the first frame has run).
    float RushBonus() const { return _rushBonus; }
    bool IsRushEnabled() const { return _rushEnable; }
    Vector3 MovementBuffer() const { return _movementBuffer; }
    float BufferSpeed() const { return m_bufferSpeed; }
    void SetBufferSpeed(float bufferSpeed) { m_bufferSpeed = bufferSpeed; }

    void RushEnable() { _rushEnable = true; }
    void RushDisable() { _rushEnable = false; }
    /// Rival squads: MaxSpeed = RivalMaxSpeed.
    void UpdateRivalMaxCap() { _speedCap.MaxSpeed = _speedCap.RivalMaxSpeed; }
    /// The squad moves half-way towards `pos`.
    void MovePosition(Vector3 pos);
    /// Forgets the distance still to be covered: a squad starting a race starts with an empty buffer.
    void ClearMovementBuffer() { _movementBuffer = Vector3::Zero(); }

    SquadController* GetSquadController() const { return m_squadController.Get(); }
    /// The squad's character figure (its foreman); the movement does not use it. Null without one.
    CharacterAnimation* GetCharacterAnimation() const { return m_characterAnimation.Get(); }
    SquadVehicleController* GetVehicleController() const { return m_vehicleController.Get(); }
    void SetParts(SquadController* squad, SquadVehicleController* vehicle);

    /// "bufferSpeed" (0 … 1, default 0.05); "squad", "vehicle", "characterAnimation": names of the objects
    /// holding the squad controller, the vehicle and the figure (default: found on this object and below,
    /// then above).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void Move();
    /// Moves the squad by `advance`, keeping what the position cannot hold for the next advance.
    void Advance(Vector3 advance);
    void OnRushMode();
    void FindParts();

    Ref<CharacterAnimation> m_characterAnimation;
    Ref<SquadVehicleController> m_vehicleController;
    Ref<SquadController> m_squadController;
    Vector3 _movementBuffer;
    Vector3 m_carry;     // the part of the last advances the position could not hold
    Vector3 m_placedAt;  // where the last advance left the squad
    float _rushBonus = 0;
    SpeedCap _speedCap;
    float m_bufferSpeed = DEFAULT_BUFFER_SPEED;
    bool _enable = true;
    bool _rushEnable = false;
    RushBonusSerializable _remoteRushBonus;

    std::string m_squadName;
    std::string m_vehicleName;
    std::string m_characterAnimationName;
    mutable bool _warnedWeight = false;
};

}  // namespace heave
