// A scripted, recording platform for tests: the clock, pointer, presses and
// random numbers are set by the test; every draw call and sound is recorded.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tav {

struct DrawRecord {
    enum Kind { Image, Line, Text } kind = Image;
    int image = -1;        // Image
    int frame = 0;         // Image
    float x = 0, y = 0;    // Image centre, Line start, Text corner
    float x2 = 0, y2 = 0;  // Line end
    std::string text;      // Text
    int r = 255, g = 255, b = 255;
    float alpha = 1;
};

struct SoundRecord {
    SoundId sound;
    int channel;
    float volume = -1;  // set by SetChannelVolume; -1 until then
};

class FakePlatform : public Platform {
public:
    // --- Script ---
    int32_t clockMs = 0;
    int pointerX = 0, pointerY = 0;
    int presses[3] = {0, 0, 0};  // indexed by Key
    std::vector<Key> keys;       // what ReadKeys hands over next
    bool closeRequest = false;
    // Random numbers handed out in order; when empty, the lower bound.
    std::deque<int> randomScript;
    int textAdvance = 8;  // each character's width
    int textLineHeight = 16;
    std::map<ImageId, int> imageSize;  // default 64
    bool windowFails = false;
    std::string folderError;                // when set, ChangeToProgramFolder fails with it
    std::vector<std::string> failingPaths;  // LoadImage / LoadSound of these fail

    // --- Records ---
    std::vector<DrawRecord> draws;
    std::vector<SoundRecord> sounds;
    std::vector<std::pair<int, int>> randomCalls;  // the ranges asked for
    std::vector<std::string> loadedImages, loadedSounds, loadedFonts;
    int clears = 0, shows = 0, waits = 0;
    int colourR = 255, colourG = 255, colourB = 255;
    float alpha = 1;

    void ResetRecords();
    // Draw records of one kind, or of one image.
    std::vector<DrawRecord> DrawsOf(DrawRecord::Kind kind) const;
    std::vector<DrawRecord> ImageDraws(ImageId image) const;
    std::vector<SoundId> SoundsPlayed() const;

    // --- Platform ---
    bool ChangeToProgramFolder(std::string* error) override;
    bool OpenWindow(const std::string& title, int width, int height, std::string* error) override;
    void PumpEvents() override {}
    int PointerX() override { return pointerX; }
    int PointerY() override { return pointerY; }
    int ReadPresses(Key key) override;
    std::vector<Key> ReadKeys() override;
    bool ReadCloseRequest() override;
    int32_t Millis() override { return clockMs; }
    void WaitForTick() override { ++waits; }
    int RandomInt(int a, int b) override;
    void Clear() override { ++clears; }
    void Show() override { ++shows; }
    void SetColour(int r, int g, int b) override;
    void SetAlpha(float a) override;
    ImageId LoadImage(const std::string& path, int frames, std::string* error) override;
    int ImageWidth(ImageId image) override;
    int ImageHeight(ImageId image) override;
    void DrawImage(ImageId image, int frame, float x, float y) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void LoadFont(const std::string& path, int pixelSize) override;
    int TextWidth(const std::string& text) override;
    int TextHeight() override { return textLineHeight; }
    void DrawText(const std::string& text, int x, int y) override;
    SoundId LoadSound(const std::string& path, std::string* error) override;
    int PlaySound(SoundId sound) override;
    void SetChannelVolume(int channel, float volume) override;

    std::string windowTitle;
    int windowW = 0, windowH = 0;

private:
    DrawRecord Stamp(DrawRecord record) const;
    int nextChannel_ = 1;
};

}  // namespace tav
