// The real SDL platform with the scenario in charge of time and input: the
// clock moves 16 ms per frame and the timer wait returns at once, so a frame
// costs only what it does. Drawing, showing, events and audio stay real.
// On an OpenGL renderer each shown frame is also waited for (glFinish):
// a software rasteriser draws on its own threads after the call returns.
#pragma once

#include <SDL.h>

#include <cstring>

#include "bench/script.h"
#include "platform/sdl/sdl_platform.h"

namespace tav::bench {

class ScriptedSdlPlatform : public SdlPlatform {
public:
    explicit ScriptedSdlPlatform(Script& script) : script_(script) {}

    int PointerX() override { return script_.pointerX; }
    int PointerY() override { return script_.pointerY; }
    int ReadPresses(Key key) override { return script_.TakePresses(key); }
    std::vector<Key> ReadKeys() override { return {}; }  // the benchmarks play by mouse
    bool ReadCloseRequest() override { return false; }

    int32_t Millis() override { return script_.clockMs; }
    void WaitForTick() override { script_.clockMs += kFrameMs; }
    int RandomInt(int a, int b) override { return script_.RandomInt(a, b); }

    void DrawImage(ImageId image, int frame, float x, float y) override {
        script_.counts.AddQuad(ImageWidth(image), ImageHeight(image));
        SdlPlatform::DrawImage(image, frame, x, y);
    }
    void DrawLine(int x1, int y1, int x2, int y2) override {
        ++script_.counts.lines;
        SdlPlatform::DrawLine(x1, y1, x2, y2);
    }
    void Show() override {
        SdlPlatform::Show();
        if (!finishLooked_) {
            finishLooked_ = true;
            if (std::strncmp(RendererName(), "opengl", 6) == 0)
                finish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        }
        if (finish_) finish_();
    }
    void DrawText(const std::string& text, int x, int y) override {
        script_.counts.glyphs += static_cast<int64_t>(text.size());
        SdlPlatform::DrawText(text, x, y);
    }

private:
    Script& script_;
    bool finishLooked_ = false;
    void (*finish_)() = nullptr;
};

}  // namespace tav::bench
