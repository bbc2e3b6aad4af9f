/*
 * Keeps the process-wide quality settings in one function-local object, created at first use,
 * which the static getters and setters share. The setters correct out-of-range frame intervals and
 * particle shares, while the level and pipeline name are stored as given.
 */
#include "platform/base/QualitySettings.h"

#include <algorithm>
#include <cmath>

namespace heave {
namespace {

struct QualityState {
    int Level = QualitySettings::DEFAULT_LEVEL;
    std::string Pipeline;
    int FrameInterval = 1;
    float ParticleBudget = 1;
};

QualityState& State() {
    static QualityState state;
    return state;
}

}  // namespace

int QualitySettings::GetQualityLevel() {
    return State().Level;
}
void QualitySettings::SetQualityLevel(int level) {
    State().Level = level;
}

const std::string& QualitySettings::RenderPipeline() {
    return State().Pipeline;
}
void QualitySettings::SetRenderPipeline(std::string name) {
    State().Pipeline = std::move(name);
}

int QualitySettings::RenderFrameInterval() {
    return State().FrameInterval;
}
void QualitySettings::SetRenderFrameInterval(int frames) {
    State().FrameInterval = std::max(frames, 1);
}

float QualitySettings::ParticleBudget() {
    return State().ParticleBudget;
}
void QualitySettings::SetParticleBudget(float share) {
    // NaN and infinities become the full share; finite values are clamped, so 0 gives 0.05.
    State().ParticleBudget = std::isfinite(share) ? std::clamp(share, 0.05f, 1.0f) : 1.0f;
}

void QualitySettings::Reset() {
    State() = {};
}

}  // namespace heave
