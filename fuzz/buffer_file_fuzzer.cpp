// An exchange buffer's *.bin file of any length and content. Loaded into a block: the length is
// the file's whole words, the words are the file's bytes (a last odd byte is stored but not
// counted), nothing past them is touched. Saved with that length, or one byte less, the file
// holds exactly those bytes (an odd length gets one more) and no temporary is left; loading the
// saved file gives the same length again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_machine.h"
#include "memory_file.h"
#include "scratch_folder.h"
#include "services/exchange_buffer.h"
#include "services/exchange_buffer_file.h"
#include "xms/xms_block.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "buffer file property broken: %s\n", what);
    std::abort();
}

void expect(bool ok, const char* what) {
    if (!ok) fail(what);
}

constexpr uint16_t kMarker = 0xA55A;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzMachine();
    static XmsBlock block(ExchangeBuffer::kCapacity / 1024);
    expect(block.allocated, "buffer memory");
    const uint32_t capacity = ExchangeBuffer::kCapacity;
    const uint32_t touched = size + 4 < capacity ? static_cast<uint32_t>(size + 4) : capacity;
    for (uint32_t at = 0; at < touched; at += 2) block.writeWord(at, kMarker);

    MemoryFile file(data, size);
    const BufferLoadResult loaded = loadBufferFromFile(block, file.path().c_str());
    const uint32_t whole = static_cast<uint32_t>(size & ~size_t{1});
    expect(loaded.opened, "opened");
    expect(loaded.length == (whole < capacity ? whole : capacity), "length");
    expect(loaded.truncated == (size > capacity), "truncated");
    for (uint32_t at = 0; at < loaded.length; at += 2)
        expect(block.readWord(at) == (data[at] | data[at + 1] << 8), "word from the file");
    uint32_t after = loaded.length;
    if (size % 2 == 1 && size < capacity) {
        expect(block.readWord(after) == data[size - 1], "last odd byte, high byte zero");
        after += 2;
    }
    for (; after < touched; after += 2) expect(block.readWord(after) == kMarker, "past the file");

    const std::string path = scratchFolder() + "/buffer.bin";
    for (uint32_t length : {loaded.length, loaded.length > 0 ? loaded.length - 1 : 0u}) {
        expect(saveBufferToFile(block, length, path.c_str()), "saved");
        const std::string saved = fileContents(path);
        const uint32_t bytes = length + (length & 1);
        expect(saved.size() == bytes, "saved length in whole words");
        for (uint32_t at = 0; at < bytes; at += 2) {
            const uint16_t word = block.readWord(at);
            expect(static_cast<uint8_t>(saved[at]) == (word & 0xFF) &&
                       static_cast<uint8_t>(saved[at + 1]) == (word >> 8),
                   "saved bytes");
        }
        expect(onlyFileIn(scratchFolder(), "buffer.bin"), "a temporary left behind");
        const BufferLoadResult again = loadBufferFromFile(block, path.c_str());
        expect(again.opened && again.length == bytes && !again.truncated, "saved file reloads");
    }
    return 0;
}
