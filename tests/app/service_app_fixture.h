// The application object on a headless screen, on a bare PC whose secondary channel is a
// scripted drive (or on the virtual PC, see VirtualPcAppTest). The screen is read back as
// cells; keys go into the input the way the terminal delivers them.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/service_app.h"
#include "ata/ata_test_machine.h"
#include "ata/drive_handle.h"
#include "ata/fake_ata_channel.h"
#include "ata/status_refresh.h"
#include "services/config.h"
#include "services/exchange_buffer.h"
#include "support/program/program_state.h"
#include "text/cp866.h"
#include "tv/backends/headless_backend.h"
#include "tv/desktop.h"
#include "tv/keys.h"
#include "tv/screen.h"
#include "tv/window.h"
#include "xms/xms_block.h"

class ScreenReader {
  public:
    static TScreenCell cellAt(int x, int y) {
        return TScreen::screenBuffer[y * TScreen::screenWidth + x];
    }
    static uint8_t attrAt(int x, int y) { return static_cast<uint8_t>(cellAt(x, y) >> 8); }
    // A row (or part of it) as UTF-8.
    static std::string text(int y, int x = 0, int width = -1) {
        if (width < 0) width = TScreen::screenWidth - x;
        std::string cp;
        for (int i = 0; i < width; ++i) cp += static_cast<char>(cellAt(x + i, y) & 0xFF);
        return cp866ToUtf8(cp);
    }
    // Whether the text shows anywhere on the screen.
    static bool shows(const std::string& utf8) {
        for (int y = 0; y < TScreen::screenHeight; ++y) {
            if (text(y).find(utf8) != std::string::npos) return true;
        }
        return false;
    }
};

// Builds the application on whatever machine the subclass made current.
class AppOnMachineTest : public ::testing::Test, public ScreenReader {
  protected:
    void startApp() {
        resetProgramState();
        auto backend = std::make_unique<tv::HeadlessBackend>();
        backend_ = backend.get();
        TScreen::setBackend(std::move(backend));
        app_ = new TServiceApp;
        app_->redraw();
    }
    void TearDown() override {
        if (app_) TObject::destroy(app_);
        destroyExchangeBuffer();
        xmsReleaseAll();
        TScreen::shutdown();
    }
    // Sends a command to the application as the menu would.
    void command(ushort cmd) {
        TEvent event{};
        event.what = evCommand;
        event.message.command = cmd;
        app_->handleEvent(event);
        lastEventWhat_ = event.what;
    }

    // The next time the program waits for the user (a modal dialog or box is up), the screen
    // is kept in `screens_`, `before` runs, then `keys` are pressed. A wait nobody expected is
    // recorded and answered with Esc, so a wrong path fails instead of hanging.
    void answerNextWait(std::vector<ushort> keys, std::function<void()> before = {}) {
        answers_.push_back({std::move(keys), std::move(before)});
        backend_->setStarvedHandler([this] { answerWait(); });
    }
    // Whether one of the kept screens showed the text, words in order, however a box wrapped
    // it over its lines.
    bool screenShowed(const std::string& utf8) const {
        const std::string wanted = words(utf8);
        for (const std::string& screen : screens_) {
            if (words(screen).find(wanted) != std::string::npos) return true;
        }
        return false;
    }
    // The text with frames, shades and shadows (U+2500..U+25FF) and runs of blanks turned into
    // single blanks.
    static std::string words(const std::string& utf8) {
        std::string out;
        bool blank = true;
        for (size_t i = 0; i < utf8.size();) {
            const unsigned char c = static_cast<unsigned char>(utf8[i]);
            const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            const bool boxDrawing = length == 3 && c == 0xE2 &&
                                    (static_cast<unsigned char>(utf8[i + 1]) & 0xFC) == 0x94;
            if (c == ' ' || c == '\n' || boxDrawing) {
                if (!blank) out += ' ';
                blank = true;
            } else {
                out.append(utf8, i, length);
                blank = false;
            }
            i += length;
        }
        if (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
    // The titles of the windows on the desktop, front to back.
    static std::vector<std::string> desktopTitles() {
        std::vector<std::string> titles;
        TProgram::deskTop->forEachView([&](TView* view) {
            if (auto* window = dynamic_cast<TWindow*>(view); window && window->title) {
                titles.push_back(cp866ToUtf8(window->title));
            }
        });
        return titles;
    }
    // What the terminal was last given to show (not merely what views drew).
    std::string wholeScreen() const {
        const std::vector<TScreenCell> cells = backend_->presented();
        const TPoint size = backend_->size();
        std::string all;
        for (int y = 0; y < size.y; ++y) {
            std::string row;
            for (int x = 0; x < size.x && static_cast<size_t>(y * size.x + x) < cells.size(); ++x) {
                row += static_cast<char>(cells[y * size.x + x] & 0xFF);
            }
            all += cp866ToUtf8(row) + "\n";
        }
        return all;
    }

    tv::HeadlessBackend* backend_ = nullptr;
    TServiceApp* app_ = nullptr;
    ushort lastEventWhat_ = 0;
    std::vector<std::string> screens_;
    int unexpectedWaits_ = 0;

  private:
    struct Answer {
        std::vector<ushort> keys;
        std::function<void()> before;
    };
    void answerWait() {
        if (answers_.empty()) {
            ++unexpectedWaits_;
            screens_.push_back(wholeScreen());
            backend_->injectKey(kbEsc);
            return;
        }
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        screens_.push_back(wholeScreen());
        if (answer.before) answer.before();
        for (ushort key : answer.keys) backend_->injectKey(key);
    }
    std::deque<Answer> answers_;
};

class ServiceAppTest : public AppOnMachineTest {
  protected:
    ServiceAppTest() = default;
    // For a fixture whose tests' point is the order of events: the bare PC on the manual clock
    // (AtaTestMachine::OnManualClock).
    explicit ServiceAppTest(AtaTestMachine::OnManualClock onManualClock)
        : machine_(onManualClock) {}
    void SetUp() override {
        drive_.attachTo(machine_.bus());
        startApp();
    }
    AtaTestMachine machine_;
    FakeAtaChannel drive_{0x170, 0x376};
};
