// The five screen handlers; the frame loop calls the one of `screen` each frame.
#pragma once

#include <cstdint>
#include <string>

namespace tav {

void TitleScreen();
void MenuScreen();
void PlayScreen();
void HighScoresScreen();
void NameEntryScreen();

// State of the title demonstration.
extern int32_t titleNextStepMs;
extern int32_t titleRowToggle;
extern int32_t titleStepCount;
extern int32_t titleFixedColour;
extern int32_t titleFixedFace;
extern bool titleStarted;  // the first values are set at the first Title frame

// The name being spelled on the NameEntry screen.
extern std::string nameInput;

// Where the keyboard's pointer starts on the current screen: its main action (the title's and
// the table's OK, the menu's Play, the board's centre cell, the first letter tile).
void KeyHome(int32_t* x, int32_t* y);

void ResetScreens();

}  // namespace tav
