/*
 * Gives one road piece its scenery style and puts up or hides its two signs. Tuning and object
 * references are fetched on first use and then kept, so the public calls work whether or not Awake
 * has run. ChangeEnvironment turns the stored rival total into a style number through StyleFor and
 * hands it to SetEnvironment, which acts only when the number differs from the style shown. The
 * offer sign takes a separate path: the hook gives a distance, Contain checks it against the sign
 * data, and InitOfferSign places and fills the sign.
 */
#include "levels/Road.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/DataManager.h"
#include "core/RemoteConfigUtility.h"
#include "core/RemoteKey.h"
#include "levels/EnvironmentController.h"
#include "levels/LevelManager.h"
#include "levels/RoadManager.h"
#include "levels/RoadSignController.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {
namespace {

// A missing object and a missing component are handled alike: one warning and null, which callers
// must accept.
template <class T>
T* ComponentOn(GameObject& self, const std::string& name, const char* what) {
    GameObject* holder = self.FindNearest(name);
    T* component = holder ? holder->GetComponent<T>() : nullptr;
    if (!component) Log::Warning("Road '{}': no {} on an object '{}'", self.Name(), what, name);
    return component;
}

}  // namespace

void Road::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "envControllers", m_envControllerNames, *this);
    TemplateJson::Read(data, "offerSign", m_offerSignName, *this);
    TemplateJson::Read(data, "nextVehicle", m_nextVehicleName, *this);
    // New names make the old references stale, so the next access has to search again.
    _resolved = false;
}

void Road::Awake() {
    ReadTuning();
    ResolveReferences();
}

// Runs once per piece; the flag is set before the work, so later calls from ChangeEnvironment or
// ShouldInitOfferSign cost nothing and keep the values first read.
void Road::ReadTuning() {
    if (_tuningRead) return;
    _tuningRead = true;
    const float count = RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::ENV_CHANGE_COUNT,
                                                                            DEFAULT_ENEMY_PASS_COUNT, true);
    // The count divides the rivals met: zero, a negative or a non-number would give no style at all.
    if (std::isfinite(count) && count > 0) {
        _enemyPassCount = count;
    } else {
        Log::Error("Road: ENV_CHANGE_COUNT {} is not a positive number; using {}", count,
                   DEFAULT_ENEMY_PASS_COUNT);
        _enemyPassCount = DEFAULT_ENEMY_PASS_COUNT;
    }
    _signSerializable = DataManager::InitSerializable<OfferSignSerializable>(RemoteKey::OFFER_SIGN_DATA, "");
}

void Road::ResolveReferences() {
    if (_resolved) return;
    // Set before the search, so an object that is not found is warned about once and not searched
    // for again on each access, until Configure clears the flag.
    _resolved = true;
    GameObject& self = GetGameObject();
    m_envControllers.clear();
    if (m_envControllerNames.empty()) {
        for (EnvironmentController* controller : self.GetComponentsInChildren<EnvironmentController>(true))
            m_envControllers.emplace_back(controller);
    } else {
        for (const std::string& name : m_envControllerNames)
            if (auto* controller = ComponentOn<EnvironmentController>(self, name, "scenery set"))
                m_envControllers.emplace_back(controller);
    }
    // Without a name the search needs the specific offer sign type, since both signs share a base
    // class; a named object may hold any RoadSignController.
    m_offerSign = m_offerSignName.empty() ? self.GetComponentInChildren<RoadOfferSignController>(true)
                                          : ComponentOn<RoadSignController>(self, m_offerSignName, "sign");
    m_nextVehicle = m_nextVehicleName.empty()
                        ? self.GetComponentInChildren<RoadNextVehicleController>(true)
                        : ComponentOn<RoadSignController>(self, m_nextVehicleName, "sign");
}

// Builds a fresh list of the controllers that still exist, so callers can use the pointers without
// a null check.
std::vector<EnvironmentController*> Road::EnvControllers() {
    ResolveReferences();
    std::vector<EnvironmentController*> out;
    for (const Ref<EnvironmentController>& controller : m_envControllers)
        if (EnvironmentController* live = controller.Get()) out.push_back(live);
    return out;
}

RoadSignController* Road::OfferSign() {
    ResolveReferences();
    return m_offerSign.Get();
}

RoadSignController* Road::NextVehicleSign() {
    ResolveReferences();
    return m_nextVehicle.Get();
}

// With 900 rivals per style and no creative shift, 2000 rivals give 2.22, cut to style 2, and 2700
// give 3, which wraps to style 0.
int Road::StyleFor(double totalRivals) const {
    const double number =
        std::trunc(totalRivals / static_cast<double>(_enemyPassCount) + _creativeIncremental);
    // Must come before the cast below, because converting an infinity or a NaN to int is
    // undefined.
    if (!std::isfinite(number)) return 0;
    // A count read back negative (a damaged store) still lands on a style.
    const int style = static_cast<int>(std::fmod(number, STYLE_COUNT));
    // fmod keeps the sign of its first operand: −1000 rivals at 900 per style give −1, which
    // becomes style 2.
    return style < 0 ? style + STYLE_COUNT : style;
}

void Road::ChangeEnvironment(bool creativeChange) {
    ReadTuning();
    if (creativeChange) _creativeIncremental += _enemyPassCount;
    SetEnvironment(StyleFor(PlayerPrefs::GetInt(LevelManager::TOTAL_RIVAL_PREF, 0)));
}

void Road::SetEnvironment(int order) {
    // The style starts at −1, which StyleFor never returns, so a piece's first ChangeEnvironment
    // is carried out in full. An unchanged style leaves the signs as they are, so a caller that
    // needs them hidden calls ResetSigns itself.
    if (order == _currentEnv) return;
    for (EnvironmentController* controller : EnvControllers()) controller->EnableEnv(order);
    ResetSigns();
    _currentEnv = order;
}

void Road::ResetSigns() {
    if (RoadSignController* offer = OfferSign()) offer->GetGameObject().SetActive(false);
    if (RoadSignController* next = NextVehicleSign()) next->GetGameObject().SetActive(false);
}

void Road::ShouldInitOfferSign() {
    // The hook has to be bound before it is called; unbound means the distance is unknown.
    if (!GetSkillOfferDistance.Bound()) return;
    ReadTuning();
    const int distance = GetSkillOfferDistance();
    if (Contain(distance)) InitOfferSign(distance);
}

bool Road::Contain(int order) const {
    const std::vector<int>& range = _signSerializable.showRange;
    return std::find(range.begin(), range.end(), order) != range.end();
}

// Shows the sign even when there is no squad to measure from; it then keeps its present position.
void Road::InitOfferSign(int order) {
    RoadSignController* sign = OfferSign();
    if (!sign) return;
    GameObject& signObject = sign->GetGameObject();
    signObject.SetActive(true);
    const RoadManager* roads = RoadManager::TryInstance();
    if (const GameObject* squad = roads ? roads->Target() : nullptr) {
        Vector3 position = signObject.GetTransform().Position();
        // Only z is replaced, so the sign keeps its place beside the road: a squad at z 40 puts it
        // at z 45.
        position.z = squad->GetTransform().Position().z + OFFER_SIGN_AHEAD;
        signObject.GetTransform().SetPosition(position);
    }
    sign->Init(_signSerializable, order);
}

void Road::SetEnvironmentEnable(bool enable) {
    for (EnvironmentController* controller : EnvControllers()) controller->SetEnvironmentEnable(enable);
}

void Road::SetRoadEnable(bool enable) {
    for (EnvironmentController* controller : EnvControllers()) controller->SetRoadEnable(enable);
}

}  // namespace heave
