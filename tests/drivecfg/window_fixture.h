// The drive configuration's dialogs on the headless screen: the application object over the
// virtual PC of DriveCfgTest. A modal dialog that waits for input gets the keys the test queued
// for that wait (Esc when none are left), and the screen it showed is kept for the test.
#pragma once

#include <cstdlib>
#include <deque>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "drivecfg/drivecfg_fixture.h"
#include "text/cp866.h"
#include "tv/backends/headless_backend.h"
#include "tv/tv.h"

class DriveCfgWindowTest : public DriveCfgTest {
  protected:
    void SetUp() override {
        DriveCfgTest::SetUp();
        auto backend = std::make_unique<tv::HeadlessBackend>();
        backend_ = backend.get();
        TScreen::setBackend(std::move(backend));
        app_ = new TApplication();
        backend_->setStarvedHandler([this] { onStarved(); });
    }
    void TearDown() override {
        TObject::destroy(app_);
        TScreen::shutdown();
        DriveCfgTest::TearDown();
    }

    // Keys for the next wait of a modal dialog: first the focus on the `focusIndex`th control of
    // type T of that dialog (as a mouse click would put it there; -1: left where it is), then
    // `text` (UTF-8), then `keys`.
    template <typename T = TInputLine>
    void answer(std::vector<ushort> keys, std::string text = "", int focusIndex = -1) {
        answers_.push_back([this, keys, text, focusIndex] {
            if (focusIndex >= 0) focusControl<T>(focusIndex);
            if (!text.empty()) backend_->injectText(text);
            for (ushort key : keys) backend_->injectKey(key);
        });
    }

    // Runs `action` at the next wait of a modal dialog instead of answering with keys alone.
    void answerWith(std::function<void()> action) { answers_.push_back(std::move(action)); }

    // The screen at each wait, as UTF-8 rows ended by line breaks.
    const std::vector<std::string>& screens() const { return screens_; }
    static std::string screenText() {
        std::string s;
        for (int y = 0; y < TScreen::screenHeight; ++y) {
            std::string row;
            for (int x = 0; x < TScreen::screenWidth; ++x)
                row += static_cast<char>(TScreen::screenBuffer[y * TScreen::screenWidth + x]);
            s += cp866ToUtf8(row) + "\n";
        }
        return s;
    }
    // The text at (x, y) of the screen kept at wait `wait`, `count` characters.
    std::string at(size_t wait, int x, int y, size_t count) const {
        const std::string& screen = screens_.at(wait);
        size_t line = 0;
        for (int i = 0; i < y; ++i) line = screen.find('\n', line) + 1;
        const std::string row = screen.substr(line, screen.find('\n', line) - line);
        // Rows are UTF-8: count characters, not bytes.
        size_t pos = 0;
        for (int i = 0; i < x; ++i) pos = nextChar(row, pos);
        size_t end = pos;
        for (size_t i = 0; i < count; ++i) end = nextChar(row, end);
        return row.substr(pos, end - pos);
    }
    // The first "Прошло H:MM:SS  Осталось H:MM:SS" line of `screen`, in seconds.
    static bool jobTimesShown(const std::string& screen, unsigned& elapsed, unsigned& left) {
        static const std::regex line(
            "Прошло (\\d+):(\\d\\d):(\\d\\d)  Осталось (\\d+):(\\d\\d):(\\d\\d)");
        std::smatch m;
        if (!std::regex_search(screen, m, line)) return false;
        auto seconds = [&m](int i) {
            return std::stoul(m[i]) * 3600 + std::stoul(m[i + 1]) * 60 + std::stoul(m[i + 2]);
        };
        elapsed = static_cast<unsigned>(seconds(1));
        left = static_cast<unsigned>(seconds(4));
        return true;
    }
    bool shownAt(size_t wait, const std::string& utf8) const {
        return wait < screens_.size() && screens_[wait].find(utf8) != std::string::npos;
    }

    tv::HeadlessBackend* backend_ = nullptr;
    TApplication* app_ = nullptr;

  private:
    static size_t nextChar(const std::string& s, size_t pos) {
        if (pos >= s.size()) return pos;
        ++pos;
        while (pos < s.size() && (static_cast<uint8_t>(s[pos]) & 0xC0) == 0x80) ++pos;
        return pos;
    }

  protected:
    template <typename T>
    static void focusControl(int index) {
        auto* dialog = dynamic_cast<TGroup*>(TProgram::deskTop->current);
        ASSERT_NE(dialog, nullptr);
        std::vector<T*> found;
        dialog->forEachView([&found](TView* v) {
            if (auto* control = dynamic_cast<T*>(v)) found.push_back(control);
        });
        // forEachView goes from the last inserted to the first.
        ASSERT_LT(static_cast<size_t>(index), found.size());
        found[found.size() - 1 - index]->select();
    }

  private:
    void onStarved() {
        screens_.push_back(screenText());
        if (screens_.size() > 40) {
            ADD_FAILURE() << "the program keeps waiting for keys";
            std::abort();
        }
        if (answers_.empty()) {
            backend_->injectKey(kbEsc);
            return;
        }
        const std::function<void()> next = answers_.front();
        answers_.pop_front();
        next();
    }

    std::deque<std::function<void()>> answers_;
    std::vector<std::string> screens_;
};
