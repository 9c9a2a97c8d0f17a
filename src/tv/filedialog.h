// TFileDialog: Turbo Vision's dialog for choosing a file. It lists a host directory through a
// wildcard (files first, then directories and ".."), with a name line that has a history list,
// an information pane, and the buttons that the options ask for. What the name line holds when a
// button is pressed decides: a wildcard (with or without a path) lists that directory through
// it, a directory ("..", a name from the list, a path) changes to it, and a file name ends the
// dialog with the button's command. The result, from getFileName, is a full host path in the
// bytes the C library opens; paths have no limit of 79 characters. Names are shown in CP866 as
// far as they convert.
#pragma once

#include <string>

#include "tv/dialog.h"
#include "tv/filelisting.h"

class TFileInputLine;
class TFileList;

// Options of the constructor.
inline constexpr ushort fdOKButton = 0x0001, fdOpenButton = 0x0002, fdReplaceButton = 0x0004,
                        fdClearButton = 0x0008, fdHelpButton = 0x0010, fdNoLoadDir = 0x0100;

// The commands its buttons end it with.
inline constexpr ushort cmFileOpen = 1001, cmFileReplace = 1002, cmFileClear = 1003,
                        cmFileInit = 1004;

// The size of the name line's buffer: a host path and its NUL.
inline constexpr int MAXPATH = 4096;

class TFileDialog : public TDialog, public TFileListing {
  public:
    // aWildCard may hold a path ("/data/*.ini"); a relative one is taken from the working
    // directory. aTitle and inputName (the name line's label) are CP866; histId names the name
    // line's history list.
    TFileDialog(const char* aWildCard, const char* aTitle, const char* inputName, ushort aOptions,
                uchar histId);

    // The data record is the name line's buffer (MAXPATH bytes): setData takes a name or a
    // wildcard, getData gives the full path.
    void getData(void* rec) override;
    void setData(void* rec) override;
    // The full path the name line stands for; the wildcard's extension is added to a name
    // without one that is not an existing file.
    std::string getFileName();
    // The same into a buffer of size bytes (cut to fit, always NUL-terminated).
    void getFileName(char* s, size_t size);
    void handleEvent(TEvent& event) override;
    Boolean valid(ushort command) override;
    void shutDown() override;
    // Lists the current directory through the wildcard.
    void readDirectory();
    const std::string& listedDirectory() const override { return directory; }
    const char* listedWildCard() const override { return wildCard; }

    TFileInputLine* fileName = nullptr;
    TFileList* fileList = nullptr;
    char wildCard[MAXPATH];  // CP866
    std::string directory;   // host path, ending in '/'

    static const char* const name;
    static TStreamable* build();
    const char* streamableName() const override { return name; }

  protected:
    explicit TFileDialog(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;

  private:
    Boolean checkDirectory(const std::string& dir);
    // The host form of the name line's text.
    std::string typedHostText();

    // The entry the file list focused last, as shown and as the host names it, so that a name
    // that does not convert to CP866 can still be chosen from the list.
    std::string focusedShown;
    std::string focusedHost;
};
