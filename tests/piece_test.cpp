/*
 * Tests a piece's life from creation to removal: it becomes current, is sent to a place or
 * trashed, flies, rests, explodes, fades and leaves the list. The state is global: pieceList,
 * currentPiece, score, targetsLeft, the joker colour and the clock nowMs, which the tests set by
 * hand instead of waiting. Drawing is judged from the calls the fake platform records. Weak
 * pointers show when the game has let go of a piece, since they do not keep it alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "rules/piece.h"
#include "tests/game_fixture.h"
#include "ui/globals.h"

namespace tav {
namespace {

using PieceTest = GameTest;

// Draw has to put the colour and opacity back after tinting or fading, or whatever is drawn next
// would inherit them.
void ExpectWhiteAndOpaque(const FakePlatform& fake) {
    EXPECT_EQ(fake.colourR, 255);
    EXPECT_EQ(fake.colourG, 255);
    EXPECT_EQ(fake.colourB, 255);
    EXPECT_EQ(fake.alpha, 1.0f);
}

TEST_F(PieceTest, CreateAppendsAndBecomesCurrentWhileSendingKeepsItListed) {
    const PieceRef first = Piece::Create(3, 2, 448, 64, true);
    EXPECT_EQ(first->face, 3);
    EXPECT_EQ(first->colour, 2);
    EXPECT_EQ(first->x, 448.0f);
    EXPECT_EQ(first->y, 64.0f);
    // targetX alone says whether a piece flies: kNotFlying means it rests, and targetY then
    // carries no meaning.
    EXPECT_EQ(first->targetX, kNotFlying);
    EXPECT_EQ(first->targetY, 0.0f);
    EXPECT_EQ(first->fadeEndMs, 0);
    EXPECT_TRUE(first->isTarget);
    EXPECT_EQ(currentPiece, first);

    const PieceRef second = Piece::Create(kJokerFace, 0, 10, 20, false);
    EXPECT_EQ(currentPiece, second);
    EXPECT_EQ(pieceList, (std::list<PieceRef>{first, second}));

    // Sending empties currentPiece but leaves the piece in pieceList, so it goes on being moved
    // and drawn.
    const PieceRef sent = Piece::SendCurrentTo(96, 160);
    EXPECT_EQ(sent, second);
    EXPECT_EQ(currentPiece, nullptr);
    EXPECT_EQ(sent->targetX, 96.0f);
    EXPECT_EQ(sent->targetY, 160.0f);
    EXPECT_EQ(pieceList, (std::list<PieceRef>{first, second}));
}

TEST_F(PieceTest, TrashingScoresAndDropsOnlyTheCurrentPiece) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // A joker earns 100 and the other faces here cost 20. At the ends the sum is held: kMin + 5 -
    // 20 stops at kMin and kMax - 50 + 100 at kMax.
    struct Case {
        int32_t face, scoreBefore, scoreAfter;
    } cases[] = {
        {kJokerFace, 0, 100},          {0, 0, -20}, {15, 10, -10}, {7, kMin + 5, kMin},
        {kJokerFace, kMax - 50, kMax},  // saturates, never wraps
    };
    for (const auto& c : cases) {
        Piece::ClearAll();
        score = c.scoreBefore;
        // Created first, so that the next Create takes its place as current and it stays behind as
        // a mere list entry.
        const PieceRef resting = Piece::Create(1, 1, 0, 0, false);
        // A shared reference held here would keep the piece alive and defeat the expiry check
        // below.
        const std::weak_ptr<Piece> trashed = Piece::Create(c.face, 3, 448, 64, false);
        Piece::TrashCurrent();
        EXPECT_EQ(score, c.scoreAfter) << "face " << c.face;
        EXPECT_EQ(currentPiece, nullptr);
        EXPECT_EQ(pieceList, std::list<PieceRef>{resting});
        EXPECT_TRUE(trashed.expired()) << "nothing else refers to a trashed piece";
    }
}

TEST_F(PieceTest, FlightMovesSixteenPixelsAFrameAndSnapsUnderEight) {
    // A call moves the piece 16 pixels, or puts it on its target when less than 8 remain. From 20
    // away the first call leaves 4 and the second lands, hence 2 calls.
    struct Case {
        float dx, dy;
        int callsToArrive;
    } cases[] = {
        {0, 0, 1},                               // sent to its own position
        {5, -5, 1},                              // 7.07 away
        {7.9f, 0, 1}, {100, 0, 7},               // 6 x 16 leaves 4, snapped by the 7th call
        {0, -100, 7}, {-60, 80, 7}, {20, 0, 2},  // 20 -> 4
    };
    for (const auto& c : cases) {
        Piece::ClearAll();
        const PieceRef p = Piece::Create(0, 0, 200, 300, false);
        Piece::SendCurrentTo(200 + c.dx, 300 + c.dy);
        const float d = std::sqrt(c.dx * c.dx + c.dy * c.dy);
        int calls = 0;
        // The bound of 50 makes a piece that never arrives fail the test instead of hanging it.
        while (p->targetX != kNotFlying && calls < 50) {
            const float beforeX = p->x, beforeY = p->y;
            p->MoveTowardTarget();
            ++calls;
            // The call that lands covers whatever distance was left, so only calls that leave the
            // piece in flight must measure 16.
            if (p->targetX != kNotFlying) {
                EXPECT_NEAR(std::hypot(p->x - beforeX, p->y - beforeY), 16.0f, 1e-3f) << d;
            }
        }
        EXPECT_EQ(calls, c.callsToArrive) << "distance " << d;
        // Compared exactly, because landing has to put the piece on the target and not merely
        // close to it.
        EXPECT_EQ(p->x, 200 + c.dx);
        EXPECT_EQ(p->y, 300 + c.dy);
    }
}

TEST_F(PieceTest, AStepOfExactlyEightIsNotASnap) {
    const PieceRef p = Piece::Create(0, 0, 100, 100, false);
    // The distance is 8, which is not under the limit, so the piece takes its whole 16-pixel step
    // from 100 to 116.
    Piece::SendCurrentTo(108, 100);
    p->MoveTowardTarget();
    EXPECT_EQ(p->x, 116.0f) << "overshoots by a full step";
    EXPECT_EQ(p->targetX, 108.0f);

    // A resting piece does not move, whatever targetY says.
    p->targetX = kNotFlying;
    p->targetY = 500;
    p->MoveTowardTarget();
    EXPECT_EQ(p->x, 116.0f);
    EXPECT_EQ(p->y, 100.0f);
}

TEST_F(PieceTest, DrawRecordsForEachKindOfPiece) {
    struct Case {
        const char* what;
        int32_t face, colour;
        bool isTarget;
        std::vector<int> randoms;
        struct Draw {
            int image, frame, r, g, b;
            float alpha;
        };
        std::vector<Draw> expected;
    };
    // A tile is two draws on one spot: its face as the frame of image 4, then its colour as the
    // frame of image 5. A target has its glow drawn before both, so it lies beneath them. The
    // joker ignores its colour field and takes the cycling joker colour, at its start 128, 255,
    // 128. The exploding case has 1300 - 300 = 1000 of its 2000 ms left, hence alpha 0.5, and its
    // scripted numbers 10, 200, 30 fill blue, green and red.
    const Case cases[] = {
        {"tile", 5, 3, false, {}, {{4, 5, 255, 255, 255, 1}, {5, 3, 255, 255, 255, 1}}},
        {"target tile, nowMs 300: 30 degrees",
         15,
         0,
         true,
         {},
         {{7, 0, 255, 255, 255, 0.5f}, {4, 15, 255, 255, 255, 1}, {5, 0, 255, 255, 255, 1}}},
        {"joker", kJokerFace, 4, false, {}, {{6, 0, 128, 255, 128, 1}}},
        {"exploding, 1000 ms left",
         kExplodingFace,
         2,
         false,
         {10, 200, 30},
         {{6, 0, 30, 200, 10, 0.5f}}},
    };
    for (const auto& c : cases) {
        fake.ResetRecords();
        fake.randomScript.assign(c.randoms.begin(), c.randoms.end());
        nowMs = 300;
        // The piece is never put in pieceList; Draw needs only its fields and the globals.
        Piece piece;
        piece.face = c.face;
        piece.colour = c.colour;
        piece.isTarget = c.isTarget;
        piece.x = 123.5f;
        piece.y = 456.25f;
        piece.fadeEndMs = 1300;
        piece.Draw();
        // The size must match before the loop, which indexes both lists together.
        ASSERT_EQ(fake.draws.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const auto& got = fake.draws[i];
            const auto& want = c.expected[i];
            EXPECT_EQ(got.kind, DrawRecord::Image) << c.what;
            EXPECT_EQ(got.image, want.image) << c.what << " draw " << i;
            EXPECT_EQ(got.frame, want.frame) << c.what << " draw " << i;
            EXPECT_EQ(got.x, 123.5f);
            EXPECT_EQ(got.y, 456.25f);
            EXPECT_EQ((std::vector<int>{got.r, got.g, got.b}),
                      (std::vector<int>{want.r, want.g, want.b}))
                << c.what << " draw " << i;
            EXPECT_NEAR(got.alpha, want.alpha, 1e-6f) << c.what << " draw " << i;
        }
        ExpectWhiteAndOpaque(fake);
    }
}

TEST_F(PieceTest, ExplodingColourDrawsBlueThenGreenThenRed) {
    Piece piece;
    piece.face = kExplodingFace;
    piece.Draw();
    // Green starts at 128, so an explosion is never without a fair amount of it. The order matters
    // to scripted tests, which hand out their numbers one after another.
    const std::vector<std::pair<int, int>> ranges = {{1, 255}, {128, 255}, {1, 255}};
    EXPECT_EQ(fake.randomCalls, ranges);
}

TEST_F(PieceTest, GlowPulsesWithTheClock) {
    // Alpha is the absolute sine of nowMs / 10 degrees, so a pulse lasts 1800 ms. At 2100 the
    // angle is 210 degrees, whose sine of -0.5 becomes 0.5. The cases at 309 and 3599 show that
    // tenths of a degree are kept.
    struct Case {
        int32_t nowMs;
        float alpha;
    } cases[] = {
        {0, 0},       {900, 1},  {300, 0.5f}, {309, 0.5135413f},  // 30.9 degrees
        {2100, 0.5f}, {2700, 1}, {4500, 1},   {1800, 0},         {3599, 0.0017453f},
    };
    for (const auto& c : cases) {
        fake.ResetRecords();
        nowMs = c.nowMs;
        Piece piece;
        piece.isTarget = true;
        piece.Draw();
        const auto glow = fake.ImageDraws(imgGlow);
        ASSERT_EQ(glow.size(), 1u);
        EXPECT_NEAR(glow[0].alpha, c.alpha, 1e-5f) << "nowMs " << c.nowMs;
        EXPECT_EQ(fake.ImageDraws(imgTiles)[0].alpha, 1.0f) << "the tile itself is opaque";
    }
}

TEST_F(PieceTest, ExplodingAlphaFollowsTheFade) {
    // Alpha is the time left divided by 2000 ms: 500 / 2000 = 0.25. Past the end it stays at 0 and
    // does not turn negative.
    struct Case {
        int32_t remainingMs;
        float alpha;
    } cases[] = {{2000, 1}, {1999, 0.9995f}, {500, 0.25f}, {1, 0.0005f}, {0, 0}, {-40, 0}};
    for (const auto& c : cases) {
        fake.ResetRecords();
        nowMs = 50000;
        Piece piece;
        piece.face = kExplodingFace;
        piece.fadeEndMs = nowMs + c.remainingMs;
        piece.Draw();
        ASSERT_EQ(fake.draws.size(), 1u);
        EXPECT_NEAR(fake.draws[0].alpha, c.alpha, 1e-6f) << c.remainingMs << " ms left";
        ExpectWhiteAndOpaque(fake);
    }
}

TEST_F(PieceTest, ExplodingATargetTwiceCountsItOnceButScoresTwice) {
    targetsLeft = 3;
    nowMs = 1000;
    const PieceRef p = Piece::Create(4, 1, 0, 0, true);
    // Exploding adds 50 points and sets the end of the fade to nowMs + 2000. It also clears
    // isTarget, which is what keeps the second call from lowering targetsLeft again.
    p->Explode();
    EXPECT_EQ(p->face, kExplodingFace);
    EXPECT_EQ(p->fadeEndMs, 3000);
    EXPECT_FALSE(p->isTarget);
    EXPECT_EQ(targetsLeft, 2);
    EXPECT_EQ(score, 50);

    nowMs = 1500;
    p->Explode();
    EXPECT_EQ(p->fadeEndMs, 3500) << "the fade starts again";
    EXPECT_EQ(targetsLeft, 2);
    EXPECT_EQ(score, 100);
}

TEST_F(PieceTest, FadedPiecesLeaveInTheFirstFrameAfterTheirFadeOnceSettled) {
    nowMs = 10000;
    const PieceRef before = Piece::Create(1, 1, 0, 0, false);
    // Watched weakly, so that each expires as soon as the list drops it. Creating another piece
    // afterwards matters too, because currentPiece would otherwise still hold the last one.
    const std::weak_ptr<Piece> fading = Piece::Create(2, 2, 64, 64, false);
    const std::weak_ptr<Piece> flying = Piece::Create(3, 3, 128, 128, false);
    const PieceRef after = Piece::Create(4, 4, 192, 192, false);
    fading.lock()->Explode();  // both fades end at 12000
    flying.lock()->Explode();
    // The target is set directly because SendCurrentTo reaches only the current piece, which by
    // now is `after`.
    flying.lock()->targetX = 128 + 50;  // 50 -> 34 -> 18 -> 2 -> lands in the 4th frame
    flying.lock()->targetY = 128;
    Piece::SendCurrentTo(192, 192);  // `after` lands in the first frame

    struct Frame {
        int32_t nowMs;
        bool fadingListed, flyingListed;
        size_t explosionsDrawn;
    } frames[] = {
        {11999, true, true, 2},
        {12000, true, true, 2},    // no time left: drawn invisibly, not yet gone
        {12001, false, true, 2},   // fade over, drawn once more; the other is still flying
        {12002, false, false, 1},  // lands, then leaves in the same frame
    };
    // Each pass is one frame. A piece is moved and drawn before it is considered for removal, so
    // it still counts among the explosions of the frame in which it leaves. It goes only when
    // nowMs is past fadeEndMs and it no longer flies.
    for (const auto& f : frames) {
        fake.ResetRecords();
        nowMs = f.nowMs;
        Piece::UpdateAll();
        EXPECT_EQ(fake.ImageDraws(imgSpecial).size(), f.explosionsDrawn) << f.nowMs;
        // Drawing follows the list's order, so the newest piece ends up on top.
        EXPECT_EQ(fake.draws.back().image, imgColours) << "`after` is drawn last at " << f.nowMs;
        EXPECT_EQ(fake.draws.back().frame, 4);
        EXPECT_EQ(!fading.expired(), f.fadingListed) << f.nowMs;
        EXPECT_EQ(!flying.expired(), f.flyingListed) << f.nowMs;
    }
    EXPECT_EQ(pieceList, (std::list<PieceRef>{before, after}));
    EXPECT_EQ(after->targetX, kNotFlying);
}

TEST_F(PieceTest, RemovingPiecesMidWalkContinuesWithTheirFollowers) {
    // Removable pieces at the front, side by side, in the middle and at the end.
    const bool removable[] = {true, false, true, true, false, true};
    std::vector<PieceRef> kept;
    nowMs = 0;
    for (int i = 0; i < 6; ++i) {
        // The face equals the index: pieces 0, 2, 3 and 5 will go, 1 and 4 stay.
        const PieceRef p = Piece::Create(i, 0, 0, 0, false);
        if (removable[i])
            p->Explode();
        else
            kept.push_back(p);
    }
    currentPiece = nullptr;     // the list holds the only reference to each removable piece
    kept.back()->targetX = 50;  // one resting piece moves, to show it is visited
    // The fades end at 2000, so this is the first moment at which the pieces may go.
    nowMs = 2001;
    Piece::UpdateAll();
    EXPECT_EQ(pieceList, (std::list<PieceRef>(kept.begin(), kept.end())));
    EXPECT_EQ(fake.ImageDraws(imgSpecial).size(), 4u) << "each removed piece was drawn once";
    EXPECT_EQ(fake.ImageDraws(imgTiles).size(), 2u);
    // Piece 4 comes right after the removed pair 2 and 3. Its one full step from 0 towards 50
    // shows that the walk neither skipped it nor visited it twice.
    EXPECT_EQ(kept.back()->x, 16.0f);
}

TEST_F(PieceTest, JokerColourRunsBeyondItsRangeAndIsClampedWhenDrawn) {
    // In each phase one channel falls by 4 a step while the next rises by 4, and the phase changes
    // once the falling one is at 0 or below. Green falls from 255, so after 64 steps it stands at
    // 255 - 256 = -1 and blue at 128 + 256 = 384. Blue then takes 96 steps to reach 0 while red
    // climbs to 512.
    struct Case {
        int steps;
        int32_t red, green, blue, phase;
    } cases[] = {
        {0, 128, 255, 128, 0}, {1, 128, 251, 132, 0}, {63, 128, 3, 380, 0}, {64, 128, -1, 384, 1},
        {160, 512, -1, 0, 2},  {288, 0, 511, 0, 0},   {416, 0, -1, 512, 1},
    };
    int done = 0;
    for (const auto& c : cases) {
        // `done` carries over between cases, so the step counts are totals since the start.
        for (; done < c.steps; ++done) CycleJokerColour();
        EXPECT_EQ((std::vector<int32_t>{jokerRed, jokerGreen, jokerBlue, jokerPhase}),
                  (std::vector<int32_t>{c.red, c.green, c.blue, c.phase}))
            << "after " << c.steps << " steps";
    }

    ResetPieces();
    // These steps leave 128, -1, 384 in the globals. Only the drawn colour is clamped to 0..255;
    // clamping the globals would change the length of later phases.
    for (int i = 0; i < 64; ++i) CycleJokerColour();
    Piece joker;
    joker.face = kJokerFace;
    joker.Draw();
    const auto draws = fake.ImageDraws(imgSpecial);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ((std::vector<int>{draws[0].r, draws[0].g, draws[0].b}),
              (std::vector<int>{128, 0, 255}));
    ExpectWhiteAndOpaque(fake);
}

TEST_F(PieceTest, ClearAllAndResetDropEveryPiece) {
    std::weak_ptr<Piece> a = Piece::Create(1, 1, 0, 0, false);
    // This one is also current, so ClearAll must release both the list's reference and
    // currentPiece for it to expire.
    std::weak_ptr<Piece> b = Piece::Create(2, 2, 0, 0, false);
    Piece::ClearAll();
    EXPECT_EQ(currentPiece, nullptr);
    EXPECT_TRUE(pieceList.empty());
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(b.expired());

    Piece::Create(3, 3, 0, 0, false);
    // Values unlike the starting ones, so that the check below proves they were put back.
    jokerRed = 7, jokerGreen = 8, jokerBlue = 9, jokerPhase = 2;
    ResetPieces();
    EXPECT_EQ(currentPiece, nullptr);
    EXPECT_TRUE(pieceList.empty());
    EXPECT_EQ((std::vector<int32_t>{jokerRed, jokerGreen, jokerBlue, jokerPhase}),
              (std::vector<int32_t>{128, 255, 128, 0}));
}

}  // namespace
}  // namespace tav
