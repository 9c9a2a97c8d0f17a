// The calculator dialog: evaluation while typing, "Вычислить", closing and the kept result.
#include <gtest/gtest.h>

#include "calculator/calculator_dialog.h"
#include "ui_fixture.h"

namespace {

// The dialog sits at (5,5) of the desktop, which starts below the menu bar.
constexpr int kDialogX = 5, kDialogY = 6;

struct CalculatorTest : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        calculatorRecord = {};
    }
    // The three rows of the display.
    std::vector<std::string> display() {
        std::vector<std::string> rows;
        for (int y = 0; y < 3; ++y) rows.push_back(screenText(kDialogX + 4, kDialogY + 5 + y, 22));
        return rows;
    }
    std::string inputLine() { return screenText(kDialogX + 4, kDialogY + 2, 48); }

    // Types `text`, then runs `look` once the dialog waits, then closes it with `closeKey`.
    void typeThenLook(const std::string& text, std::function<void()> look,
                      ushort closeKey = kbEsc) {
        typeText(text);
        bool looked = false;
        whenInputRunsOut([&, look, closeKey] {
            if (!looked) {
                looked = true;
                look();
            }
            backend->injectKey(closeKey);
        });
        runCalculator();
        EXPECT_TRUE(looked);
    }
};

TEST_F(CalculatorTest, ShowsTheValueInThreeFormsWhileTyping) {
    struct Case {
        const char* text;
        const char* hex;
        const char* signedValue;
        const char* unsignedValue;
    };
    const Case cases[] = {
        {"1f4h", "1f4h", "500", "500"},
        {"1F4H", "1h", "1", "1"},
        {"10-20", "fffffff6h", "-10", "4294967286"},
        {"2+3*4", "14h", "20", "20"},
        {"100/0", "64h", "100", "100"},  // division by zero does not end the program
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows;
        typeThenLook(c.text, [&] { rows = display(); });
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], "HEX:     " + std::string(c.hex) +
                               std::string(13 - std::string(c.hex).size(), ' '))
            << c.text;
        EXPECT_EQ(rows[1].substr(0, 9 + std::string(c.signedValue).size()),
                  "DEC(s):  " + std::string(c.signedValue))
            << c.text;
        EXPECT_EQ(rows[2].substr(0, 9 + std::string(c.unsignedValue).size()),
                  "DEC(u):  " + std::string(c.unsignedValue))
            << c.text;
    }
}

TEST_F(CalculatorTest, EvaluateReplacesTheTextByTheDecimalValue) {
    std::string line;
    typeText("0x10+1");
    typeKeys({kbEnter});
    whenInputRunsOut([&] {
        if (line.empty()) line = inputLine();
        backend->injectKey(kbEsc);
    });
    runCalculator();
    EXPECT_NE(line.find("17"), std::string::npos) << line;
    EXPECT_EQ(line.find("0x10"), std::string::npos) << line;
    EXPECT_STREQ(calculatorRecord.text, "17");
}

TEST_F(CalculatorTest, TheNextOpeningStartsEmptyAndEvaluateBringsBackTheResult) {
    typeThenLook(
        "7*6", [] {}, kbEsc);
    ASSERT_EQ(calculatorRecord.calcResult, 42u);
    // Opened again: an empty line and 0; "Вычислить" shows 42 at once.
    std::vector<std::string> fresh;
    std::string before, after;
    int starved = 0;
    whenInputRunsOut([&] {
        if (starved == 0) {
            fresh = display();
            before = inputLine();
            typeKeys({kbEnter});
        } else if (starved == 1) {
            after = inputLine();
            typeKeys({kbEsc});
        } else {
            backend->injectKey(kbEsc);
        }
        ++starved;
    });
    runCalculator();
    ASSERT_EQ(fresh.size(), 3u);
    EXPECT_EQ(fresh[0].substr(0, 11), "HEX:     0h");
    EXPECT_EQ(before.find_first_not_of(' '), std::string::npos) << before;
    EXPECT_NE(after.find("42"), std::string::npos) << after;
}

TEST_F(CalculatorTest, CloseButtonEndsTheDialog) {
    typeText("5");
    int starved = 0;
    std::string dump;
    whenInputRunsOut([&] {
        if (starved++ == 0) {
            // "Закрыть" at (28,7) of the dialog, clicked once the dialog is up.
            backend->injectClick(TPoint{kDialogX + 32, kDialogY + 7});
        } else {
            dump = screenDump();
            backend->injectKey(kbEsc);
        }
    });
    runCalculator();
    EXPECT_EQ(starved, 1) << dump;  // it closed without waiting for more input
    EXPECT_EQ(calculatorRecord.calcResult, 5u);
}

}  // namespace
