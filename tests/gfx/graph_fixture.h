// A graphics screen for a test: headless (no output), opened fresh for each test.
#pragma once

#include <gtest/gtest.h>

#include "gfx/display.h"
#include "gfx/graphics.h"

class GraphScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        gfx::setDisplayPreference(gfx::DisplayForm::headless);
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
    }
    void TearDown() override { closegraph(); }

    // How many pixels of the colour lie in the rectangle (corners included).
    static int countColour(int colour, int x0 = 0, int y0 = 0, int x1 = 639, int y1 = 479) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += static_cast<int>(getpixel(x, y)) == colour;
        return n;
    }
};
