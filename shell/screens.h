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

void ResetScreens();

}  // namespace tav
