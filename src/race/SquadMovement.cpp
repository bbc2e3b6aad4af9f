#include "race/SquadMovement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/DataManager.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Time.h"
#include "race/SquadController.h"
#include "race/SquadVehicleController.h"
#include "workers/CharacterAnimation.h"

namespace heave {
namespace {

bool NonNegative(float v) {
    return std::isfinite(v) && v >= 0;
}

bool IsSound(const RushBonusSerializable& r) {
    return NonNegative(r.NormalBonus) && NonNegative(r.RushBonus);
}

bool IsSound(const SpeedCap& c) {
    return NonNegative(c.MaxSpeed) && NonNegative(c.MinSpeed) && NonNegative(c.RivalMaxSpeed);
}

// A remote record that would move a squad backwards (or not at all by a number) gives way to the default
// document, and that to the record's own defaults.
template <class T>
T LoadRecord(RemoteKey key) {
    T record = DataManager::InitSerializable<T>(key, "");
    if (IsSound(record)) return record;
    const std::string name = DataManager::KeyToFileName(key);
    Log::Error("SquadMovement: {} holds a negative multiplier or bound; using its default document", name);
    record = DataManager::InitSerializable<T>(name);
    if (IsSound(record)) return record;
    Log::Error("SquadMovement: the default document {} holds a negative value; using built-in values", name);
    return T{};
}

template <class T>
T* FindNearby(GameObject& self, const std::string& name) {
    if (!name.empty()) {
        GameObject* holder = self.FindNearest(name);
        return holder ? holder->GetComponentInChildren<T>(true) : nullptr;
    }
    if (T* below = self.GetComponentInChildren<T>(true)) return below;
    for (GameObject* parent = self.Parent(); parent; parent = parent->Parent())
        if (T* above = parent->GetComponent<T>()) return above;
    return nullptr;
}

}  // namespace

void SquadMovement::Configure(const nlohmann::json& data) {
    const std::string owner = "SquadMovement on '" + GetGameObject().Name() + "'";
    float bufferSpeed = m_bufferSpeed;
    if (TemplateJson::Read(data, "bufferSpeed", bufferSpeed, *this)) {
        if (bufferSpeed >= 0 && bufferSpeed <= 1)
            m_bufferSpeed = bufferSpeed;
        else
            Log::Warning("{}: \"bufferSpeed\" {} is outside 0 … 1; keeping {}", owner, bufferSpeed,
                         m_bufferSpeed);
    }
    TemplateJson::Read(data, "squad", m_squadName, *this);
    TemplateJson::Read(data, "vehicle", m_vehicleName, *this);
    TemplateJson::Read(data, "characterAnimation", m_characterAnimationName, *this);
}

void SquadMovement::Awake() {
    // Each squad keeps its own copies, so a rival's cap never touches the player's.
    _remoteRushBonus = LoadRecord<RushBonusSerializable>(RemoteKey::RUSH_BONUS);
    _speedCap = LoadRecord<SpeedCap>(RemoteKey::SPEED_CAP);
    FindParts();
}

void SquadMovement::FindParts() {
    GameObject& self = GetGameObject();
    if (!m_squadController) m_squadController = FindNearby<SquadController>(self, m_squadName);
    if (!m_vehicleController) m_vehicleController = FindNearby<SquadVehicleController>(self, m_vehicleName);
    // A scene reference only: a squad without a figure moves the same.
    if (!m_characterAnimation)
        m_characterAnimation = FindNearby<CharacterAnimation>(self, m_characterAnimationName);
    if (!m_squadController)
        Log::Warning("SquadMovement on '{}': no squad controller; the squad has no power", self.Name());
    if (!m_vehicleController) Log::Warning("SquadMovement on '{}': no vehicle", self.Name());
}

void SquadMovement::SetParts(SquadController* squad, SquadVehicleController* vehicle) {
    m_squadController = squad;
    m_vehicleController = vehicle;
}

float SquadMovement::Power() const {
    const SquadController* squad = m_squadController.Get();
    return squad ? squad->SquadPower() : 0.0f;
}

float SquadMovement::Weight() const {
    const SquadVehicleController* vehicle = m_vehicleController.Get();
    return vehicle ? vehicle->CurrentSerializable.Weight : 0.0f;
}

float SquadMovement::BaseSpeed() const {
    const float power = Power();
    const float weight = Weight();
    if (weight > 0) return power / weight;
    // The level table refuses such a weight, so it comes only from a squad without a usable table. The
    // division stands as it would: a negative weight gives a negative speed (the band's minimum); a zero
    // weight an endless one for a positive power (the band's maximum) and none for no power.
    if (!_warnedWeight) {
        _warnedWeight = true;
        Log::Warning("SquadMovement on '{}': the vehicle weight {} is not positive", GetGameObject().Name(),
                     weight);
    }
    if (weight < 0) return power / weight;
    constexpr float ENDLESS = std::numeric_limits<float>::infinity();
    return power > 0 ? ENDLESS : power < 0 ? -ENDLESS : 0.0f;
}

float SquadMovement::GetSpeed() const {
    const float base = BaseSpeed();
    // A slowdown (bonus power below 1: an obstacle on the road) lowers the band's floor with it, or a
    // squad pulling at the floor, as most do between leagues, would not slow at all.
    const float floor = _speedCap.MinSpeed * SlowdownFactor();
    const float clamped = base >= floor ? std::min(base, _speedCap.MaxSpeed) : floor;
    return _rushBonus * clamped;
}

float SquadMovement::SlowdownFactor() const {
    const SquadController* squad = m_squadController.Get();
    const float bonus = squad ? squad->GetBonusPower() : 1.0f;
    return std::isfinite(bonus) ? std::clamp(bonus, 0.0f, 1.0f) : 1.0f;
}

void SquadMovement::MovePosition(Vector3 pos) {
    Advance((pos - GetTransform().Position()) * 0.5f);
}

void SquadMovement::Advance(Vector3 advance) {
    Transform& t = GetTransform();
    const Vector3 old = t.Position();
    // Far down the road a slow squad's advance in a frame is below the coordinates' resolution (a few
    // hundredths of a metre past 250 km) and would be lost each frame, leaving the squad standing; what a
    // frame could not add is carried to the next. A squad placed from outside starts afresh.
    if (old != m_placedAt) m_carry = Vector3::Zero();
    const Vector3 delta = advance + m_carry;
    t.SetPosition(old + delta);
    m_placedAt = t.Position();
    m_carry = delta - (m_placedAt - old);
}

void SquadMovement::Update() {
    if (!_enable) return;
    Move();
    OnRushMode();
}

void SquadMovement::Move() {
    const float speed = GetSpeed();
    const Vector3 step = _movementBuffer * m_bufferSpeed;
    // Half-way towards the buffer's share (MovePosition), taken as an advance so that none is lost.
    Advance(step * (speed * Time::FixedDeltaTime() * 0.5f));
    if (SquadVehicleController* vehicle = m_vehicleController.Get()) vehicle->UpdateSpeed(GetSpeed());
    OnMoved.Invoke();
    _movementBuffer -= step;
}

void SquadMovement::OnRushMode() {
    _rushBonus = _rushEnable ? _remoteRushBonus.RushBonus : _remoteRushBonus.NormalBonus;
    _movementBuffer += GetTransform().Forward() * GetSpeed();
}

}  // namespace heave
