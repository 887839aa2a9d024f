// Windows: the system's sound layer prints nothing of its own; nothing to quieten.
#include "platform/machine_audio.h"

namespace tav {

void QuietenSoundLibraries() {}

// DirectSound takes the game's period: SDL gives it a buffer of eight periods and writes
// each period as the one before it starts playing. SDL's default driver here (WASAPI)
// leaves the game's period aside and keeps only one or two of the system's own 10 ms periods
// queued, which runs dry whenever the audio thread is kept waiting that long.
const char* PreferredAudioDriver() { return "directsound"; }

}  // namespace tav
