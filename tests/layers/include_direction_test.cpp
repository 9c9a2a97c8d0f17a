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
        {"smart/smart_read2.cpp", "text/cp866.h", false},
        {"surface/speed_graph_screen.cpp", "gfx/graphics.h", false},
        {"services/ok.cpp", "xms/xms_block.h", false},
        {"text/upward.cpp", "tv/view.h", true},
        {"pci/upward.cpp", "ata/drive_handle.h", true},
        {"services/upward2.cpp", "drivecfg/erase_password.h", true},
        {"calculator/sideways.cpp", "ata/drive_handle.h", true},
        {"pci/pci_scan.cpp", "tv/dialog.h", true},
        {"tv/ok.cpp", "text/cp866.h", false},
        {"gfx/ok.cpp", "text/cp866.h", false},
        {"ata/ok.cpp", "pci/pci_config.h", false},
        {"surface/ok.cpp", "pci/pci_config.h", false},
        {"editors/ok.cpp", "calculator/calculator_dialog.h", false},
        {"regs/ok2.cpp", "calculator/calculator_dialog.h", false},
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

TEST(DriveAccess, OnlyTheDriveLayerReachesPortsAndNoChannelIsGlobal) {
    const auto violations = findDriveAccessViolations(fs::path(MORV_SOURCE_DIR) / "src");
    std::ostringstream out;
    for (const auto& v : violations)
        out << "  src/" << v.file << ":" << v.line << ": " << v.included << " — " << v.rule << "\n";
    EXPECT_TRUE(violations.empty()) << describeDriveAccessRules() << "Broken by:\n" << out.str();
}

TEST_F(IncludeRulesOnATree, NamesEachPortAccessAndGlobalChannel) {
    struct Case {
        const char* file;
        const char* line;
        bool wrong;
    };
    const Case cases[] = {
        {"regs/send.cpp", "    outportb(0x1F7, 0xEC);", true},
        {"surface/timer.cpp", "outportb (0x40, 0);", true},
        {"editors/read.cpp", "    insw(base, words, 256);", true},
        {"smart/status.cpp", "    const auto s = inportb(kStatus) & 0x80;", true},
        {"app/pci.cpp", "    return inportd(0xCFC);", true},
        {"drivecfg/old.cpp", "    channel.base = 0x1F0;", true},
        {"surface/status.cpp", "    return drive.readRegister(7) | ::channel.statusPort;", true},
        {"ata/channel.h", "extern Channel channel;", true},
        {"ata/ata_registers.cpp", "    outportb(port, value);", false},
        {"platform/pc.cpp", "    outportb(0x40, divisor & 0xFF);", false},
        {"terminal/uart.cpp", "    return inportb(base + 5);", false},
        {"terminal/terminal_view.cpp", "    outportb(0x3F8, c);", true},
        {"pci/pci_config.cpp", "    outportd(0xCF8, address);", false},
        {"pci/pci_controller_scan.cpp", "    return inportd(0xCFC);", true},
        {"regs/comment.cpp", "    drive.status();  // was inportb(0x1F7)", false},
        {"sim/virtual_pc.cpp", "    channel->move(bus(), d.channel.base, control);", false},
        {"ata/channel_select_dialog.cpp", "    record.channel = 1;", false},
        {"surface/handle.cpp", "    const uint16_t base = drive.ports().base;", false},
    };
    for (const auto& c : cases) write(c.file, std::string(c.line) + "\n");
    const auto violations = findDriveAccessViolations(root);
    for (const auto& c : cases) {
        bool named = false;
        for (const auto& v : violations) named = named || (v.file == c.file && v.line == 1);
        EXPECT_EQ(named, c.wrong) << c.file << ": " << c.line;
    }
}

namespace {

std::string listed(const std::vector<IncludeCircle>& circles) {
    std::ostringstream out;
    for (const auto& c : circles) {
        out << " ";
        for (const auto& unit : c.units) out << " " << unit;
        out << ":\n";
        for (const auto& v : c.includes)
            out << "    src/" << v.file << ":" << v.line << ": #include \"" << v.included << "\"\n";
    }
    return out.str();
}

}  // namespace

TEST(IncludeCircles, NoTwoUnitsOfTheProgramIncludeEachOther) {
    const fs::path src = fs::path(MORV_SOURCE_DIR) / "src";
    const auto circles = findIncludeCircles(src, toleratedIncludeCircles());
    EXPECT_TRUE(circles.empty()) << describeIncludeCircles() << "Circles:\n" << listed(circles);
    // An entry of the list that no circle needs any more comes off it.
    const auto all = findIncludeCircles(src);
    for (const auto& allowed : toleratedIncludeCircles()) {
        bool stillThere = false;
        for (const auto& c : all)
            stillThere = stillThere || std::includes(allowed.begin(), allowed.end(),
                                                     c.units.begin(), c.units.end());
        EXPECT_TRUE(stillThere) << "a tolerated circle is gone: " << *allowed.begin() << " …";
    }
}

TEST_F(IncludeRulesOnATree, NamesEachIncludeCircleWithItsFiles) {
    // Two units that include each other, the header of one from the other's source file.
    write("editors/viewer.h", "#pragma once\n");
    write("editors/viewer.cpp", "#include \"editors/viewer.h\"\n#include \"editors/saver.h\"\n");
    write("editors/saver.h", "#pragma once\n");
    write("editors/saver.cpp", "#include \"editors/saver.h\"\n\n#include \"viewer.h\"\n");
    // Three in a ring across folders, only through headers.
    write("tv/view.h", "#include \"tv/group.h\"\n");
    write("tv/group.h", "#include \"gfx/screen.h\"\n");
    write("gfx/screen.h", "#include <vector>\n#include \"tv/view.h\"\n");
    // A chain that ends, a unit that includes only its own header, and headers the tree does
    // not hold: no circle.
    write("app/top.cpp", "#include \"app/top.h\"\n#include \"app/middle.h\"\n");
    write("app/top.h", "#pragma once\n");
    write("app/middle.h", "#include \"app/bottom.h\"\n#include \"gtest/gtest.h\"\n");
    write("app/bottom.h", "#include \"missing.h\"\n");

    const auto circles = findIncludeCircles(root);
    ASSERT_EQ(circles.size(), 2u) << listed(circles);
    EXPECT_EQ(circles[0].units, (std::vector<std::string>{"editors/saver", "editors/viewer"}));
    ASSERT_EQ(circles[0].includes.size(), 2u) << listed(circles);
    EXPECT_EQ(circles[0].includes[0].file, "editors/saver.cpp");
    EXPECT_EQ(circles[0].includes[0].line, 3);
    EXPECT_EQ(circles[0].includes[1].file, "editors/viewer.cpp");
    EXPECT_EQ(circles[0].includes[1].line, 2);
    EXPECT_EQ(circles[1].units, (std::vector<std::string>{"gfx/screen", "tv/group", "tv/view"}));
    EXPECT_EQ(circles[1].includes.size(), 3u) << listed(circles);

    // A circle inside an allowed set is left out; one that only shares a unit with it is not.
    const auto allowedRing = findIncludeCircles(root, {{"gfx/screen", "tv/group", "tv/view"}});
    ASSERT_EQ(allowedRing.size(), 1u) << listed(allowedRing);
    EXPECT_EQ(allowedRing[0].units.front(), "editors/saver");
    EXPECT_EQ(findIncludeCircles(root, {{"editors/viewer", "tv/view"}}).size(), 2u);

    // Once the lower file stops including the upper one, no circle is left.
    write("editors/saver.cpp", "#include \"editors/saver.h\"\n");
    write("gfx/screen.h", "#include <vector>\n");
    EXPECT_TRUE(findIncludeCircles(root).empty()) << listed(findIncludeCircles(root));
}
