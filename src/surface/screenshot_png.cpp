// The PNG form of the screenshot, through libpng where the build found it.
#include "surface/screenshot_file.h"

#ifdef MORV_HAVE_PNG
#include <png.h>

#include <array>
#include <iterator>

namespace {

// libpng calls this for each piece of output; the target string is the pointer given to
// png_set_write_fn.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Needed although it does nothing: given a null flush function, libpng may fall back to its own,
// which treats the output pointer as a FILE.
void noFlush(png_structp) {}

}  // namespace

bool pngScreenshotsBuilt() {
    return true;
}

std::string encodeScreenPng(const ScreenPixels& pixels) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return out;
    png_infop info = png_create_info_struct(png);
    // libpng reports its errors by a long jump back here; nothing that needs a destructor is
    // made between here and the end.
    std::vector<uint8_t> row((kScreenshotWidth + 1) / 2);
    // setjmp gives 0 on the first pass and nonzero when libpng jumps back. `out` and `row` are
    // made before it, so a jump skips neither destructor.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // Part of the picture may already have been appended; the caller gets a whole PNG or an
        // empty string.
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, appendToString, noFlush);
    png_set_IHDR(png, info, kScreenshotWidth, kScreenshotHeight, 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, std::size(kScreenshotColours)> palette{};
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] =
            png_color{kScreenshotColours[i][0], kScreenshotColours[i][1], kScreenshotColours[i][2]};
    }
    // The palette must be set before png_write_info, which writes it out ahead of the pixels.
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    // PNG rows run from the top down, the reverse of the BMP, but the left pixel takes the high
    // nibble here too.
    for (int y = 0; y < kScreenshotHeight; ++y) {
        const uint8_t* pixel = pixels.data() + static_cast<size_t>(y) * kScreenshotWidth;
        for (int x = 0; x < kScreenshotWidth; x += 2) {
            row[static_cast<size_t>(x / 2)] =
                static_cast<uint8_t>((pixel[x] & 0x0F) << 4 | (pixel[x + 1] & 0x0F));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

#else

bool pngScreenshotsBuilt() {
    return false;
}

// writeScreenshotFile refuses this empty result, so no file is made.
std::string encodeScreenPng(const ScreenPixels&) {
    return {};
}

#endif
