// The globals every part of the game reads: window size, the per-frame clock
// and input snapshot, hover flags, current screen, volume, game state and the
// image and sound handles. The frame loop samples them; screens and rules
// change the game state.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace tav {

inline constexpr int32_t windowWidth = 896;
inline constexpr int32_t windowHeight = 768;

// The machine; set once at start-up (or by a test's set-up).
extern Platform* platform;

// Screens.
enum ScreenId : int32_t { kTitle = 0, kMenu = 1, kPlay = 2, kHighScores = 3, kNameEntry = 4 };

extern int32_t screen;
extern int32_t volumeLevel;  // 0 full, 1 two thirds, 2 one third, 3 silent
extern int32_t nowMs;        // the clock, sampled once at the start of the frame

// The frame-input snapshot.
extern int32_t mouseX;
extern int32_t mouseY;
extern int32_t leftHit;
extern int32_t rightHit;

struct FrameInput {
    int32_t mouseX, mouseY, leftHit, rightHit;
};
FrameInput SaveFrameInput();
void RestoreFrameInput(const FrameInput& input);

extern bool hoverNow;
extern bool hoverPrev;

// Game state.
extern int32_t score;
extern int32_t levelCounter;
extern int32_t targetsLeft;
extern int32_t deadlineSec;

// Adds to score, saturating at the 32-bit limits instead of wrapping.
void AddToScore(int64_t delta);
// Saturating conversion of a double to a 32-bit score (truncates toward zero).
int32_t SaturateScore(double value);

// Image handles.
extern ImageId imgInstruction;  // Steuerung.png, 1 frame
extern ImageId imgExit;         // Exit.png, 2 frames
extern ImageId imgTrash;        // Trash.png, 2 frames
extern ImageId imgButtons;      // XOk.png, 8 frames
extern ImageId imgTiles;        // TileSet.png, 16 frames
extern ImageId imgColours;      // colors6x64.png, 6 frames
extern ImageId imgSpecial;      // Spezial.png, 1 frame
extern ImageId imgGlow;         // Schein.png, 1 frame
extern ImageId imgVolume;       // snd.png, 8 frames

// Sound handles.
extern SoundId sndClick;    // ButtonHit.ogg
extern SoundId sndHover;    // ButtonPit.ogg
extern SoundId sndLine;     // erease.ogg
extern SoundId sndTrash;    // trash.ogg
extern SoundId sndRefusal;  // mhmh.ogg
extern SoundId sndPlace;    // setz.ogg

// Puts every global of this file back to its first value (handles and the
// platform pointer are kept).
void ResetUiGlobals();

}  // namespace tav
