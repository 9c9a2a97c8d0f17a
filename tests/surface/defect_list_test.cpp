// The defect lists in XMS and the file defect.bin made from them.
#include "surface/defect_list.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_folder.h"
#include "surface/defect_file.h"
#include "surface_fixture.h"

namespace {

// The machine is booted in SetUp, before a test body runs, so each test builds its DefectList in
// its own body rather than as a fixture member.
class DefectListTest : public SurfaceTest {
  protected:
    void SetUp() override { boot(""); }
    std::string folder() { return folder_.path().string(); }
    // Binary mode keeps the record bytes unchanged; a file that cannot be opened reads as an empty
    // string.
    static std::string contentOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    TempFolder folder_;
};

TEST_F(DefectListTest, EntriesKeepTheirWhole48BitLbaAndIndexesBeyondTheCapacityAreRefused) {
    DefectList list(3);
    ASSERT_TRUE(list.ok);
    EXPECT_EQ(list.put(0, {2048, 0x40}), 1);
    // Index 2 is the last of a capacity of 3. Index 1 stays unset, so entries need not be filled
    // in order, and it is never read back.
    EXPECT_EQ(list.put(2, {0xABCDEF012345ull, 0xFF}), 1);
    EXPECT_EQ(list.put(3, {1, 1}), 0);
    EXPECT_EQ(list.put(-1, {1, 1}), 0);  // sign-extended: far beyond the capacity
    DefectEntry e;
    list.get(0, e);
    EXPECT_EQ(e.lba, 2048u);
    EXPECT_EQ(e.code, 0x40);
    list.get(2, e);
    EXPECT_EQ(e.lba, 0xABCDEF012345ull);
    EXPECT_EQ(e.code, 0xFF);
}

TEST_F(DefectListTest, DefectFileHoldsTheLbasAsLittleEndianRecords) {
    DefectList list(10);
    const uint64_t lbas[] = {2051, 0x01020304, 7};
    for (int i = 0; i < 3; ++i) list.put(i, {lbas[i], 0x40});
    const std::string path = folder() + "/defect.bin";
    Recording<TaskMonitor> monitor;
    ASSERT_EQ(saveDefectFile(path.c_str(), list, 3, monitor), 1);
    // Records follow list order, unsorted, four bytes each without the code: 2051 is 0803h, hence
    // 03 08 00 00. The explicit length 12 is needed because the literal contains zero bytes.
    EXPECT_EQ(contentOf(path), std::string("\x03\x08\0\0\x04\x03\x02\x01\x07\0\0\0", 12));
    EXPECT_TRUE(monitor.told.empty());
}

// A 48-bit LBA does not fit a 32-bit record: it is left out and named, not cut.
TEST_F(DefectListTest, LbasBeyond32BitsAreLeftOutAndReported) {
    DefectList list(10);
    list.put(0, {5, 0x40});
    // Cut to 32 bits, this LBA would become 7 and the next one 0, both plausible sectors.
    list.put(1, {(1ull << 32) + 7, 0x40});
    list.put(2, {(1ull << 33), 0x40});
    const std::string path = folder() + "/defect.bin";
    Recording<TaskMonitor> monitor;
    // The result is 0 although the file is still written with the entry that fits.
    EXPECT_EQ(saveDefectFile(path.c_str(), list, 3, monitor), 0);
    EXPECT_EQ(contentOf(path), std::string("\x05\0\0\0", 4));
    ASSERT_EQ(monitor.told.size(), 1u);
    EXPECT_EQ(monitor.told[0].kind, ReportKind::kError);
    // The message gives the number left out, 2, and only the first of them, 2^32 + 7.
    EXPECT_NE(monitor.told[0].text.find("2\nпервый LBA = 4294967303"), std::string::npos)
        << monitor.told[0].text;
}

TEST_F(DefectListTest, AFileThatCannotBeCreatedIsReported) {
    DefectList list(10);
    list.put(0, {5, 0x40});
    // The missing parent folder makes the creation fail.
    const std::string path = folder() + "/no such folder/defect.bin";
    Recording<TaskMonitor> monitor;
    EXPECT_EQ(saveDefectFile(path.c_str(), list, 1, monitor), 0);
    ASSERT_EQ(monitor.told.size(), 1u);
    EXPECT_EQ(monitor.told[0].text, "Ошибка записи файла " + path);
}

}  // namespace
