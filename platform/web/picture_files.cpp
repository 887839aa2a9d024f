// The browser's pictures: the page has fetched the site's WebP copies of them, had the browser
// decode them and read their pixels back, exact and unpremultiplied, before main() (pre.js);
// a picture is taken from there by its path in the file system, where the PNG would be.
#include "platform/picture_files.h"

#include <emscripten.h>

#include <cstdint>

#include "platform/files.h"

namespace tav {

namespace {

// The picture the page holds for the path (length bytes of ASCII): 1 with its width and
// height in size[0] and size[1]; 0 when it has none; -1 when it could not be decoded, with the
// reason in why (room bytes, the last a NUL).
EM_JS(int, tav_picture_size, (const char* path, int length, int* size, char* why, int room), {
    var name = String.fromCharCode.apply(null, HEAPU8.subarray(path, path + length));
    var picture = Module["tavPicture"](name);
    if (!picture) return 0;
    var error = picture["error"];
    if (error) {
        var n = Math.min(error.length, room - 1);
        for (var i = 0; i < n; i++) {
            var c = error.charCodeAt(i);
            HEAPU8[why + i] = c > 31 && c < 127 ? c : 63;
        }
        HEAPU8[why + n] = 0;
        return -1;
    }
    HEAP32[size >> 2] = picture["width"];
    HEAP32[(size >> 2) + 1] = picture["height"];
    return 1;
});

// Its pixels, width * height * 4 bytes, into the program's memory.
EM_JS(void, tav_picture_copy, (const char* path, int length, uint8_t* into), {
    var name = String.fromCharCode.apply(null, HEAPU8.subarray(path, path + length));
    HEAPU8.set(Module["tavPicture"](name)["pixels"], into);
});

}  // namespace

PictureRead ReadPicture(const std::string& gamePath, DecodedImage* picture, std::string* why) {
    const std::string path = MapPath(gamePath);
    const int length = static_cast<int>(path.size());
    int size[2] = {0, 0};
    char reason[200] = "";
    const int found = tav_picture_size(path.data(), length, size, reason, sizeof reason);
    if (found == 0) return PictureRead::Unreadable;
    if (found < 0) {
        if (why) *why = reason;
        return PictureRead::Damaged;
    }
    picture->width = size[0];
    picture->height = size[1];
    picture->rgba.Allocate(static_cast<size_t>(size[0]) * size[1] * 4);
    tav_picture_copy(path.data(), length, picture->rgba.data());
    return PictureRead::Decoded;
}

}  // namespace tav
