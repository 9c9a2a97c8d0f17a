#include "editors/external_handler_run.h"

#include <cstdio>
#include <vector>

#include "platform/program_runner.h"
#include "services/exchange_buffer_file.h"
#include "xms/xms_block.h"

namespace {

// The whole file up to `limit` bytes, or false when it cannot be opened or read.
bool readFileStart(const char* path, size_t limit, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    bytes.resize(limit);
    const size_t got = std::fread(bytes.data(), 1, limit, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    bytes.resize(got);
    return !failed;
}

}  // namespace

ExternalRunResult processBufferExternally(XmsBlock& block, uint32_t length,
                                          const std::string& program) {
    ExternalRunResult result;
    if (!saveBufferToFile(block, length, kExternalBufferFile)) {
        result.status = ExternalRunStatus::kCannotCreate;
        return result;
    }
    const platform::ProgramResult run =
        platform::runProgram(program, kExternalBufferFile, kExternalLogFile);
    if (!run.started) {
        result.status = ExternalRunStatus::kNotStarted;
        result.error = run.error;
        return result;
    }
    // Words go back as they went out: an odd length takes its last word whole.
    const size_t wanted = static_cast<size_t>(length) + (length & 1);
    std::vector<uint8_t> bytes;
    if (!readFileStart(kExternalBufferFile, wanted, bytes)) {
        result.status = ExternalRunStatus::kCannotReread;
        return result;
    }
    block.writeBlock(0, bytes.data(), bytes.size());
    return result;
}
