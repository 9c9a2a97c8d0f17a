/*
 * Boots a simulated PC in a temporary folder, runs the application over it on a headless screen,
 * and lets a test drive both with keys, commands and port writes. Input goes into the backend or
 * the application's queue, and pump() then handles events until both are empty. When a dialog runs
 * its own loop inside one of those events, the backend's starved handler records the screen and
 * plays the next queued reply, so replies must be queued before the input that opens the dialog.
 * The port recorder is attached last and dropped before the machine whose bus it uses.
 */
#include "regs_fixture.h"

#include "support/program/program_state.h"

#include <chrono>
#include <fstream>
#include <iterator>

#include "app/service_app.h"
#include "ata/channel.h"
#include "ata/status_refresh.h"
#include "platform/pc.h"
#include "regs/batch_window.h"
#include "regs/register_send_values.h"
#include "regs/register_window.h"
#include "regs/register_window_state.h"
#include "services/config.h"
#include "services/exchange_buffer.h"
#include "sim/profile.h"
#include "support/sim/virtual_pc_boot.h"
#include "text/cp866.h"
#include "tv/screen.h"
#include "xms/xms_block.h"

// diskExtra lands inside the master's section because it stands before the [atapi ...] header.
// Several settings need newlines between them; the last one gets its newline here.
std::string regsProfile(const std::string& diskExtra) {
    return "[machine]\ncom1 none\ncom2 none\n"
           "[channel primary]\nbase 1F0\ncontrol 3F6\n"
           "[drive primary master]\nsectors 1000000\nlba48 yes\nlatency none\n" +
           diskExtra + "\n[atapi primary slave]\nmodel \"VIRTUAL DVD\"\n";
}

void RegsFixture::SetUp() {
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    boot(profileText());
    startApp();
}

std::string RegsFixture::profileText() const {
    return regsProfile();
}

void RegsFixture::boot(const std::string& profileText) {
    // A recorder from an earlier boot is tied to the old machine's bus, so it goes first. The
    // global machine is cleared next, before the assignment to pc_ destroys the old PC.
    ports_.reset();
    platform::setMachine(nullptr);
    pc_ = bootVirtualPc(profileText);
    ASSERT_TRUE(pc_);
}

void RegsFixture::startApp() {
    resetProgramState(kBase, kControl, 2);
    commandFilePath = file("default.ini").string();
    auto backend = std::make_unique<tv::HeadlessBackend>();
    // The raw pointer is taken before ownership moves to TScreen; it is used until TearDown()
    // shuts the screen down.
    backend_ = backend.get();
    backend_->setStarvedHandler([this] { onStarved(); });
    TScreen::setBackend(std::move(backend));
    app_ = new TServiceApp;
    app_->redraw();
    // Created after the first redraw, so port accesses made during start-up are not in its record.
    ports_ = std::make_unique<PortRecorder>(pc_->bus(), kBase, kControl);
}

void RegsFixture::TearDown() {
    // The handler captures this fixture and would touch its reply queue, so it is removed before
    // anything is destroyed. The null checks cover a set-up that stopped early.
    if (backend_) backend_->setStarvedHandler(nullptr);
    if (app_) TObject::destroy(app_);
    app_ = nullptr;
    destroyExchangeBuffer();
    xmsReleaseAll();
    if (backend_) TScreen::shutdown();
    ports_.reset();
    platform::setMachine(nullptr);
    pc_.reset();
    std::filesystem::current_path(previousDir_);
}

TRegisterWindow& RegsFixture::openWindow() {
    command(250);  // cmRegisterWindow
    EXPECT_NE(registerWindow, nullptr);
    return *registerWindow;
}

void RegsFixture::onStarved() {
    if (TView::TheTopView == nullptr || TView::TheTopView == app_) {
        // Nothing for a dialog to answer: the loop has come to rest, and pump() need not sit
        // out the event wait to find that out.
        backend_->wake();
        return;
    }
    // The screen is kept before the reply runs, so it shows the dialog as it stood while waiting.
    modalScreens_.push_back(screenDump());
    if (replies_.empty()) {
        backend_->injectKey(kbEsc);
        return;
    }
    // Taken off the queue before it runs, so an answer may itself queue further replies.
    auto answer = std::move(replies_.front());
    replies_.pop_front();
    answer();
}

void RegsFixture::replyKeys(std::initializer_list<ushort> keys) {
    // The list's backing array does not outlive the call, while the reply runs later, so the keys
    // are copied.
    std::vector<ushort> copy(keys);
    reply([this, copy] {
        for (ushort k : copy) backend_->injectKey(k);
    });
}

void RegsFixture::replyText(const std::string& utf8, bool thenEnter) {
    reply([this, utf8, thenEnter] {
        backend_->injectText(utf8);
        if (thenEnter) backend_->injectKey(kbEnter);
    });
}

// Searches each kept screen as one string with a newline after every row, so text that wraps onto
// a second row is not found.
bool RegsFixture::modalShowed(const std::string& utf8) const {
    for (const std::string& s : modalScreens_) {
        if (s.find(utf8) != std::string::npos) return true;
    }
    return false;
}

void RegsFixture::pump() {
    // Input may sit in the framework's own queue as well as in the backend's: the loop runs
    // until a turn finds nothing at all.
    for (int guard = 0; guard < 10000; ++guard) {
        TEvent event{};
        app_->getEvent(event);
        if (event.what != evNothing) {
            app_->handleEvent(event);
        } else if (backend_->pendingInput() == 0 && !TProgram::eventPending()) {
            return;
        }
    }
    ADD_FAILURE() << "the event loop did not come to rest";
}

void RegsFixture::press(ushort keyCode) {
    backend_->injectKey(keyCode);
    pump();
}

void RegsFixture::type(const std::string& utf8) {
    backend_->injectText(utf8);
    pump();
}

void RegsFixture::command(ushort cmd) {
    TEvent event{};
    event.what = evCommand;
    event.message.command = cmd;
    app_->putEvent(event);
    pump();
}

std::string RegsFixture::screenText(int x, int y, int count) const {
    std::lock_guard<std::mutex> lock(TScreen::bufferMutex());
    std::string cp;
    // Clipped at the right edge: x = 78 and count = 4 on an 80-column screen read columns 78 and
    // 79. The row is not checked, so y must be on the screen. The mask keeps the character byte of
    // a cell and drops its attribute.
    for (int i = 0; i < count && x + i < TScreen::screenWidth; ++i) {
        cp += static_cast<char>(TScreen::screenBuffer[y * TScreen::screenWidth + x + i] & 0xFF);
    }
    return cp866ToUtf8(cp);
}

// Takes no lock of its own: screenText() locks the buffer for each row, and a std::mutex cannot be
// locked twice by one thread.
std::string RegsFixture::screenDump() const {
    std::string all;
    for (int y = 0; y < TScreen::screenHeight; ++y) {
        all += screenText(0, y, TScreen::screenWidth) + "\n";
    }
    return all;
}

sim::Drive& RegsFixture::drive(int unit) {
    return *pc_->drive(kBase, unit);
}

// Binary mode keeps CR LF as stored. A file that cannot be opened also gives an empty string.
std::string RegsFixture::contentOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RegsFixture::writeFile(const std::filesystem::path& p, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the caller goes on.
    std::ofstream(p, std::ios::binary) << bytes;
}

void RegsFixture::issue(uint8_t features, uint8_t count, uint8_t lbaLow, uint8_t lbaMid,
                        uint8_t lbaHigh, uint8_t device, uint8_t command) {
    const uint8_t bytes[7] = {features, count, lbaLow, lbaMid, lbaHigh, device, command};
    // Fills ports 1F1 to 1F7 in ascending order; the command register comes last because writing
    // it starts the command.
    for (int i = 0; i < 7; ++i) outportb(static_cast<uint16_t>(kBase + 1 + i), bytes[i]);
    waitNotBusy();
}

uint8_t RegsFixture::status() {
    return inportb(kBase + 7);
}

void RegsFixture::waitNotBusy() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Bit 7 is BSY. The 30 seconds are host time, and DRQ may still be set when the loop ends.
    while (status() & 0x80) {
        if (std::chrono::steady_clock::now() > until) {
            ADD_FAILURE() << "drive still busy";
            return;
        }
    }
}
