// The program's surroundings for the editor tests: the virtual PC (its primary master is the
// drive the sector editor works on), a headless screen with the application object, and one
// 512 KB exchange-buffer block. Keys go either straight to a view, as the event loop hands
// them over, or into the input that a modal run reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/program_ui.h"
#include "ata/channel.h"
#include "platform/machine.h"
#include "services/config.h"
#include "sim/virtual_pc.h"
#include "support/program/program_state.h"
#include "tv/backends/headless_backend.h"
#include "tv/tv.h"
#include "xms/xms_block.h"

class EditorsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        pc_ = sim::makeVirtualPc(profilePath(), &error);
        ASSERT_TRUE(pc_) << error;
        pc_->setTimeScale(1000.0);
        platform::setMachine(pc_.get());
        resetProgramState(0x1F0, 0x3F6);  // the BSY wait's time-out among the defaults
        installProgramUi();

        auto backend = std::make_unique<tv::HeadlessBackend>();
        backend_ = backend.get();
        TScreen::setBackend(std::move(backend));
        app_ = new TApplication();
        // When the queued keys run out inside a modal run, the screen is kept for the test and
        // the next answer the test gave (Esc when none is left) goes in.
        backend_->setStarvedHandler([this] {
            starvedScreens_.push_back(screenText());
            if (starvedScreens_.size() > kMaxWaits) {
                ADD_FAILURE() << "the program keeps waiting for keys";
                std::abort();
            }
            if (nextAnswer_ < answers_.size()) {
                for (ushort key : answers_[nextAnswer_++]) backend_->injectKey(key);
            } else {
                backend_->injectKey(kbEsc);
            }
        });

        block_ = new XmsBlock(512);
        ASSERT_TRUE(block_->allocated);
    }

    void TearDown() override {
        xmsReleaseAll();
        TObject::destroy(app_);
        TScreen::shutdown();
        platform::setMachine(nullptr);
    }

    // The machine profile file; empty for the built-in machine.
    virtual std::string profilePath() const { return {}; }

    sim::Drive& drive() { return *pc_->drive(0x1F0, 0); }

    void fillBlock(uint32_t length, uint8_t (*byteAt)(uint32_t)) {
        for (uint32_t i = 0; i < length; i += 2) {
            block_->writeWord(i, static_cast<uint16_t>(byteAt(i) | byteAt(i + 1) << 8));
        }
    }
    std::vector<uint8_t> blockBytes(uint32_t offset, uint32_t count) {
        std::vector<uint8_t> bytes(count);
        block_->readBlock(offset, bytes.data(), count);
        return bytes;
    }

    // Events as the event loop hands them to the focused view.
    static void press(TView* view, ushort keyCode) {
        TEvent e{};
        e.what = evKeyDown;
        e.keyDown.keyCode = keyCode;
        view->handleEvent(e);
    }
    static void type(TView* view, const char* utf8) {
        for (char c : toCp866(utf8)) {
            TEvent e{};
            e.what = evKeyDown;
            e.keyDown.charScan.charCode = static_cast<uchar>(c);
            e.keyDown.charScan.scanCode = scanCodeOfChar(static_cast<uchar>(c));
            view->handleEvent(e);
        }
    }

    // Keys for the next time the program waits with no input left (after the screen was kept).
    void answerWhenWaiting(std::vector<ushort> keys) { answers_.push_back(std::move(keys)); }

    // Input for the modal runs that follow.
    void queueKey(ushort keyCode) { backend_->injectKey(keyCode); }
    void queueText(const char* utf8) { backend_->injectText(utf8); }

    // Screen cells of a view, by its local coordinates.
    static std::string rowOf(TView* view, int y, int x = 0, int width = -1) {
        const TPoint at = view->makeGlobal(TPoint{x, y});
        if (width < 0) width = view->size.x - x;
        std::string s;
        for (int i = 0; i < width; ++i) {
            s += static_cast<char>(TScreen::screenBuffer[at.y * TScreen::screenWidth + at.x + i]);
        }
        return s;
    }
    static uchar attrOf(TView* view, int x, int y) {
        const TPoint at = view->makeGlobal(TPoint{x, y});
        return static_cast<uchar>(TScreen::screenBuffer[at.y * TScreen::screenWidth + at.x] >> 8);
    }
    // The text of the whole screen row (CP866).
    static std::string screenRow(int y) {
        std::string s;
        for (int x = 0; x < TScreen::screenWidth; ++x) {
            s += static_cast<char>(TScreen::screenBuffer[y * TScreen::screenWidth + x]);
        }
        return s;
    }
    // Every row, each ended by a line break.
    static std::string screenText() {
        std::string s;
        for (int y = 0; y < TScreen::screenHeight; ++y) s += screenRow(y) + "\n";
        return s;
    }
    static bool shows(const std::string& screen, const char* utf8) {
        return screen.find(toCp866(utf8)) != std::string::npos;
    }
    // Whether the screen showed the text when the program first waited for a key nobody gave.
    bool shownWhenWaiting(const char* utf8, size_t wait = 0) const {
        return wait < starvedScreens_.size() && shows(starvedScreens_[wait], utf8);
    }

    std::unique_ptr<sim::VirtualPc> pc_;
    tv::HeadlessBackend* backend_ = nullptr;
    TApplication* app_ = nullptr;
    XmsBlock* block_ = nullptr;
    static constexpr size_t kMaxWaits = 50;
    std::vector<std::string> starvedScreens_;
    std::vector<std::vector<ushort>> answers_;
    size_t nextAnswer_ = 0;
};
