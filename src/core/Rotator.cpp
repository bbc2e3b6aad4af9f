#include "core/Rotator.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Transform.h"

namespace heave {

void Rotator::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "rotateSpeed", _rotateSpeed, *this);
    if (const std::optional<Vector3> way = TemplateJson::ReadVector3(data, "rotateWay", *this))
        rotateWay = *way;
}

// A random starting angle, so that identical wheels do not turn in lockstep.
void Rotator::Start() {
    GetTransform().Rotate(rotateWay, static_cast<float>(Random::Range(0, 360)));
}

void Rotator::FixedUpdate() {
    GetTransform().Rotate(rotateWay, _rotateSpeed);
}

}  // namespace heave
