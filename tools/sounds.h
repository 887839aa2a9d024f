// The game's sound effects, synthesised from oscillators, envelopes and filtered noise,
// and written as mono Ogg Vorbis.
#pragma once

#include <string>
#include <vector>

namespace tav::assets {

constexpr int kSampleRate = 44100;

struct SoundStats {
    std::string name;
    double seconds;
    double peakDb;     // before encoding
    double rmsDb;      // over the whole sound
    double loudestDb;  // RMS of the loudest 50 ms
};

// Writes the six sounds into sfxDir and returns their figures.
std::vector<SoundStats> WriteSounds(const std::string& sfxDir);

}  // namespace tav::assets
