// The browser's pictures: the page has fetched the site's WebP copies of them and had the
// browser decode them, exact and unpremultiplied, before main() (pre.js); a picture is taken
// from there by its path in the file system, where the PNG would be: its size here, its pixels
// uploaded from the page into the texture the platform puts it on (UploadPicture).
#include "platform/picture_files.h"

#include <emscripten.h>

#include "platform/files.h"
#include "platform/screen_scale.h"
#include "platform/web/page_pictures.h"

namespace tav {

namespace {

// The page's picture for the path (length bytes of ASCII): 1 with its width and height in
// size[0] and size[1]; 0 when it has none; 2 when it comes later; -1 when it could not be
// decoded, the reason then kept for tav_picture_why.
EM_JS(int, tav_picture_size, (const char* path, int length, int* size), {
    var name = String.fromCharCode.apply(null, HEAPU8.subarray(path, path + length));
    var picture = Module["tavPicture"](name);
    if (!picture) return 0;
    if (picture["later"]) return 2;
    Module["tavPictureWhy"] = picture["error"];
    if (picture["error"]) return -1;
    HEAP32[size >> 2] = picture["width"];
    HEAP32[(size >> 2) + 1] = picture["height"];
    return 1;
});

// The reason kept by the last call that failed, in why (room bytes of ASCII, the last a NUL).
EM_JS(void, tav_picture_why, (char* why, int room), {
    var error = String(Module["tavPictureWhy"]);
    var n = Math.min(error.length, room - 1);
    for (var i = 0; i < n; i++) {
        var c = error.charCodeAt(i);
        HEAPU8[why + i] = c > 31 && c < 127 ? c : 63;
    }
    HEAPU8[why + n] = 0;
});

// Its decoded copy (an ImageBitmap, or an Image where the browser's bitmaps are not exact)
// uploaded into the texture bound to TEXTURE_2D, at (x, y): unpremultiplied, without colour
// conversion, not flipped, the context's settings put back after. (How the program's own
// uploads are aligned does not apply to a picture of the page's.) 0, or -1 with the browser's
// reason kept for tav_picture_why.
EM_JS(int, tav_picture_upload, (const char* path, int length, int x, int y), {
    var name = String.fromCharCode.apply(null, HEAPU8.subarray(path, path + length));
    var gl = GLctx;
    var kept =
        [
            gl.UNPACK_FLIP_Y_WEBGL, gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL,
            gl.UNPACK_COLORSPACE_CONVERSION_WEBGL
        ]
            .map(function(setting) {
                return [ setting, gl.getParameter(setting) ];
            });
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    var error = "";
    try {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, x, y, gl.RGBA, gl.UNSIGNED_BYTE,
                         Module["tavPicture"](name)["image"]);
    } catch (e) {
        error = "WebGL could not take it: " + (e && e.message || e);
    }
    kept.forEach(function(setting) { gl.pixelStorei(setting[0], setting[1]); });
    Module["tavPictureWhy"] = error;
    return error ? -1 : 0;
});

std::string Why() {
    char reason[200] = "";
    tav_picture_why(reason, sizeof reason);
    return reason;
}

int PictureSize(const std::string& gamePath, int* size) {
    const std::string path = MapPath(gamePath);
    return tav_picture_size(path.data(), static_cast<int>(path.size()), size);
}

}  // namespace

PictureRead ReadPicture(const std::string& gamePath, DecodedImage* picture, std::string* why) {
    int size[2] = {0, 0};
    const int found = PictureSize(gamePath, size);
    if (found == 0 || found == 2) return PictureRead::Unreadable;
    if (found < 0) {
        if (why) *why = Why();
        return PictureRead::Damaged;
    }
    picture->width = size[0];
    picture->height = size[1];
    return PictureRead::Decoded;
}

bool PictureComesLater(const std::string& gamePath) {
    int size[2] = {0, 0};
    for (int density = 1; density <= kMaxWholeScale; ++density)
        if (PictureSize(DensityPath(gamePath, density), size) == 2) return true;
    return false;
}

bool UploadPicture(const std::string& gamePath, int x, int y, std::string* why) {
    const std::string path = MapPath(gamePath);
    if (tav_picture_upload(path.data(), static_cast<int>(path.size()), x, y) == 0) return true;
    *why = Why();
    return false;
}

}  // namespace tav
