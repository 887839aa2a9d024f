// The browser: its sound layer prints nothing of its own; nothing to quieten.
#include "platform/machine_audio.h"

namespace tav {

void QuietenSoundLibraries() {}

// The browser has one sound layer.
const char* PreferredAudioDriver() { return nullptr; }

}  // namespace tav
