/*
 * Runs the include checker twice over: on the program's own src folder, where it must find
 * nothing, and on small trees written to the temp directory, where the expected result is known
 * case by case. The first test guards the source; the second guards the checker, so that an empty
 * result in the first means something. Both print the violations through listed() when they fail.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "layers/include_rules.h"

namespace fs = std::filesystem;

namespace {

std::string listed(const std::vector<IncludeViolation>& violations) {
    std::ostringstream out;
    for (const auto& v : violations) {
        out << "  src/" << v.file << ":" << v.line << ": #include \"" << v.included << "\" — "
            << v.rule << "\n";
    }
    return out.str();
}

TEST(IncludeDirection, EveryIncludeOfTheProgramPointsDownTheLayers) {
    const auto violations = findIncludeViolations(fs::path(MORV_SOURCE_DIR) / "src");
    EXPECT_TRUE(violations.empty()) << describeIncludeRules() << "Broken by:\n"
                                    << listed(violations);
}

// A small tree with one file of each kind of mistake: the checker must name each, and leave
// the permitted includes alone.
class IncludeRulesOnATree : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's trees; remove_all then clears whatever an earlier process with the same id left
        // behind.
        root = fs::temp_directory_path() /
               ("morv_layers_" + std::to_string(::getpid()) + "_" + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the checker opens it.
        std::ofstream(root / relative) << text;
    }
    fs::path root;
};

TEST_F(IncludeRulesOnATree, NamesEachIncludeAgainstTheDirection) {
    struct Case {
        const char* file;
        const char* include;
        bool wrong;
    };
    // Only the text of the include matters: the named headers don't exist in this tree. Each file
    // name may appear once, since violations are matched by file, which is why smart_read2.cpp
    // stands beside smart_read.cpp.
    const Case cases[] = {
        {"ata/upward.cpp", "regs/register_window.h", true},
        {"services/upward.cpp", "ata/channel.h", true},
        {"tv/upward.cpp", "services/config.h", true},
        {"editors/sideways.cpp", "regs/hex_fields.h", true},
        {"surface/sideways.cpp", "smart/smart_command.h", true},
        {"app/service_app.cpp", "sim/virtual_pc.h", true},
        {"platform/pc.cpp", "platform/host/host_machine.h", true},
        {"smart/smart_read.cpp", "tv/msgbox.h", true},
        {"surface/verify_pass.cpp", "gfx/graphics.h", true},
        {"regs/ok.cpp", "editors/dump_window.h", false},
        {"app/machine_choice.cpp", "sim/virtual_pc.h", false},
        {"smart/smart_window.cpp", "tv/dialog.h", false},
        {"smart/smart_read2.cpp", "tv/cp866.h", false},
        {"surface/speed_graph_screen.cpp", "gfx/graphics.h", false},
        {"services/ok.cpp", "xms/xms_block.h", false},
    };
    for (const auto& c : cases) write(c.file, std::string("#include \"") + c.include + "\"\n");
    const auto violations = findIncludeViolations(root);
    for (const auto& c : cases) {
        bool named = false;
        for (const auto& v : violations) named = named || (v.file == c.file && v.line == 1);
        EXPECT_EQ(named, c.wrong) << c.file << " including " << c.include << "\n"
                                  << listed(violations);
    }
}

}  // namespace
