// Makes small PNG pictures and Ogg Vorbis sounds in memory for tests, with
// the same libraries the game decodes them with.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tav {

// Turns raw test data into complete encoded files held as byte vectors. A PngLayout goes through
// EncodePng, where libpng hands its output to AppendBytes; EncodeRgba fills in a layout for the
// common 8-bit case. EncodeTone is independent of these and feeds a generated tone through the
// Vorbis encoder into Ogg pages. When libpng reports an error or the Vorbis settings are refused,
// the running test fails and the result is empty.
struct PngLayout {
    int width, height;
    int colourType;  // PNG_COLOR_TYPE_*
    int bitDepth;
    // Each row starts on a fresh byte, so 3 pixels at 4 bits take 2 bytes.
    std::vector<uint8_t> pixels;  // packed rows as libpng expects them
    std::vector<png_color> palette = {};
    std::vector<uint8_t> trns = {};  // palette alpha entries
};

// libpng calls this repeatedly with successive pieces of the file, so it must append, not replace.
inline void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline std::vector<uint8_t> EncodePng(const PngLayout& layout) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a non-zero value, so this must precede the
    // calls that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test picture";
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.trns.empty())
        png_set_tRNS(png, info, layout.trns.data(), static_cast<int>(layout.trns.size()), nullptr);
    // Writes the chunks that precede the image data, so the palette and its alpha must be set by
    // now.
    png_write_info(png, info);
    // A 2x2 RGBA picture has 16 bytes, giving 8 per row. Zero height never gets here: png_set_IHDR
    // rejects it.
    const size_t rowBytes = layout.pixels.size() / layout.height;
    for (int y = 0; y < layout.height; ++y)
        png_write_row(png, const_cast<uint8_t*>(layout.pixels.data() + y * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA picture from 0xRRGGBBAA values, row by row.
inline std::vector<uint8_t> EncodeRgba(int width, int height, const std::vector<uint32_t>& rgba) {
    std::vector<uint8_t> pixels;
    // Shifting fixes the byte order on any machine: 0xFF800040 becomes FF, 80, 00, 40.
    for (uint32_t p : rgba)
        for (int shift : {24, 16, 8, 0}) pixels.push_back(static_cast<uint8_t>(p >> shift));
    return EncodePng({width, height, PNG_COLOR_TYPE_RGBA, 8, pixels});
}

// Encodes a sine tone with libvorbisenc.
inline std::vector<uint8_t> EncodeTone(int channels, int rate, int frames) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
        ADD_FAILURE() << "libvorbisenc refused the settings";
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::vector<uint8_t> out;
    ogg_page page;
    // A page only points into the stream's own storage, so it is copied before the next page is
    // requested.
    auto putPage = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    // Vorbis requires these three headers first, in this order. Flushing them makes the audio
    // start on a new page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page)) putPage();

    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    // Every channel gets the same 440 Hz wave at half scale; at rate 44000, frame 25 is a quarter
    // cycle, the 0.5 peak.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            buffer[c][i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * i / rate);
    vorbis_analysis_wrote(&dsp, frames);
    // Zero frames declares the end of input, which lets the encoder drain and mark its last
    // packet.
    vorbis_analysis_wrote(&dsp, 0);
    ogg_packet packet;
    bool ended = false;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        // No packet is taken here because the bitrate manager hands them out below.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            // Yields only pages that are due; the flush after the loops writes any remainder.
            while (!ended && ogg_stream_pageout(&stream, &page)) {
                putPage();
                ended = ogg_page_eos(&page);
            }
        }
    }
    while (ogg_stream_flush(&stream, &page)) putPage();
    ogg_stream_clear(&stream);
    // The block and encoder state depend on info, so info is cleared last.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Replaces an existing file; the parent folder must already exist.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tav
