// The SDL audio device and the sounds played through it. Sounds are decoded
// and converted to the device's format once, at load; the audio thread only
// mixes. With no device every sound still loads and plays, silently.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/decode.h"
#include "platform/mixer.h"

namespace tav {

class SdlAudio {
public:
    SdlAudio() = default;
    ~SdlAudio() { Close(); }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // How the device is fed. The audio thread mixes one period at a time; the sound server
    // (PulseAudio) is kept that far ahead of the speaker, so a busy machine may keep the audio
    // thread waiting that long without a gap, and a sound started in a frame reaches the
    // speaker within about a period plus that buffer (under 60 ms). The period is the
    // build's choice for the target (TAV_AUDIO_PERIOD_FRAMES in CMakeLists.txt).
    static constexpr int kPeriodFrames = TAV_AUDIO_PERIOD_FRAMES;
    static constexpr int kServerBufferMs = 40;

    // Opens the default output device; stays silent when there is none. A player's own
    // PULSE_LATENCY_MSEC is kept; the other values are for measuring (bench/), where a
    // buffer of 0 leaves the server buffer to SDL (one period).
    void Open(int periodFrames = kPeriodFrames, int serverBufferMs = kServerBufferMs);
    void Close();
    bool HasDevice() const { return device_ != 0; }
    int Rate() const { return rate_; }
    int Channels() const { return channels_; }

    // The sound in the device's format (empty without a device).
    std::shared_ptr<const SampleBuffer> Convert(const DecodedSound& sound) const;
    // Starts a voice; returns its new channel. Heard from the next Commit.
    int Play(std::shared_ptr<const SampleBuffer> samples);
    void SetVolume(int channel, float volume);
    // Hands the voices started since the last call to the audio thread.
    void Commit();
    // Voices still on the mixer (for tests).
    size_t VoiceCount();

private:
    // Starts SDL's audio with the driver its hint names and opens the default device.
    bool OpenDevice(int periodFrames);
    static void Fill(void* self, uint8_t* stream, int length);

    uint32_t device_ = 0;
    bool subsystemUp_ = false;
    int rate_ = 0;
    int channels_ = 0;
    Mixer mixer_;
    int silentChannel_ = 0;  // channels handed out when there is no device
};

}  // namespace tav
