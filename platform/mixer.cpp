/*
 * Turns volumes into gains and sums the started voices into 16-bit output. Play adds a silent
 * voice, SetVolume may then adjust it, Commit starts it, and Mix advances the playing voices and
 * drops the finished ones. These calls share voices_ without a lock of their own.
 */
#include "platform/mixer.h"

#include <algorithm>
#include <cmath>

namespace tav {

double AttenuationDb(float volume) {
    const double v = std::clamp(static_cast<double>(volume), 0.0, 1.0);
    const double db = (1.0 - std::pow(v, 0.1)) * 100.0;
    return std::trunc(db * 100.0) / 100.0;
}

float VolumeToGain(float volume) {
    // At zero AttenuationDb gives 100 dB, a gain of 0.00001 and not silence, so zero is answered
    // here.
    if (!(volume > 0.0f)) return 0.0f;  // also catches NaN
    return static_cast<float>(std::pow(10.0, -AttenuationDb(volume) / 20.0));
}

int Mixer::Play(std::shared_ptr<const SampleBuffer> samples) {
    const int channel = ++lastChannel_;
    // Null or empty samples still use up a channel number, but no voice is stored for it.
    if (samples && !samples->empty())
        voices_.push_back({channel, std::move(samples), 0, 1.0f, false});
    return channel;
}

void Mixer::Commit() {
    for (Voice& voice : voices_) voice.playing = true;
}

void Mixer::SetVolume(int channel, float volume) {
    for (Voice& voice : voices_)
        if (voice.channel == channel) voice.gain = VolumeToGain(volume);
}

void Mixer::Mix(int16_t* out, size_t count) {
    sum_.assign(count, 0.0f);
    for (Voice& voice : voices_) {
        if (!voice.playing) continue;
        const SampleBuffer& samples = *voice.samples;
        const size_t n = std::min(count, samples.size() - voice.position);
        for (size_t i = 0; i < n; ++i) sum_[i] += samples[voice.position + i] * voice.gain;
        voice.position += n;
    }
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(sum_[i], -32768.0f, 32767.0f)));
    std::erase_if(voices_, [](const Voice& v) { return v.position >= v.samples->size(); });
}

}  // namespace tav
