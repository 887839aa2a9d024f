#include "shell/screens.h"

namespace tav {

int32_t titleNextStepMs = 0, titleRowToggle = 0, titleStepCount = 0, titleFixedColour = 0,
        titleFixedFace = 0;
bool titleStarted = false;
std::string nameInput;

void TitleScreen() {}
void MenuScreen() {}
void PlayScreen() {}
void HighScoresScreen() {}
void NameEntryScreen() {}
void ResetScreens() {}

}  // namespace tav
