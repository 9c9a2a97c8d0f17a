// The files behind a profile: the profile itself, the dumps and images it names. Only regular
// files of a sane size are read; what cannot make a drive is refused with the file's name.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "sim/machine_ports.h"
#include "sim/nv_state.h"
#include "sim/printable_text.h"
#include "sim_fixture.h"
#include "support/temp_folder.h"

namespace simtest {
namespace {

class ProfileFilesTest : public SimFixture {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }
    std::string path(const std::string& name) const { return dir_.file(name); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    // The reason the virtual PC of this profile file cannot be built ("" when it can).
    std::string refusal(const std::string& profilePath) {
        std::string error;
        auto pc = sim::makeVirtualPc(profilePath, &error);
        return pc ? std::string() : error;
    }

    TempFolder dir_;
};

const std::string kChannel = "[machine]\ncom1 none\n[channel p]\nbase 1F0\ncontrol 3F6\n";

TEST_F(ProfileFilesTest, OnlyARegularFileOfASaneSizeIsReadAsAProfile) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    mkdir(path("folder").c_str(), 0700);
    {
        std::ofstream big(path("big.profile"));
        big << kChannel;
    }
    ASSERT_EQ(truncate(path("big.profile").c_str(), sim::kMaxProfileBytes + 1), 0);
    struct Case {
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {path("folder"), "it is a folder, not a regular file"},
        {"/dev/zero", "it is a character device, not a regular file"},
        {path("fifo"), "it is a FIFO, not a regular file"},  // and the start does not hang
        {path("big.profile"), "has 4194305 bytes, more than the 4 MiB it may have"},
        {path("missing"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string why = refusal(c.file);
        EXPECT_NE(why.find("profile " + c.file), std::string::npos) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // Exactly at the limit is still a profile (this one describes a channel).
    ASSERT_EQ(truncate(path("big.profile").c_str(), sim::kMaxProfileBytes), 0);
    std::string why = refusal(path("big.profile"));
    EXPECT_EQ(why.find("may have"), std::string::npos) << why;
}

TEST_F(ProfileFilesTest, AnEmptyProfileIsRefused) {
    std::string file = write("empty.profile", "");
    EXPECT_EQ(refusal(file), file + ": no channels and no drives: the machine would be empty");
    file = write("blank.profile", "# nothing here yet\n\n");
    EXPECT_EQ(refusal(file), file + ": no channels and no drives: the machine would be empty");
    file = write("one.profile", kChannel);
    EXPECT_EQ(refusal(file), "");  // a channel without drives is a machine to look at
}

TEST_F(ProfileFilesTest, AnImageWithoutAWholeSectorIsRefusedLikeSectorsZero) {
    write("empty.img", "");
    write("short.img", std::string(511, 'x'));
    write("two.img", std::string(1024, 'x'));
    ASSERT_EQ(mkfifo(path("fifo.img").c_str(), 0600), 0);
    mkdir(path("folder.img").c_str(), 0700);
    struct Case {
        const char* image;
        const char* reason;  // empty: the drive is built
    };
    const Case cases[] = {
        {"empty.img", "holds no whole sector: give the drive 'sectors N'"},
        {"short.img", "holds no whole sector: give the drive 'sectors N'"},
        {"fifo.img", "is not a regular file or a block device"},
        {"folder.img", "Is a directory"},  // not even opened for writing
        {"two.img", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        std::string file =
            write("image.profile", kChannel + "[drive p master]\nimage " + c.image + "\n");
        std::string why = refusal(file);
        if (*c.reason == '\0') {
            EXPECT_EQ(why, "");
            continue;
        }
        EXPECT_NE(why.find("image " + path(c.image)), std::string::npos) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // A size of its own makes an empty image a drive: reads are zeros, writes grow the file.
    std::string file = write(
        "sized.profile", kChannel + "[drive p master]\nsectors 8\nlatency none\nimage empty.img\n");
    EXPECT_EQ(refusal(file), "");
}

TEST_F(ProfileFilesTest, ADumpThatIsNoFileIsRefusedWithoutReadingIt) {
    for (const char* dump : {"/dev/zero", "/dev/null"}) {
        std::string file = write("dump.profile", kChannel + "[drive p master]\nsectors 100\n" +
                                                     "identify-file " + dump + "\n");
        std::string why = refusal(file);
        EXPECT_NE(why.find(std::string("cannot read ") + dump + ": it is a character device"),
                  std::string::npos)
            << why;
    }
}

// The drive's non-volatile state is read like the profile's other files. Only a missing file
// (before the first run) or a regular one is taken; a state that does not parse is ignored.
TEST_F(ProfileFilesTest, AnNvStateThatIsNoRegularFileOfASaneSizeIsRefused) {
    ASSERT_EQ(mkfifo(path("fifo.nv").c_str(), 0600), 0);
    mkdir(path("folder.nv").c_str(), 0700);
    write("big.nv", std::string(sim::kMaxNvStateBytes + 1, ' '));
    write("damaged.nv", "security enabled high\nuser 12\n");
    struct Case {
        std::string file;
        const char* reason;  // empty: the drive is built
    };
    const Case cases[] = {
        {path("folder.nv"), "it is a folder, not a regular file"},      // was an uncaught exception
        {"/dev/zero", "it is a character device, not a regular file"},  // read without end
        {path("fifo.nv"), "it is a FIFO, not a regular file"},          // hung the start
        {path("big.nv"), "has 4097 bytes, more than the 4 KiB it may have"},
        {path("missing.nv"), ""},
        {path("damaged.nv"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string file = write("nv.profile", kChannel +
                                                   "[drive p master]\nsectors 100\nsecurity "
                                                   "yes\nnv-state " +
                                                   c.file + "\n");
        std::string why = refusal(file);
        if (*c.reason == '\0') {
            EXPECT_EQ(why, "");
            continue;
        }
        EXPECT_EQ(why.rfind("p master: ", 0), 0u) << why;
        EXPECT_NE(why.find("nv-state " + c.file), std::string::npos) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST_F(ProfileFilesTest, NamesFromTheProfileAreEscapedInMessages) {
    std::string file =
        write("odd.profile", kChannel + "[drive p master]\nimage \"gone\x1b[2J\x07.img\"\n");
    std::string why = refusal(file);
    EXPECT_NE(why.find("gone\\x1b[2J\\x07.img"), std::string::npos) << why;
    for (char c : why) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << why;
    // A dump whose item is not hex is quoted escaped too.
    write("bad.hex", "0040 \x1b]2;title\x07\n");
    file =
        write("hex.profile", kChannel + "[drive p master]\nsectors 100\nidentify-file bad.hex\n");
    why = refusal(file);
    EXPECT_NE(why.find("item 2 '\\x1b]2;title\\x07' is not 4 hex digits"), std::string::npos)
        << why;
}

TEST(PrintableText, EscapesControlsAndBrokenUtf8Only) {
    struct Case {
        std::string_view in;
        const char* out;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"plain text, 100% ascii ~", "plain text, 100% ascii ~"},
        {"a\0b"sv, "a\\0b"},
        {"\t\n\r\x1b\x7f\x01", "\\t\\n\\r\\x1b\\x7f\\x01"},
        {"\xd0\x94\xd0\xb8\xd1\x81\xd0\xba", "\xd0\x94\xd0\xb8\xd1\x81\xd0\xba"},  // Cyrillic
        {"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80"},        // 3 and 4 bytes
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},  // C1 CSI
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xd0", "\\xd0"},                             // cut short
        {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim::printableText(c.in), c.out);
        EXPECT_EQ(sim::printableText(sim::printableText(c.in)), c.out);  // once is enough
    }
}

TEST(MachinePorts, TheTableIsWhatTheMachineDecodes) {
    std::string error;
    auto pc = sim::VirtualPc::create(sim::Profile{}, &error);
    ASSERT_TRUE(pc) << error;
    for (uint32_t port = 0; port < 0x10000; ++port) {
        bool listed = false;
        for (const sim::PortRange& r : sim::machinePorts()) listed = listed || r.contains(port);
        EXPECT_EQ(pc->bus().decoded(static_cast<uint16_t>(port)), listed) << std::hex << port;
    }
}

}  // namespace
}  // namespace simtest
