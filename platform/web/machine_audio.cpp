// The browser: its sound layer prints nothing of its own; nothing to quieten.
#include "platform/machine_audio.h"

namespace tav {

void QuietenSoundLibraries() {}

}  // namespace tav
