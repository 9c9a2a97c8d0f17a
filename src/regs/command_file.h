// The ATA command file: a CP866 text file with one saved register set per line,
//
//     description= dddd ffff cccc llll mmmm hhhh dh cm
//
// (data word, registers 1 to 5, device/head, command; lower-case hex, CR LF). Lines that hold no
// command (comments, section headers) are not commands for the register window, but they are
// the user's text: the image below keeps them, in their places, so that rewriting the file after
// a save or delete gives them back unchanged. A file this program wrote comes out byte-identical.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Longest description the reader can give back: the "=" must be among the first 51 characters.
constexpr size_t kCommandDescriptionMax = 50;
// The reader takes a line in pieces of at most this many characters; each piece counts as a line.
constexpr size_t kCommandFilePieceMax = 157;

// One register set as the register window sends it.
struct SavedCommandValues {
    std::string description;  // CP866, without the "="
    uint16_t data = 0;        // data-register word
    // Registers 1 to 7: features, sector count, LBA low, LBA mid, LBA high, device/head, command.
    // For 48-bit commands the high byte of the first five is the previous content.
    std::array<uint16_t, 7> registers{};
};

// A piece of the file exactly as it was read, with its line end (CR LF or LF) when it had one.
struct CommandFileText {
    std::string bytes;
    int ordinal = -1;  // position among the pieces read; -1 for text made by this program

    bool terminated() const { return !bytes.empty() && bytes.back() == '\n'; }
};

// A command with the text around it. A line longer than a piece is read as several pieces;
// the pieces of the command's physical line that are no command themselves are its line too
// (lineStart, lineRest), and go when the command is deleted.
struct CommandFileEntry {
    SavedCommandValues values;
    std::vector<CommandFileText> textBefore;  // skipped lines between the previous command and it
    std::vector<CommandFileText> lineStart;   // its line's pieces before its own piece
    CommandFileText own;                      // its own piece as read; empty for a new command
    std::vector<CommandFileText> lineRest;    // its line's pieces after its own piece
};

struct CommandFileImage {
    std::vector<CommandFileEntry> entries;
    std::vector<CommandFileText> tail;  // skipped pieces after the last command
};

// The line this program writes for a command: "%s= %04x %04x %04x %04x %04x %04x %02x %02x" and
// CR LF. Device/head and command are bytes; only their low byte is written.
std::string formatCommandLine(const SavedCommandValues& values);

// A command made in this program, with the line it will be written as.
CommandFileEntry newCommandEntry(const SavedCommandValues& values);

// Whether a piece of the file (without its line end) is a command, and which. The "=" must be
// among the first 51 characters; the numbers after it follow "%4x %x %x %x %x %x %2x %2x":
// white space between them is skipped, a width caps the digits, and reading stops at the first
// character that does not fit. Values that could not be read are 0.
bool parseCommandLine(std::string_view piece, SavedCommandValues& values);

// Splits file bytes into pieces and commands. A last line without a line end is read like any
// other.
CommandFileImage parseCommandFile(std::string_view fileBytes);

// The file content for these entries and that tail, in order: every piece that was read comes
// back as it was, new commands get the line of formatCommandLine.
std::string renderCommandFile(const std::vector<const CommandFileEntry*>& entries,
                              const std::vector<CommandFileText>& tail);

// The largest command file read: some ten thousand commands. A larger file is not a command
// file this program can show (or one a device or a mistake produced), and is refused whole.
constexpr size_t kCommandFileMaxBytes = 1024 * 1024;

enum class CommandFileLoad {
    kLoaded,
    kCannotOpen,  // missing or unreadable
    kNotRegular,  // a folder, FIFO or device: never read (a FIFO would hang, /dev/zero never ends)
    kTooLarge,    // above kCommandFileMaxBytes
};

// Reads the whole file; `image` is changed only when kLoaded.
CommandFileLoad loadCommandFileImage(const char* path, CommandFileImage& image);
