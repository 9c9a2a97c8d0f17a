/*
 * Reads values out of captured text screens and drives the program's windows by keystrokes, for
 * the tests that run it in a QEMU guest. fieldValue() and wordAfter() pick text from a capture,
 * while sectorEditorRow() and identifyWords() render bytes for comparison with the screen or with
 * each other. The window helpers send keys and then poll the pane until the expected text shows,
 * since the screen lags behind the keys. GuestMorv brackets them: its constructor starts the
 * program and waits for the first screen, and quit() or the destructor ends it.
 */
#include "qemu/guest_screen.h"

#include <cstdio>
#include <sstream>
#include <thread>

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // An all-blank field ends here; substr() with npos as its start would throw.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string fieldValue(const std::string& screen, const std::string& label) {
    std::istringstream lines(screen);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find(label);
        if (at == std::string::npos) continue;
        std::string rest = line.substr(at + label.size());
        // The frame character takes several bytes in UTF-8, so it is searched for as a string.
        // Without one, the value runs to the end of the line.
        const size_t frame = rest.find("║");
        if (frame != std::string::npos) rest.resize(frame);
        return trimmed(rest);
    }
    return "";
}

// Splits at whitespace only and knows nothing of the frame: if the field is empty, the word
// returned is whatever follows, such as the frame character itself.
std::string wordAfter(const std::string& screen, const std::string& label) {
    std::istringstream lines(screen);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find(label);
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + label.size()));
        std::string word;
        words >> word;
        return word;
    }
    return "";
}

std::string sectorEditorRow(const std::string& bytes, size_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "%05zx:", offset);
    std::string row = text;
    for (size_t i = 0; i < 16; ++i) {
        // The cast keeps bytes from 0x80 up from being sign-extended to eight hex digits. at()
        // throws if fewer than 16 bytes remain from offset.
        std::snprintf(text, sizeof text, "%02x", static_cast<unsigned char>(bytes.at(offset + i)));
        row += (i > 0 && i % 4 == 0) ? "│" : " ";
        row += text;
    }
    return row;
}

std::string identifyWords(const std::string& bytes) {
    std::string out;
    char text[16];
    // A trailing odd byte is left out. The low byte comes first, so the bytes 5a 04 print as 045a.
    for (size_t word = 0; word * 2 + 1 < bytes.size(); ++word) {
        const unsigned value = static_cast<unsigned char>(bytes[word * 2]) |
                               static_cast<unsigned char>(bytes[word * 2 + 1]) << 8;
        std::snprintf(text, sizeof text, "%04x", value);
        out += text;
        out += (word % 8 == 7) ? '\n' : ' ';
    }
    return out;
}

// A failed ASSERT_ leaves just this function; the calling test goes on unless it checks for the
// failure.
void openRegisterWindow(TmuxSession& pane) {
    pane.sendKey("F9");
    ASSERT_TRUE(pane.waitForText("Регистры винта")) << pane.capture();
}

// Expects the focus on "Послать" and leaves it there, so calls can follow one another.
void sendCommand(TmuxSession& pane, const std::string& command, const std::string& deviceHead) {
    // The hex fields overwrite digit by digit from where their cursor was left: Home first.
    pane.sendKeys({"BTab", "Home"});
    pane.sendText(command);
    pane.sendKeys({"BTab", "Home"});
    pane.sendText(deviceHead);
    pane.sendKeys({"Tab", "Tab", "Space"});
}

void readRegistersAgain(TmuxSession& pane) {
    pane.sendKey("l");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

void expectAbortShown(TmuxSession& pane, const std::string& command) {
    // CHECK POWER MODE first: QEMU completes it without data and it clears the error register,
    // so an earlier abort on the screen cannot pass for this command's.
    sendCommand(pane, "e5", "e0");
    ASSERT_TRUE(pane.waitFor([&](const std::string& shown) {
        // 50 is ready and seek complete without BSY, DRQ or ERR.
        if (wordAfter(shown, "1x1:") == "00" && wordAfter(shown, "1x7:") == "50") return true;
        readRegistersAgain(pane);
        return false;
    })) << pane.capture();
    sendCommand(pane, command, "e0");
    // "Прочитать" until the drive is no longer busy and shows the command's end.
    ASSERT_TRUE(pane.waitFor([&](const std::string& screen) {
        const std::string status = wordAfter(screen, "1x7:");
        // The length check keeps std::stoul away from an empty field, on which it would throw. A
        // status of d0 still has BSY (80h) set and is polled again; 51 with error 04 ends the
        // wait.
        if (status.size() == 2 && (std::stoul(status, nullptr, 16) & 0x80) == 0 &&
            wordAfter(screen, "1x1:") == "04") {
            return true;
        }
        readRegistersAgain(pane);
        return false;
    })) << pane.capture();
    const std::string screen = pane.capture();
    const unsigned status =
        static_cast<unsigned>(std::stoul(wordAfter(screen, "1x7:"), nullptr, 16));
    EXPECT_EQ(status & 0x01, 0x01u) << "ERR\n" << screen;
    EXPECT_EQ(status & 0x08, 0x00u) << "DRQ: a data phase offered\n" << screen;
    EXPECT_EQ(wordAfter(screen, "1x1:"), "04") << "ABRT\n" << screen;
}

void expectSectorEditorRoundTrip(TmuxSession& pane, uint64_t lba, const ImageReader& image,
                                 const std::string& typedHex) {
    constexpr uint64_t kSector = 512;
    const std::string before = image(lba * kSector, kSector);
    // The sector must still hold its original pattern, so an lba that an earlier round trip has
    // changed fails here.
    ASSERT_EQ(before, guestSectorPattern(lba));
    pane.sendKey("M-w");
    ASSERT_TRUE(pane.waitForText("LBA сектора:")) << pane.capture();
    pane.sendText(std::to_string(lba));
    pane.sendKey("Enter");
    char title[64];
    std::snprintf(title, sizeof title, "* Сектор %05llu  (%05llxh) *",
                  static_cast<unsigned long long>(lba), static_cast<unsigned long long>(lba));
    ASSERT_TRUE(pane.waitForText(title)) << pane.capture();
    // Row 0x110 is the last of the 18 compared below; waiting for it keeps the capture from
    // catching a half-drawn window.
    ASSERT_TRUE(pane.waitForText(sectorEditorRow(before, 0x110))) << pane.capture();
    const std::string screen = pane.capture();
    for (size_t offset = 0; offset <= 0x110; offset += 16) {
        EXPECT_NE(screen.find(sectorEditorRow(before, offset)), std::string::npos)
            << sectorEditorRow(before, offset) << "\n"
            << screen;
    }

    pane.sendText(typedHex);
    std::string changed = before;
    // Two digits make one byte: "5aa5c3" replaces bytes 0 to 2 with 5a, a5 and c3. A leftover
    // single digit is ignored.
    for (size_t i = 0; i + 1 < typedHex.size(); i += 2) {
        changed[i / 2] = static_cast<char>(std::stoul(typedHex.substr(i, 2), nullptr, 16));
    }
    // Row 0 must show the typed bytes before F2 is pressed, or the save could overtake the typing.
    ASSERT_TRUE(pane.waitForText(sectorEditorRow(changed, 0))) << pane.capture();
    pane.sendKey("F2");
    ASSERT_TRUE(pane.waitForText("Записать изменения на диск?")) << pane.capture();
    pane.sendKey("Enter");  // "Да"
    // Polls the image and not the screen, because the write reaches the host some time after the
    // key.
    EXPECT_TRUE(pane.waitFor([&](const std::string&) {
        return image(lba * kSector, kSector) == changed;
    })) << "the image holds:\n"
        << identifyWords(image(lba * kSector, kSector));
    // Both neighbours are read, so lba must be at least 1 and not the last sector.
    EXPECT_EQ(image((lba - 1) * kSector, kSector), guestSectorPattern(lba - 1));
    EXPECT_EQ(image((lba + 1) * kSector, kSector), guestSectorPattern(lba + 1));
    pane.sendKey("Escape");
}

// Does not fail by itself when the first screen stays away; callers have to check up().
GuestMorv::GuestMorv(QemuGuest& guest, const std::string& arguments,
                     const std::string& channelShown)
    : guest_(guest), tag_(guest.begin("morv " + arguments)) {
    // The first screen: the menu bar and the register status line.
    up_ = pane().waitFor(
        [&](const std::string& screen) {
            return screen.find("Kонфигурация") != std::string::npos &&
                   screen.find(channelShown + "   BSY RDY") != std::string::npos;
        },
        QemuGuest::kCommandDeadline);
}

// Covers tests that return early from a failed ASSERT_, so the program does not stay running in
// the shared guest. The exit status is lost here.
GuestMorv::~GuestMorv() {
    if (!ended_) quit();
}

int GuestMorv::quit() {
    // Set before anything else so that the destructor does not quit a second time, even if the
    // program never ends.
    ended_ = true;
    // Whatever dialogs are open, Escape closes them; Alt-X then quits from the desktop. The
    // pauses keep each Escape a key of its own (an Escape followed at once by a key is Alt).
    for (int i = 0; i < 3; ++i) {
        pane().sendKey("Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    pane().sendKey("M-x");
    const std::optional<int> status = guest_.finish(tag_);
    return status ? *status : -1;
}
