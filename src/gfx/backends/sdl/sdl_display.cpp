// The graphics screen in a window of its own (SDL2): X11 or Wayland on a desktop, KMS/DRM or
// the framebuffer device on a bare console. Keys typed into the window reach the keyboard
// poll; closing the window is the Esc key.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/backends/display_backend.h"
#include "gfx/backends/graph_keys.h"

namespace gfx {

namespace {

// The BIOS scan codes of the extended keys a window may send.
int scanOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP:
            return 72;
        case SDLK_DOWN:
            return 80;
        case SDLK_LEFT:
            return 75;
        case SDLK_RIGHT:
            return 77;
        case SDLK_HOME:
            return 71;
        case SDLK_END:
            return 79;
        case SDLK_PAGEUP:
            return 73;
        case SDLK_PAGEDOWN:
            return 81;
        case SDLK_INSERT:
            return 82;
        case SDLK_DELETE:
            return 83;
        case SDLK_F11:
            return 133;
        case SDLK_F12:
            return 134;
        default:
            // SDL numbers F1 to F10 consecutively, as the scan codes are: F3 gives 59 + 2 = 61.
            // F11 and F12 do not continue that run and have cases of their own. 0 means the key is
            // not sent as an extended one.
            if (key >= SDLK_F1 && key <= SDLK_F10) return 59 + (key - SDLK_F1);
            return 0;
    }
}

// The Russian letters lie in two runs in CP866: the capitals and the small ones up to п fill 80h
// to AFh, and р to я start again at E0h. So U+0440 gives E0h. Ё and ё stand apart, and -1 marks a
// character that pushText leaves out.
int cp866OfUnicode(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    if (u >= 0x410 && u <= 0x43F) return static_cast<int>(0x80 + (u - 0x410));
    if (u >= 0x440 && u <= 0x44F) return static_cast<int>(0xE0 + (u - 0x440));
    if (u == 0x401) return 0xF0;
    if (u == 0x451) return 0xF1;
    return -1;
}

void pushText(GraphKeys& keys, const char* utf8) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p != 0;) {
        const int len = *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC0 ? 2 : 1;
        // The mask strips the length bits from the first byte. Ж arrives as D0 96: length 2, D0h &
        // 1Fh = 10h, then 10h << 6 | 16h = 416h, which becomes code 86h.
        char32_t u = len == 1 ? *p : *p & (0x7F >> len);
        for (int i = 1; i < len && p[i] != 0; ++i) u = u << 6 | (p[i] & 0x3F);
        const int code = cp866OfUnicode(u);
        if (code >= 0) keys.push(code);
        p += len;
        while (*p != 0 && (*p & 0xC0) == 0x80) ++p;
    }
}

class SdlDisplay final : public DisplayBackend {
  public:
    ~SdlDisplay() override { close(); }

    // Each step needs the one before it. On failure it returns at once and leaves what was already
    // created to close, which the destructor calls.
    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        initialised_ = true;
        window_ = SDL_CreateWindow("MORV", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                   SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) return false;
        // Never smaller than the picture: scaling down would drop the pixels of thin lines and
        // of the marked colours.
        SDL_SetWindowMinimumSize(window_, 640, 480);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) return false;
        // Drawing stays in 640 x 480 coordinates; SDL scales it to the window and keeps the
        // proportions.
        SDL_RenderSetLogicalSize(renderer_, 640, 480);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, 640, 480);
        if (texture_ == nullptr) return false;
        // Makes SDL deliver typed characters as SDL_TEXTINPUT, which pumpInput relies on for
        // letters and digits.
        SDL_StartTextInput();
        return true;
    }

    DisplayForm form() const override { return DisplayForm::window; }
    int frameIntervalMs() const override { return 16; }

    void present(const Picture& picture) override {
        // The texture and the row length below are fixed at this size, so another size is skipped
        // and the previous frame stays on screen.
        if (picture.width != 640 || picture.height != 480) return;
        argb_.resize(picture.pixels.size());
        for (size_t i = 0; i < argb_.size(); ++i) {
            // The mask keeps the index within 16 colours. Red FFh, green 80h, blue 0 packs to
            // FFFF8000h, with the top byte as opaque alpha.
            const Rgb& c = picture.colours[picture.pixels[i] & 15];
            argb_[i] = 0xFF000000u | static_cast<uint32_t>(c.r) << 16 |
                       static_cast<uint32_t>(c.g) << 8 | c.b;
        }
        // The last argument is the length of a row in bytes, 640 pixels of 4 bytes.
        SDL_UpdateTexture(texture_, nullptr, argb_.data(), 640 * 4);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void pumpInput(GraphKeys& keys) override {
        SDL_Event e;
        bool exposed = false;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                keys.push(27);
            } else if (e.type == SDL_TEXTINPUT) {
                pushText(keys, e.text.text);
            } else if (e.type == SDL_KEYDOWN) {
                // Only keys without a text event are handled here. A letter also raises
                // SDL_KEYDOWN, but scanOf gives 0 for it, so it is not pushed twice.
                const SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_ESCAPE)
                    keys.push(27);
                else if (k == SDLK_RETURN || k == SDLK_KP_ENTER)
                    keys.push(13);
                else if (k == SDLK_BACKSPACE)
                    keys.push(8);
                else if (k == SDLK_TAB)
                    keys.push(9);
                else if (const int scan = scanOf(k); scan != 0) {
                    // The zero must go first, as the reader takes the pair in two calls: Up is 0,
                    // then 72.
                    keys.push(0);
                    keys.push(scan);
                }
            } else if (e.type == SDL_WINDOWEVENT) {
                // Set by whichever window event comes, and acted on after the loop, so a burst of
                // them costs one redraw.
                exposed = true;
            }
        }
        // The renderer keeps the last frame in its texture: show it again after an expose.
        if (exposed && renderer_ != nullptr && texture_ != nullptr) {
            SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_RenderPresent(renderer_);
        }
    }

    // Works after a partly failed open and when called twice, since each step checks its own
    // object and the fields are then cleared. The texture goes before its renderer and the
    // renderer before its window, because destroying a renderer also frees its textures.
    void close() override {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) {
            SDL_StopTextInput();
            SDL_DestroyWindow(window_);
        }
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        initialised_ = false;
    }

  private:
    // Set only once SDL_InitSubSystem has succeeded: SDL counts these calls, so each quit has to
    // match one init.
    bool initialised_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // Kept between frames so that present can reuse the allocation.
    std::vector<uint32_t> argb_;
};

// Looks only at environment variables and opens nothing. A variable naming a dead display still
// passes, and open then reports the failure.
bool displayReachable() {
    const char* term = std::getenv("TERM");
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           std::getenv("SDL_VIDEODRIVER") != nullptr ||
           (term != nullptr && std::strcmp(term, "linux") == 0);  // a console: KMS/DRM, fbdev
}

}  // namespace

std::unique_ptr<DisplayBackend> openWindowDisplay(bool onlyWhenReachable) {
    if (onlyWhenReachable && !displayReachable()) return nullptr;
    auto display = std::make_unique<SdlDisplay>();
    // Returning null destroys the object, whose destructor releases whatever open had managed to
    // create.
    if (!display->open()) return nullptr;
    return display;
}

bool windowFormBuilt() {
    return true;
}

}  // namespace gfx
