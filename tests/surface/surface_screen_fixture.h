// The surface tests' windows on the headless screen: the virtual PC of SurfaceTest, the
// application object, and answers for the moments a modal dialog waits for input; the screen of
// each such moment is kept for the test (UTF-8).
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "services/report_box.h"
#include "surface_fixture.h"
#include "tv/backends/headless_backend.h"
#include "tv/tv.h"

class SurfaceScreenTest : public SurfaceTest {
  protected:
    void start(const std::string& extra, uint64_t sectors = 1000000, bool lba48 = false) {
        boot(extra, sectors, lba48);
        openScreen();
    }
    // The same on the manual clock of bootOnManualClock: for a window whose point is the time
    // it shows or the order of what the drive did.
    void startOnManualClock(const std::string& extra, uint64_t sectors = 1000000,
                            bool lba48 = false) {
        bootOnManualClock(extra, sectors, lba48);
        openScreen();
    }
    void openScreen() {
        auto backend = std::make_unique<tv::HeadlessBackend>();
        backend_ = backend.get();
        TScreen::setBackend(std::move(backend));
        app_ = new TApplication();
        setReportSink(showReportInMessageBox);  // the program's own boxes, on this screen
        backend_->setStarvedHandler([this] {
            screens_.push_back(screenText());
            if (screens_.size() > 30) {
                ADD_FAILURE() << "the program keeps waiting for keys";
                std::abort();
            }
            if (next_ < answers_.size()) {
                answers_[next_++]();
            } else {
                backend_->injectKey(kbEsc);
            }
        });
    }
    void TearDown() override {
        if (app_) TObject::destroy(app_);
        TScreen::shutdown();
        SurfaceTest::TearDown();
    }

    void answerKeys(std::vector<ushort> keys) {
        answers_.push_back([this, keys] {
            for (ushort k : keys) backend_->injectKey(k);
        });
    }
    void answerText(const std::string& utf8) {
        answers_.push_back([this, utf8] { backend_->injectText(utf8); });
    }

    static std::string screenText() {
        std::string s;
        for (int y = 0; y < TScreen::screenHeight; ++y) {
            std::string row;
            for (int x = 0; x < TScreen::screenWidth; ++x) {
                row += static_cast<char>(TScreen::screenBuffer[y * TScreen::screenWidth + x]);
            }
            s += cp866ToUtf8(row) + "\n";
        }
        return s;
    }
    // Whether the screen of wait `n` shows `utf8`.
    bool waitShowed(size_t n, const std::string& utf8) const {
        return n < screens_.size() && screens_[n].find(utf8) != std::string::npos;
    }
    std::string waitScreen(size_t n) const { return n < screens_.size() ? screens_[n] : ""; }

    tv::HeadlessBackend* backend_ = nullptr;
    TApplication* app_ = nullptr;
    std::vector<std::string> screens_;
    std::vector<std::function<void()>> answers_;
    size_t next_ = 0;
};
