#include "race/SquadVehicleController.h"

#include <nlohmann/json.hpp>

#include "core/Rotator.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/tween/Tweens.h"
#include "race/VehicleModel.h"

namespace heave {

void SquadVehicleController::Configure(const nlohmann::json& data) {
    const std::string owner = "SquadVehicleController on '" + GetGameObject().Name() + "'";
    if (TemplateJson::Read(data, "models", m_modelNames, *this)) _namedModels = true;
    TemplateJson::Read(data, "connectionBlock", m_connectionBlockName, *this);
    TemplateJson::Read(data, "animationDuration", m_animationDuration, *this);
    if (const auto it = data.find("connections"); it != data.end()) {
        if (!it->is_array()) {
            Log::Warning("{}: \"connections\" is not a list; no hitch positions", owner);
            return;
        }
        m_connections.clear();
        for (const nlohmann::json& entry : *it) {
            ConnectionSerializable connection;
            const auto type = entry.is_object() ? entry.find("Type") : entry.end();
            const auto pos = entry.is_object() ? entry.find("Pos") : entry.end();
            const bool typeOk = entry.is_object() && type != entry.end() && type->is_number_integer() &&
                                VehicleTypeFromInt(type->get<int>()).has_value();
            const std::optional<Vector3> at =
                pos == entry.end() ? std::nullopt : TemplateJson::ParseVector3(*pos);
            if (!typeOk || !at) {
                Log::Warning("{}: hitch position {} is not {{\"Type\": 0 … 24, \"Pos\": [x, y, z]}}; skipped",
                             owner, m_connections.size());
                continue;
            }
            connection.Type = static_cast<VehicleType>(type->get<int>());
            connection.Pos = *at;
            m_connections.push_back(connection);
        }
    }
}

GameObject* SquadVehicleController::ConnectionBlock() {
    if (!m_connectionBlock && !m_connectionBlockName.empty()) {
        m_connectionBlock = GetGameObject().FindNearest(m_connectionBlockName);
        if (!m_connectionBlock)
            Log::Warning("SquadVehicleController on '{}': no hitch '{}'", GetGameObject().Name(),
                         m_connectionBlockName);
        // Looked for once per name: a missing hitch is a set-up error, not worth a line per vehicle.
        if (!m_connectionBlock) m_connectionBlockName.clear();
    }
    return m_connectionBlock.Get();
}

void SquadVehicleController::Awake() {
    GameObject& self = GetGameObject();
    ConnectionBlock();
    std::vector<VehicleModel*> found;
    if (_namedModels) {
        for (const std::string& name : m_modelNames) {
            GameObject* object = self.FindNearest(name);
            VehicleModel* model = object ? object->GetComponent<VehicleModel>() : nullptr;
            if (model)
                found.push_back(model);
            else
                Log::Warning("SquadVehicleController on '{}': no vehicle look '{}'", self.Name(), name);
        }
    } else {
        found = self.GetComponentsInChildren<VehicleModel>(true);
    }
    for (VehicleModel* model : found) AddModel(model);
    if (Models.empty())
        Log::Warning("SquadVehicleController on '{}': the squad has no vehicle looks", self.Name());
}

void SquadVehicleController::AddModel(VehicleModel* model) {
    if (!model) return;
    // Hidden looks have not woken yet; their wheels are needed before they are first shown.
    if (model->Rotators.empty()) model->SetWheels();
    Models.emplace_back(model);
    ModelDic[model->Serializable.Type].emplace_back(model);
}

void SquadVehicleController::InitVehicle(const VehicleSerializable& serializable, bool randomModel,
                                         bool isAnimating) {
    if (_swapping) FinishSwap();
    // A look still growing from the last swap reaches full size first, so two scale tweens never fight.
    if (_scaleTween.IsActive()) _scaleTween.Complete();
    ++_initCount;
    CurrentSerializable = serializable;
    if (!IsNewCar(serializable)) {
        ShowModel(serializable, randomModel, false, isAnimating);
        return;
    }
    if (isAnimating && IsActiveAndEnabled()) {
        _pending = {serializable, randomModel, false, _activeModel};
        _swapping = true;
        _swap = StartCoroutine(Swap(serializable, randomModel, isAnimating));
        return;
    }
    InvokeVehicleChange(serializable.Type);
    ShowModel(serializable, randomModel, true, false);
}

Routine SquadVehicleController::Swap(VehicleSerializable serializable, bool randomModel, bool isAnimating) {
    if (VehicleModel* old = _activeModel.Get())
        _scaleTween = Tweens::Scale(old->GetTransform(), 0.0f, m_animationDuration);
    co_await WaitForSeconds(SWAP_PAUSE);
    const int generation = _initCount;
    // The old look is hidden within this frame; back at full size it is ready to be shown again later.
    _scaleTween.Kill();
    if (VehicleModel* shrunk = _pending.Shrinking.Get()) shrunk->GetTransform().SetLocalScale(Vector3::One());
    _pending.Announced = true;
    _swapping = false;
    InvokeVehicleChange(serializable.Type);
    // A listener may already have put another vehicle in place.
    if (generation != _initCount) co_return;
    ShowModel(serializable, randomModel, true, isAnimating);
}

void SquadVehicleController::FinishSwap() {
    if (!_swapping) return;
    _swapping = false;
    StopCoroutine(_swap);
    _swap = {};
    _scaleTween.Kill();
    if (VehicleModel* shrinking = _pending.Shrinking.Get())
        shrinking->GetTransform().SetLocalScale(Vector3::One());
    if (!_pending.Announced) InvokeVehicleChange(_pending.Serializable.Type);
    ShowModel(_pending.Serializable, _pending.RandomModel, true, false);
}

// The scene drops a disabled host's sequences, so a swap cut short here would leave the old look shrunk
// and the new vehicle unannounced. It is finished when the vehicle is enabled again (or at the next
// InitVehicle); nothing is switched on while the scene may be tearing down.
void SquadVehicleController::OnDisable() {
    if (!_swapping) return;
    _swap = {};
    _scaleTween.Kill();
}

void SquadVehicleController::OnEnable() {
    if (_swapping) FinishSwap();
}

void SquadVehicleController::ShowModel(const VehicleSerializable& serializable, bool randomModel,
                                       bool announce, bool isAnimating) {
    ResetModels();
    _activeModel = GetModel(serializable.Type, randomModel);
    if (VehicleModel* model = _activeModel.Get()) {
        model->GetGameObject().SetActive(true);
        Transform& t = model->GetTransform();
        if (announce && isAnimating) {
            // The new look grows from nothing, so the swap reads as one car making way for the next.
            t.SetLocalScale(Vector3::Zero());
            _scaleTween = Tweens::Scale(t, 1.0f, m_animationDuration);
        } else if (announce) {
            t.SetLocalScale(Vector3::One());
        }
    }
    EnableConnectionBlock(serializable.Type);
}

bool SquadVehicleController::IsNewCar(const VehicleSerializable& serializable) const {
    const VehicleModel* shown = _activeModel.Get();
    return shown && shown->Serializable.Type != serializable.Type;
}

VehicleModel* SquadVehicleController::GetModel(VehicleType type, bool isRandom) {
    auto looks = [this](VehicleType t) -> std::vector<VehicleModel*> {
        std::vector<VehicleModel*> alive;
        if (const auto it = ModelDic.find(t); it != ModelDic.end())
            for (const Ref<VehicleModel>& model : it->second)
                if (VehicleModel* m = model.Get()) alive.push_back(m);
        return alive;
    };
    std::vector<VehicleModel*> list = looks(type);
    if (list.empty()) {
        // A level asked for a vehicle the squad has no look of (a scene set-up error): the nearest
        // smaller vehicle stands in, else the smallest there is.
        VehicleType fallback = type;
        for (auto it = ModelDic.rbegin(); it != ModelDic.rend() && list.empty(); ++it)
            if (it->first < type && !(list = looks(it->first)).empty()) fallback = it->first;
        for (auto it = ModelDic.begin(); it != ModelDic.end() && list.empty(); ++it)
            if (!(list = looks(it->first)).empty()) fallback = it->first;
        if (list.empty()) {
            Log::Error("SquadVehicleController on '{}': no vehicle look at all; vehicle {} is not shown",
                       GetGameObject().Name(), static_cast<int>(type));
            return nullptr;
        }
        Log::Error("SquadVehicleController on '{}': no look of vehicle {}; showing vehicle {} instead",
                   GetGameObject().Name(), static_cast<int>(type), static_cast<int>(fallback));
    }
    if (!isRandom) return list.front();
    return list[static_cast<std::size_t>(Random::Range(0, static_cast<int>(list.size())))];
}

void SquadVehicleController::ResetModels() {
    for (const Ref<VehicleModel>& model : Models)
        if (VehicleModel* m = model.Get()) m->GetGameObject().SetActive(false);
}

void SquadVehicleController::EnableConnectionBlock(VehicleType type) {
    GameObject* hitch = ConnectionBlock();
    if (!hitch) return;
    for (const ConnectionSerializable& connection : m_connections)
        if (connection.Type == type) {
            hitch->GetTransform().SetLocalPosition(connection.Pos);
            return;
        }
    hitch->SetActive(true);
}

void SquadVehicleController::SaveConnectionBlockPos(VehicleType type) {
    if (GameObject* hitch = ConnectionBlock())
        m_connections.push_back({type, hitch->GetTransform().LocalPosition()});
}

void SquadVehicleController::UpdateSpeed(float speed) {
    VehicleModel* model = _activeModel.Get();
    if (!model) return;
    if (model->Rotators.empty()) model->SetWheels();
    for (const Ref<Rotator>& wheel : model->Rotators)
        if (Rotator* w = wheel.Get()) w->SetSPeed(speed);
}

}  // namespace heave
