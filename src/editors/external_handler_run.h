// Handing the exchange buffer to an external program: the buffer goes to buffer.bin in the
// current folder, the program runs on it (no command interpreter: the program and the one
// argument "buffer.bin", its standard output in extlog), and what it left in the file comes
// back into the buffer. The buffer is changed only by a complete reread.
#pragma once

#include <cstdint>
#include <string>

class XmsBlock;

enum class ExternalRunStatus {
    kDone,
    kCannotCreate,  // buffer.bin could not be written; the program did not run
    kNotStarted,    // the program could not be started (see error)
    kCannotReread,  // buffer.bin could not be read back; the buffer is unchanged
};

struct ExternalRunResult {
    ExternalRunStatus status = ExternalRunStatus::kDone;
    std::string error;  // why the program did not start (UTF-8)
};

constexpr const char* kExternalBufferFile = "buffer.bin";
constexpr const char* kExternalLogFile = "extlog";

// The first `length` bytes of the block are written in whole words, and as many of them as the
// file still holds afterwards are read back (a shortened file leaves the rest of the buffer as
// it was). The buffer's length does not change.
ExternalRunResult processBufferExternally(XmsBlock& block, uint32_t length,
                                          const std::string& program);
