// Every menu command of the program against hostile drives (the virtual PC's hostile mode), on
// the headless screen with the real application object: every dialog is answered with keys
// drawn from the seed (Enter, Esc, Tab, Down, Space), the BSY dialog with Esc or Enter (both
// abandon the command). The walk checks that
//   - every drive wait ends within the BSY time-out or in the BSY dialog (a tap on the ports
//     measures the waits in machine time), and no command runs away (a watchdog gives up with
//     Esc, as a user would, and fails the test if even that does not end the command);
//   - every file the program writes is whole: morv.cfg 707 bytes, defect.bin whole records,
//     no temporary left behind;
//   - a command whose drive wait was abandoned reports a failure and no success after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/command_dispatch.h"
#include "app/service_app.h"
#include "app/service_app_fixture.h"
#include "ata/bsy_wait_dialog.h"
#include "ata/bsy_wait_prompt.h"
#include "robustness/wait_watch.h"
#include "services/commands.h"
#include "services/report.h"
#include "services/report_box.h"
#include "support/manual_clock.h"
#include "support/program/virtual_pc_boot.h"
#include "support/temp_folder.h"
#include "tv/keys.h"

namespace {

constexpr uint16_t kBsyTimeoutSeconds = 2;
// The walk waits out many BSY limits on drives that never answer, most of them without a rest
// of the drive's: ten microseconds a reading of the clock (not one) keeps the readings of a
// limit few, far below any limit or bound the walk checks.
constexpr uint64_t kWalkReadingStepNs = 10'000;
// A command still running after this much host time gets Esc pressed every tenth of a second
// (pass 2 of a verify over a failing drive gives up one block per Esc, as a user's Esc does);
// one still running after kRunawayHostSeconds fails the test. The machine's time moves only with
// the program, so every command ends in a few host seconds by itself: the patience is far above
// that, for a sanitizer build on a loaded machine, and a command that runs away still meets it.
constexpr int kPatienceHostSeconds = 30;
constexpr int kEscEveryHostMs = 100;
constexpr int kRunawayHostSeconds = 150;

// Two hostile drives, each with an absent partner that answers at random.
std::string hostileProfile(uint64_t seed) {
    const std::string s = std::to_string(seed), s2 = std::to_string(seed * 7919 + 1);
    return "[machine]\ncom1 console\n"
           "[channel primary]\nbase 1F0\ncontrol 3F6\n"
           "[drive primary master]\nmodel \"HOSTILE 28\"\nsectors 60000\nnative-sectors 61000\n"
           "hpa yes\naam yes\nsecurity yes\nzones 40 30\nseek 0.5 4 8\n"
           "defect unc 5000\ndefect pending 20000 count 2\ndefect slow 30000 ms 40\n"
           "hostile " +
           s +
           " 30\n"
           "[channel secondary]\nbase 170\ncontrol 376\n"
           "[drive secondary master]\nmodel \"HOSTILE 48\"\nsectors 70000\nlba48 yes\n"
           "apm yes\nsecurity yes\nzones 60 50\nhostile " +
           s2 + " 30\n";
}

struct Place {
    const char* name;
    uint16_t base, control, deviceBit;
};
constexpr Place kPlaces[] = {{"primary master", 0x1F0, 0x3F6, 0},
                             {"primary slave (absent)", 0x1F0, 0x3F6, 0x10},
                             {"secondary master", 0x170, 0x376, 0}};

struct Reported {
    ReportKind kind;
    std::string text;
};

// The seams installed by the test and what they saw; one walk at a time.
struct Walk {
    std::vector<Reported> reports;
    unsigned bsyDialogs = 0;
    bool abandoned = false;  // in the current command
    size_t reportsAtAbandon = 0;
    bool inBsyDialog = false;
    WaitLog* waits = nullptr;
};
Walk* walk = nullptr;

void recordReport(ReportKind kind, const char* text) {
    walk->reports.push_back({kind, cp866ToUtf8(text)});
    showReportInMessageBox(kind, text);
}

BsyWaitChoice countBsyDialog(unsigned seconds, DriveWaitFor waitedFor) {
    walk->waits->end(WaitEnd::kDialog);
    ++walk->bsyDialogs;
    walk->inBsyDialog = true;
    const BsyWaitChoice choice = askBsyWait(seconds, waitedFor);
    walk->inBsyDialog = false;
    if (choice == BsyWaitChoice::kAbandon && !walk->abandoned) {
        walk->abandoned = true;
        walk->reportsAtAbandon = walk->reports.size();
    }
    return choice;
}

std::vector<ushort> menuCommands() {
    std::vector<ushort> commands;
    for (ushort c = 0; c < 1000; ++c)
        if (findCommandRoute(c)) commands.push_back(c);
    return commands;
}

class HostileWalkTest : public ScreenReader, public ::testing::TestWithParam<uint64_t> {
  protected:
    void SetUp() override {
        pc_ =
            bootVirtualPc(hostileProfile(GetParam()), ManualClock::onReadings(kWalkReadingStepNs));
        ASSERT_TRUE(pc_);
        waits_ = std::make_unique<WaitLog>(platform::machine().clock());
        for (const auto& c : pc_->channels())
            taps_.push_back(std::make_unique<ChannelTap>(platform::machine().bus(), c->base(),
                                                         c->control(), *waits_));
        resetProgramState(0x1F0, 0x3F6, kBsyTimeoutSeconds);
        auto backend = std::make_unique<tv::HeadlessBackend>();
        backend_ = backend.get();
        TScreen::setBackend(std::move(backend));
        app_ = new TServiceApp;
        app_->redraw();
        walk_.waits = waits_.get();
        walk = &walk_;
        setReportSink(recordReport);
        setBsyWaitPrompt(countBsyDialog);
        keys_.seed(GetParam());
        backend_->setStarvedHandler([this] { answer(); });
        watchdog_ = std::thread([this] { watch(); });
    }
    void TearDown() override {
        stop_ = true;
        if (watchdog_.joinable()) watchdog_.join();
        if (app_) TObject::destroy(app_);
        destroyExchangeBuffer();
        xmsReleaseAll();
        TScreen::shutdown();
        taps_.clear();
        walk = nullptr;
        platform::setMachine(nullptr);
    }

    // A dialog waits for keys: the BSY dialog gets Esc or Enter (both abandon), any other a key
    // drawn from the seed, and only Esc once the command has had many.
    void answer() {
        lastStarvedMs_ = nowMs();
        waits_->end(WaitEnd::kUser);
        // Each BSY dialog is answered at once and is a drive's misbehaviour, not the program
        // waiting for keys: a dead drive under a scan asks once per step, as many times as the
        // scan has steps. Only the other dialogs count towards the budget; the watchdog bounds
        // the whole command.
        if (!walk_.inBsyDialog) ++starved_;
        lastScreen_ = wholeScreen();
        if (walk_.abandoned && errorBoxUp()) errorBoxAfterAbandon_ = true;
        if (walk_.inBsyDialog)
            sawBsyDialogText_ =
                sawBsyDialogText_ || lastScreen_.find("Ожидание BSY") != std::string::npos;
        static constexpr ushort kKeys[] = {kbEnter, kbEnter, kbEnter, kbEsc,  kbEsc,
                                           kbEsc,   kbTab,   kbDown,  kbSpace};
        // Past the budget a user heads for the way out: mostly Esc, and where Esc alone does
        // not leave (an editor with changes the drive will not take asks first) the buttons
        // of the box, reached with Tab. Drawn at random, not in a fixed round: the error box
        // of a save the drive refuses takes a key of its own, and a fixed round shifted by it
        // can miss the one button that leaves every time.
        static constexpr ushort kWayOut[] = {kbEsc, kbEsc, kbTab, kbEnter};
        ushort key = kWayOut[keys_() % std::size(kWayOut)];
        if (walk_.inBsyDialog) {
            key = keys_() & 1 ? kbEnter : kbEsc;
        } else if (starved_ < 40) {
            key = kKeys[keys_() % std::size(kKeys)];
        }
        if (starved_ == 400)
            ADD_FAILURE() << label_ << ": the program keeps waiting for keys\n" << lastScreen_;
        backend_->injectKey(key);
        // A user who has given up on a long command and gives the drive up in the BSY dialog
        // presses Esc once more, for the scan behind it: a dead drive raises the dialog at
        // every block, so an Esc that only ever lands in a dialog would never end the scan.
        if (walk_.inBsyDialog && gaveUp_) backend_->injectKey(kbEsc);
    }

    // The modal view in front is an error box.
    static bool errorBoxUp() {
        TView* front = TProgram::deskTop->first();
        auto* window = dynamic_cast<TWindow*>(front);
        return window && window->title && cp866ToUtf8(window->title) == "Ошибка";
    }

    std::string wholeScreen() const {
        const std::vector<TScreenCell> cells = backend_->presented();
        const TPoint size = backend_->size();
        std::string all;
        for (int y = 0; y < size.y; ++y) {
            std::string row;
            for (int x = 0; x < size.x && static_cast<size_t>(y * size.x + x) < cells.size(); ++x)
                row += static_cast<char>(cells[y * size.x + x] & 0xFF);
            all += cp866ToUtf8(row);
            all += '\n';
        }
        return all;
    }

    void watch() {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int64_t started = commandStartMs_.load();
            if (started == 0) continue;
            const int64_t ran = nowMs() - started;
            if (ran > kRunawayHostSeconds * 1000) {
                std::fprintf(stderr, "runaway command: %s\n", label_.c_str());
                std::abort();
            }
            if (ran > kPatienceHostSeconds * 1000 && nowMs() - lastEscMs_ > kEscEveryHostMs) {
                lastEscMs_ = nowMs();
                waits_->userGaveUp();
                gaveUp_ = true;
                // Only into a command that is busy: one that waits for keys gets them from
                // answer(), and an Esc between those would cancel every box on the way out
                // (the editor's "Выход") on a host slow enough to keep step with it.
                if (nowMs() - lastStarvedMs_.load() > kEscEveryHostMs) backend_->injectKey(kbEsc);
            }
        }
    }
    static int64_t nowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void run(ushort command, const Place& place) {
        label_ = std::string(place.name) + ", command " + std::to_string(command);
        waits_->setLabel(label_);
        waits_->setLongOperation(command == cmSmartDiagnostics || command == cmFastWrite ||
                                 command == cmPassword);
        walk_.abandoned = false;
        errorBoxAfterAbandon_ = false;
        starved_ = 0;
        gaveUp_ = false;
        const int64_t start = nowMs();
        commandStartMs_ = start;
        TEvent event{};
        event.what = evCommand;
        event.message.command = command;
        app_->handleEvent(event);
        closeWindows();
        waits_->end(WaitEnd::kDrive);
        commandStartMs_ = 0;
        longestCommandMs_ = std::max(longestCommandMs_, nowMs() - start);
        ++commandsRun_;
        if (gaveUp_) gaveUpIn_.push_back(label_);
        checkWaits(command);
        checkFiles();
        if (walk_.abandoned) checkAbandonReported(command);
    }

    // Windows a command leaves open (the register window, the editor, the terminal) go before
    // the next command.
    void closeWindows() {
        std::vector<TWindow*> windows;
        TProgram::deskTop->forEachView([&](TView* view) {
            if (auto* w = dynamic_cast<TWindow*>(view)) windows.push_back(w);
        });
        for (TWindow* w : windows) {
            TProgram::deskTop->remove(w);
            TObject::destroy(w);
        }
    }

    // Every wait that did not end in the BSY dialog or with the user ended within its bound: the
    // BSY time-out, or for the verify test the limit of the check after a format in defect
    // hiding (the pass-2 limit, 20 by default, taken as seconds), whichever is longer. Two
    // bounded waits back to back with nothing but status reads between them read as one, so
    // the bound is twice the limit: a wait without a bound runs into the watchdog's minutes.
    // The speed graph never opens the BSY dialog under its graphics screen: its waits have a
    // limit of their own, 10 seconds.
    void checkWaits(ushort command) {
        constexpr double kHidingVerifyLimitSeconds = 20.0;
        constexpr double kGraphWaitLimitSeconds = 10.0;
        double bound = 2 * kBsyTimeoutSeconds * 17 / 18.2065;
        if (command == cmVerifySectors) bound = std::max(bound, kHidingVerifyLimitSeconds);
        if (command == cmSpeedGraph) bound = std::max(bound, 2 * kGraphWaitLimitSeconds);
        // Machine time moves only with the program (the manual clock), so the bound holds as it
        // is, however busy the host.
        const double longest = waits_->takeLongestSinceLastNs() / 1e9;
        EXPECT_LE(longest, bound) << label_ << ": a wait outlasted its bound";
    }

    void checkFiles() {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            const std::string name = entry.path().filename().string();
            const auto size = entry.is_regular_file() ? fs::file_size(entry.path()) : 0;
            if (name == "morv.cfg") {
                EXPECT_EQ(size, 707u) << label_;
            }
            if (name == "defect.bin") {
                EXPECT_EQ(size % 4, 0u) << label_;
            }
            EXPECT_FALSE(name.size() > 4 && name.substr(name.size() - 4) == ".$$$")
                << label_ << ": temporary " << name << " left behind";
            filesSeen_.insert(name);
        }
    }

    // A wait given up in the BSY dialog fails the command: an error is reported after it (a
    // report or an error box), and nothing after it tells of a success. The surface scans are
    // the exception: there a wait given up is a result of the scan (a block that timed out, a
    // sector not hidden) that their lists and counts show, and the scan goes on.
    void checkAbandonReported(ushort command) {
        const auto after = walk_.reports.begin() + static_cast<long>(walk_.reportsAtAbandon);
        const bool scan =
            command == cmVerifySectors || command == cmWriteSectors || command == cmSeekTest;
        const bool failure = std::any_of(after, walk_.reports.end(), [](const Reported& r) {
            return r.kind == ReportKind::kError;
        });
        if (!scan) {
            EXPECT_TRUE(failure || errorBoxAfterAbandon_)
                << label_ << ": a drive wait was abandoned and no failure was reported";
        }
        // Reports of an outcome that is not a success.
        // A full defect list is what the scan found, not a success.
        static const char* const kNotSuccess[] = {"Стирание прервано", "Скрытие дефектов закончено",
                                                  "Дефектлист 1 прохода переполнен",
                                                  "Дефектлист 2 прохода переполнен"};
        for (auto r = after; r != walk_.reports.end(); ++r) {
            if (r->kind == ReportKind::kError) continue;
            const bool neutral = std::any_of(std::begin(kNotSuccess), std::end(kNotSuccess),
                                             [&](const char* t) { return r->text == t; });
            EXPECT_TRUE(neutral) << label_
                                 << ": success reported after an abandoned wait: " << r->text;
        }
    }

    TempFolder folder_{TempFolder::kCurrent};
    std::unique_ptr<sim::VirtualPc> pc_;
    std::unique_ptr<WaitLog> waits_;
    std::vector<std::unique_ptr<ChannelTap>> taps_;
    tv::HeadlessBackend* backend_ = nullptr;
    TServiceApp* app_ = nullptr;
    Walk walk_;
    std::mt19937_64 keys_;
    std::thread watchdog_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> commandStartMs_{0};
    int64_t lastEscMs_ = 0;
    std::atomic<int64_t> lastStarvedMs_{0};
    std::atomic<bool> gaveUp_{false};
    std::string label_, lastScreen_;
    unsigned starved_ = 0;
    bool sawBsyDialogText_ = false;
    bool errorBoxAfterAbandon_ = false;
    unsigned commandsRun_ = 0;
    int64_t longestCommandMs_ = 0;
    std::vector<std::string> gaveUpIn_;
    std::set<std::string> filesSeen_;
};

TEST_P(HostileWalkTest, EveryCommandOnEveryPlaceThreeTimes) {
    const std::vector<ushort> commands = menuCommands();
    ASSERT_FALSE(commands.empty());
    std::mt19937_64 order(GetParam() ^ 0x5EED);
    for (int round = 0; round < 3; ++round) {
        for (const Place& place : kPlaces) {
            useChannel(place.base, place.control, place.deviceBit);
            std::vector<ushort> shuffled = commands;
            std::shuffle(shuffled.begin(), shuffled.end(), order);
            for (ushort command : shuffled) run(command, place);
        }
    }
    std::string files;
    for (const auto& f : filesSeen_) files += f + " ";
    std::string gaveUp;
    for (const auto& g : gaveUpIn_) gaveUp += g + "; ";
    std::printf(
        "seed %llu: %u commands, %u BSY dialogs, longest wait %.2f s (%.2f s without the "
        "dialog, %s; %.1f s in a long operation), longest command %.1f s host; Esc to give up in: "
        "%s; files: %s; misbehaviour:",
        static_cast<unsigned long long>(GetParam()), commandsRun_, walk_.bsyDialogs,
        waits_->longestWaitNs() / 1e9, waits_->longestDriveWaitNs() / 1e9,
        waits_->longestDriveWaitWhere().c_str(), waits_->longestLongOperationNs() / 1e9,
        longestCommandMs_ / 1000.0, gaveUp.c_str(), files.c_str());
    for (const auto& c : pc_->channels()) {
        if (!c->hostile()) continue;
        for (unsigned k = 0; k < sim::kHostileKinds; ++k)
            std::printf(" %s %llu", sim::hostileKindName(static_cast<sim::HostileKind>(k)),
                        static_cast<unsigned long long>(
                            c->hostile()->count(static_cast<sim::HostileKind>(k))));
        std::printf(";");
    }
    std::printf("\n");
    if (walk_.bsyDialogs > 0) {
        EXPECT_TRUE(sawBsyDialogText_);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HostileWalkTest, ::testing::Values(1, 2, 3, 4, 5, 6));

}  // namespace
