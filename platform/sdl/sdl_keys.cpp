#include "platform/sdl/sdl_keys.h"

#include <SDL.h>

namespace tav {

namespace {

// A stick counts as pressed towards a side once pushed half its way, and let go once back
// within a quarter, so a stick held near the threshold does not flicker between the two.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 8192;

bool KeyOfKeyboard(const SDL_KeyboardEvent& event, Key* key) {
    const SDL_Keycode sym = event.keysym.sym;
    // The arrows repeat while held; a click, a bin or a letter is one press of the key.
    switch (sym) {
        case SDLK_UP: *key = Key::Up; return true;
        case SDLK_DOWN: *key = Key::Down; return true;
        case SDLK_LEFT: *key = Key::Left; return true;
        case SDLK_RIGHT: *key = Key::Right; return true;
        default: break;
    }
    if (event.repeat) return false;
    if (sym >= SDLK_a && sym < SDLK_a + kLetterKeys) {
        *key = LetterKey(sym - SDLK_a);
        return true;
    }
    switch (sym) {
        case SDLK_TAB: *key = (event.keysym.mod & KMOD_SHIFT) ? Key::Previous : Key::Next; break;
        case SDLK_SPACE: *key = Key::Click; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: *key = Key::Enter; break;
        case SDLK_DELETE:
        case SDLK_x: *key = Key::Bin; break;
        case SDLK_BACKSPACE: *key = Key::Backspace; break;
        default: return false;
    }
    return true;
}

bool KeyOfButton(uint8_t button, Key* key) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: *key = Key::Up; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: *key = Key::Down; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: *key = Key::Left; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: *key = Key::Right; return true;
        case SDL_CONTROLLER_BUTTON_A: *key = Key::Click; return true;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_X: *key = Key::Bin; return true;
        default: return false;
    }
}

// The side an axis is pushed to (-1, 0 or 1), from where it was.
int StickSide(int value, int was) {
    if (value >= kStickPress) return 1;
    if (value <= -kStickPress) return -1;
    if (was != 0 && value * was > kStickRelease) return was;  // not yet let go
    return 0;
}

}  // namespace

bool SdlControllers::Start() {
    if (!up_) up_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return up_;
}

void SdlControllers::CloseAll() {
    for (const auto& [id, stick] : open_)
        SDL_GameControllerClose(SDL_GameControllerFromInstanceID(id));
    open_.clear();
    if (up_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    up_ = false;
}

void SdlControllers::Follow(const SDL_Event& event, std::vector<Key>* keys) {
    Key key{};
    switch (event.type) {
        case SDL_KEYDOWN:
            if (KeyOfKeyboard(event.key, &key)) keys->push_back(key);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // The device's index then; from here on it is known by its instance id.
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                // Opened twice (reported at the start and again as plugged in), it is closed
                // once: SDL counts the opens.
                const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
                if (open_.count(id) != 0)
                    SDL_GameControllerClose(controller);
                else
                    open_[id] = Stick{};
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = open_.find(event.cdevice.which); it != open_.end()) {
                SDL_GameControllerClose(SDL_GameControllerFromInstanceID(it->first));
                open_.erase(it);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (KeyOfButton(event.cbutton.button, &key)) keys->push_back(key);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            auto it = open_.find(event.caxis.which);
            if (it == open_.end()) break;
            Stick& stick = it->second;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                const int side = StickSide(event.caxis.value, stick.x);
                if (side != 0 && side != stick.x)
                    keys->push_back(side > 0 ? Key::Right : Key::Left);
                stick.x = side;
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                const int side = StickSide(event.caxis.value, stick.y);
                if (side != 0 && side != stick.y) keys->push_back(side > 0 ? Key::Down : Key::Up);
                stick.y = side;
            }
            break;
        }
        default: break;
    }
}

}  // namespace tav
