// A drive whose medium is an image file: a read command takes its sectors from the file in one
// access, not one per block, and hands out the same bytes; a write the file does not take (a
// file size limit here) ends the command with a write fault, the sectors before it kept.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "sim_fixture.h"

namespace simtest {
namespace {

// An image file of `sectors` sectors, every byte telling its offset apart; removed at the end.
class ImageFile {
  public:
    explicit ImageFile(unsigned sectors) {
        const int fd = mkstemp(path_);
        EXPECT_GE(fd, 0);
        bytes_.resize(sectors * 512u);
        for (size_t i = 0; i < bytes_.size(); ++i)
            bytes_[i] = static_cast<uint8_t>(i / 512 * 3 + i * 7);
        EXPECT_EQ(write(fd, bytes_.data(), bytes_.size()), static_cast<ssize_t>(bytes_.size()));
        close(fd);
    }
    ~ImageFile() { std::remove(path_); }
    std::string path() const { return path_; }
    std::vector<uint8_t> sector(unsigned lba) const {
        return {bytes_.begin() + lba * 512, bytes_.begin() + (lba + 1) * 512};
    }
    std::vector<uint8_t> onDisk() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    char path_[32] = "/tmp/sim_image_XXXXXX";
    std::vector<uint8_t> bytes_;
};

std::string imageDrive(const std::string& path, const std::string& extra = "") {
    return "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
           "[drive primary master]\nlatency none\nmultiple 16\n" +
           extra + "image " + path + "\n";
}

// The read system calls this thread has made so far.
uint64_t readCalls() {
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "syscr:") return value;
    return 0;
}

using ImageMediumTest = SimFixture;

TEST_F(ImageMediumTest, AReadCommandTakesItsSectorsInOneAccess) {
    struct Case {
        const char* name;
        uint8_t opcode;
        uint32_t lba;
        unsigned sectors;   // 0: 256
        unsigned defectAt;  // 0: none; the read stops there
    };
    const Case cases[] = {
        {"READ SECTORS, 256 blocks", 0x20, 0, 0, 0},
        {"READ MULTIPLE, blocks of 16", 0xC4, 100, 200, 0},
        {"READ SECTORS up to a defect", 0x20, 10, 100, 50},
        {"READ SECTORS past the end of the file: zeros", 0x20, 500, 24, 0},
    };
    ImageFile image(512);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string defect =
            c.defectAt ? "defect unc " + std::to_string(c.defectAt) + "\n" : "";
        boot(imageDrive(image.path(), "sectors 1024\n" + defect));
        if (c.opcode == 0xC4) {
            issue28(0x1F0, 0xC6, 0, 16);
            ASSERT_EQ(waitReady(), 0x50);
        }
        const unsigned count = c.sectors ? c.sectors : 256;
        const unsigned delivered = c.defectAt ? c.defectAt - c.lba : count;
        const uint64_t callsBefore = readCalls();
        issue28(0x1F0, c.opcode, c.lba, static_cast<uint8_t>(c.sectors));
        for (unsigned i = 0; i < delivered; ++i) {
            const unsigned lba = c.lba + i;
            const std::vector<uint8_t> want =
                lba < 512 ? image.sector(lba) : std::vector<uint8_t>(512, 0);
            ASSERT_EQ(readBlock(), want) << "sector " << lba;
        }
        const uint8_t status = waitReady();
        // Two more reads are this thread's own look at its counter.
        EXPECT_LE(readCalls() - callsBefore, 4u);
        if (c.defectAt) {
            EXPECT_EQ(status, 0x51);
            EXPECT_EQ(lba28(), c.defectAt);
        } else {
            EXPECT_EQ(status, 0x50);
        }
    }
}

// A file size limit makes the host refuse the bytes past it, as a full file system would.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

TEST_F(ImageMediumTest, ABlockTheFileDoesNotTakeIsAWriteFault) {
    struct Case {
        const char* name;
        uint8_t opcode;
        unsigned blockSectors;
        unsigned sectorsSent;  // up to the end of the block that could not be stored
    };
    for (const Case& c : {Case{"WRITE SECTORS", 0x30, 1, 3}, Case{"WRITE MULTIPLE", 0xC5, 4, 4}}) {
        SCOPED_TRACE(c.name);
        ImageFile image(4);
        boot(imageDrive(image.path(), "sectors 64\n"));
        if (c.blockSectors > 1) {
            issue28(0x1F0, 0xC6, 0, static_cast<uint8_t>(c.blockSectors));
            ASSERT_EQ(waitReady(), 0x50);
        }
        const std::vector<uint8_t> data(512, 0xA5);
        uint8_t status;
        {
            FileSizeLimit limit(8 * 512);  // sectors 8 and up cannot be stored
            issue28(0x1F0, c.opcode, 6, 4);
            unsigned written = 0;
            while ((status = waitReady()) & 0x08) {
                writeBlock(data);
                ++written;
            }
            EXPECT_EQ(written, c.sectorsSent);
        }
        EXPECT_EQ(status, 0x71);  // DRDY, DF, DSC, ERR
        EXPECT_EQ(error(), 0x04);
        EXPECT_EQ(lba28(), 8u);  // the first sector not stored
        const std::vector<uint8_t> file = image.onDisk();
        ASSERT_EQ(file.size(), 8 * 512u);
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 6 * 512, file.end()),
                  std::vector<uint8_t>(2 * 512, 0xA5));
    }
}

TEST_F(ImageMediumTest, ATrackTheFileDoesNotTakeWholeIsAWriteFault) {
    ImageFile image(4);
    boot(imageDrive(image.path(), "sectors 64\n"));
    {
        FileSizeLimit limit(8 * 512);
        issue28(0x1F0, 0x50, 6, 1);  // FORMAT TRACK: the whole track, from LBA 0
        writeBlock(std::vector<uint8_t>(512, 0));
        EXPECT_EQ(waitReady(), 0x71);
    }
    EXPECT_EQ(error(), 0x04);
    EXPECT_EQ(lba28(), 8u);
    EXPECT_EQ(image.onDisk(), std::vector<uint8_t>(8 * 512, 0));  // formatted up to the limit
}

}  // namespace
}  // namespace simtest
