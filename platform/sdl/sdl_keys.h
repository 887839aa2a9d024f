// The keys the game plays with, from SDL's keyboard and game controller events, and the
// controllers themselves, opened as they are plugged in (SDL reports those there at the start
// as plugged in too). A controller's d-pad and left stick are the arrow keys, A clicks, B and
// X bin.
#pragma once

#include <map>
#include <vector>

#include "platform/platform.h"

union SDL_Event;

namespace tav {

class SdlControllers {
public:
    SdlControllers() = default;
    ~SdlControllers() { CloseAll(); }
    SdlControllers(const SdlControllers&) = delete;
    SdlControllers& operator=(const SdlControllers&) = delete;

    // Starts SDL's game controller support; false (and no controllers) where it has none.
    bool Start();
    void CloseAll();
    // Adds to *keys the keys of a keyboard or controller event, and opens or closes a
    // controller plugged in or pulled out.
    void Follow(const SDL_Event& event, std::vector<Key>* keys);
    size_t Open() const { return open_.size(); }

private:
    // Where an open controller's left stick is pushed: -1, 0 or 1 on each axis.
    struct Stick {
        int x = 0, y = 0;
    };
    bool up_ = false;
    std::map<int, Stick> open_;  // by the joystick's instance id, which SDL finds it by
};

}  // namespace tav
