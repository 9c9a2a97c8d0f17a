// --graph=FORM: where the speed graph is shown.
#include <gtest/gtest.h>

#include <vector>

#include "app/command_line.h"

namespace {

// A known form sets graphForm and leaves the error empty; an unknown or empty one is an error that
// names the option.
TEST(GraphOptionTest, NamesTheFormAndRefusesOthers) {
    struct Case {
        const char* arg;
        bool ok;
        // Compared only when ok is true; in the refused rows it is a filler.
        gfx::DisplayForm form;
    } cases[] = {
        {"--graph=window", true, gfx::DisplayForm::window},
        {"--graph=sixel", true, gfx::DisplayForm::sixel},
        {"--graph=kitty", true, gfx::DisplayForm::kitty},
        {"--graph=text", true, gfx::DisplayForm::text},
        {"--graph=auto", true, gfx::DisplayForm::automatic},
        {"--graph=headless", false, gfx::DisplayForm::automatic},  // for tests, not for a user
        {"--graph=", false, gfx::DisplayForm::automatic},
        {"--graph=vga", false, gfx::DisplayForm::automatic},
    };
    for (const Case& c : cases) {
        // The trailing word proves that the option takes nothing beyond its own argument.
        const char* argv[] = {"morv", c.arg, "f"};
        const CommandLine line = parseCommandLine(3, argv);
        EXPECT_EQ(line.error.empty(), c.ok) << c.arg;
        if (c.ok) {
            EXPECT_EQ(line.graphForm, c.form) << c.arg;
            EXPECT_EQ(line.positional, std::vector<std::string>{"f"}) << c.arg;
        } else {
            EXPECT_NE(line.error.find("--graph"), std::string::npos) << line.error;
        }
    }
    // The value may follow a blank, as for every option that takes one.
    const char* blank[] = {"morv", "--graph", "text", "f"};
    // "text" is used up as the value, so "f" alone stays positional. Had it been left over, the
    // list would hold two words.
    const CommandLine spaced = parseCommandLine(4, blank);
    EXPECT_TRUE(spaced.error.empty()) << spaced.error;
    EXPECT_EQ(spaced.graphForm, gfx::DisplayForm::text);
    EXPECT_EQ(spaced.positional, std::vector<std::string>{"f"});
    const char* none[] = {"morv"};
    // Without the option the form is automatic, the same as for --graph=auto.
    EXPECT_EQ(parseCommandLine(1, none).graphForm, gfx::DisplayForm::automatic);
}

}  // namespace
