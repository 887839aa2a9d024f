// A platform that draws, plays and records nothing: what is left of a frame
// on it is the game's own logic. Only counters are kept, for the draw counts
// the bare SDL loop replays.
#pragma once

#include <string>
#include <vector>

#include "bench/script.h"
#include "platform/platform.h"

namespace tav::bench {

class NullPlatform : public Platform {
public:
    explicit NullPlatform(Script& script) : script_(script) {}

    bool ChangeToProgramFolder(std::string* error) override;
    bool OpenWindow(const std::string&, int, int, std::string*) override { return true; }
    void PumpEvents() override {}
    int PointerX() override { return script_.pointerX; }
    int PointerY() override { return script_.pointerY; }
    int ReadPresses(Key key) override { return script_.TakePresses(key); }
    std::vector<Key> ReadKeys() override { return {}; }  // the benchmarks play by mouse
    bool ReadCloseRequest() override { return false; }

    int32_t Millis() override { return script_.clockMs; }
    void WaitForTick() override { script_.clockMs += kFrameMs; }
    int RandomInt(int a, int b) override { return script_.RandomInt(a, b); }

    void Clear() override {}
    void Show() override {}
    void SetColour(int, int, int) override {}
    void SetAlpha(float) override {}
    // Reads only the picture's size from the PNG header.
    ImageId LoadImage(const std::string& path, int frames, std::string* error) override;
    int ImageWidth(ImageId image) override;
    int ImageHeight(ImageId image) override;
    void DrawImage(ImageId image, int, float, float) override {
        script_.counts.AddQuad(ImageWidth(image), ImageHeight(image));
    }
    void DrawLine(int, int, int, int) override { ++script_.counts.lines; }
    void LoadFont(const std::string&, int) override {}
    int TextWidth(const std::string& text) override { return 10 * static_cast<int>(text.size()); }
    int TextHeight() override { return 21; }
    void DrawText(const std::string& text, int, int) override {
        script_.counts.glyphs += static_cast<int64_t>(text.size());
    }

    SoundId LoadSound(const std::string&, std::string*) override { return sounds_++; }
    int PlaySound(SoundId) override { return ++channels_; }
    void SetChannelVolume(int, float) override {}

private:
    struct Size {
        int w, h;
    };
    Script& script_;
    std::vector<Size> images_;
    int sounds_ = 0;
    int channels_ = 0;
};

}  // namespace tav::bench
