#pragma once
// The game's sounds: a few effects and one music loop, played through an AudioDevice when the program
// has one (a window's backend opens it), and muted by the player's switches and the --mute option. A run
// without a device (headless, tests) plays nothing and fails nothing, but still counts what was asked,
// so tests see which effects a muted or unmuted game would have played.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace heave {

enum class SoundEffect { Tap = 0, Coin, Purchase, Merge, RushStart, Pass, Notification, Count };

inline constexpr int SOUND_EFFECT_COUNT = static_cast<int>(SoundEffect::Count);

const char* SoundEffectName(SoundEffect effect);

/// The sounds as samples: signed 16-bit mono at `sampleRate`.
struct SoundBank {
    int sampleRate = 44100;
    std::array<std::vector<std::int16_t>, SOUND_EFFECT_COUNT> effects;
    std::vector<std::int16_t> music;
};

/// Something that plays sounds.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// The output, e.g. "pulseaudio"; "none" when it plays nothing.
    virtual std::string Name() = 0;
    /// Takes the sounds it is to play; called once, before anything plays.
    virtual void Load(const SoundBank& bank) = 0;
    virtual void PlayEffect(SoundEffect effect) = 0;
    /// Starts the music loop, or stops it.
    virtual void SetMusicPlaying(bool playing) = 0;
};

class Audio {
public:
    /// Plays `effect` unless sound is muted.
    static void PlayEffect(SoundEffect effect);

    /// The player's switches (the settings screen): sound effects, music.
    static void SetSoundOn(bool on);
    static void SetMusicOn(bool on);
    static bool SoundOn();
    static bool MusicOn();
    /// --mute: nothing is heard this run, whatever the switches say (they stay as stored).
    static void SetMasterMute(bool mute);
    static bool MasterMute();
    /// Effects and music as heard: the switch and no master mute.
    static bool SoundAudible();
    static bool MusicAudible();

    /// The device sounds go to (null: none). It is given the synthesised bank and starts the music as
    /// the switches say.
    static void SetDevice(std::shared_ptr<AudioDevice> device);
    static std::string DeviceName();
    /// Whether the music loop is playing on a device.
    static bool MusicPlaying();

    /// Effects asked for, and of those the ones heard (not muted), since the last reset; per effect too.
    static int EffectsRequested();
    static int EffectsHeard();
    static int EffectsHeard(SoundEffect effect);

    static void Reset();
};

}  // namespace heave
