#pragma once
// Stand-in for the haptics plug-in: single pulses of a kind, a continuous haptic, and stop. A desktop
// has no vibration motor of its own; a game controller's rumble serves when one is connected (the
// window's backend provides it as a HapticDevice), and otherwise a pulse goes nowhere. Every pulse is
// counted either way, so tests and the state see what the game asked for.

#include <memory>
#include <string>

namespace heave {

/// The plug-in's kinds of single haptics.
enum class HapticKind { LightImpact = 0, MediumImpact = 1, Failure = 2, Selection = 3 };

const char* HapticKindName(HapticKind kind);

/// Something that can vibrate: strengths of the low and high frequency motors in [0, 1], a length in
/// milliseconds.
class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    /// What vibrates, e.g. "controller: <name>"; "none" while nothing is connected.
    virtual std::string Name() = 0;
    /// False when nothing could vibrate.
    virtual bool Rumble(float low, float high, int milliseconds) = 0;
    virtual void Stop() = 0;
};

class Haptics {
public:
    static void Play(HapticKind kind);
    /// A continuous haptic of `duration` seconds; `fallback` is the kind a device without continuous
    /// haptics plays instead.
    static void PlayContinuous(float intensity, float sharpness, float duration, HapticKind fallback);
    static void Stop();

    /// The device pulses go to (null: none). Set by the program while a window is open.
    static void SetDevice(std::shared_ptr<HapticDevice> device);
    /// What pulses reach: the device's name, or "none".
    static std::string DeviceName();

    /// Pulses asked for (single and continuous) since the last reset, and those a device played.
    static int Requested();
    static int Delivered();
    static int ContinuousRequested();
    static bool ContinuousActive();

    static void Reset();
};

}  // namespace heave
