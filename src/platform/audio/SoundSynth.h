#pragma once
// The game's sounds, made by the program itself at start: short synthesised effects and a music loop of
// a few bars, so the game ships no recorded sound. The same call always gives the same samples.

#include <cstdint>
#include <vector>

#include "platform/audio/Audio.h"

namespace heave {

/// Samples per second of every synthesised sound.
inline constexpr int SYNTH_SAMPLE_RATE = 22050;

std::vector<std::int16_t> SynthesizeEffect(SoundEffect effect, int sampleRate = SYNTH_SAMPLE_RATE);
/// A seamless loop of eight seconds: a bass line, chords and a little tune.
std::vector<std::int16_t> SynthesizeMusicLoop(int sampleRate = SYNTH_SAMPLE_RATE);
SoundBank SynthesizeSoundBank(int sampleRate = SYNTH_SAMPLE_RATE);

}  // namespace heave
