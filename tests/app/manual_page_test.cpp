// The manual page keeps up with the program: every option spelling that --help prints and that
// the README's option table lists, and every exit status --help names, is in docs/morv.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page as its reader sees the words: roff's escaped minus and font changes taken out.
std::string manualWords() {
    std::string page = fileText(std::string(MORV_SOURCE_DIR) + "/docs/morv.1");
    page = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    return page;
}

// The spellings of the options --help prints: each option line begins with a "-" after its
// indent, and its spellings end where two blanks begin the description.
std::vector<std::string> helpSpellings(const std::string& help) {
    std::vector<std::string> spellings;
    std::istringstream lines(help);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || first == 0 || line[first] != '-') continue;
        std::string forms = line.substr(first, line.find("  ", first) - first);
        size_t start = 0;
        while (start < forms.size()) {
            const size_t comma = forms.find(", ", start);
            spellings.push_back(forms.substr(start, comma - start));
            start = comma == std::string::npos ? forms.size() : comma + 2;
        }
    }
    return spellings;
}

// The spellings in the first column of the README's option table ("| `--device=PATH`, ...").
std::vector<std::string> readmeSpellings() {
    std::vector<std::string> spellings;
    std::istringstream lines(fileText(std::string(MORV_SOURCE_DIR) + "/README.md"));
    std::string line;
    const std::regex quoted("`([^`]+)`");
    while (std::getline(lines, line)) {
        if (line.rfind("| `-", 0) != 0) continue;
        const std::string column = line.substr(0, line.find(" |", 2));
        for (std::sregex_iterator it(column.begin(), column.end(), quoted), end; it != end; ++it)
            spellings.push_back((*it)[1]);
    }
    return spellings;
}

TEST(ManualPage, NamesEveryOptionThatHelpAndTheReadmeList) {
    const std::string page = manualWords();
    ASSERT_FALSE(page.empty());
    const std::vector<std::string> help = helpSpellings(usageText());
    // The parse must see the options it is meant to see, or the check below checks nothing.
    for (const char* expected : {"--device=PATH", "--device PATH", "--graph=FORM", "-h", "--help"})
        EXPECT_NE(std::find(help.begin(), help.end(), expected), help.end()) << expected;
    const std::vector<std::string> readme = readmeSpellings();
    EXPECT_NE(std::find(readme.begin(), readme.end(), "--graph FORM"), readme.end());
    for (const std::vector<std::string>* list : {&help, &readme}) {
        for (const std::string& spelling : *list) {
            EXPECT_NE(page.find(spelling), std::string::npos)
                << "docs/morv.1 does not name " << spelling;
        }
    }
}

TEST(ManualPage, GivesEveryExitStatusThatHelpNames) {
    const std::string page = manualWords();
    const std::string help = usageText();
    const std::string line = help.substr(help.find("Exit status:"));
    const std::regex code(R"((?:^|; |: |\n)(\d+) )");
    int found = 0;
    for (std::sregex_iterator it(line.begin(), line.end(), code), end; it != end; ++it, ++found) {
        EXPECT_NE(page.find("\n.B " + (*it)[1].str() + "\n"), std::string::npos)
            << "exit status " << (*it)[1] << " is not in EXIT STATUS";
    }
    EXPECT_EQ(found, 7);  // 0, 1, 2 and 8; a job run's bits 4, 8 and 16
    // A --device that cannot start is exit status 1, as --help and the README say.
    const size_t one = page.find("\n.B 1\n");
    ASSERT_NE(one, std::string::npos);
    EXPECT_NE(page.substr(one, page.find("\n.TP", one) - one).find("--device"), std::string::npos);
}

TEST(ManualPage, NamesBothScreenshotFilesOfTheSpeedGraph) {
    const std::string page = manualWords();
    for (const char* file : {"<serial>.bmp", "<serial>.png"})
        EXPECT_NE(page.find(file), std::string::npos) << file;
}

}  // namespace
