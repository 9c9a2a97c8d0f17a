/*
 * Builds a small and a large content for each kind of save once, in the constructor, and wraps
 * each save function in a callable that takes a path and a variant. The variant, 0 or 1, indexes
 * the arrays in Sources or picks a size, so a call does no setup of its own beyond small locals.
 * The callables reach Sources through the SaveKinds object and must not outlive it.
 */
#include "save_kinds.h"

#include <cstdio>

#include "editors/dump_file.h"
#include "regs/saved_command.h"
#include "services/config.h"
#include "services/exchange_buffer_file.h"
#include "services/task_monitor.h"
#include "surface/defect_file.h"
#include "surface/defect_list.h"
#include "xms/xms_block.h"

namespace {

constexpr uint32_t kLargeBytes = 256 * 1024;
constexpr uint32_t kSmallBytes = 1000;

// The two variants differ at every offset: they would be equal only if 6 * offset + 0x7F were a
// multiple of 256, and that sum is odd. Offset 0 gives 0x01 and 0x80, offset 1 gives 0x08 and
// 0x8D.
uint8_t patternByte(int variant, uint32_t offset) {
    return static_cast<uint8_t>(variant == 0 ? offset * 7 + 1 : offset * 13 + 0x80);
}

// A defect save that fails tells its monitor; these saves are judged by their result.
class QuietMonitor : public TaskMonitor {
  public:
    void tell(ReportKind, const char*) override {}
};

}  // namespace

// Index 0 is the small content and index 1 the large one, in each array.
struct SaveKinds::Sources {
    std::unique_ptr<XmsBlock> buffer[2];
    std::unique_ptr<DefectList> defects[2];
    int defectCount[2] = {12, 30000};
    TSavedCommandCollection commands[2];
    ConfigRecord settings[2];
};

SaveKinds::SaveKinds() : sources_(std::make_unique<Sources>()) {
    Sources& s = *sources_;
    for (int v = 0; v < 2; ++v) {
        // Both blocks get the full 256 KB; the small save just writes the first kSmallBytes of its
        // block.
        s.buffer[v] = std::make_unique<XmsBlock>(static_cast<uint16_t>(kLargeBytes / 1024));
        for (uint32_t offset = 0; offset < kLargeBytes; ++offset)
            s.buffer[v]->writeByte(offset, patternByte(v, offset));

        s.defects[v] = std::make_unique<DefectList>(static_cast<uint32_t>(s.defectCount[v]));
        for (int i = 0; i < s.defectCount[v]; ++i) {
            // Both lists ascend without duplicates: 0x01010101 to 0x0C0C0C0C for the 12 small
            // entries, 0x80000000 upwards in steps of 3 for the large ones.
            const uint64_t lba = v == 0 ? 0x01010101u * static_cast<uint32_t>(i + 1)
                                        : 0x80000000u + static_cast<uint32_t>(i) * 3;
            s.defects[v]->put(i, DefectEntry{lba, 0x40});
        }

        const int commands = v == 0 ? 3 : 4000;
        for (int i = 0; i < commands; ++i) {
            SavedCommandValues values;
            char description[32];
            std::snprintf(description, sizeof description, v == 0 ? "small %d" : "LARGE-%05d", i);
            values.description = description;
            values.data = static_cast<uint16_t>(v == 0 ? i : 0xA000 + i);
            // r and 0xFF - r never match, as their sum is odd.
            for (size_t r = 0; r < values.registers.size(); ++r)
                values.registers[r] = static_cast<uint16_t>(v == 0 ? r : 0xFF - r);
            s.commands[v].appendNew(values);
        }

        s.settings[v] = defaultConfigRecord();
    }
    s.settings[1].bsyTimeout = 77;
    s.settings[1].comBaud = 115200;
    for (auto& note : s.settings[1].batchNotes) std::snprintf(note, sizeof note, "changed note");

    // Capturing this is sound because a SaveKinds can be neither copied nor assigned.
    kinds_.push_back({"command file", [this](const std::string& path, int v) {
                          return storeSavedCommands(sources_->commands[v], path.c_str());
                      }});
    kinds_.push_back({"buffer file", [this](const std::string& path, int v) {
                          return saveBufferToFile(*sources_->buffer[v],
                                                  v == 0 ? kSmallBytes : kLargeBytes, path.c_str());
                      }});
    kinds_.push_back(
        {"dump", [](const std::string& path, int v) {
             DumpRequest request;
             request.region = {0, v == 0 ? 64u : 65536u};
             request.options = dump_option::kAddresses | dump_option::kCharacters;
             request.bufferLength = 65536;
             request.blockSize = 512;
             // The dump reads its bytes straight from the pattern, so it needs nothing from
             // Sources.
             const ByteReader read = [v](uint32_t offset) { return patternByte(v, offset); };
             return writeDumpFile(path.c_str(), read, request) == DumpFileResult::kWritten;
         }});
    kinds_.push_back({"defect.bin", [this](const std::string& path, int v) {
                          QuietMonitor monitor;
                          return saveDefectFile(path.c_str(), *sources_->defects[v],
                                                sources_->defectCount[v], monitor) == 1;
                      }});
    kinds_.push_back({"morv.cfg", [this](const std::string& path, int v) {
                          return writeConfigFile(path, sources_->settings[v]);
                      }});
}

// Defined here because the unique_ptr can delete Sources only where that type is complete.
SaveKinds::~SaveKinds() = default;
