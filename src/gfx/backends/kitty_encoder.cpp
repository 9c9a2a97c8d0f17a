/*
 * Turns a picture into the escape sequences of the kitty graphics protocol. encodeKitty expands
 * the pixels to RGB, compresses them when zlib is built in, and hands the bytes with their control
 * keys to kittyChunks. That function encodes them as base64 and splits the text into chunks.
 */
#include "gfx/backends/kitty_encoder.h"

#ifdef MORV_HAVE_ZLIB
#include <zlib.h>
#endif

#include <vector>

namespace gfx {

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The cast to uint8_t keeps bytes above 127 from being sign-extended into the other bits.
        const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 |
                           static_cast<uint8_t>(bytes[i + 1]) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += kDigits[v >> 6 & 63];
        out += kDigits[v & 63];
    }
    // One or two bytes are left over and padded to four characters: "M" gives "TQ==", "Ma" gives
    // "TWE=".
    if (i < bytes.size()) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string kittyChunks(std::string_view keys, std::string_view payload) {
    constexpr size_t kChunk = 4096;  // a multiple of 4: every chunk but the last is whole base64
    const std::string encoded = base64(payload);
    std::string out;
    size_t at = 0;
    // The body runs at least once, so an empty payload still yields a closing m=0 chunk. For 5000
    // characters it sends 4096 with m=1, then 904 with m=0; the keys go only into the first.
    do {
        const size_t n = std::min(kChunk, encoded.size() - at);
        const bool more = at + n < encoded.size();
        out += "\033_G";
        if (at == 0) {
            out += keys;
            out += ',';
        }
        out += more ? "m=1;" : "m=0;";
        out.append(encoded, at, n);
        out += "\033\\";
        at += n;
    } while (at < encoded.size());
    return out;
}

std::string rgbBytes(const Picture& picture) {
    std::string rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (uint8_t v : picture.pixels) {
        // The mask keeps the index within 16 colours.
        const Rgb& c = picture.colours[v & 15];
        rgb += static_cast<char>(c.r);
        rgb += static_cast<char>(c.g);
        rgb += static_cast<char>(c.b);
    }
    return rgb;
}

std::string encodeKitty(const Picture& picture, int columns, int rows) {
    std::string keys =
        "a=T,f=24,s=" + std::to_string(picture.width) + ",v=" + std::to_string(picture.height) +
        ",i=1,p=1,c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",C=1,q=2";
    std::string payload = rgbBytes(picture);
#ifdef MORV_HAVE_ZLIB
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    std::vector<Bytef> packed(size);
    if (compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(payload.data()),
                  static_cast<uLong>(payload.size()), Z_BEST_SPEED) == Z_OK) {
        // The compression key is added only on success; otherwise the raw RGB bytes are sent.
        keys += ",o=z";
        payload.assign(reinterpret_cast<const char*>(packed.data()), size);
    }
#endif
    return kittyChunks(keys, payload);
}

}  // namespace gfx
