// Ogg Vorbis decoding with libvorbisfile, in full, from memory.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/decode.h"

namespace tav {

namespace {

constexpr int kMaxHoles = 64;  // gaps in the data tolerated before giving up

// The read cursor the three callbacks share through their void* argument. It borrows the bytes,
// which must outlive the OggVorbis_File, and keeps position between 0 and the size, so the
// subtraction in ReadMemory can't wrap.
struct MemorySource {
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
};

// Follows fread's contract: it returns whole items, not bytes, and 0 at the end. With 10 bytes
// left and a size of 4 it copies 2 items and leaves the last 2 bytes unread.
size_t ReadMemory(void* dest, size_t size, size_t count, void* source) {
    auto* src = static_cast<MemorySource*>(source);
    if (size == 0) return 0;
    const size_t left = src->bytes->size() - src->position;
    const size_t items = std::min(count, left / size);
    if (items == 0) return 0;
    std::memcpy(dest, src->bytes->data() + src->position, items * size);
    src->position += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* src = static_cast<MemorySource*>(source);
    const auto size = static_cast<ogg_int64_t>(src->bytes->size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(src->position);
    if (whence == SEEK_END) base = size;
    // Checked before the addition, so that base + offset can't overflow, whatever offset a damaged
    // file leads to.
    if (offset > size || offset < -size) return -1;
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    src->position = static_cast<size_t>(target);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemorySource*>(source)->position);
}

// No close callback: the bytes belong to DecodeOgg's caller, so ov_clear has nothing to close.
const ov_callbacks kCallbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};

// Decodes every packet after the headers; false with *why on damage.
bool ReadAllSamples(OggVorbis_File* file, int channels, long rate, DecodedSound* out,
                    std::string* why) {
    // Counted in single samples over both channels: 44100 Hz stereo allows 44100 * 300 * 2 =
    // 26,460,000.
    const size_t limit = static_cast<size_t>(rate) * kMaxSoundSeconds * channels;
    // Frames over the whole file, negative when unknown. It serves only to refuse early and
    // reserve; the loop below holds the limit against what is really decoded.
    const ogg_int64_t total = ov_pcm_total(file, -1);
    if (total > 0 && static_cast<size_t>(total) * channels > limit) {
        *why = "the sound is too long";
        return false;
    }
    if (total > 0) out->samples.reserve(static_cast<size_t>(total) * channels);
    // ov_read is asked for signed 16-bit words in the machine's own byte order, so the buffer can
    // be copied straight into int16_t.
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    char buffer[8192];
    int holes = 0;
    for (;;) {
        int section = 0;
        const long got = ov_read(file, buffer, sizeof buffer, bigEndian, 2, 1, &section);
        if (got == 0) return true;
        // OV_HOLE is negative too, so the 65th gap falls through to the next test and ends the
        // decoding.
        if (got == OV_HOLE && ++holes <= kMaxHoles) continue;
        if (got < 0) {
            *why = "damaged audio data";
            return false;
        }
        // Chained streams may each have their own format, but DecodedSound has room for one rate
        // and channel count only.
        const vorbis_info* info = ov_info(file, section);
        if (!info || info->channels != channels || info->rate != rate) {
            *why = "the stream changes its format";
            return false;
        }
        const size_t count = static_cast<size_t>(got) / 2;
        if (out->samples.size() + count > limit) {
            *why = "the sound is too long";
            return false;
        }
        const size_t at = out->samples.size();
        out->samples.resize(at + count);
        std::memcpy(out->samples.data() + at, buffer, count * 2);
    }
}

}  // namespace

bool DecodeOgg(const std::vector<uint8_t>& bytes, DecodedSound* out, std::string* error) {
    std::string why;
    MemorySource source{&bytes};
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, kCallbacks) != 0) {
        if (error) *error = "not an Ogg Vorbis file";
        return false;
    }
    // Filled locally and moved out at the end, so a failure leaves *out untouched.
    DecodedSound sound;
    const vorbis_info* info = ov_info(&file, -1);
    bool ok = false;
    if (!info || info->channels < 1 || info->channels > 2)
        why = "only mono and stereo sounds are supported";
    else if (info->rate <= 0 || info->rate > kMaxSoundRate)
        why = "unsupported sample rate";
    else {
        sound.channels = info->channels;
        sound.rate = static_cast<int>(info->rate);
        ok = ReadAllSamples(&file, sound.channels, info->rate, &sound, &why);
    }
    // Reached on success and refusal alike once the open succeeded; info points into file and must
    // not be used after this.
    ov_clear(&file);
    if (!ok) {
        if (error) *error = why;
        return false;
    }
    *out = std::move(sound);
    return true;
}

}  // namespace tav
