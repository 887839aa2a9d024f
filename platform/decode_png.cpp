// PNG decoding with libpng, from memory. libpng reports errors by longjmp, so
// everything that must survive one lives in a Reader created before setjmp,
// and no C++ object with a destructor is alive between setjmp and a longjmp.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/decode.h"

namespace tav {

namespace {

constexpr png_uint_32 kMaxSide = 16384;
constexpr uint64_t kMaxPixels = 32ull * 1024 * 1024;  // 128 MB of RGBA at most

struct Reader {
    const std::vector<uint8_t>* bytes = nullptr;
    size_t position = 0;
    char message[160] = "";
    DecodedImage image;
    std::vector<png_bytep> rows;
};

void OnError(png_structp png, png_const_charp message) {
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    // Cut to the buffer, as snprintf would: the C library's printf would bring its whole
    // number formatting into the browser's program for this one copy.
    const size_t length = ::strnlen(message, sizeof reader->message - 1);
    std::memcpy(reader->message, message, length);
    reader->message[length] = '\0';
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // the game reports nothing for warnings

// Hands libpng the next bytes of the buffer; asking past the end is an error.
void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    const size_t left = reader->bytes->size() - reader->position;
    if (length > left) png_error(png, "the data ends early");
    if (length == 0) return;
    std::memcpy(data, reader->bytes->data() + reader->position, length);
    reader->position += length;
}

// Every input becomes 8-bit RGBA. Returns whether the picture had alpha of its
// own (an alpha channel or a tRNS chunk).
bool RequestRgba8(png_structp png, png_infop info) {
    const int colourType = png_get_color_type(png, info);
    const bool hasAlpha =
        (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return hasAlpha;
}

// A picture without alpha is masked: pure black becomes fully transparent.
void MaskBlack(DecodedImage* image) {
    for (size_t i = 0; i + 3 < image->rgba.size(); i += 4) {
        uint8_t* p = &image->rgba[i];
        if (p[0] == 0 && p[1] == 0 && p[2] == 0) p[3] = 0;
    }
}

// The part that may longjmp. True on success; reader->message says why not.
bool ReadPicture(png_structp png, png_infop info, Reader* reader) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, ReadBytes);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        uint64_t{width} * height > kMaxPixels)
        png_error(png, "the picture is too large");
    const bool hasAlpha = RequestRgba8(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4) png_error(png, "unexpected row layout");

    reader->image.width = static_cast<int>(width);
    reader->image.height = static_cast<int>(height);
    reader->image.rgba.Allocate(size_t{width} * height * 4);  // each row filled below
    reader->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        reader->rows[y] = reader->image.rgba.data() + size_t{y} * width * 4;
    png_read_image(png, reader->rows.data());
    png_read_end(png, nullptr);
    if (!hasAlpha) MaskBlack(&reader->image);
    return true;
}

}  // namespace

bool DecodePng(const std::vector<uint8_t>& bytes, DecodedImage* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail("not a PNG file");

    Reader reader;
    reader.bytes = &bytes;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
    if (!png) return fail("out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return fail("out of memory");
    }
    const bool ok = ReadPicture(png, info, &reader);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return fail(std::string("damaged PNG: ") + reader.message);
    *out = std::move(reader.image);
    return true;
}

}  // namespace tav
