/*
 * Computes the effects and the music loop as samples, with no sound files. Each sound starts as a
 * silent Buffer, AddTone and AddNoise add layers into it at given times, and ToSamples converts
 * the sum to 16 bits. Overlapping volumes add up, and what goes beyond 1 is cut off at that last
 * step. SynthesizeSoundBank makes the whole set at one sample rate.
 */
#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace heave {
namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

/// A mono buffer of floats in [-1, 1], turned into 16-bit samples at the end.
struct Buffer {
    int rate;
    std::vector<float> samples;

    Buffer(int sampleRate, double seconds)
        : rate(sampleRate), samples(static_cast<std::size_t>(std::max(0.0, seconds) * sampleRate), 0.0f) {}

    // Seconds to a sample index, rounded down; negative times become 0. At 44100, 0.5 s is sample
    // 22050.
    std::size_t At(double seconds) const { return static_cast<std::size_t>(std::max(0.0, seconds) * rate); }
};

double Sine(double phase) {
    return std::sin(TWO_PI * phase);
}
/// A triangle wave: soft, like a small organ pipe.
double Triangle(double phase) {
    // p is the place within the cycle: the wave rises from -1 at p = 0 to 1 at 0.5, then falls
    // back.
    const double p = phase - std::floor(phase);
    return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
}
/// A square wave with its corners rounded off, for the bright chiptune tones.
double SoftSquare(double phase) {
    // tanh(4) is about 0.999, so the peaks sit almost at 1 while the crossings stay sloped.
    return std::tanh(4.0 * Sine(phase));
}

using Wave = double (*)(double);

/// Adds a tone that glides from `fromHz` to `toHz`, with a quick attack and an exponential decay.
void AddTone(Buffer& buffer, Wave wave, double start, double length, double fromHz, double toHz,
             double volume, double decay) {
    const std::size_t first = buffer.At(start);
    const std::size_t count = buffer.At(length);
    double phase = 0;
    // The second bound drops the part of a tone that would run past the buffer's end.
    for (std::size_t i = 0; i < count && first + i < buffer.samples.size(); ++i) {
        const double t = static_cast<double>(i) / buffer.rate;
        const double along = length > 0 ? t / length : 0;
        const double hz = fromHz + (toHz - fromHz) * along;
        // Phase is summed sample by sample because the pitch moves; multiplying the current hz by
        // t would glide too far. From 1500 to 900 Hz, the pitch halfway is 1200.
        phase += hz / buffer.rate;
        // Ramps of 4 ms in and 10 ms out keep the tone from clicking where it starts and stops.
        const double attack = std::min(1.0, t / 0.004);
        const double release = std::min(1.0, (length - t) / 0.01);
        const double envelope = attack * std::max(0.0, release) * std::exp(-decay * t);
        buffer.samples[first + i] += static_cast<float>(volume * envelope * wave(phase));
    }
}

/// Adds a burst of noise that fades out (the breath of a whoosh).
void AddNoise(Buffer& buffer, double start, double length, double volume) {
    // A fixed start value makes the noise identical on every run.
    std::uint32_t seed = 0x9E3779B9u;
    const std::size_t first = buffer.At(start);
    const std::size_t count = buffer.At(length);
    float smooth = 0;
    for (std::size_t i = 0; i < count && first + i < buffer.samples.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits, 0 to 16777215, divided by 2^23 give 0 to just under 2, shifted to -1 to
        // just under 1.
        const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        smooth += 0.25f * (white - smooth);  // a little darker than white noise
        const double t = static_cast<double>(i) / buffer.rate;
        // Half a sine wave: silent at both ends, loudest in the middle. A zero length never
        // divides here, as count is then 0.
        const double envelope = std::sin(std::numbers::pi * t / length);
        buffer.samples[first + i] += static_cast<float>(volume * envelope * smooth);
    }
}

std::vector<std::int16_t> ToSamples(const Buffer& buffer) {
    std::vector<std::int16_t> out(buffer.samples.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float clipped = std::clamp(buffer.samples[i], -1.0f, 1.0f);
        // 32000 stays below the 16-bit limit of 32767; 0.5 becomes 16000.
        out[i] = static_cast<std::int16_t>(std::lround(clipped * 32000.0f));
    }
    return out;
}

// Twelve semitones double the frequency: 12 gives 880 Hz, 3 about 523 Hz.
double Note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

}  // namespace

std::vector<std::int16_t> SynthesizeEffect(SoundEffect effect, int sampleRate) {
    const int rate = std::clamp(sampleRate, 8000, 96000);
    switch (effect) {
        case SoundEffect::Tap: {
            Buffer b(rate, 0.05);
            AddTone(b, Sine, 0, 0.05, 1500, 900, 0.45, 60);
            return ToSamples(b);
        }
        case SoundEffect::Coin: {
            Buffer b(rate, 0.22);
            AddTone(b, SoftSquare, 0, 0.06, Note(14), Note(14), 0.22, 8);      // B5
            AddTone(b, SoftSquare, 0.06, 0.16, Note(19), Note(19), 0.22, 14);  // E6
            return ToSamples(b);
        }
        case SoundEffect::Purchase: {
            Buffer b(rate, 0.34);
            const int steps[] = {3, 7, 10, 15};  // C5 E5 G5 C6
            // Notes start 60 ms apart and last 120 ms, so neighbours overlap; the last ends at
            // 0.30 s, inside the buffer.
            for (int i = 0; i < 4; ++i)
                AddTone(b, Triangle, 0.06 * i, 0.12, Note(steps[i]), Note(steps[i]), 0.35, 10);
            return ToSamples(b);
        }
        case SoundEffect::Merge: {
            Buffer b(rate, 0.42);
            AddNoise(b, 0, 0.25, 0.25);
            AddTone(b, Sine, 0, 0.25, 280, 900, 0.35, 3);
            AddTone(b, Triangle, 0.25, 0.17, Note(12), Note(12), 0.4, 16);  // A5 pop
            return ToSamples(b);
        }
        case SoundEffect::RushStart: {
            Buffer b(rate, 0.45);
            AddNoise(b, 0, 0.4, 0.2);
            AddTone(b, SoftSquare, 0, 0.4, 180, 1100, 0.18, 2);
            AddTone(b, Triangle, 0.05, 0.4, 360, 2200, 0.12, 3);
            return ToSamples(b);
        }
        case SoundEffect::Pass: {
            Buffer b(rate, 0.5);
            AddTone(b, Triangle, 0, 0.12, Note(10), Note(10), 0.35, 6);     // G5
            AddTone(b, Triangle, 0.12, 0.38, Note(15), Note(15), 0.38, 5);  // C6
            AddTone(b, Sine, 0.12, 0.38, Note(19), Note(19), 0.15, 5);      // E6 over it
            return ToSamples(b);
        }
        case SoundEffect::Notification: {
            Buffer b(rate, 0.6);
            AddTone(b, Sine, 0, 0.6, Note(12), Note(12), 0.3, 6);       // A5
            AddTone(b, Sine, 0.12, 0.48, Note(19), Note(19), 0.25, 7);  // E6
            return ToSamples(b);
        }
        case SoundEffect::Count:
            break;
    }
    return {};
}

std::vector<std::int16_t> SynthesizeMusicLoop(int sampleRate) {
    const int rate = std::clamp(sampleRate, 8000, 96000);
    constexpr double BEAT = 0.5;  // 120 beats a minute, four bars of four beats: eight seconds
    Buffer b(rate, 16 * BEAT);
    // I – vi – IV – V in C, one bar each: bass roots and the chord's notes (semitones from A4).
    const int roots[] = {-21, -24, -28, -26};  // C3 A2 F2 G2
    const int chords[][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
    const int tune[] = {3, 7, 10, 7, 0, 3, 7, 3, -4, 0, 3, 0, -2, 2, 5, 2};
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            const double at = (bar * 4 + beat) * BEAT;
            AddTone(b, Triangle, at, BEAT * 0.9, Note(roots[bar]), Note(roots[bar]), 0.22, 2.5);
            // Beats 0 to 3 take chord notes 0, 1, 2, 0, sounding half a beat after the bass.
            const int note = chords[bar][beat % 3];
            AddTone(b, Triangle, at + BEAT / 2, BEAT * 0.45, Note(note), Note(note), 0.08, 5);
            const int melody = tune[bar * 4 + beat] + 12;
            AddTone(b, Sine, at, BEAT * 0.8, Note(melody), Note(melody), 0.1, 3);
        }
    }
    // The last tones end by 7.975 s of the 8, so the loop restarts from silence.
    return ToSamples(b);
}

SoundBank SynthesizeSoundBank(int sampleRate) {
    SoundBank bank;
    // Stored after clamping, so the bank's rate matches its samples; 0 becomes 8000.
    bank.sampleRate = std::clamp(sampleRate, 8000, 96000);
    for (int i = 0; i < SOUND_EFFECT_COUNT; ++i)
        bank.effects[static_cast<std::size_t>(i)] =
            SynthesizeEffect(static_cast<SoundEffect>(i), bank.sampleRate);
    bank.music = SynthesizeMusicLoop(bank.sampleRate);
    return bank;
}

}  // namespace heave
