#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <string>

#include "platform/machine_audio.h"

namespace tav {

void SdlAudio::Open(int periodFrames, int serverBufferMs) {
    if (device_ != 0) return;
    // SDL asks the PulseAudio server for a buffer of one period only, which runs dry as
    // soon as the audio thread waits a little; the client library takes a deeper one from
    // its environment. Other audio systems ignore it.
    if (serverBufferMs > 0)
        SDL_setenv("PULSE_LATENCY_MSEC", std::to_string(serverBufferMs).c_str(), 0);
    // The machine's preferred driver first (a player's SDL_AUDIODRIVER overrides the hint),
    // then SDL's own order; with no device from either the game plays silently.
    const char* preferred = PreferredAudioDriver();
    if (preferred != nullptr && SDL_SetHint(SDL_HINT_AUDIODRIVER, preferred) &&
        OpenDevice(periodFrames))
        return;
    if (preferred != nullptr) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    OpenDevice(periodFrames);
}

bool SdlAudio::OpenDevice(int periodFrames) {
    QuietenSoundLibraries();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(periodFrames);
    want.callback = &SdlAudio::Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The rate may follow the device; SDL converts anything else for us.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    subsystemUp_ = true;
    rate_ = have.freq;
    channels_ = have.channels;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::Close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (subsystemUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemUp_ = false;
}

std::shared_ptr<const SampleBuffer> SdlAudio::Convert(const DecodedSound& sound) const {
    auto out = std::make_shared<SampleBuffer>();
    if (device_ == 0 || sound.samples.empty()) return out;
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(sound.channels), sound.rate,
                           AUDIO_S16SYS, static_cast<Uint8>(channels_), rate_);
    if (!stream) return out;
    const int bytes = static_cast<int>(sound.samples.size() * sizeof(int16_t));
    if (SDL_AudioStreamPut(stream, sound.samples.data(), bytes) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        const int available = SDL_AudioStreamAvailable(stream);
        out->resize(static_cast<size_t>(available) / sizeof(int16_t));
        const int got = SDL_AudioStreamGet(stream, out->data(), available);
        out->resize(got > 0 ? static_cast<size_t>(got) / sizeof(int16_t) : 0);
    }
    SDL_FreeAudioStream(stream);
    return out;
}

int SdlAudio::Play(std::shared_ptr<const SampleBuffer> samples) {
    if (device_ == 0) return ++silentChannel_;
    SDL_LockAudioDevice(device_);
    const int channel = mixer_.Play(std::move(samples));
    SDL_UnlockAudioDevice(device_);
    return channel;
}

void SdlAudio::SetVolume(int channel, float volume) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mixer_.SetVolume(channel, volume);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Commit() {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mixer_.Commit();
    SDL_UnlockAudioDevice(device_);
}

size_t SdlAudio::VoiceCount() {
    if (device_ == 0) return 0;
    SDL_LockAudioDevice(device_);
    const size_t count = mixer_.VoiceCount();
    SDL_UnlockAudioDevice(device_);
    return count;
}

// Runs on the audio thread, with the device lock held by SDL.
void SdlAudio::Fill(void* self, uint8_t* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(self);
    audio->mixer_.Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 2);
}

}  // namespace tav
