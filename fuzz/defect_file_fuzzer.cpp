// defect.bin as the verify test writes it, from any defect list: eight input bytes per entry
// (a 48-bit LBA and the code). The file holds one 32-bit little-endian record per entry that
// fits, in list order; the LBAs that do not fit are counted, the first of them named, and
// reported as an error instead of being cut. The save replaces the file whole, with no
// temporary left behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_machine.h"
#include "scratch_folder.h"
#include "surface/defect_file.h"
#include "surface/defect_list.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "defect file property broken: %s\n", what);
    std::abort();
}

void expect(bool ok, const char* what) {
    if (!ok) fail(what);
}

class Monitor final : public TaskMonitor {
  public:
    void tell(ReportKind kind, const char* text) override { told.emplace_back(kind, text); }
    std::vector<std::pair<ReportKind, std::string>> told;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzMachine();
    static DefectList list(1024);
    expect(list.ok != 0, "list memory");
    const int count = static_cast<int>(size / 8 < list.capacity ? size / 8 : list.capacity);
    std::vector<DefectEntry> entries;
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = data + 8 * i;
        DefectEntry e;
        for (int b = 0; b < 6; ++b) e.lba |= uint64_t{p[b]} << (8 * b);
        e.code = static_cast<uint16_t>(p[6] | p[7] << 8);
        expect(list.put(i, e) == 1, "put");
        entries.push_back(e);
    }
    expect(list.put(static_cast<int32_t>(list.capacity), DefectEntry{}) == 0, "put past the end");
    expect(list.put(-1, DefectEntry{}) == 0, "put before the start");
    for (int i = 0; i < count; ++i) {
        DefectEntry e;
        list.get(i, e);
        expect(e.lba == entries[i].lba && e.code == entries[i].code, "entry kept whole");
    }

    std::string expected;
    int skipped = 0;
    uint64_t firstSkipped = 0;
    for (const DefectEntry& e : entries) {
        if (e.lba > UINT32_MAX) {
            if (skipped++ == 0) firstSkipped = e.lba;
            continue;
        }
        for (int b = 0; b < 4; ++b) expected += static_cast<char>(e.lba >> (8 * b));
    }
    int gotSkipped = -1;
    uint64_t gotFirst = 1;
    expect(defectFileBytes(list, count, gotSkipped, gotFirst) == expected, "file bytes");
    expect(gotSkipped == skipped && gotFirst == firstSkipped, "LBAs left out");

    const std::string path = scratchFolder() + "/defect.bin";
    Monitor monitor;
    const int saved = saveDefectFile(path.c_str(), list, count, monitor);
    expect(saved == (skipped == 0 ? 1 : 0), "result");
    expect(fileContents(path) == expected, "saved file");
    expect(onlyFileIn(scratchFolder(), "defect.bin"), "a temporary left behind");
    expect(monitor.told.size() == (skipped ? 1u : 0u), "one error for the LBAs left out");
    if (skipped) {
        expect(monitor.told[0].first == ReportKind::kError, "reported as an error");
        const std::string& text = monitor.told[0].second;
        expect(text.find(std::to_string(skipped)) != std::string::npos &&
                   text.find(std::to_string(firstSkipped)) != std::string::npos,
               "the count and the first LBA named");
    }
    return 0;
}
