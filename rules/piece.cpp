/*
 * Keeps the pieces in pieceList, in order of creation, and moves, draws and retires them from
 * UpdateAll. Create puts a piece both in the list and in currentPiece; SendCurrentTo and
 * TrashCurrent empty that slot again and dereference it first, so a piece must be waiting when
 * they are called. Explode only marks a piece and starts its fade; a later UpdateAll takes it out
 * of the list.
 */
#include "rules/piece.h"

#include <cmath>
#include <iterator>
#include <utility>

#include "ui/globals.h"
#include "ui/helpers.h"

namespace tav {

namespace {

constexpr int32_t kStartRed = 128, kStartGreen = 255, kStartBlue = 128;
constexpr int32_t kFadeMs = 2000;
constexpr float kSpeed = 16.0f;        // pixels per frame
constexpr float kSnapDistance = 8.0f;  // closer than this, the piece lands

// A 32-bit clock value plus an offset, wrapping like the clock itself does.
int32_t ClockPlus(int32_t ms, int32_t offset) {
    // Signed overflow is undefined, so the sum is made unsigned.
    return static_cast<int32_t>(static_cast<uint32_t>(ms) + static_cast<uint32_t>(offset));
}

void DrawExploding(const Piece& piece) {
    // Blue is drawn first, then green, then red.
    const int blue = platform->RandomInt(1, 255);
    // Separate statements fix the order of the random draws; as arguments of one call they could
    // run in any order.
    const int green = platform->RandomInt(128, 255);
    const int red = platform->RandomInt(1, 255);
    platform->SetColour(red, green, blue);
    // Widened to 64 bits so the subtraction cannot overflow. With 500 ms left the alpha is 500 /
    // 2000 = 0.25.
    const int64_t remainingMs = static_cast<int64_t>(piece.fadeEndMs) - nowMs;
    platform->SetAlpha(static_cast<float>(remainingMs) / static_cast<float>(kFadeMs));
    platform->DrawImage(imgSpecial, 0, piece.x, piece.y);
}

}  // namespace

PieceRef currentPiece;
std::list<PieceRef> pieceList;
int32_t jokerRed = kStartRed, jokerGreen = kStartGreen, jokerBlue = kStartBlue, jokerPhase = 0;

PieceRef Piece::Create(int32_t face, int32_t colour, float x, float y, bool isTarget) {
    auto piece = std::make_shared<Piece>();
    piece->face = face;
    piece->colour = colour;
    piece->x = x;
    piece->y = y;
    piece->targetX = kNotFlying;
    piece->isTarget = isTarget;
    pieceList.push_back(piece);
    // A piece already waiting loses this slot but stays in pieceList and is still drawn.
    currentPiece = piece;
    return piece;
}

PieceRef Piece::SendCurrentTo(float x, float y) {
    PieceRef piece = currentPiece;
    currentPiece = nullptr;
    piece->targetX = x;
    piece->targetY = y;
    return piece;
}

void Piece::TrashCurrent() {
    AddToScore(currentPiece->face == kJokerFace ? 100 : -20);
    pieceList.remove(currentPiece);
    currentPiece = nullptr;
}

void Piece::UpdateAll() {
    for (auto it = pieceList.begin(); it != pieceList.end();) {
        // Hold the piece and the next position before anything may erase this one.
        const PieceRef piece = *it;
        it = std::next(it);
        piece->MoveTowardTarget();
        piece->Draw();
        // The test is strict and follows the drawing: a fade ending at 5000 is still kept at 5000
        // and goes at 5001, after one last draw.
        if (piece->face < 0 && piece->fadeEndMs < nowMs) piece->RemoveIfSettled();
    }
}

void Piece::ClearAll() {
    currentPiece = nullptr;
    pieceList.clear();
}

void Piece::MoveTowardTarget() {
    if (targetX == kNotFlying) return;
    const float dx = targetX - x;
    const float dy = targetY - y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d >= kSnapDistance) {
        // Here d is at least kSnapDistance, so the division never meets zero.
        x += dx / d * kSpeed;
        y += dy / d * kSpeed;
        return;
    }
    // Copying the target leaves no rounding error in the resting place, and kNotFlying then lets
    // RemoveIfSettled act.
    x = targetX;
    y = targetY;
    targetX = kNotFlying;
}

void Piece::Draw() {
    if (isTarget) {
        platform->SetAlpha(PulseAlpha());
        platform->DrawImage(imgGlow, 0, x, y);
        platform->SetAlpha(1.0f);
    }
    if (face == kJokerFace) {
        platform->SetColour(Clamp(jokerRed, 0, 255), Clamp(jokerGreen, 0, 255),
                            Clamp(jokerBlue, 0, 255));
        platform->DrawImage(imgSpecial, 0, x, y);
    } else if (face >= 0 && face < kJokerFace) {
        platform->DrawImage(imgTiles, face, x, y);
        platform->DrawImage(imgColours, colour, x, y);
    } else if (face < 0) {
        DrawExploding(*this);
    }
    // Colour and alpha are set on the platform, not passed to DrawImage, so they are put back for
    // whatever is drawn next.
    platform->SetAlpha(1.0f);
    platform->SetColour(255, 255, 255);
}

void Piece::Explode() {
    face = kExplodingFace;
    fadeEndMs = ClockPlus(nowMs, kFadeMs);
    // Clearing isTarget with the count keeps a second call on the same piece from lowering
    // targetsLeft twice.
    if (isTarget) {
        --targetsLeft;
        isTarget = false;
    }
    AddToScore(50);
}

void Piece::RemoveIfSettled() {
    // A piece in flight stays; UpdateAll tries again on its next pass.
    if (targetX != kNotFlying) return;
    for (auto it = pieceList.begin(); it != pieceList.end(); ++it) {
        if (it->get() != this) continue;
        // The list's reference moves here: the piece outlives the erase even if it was the last.
        const PieceRef self = std::move(*it);
        pieceList.erase(it);
        return;
    }
}

// Each phase moves 4 per call from one channel to the next until the first is 0 or less. From the
// start values, phase 0 takes 64 calls and ends with green at -1 and blue at 384, which is why
// Draw clamps the channels.
void CycleJokerColour() {
    switch (jokerPhase) {
        case 0:
            jokerGreen -= 4;
            jokerBlue += 4;
            if (jokerGreen <= 0) jokerPhase = 1;
            break;
        case 1:
            jokerBlue -= 4;
            jokerRed += 4;
            if (jokerBlue <= 0) jokerPhase = 2;
            break;
        case 2:
            jokerRed -= 4;
            jokerGreen += 4;
            if (jokerRed <= 0) jokerPhase = 0;
            break;
        default: break;
    }
}

void ResetPieces() {
    Piece::ClearAll();
    jokerRed = kStartRed;
    jokerGreen = kStartGreen;
    jokerBlue = kStartBlue;
    jokerPhase = 0;
}

}  // namespace tav
