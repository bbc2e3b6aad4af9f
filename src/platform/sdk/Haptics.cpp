/*
 * Turns haptic requests into rumble calls on an optional device and counts what was asked for and
 * what was played. A single pulse looks up its strengths and length by kind; a continuous one uses
 * the caller's values, cleaned up first, and falls back to a kind when that does not play.
 * Requests are counted before the device is consulted, so the totals hold up without one. The
 * device is shared-owned, and stays held until it is replaced or the state is reset.
 */
#include "platform/sdk/Haptics.h"

#include <algorithm>
#include <cmath>

namespace heave {
namespace {

struct HapticState {
    std::shared_ptr<HapticDevice> Device;
    int Requested = 0;
    int Delivered = 0;
    int Continuous = 0;
    bool ContinuousActive = false;
};

HapticState& State() {
    static HapticState state;
    return state;
}

/// How each kind feels on a controller: low motor, high motor, milliseconds.
struct Feel {
    float Low, High;
    int Milliseconds;
};

Feel FeelOf(HapticKind kind) {
    switch (kind) {
        case HapticKind::LightImpact:
            return {0.15f, 0.35f, 35};
        case HapticKind::MediumImpact:
            return {0.4f, 0.55f, 60};
        case HapticKind::Failure:
            return {0.8f, 0.3f, 180};
        case HapticKind::Selection:
            return {0.1f, 0.25f, 25};
    }
    // Reached only by a value outside the enumerators; it gives zero strength and zero length.
    return {0, 0, 0};
}

float Unit(float value) {
    // The finite test must come first because std::clamp passes NaN through. So 1.7 becomes 1,
    // -0.2 becomes 0, and infinity becomes 0 rather than 1.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

const char* HapticKindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::LightImpact:
            return "LightImpact";
        case HapticKind::MediumImpact:
            return "MediumImpact";
        case HapticKind::Failure:
            return "Failure";
        case HapticKind::Selection:
            return "Selection";
    }
    return "LightImpact";
}

void Haptics::Play(HapticKind kind) {
    HapticState& state = State();
    ++state.Requested;
    const Feel feel = FeelOf(kind);
    // Delivered rises only when the device reports that it vibrated, so it cannot exceed
    // Requested.
    if (state.Device && state.Device->Rumble(feel.Low, feel.High, feel.Milliseconds)) ++state.Delivered;
}

void Haptics::PlayContinuous(float intensity, float sharpness, float duration, HapticKind fallback) {
    HapticState& state = State();
    ++state.Requested;
    ++state.Continuous;
    // Set even without a device, and not cleared when the duration runs out: only Stop or Reset
    // clears it.
    state.ContinuousActive = true;
    if (!state.Device) return;
    // Intensity drives the heavy motor, sharpness the light one; a length that is not a number is none.
    const float seconds = std::isfinite(duration) ? std::clamp(duration, 0.0f, 10.0f) : 0.0f;
    // 0.25 s gives 250 ms. The 10 s cap limits the result to 10000, while 0.0004 s rounds to 0 and
    // takes the fallback.
    const int milliseconds = static_cast<int>(std::lround(seconds * 1000.0f));
    bool played = milliseconds > 0 && state.Device->Rumble(Unit(intensity), Unit(sharpness), milliseconds);
    // Covers both a zero length, which is never sent to the device, and a rumble the device
    // refused. Either way the request adds at most one to Delivered.
    if (!played) {
        const Feel feel = FeelOf(fallback);
        played = state.Device->Rumble(feel.Low, feel.High, feel.Milliseconds);
    }
    if (played) ++state.Delivered;
}

void Haptics::Stop() {
    HapticState& state = State();
    state.ContinuousActive = false;
    if (state.Device) state.Device->Stop();
}

void Haptics::SetDevice(std::shared_ptr<HapticDevice> device) {
    State().Device = std::move(device);
}

std::string Haptics::DeviceName() {
    HapticDevice* device = State().Device.get();
    return device ? device->Name() : "none";
}

int Haptics::Requested() {
    return State().Requested;
}
int Haptics::Delivered() {
    return State().Delivered;
}
int Haptics::ContinuousRequested() {
    return State().Continuous;
}
bool Haptics::ContinuousActive() {
    return State().ContinuousActive;
}

void Haptics::Reset() {
    // Also releases the device, so SetDevice must be called again before pulses can reach one.
    State() = {};
}

}  // namespace heave
