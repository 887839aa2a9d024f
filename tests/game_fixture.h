// Common set-up for behaviour tests: a fresh FakePlatform, every global back
// to its first value, and distinct handles for every image and sound.
#pragma once

#include <gtest/gtest.h>

#include "shell/frame_loop.h"
#include "tests/fake_platform.h"
#include "ui/globals.h"

namespace tav {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform = &fake;
        ResetAllGlobals();
        imgInstruction = 0, imgExit = 1, imgTrash = 2, imgButtons = 3, imgTiles = 4;
        imgColours = 5, imgSpecial = 6, imgGlow = 7, imgVolume = 8;
        sndClick = 0, sndHover = 1, sndLine = 2, sndTrash = 3, sndRefusal = 4, sndPlace = 5;
    }
    void TearDown() override {
        ResetAllGlobals();
        platform = nullptr;
    }

    FakePlatform fake;
};

}  // namespace tav
