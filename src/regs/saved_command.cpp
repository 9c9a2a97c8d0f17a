/*
 * Keeps the commands and the text between them so that the file can be rebuilt in order. Each
 * entry carries the text before it, and trailingText holds what follows the last one. Appending
 * and removing move text between these two places, and fileContent() hands both to the renderer.
 */
#include "regs/saved_command.h"

#include "services/atomic_file_write.h"

TSavedCommandCollection::~TSavedCommandCollection() {
    // Must run here: in the base destructor a virtual call no longer reaches this class's
    // freeItem().
    freeAll();
}

void TSavedCommandCollection::freeItem(void* item) {
    delete static_cast<TSavedCommand*>(item);
}

void TSavedCommandCollection::appendImage(CommandFileImage image) {
    for (CommandFileEntry& entry : image.entries) {
        // True at most for the image's first entry, since the text is cleared once it is handed
        // over.
        if (!trailingText.empty()) {
            // What ended the text read before now stands before this file's first command.
            entry.textBefore.insert(entry.textBefore.begin(), trailingText.begin(),
                                    trailingText.end());
            trailingText.clear();
        }
        insert(new TSavedCommand(std::move(entry)));
    }
    // Adds rather than replaces: an image without commands leaves the earlier trailing text in
    // place, followed by its own.
    trailingText.insert(trailingText.end(), image.tail.begin(), image.tail.end());
}

void TSavedCommandCollection::appendNew(const SavedCommandValues& values) {
    CommandFileEntry entry = newCommandEntry(values);
    entry.textBefore = std::move(trailingText);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    trailingText.clear();
    insert(new TSavedCommand(std::move(entry)));
}

void TSavedCommandCollection::removeCommand(ccIndex index) {
    TSavedCommand* removed = command(index);
    if (removed == nullptr) return;
    std::vector<CommandFileText>& kept = removed->entry.textBefore;
    // With three commands, removing index 1 passes its text to index 2; removing index 2 passes it
    // to trailingText.
    std::vector<CommandFileText>& destination =
        index + 1 < getCount() ? command(index + 1)->entry.textBefore : trailingText;
    // Goes in front because it stood earlier in the file, and before atFree(), which destroys the
    // entry that `kept` refers to.
    destination.insert(destination.begin(), kept.begin(), kept.end());
    atFree(index);
}

void TSavedCommandCollection::clear() {
    freeAll();
    trailingText.clear();
}

std::string TSavedCommandCollection::fileContent() const {
    std::vector<const CommandFileEntry*> entries;
    // Borrowed pointers, used only while the collection stays unchanged.
    for (ccIndex i = 0; i < getCount(); ++i) entries.push_back(&command(i)->entry);
    return renderCommandFile(entries, trailingText);
}

CommandFileLoad loadSavedCommands(TSavedCommandCollection& commands, const char* path) {
    CommandFileImage image;
    const CommandFileLoad loaded = loadCommandFileImage(path, image);
    if (loaded == CommandFileLoad::kLoaded) commands.appendImage(std::move(image));
    return loaded;
}

bool storeSavedCommands(const TSavedCommandCollection& commands, const char* path) {
    return replaceFileAtomically(path, commands.fileContent());
}
