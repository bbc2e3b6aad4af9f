// The machine's sound, controller rumble and facts, through SDL: SDL2_mixer plays the synthesised bank
// (the music loop on a channel of its own), a game controller rumbles for the haptic pulses, and
// SDL_GetSystemRAM and SDL_GetPowerInfo tell the device-quality manager what it runs on.

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "view/sdl/SdlBackend.h"

namespace heave {
namespace {

// Implements the backend's three device calls on SDL. Opened sound is a mixer device plus a bank
// converted once, in Load, to the device's own format, so playing an effect or the music just
// starts a ready chunk on a channel. Load therefore has to follow a successful Open and come
// before a sound can be heard. Rumble looks up its controller afresh at each use, so one may be
// plugged in or pulled out at any time. The device facts are read once per call and keep no state.
constexpr int MUSIC_CHANNEL = 0;
// Channel 0 is the music's, which leaves 11 effects that can sound at once.
constexpr int CHANNELS = 12;
// MIX_MAX_VOLUME is 128, so music plays at 32 and effects at 96, three times as high.
constexpr int MUSIC_VOLUME = MIX_MAX_VOLUME / 4;
constexpr int EFFECT_VOLUME = MIX_MAX_VOLUME * 3 / 4;

/// One sound in the output's own format, owned with the chunk that plays it.
struct Sound {
    std::vector<Uint8> bytes;
    // Points into `bytes`, so those must stay unchanged while the chunk lives. Moving a Sound is
    // fine, as a moved vector keeps its buffer.
    Mix_Chunk* chunk = nullptr;
};

class SdlAudio : public AudioDevice {
public:
    // Each step that succeeds sets its flag, so after a failure halfway the destructor undoes just
    // what was done.
    bool Open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("No sound: ") + SDL_GetError();
            return false;
        }
        m_subsystem = true;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            error = std::string("No sound: ") + Mix_GetError();
            return false;
        }
        m_open = true;
        Mix_AllocateChannels(CHANNELS);
        // Keeps channel 0 out of the search when an effect asks for any free channel (-1).
        Mix_ReserveChannels(1);  // the music's
        return true;
    }
    // Order matters: playback halts before the chunks go, the chunks go while the mixer is still
    // open, and the sample bytes, being members, are freed after this body, when nothing plays
    // them.
    ~SdlAudio() override {
        if (m_open) {
            Mix_HaltChannel(-1);
            for (Sound& sound : m_effects)
                if (sound.chunk) Mix_FreeChunk(sound.chunk);
            if (m_music.chunk) Mix_FreeChunk(m_music.chunk);
            Mix_CloseAudio();
        }
        if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string Name() override {
        const char* driver = SDL_GetCurrentAudioDriver();
        return driver ? driver : "sdl";
    }

    void Load(const SoundBank& bank) override {
        for (int i = 0; i < SOUND_EFFECT_COUNT; ++i) {
            // A sound that is empty or cannot be converted comes back without a chunk, and playing
            // it later does nothing.
            m_effects[static_cast<std::size_t>(i)] =
                Convert(bank.effects[static_cast<std::size_t>(i)], bank.sampleRate);
            if (Mix_Chunk* chunk = m_effects[static_cast<std::size_t>(i)].chunk)
                Mix_VolumeChunk(chunk, EFFECT_VOLUME);
        }
        m_music = Convert(bank.music, bank.sampleRate);
        if (m_music.chunk) Mix_VolumeChunk(m_music.chunk, MUSIC_VOLUME);
    }

    void PlayEffect(SoundEffect effect) override {
        const int index = static_cast<int>(effect);
        if (index < 0 || index >= SOUND_EFFECT_COUNT) return;
        if (Mix_Chunk* chunk = m_effects[static_cast<std::size_t>(index)].chunk)
            Mix_PlayChannel(-1, chunk, 0);
    }

    void SetMusicPlaying(bool playing) override {
        if (!playing) {
            Mix_HaltChannel(MUSIC_CHANNEL);
            return;
        }
        // Asking again while the loop runs must not restart it from the beginning; -1 repeats it
        // without end.
        if (m_music.chunk && !Mix_Playing(MUSIC_CHANNEL)) Mix_PlayChannel(MUSIC_CHANNEL, m_music.chunk, -1);
    }

private:
    // The bank is 16-bit mono; the output may have opened at another rate or with two channels.
    Sound Convert(const std::vector<std::int16_t>& samples, int rate) {
        Sound sound;
        if (samples.empty()) return sound;
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        if (!Mix_QuerySpec(&frequency, &format, &channels)) return sound;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, rate, format, static_cast<Uint8>(channels), frequency) <
            0)
            return sound;
        const int length = static_cast<int>(samples.size() * sizeof(std::int16_t));
        // The conversion works in place and can grow the data, so the buffer gets len_mult times
        // the input's size. 1000 mono samples are 2000 bytes; for stereo output at twice the rate
        // they become about 8000.
        sound.bytes.assign(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult), 0);
        std::memcpy(sound.bytes.data(), samples.data(), static_cast<std::size_t>(length));
        cvt.buf = sound.bytes.data();
        cvt.len = length;
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return Sound{};
        // Cuts the spare room off, which would otherwise play as trailing silence. It has to
        // happen before the chunk takes the buffer's address and length.
        sound.bytes.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : length));
        // The mixer copies no samples here and Mix_FreeChunk will not free them: the vector stays
        // their owner.
        sound.chunk = Mix_QuickLoad_RAW(sound.bytes.data(), static_cast<Uint32>(sound.bytes.size()));
        return sound;
    }

    bool m_subsystem = false;
    bool m_open = false;
    std::array<Sound, SOUND_EFFECT_COUNT> m_effects;
    Sound m_music;
};

class SdlRumble : public HapticDevice {
public:
    // A failed start is no error: Controller() then finds nothing, and the device answers as if no
    // controller were connected.
    SdlRumble() { m_subsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
    ~SdlRumble() override {
        if (m_controller) SDL_GameControllerClose(m_controller);
        if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    std::string Name() override {
        SDL_GameController* controller = Controller();
        if (!controller) return "none";
        const char* name = SDL_GameControllerName(controller);
        return std::string("controller: ") + (name ? name : "game controller");
    }

    bool Rumble(float low, float high, int milliseconds) override {
        SDL_GameController* controller = Controller();
        if (!controller) return false;
        // Maps a share of 0 to 1 onto the motor's 16-bit range: 0.5 gives 32767, 1 gives 65535.
        // The cast needs shares within that range.
        const auto strength = [](float share) { return static_cast<Uint16>(share * 65535.0f); };
        return SDL_GameControllerRumble(controller, strength(low), strength(high),
                                        static_cast<Uint32>(milliseconds > 0 ? milliseconds : 0)) == 0;
    }

    void Stop() override {
        if (SDL_GameController* controller = Controller()) SDL_GameControllerRumble(controller, 0, 0, 0);
    }

private:
    // The first connected controller; one pulled out is let go and another looked for.
    SDL_GameController* Controller() {
        if (!m_subsystem) return nullptr;
        // The usual case: the controller opened earlier is still there, so no search is made.
        if (m_controller && SDL_GameControllerGetAttached(m_controller)) return m_controller;
        if (m_controller) SDL_GameControllerClose(m_controller);
        m_controller = nullptr;
        for (int i = 0; i < SDL_NumJoysticks() && !m_controller; ++i)
            if (SDL_IsGameController(i)) m_controller = SDL_GameControllerOpen(i);
        return m_controller;
    }

    bool m_subsystem = false;
    SDL_GameController* m_controller = nullptr;
};

}  // namespace

DeviceFacts SdlBackend::ReadDeviceFacts() {
    DeviceFacts facts;
    facts.Source = "sdl";
    const int memory = SDL_GetSystemRAM();
    // SDL gives no positive number when it cannot tell; the field then keeps its default.
    if (memory > 0) facts.SystemMemoryMb = memory;
    int seconds = -1, percent = -1;
    switch (SDL_GetPowerInfo(&seconds, &percent)) {
        case SDL_POWERSTATE_ON_BATTERY:
            facts.Battery = BatteryStatus::Discharging;
            break;
        case SDL_POWERSTATE_CHARGING:
            facts.Battery = BatteryStatus::Charging;
            break;
        case SDL_POWERSTATE_CHARGED:
            facts.Battery = BatteryStatus::Full;
            break;
        case SDL_POWERSTATE_NO_BATTERY:
        case SDL_POWERSTATE_UNKNOWN:
            facts.Battery = BatteryStatus::Unknown;
            break;
    }
    // SDL's percentage becomes a share, 80 giving 0.8, while -1 stands for a level that is not
    // known.
    facts.BatteryLevel = percent >= 0 ? static_cast<float>(percent) / 100.0f : -1.0f;
    return facts;
}

std::shared_ptr<AudioDevice> SdlBackend::OpenAudio(std::string& error) {
    auto audio = std::make_shared<SdlAudio>();
    // On failure `error` is already filled in, and dropping the object here shuts down what had
    // started.
    if (!audio->Open(error)) return nullptr;
    return audio;
}

std::shared_ptr<HapticDevice> SdlBackend::OpenHaptics() {
    // Never null, even without a controller: Name() then says "none" and Rumble() returns false.
    return std::make_shared<SdlRumble>();
}

}  // namespace heave
