// The SDL2 implementation of the platform (window, input, renderer, audio).
#pragma once

#include "platform/platform.h"

namespace tav {

class SdlPlatform : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;
    void CloseWindow();
};

}  // namespace tav
