/*
 * Stands in for the machine in tests by answering game calls from values the test sets and noting
 * what the game asked for. Input goes one way: presses, keys and the close request are handed over
 * once and then cleared, while scripted random numbers are taken from the front. Output goes the
 * other way: draw calls are stamped with the colour and alpha then in force and kept in call
 * order. Image and sound ids are positions in the lists of loaded paths.
 */
#include "tests/fake_platform.h"

#include <algorithm>

namespace tav {

// Forgets draws, sounds, random ranges and counters only. The script, loaded paths, current colour
// and alpha stay, and channel numbers go on rising.
void FakePlatform::ResetRecords() {
    draws.clear();
    sounds.clear();
    randomCalls.clear();
    clears = shows = waits = 0;
}

std::vector<DrawRecord> FakePlatform::DrawsOf(DrawRecord::Kind kind) const {
    std::vector<DrawRecord> out;
    for (const auto& d : draws)
        if (d.kind == kind) out.push_back(d);
    return out;
}

// The kind is checked too because line and text records keep image -1, the same id a failed load
// returns.
std::vector<DrawRecord> FakePlatform::ImageDraws(ImageId image) const {
    std::vector<DrawRecord> out;
    for (const auto& d : draws)
        if (d.kind == DrawRecord::Image && d.image == image) out.push_back(d);
    return out;
}

std::vector<SoundId> FakePlatform::SoundsPlayed() const {
    std::vector<SoundId> out;
    out.reserve(sounds.size());
    for (const auto& s : sounds) out.push_back(s.sound);
    return out;
}

bool FakePlatform::ChangeToProgramFolder(std::string* error) {
    if (!folderError.empty() && error) *error = folderError;
    return folderError.empty();
}

// Title and size are recorded even when the opening is set to fail.
bool FakePlatform::OpenWindow(const std::string& title, int width, int height, std::string* error) {
    windowTitle = title;
    windowW = width;
    windowH = height;
    if (windowFails && error) *error = "no display";
    return !windowFails;
}

// Reading empties the counter, so a second read in the same frame gives 0. A key outside the three
// counters also gives 0.
int FakePlatform::ReadPresses(Key key) {
    if (static_cast<size_t>(key) >= std::size(presses)) return 0;
    int& count = presses[static_cast<int>(key)];
    const int value = count;
    count = 0;
    return value;
}

std::vector<Key> FakePlatform::ReadKeys() {
    std::vector<Key> out;
    out.swap(keys);
    return out;
}

bool FakePlatform::ReadCloseRequest() {
    const bool value = closeRequest;
    closeRequest = false;
    return value;
}

// The range is put in order before it is recorded: RandomInt(5, 0) records (0, 5). With no script
// it returns 0, and a scripted 9 is used up and comes back as 5.
int FakePlatform::RandomInt(int a, int b) {
    const int lo = std::min(a, b), hi = std::max(a, b);
    randomCalls.emplace_back(lo, hi);
    if (randomScript.empty()) return lo;
    const int value = randomScript.front();
    randomScript.pop_front();
    return std::clamp(value, lo, hi);
}

void FakePlatform::SetColour(int r, int g, int b) {
    colourR = std::clamp(r, 0, 255);
    colourG = std::clamp(g, 0, 255);
    colourB = std::clamp(b, 0, 255);
}

void FakePlatform::SetAlpha(float a) { alpha = std::clamp(a, 0.0f, 1.0f); }

ImageId FakePlatform::LoadImage(const std::string& path, int, std::string* error) {
    // The match is exact, so a test must spell the path as the game passes it. A failed load is
    // not recorded and takes up no id.
    if (std::find(failingPaths.begin(), failingPaths.end(), path) != failingPaths.end()) {
        if (error) *error = "cannot decode";
        return -1;
    }
    loadedImages.push_back(path);
    // Ids count from 0: the first successful load leaves one path in the list and returns 0.
    return static_cast<ImageId>(loadedImages.size()) - 1;
}

int FakePlatform::ImageWidth(ImageId image) {
    auto it = imageSize.find(image);
    return it == imageSize.end() ? 64 : it->second;
}

int FakePlatform::ImageHeight(ImageId image) { return ImageWidth(image); }

// Copies the drawing state into the record, so a later SetColour or SetAlpha does not change what
// was recorded earlier.
DrawRecord FakePlatform::Stamp(DrawRecord record) const {
    record.r = colourR;
    record.g = colourG;
    record.b = colourB;
    record.alpha = alpha;
    return record;
}

void FakePlatform::DrawImage(ImageId image, int frame, float x, float y) {
    DrawRecord d;
    d.kind = DrawRecord::Image;
    d.image = image;
    d.frame = frame;
    d.x = x;
    d.y = y;
    draws.push_back(Stamp(d));
}

void FakePlatform::DrawLine(int x1, int y1, int x2, int y2) {
    DrawRecord d;
    d.kind = DrawRecord::Line;
    d.x = static_cast<float>(x1);
    d.y = static_cast<float>(y1);
    d.x2 = static_cast<float>(x2);
    d.y2 = static_cast<float>(y2);
    draws.push_back(Stamp(d));
}

void FakePlatform::LoadFont(const std::string& path, int) { loadedFonts.push_back(path); }

// Counts bytes: "abc" is 24 wide at the default advance of 8.
int FakePlatform::TextWidth(const std::string& text) {
    return static_cast<int>(text.size()) * textAdvance;
}

void FakePlatform::DrawText(const std::string& text, int x, int y) {
    DrawRecord d;
    d.kind = DrawRecord::Text;
    d.text = text;
    d.x = static_cast<float>(x);
    d.y = static_cast<float>(y);
    draws.push_back(Stamp(d));
}

SoundId FakePlatform::LoadSound(const std::string& path, std::string* error) {
    if (std::find(failingPaths.begin(), failingPaths.end(), path) != failingPaths.end()) {
        if (error) *error = "cannot decode";
        return -1;
    }
    loadedSounds.push_back(path);
    return static_cast<SoundId>(loadedSounds.size()) - 1;
}

// Each play gets a new channel, starting at 1, which lets SetChannelVolume find the one sound it
// belongs to.
int FakePlatform::PlaySound(SoundId sound) {
    sounds.push_back({sound, nextChannel_});
    return nextChannel_++;
}

void FakePlatform::SetChannelVolume(int channel, float volume) {
    for (auto& s : sounds)
        if (s.channel == channel) s.volume = volume;
}

}  // namespace tav
