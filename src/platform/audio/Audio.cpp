/*
 * Holds one shared audio state and decides from the player's switches, the master mute and the
 * device what gets played. An effect is counted and handed on at once, while music is a remembered
 * on/off state that UpdateMusic works out again when the music switch, the mute or the device
 * changes.
 */
#include "platform/audio/Audio.h"

#include "platform/audio/SoundSynth.h"

namespace heave {
namespace {

struct AudioState {
    std::shared_ptr<AudioDevice> Device;
    bool SoundOn = true;
    bool MusicOn = true;
    bool MasterMute = false;
    bool MusicPlaying = false;
    int Requested = 0;
    int Heard = 0;
    std::array<int, SOUND_EFFECT_COUNT> HeardBy{};
};

// Built on first use, so calls from other static initialisers find it ready.
AudioState& State() {
    static AudioState state;
    return state;
}

// The device plays the music exactly while it is audible.
void UpdateMusic() {
    AudioState& state = State();
    const bool playing = state.Device && Audio::MusicAudible();
    // Only changes reach the device: switching music on twice, or while muted, sends nothing.
    if (playing == state.MusicPlaying) return;
    state.MusicPlaying = playing;
    if (state.Device) state.Device->SetMusicPlaying(playing);
}

}  // namespace

const char* SoundEffectName(SoundEffect effect) {
    switch (effect) {
        case SoundEffect::Tap:
            return "tap";
        case SoundEffect::Coin:
            return "coin";
        case SoundEffect::Purchase:
            return "purchase";
        case SoundEffect::Merge:
            return "merge";
        case SoundEffect::RushStart:
            return "rush";
        case SoundEffect::Pass:
            return "pass";
        case SoundEffect::Notification:
            return "notification";
        case SoundEffect::Count:
            break;
    }
    return "none";
}

void Audio::PlayEffect(SoundEffect effect) {
    AudioState& state = State();
    const int index = static_cast<int>(effect);
    // Count and values cast from outside the range stop here, before they could index HeardBy.
    if (index < 0 || index >= SOUND_EFFECT_COUNT) return;
    ++state.Requested;
    if (!SoundAudible()) return;
    // Counted ahead of the device check, so a run without one counts too.
    ++state.Heard;
    ++state.HeardBy[static_cast<std::size_t>(index)];
    if (state.Device) state.Device->PlayEffect(effect);
}

void Audio::SetSoundOn(bool on) {
    State().SoundOn = on;
}
void Audio::SetMusicOn(bool on) {
    State().MusicOn = on;
    UpdateMusic();
}
bool Audio::SoundOn() {
    return State().SoundOn;
}
bool Audio::MusicOn() {
    return State().MusicOn;
}
void Audio::SetMasterMute(bool mute) {
    State().MasterMute = mute;
    UpdateMusic();
}
bool Audio::MasterMute() {
    return State().MasterMute;
}
bool Audio::SoundAudible() {
    return State().SoundOn && !State().MasterMute;
}
bool Audio::MusicAudible() {
    return State().MusicOn && !State().MasterMute;
}

void Audio::SetDevice(std::shared_ptr<AudioDevice> device) {
    AudioState& state = State();
    // The old device is silenced while still held. With the flag cleared, UpdateMusic sees a
    // change and starts audible music on the new one, which has its bank by then.
    if (state.Device && state.MusicPlaying) state.Device->SetMusicPlaying(false);
    state.MusicPlaying = false;
    state.Device = std::move(device);
    if (state.Device) state.Device->Load(SynthesizeSoundBank());
    UpdateMusic();
}

std::string Audio::DeviceName() {
    AudioDevice* device = State().Device.get();
    return device ? device->Name() : "none";
}

bool Audio::MusicPlaying() {
    return State().MusicPlaying;
}

int Audio::EffectsRequested() {
    return State().Requested;
}
int Audio::EffectsHeard() {
    return State().Heard;
}
int Audio::EffectsHeard(SoundEffect effect) {
    const int index = static_cast<int>(effect);
    return index >= 0 && index < SOUND_EFFECT_COUNT ? State().HeardBy[static_cast<std::size_t>(index)] : 0;
}

void Audio::Reset() {
    // Goes first, so music stops on the device before the state is overwritten with its defaults.
    SetDevice(nullptr);
    State() = {};
}

}  // namespace heave
