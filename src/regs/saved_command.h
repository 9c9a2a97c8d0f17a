// The register window's saved commands: named register sets kept in the ATA command file, in
// file order. The collection also keeps the file's other text (comments, section headers) with
// the command it stands before, so a rewrite after a save or delete loses none of it.
#pragma once

#include <string>
#include <vector>

#include "regs/command_file.h"
#include "tv/nscollection.h"
#include "tv/object.h"

class TSavedCommand : public TObject {
  public:
    explicit TSavedCommand(CommandFileEntry fileEntry) : entry(std::move(fileEntry)) {}

    const SavedCommandValues& values() const { return entry.values; }

    CommandFileEntry entry;
};

// Owns its TSavedCommands (limit 30, growth 1).
class TSavedCommandCollection : public TNSCollection {
  public:
    TSavedCommandCollection() : TNSCollection(30, 1) {}
    ~TSavedCommandCollection() override;

    TSavedCommand* command(ccIndex index) const { return static_cast<TSavedCommand*>(at(index)); }

    // Appends the commands of a file image; its trailing text becomes the collection's.
    void appendImage(CommandFileImage image);
    // A new command goes to the end of the file, after any text that ended it.
    void appendNew(const SavedCommandValues& values);
    // The removed command's whole line goes with it, however many pieces it was read in (a piece
    // of it that is a command of its own stays). The text that stood before it stays where it
    // was: before the next command, or at the end of the file.
    void removeCommand(ccIndex index);
    // Empties the collection and forgets the file's text.
    void clear();

    // The command file's content for the collection as it is now.
    std::string fileContent() const;

    std::vector<CommandFileText> trailingText;

  protected:
    void freeItem(void* item) override;
};

// Appends the commands of the file at `path`; anything but kLoaded leaves the collection
// unchanged.
CommandFileLoad loadSavedCommands(TSavedCommandCollection& commands, const char* path);
// Replaces the file at `path` with the collection's content; false, with the file as it was,
// when it cannot be written.
bool storeSavedCommands(const TSavedCommandCollection& commands, const char* path);
