// Tavrimo: start up, run frames until the player quits, save, close.
#include "platform/sdl/sdl_platform.h"
#include "shell/frame_loop.h"

int main(int, char**) {
    tav::SdlPlatform machine;
    if (!tav::StartUp(machine)) return 1;
    while (tav::RunFrame()) {}
    tav::RunExitHooks();
    machine.CloseWindow();
    return 0;
}
