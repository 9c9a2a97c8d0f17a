// Replacing a file that holds the user's work (settings, saved commands, a saved buffer, a dump)
// so that a failed write can never leave it half written: the bytes go to a temporary file in
// the target's folder first, and only a complete copy, flushed to the disk, takes the target's
// name.
//
// What the target is decides what happens:
// - a symbolic link is followed (to any depth) and the file it leads to is replaced, in that
//   file's folder; the link stays a link;
// - a folder, FIFO, device or socket is refused and left alone;
// - a file that may not be written (no write permission for this user, or none for anybody)
//   is refused and left untouched;
// - the replacement keeps the mode and the owner of the file it replaces; when the owner cannot
//   be kept, or the folder takes no new files, the save fails and the file stays as it was
//   (rewriting it where it is could leave it torn).
// The temporary cannot be planted or shared by anyone else: it is an unnamed file
// (O_TMPFILE) that gets a name only once complete; on file systems without unnamed files it is
// a fresh unique name created exclusively, never through a link. A save killed while its
// temporary has a name leaves it behind; the next save in that folder removes it.
#pragma once

#include <string_view>

enum class FileWriteStatus {
    kWritten,
    kRefused,  // not a regular file, or a file that may not be written: untouched
    kFailed,   // the folder is missing, the disk is full, an I/O error: the old file is kept
};

// Writes `bytes` as the whole new content of `path`.
FileWriteStatus writeFileAtomically(const char* path, std::string_view bytes);

// The same, true only for kWritten.
bool replaceFileAtomically(const char* path, std::string_view bytes);
