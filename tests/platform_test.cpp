// The machine-facing pieces that need no window or audio device: image and
// sound decoding, the volume rule, the mixer, the frame timer's arithmetic and
// the built-in font.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/builtin_font.h"
#include "platform/decode.h"
#include "platform/mixer.h"
#include "platform/tick_schedule.h"
#include "tests/test_media.h"

namespace tav {
namespace {

// --- PNG -------------------------------------------------------------------

std::vector<uint8_t> Rgba(const DecodedImage& image, int x, int y) {
    // Rows follow each other without padding, four bytes to a pixel, so pixel (1, 0) starts at
    // byte 4 and row 1 at byte 4 * width. The cast widens the product before it is used as an
    // offset.
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

using Px = std::vector<uint8_t>;

// A picture with its own alpha channel is taken as it is: black stays opaque here, unlike in the
// pictures without alpha tested next.
TEST(DecodePng, RgbaKeepsBlackAndItsOwnAlpha) {
    // 2 x 1: opaque black, half-transparent red.
    const auto bytes = EncodePng({2, 1, PNG_COLOR_TYPE_RGBA, 8, {0, 0, 0, 255, 255, 0, 0, 128}});
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodePng(bytes, &image, &error)) << error;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(Rgba(image, 0, 0), (Px{0, 0, 0, 255}));
    EXPECT_EQ(Rgba(image, 1, 0), (Px{255, 0, 0, 128}));
}

TEST(DecodePng, PicturesWithoutAlphaTurnPureBlackTransparent) {
    struct Case {
        const char* name;
        PngLayout layout;
    };
    // nearBlack differs from black by one step in one channel, the smallest difference that must
    // keep a pixel opaque.
    const png_color black{0, 0, 0}, nearBlack{1, 0, 0}, white{255, 255, 255};
    const Case cases[] = {
        // black, almost black, white
        {"RGB", {3, 1, PNG_COLOR_TYPE_RGB, 8, {0, 0, 0, 1, 0, 0, 255, 255, 255}}},
        {"grey", {3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 1, 255}}},
        {"palette", {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {black, nearBlack, white}}},
        // 16-bit RGB, big-endian samples
        {"RGB16",
         {3,
          1,
          PNG_COLOR_TYPE_RGB,
          16,
          {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DecodePng(EncodePng(c.layout), &image, &error)) << error;
        ASSERT_EQ(image.width, 3);
        EXPECT_EQ(Rgba(image, 0, 0), (Px{0, 0, 0, 0}));
        // Just the alpha is compared, because the middle pixel's colour depends on the layout: (1,
        // 1, 1) for grey but (1, 0, 0) for the palette. In the 16-bit case its red sample is the
        // byte pair 1, 0, which is 256 and still counts as not black.
        EXPECT_EQ(Rgba(image, 1, 0)[3], 255) << "only pure black is masked";
        EXPECT_EQ(Rgba(image, 2, 0), (Px{255, 255, 255, 255}));
    }
}

TEST(DecodePng, PaletteWithTransparencyUsesItInsteadOfTheBlackMask) {
    const png_color black{0, 0, 0}, blue{0, 0, 255};
    // The last list gives the alpha of each palette entry: black gets 255 and blue gets 0. The
    // result is the reverse of what the black mask would give, so the test can tell which of the
    // two rules was applied.
    const PngLayout layout{2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {black, blue}, {255, 0}};
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodePng(EncodePng(layout), &image, &error)) << error;
    EXPECT_EQ(Rgba(image, 0, 0), (Px{0, 0, 0, 255}));
    EXPECT_EQ(Rgba(image, 1, 0)[3], 0);
}

TEST(DecodePng, LowBitDepthGreyExpandsToFullRange) {
    // 1-bit grey, 8 pixels in one byte: 1,0,1,0,...
    const PngLayout layout{8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xAA}};
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodePng(EncodePng(layout), &image, &error)) << error;
    // A 1-bit sample has to be stretched to 0 or 255, not kept as 0 or 1. The 0 pixels then count
    // as pure black in a picture without alpha and turn transparent.
    EXPECT_EQ(Rgba(image, 0, 0), (Px{255, 255, 255, 255}));
    EXPECT_EQ(Rgba(image, 1, 0), (Px{0, 0, 0, 0}));
}

TEST(DecodePng, DamagedDataFailsCleanly) {
    std::vector<uint8_t> pixels(16 * 16 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    const auto good = EncodePng({16, 16, PNG_COLOR_TYPE_RGB, 8, pixels});
    // The cuts below go up to byte 45 and the edits up to byte 19, so the encoded picture has to
    // be longer than that for the iterators and indexes to stay in range.
    ASSERT_GT(good.size(), 60u);

    std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged;
    damaged.push_back({"empty", {}});
    damaged.push_back({"signature only", {good.begin(), good.begin() + 8}});
    damaged.push_back({"not a PNG", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}});
    // The PNG signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4). A
    // cut at 16 therefore ends just before the width, one at 33 right after the complete IHDR, and
    // one at 45 twelve bytes further on.
    for (size_t cut : {16u, 33u, 45u})
        damaged.push_back({"truncated", {good.begin(), good.begin() + cut}});
    // The closing IEND chunk is 12 bytes long, so dropping 13 also takes the last CRC byte of the
    // chunk before it.
    damaged.push_back({"truncated before the end", {good.begin(), good.end() - 13}});
    auto flipped = good;
    flipped[flipped.size() / 2] ^= 0x55;  // inside the image data: its CRC no longer matches
    damaged.push_back({"bit flip", flipped});
    auto huge = good;
    // Width field of IHDR (bytes 16..19) to 100000, CRC left stale; either check refuses it.
    // Checked on the copy itself so that the compiler sees the bound (GCC 14 otherwise warns
    // of writes into an empty vector).
    ASSERT_GT(huge.size(), 19u);
    // PNG stores numbers with the high byte first: 0x000186A0 is 100000.
    huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
    damaged.push_back({"absurd width", huge});

    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        DecodedImage image;
        // No decoder would produce a width of -5, so finding it afterwards proves that a failed
        // call did not write to the width.
        image.width = -5;
        std::string error;
        EXPECT_FALSE(DecodePng(bytes, &image, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(image.width, -5) << "the output is untouched on failure";
    }
}

TEST(DecodePng, RefusesAbsurdDimensionsEvenWithValidChecksums) {
    // A real 20000 x 1 picture: legal PNG, too wide for the game.
    const auto bytes =
        EncodePng({20000, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(20000, 9)});
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodePng(bytes, &image, &error));
    // Together the two pictures bracket the width limit: 16384 still decodes and 20000 does not.
    const auto fits = EncodePng({16384, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(16384, 9)});
    EXPECT_TRUE(DecodePng(fits, &image, &error)) << error;
}

// --- OGG -------------------------------------------------------------------

TEST(DecodeOgg, DecodesAToneInFullAtItsOwnRate) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const int rate = 22050, frames = 11025;  // half a second
        DecodedSound sound;
        std::string error;
        ASSERT_TRUE(DecodeOgg(EncodeTone(channels, rate, frames), &sound, &error)) << error;
        EXPECT_EQ(sound.rate, rate);
        EXPECT_EQ(sound.channels, channels);
        // samples counts single values, not frames: a stereo tone of 11025 frames gives 22050 of
        // them.
        EXPECT_EQ(sound.samples.size(), static_cast<size_t>(frames * channels));
        // The tone is there: a 0.5 sine peaks near 16384.
        int16_t peak = 0;
        for (int16_t s : sound.samples)
            peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
        // Vorbis is lossy, so the peak may stray from 16384. The wide bounds still catch silence,
        // a wrong scale or clipping.
        EXPECT_GT(peak, 12000);
        EXPECT_LT(peak, 21000);
    }
}

TEST(DecodeOgg, DamagedDataFailsCleanly) {
    const auto good = EncodeTone(1, 22050, 4000);
    ASSERT_GT(good.size(), 200u);
    std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged;
    damaged.push_back({"empty", {}});
    damaged.push_back({"not Ogg", std::vector<uint8_t>(300, 'x')});
    // With one segment the first Ogg page header takes 28 bytes and the Vorbis identification
    // header after it 30, so a cut at 40 ends within that packet.
    damaged.push_back({"first page only", {good.begin(), good.begin() + 40}});
    auto headers = good;
    for (size_t i = 30; i < 60; ++i) headers[i] ^= 0xFF;  // inside the identification header
    damaged.push_back({"broken header", headers});
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        DecodedSound sound;
        std::string error;
        EXPECT_FALSE(DecodeOgg(bytes, &sound, &error));
        EXPECT_FALSE(error.empty());
    }
    // Damage after the headers must not crash or hang; whatever survives is returned.
    auto tail = good;
    // Changing each seventh byte of the second half leaves the headers alone. Either result of
    // DecodeOgg is accepted; if it succeeds, it may not return more samples than the 4000 that
    // were encoded.
    for (size_t i = tail.size() / 2; i < tail.size(); i += 7) tail[i] ^= 0x5A;
    DecodedSound sound;
    std::string error;
    if (DecodeOgg(tail, &sound, &error)) {
        EXPECT_LE(sound.samples.size(), 4000u);
    }
}

TEST(DecodeOgg, RefusesMoreThanTwoChannels) {
    DecodedSound sound;
    std::string error;
    EXPECT_FALSE(DecodeOgg(EncodeTone(3, 22050, 2000), &sound, &error));
    // The message is checked as well, so that a refusal for some other reason, such as a bad
    // encoding, does not pass for the channel limit.
    EXPECT_NE(error.find("stereo"), std::string::npos) << error;
}

// --- The site's samples -----------------------------------------------------

TEST(PackedSamples, GiveBackEverySampleExactly) {
    // A decoded tone, then what stresses the prediction's wrap-around: full-scale steps
    // between the extremes, in one channel against the other.
    std::vector<DecodedSound> sounds;
    for (int channels : {1, 2}) {
        DecodedSound tone;
        std::string error;
        ASSERT_TRUE(DecodeOgg(EncodeTone(channels, 22050, 3000), &tone, &error)) << error;
        sounds.push_back(tone);
    }
    DecodedSound extremes{48000, 2, {}};
    for (int i = 0; i < 500; i++) {
        // The first channel jumps between -32768 and 32767 while the second scatters over the
        // whole 16-bit range, since the remainder 0..65535 is shifted down by 32768. Differences
        // between such neighbours do not fit in 16 bits and come back right only if packing and
        // unpacking wrap in the same way.
        extremes.samples.push_back(static_cast<int16_t>(i % 3 == 0 ? -32768 : 32767));
        extremes.samples.push_back(static_cast<int16_t>((i * 7919) % 65536 - 32768));
    }
    sounds.push_back(extremes);
    // A sound without samples is valid too and packs to the bare header.
    sounds.push_back(DecodedSound{44100, 1, {}});
    for (const DecodedSound& sound : sounds) {
        SCOPED_TRACE(std::to_string(sound.channels) + " channels, " +
                     std::to_string(sound.samples.size()) + " samples");
        const std::vector<uint8_t> packed = PackSamples(sound);
        // Packing does not shrink the data: a 16-byte header, then two bytes for each sample. It
        // only rearranges the samples, with the low bytes of all of them before the high bytes.
        EXPECT_EQ(packed.size(), 16 + 2 * sound.samples.size());
        DecodedSound back;
        std::string error;
        ASSERT_TRUE(UnpackSamples(packed, &back, &error)) << error;
        EXPECT_EQ(back.rate, sound.rate);
        EXPECT_EQ(back.channels, sound.channels);
        EXPECT_EQ(back.samples, sound.samples);
    }
}

TEST(PackedSamples, KeepTheirLayout) {
    // Worked by hand: the third sample is predicted 3 * -100 - 3 * 100 + 0 = -600, 32767
    // differs from it by 33367, -32169 modulo 2^16, zigzagged 64337 (0xfb51).
    const DecodedSound sound{8000, 1, {100, -100, 32767, -32768, 5}};
    // "TAVS", 8000 Hz, mono, 5 samples; the low bytes, then the high bytes.
    std::vector<uint8_t> bytes = {'T', 'A', 'V', 'S', 64, 31, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    // Each sample is predicted from the three before it as 3a - 3b + c, with a the latest and 0
    // for those that do not exist. 100 is off by 100, zigzagged 200; -100 is off by -400 from 300,
    // zigzagged 799 (low byte 31, high byte 3). The fourth differs from 98701 by -131469, -397
    // modulo 2^16, zigzagged 793; the fifth by 196710, which is 102 and gives 204.
    bytes.insert(bytes.end(), {200, 31, 81, 25, 204});
    bytes.insert(bytes.end(), {0, 3, 251, 3, 0});
    EXPECT_EQ(PackSamples(sound), bytes);
    DecodedSound back;
    std::string error;
    ASSERT_TRUE(UnpackSamples(bytes, &back, &error)) << error;
    EXPECT_EQ(back.samples, sound.samples);
}

TEST(PackedSamples, DamagedOrForeignFilesAreRefused) {
    const std::vector<uint8_t> good = PackSamples(DecodedSound{44100, 2, {1, 2, 3, 4, 5, 6}});
    // Changes one byte in a copy of the good file. The offsets used below are 3 for the last
    // letter of the mark, 8 for the channels and 12 to 15 for the sample count, low byte first.
    const auto with = [&](size_t at, uint8_t value) {
        auto bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // PackSamples writes out impossible values such as rate 0 or half a frame without complaint,
    // which lets it build these files; refusing them is up to UnpackSamples. The good file states
    // 6 samples, so 7 and 5 miss by one in each direction, and 0x80 in the count's top byte makes
    // it more than two thousand million.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged = {
        {"empty", {}},
        {"header cut short", {good.begin(), good.begin() + 15}},
        {"an Ogg file", EncodeTone(1, 22050, 400)},
        {"another mark", with(3, 'X')},
        {"rate 0", PackSamples(DecodedSound{0, 1, {1}})},
        {"rate too high", PackSamples(DecodedSound{kMaxSoundRate + 1, 1, {1}})},
        {"no channel", with(8, 0)},
        {"three channels", with(8, 3)},
        {"half a stereo frame", PackSamples(DecodedSound{44100, 2, {1, 2, 3}})},
        {"more samples said than there are", with(12, 7)},
        {"fewer samples said than there are", with(12, 5)},
        {"a byte cut off", {good.begin(), good.end() - 1}},
        {"a count past the file's end", with(15, 0x80)},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        DecodedSound sound;
        std::string error;
        EXPECT_FALSE(UnpackSamples(bytes, &sound, &error));
        EXPECT_FALSE(error.empty());
    }
    // Longer than any sound may be: refused from the header alone.
    auto tooLong = good;
    tooLong[4] = 1, tooLong[5] = tooLong[6] = tooLong[7] = 0;         // 1 Hz
    // The count is 3 * 256 = 768 values, or 384 stereo frames, and at 1 Hz each lasts a second.
    // The file still holds just 6 samples, so getting "too long" shows that the length is judged
    // before the count is compared with the data.
    tooLong[12] = 0, tooLong[13] = 3, tooLong[14] = tooLong[15] = 0;  // 768 samples, 384 s
    DecodedSound sound;
    std::string error;
    EXPECT_FALSE(UnpackSamples(tooLong, &sound, &error));
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
}

// --- Volume and mixing ------------------------------------------------------

TEST(Volume, AttenuationFollowsTheDecibelRule) {
    struct Case {
        float volume;
        double db;
    };
    // The expected values are exact hundredths of a decibel, hence the tight tolerance. Volumes
    // above 1 are not amplified, and 0 or less gives the full 100 dB.
    const Case cases[] = {
        {1.0f, 0.0}, {2.0f / 3.0f, 3.97}, {1.0f / 3.0f, 10.40}, {0.5f, 6.69},
        {1.5f, 0.0}, {0.0f, 100.0},       {-1.0f, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_NEAR(AttenuationDb(c.volume), c.db, 1e-9);
    }
    EXPECT_FLOAT_EQ(VolumeToGain(1.0f), 1.0f);
    // Gain is 10^(-dB / 20), so 3.97 dB comes to about 0.633, a little less than the volume of 2/3
    // itself.
    EXPECT_NEAR(VolumeToGain(2.0f / 3.0f), std::pow(10.0, -3.97 / 20), 1e-6);
    EXPECT_NEAR(VolumeToGain(1.0f / 3.0f), std::pow(10.0, -10.40 / 20), 1e-6);
    EXPECT_EQ(VolumeToGain(0.0f), 0.0f) << "zero volume is silence, not -100 dB";
    EXPECT_EQ(VolumeToGain(std::nanf("")), 0.0f);
}

std::shared_ptr<const SampleBuffer> Buffer(std::vector<int16_t> samples) {
    return std::make_shared<const SampleBuffer>(std::move(samples));
}

TEST(Mixer, SumsVoicesWithTheirGainsAndSaturates) {
    Mixer mixer;
    const int a = mixer.Play(Buffer({1000, -1000, 30000, -30000, 100}));
    const int b = mixer.Play(Buffer({500, 500, 30000, -30000}));
    EXPECT_GT(b, a);
    mixer.Commit();
    // Filling the buffer with 77 shows that Mix overwrites it, also past the end of the voices,
    // where it has to write 0.
    std::vector<int16_t> out(6, 77);
    mixer.Mix(out.data(), out.size());
    // 30000 + 30000 is held at 32767 instead of wrapping to a negative value. The second voice
    // ends after four samples, so the fifth is 100 from the first voice alone.
    EXPECT_EQ(out, (std::vector<int16_t>{1500, -500, 32767, -32768, 100, 0}));

    Mixer quiet;
    const int c = quiet.Play(Buffer({10000, 10000}));
    quiet.SetVolume(c, 1.0f / 3.0f);
    quiet.Play(Buffer({-2000, 2000}));
    quiet.Commit();
    quiet.Mix(out.data(), 2);
    // The sum is rounded once, after the gain is applied: a volume of 1/3 turns 10000 into about
    // 3020, and minus 2000 that leaves about 1020.
    EXPECT_EQ(out[0], static_cast<int16_t>(std::lround(10000 * VolumeToGain(1.0f / 3.0f) - 2000)));
    EXPECT_EQ(out[1], static_cast<int16_t>(std::lround(10000 * VolumeToGain(1.0f / 3.0f) + 2000)));
}

TEST(Mixer, FinishedVoicesAreDroppedAndTheirChannelsStayHarmless) {
    Mixer mixer;
    const int shortVoice = mixer.Play(Buffer({100, 100}));
    const int longVoice = mixer.Play(Buffer({1, 2, 3, 4, 5}));
    mixer.Commit();
    std::vector<int16_t> out(3);
    mixer.Mix(out.data(), 3);
    // The short voice adds 100 to the first two samples and is used up within this call, so the
    // third is the long voice's own 3.
    EXPECT_EQ(out, (std::vector<int16_t>{101, 102, 3}));
    EXPECT_EQ(mixer.VoiceCount(), 1u);

    mixer.SetVolume(shortVoice, 0.0f);  // finished: ignored
    mixer.SetVolume(12345, 0.0f);       // never existed: ignored
    mixer.Mix(out.data(), 3);           // the rest of the long voice, then silence
    EXPECT_EQ(out, (std::vector<int16_t>{4, 5, 0}));
    EXPECT_EQ(mixer.VoiceCount(), 0u);

    // Every play is a new channel, also of the same sound, and they overlap.
    const auto sound = Buffer({10, 10});
    // Both voices play one shared buffer, yet each has its own channel number, volume and
    // position.
    const int first = mixer.Play(sound), second = mixer.Play(sound);
    EXPECT_GT(first, longVoice);
    EXPECT_GT(second, first);
    mixer.SetVolume(first, 0.0f);
    mixer.Commit();
    mixer.Mix(out.data(), 2);
    // With the first voice muted, just the second is heard. 20 would mean that the volume was
    // ignored, 0 that it reached both voices.
    EXPECT_EQ(out[0], 10);
}

TEST(Mixer, NewVoicesWaitForCommitSoTheirVolumeAppliesFromTheFirstSample) {
    Mixer mixer;
    const int channel = mixer.Play(Buffer({8000, 8000, 8000}));
    std::vector<int16_t> out(1, 77);
    mixer.Mix(out.data(), 1);  // the audio thread runs between the start and the volume
    // A voice that was played but not committed is silent, and it does not advance either: its
    // three samples are all still to come.
    EXPECT_EQ(out[0], 0);
    mixer.SetVolume(channel, 1.0f / 3.0f);
    mixer.Commit();
    mixer.Mix(out.data(), 1);
    EXPECT_EQ(out[0], static_cast<int16_t>(std::lround(8000 * VolumeToGain(1.0f / 3.0f))));
    EXPECT_EQ(mixer.VoiceCount(), 1u) << "the voice starts from its first sample";
    mixer.Mix(out.data(), 1);
    mixer.Mix(out.data(), 1);
    // One sample was mixed after the commit and two more here, which uses up all three. Had the
    // first Mix call consumed one, the voice would have ended a step earlier.
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

// --- Frame timer -------------------------------------------------------------

TEST(TickSchedule, PeriodIsSixteenMilliseconds) { EXPECT_EQ(TickSchedule::kPeriodUs, 16000); }

TEST(TickSchedule, LongFrameIsFollowedAtOnceByExactlyOneFrame) {
    TickSchedule ticks(1'000'000);
    // A quick frame: the wait sleeps until the first tick.
    EXPECT_EQ(ticks.NextWake(), 1'016'000);
    EXPECT_FALSE(ticks.Due(1'005'000));
    EXPECT_EQ(ticks.Consume(1'005'000), 0);
    // Consume returns how many 16 ms ticks have passed since the last one taken. At 1'005'000
    // there is none and nothing changes; at exactly 1'016'000 the tick already counts.
    EXPECT_EQ(ticks.Consume(1'016'000), 1);
    // A 50 ms frame: three ticks have passed, the wait returns at once and eats them all.
    EXPECT_TRUE(ticks.Due(1'066'000));
    // The ticks at 1'032'000, 1'048'000 and 1'064'000 are taken together, so a long frame leaves
    // no backlog of quick frames behind it.
    EXPECT_EQ(ticks.Consume(1'066'000), 3);
    // The next frame, quick again, waits for a fresh tick on the same 16 ms grid.
    EXPECT_FALSE(ticks.Due(1'067'000));
    EXPECT_EQ(ticks.NextWake(), 1'080'000);
    EXPECT_EQ(ticks.Consume(1'080'500), 1);
    // Waking 500 microseconds late does not shift the grid: the next tick is at 1'096'000, not
    // 1'096'500.
    EXPECT_EQ(ticks.NextWake(), 1'096'000);
}

TEST(TickSchedule, SteadyFramesSeeOneTickEach) {
    TickSchedule ticks(0);
    int64_t now = 0;
    for (int frame = 0; frame < 100; ++frame) {
        now += 3000;                            // the frame's work
        // max covers a frame that overran its tick, where there would be nothing to sleep for.
        // With 3 ms of work the sleep always ends on the tick, so the 100 frames end at exactly
        // 100 periods, without drift.
        now = std::max(now, ticks.NextWake());  // the sleep
        ASSERT_EQ(ticks.Consume(now), 1);
    }
    EXPECT_EQ(now, 100 * 16000);
}

// --- Built-in font -----------------------------------------------------------

TEST(BuiltinFont, CoversCodes32To127AndNothingElse) {
    // The loop runs past both ends of the range, so codes that have to give nullptr are tried too.
    // Code 127 does have a glyph.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const uint8_t* glyph = BuiltinGlyph(code);
        if (code < 32 || code > 127) {
            EXPECT_EQ(glyph, nullptr);
            continue;
        }
        ASSERT_NE(glyph, nullptr);
        int ink = 0;
        // A glyph is one byte for each row and one bit for each pixel, so the set bits over all
        // rows are its ink.
        for (int row = 0; row < kBuiltinLineHeight; ++row) ink += __builtin_popcount(glyph[row]);
        if (code == 32)
            EXPECT_EQ(ink, 0);
        else
            EXPECT_GT(ink, 0) << "every visible character has ink";
    }
    EXPECT_EQ(kBuiltinGlyphWidth, 8);
    EXPECT_EQ(kBuiltinLineHeight, 16);
}

TEST(BuiltinFont, GlyphsAreDistinct) {
    // Space is left out because the test above already sets it apart: it has no ink and the others
    // do. The remaining 95 glyphs are compared pair by pair over all their rows.
    for (int a = 33; a <= 127; ++a)
        for (int b = a + 1; b <= 127; ++b)
            EXPECT_NE(std::memcmp(BuiltinGlyph(a), BuiltinGlyph(b), kBuiltinLineHeight), 0)
                << a << " and " << b;
}

}  // namespace
}  // namespace tav
