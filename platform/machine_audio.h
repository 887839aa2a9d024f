// What each target does before SDL opens its sound layer (platform/<target>/machine_audio.cpp).
#pragma once

namespace tav {

// Keeps the system's sound libraries from writing to standard error: a machine without a
// sound card plays silently and says nothing.
void QuietenSoundLibraries();

// The SDL audio driver to try before SDL's own order, or nullptr for SDL's order alone. A
// player's SDL_AUDIODRIVER comes first all the same.
const char* PreferredAudioDriver();

}  // namespace tav
