// A Turbo Vision application on the headless screen, for the tests of the program's views and
// dialogs: keys are injected, cells are read back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tv/backends/headless_backend.h"
#include "tv/program.h"
#include "tv/screen.h"

class UiFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Characters of the screen row y from column x (UTF-8), `count` cells.
    std::string screenText(int x, int y, int count) const;
    uint8_t attrAt(int x, int y) const;
    // Whether the screen shows `utf8` anywhere.
    bool screenShows(const std::string& utf8) const;
    // The whole screen, one line per row (UTF-8), for failure messages.
    std::string screenDump() const;

    // Runs `onStarved` whenever the program waits for input that was not injected.
    void whenInputRunsOut(std::function<void()> onStarved);
    void typeKeys(std::initializer_list<ushort> keys);
    void typeText(const std::string& utf8);

    tv::HeadlessBackend* backend = nullptr;
    TProgram* app = nullptr;
};
