#include "ui/key_pointer.h"

#include <algorithm>
#include <cstdlib>

#include "ui/globals.h"

namespace tav {

std::vector<Key> frameKeys;
bool keyPointerShown = false;
int32_t keyPointerX = 0, keyPointerY = 0;

namespace {

struct Target {
    int32_t left, top, width, height;
    TargetLook look;
    int32_t CentreX() const { return left + width / 2; }
    int32_t CentreY() const { return top + height / 2; }
    // Strict, as a mouse's hit test is: the edges are outside.
    bool Holds(int32_t x, int32_t y) const {
        return x > left && y > top && x < left + width && y < top + height;
    }
};

// The keys wait here while the screen has not yet been drawn, or behind a click.
constexpr size_t kMostWaiting = 32;
std::vector<Key> waiting;
std::vector<Target> drawing;  // this frame's targets
std::vector<Target> targets;  // the last frame's: where the keys move to
bool targetsCurrent = false;  // the last frame drew them all for `screen`
int32_t drawingScreen = -1;   // the screen at this frame's start
int32_t pointerScreen = -1;   // the screen the pointer was placed on
int32_t seenMouseX = 0, seenMouseY = 0;

bool IsMove(Key key) {
    return key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right ||
           key == Key::Next || key == Key::Previous;
}

// Enter is the name screen's own key there; elsewhere it clicks, as Space does.
bool IsClick(Key key) { return key == Key::Click || (key == Key::Enter && screen != kNameEntry); }

bool IsBin(Key key) { return screen == kPlay && (key == Key::Bin || key == Key::Backspace); }

void GoTo(const Target& target) {
    keyPointerX = target.CentreX();
    keyPointerY = target.CentreY();
}

// The nearest target whose centre lies within 45 degrees of the direction, nearness counting
// a step aside twice as much as a step ahead, so that on a grid the next cell in the row wins
// over the diagonal one. Of two as near, the one drawn later: the screen's own targets are
// drawn after the frame's exit button, which a player should not land on by chance.
void MoveInDirection(int32_t dx, int32_t dy) {
    const Target* best = nullptr;
    int64_t bestCost = 0;
    for (const Target& target : targets) {
        const int64_t offX = target.CentreX() - keyPointerX;
        const int64_t offY = target.CentreY() - keyPointerY;
        const int64_t ahead = offX * dx + offY * dy;
        const int64_t aside = std::llabs(offX * dy - offY * dx);
        if (ahead <= 0 || aside > ahead) continue;
        const int64_t cost = ahead + 2 * aside;
        if (!best || cost <= bestCost) {
            best = &target;
            bestCost = cost;
        }
    }
    if (best) GoTo(*best);
}

// Reading order: row by row from the top, each row from the left.
bool ReadsBefore(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return y1 != y2 ? y1 < y2 : x1 < x2;
}

void Step(bool forward) {
    if (targets.empty()) return;
    std::vector<Target> order = targets;
    std::stable_sort(order.begin(), order.end(), [](const Target& a, const Target& b) {
        return ReadsBefore(a.CentreX(), a.CentreY(), b.CentreX(), b.CentreY());
    });
    const int32_t n = static_cast<int32_t>(order.size());
    // The first target after the pointer in reading order (before it, going back), round the
    // end to the other end.
    int32_t pick = forward ? 0 : n - 1;
    if (forward) {
        for (int32_t i = 0; i < n; ++i)
            if (ReadsBefore(keyPointerX, keyPointerY, order[i].CentreX(), order[i].CentreY())) {
                pick = i;
                break;
            }
    } else {
        for (int32_t i = n - 1; i >= 0; --i)
            if (ReadsBefore(order[i].CentreX(), order[i].CentreY(), keyPointerX, keyPointerY)) {
                pick = i;
                break;
            }
    }
    GoTo(order[pick]);
}

void Move(Key key) {
    switch (key) {
        case Key::Up: MoveInDirection(0, -1); break;
        case Key::Down: MoveInDirection(0, 1); break;
        case Key::Left: MoveInDirection(-1, 0); break;
        case Key::Right: MoveInDirection(1, 0); break;
        case Key::Next: Step(true); break;
        case Key::Previous: Step(false); break;
        default: break;
    }
}

void DrawRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    platform->DrawLine(left, top, right, top);
    platform->DrawLine(left, bottom, right, bottom);
    platform->DrawLine(left, top, left, bottom);
    platform->DrawLine(right, top, right, bottom);
}

// Three black rings and two white ones inside them, along the target's edge: one or the
// other stands out on every tile colour, and at every scale the lines are whole game pixels.
void DrawOutline(const Target& target) {
    const int32_t right = target.left + target.width - 1;
    const int32_t bottom = target.top + target.height - 1;
    for (int32_t ring = 0; ring < 5; ++ring) {
        const int32_t level = ring < 3 ? 0 : 255;
        platform->SetColour(level, level, level);
        DrawRectangle(target.left + ring, target.top + ring, right - ring, bottom - ring);
    }
    platform->SetColour(255, 255, 255);
}

}  // namespace

void AddKeyTarget(int32_t left, int32_t top, int32_t width, int32_t height, TargetLook look) {
    drawing.push_back({left, top, width, height, look});
}

void TakeKeys(const std::vector<Key>& keys, int32_t realX, int32_t realY, int32_t mousePresses,
              int32_t homeX, int32_t homeY) {
    drawingScreen = screen;
    for (Key key : keys)
        if (waiting.size() < kMostWaiting) waiting.push_back(key);
    frameKeys.clear();

    if (keyPointerShown && (realX != seenMouseX || realY != seenMouseY || mousePresses > 0))
        keyPointerShown = false;
    seenMouseX = realX;
    seenMouseY = realY;
    if (keyPointerShown && pointerScreen != screen) {
        keyPointerX = homeX;
        keyPointerY = homeY;
        pointerScreen = screen;
    }

    int32_t clicks = 0, bins = 0;
    bool done = false;
    size_t taken = 0;
    for (; taken < waiting.size() && !done; ++taken) {
        const Key key = waiting[taken];
        const bool click = IsClick(key), bin = IsBin(key);
        // Until the screen has been drawn once its targets are unknown.
        if ((IsMove(key) || click) && !targetsCurrent) break;
        if (IsMove(key) || click) {
            if (!keyPointerShown) {
                keyPointerShown = true;
                keyPointerX = homeX;
                keyPointerY = homeY;
                pointerScreen = screen;
            } else if (!click) {
                Move(key);
            }
            clicks += click ? 1 : 0;
        }
        bins += bin ? 1 : 0;
        frameKeys.push_back(key);
        done = click || bin || (key == Key::Enter && screen == kNameEntry);
    }
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(taken));

    if (keyPointerShown) {
        mouseX = keyPointerX;
        mouseY = keyPointerY;
        leftHit = clicks;
    }
    rightHit += bins;
}

void FinishKeyFrame() {
    if (keyPointerShown) {
        for (const Target& target : drawing)
            if (target.look == TargetLook::Outline && target.Holds(keyPointerX, keyPointerY)) {
                DrawOutline(target);
                break;
            }
    }
    targets.swap(drawing);
    drawing.clear();
    targetsCurrent = screen == drawingScreen;
}

void ResetKeyPointer() {
    frameKeys.clear();
    keyPointerShown = false;
    keyPointerX = keyPointerY = 0;
    waiting.clear();
    drawing.clear();
    targets.clear();
    targetsCurrent = false;
    drawingScreen = pointerScreen = -1;
    seenMouseX = seenMouseY = 0;
}

}  // namespace tav
