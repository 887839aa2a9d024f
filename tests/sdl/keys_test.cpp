// The keys as the real SDL platform hears them: which keyboard events are which of the game's
// keys, and a game controller, through SDL's virtual joystick, plugged in while the game runs:
// its buttons and stick as keys, and a whole game played with it, menu to table.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "rules/board.h"
#include "shell/frame_loop.h"
#include "shell/screens.h"
#include "storage/score_table.h"
#include "ui/globals.h"
#include "ui/key_pointer.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

class SdlKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // SDL passes a controller on only to a program with a window in front, which the
        // offscreen driver's never is.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        oldFolder_ = fs::current_path();
        oldPlatform_ = platform;
        folder_ = fs::temp_directory_path() / ("tav_sdl_keys_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Data" / "Level");
        // The game's own pictures and sounds; levels of the test's own.
        for (const char* part : {"gfx", "gfx-2x", "sfx"})
            fs::create_directory_symlink(fs::path(TAV_SOURCE_DIR) / "Data" / part,
                                         folder_ / "Data" / part);
        fs::current_path(folder_);
        machine_ = std::make_unique<SdlPlatform>();
        std::string error;
        ASSERT_TRUE(machine_->OpenWindow("Tavrimo", 896, 768, &error)) << error;
    }
    void TearDown() override {
        for (SDL_Joystick* stick : sticks_) SDL_JoystickClose(stick);
        for (int index : virtual_) SDL_JoystickDetachVirtual(index);
        ResetAllGlobals();
        platform = oldPlatform_;
        machine_.reset();
        fs::current_path(oldFolder_);
        fs::remove_all(folder_);
    }

    // The keys of one SDL keyboard event.
    std::vector<Key> KeysOf(SDL_Keycode sym, uint16_t mod = KMOD_NONE, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        event.key.repeat = repeat ? 1 : 0;
        machine_->HandleEvent(event);
        event.type = SDL_KEYUP;  // letting go is no key
        machine_->HandleEvent(event);
        return machine_->ReadKeys();
    }

    // A virtual game controller with every button and axis of SDL's standard layout, plugged
    // in now; the platform hears of it at its next events.
    SDL_Joystick* PlugInController() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // SDL maps a virtual controller's buttons and axes from these, in its own order.
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "Tavrimo test controller";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        if (index < 0) return nullptr;
        virtual_.push_back(index);
        SDL_Joystick* stick = SDL_JoystickOpen(index);
        EXPECT_NE(stick, nullptr) << SDL_GetError();
        if (stick) sticks_.push_back(stick);
        return stick;
    }

    // Presses and lets go of a button, then the platform handles what came of it.
    std::vector<Key> Press(SDL_Joystick* stick, SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(stick, button, SDL_PRESSED);
        machine_->PumpEvents();
        SDL_JoystickSetVirtualButton(stick, button, SDL_RELEASED);
        machine_->PumpEvents();
        return machine_->ReadKeys();
    }
    std::vector<Key> Tilt(SDL_Joystick* stick, SDL_GameControllerAxis axis, int16_t value) {
        SDL_JoystickSetVirtualAxis(stick, axis, value);
        machine_->PumpEvents();
        return machine_->ReadKeys();
    }

    std::unique_ptr<SdlPlatform> machine_;
    std::vector<SDL_Joystick*> sticks_;
    std::vector<int> virtual_;
    Platform* oldPlatform_ = nullptr;
    fs::path folder_, oldFolder_;
};

using Keys = std::vector<Key>;

TEST_F(SdlKeysTest, KeyboardEventsAreTheGamesKeys) {
    struct Case {
        const char* what;
        SDL_Keycode sym;
        uint16_t mod;
        bool repeat;
        Keys keys;
    } cases[] = {
        {"up", SDLK_UP, KMOD_NONE, false, {Key::Up}},
        {"down", SDLK_DOWN, KMOD_NONE, false, {Key::Down}},
        {"left", SDLK_LEFT, KMOD_NONE, false, {Key::Left}},
        {"right", SDLK_RIGHT, KMOD_NONE, false, {Key::Right}},
        {"an arrow held repeats", SDLK_RIGHT, KMOD_NONE, true, {Key::Right}},
        {"Tab", SDLK_TAB, KMOD_NONE, false, {Key::Next}},
        {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, false, {Key::Previous}},
        {"Space", SDLK_SPACE, KMOD_NONE, false, {Key::Click}},
        {"Space held clicks once", SDLK_SPACE, KMOD_NONE, true, {}},
        {"Return", SDLK_RETURN, KMOD_NONE, false, {Key::Enter}},
        {"Return held", SDLK_RETURN, KMOD_NONE, true, {}},
        {"the keypad's Enter", SDLK_KP_ENTER, KMOD_NONE, false, {Key::Enter}},
        {"Delete", SDLK_DELETE, KMOD_NONE, false, {Key::Bin}},
        {"X", SDLK_x, KMOD_NONE, false, {Key::Bin}},
        {"Delete held bins once", SDLK_DELETE, KMOD_NONE, true, {}},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, false, {Key::Backspace}},
        {"A", SDLK_a, KMOD_NONE, false, {Key::LetterA}},
        {"P", SDLK_p, KMOD_NONE, false, {Key::LetterP}},
        {"Shift+G", SDLK_g, KMOD_LSHIFT, false, {Key::LetterG}},
        {"a letter held types once", SDLK_c, KMOD_NONE, true, {}},
        {"Q is no letter of the tiles", SDLK_q, KMOD_NONE, false, {}},
        {"Escape is counted apart", SDLK_ESCAPE, KMOD_NONE, false, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(KeysOf(c.sym, c.mod, c.repeat), c.keys) << c.what;
    EXPECT_EQ(machine_->ReadPresses(Key::Escape), 1);
    EXPECT_EQ(machine_->ReadPresses(Key::LeftButton), 0) << "no key is a mouse button";

    // Keys in the order pressed; a focus change drops those not yet read.
    KeysOf(SDLK_UP);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    for (SDL_Keycode sym : {SDLK_b, SDLK_a, SDLK_SPACE}) {
        key.key.keysym.sym = sym;
        machine_->HandleEvent(key);
    }
    EXPECT_EQ(machine_->ReadKeys(), (Keys{Key::LetterB, Key::LetterA, Key::Click}));
    EXPECT_TRUE(machine_->ReadKeys().empty()) << "a read empties the list";
    machine_->HandleEvent(key);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    machine_->HandleEvent(focus);
    EXPECT_TRUE(machine_->ReadKeys().empty());
}

TEST_F(SdlKeysTest, AControllerPluggedInWorksAtOnce) {
    machine_->PumpEvents();
    EXPECT_EQ(machine_->OpenControllers(), 0u);
    SDL_Joystick* stick = PlugInController();
    ASSERT_NE(stick, nullptr);
    machine_->PumpEvents();
    EXPECT_EQ(machine_->OpenControllers(), 1u);

    struct Case {
        SDL_GameControllerButton button;
        Keys keys;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {Key::Up}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {Key::Down}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {Key::Left}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {Key::Right}},
        {SDL_CONTROLLER_BUTTON_A, {Key::Click}},
        {SDL_CONTROLLER_BUTTON_B, {Key::Bin}},
        {SDL_CONTROLLER_BUTTON_X, {Key::Bin}},
        {SDL_CONTROLLER_BUTTON_Y, {}},
        {SDL_CONTROLLER_BUTTON_START, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Press(stick, c.button), c.keys) << c.button;

    // The left stick: one arrow as it is pushed past half way, none while it stays there or
    // comes back only part way, another once it has been let go and pushed again.
    EXPECT_EQ(Tilt(stick, SDL_CONTROLLER_AXIS_LEFTX, 8000), Keys{});
    EXPECT_EQ(Tilt(stick, SDL_CONTROLLER_AXIS_LEFTX, 20000), Keys{Key::Right});
    EXPECT_EQ(Tilt(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767), Keys{});
    EXPECT_EQ(Tilt(stick, SDL_CONTROLLER_AXIS_LEFTX, 12000), Keys{});
    EXPECT_EQ(Tilt(stick, SDL_CONTROLLER_AXIS_LEFTX, 20000), Keys{});
    EXPECT_EQ(Tilt(stick, SDL_CONTROLLER_AXIS_LEFTX, 0), Keys{});
    EXPECT_EQ(Tilt(stick, SDL_CONTROLLER_AXIS_LEFTX, 20000), Keys{Key::Right});
    EXPECT_EQ(Tilt(stick, SDL_CONTROLLER_AXIS_LEFTX, -20000), Keys{Key::Left});
    EXPECT_EQ(Tilt(stick, SDL_CONTROLLER_AXIS_LEFTX, 0), Keys{});
    EXPECT_EQ(Tilt(stick, SDL_CONTROLLER_AXIS_LEFTY, -30000), Keys{Key::Up});
    EXPECT_EQ(Tilt(stick, SDL_CONTROLLER_AXIS_LEFTY, 30000), Keys{Key::Down});
    EXPECT_EQ(Tilt(stick, SDL_CONTROLLER_AXIS_RIGHTX, 30000), Keys{}) << "the right stick";

    // Pulled out, it is closed.
    SDL_JoystickClose(stick);
    sticks_.clear();
    SDL_JoystickDetachVirtual(virtual_.back());
    virtual_.clear();
    machine_->PumpEvents();
    EXPECT_EQ(machine_->OpenControllers(), 0u);
}

// Menu to table with a controller alone, through the game's frames on the real platform.
TEST_F(SdlKeysTest, AWholeGameByController) {
    // One target in cell (5, 3), left of the board's centre cell (6, 4) and one up.
    std::ofstream("Data/Level/001.txt") << "0000000000000\n0000000000000\n0000000000000\n"
                                           "0000010000000\n";
    ResetAllGlobals();
    platform = machine_.get();
    std::string error;
    for (auto [handle, path, frames] :
         {std::tuple{&imgInstruction, "Steuerung.png", 1}, std::tuple{&imgExit, "Exit.png", 2},
          std::tuple{&imgTrash, "Trash.png", 2}, std::tuple{&imgButtons, "XOk.png", 8},
          std::tuple{&imgTiles, "TileSet.png", 16}, std::tuple{&imgColours, "colors6x64.png", 6},
          std::tuple{&imgSpecial, "Spezial.png", 1}, std::tuple{&imgGlow, "Schein.png", 1},
          std::tuple{&imgVolume, "snd.png", 8}}) {
        *handle = machine_->LoadImage(std::string("Data\\gfx\\") + path, frames, &error);
        ASSERT_GE(*handle, 0) << path << ": " << error;
    }
    ScoreEntry::LoadScores();
    volumeLevel = 3;  // silent

    ASSERT_TRUE(RunFrame());  // the title, before the controller is there
    SDL_Joystick* stick = PlugInController();
    ASSERT_NE(stick, nullptr);
    // A button pressed in one frame and let go in the next, then a frame to see what it did;
    // the clicks that reached the frames' input.
    auto press = [&](SDL_GameControllerButton button) {
        int clicks = 0;
        SDL_JoystickSetVirtualButton(stick, button, SDL_PRESSED);
        EXPECT_TRUE(RunFrame());
        clicks += leftHit;
        SDL_JoystickSetVirtualButton(stick, button, SDL_RELEASED);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(RunFrame());
            clicks += leftHit;
        }
        return clicks;
    };
    ASSERT_TRUE(RunFrame());
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_A), 1);  // the title's OK
    ASSERT_EQ(screen, kMenu);
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_A), 1);  // Play
    ASSERT_EQ(screen, kPlay);
    EXPECT_EQ(mouseX, 448);
    EXPECT_EQ(mouseY, 416) << "on the board's centre cell";

    // Up beside the target, onto cell (6, 3), and A there: one click on the cell.
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_DPAD_UP), 0);
    EXPECT_EQ(mouseX, 448);
    EXPECT_EQ(mouseY, 352);
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_A), 1);
    // B bins the tile in hand: the score changes (a joker pays, any other tile costs).
    const int before = score;
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_B), 0) << "the bin is no click";
    EXPECT_NE(score, before);
    // The stick to the board's top row, to column 1, and up onto the end-game button.
    for (int i = 0; i < 3; ++i) {
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -30000);
        EXPECT_TRUE(RunFrame());
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
        EXPECT_TRUE(RunFrame());
    }
    EXPECT_EQ(mouseY, 160);
    for (int i = 0; i < 5; ++i) press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(mouseX, 128);
    press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(mouseX, 96);
    EXPECT_EQ(mouseY, 32);
    const int points = score;
    press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(screen, kNameEntry);

    // The letter tile A, where the pointer starts, then down to the OK.
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(nameInput, "A");
    for (int i = 0; i < 4; ++i) press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(mouseX, 448);
    EXPECT_EQ(mouseY, 720);
    press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(screen, kHighScores);
    EXPECT_EQ(
        std::count_if(scoreList.begin(), scoreList.end(),
                      [&](const ScoreEntry& e) { return e.name == "A" && e.points == points; }),
        1);
    press(SDL_CONTROLLER_BUTTON_A);  // the table's OK
    EXPECT_EQ(screen, kMenu);
}

}  // namespace
}  // namespace tav
