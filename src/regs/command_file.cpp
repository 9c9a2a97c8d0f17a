#include "regs/command_file.h"

#include <cstdio>

#include "services/regular_file_read.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%Nx" conversion (maxDigits 0: no width). Returns false when no digit is there, which ends
// the whole scan as the C library's does.
bool scanHex(std::string_view text, size_t& pos, size_t maxDigits, uint16_t& value) {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    uint32_t accumulated = 0;
    size_t digits = 0;
    while (pos < text.size() && (maxDigits == 0 || digits < maxDigits)) {
        const int d = hexDigit(text[pos]);
        if (d < 0) break;
        accumulated = ((accumulated << 4) | static_cast<uint32_t>(d)) & 0xFFFFu;
        ++pos;
        ++digits;
    }
    if (digits == 0) return false;
    value = static_cast<uint16_t>(accumulated);
    return true;
}

// The length of the piece starting at `start`: up to kCommandFilePieceMax characters, with the
// line end that follows at once.
size_t pieceLength(std::string_view bytes, size_t start) {
    size_t end = start;
    while (end < bytes.size() && end - start < kCommandFilePieceMax && bytes[end] != '\n') {
        if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') break;
        ++end;
    }
    if (end < bytes.size() && bytes[end] == '\n') return end + 1 - start;
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') {
        return end + 2 - start;
    }
    return end - start;
}

std::string_view withoutLineEnd(std::string_view piece) {
    if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    return piece;
}

}  // namespace

std::string formatCommandLine(const SavedCommandValues& v) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "= %04x %04x %04x %04x %04x %04x %02x %02x\r\n", v.data,
                  v.registers[0], v.registers[1], v.registers[2], v.registers[3], v.registers[4],
                  v.registers[5] & 0xFFu, v.registers[6] & 0xFFu);
    return v.description + numbers;
}

CommandFileEntry newCommandEntry(const SavedCommandValues& values) {
    CommandFileEntry entry;
    entry.values = values;
    entry.own.bytes = formatCommandLine(values);
    return entry;
}

bool parseCommandLine(std::string_view piece, SavedCommandValues& values) {
    const size_t equals = piece.substr(0, kCommandDescriptionMax + 1).find('=');
    if (equals == std::string_view::npos) return false;
    values = SavedCommandValues{};
    values.description = std::string(piece.substr(0, equals));
    const std::string_view numbers = piece.substr(equals + 1);
    size_t pos = 0;
    if (!scanHex(numbers, pos, 4, values.data)) return true;
    for (size_t i = 0; i < 5; ++i) {
        if (!scanHex(numbers, pos, 0, values.registers[i])) return true;
    }
    if (!scanHex(numbers, pos, 2, values.registers[5])) return true;
    scanHex(numbers, pos, 2, values.registers[6]);
    return true;
}

CommandFileImage parseCommandFile(std::string_view fileBytes) {
    CommandFileImage image;
    std::vector<CommandFileText> pending;
    // The last piece read is the last command's piece (or the rest of its line), without a line
    // end: what follows is still that command's line.
    bool commandLineOpen = false;
    int ordinal = 0;
    for (size_t start = 0; start < fileBytes.size();) {
        const size_t length = pieceLength(fileBytes, start);
        CommandFileText text{std::string(fileBytes.substr(start, length)), ordinal++};
        start += length;
        CommandFileEntry entry;
        if (parseCommandLine(withoutLineEnd(text.bytes), entry.values)) {
            // Pieces just before it without a line end are the start of its own line.
            size_t lineBegins = pending.size();
            while (lineBegins > 0 && !pending[lineBegins - 1].terminated()) --lineBegins;
            entry.lineStart.assign(pending.begin() + static_cast<std::ptrdiff_t>(lineBegins),
                                   pending.end());
            pending.resize(lineBegins);
            entry.textBefore = std::move(pending);
            pending.clear();
            commandLineOpen = !text.terminated();
            entry.own = std::move(text);
            image.entries.push_back(std::move(entry));
        } else if (commandLineOpen) {
            commandLineOpen = !text.terminated();
            image.entries.back().lineRest.push_back(std::move(text));
        } else {
            pending.push_back(std::move(text));
        }
    }
    image.tail = std::move(pending);
    return image;
}

std::string renderCommandFile(const std::vector<const CommandFileEntry*>& entries,
                              const std::vector<CommandFileText>& tail) {
    std::string out;
    const CommandFileText* previous = nullptr;
    auto emit = [&](const CommandFileText& text) {
        // A piece without a line end is either the first part of a long line, followed by the
        // rest, or the unterminated last line of the file. Anything else placed after it (a new
        // command, or text that followed a deleted one) must start on a line of its own.
        const bool continues =
            text.ordinal >= 0 && previous != nullptr && text.ordinal == previous->ordinal + 1;
        if (previous != nullptr && !previous->terminated() && !continues) out += "\r\n";
        out += text.bytes;
        previous = &text;
    };
    for (const CommandFileEntry* entry : entries) {
        for (const CommandFileText& text : entry->textBefore) emit(text);
        for (const CommandFileText& text : entry->lineStart) emit(text);
        emit(entry->own);
        for (const CommandFileText& text : entry->lineRest) emit(text);
    }
    for (const CommandFileText& text : tail) emit(text);
    return out;
}

CommandFileLoad loadCommandFileImage(const char* path, CommandFileImage& image) {
    const FileRead file = readRegularFile(path, kCommandFileMaxBytes);
    if (file.status == FileReadStatus::kNotRegular) return CommandFileLoad::kNotRegular;
    if (file.status != FileReadStatus::kRead) return CommandFileLoad::kCannotOpen;
    if (file.longer) return CommandFileLoad::kTooLarge;
    image = parseCommandFile(file.bytes);
    return CommandFileLoad::kLoaded;
}
