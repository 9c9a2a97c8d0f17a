/*
 * Runs the file dialog around two pieces of state, directory and wildCard, which the controls draw
 * on. Focusing a list entry broadcasts cmFileFocused, which updates the name line, the information
 * pane and the remembered host name. When a button asks to end the dialog, valid resolves the name
 * line through getFileName and either lists another directory and refuses to close, or accepts the
 * name. Controls are inserted before the first listing, since that listing broadcasts to them.
 */
#include "tv/filedialog.h"

#include <cstdio>
#include <cstring>

#include "text/cp866.h"
#include "tv/button.h"
#include "tv/fileinfopane.h"
#include "tv/fileinputline.h"
#include "tv/filelist.h"
#include "tv/history.h"
#include "tv/hostpath.h"
#include "tv/label.h"
#include "tv/msgbox.h"
#include "tv/scrollbar.h"
#include "tv/wildcard.h"

namespace {

const char kFilesText[] = "~F~iles";
const char kOpenText[] = "~O~pen";
const char kOkText[] = "O~K~";
const char kReplaceText[] = "~R~eplace";
const char kClearText[] = "~C~lear";
const char kCancelText[] = "Cancel";
const char kHelpText[] = "~H~elp";
const char kInvalidDriveText[] = "Invalid drive or directory";
const char kInvalidFileText[] = "Invalid file name";

std::string trimSpaces(const char* text) {
    std::string s(text);
    size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The extension of a file name from its last dot on, or "" when it has none.
std::string extensionOf(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Makes a wildcard extension fit for a real name: ".in?" gives ".in", while ".*" gives a bare "."
// that getFileName does not append.
std::string withoutWildChars(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '*' && c != '?') out += c;
    return out;
}

}  // namespace

TFileDialog::TFileDialog(const char* aWildCard, const char* aTitle, const char* inputName,
                         ushort aOptions, uchar histId)
    : TWindowInit(&TFileDialog::initFrame), TDialog(TRect(15, 1, 64, 20), aTitle) {
    options |= ofCentered;

    // A path in front of the wildcard names the directory to list first.
    std::string given = aWildCard != nullptr ? aWildCard : "";
    size_t slash = given.rfind('/');
    directory = currentDirectory();
    if (slash != std::string::npos) {
        directory = expandPath(cp866ToUtf8(given.substr(0, slash + 1)), directory);
        given.erase(0, slash + 1);
    }
    // push_back rather than = "*": g++ 12 at -O3 sees a false overlap in the short assign
    // (-Wrestrict, GCC bug 105329).
    if (given.empty()) given.push_back('*');
    std::snprintf(wildCard, sizeof wildCard, "%s", given.c_str());

    fileName = new TFileInputLine(TRect(3, 3, 31, 4), MAXPATH);
    std::snprintf(fileName->data, fileName->maxLen + 1, "%s", wildCard);
    insert(fileName);
    if (inputName == nullptr) inputName = "";
    insert(new TLabel(TRect(2, 2, 3 + cstrlen(inputName), 3), inputName, fileName));
    insert(new THistory(TRect(31, 3, 34, 4), fileName, histId));
    TScrollBar* bar = new TScrollBar(TRect(3, 14, 34, 15));
    insert(bar);
    fileList = new TFileList(TRect(3, 6, 34, 14), bar);
    insert(fileList);
    insert(new TLabel(TRect(2, 5, 8, 6), kFilesText, fileList));

    // The buttons go down the right side, the first one asked for being the default.
    ushort buttonFlags = bfDefault;
    TRect r(35, 3, 46, 5);
    auto addButton = [&](const char* text, ushort command, ushort flags) {
        insert(new TButton(r, text, command, flags));
        r.a.y += 3;
        r.b.y += 3;
    };
    struct OptionalButton {
        ushort option;
        const char* text;
        ushort command;
    };
    // The order of this table, not of the option bits, picks the default: with fdOKButton and
    // fdOpenButton both set, Open is the default and OK a normal button below it.
    const OptionalButton choices[] = {{fdOpenButton, kOpenText, cmFileOpen},
                                      {fdOKButton, kOkText, cmFileOpen},
                                      {fdReplaceButton, kReplaceText, cmFileReplace},
                                      {fdClearButton, kClearText, cmFileClear}};
    for (const OptionalButton& b : choices) {
        if ((aOptions & b.option) == 0) continue;
        addButton(b.text, b.command, buttonFlags);
        buttonFlags = bfNormal;
    }
    addButton(kCancelText, cmCancel, bfNormal);
    if ((aOptions & fdHelpButton) != 0) addButton(kHelpText, cmHelp, bfNormal);

    insert(new TFileInfoPane(TRect(1, 16, 48, 18)));

    selectNext(False);
    // With fdNoLoadDir the list stays unread until readDirectory is called or setData brings a
    // wildcard.
    if ((aOptions & fdNoLoadDir) == 0) readDirectory();
}

// The base class takes the controls down, so the pointers are cleared first; readDirectory,
// getFileName and valid test them for null.
void TFileDialog::shutDown() {
    fileName = nullptr;
    fileList = nullptr;
    TDialog::shutDown();
}

void TFileDialog::readDirectory() {
    if (fileList != nullptr) fileList->readDirectory(directory, wildCard);
}

std::string TFileDialog::typedHostText() {
    std::string text = trimSpaces(fileName->data);
    if (!focusedShown.empty()) {
        if (text == focusedShown) return focusedHost;
        std::string asDirectory = focusedShown + '/';
        if (text.compare(0, asDirectory.size(), asDirectory) == 0)
            return focusedHost + '/' + cp866ToUtf8(text.substr(asDirectory.size()));
    }
    return cp866ToUtf8(text);
}

std::string TFileDialog::getFileName() {
    if (fileName == nullptr) return std::string();
    std::string path = expandPath(typedHostText(), directory);
    if (isDirectory(path)) return path;
    std::string name = nameOf(path);
    std::string wildName = cp866ToUtf8(wildCard);
    std::string wildExt = extensionOf(wildName);
    if (name.empty()) return path + wildName;
    // With the wildcard "*.ini", a typed "setup" becomes "setup.ini" unless a file "setup" exists,
    // and "a*" becomes "a*.ini". A name that has its own extension is left as it is.
    if (extensionOf(name).empty() && !isRegularFile(path)) {
        if (isWild(name)) return path + wildExt;
        std::string defaultExt = withoutWildChars(wildExt);
        if (defaultExt.size() > 1) return path + defaultExt;
    }
    return path;
}

void TFileDialog::getFileName(char* s, size_t size) {
    if (size == 0) return;
    std::snprintf(s, size, "%s", getFileName().c_str());
}

void TFileDialog::getData(void* rec) {
    getFileName(static_cast<char*>(rec), dataSize());
}

void TFileDialog::setData(void* rec) {
    TDialog::setData(rec);
    const char* text = static_cast<const char*>(rec);
    // valid is called for its listing, not its answer: with cmFileInit it reads the directory
    // through the wildcard without moving the focus to the list.
    if (*text != '\0' && isWild(text)) {
        valid(cmFileInit);
        fileName->select();
    }
}

void TFileDialog::handleEvent(TEvent& event) {
    if (event.what == evBroadcast && event.message.command == cmFileFocused &&
        event.message.infoPtr != nullptr) {
        // Both forms are noted before the event goes on to the controls, so they match the name
        // line once it changes. The blank record sent for an empty listing clears them, which
        // turns off the mapping in typedHostText.
        const TSearchRec* rec = static_cast<const TSearchRec*>(event.message.infoPtr);
        focusedHost = rec->name;
        focusedShown = toCp866(rec->name);
    }
    TDialog::handleEvent(event);
    if (event.what == evCommand) {
        switch (event.message.command) {
            case cmFileOpen:
            case cmFileReplace:
            case cmFileClear:
                endModal(event.message.command);
                clearEvent(event);
                break;
            default:
                break;
        }
    } else if (event.what == evBroadcast && event.message.command == cmFileDoubleClicked) {
        // The double click is queued again as cmOK, so it ends a modal dialog the way an OK
        // command does.
        event.what = evCommand;
        event.message.command = cmOK;
        putEvent(event);
        clearEvent(event);
    }
}

Boolean TFileDialog::checkDirectory(const std::string& dir) {
    if (isDirectory(dir)) return True;
    messageBox(kInvalidDriveText, mfError | mfOKButton);
    fileName->select();
    return False;
}

// Returning False keeps the dialog open, which is how a wildcard or a directory in the name line
// changes the listing instead of ending the dialog. Cancel and Clear pass whatever the name line
// holds.
Boolean TFileDialog::valid(ushort command) {
    if (command == cmValid) return True;
    if (!TDialog::valid(command)) return False;
    if (command == cmCancel || command == cmFileClear) return True;
    if (fileName == nullptr || fileList == nullptr) return True;

    std::string path = getFileName();
    std::string name = nameOf(path);
    if (isWild(name)) {
        std::string dir = directoryOf(path);
        if (!checkDirectory(dir)) return False;
        directory = dir;
        std::snprintf(wildCard, sizeof wildCard, "%s", toCp866(name).c_str());
        // Selecting the list first takes the selection off the name line, which ignores
        // cmFileFocused while selected; the broadcast from readDirectory can then put the first
        // entry there. directory and wildCard must be set by then, because the handlers read them.
        if (command != cmFileInit) fileList->select();
        fileList->readDirectory(directory, wildCard);
        return False;
    }
    if (isDirectory(path)) {
        // directory has to end in '/', since names are appended to it directly.
        directory = path.back() == '/' ? path : path + '/';
        if (command != cmFileInit) fileList->select();
        fileList->readDirectory(directory, wildCard);
        return False;
    }
    // The file itself need not exist, only its directory, so a new name can be chosen.
    if (!name.empty() && isDirectory(directoryOf(path))) {
        // The chosen name goes into the name line's history, however the dialog was ended.
        message(this, evBroadcast, cmRecordHistory, nullptr);
        return True;
    }
    messageBox(kInvalidFileText, mfError | mfOKButton);
    return False;
}

const char* const TFileDialog::name = "TFileDialog";

TFileDialog::TFileDialog(StreamableInit)
    : TWindowInit(&TFileDialog::initFrame), TDialog(streamableInit) {
    wildCard[0] = '\0';
}

TStreamable* TFileDialog::build() {
    return new TFileDialog(streamableInit);
}

// read takes these fields back in the same order, after the base part; the two must change
// together.
void TFileDialog::write(opstream& os) {
    TDialog::write(os);
    os.writeString(wildCard);
    os.writeString(directory.c_str());
    os << static_cast<const TStreamable*>(fileName) << static_cast<const TStreamable*>(fileList);
}

void* TFileDialog::read(ipstream& is) {
    TDialog::read(is);
    is.readString(wildCard, sizeof wildCard);
    char* dir = is.readString();
    // Only an absolute path is accepted from the stream; otherwise the working directory is used.
    directory = dir != nullptr && *dir == '/' ? dir : currentDirectory();
    delete[] dir;
    if (directory.back() != '/') directory += '/';
    is >> fileName >> fileList;
    // The listing is read afresh, so it shows the directory as it is now.
    readDirectory();
    return this;
}

TStreamableClass RFileDialog(TFileDialog::name, TFileDialog::build, __DELTA(TFileDialog));
