#include "core/Rotator.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Transform.h"

namespace heave {
namespace {

bool IsFiniteNumber(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

}  // namespace

void Rotator::Configure(const nlohmann::json& data) {
    if (!data.is_object()) return;
    if (auto it = data.find("rotateSpeed"); it != data.end()) {
        if (IsFiniteNumber(*it))
            _rotateSpeed = it->get<float>();
        else
            Log::Warning("Rotator: rotateSpeed is not a number; keeping {}", _rotateSpeed);
    }
    if (auto it = data.find("rotateWay"); it != data.end()) {
        const bool valid = it->is_array() && it->size() == 3 && IsFiniteNumber((*it)[0]) &&
                           IsFiniteNumber((*it)[1]) && IsFiniteNumber((*it)[2]);
        if (valid)
            rotateWay = Vector3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
        else
            Log::Warning("Rotator: rotateWay is not an [x, y, z] axis; keeping the current axis");
    }
}

// A random starting angle, so that identical wheels do not turn in lockstep.
void Rotator::Start() { GetTransform().Rotate(rotateWay, static_cast<float>(Random::Range(0, 360))); }

void Rotator::FixedUpdate() { GetTransform().Rotate(rotateWay, _rotateSpeed); }

}  // namespace heave
