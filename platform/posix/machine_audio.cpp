// Linux: ALSA's library prints its own complaints to standard error, for example when the
// machine has no sound card; the game runs silently then and says nothing. SDL loads the
// library by name, so this finds the same copy.
#include <dlfcn.h>

#include "platform/machine_audio.h"

namespace tav {

namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietenSoundLibraries() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(&IgnoreAlsaMessage);
    // The handle stays open: the handler must outlive every use of the library.
}

// SDL picks among the system's sound servers itself (PulseAudio, PipeWire, ALSA).
const char* PreferredAudioDriver() { return nullptr; }

}  // namespace tav
