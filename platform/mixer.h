// Sums the playing sounds into the audio device's buffer. Pure: it knows
// nothing of the device. Every sample buffer is already in the device's
// layout (16-bit, interleaved, the device's channel count and rate).
//
// Not thread-safe by itself: the SDL layer holds the audio device lock around
// every call, since Mix runs on the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tav {

using SampleBuffer = std::vector<int16_t>;

// The attenuation for a linear volume v (clamped to 0..1), in decibels below
// full scale, truncated to hundredths: (1 - v^0.1) * 100. 0 at v = 1,
// 3.97 at 2/3, 10.40 at 1/3.
double AttenuationDb(float volume);
// The amplitude factor for a volume: 10^(-dB / 20), and exactly 0 at v <= 0.
float VolumeToGain(float volume);

class Mixer {
public:
    // Adds a new voice at full volume; returns its channel, a number never
    // used before (channels count up from 1). The voice is heard from the next
    // Commit on: the game sets a sound's volume right after starting it, and
    // the audio thread must not mix a first buffer at full volume in between.
    int Play(std::shared_ptr<const SampleBuffer> samples);
    // Sets a channel's volume; a finished or unknown channel is ignored.
    void SetVolume(int channel, float volume);
    // Every voice added since the previous Commit begins to play.
    void Commit();
    // Writes count samples: the sum of every playing voice, saturated to 16
    // bits. Voices that reach their end are dropped.
    void Mix(int16_t* out, size_t count);

    size_t VoiceCount() const { return voices_.size(); }

private:
    struct Voice {
        int channel;
        std::shared_ptr<const SampleBuffer> samples;
        size_t position;
        float gain;
        bool playing;
    };
    std::vector<Voice> voices_;
    std::vector<float> sum_;  // kept between calls so Mix does not allocate
    int lastChannel_ = 0;
};

}  // namespace tav
