// Everything the game asks of the machine goes through this one interface.
// The real implementation lives in platform/sdl/, a recording fake in tests/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tav {

// Handles of loaded resources; -1 means "failed to load".
using ImageId = int;
using SoundId = int;

// The mouse's buttons and Escape are counted (ReadPresses); the other keys the game plays
// with come in the order they were pressed (ReadKeys), from the keyboard or a game controller.
enum class Key {
    LeftButton,
    RightButton,
    Escape,
    Up,
    Down,
    Left,
    Right,
    Next,      // Tab
    Previous,  // Shift+Tab
    Click,     // Space, a controller's A
    Enter,     // Return, the keypad's Enter
    Bin,       // Delete, X, a controller's B or X
    Backspace,
    LetterA,  // A to P follow in order
    LetterB,
    LetterC,
    LetterD,
    LetterE,
    LetterF,
    LetterG,
    LetterH,
    LetterI,
    LetterJ,
    LetterK,
    LetterL,
    LetterM,
    LetterN,
    LetterO,
    LetterP,
};

inline constexpr int kLetterKeys = 16;
// The key of letter n (0 for A) and the letter of a key (-1 for any other key).
inline Key LetterKey(int n) { return static_cast<Key>(static_cast<int>(Key::LetterA) + n); }
inline int LetterOf(Key key) {
    const int n = static_cast<int>(key) - static_cast<int>(Key::LetterA);
    return n >= 0 && n < kLetterKeys ? n : -1;
}

class Platform {
public:
    virtual ~Platform() = default;

    // --- Process and window ---------------------------------------------
    // Makes the folder that holds the program file the working directory and finds the game's
    // data from there (platform/layout.h). False, with *error naming the places looked in, when
    // there is none.
    virtual bool ChangeToProgramFolder(std::string* error) = 0;
    // Opens the fixed-size window centred on the desktop. False (with a
    // message in *error) when no window or renderer can be created.
    virtual bool OpenWindow(const std::string& title, int width, int height,
                            std::string* error) = 0;
    // Handles pending window-system events (input, close box, focus changes).
    virtual void PumpEvents() = 0;
    // Pointer position in drawing-area pixels; (0, 0) until it first moves in.
    virtual int PointerX() = 0;
    virtual int PointerY() = 0;
    // Presses since the previous read of the mouse's buttons or Escape; the read resets the
    // count.
    virtual int ReadPresses(Key key) = 0;
    // The other keys pressed since the previous read, oldest first; the read empties the list.
    virtual std::vector<Key> ReadKeys() = 0;
    // Returns whether a close request arrived, and clears it.
    virtual bool ReadCloseRequest() = 0;

    // --- Time and randomness --------------------------------------------
    // Milliseconds since the program started.
    virtual int32_t Millis() = 0;
    // Blocks until the 16 ms frame timer has ticked at least once since the
    // previous wait; consumes every tick that passed (no catch-up frames).
    virtual void WaitForTick() = 0;
    // Uniform integer in the inclusive range between a and b (either order).
    virtual int RandomInt(int a, int b) = 0;

    // --- Drawing ----------------------------------------------------------
    virtual void Clear() = 0;  // to white
    virtual void Show() = 0;   // never waits for vertical blank
    // Drawing state; clamped to 0..255 and 0..1.
    virtual void SetColour(int r, int g, int b) = 0;
    virtual void SetAlpha(float a) = 0;
    // Loads a PNG and cuts it into 64 x 64 frames (frames > 1) or keeps it
    // whole (frames == 1). Returns -1 and fills *error when it fails.
    virtual ImageId LoadImage(const std::string& path, int frames, std::string* error) = 0;
    // Size of one frame.
    virtual int ImageWidth(ImageId image) = 0;
    virtual int ImageHeight(ImageId image) = 0;
    // Draws a frame unscaled, centred on (x, y), in the current colour and alpha.
    virtual void DrawImage(ImageId image, int frame, float x, float y) = 0;
    // One-pixel line including both end pixels.
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    // Loads a TrueType font at a pixel size and makes it current. When the
    // file cannot be used the platform looks for a system match for the same
    // family, and failing that keeps its built-in 8 x 16 font. In text, each
    // byte is one character code (0..255); codes the font lacks are skipped.
    virtual void LoadFont(const std::string& path, int pixelSize) = 0;
    virtual int TextWidth(const std::string& text) = 0;  // sum of whole-pixel advances
    virtual int TextHeight() = 0;                        // line height
    // Draws text with the top-left corner of its line box at (x, y).
    virtual void DrawText(const std::string& text, int x, int y) = 0;

    // --- Audio -----------------------------------------------------------
    // Decodes an OGG Vorbis file in full. -1 and *error when it fails.
    virtual SoundId LoadSound(const std::string& path, std::string* error) = 0;
    // Starts a new non-looping voice on a new channel; returns the channel.
    // The voices started during a frame begin together when it is shown.
    virtual int PlaySound(SoundId sound) = 0;
    // Linear volume 0..1, applied as an attenuation of (1 - v^0.1) * 100 dB.
    virtual void SetChannelVolume(int channel, float volume) = 0;
};

}  // namespace tav
