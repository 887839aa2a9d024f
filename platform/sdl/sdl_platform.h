// The SDL2 implementation of the platform: input, renderer, pictures, text and audio, with
// the window and its scale in SdlWindow. SDL, FreeType and fontconfig stay in
// platform/sdl/*.cpp; these headers only name their types, so the game's own files never see
// them.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/decode.h"
#include "platform/mixer.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"
#include "platform/tick_schedule.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace tav {

class SdlAudio;
class SdlText;

class SdlPlatform : public Platform {
public:
    // The sound files are decoded with decodeSound: the desktop's are Ogg Vorbis, the
    // browser's the samples the build decoded (platform/web/browser_platform.h). Named where
    // the platform is made, so that a program links only the decoder it uses.
    explicit SdlPlatform(SoundDecoder decodeSound = DecodeOgg);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Frees every texture, the renderer, the window and the audio device.
    // Safe to call twice; the destructor calls it too.
    void CloseWindow();

    bool ChangeToProgramFolder(std::string* error) override;
    bool OpenWindow(const std::string& title, int width, int height, std::string* error) override;
    void PumpEvents() override;
    int PointerX() override { return pointerX_; }
    int PointerY() override { return pointerY_; }
    int ReadPresses(Key key) override;
    std::vector<Key> ReadKeys() override;
    bool ReadCloseRequest() override;

    int32_t Millis() override;
    void WaitForTick() override;
    int RandomInt(int a, int b) override;

    void Clear() override;
    void Show() override;
    void SetColour(int r, int g, int b) override;
    void SetAlpha(float a) override;
    ImageId LoadImage(const std::string& path, int frames, std::string* error) override;
    int ImageWidth(ImageId image) override;
    int ImageHeight(ImageId image) override;
    void DrawImage(ImageId image, int frame, float x, float y) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void LoadFont(const std::string& path, int pixelSize) override;
    int TextWidth(const std::string& text) override;
    int TextHeight() override;
    void DrawText(const std::string& text, int x, int y) override;

    SoundId LoadSound(const std::string& path, std::string* error) override;
    int PlaySound(SoundId sound) override;
    void SetChannelVolume(int channel, float volume) override;

    // --- For tests and diagnostics ----------------------------------------
    // The frame drawn so far (call before Show), as 0xAARRGGBB, row by row.
    bool ReadPixels(std::vector<uint32_t>* pixels, int* width, int* height);
    // Handles one event as if the window system had sent it.
    void HandleEvent(const SDL_Event& event);
    bool UsingBuiltinFont() const;
    const std::string& FontFile() const { return fontFile_; }
    // Why the last font file tried could not be opened (empty when it was).
    const std::string& FontError() const { return fontError_; }
    int CharAdvance(uint8_t code) const;  // -1 when the font lacks it
    bool HasAudioDevice() const;
    size_t PlayingVoices();
    const char* RendererName() const;
    size_t OpenControllers() const { return controllers_.Open(); }
    bool FullScreen() const { return window_.FullScreen(); }  // F11's
    // Screen pixels per game pixel, and the whole scale frames are drawn at.
    double Scale() const { return window_.Scale(); }
    int DrawScale() const { return window_.DrawScale(); }

protected:
    // Opens the audio device; OpenWindow calls it last. A platform may open it later, before
    // its first sound is loaded: sounds are converted to the device's format as they load.
    virtual void OpenAudio();
    // Straight lines drawn as a stretched white texel of a texture of their own, with the
    // pictures' shader, rather than with the renderer's solid-colour one: the same pixels, one
    // shader program fewer. Asked for before the window opens.
    void DrawLinesWithPictureShader() { linesAsTexel_ = true; }
    // Whether presses or keys have come that the game has not read yet.
    bool InputWaiting() const;
    // A picture's number given before it is loaded, drawn as nothing and measured 0 x 0 until
    // LoadImageAs loads it (as LoadImage would have) under that number.
    ImageId ImageToCome();
    bool LoadImageAs(ImageId image, const std::string& path, int frames, std::string* error);
    // Puts the picture ReadPicture read from path (that of the density chosen) at place on
    // page, an RGBA32 texture: its pixels copied in. False with *why.
    virtual bool PutPicture(const std::string& path, const DecodedImage& picture, SDL_Texture* page,
                            const SDL_Rect& place, std::string* why);

private:
    struct Image {
        SDL_Texture* texture = nullptr;  // a page of pages_, shared with other images
        int originX = 0, originY = 0;    // where the picture sits on its page
        int frameW = 0, frameH = 0;      // in game pixels
        int frames = 0, columns = 1;
        int density = 1;   // texels per game pixel
        std::string path;  // read again for another density
    };

    // The window's view follows its size; at another whole scale the pictures and glyphs are
    // made again for it.
    bool UpdateView();
    // A picture read for the density frames are drawn at and put on a page.
    bool ReadImage(const std::string& path, int frames, Image* image, std::string* error);
    void FollowDrawScale();
    void FilterForDrawScale(const Image& image);
    const Image* FindImage(ImageId image) const;
    SDL_Texture* PlaceOnPage(int width, int height, int* x, int* y);
    void MakeWhiteTexel();
    void CopyInColour(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect& dest);
    bool TryFont(const std::string& file, int faceIndex, int pixelSize);
    int64_t NowUs() const;

    SdlWindow window_;
    SDL_Renderer* renderer_ = nullptr;
    bool videoUp_ = false;
    std::vector<Image> images_;
    // Every picture goes on a shared texture page, so that drawing a tile and
    // then its colour does not switch textures: each switch costs a software
    // OpenGL renderer a great deal. Pictures are shelved left to right.
    std::vector<SDL_Texture*> pages_;
    bool linesAsTexel_ = false;
    SDL_Texture* whiteTexel_ = nullptr;              // straight lines are drawn with it when set
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;  // on the last page
    std::unique_ptr<SdlText> text_;
    std::string fontFile_;
    std::string fontError_;
    int fontFace_ = 0, fontSize_ = 0;  // of fontFile_
    std::unique_ptr<SdlAudio> audio_;
    SoundDecoder decodeSound_;
    std::vector<std::shared_ptr<const SampleBuffer>> sounds_;

    uint8_t red_ = 255, green_ = 255, blue_ = 255, alpha_ = 255;
    int pointerX_ = 0, pointerY_ = 0;
    // The position before the latest motion, and that motion's buttons: what
    // a leaving of the window right after it goes back to.
    int beforeMotionX_ = 0, beforeMotionY_ = 0;
    uint32_t lastMotionButtons_ = 0;
    bool lastEventWasMotion_ = false;
    int presses_[3] = {0, 0, 0};  // indexed by Key
    bool closeRequest_ = false;
    std::vector<Key> keys_;  // the keyboard's and the controllers' since the last read
    SdlControllers controllers_;

    uint64_t startTicks_ = 0;
    TickSchedule ticks_;
    std::mt19937 random_;
};

}  // namespace tav
