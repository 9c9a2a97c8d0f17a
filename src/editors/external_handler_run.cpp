#include "editors/external_handler_run.h"

#include <vector>

#include "platform/program_runner.h"
#include "services/exchange_buffer_file.h"
#include "services/regular_file_read.h"
#include "xms/xms_block.h"

namespace {

// The file up to `limit` bytes, or false when it is not a regular file or cannot be read (the
// handler may have left anything under the name).
bool readFileStart(const char* path, size_t limit, std::vector<uint8_t>& bytes) {
    const FileRead file = readRegularFile(path, limit);
    if (file.status != FileReadStatus::kRead) return false;
    bytes.assign(file.bytes.begin(), file.bytes.end());
    return true;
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
