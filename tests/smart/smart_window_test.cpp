// The SMART windows and dialogs on the headless screen, over the virtual PC: the attribute
// window (bounds, colours, scrolling), the autosave and self-test dialogs with their choices and
// results, and the paging of the two logs.
#include "smart/smart_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/service_app_fixture.h"
#include "ata/ata_codes.h"
#include "ata/ata_operations.h"
#include "ata/ata_wait.h"
#include "services/commands.h"
#include "sim/smart_state.h"
#include "smart/smart_self_test_dialog.h"
#include "smart_machine.h"
#include "support/manual_clock.h"
#include "support/program/virtual_pc_boot.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/statictext.h"

namespace {

// A control of a dialog as the test reads it back.
struct Control {
    std::string kind;  // "button" or "text"
    TRect bounds;
    std::string text;  // UTF-8 title or text
    ushort command = 0;
    bool isDefault = false;

    // Position and command count as much as the text, so a button that moved or sends another
    // command makes the comparison fail.
    friend bool operator==(const Control& a, const Control& b) {
        return a.kind == b.kind && a.bounds == b.bounds && a.text == b.text &&
               a.command == b.command && a.isDefault == b.isDefault;
    }
    // GoogleTest finds this by argument-dependent lookup and uses it to print the controls when a
    // comparison fails, in place of their raw bytes.
    friend void PrintTo(const Control& c, std::ostream* os) {
        *os << c.kind << " (" << c.bounds.a.x << "," << c.bounds.a.y << "," << c.bounds.b.x << ","
            << c.bounds.b.y << ") \"" << c.text << "\" " << c.command
            << (c.isDefault ? " default" : "");
    }
};

// Builds an expected value, not a view. The corners are those of TRect, whose second corner lies
// outside: 3, 2, 15, 4 is a button 12 columns wide and 2 rows high.
Control button(int ax, int ay, int bx, int by, const char* title, ushort command,
               bool isDefault = false) {
    return {"button", TRect(ax, ay, bx, by), title, command, isDefault};
}
// Leaves the command at 0 and the default flag off, the same values that shapeOf gives to a text.
Control staticText(int ax, int ay, int bx, int by, const char* utf8) {
    return {"text", TRect(ax, ay, bx, by), utf8};
}

// A copy in plain values, so it can be compared after the dialog itself has been closed and
// destroyed.
struct DialogShape {
    std::string title;
    TRect bounds;
    std::vector<Control> controls;  // in insertion order
};

// Reads the buttons and static texts of a live dialog and converts their CP866 strings to UTF-8.
// Views of other types, such as the frame, are left out, so the control counts in the tests cover
// these two kinds only.
DialogShape shapeOf(TDialog* dialog) {
    DialogShape shape{dialog->title ? cp866ToUtf8(dialog->title) : "", dialog->getBounds(), {}};
    std::vector<Control> reversed;
    dialog->forEachView([&](TView* view) {
        if (auto* b = dynamic_cast<TButton*>(view)) {
            reversed.push_back({"button", b->getBounds(), cp866ToUtf8(b->title), b->command,
                                (b->flags & bfDefault) != 0});
        } else if (auto* t = dynamic_cast<TStaticText*>(view)) {
            char buffer[256];
            t->getText(buffer);
            reversed.push_back({"text", t->getBounds(), cp866ToUtf8(buffer)});
        }
    });
    // forEachView goes front to back: the last inserted first.
    shape.controls.assign(reversed.rbegin(), reversed.rend());
    return shape;
}

class SmartWindowTest : public AppOnMachineTest {
  protected:
    void boot(const std::string& driveLines = "", double timeScale = 60000.0) {
        bootOn(nullptr, driveLines, timeScale);
    }
    // The same drive on a machine clock that moves only with the program's readings and rests
    // (support/manual_clock.h): the BSY time-out and its dialog come after exactly their
    // machine time, however slowly the host runs the test.
    void bootOnManualClock(const std::string& driveLines = "") {
        auto clock = std::make_unique<ManualClock>();
        clock->runOnReadings();
        bootOn(std::move(clock), driveLines, 1.0);
    }
    ManualClock& clock() { return *clock_; }
    void bootOn(std::unique_ptr<platform::Clock> clock, const std::string& driveLines,
                double timeScale) {
        clock_ = dynamic_cast<ManualClock*>(clock.get());
        pc_ = bootVirtualPc(smartDiskProfile(driveLines), std::move(clock));
        ASSERT_TRUE(pc_);
        pc_->setTimeScale(timeScale);  // a scaled clock's; a manual one keeps its own pace
        startApp();
        useChannel(0x1F0, 0x3F6);
    }
    void TearDown() override {
        AppOnMachineTest::TearDown();
        platform::setMachine(nullptr);
    }
    sim::Drive& drive() { return *pc_->drive(0x1F0, 0); }

    // The modal dialog the program waits in.
    static TDialog* topDialog() { return dynamic_cast<TDialog*>(TProgram::deskTop->current); }
    // At the next wait: keeps the dialog's shape, then presses its button titled `title` (UTF-8);
    // Esc when there is none.
    void pressAtNextWait(const std::string& title, std::vector<DialogShape>* shapes = nullptr) {
        // The lambda runs later, inside command(), when the program next waits for input. It
        // therefore holds its own copy of the title, but only a pointer to `shapes`, which must
        // outlive that call.
        answerNextWait({}, [this, title, shapes] {
            TDialog* dialog = topDialog();
            ASSERT_NE(dialog, nullptr);
            // Kept before anything is pressed, since the press may close the dialog.
            if (shapes) shapes->push_back(shapeOf(dialog));
            TButton* found = nullptr;
            dialog->forEachView([&](TView* v) {
                auto* b = dynamic_cast<TButton*>(v);
                if (b && cp866ToUtf8(b->title) == title) found = b;
            });
            if (found) {
                found->press();
            } else {
                // A missing button must not leave the modal loop waiting for ever. Esc ends it,
                // and the test's own checks then show what went wrong.
                backend_->injectKey(kbEsc);
            }
        });
    }
    // A row of the attribute window's view (UTF-8) from its margin column, without the blanks
    // at its end.
    static std::string row(int y) {
        // 78 columns from column 1: the 80 of the window less its two frame columns.
        std::string s = text(y, 1, 78);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // Front to back, so the window opened last comes first. The desktop owns the windows, and the
    // pointers are good only while these stay open.
    std::vector<TSmartWindow*> smartWindows() const {
        std::vector<TSmartWindow*> windows;
        TProgram::deskTop->forEachView([&](TView* v) {
            if (auto* w = dynamic_cast<TSmartWindow*>(v)) windows.push_back(w);
        });
        return windows;
    }

    std::unique_ptr<sim::VirtualPc> pc_;
    ManualClock* clock_ = nullptr;  // the machine's, when booted on a manual clock
};

// ---- the attribute window ----

TEST_F(SmartWindowTest, AttributeWindowShowsTheTableInItsColours) {
    // For attribute 5 the flags 0033, the value 100, the threshold 36 and the raw value 12 come
    // out as 33, 100, 36 and 00000000000c. Raw values are shown in hex, so 300 becomes 12c.
    // Attribute 250 covers an id without a description.
    boot("attribute 5 0033 100 100 36 12\nattribute 250 0083 99 99 6 300");
    command(cmSmartAttributes);
    const std::vector<TSmartWindow*> windows = smartWindows();
    ASSERT_EQ(windows.size(), 1u);
    TSmartWindow* window = windows[0];
    EXPECT_EQ(cp866ToUtf8(window->title), "SMART-атрибуты");
    EXPECT_EQ(window->number, 3);
    EXPECT_TRUE(window->getBounds() == TRect(0, 0, 80, 23));
    // A blank line, the heading, two attributes, another blank line and the revision.
    EXPECT_EQ(window->view->lineCount(), 6);
    EXPECT_TRUE(window->view->limit == (TPoint{82, 6}));
    // Brings the screen up to date before its cells are read back.
    app_->redraw();
    // The desktop begins on screen row 1; the view one cell inside the frame.
    const int top = 2, left = 1;
    EXPECT_EQ(row(top), "");
    EXPECT_EQ(row(top + 1), "  ID       Описание               Флаги Значение Порог     RAW");
    EXPECT_EQ(row(top + 2), "  005  Reallocated Sector Count      33   100      36   00000000000c");
    EXPECT_EQ(row(top + 3), "  250                                83    99       6   00000000012c");
    EXPECT_EQ(row(top + 4), "");
    EXPECT_EQ(row(top + 5), " Версия карты атрибутов - 0010");
    EXPECT_EQ(row(top + 6), "");              // below the last line
    EXPECT_EQ(text(top + 1, left, 2), "  ");  // the text begins in column 1 of the view
    // Blanks in colour 1, the heading and the revision in 2, the rows in 3 of the window.
    EXPECT_EQ(attrAt(left, top), window->mapColor(1));
    EXPECT_EQ(attrAt(left + 2, top + 1), window->mapColor(2));
    EXPECT_EQ(attrAt(left + 2, top + 2), window->mapColor(3));
    EXPECT_EQ(attrAt(left + 1, top + 5), window->mapColor(2));
    EXPECT_EQ(attrAt(left + 70, top + 6), window->mapColor(1));
}

TEST_F(SmartWindowTest, AttributeWindowScrollsBothWays) {
    std::string table;
    for (int id = 1; id <= 30; ++id)
        table += "attribute " + std::to_string(id) + " 0000 100 100 0 0\n";
    boot(table);
    command(cmSmartAttributes);
    ASSERT_EQ(smartWindows().size(), 1u);
    TSmartView* view = smartWindows()[0]->view;
    // The same four surrounding lines as for a short table, plus 30 attributes.
    ASSERT_EQ(view->lineCount(), 34);
    // 82 columns in a view of 78: four to scroll; 34 lines in 21 rows: 13.
    view->scrollTo(4, 13);
    app_->redraw();
    // These are the largest offsets possible, so an unchanged delta shows that the limits leave
    // room to reach the very end.
    EXPECT_TRUE(view->delta == (TPoint{4, 13}));
    // Line 13 (attribute 12) from its fifth character, after the blank margin column.
    EXPECT_EQ(row(2), "   Device Power Cycle Count      00   100       0   000000000000");
    EXPECT_EQ(row(2 + 19), "");
    EXPECT_EQ(row(2 + 20), " ия карты атрибутов - 0010");
}

TEST_F(SmartWindowTest, EachCommandOpensAFurtherWindow) {
    boot();
    command(cmSmartAttributes);
    command(cmSmartAttributes);
    EXPECT_EQ(smartWindows().size(), 2u);
    // No dialog came up without an answer waiting for it.
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(SmartWindowTest, NoWindowWhenTheDataSectorCannotBeRead) {
    boot("smart no");
    // Answers are queued before the command, because command() returns only after the modal boxes
    // have been closed. They are used up in order: first the failed enabling, then the failed
    // read.
    answerNextWait({kbEnter});  // "Ошибка включения SMART"
    answerNextWait({kbEnter});  // "Ошибка чтения блока атрибутов"
    command(cmSmartAttributes);
    EXPECT_TRUE(smartWindows().empty());
    // The boxes are closed by now, so the check goes through the screens kept along the way, not
    // the present one.
    EXPECT_TRUE(screenShowed("Ошибка включения SMART"));
    EXPECT_TRUE(screenShowed("Ошибка чтения блока атрибутов"));
}

// ---- autosave ----

TEST_F(SmartWindowTest, AutosaveDialogAndItsChoices) {
    struct Case {
        const char* press;
        bool autosaveAfter;
        const char* message;
    };
    const Case cases[] = {
        {"Отключить", false, "Автосохранение отключено"},
        {"Включить", true, "Автосохранение включено"},
        {"Отмена", false, nullptr},
    };
    // One machine serves all three rounds, so each round starts from the autosave state that the
    // one before it left.
    boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        std::vector<DialogShape> shapes;
        // Forgets the earlier rounds' screens, or a message from one of them could satisfy
        // screenShowed in this round.
        screens_.clear();
        pressAtNextWait(c.press, &shapes);
        // A choice that changes something is followed by a message box, which needs an answer of
        // its own. Cancel shows none, so no answer is queued for it.
        if (c.message) answerNextWait({kbEnter});
        // The round before left autosave on. Turning it off here, behind the program's back, makes
        // a cancel that enabled it after all show up.
        if (!c.message) drive().smart().setAutosave(false);
        command(cmSmartAutosave);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].title, "Автосохранение атрибутов");
        EXPECT_TRUE(shapes[0].bounds == TRect(10, 10, 55, 15));
        EXPECT_EQ(shapes[0].controls,
                  (std::vector<Control>{button(3, 2, 15, 4, "Включить", cmYes),
                                        button(16, 2, 29, 4, "Отключить", cmNo),
                                        button(30, 2, 42, 4, "Отмена", cmCancel, true)}));
        EXPECT_EQ(drive().smart().autosave(), c.autosaveAfter);
        if (c.message) {
            EXPECT_TRUE(screenShowed(c.message));
        }
        EXPECT_EQ(unexpectedWaits_, 0);
    }
}

// ---- self-tests ----

TEST_F(SmartWindowTest, ShortSelfTestShowsItsNoticeAndItsResult) {
    boot("short-test-minutes 1");
    std::vector<DialogShape> shapes;
    std::string noticeScreen;
    // While the drive runs the test, the notice is on the screen.
    CommandRecorder recorder(pc_->bus(), drive(), 0x1F0);
    recorder.sabotage = [&](const SentCommand& c) {
        if (c.features == ata_smart::kExecuteOfflineImmediate) noticeScreen = wholeScreen();
        return Sabotage::kNone;
    };
    pressAtNextWait("Сокращенная", &shapes);
    pressAtNextWait("OK", &shapes);
    command(cmSmartDiagnostics);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].title, "On-line диагностика");
    EXPECT_TRUE(shapes[0].bounds == TRect(10, 10, 57, 15));
    EXPECT_EQ(shapes[0].controls,
              (std::vector<Control>{button(3, 2, 18, 4, "Сокращенная", cmYes),
                                    button(19, 2, 31, 4, "Полная", cmNo),
                                    button(32, 2, 44, 4, "Отмена", cmCancel, true)}));
    EXPECT_NE(noticeScreen.find("On-line диагностика"), std::string::npos) << noticeScreen;
    EXPECT_NE(noticeScreen.find("Выполняется диагностика..."), std::string::npos);
    // The row under it counts the time from the start of the test.
    EXPECT_NE(noticeScreen.find("Прошло 0:00:00"), std::string::npos) << noticeScreen;
    EXPECT_EQ(shapes[1].title, "Диагностика окончена");
    EXPECT_TRUE(shapes[1].bounds == TRect(3, 5, 45, 15));
    EXPECT_EQ(shapes[1].controls,
              (std::vector<Control>{staticText(2, 2, 40, 3, "Диагностика завершена без ошибок"),
                                    staticText(2, 4, 30, 5, "Код завершения: 00"),
                                    button(13, 6, 23, 8, "OK", cmOK, true)}));
    const auto test = std::find_if(
        recorder.sent.begin(), recorder.sent.end(),
        [](const SentCommand& c) { return c.features == ata_smart::kExecuteOfflineImmediate; });
    ASSERT_NE(test, recorder.sent.end());
    EXPECT_EQ(test->lbaLow, ata_smart::kShortSelfTestCaptive);
    EXPECT_FALSE(wholeScreen().find("Выполняется диагностика") != std::string::npos);
    EXPECT_EQ(unexpectedWaits_, 0);
}

class SmartSelfTestResultTest : public SmartWindowTest {
  protected:
    // Goes through the whole dialog sequence with one choice and hands back the result box. The
    // machine must be booted before, since the recorder attaches to its bus and drive.
    DialogShape run(const char* press, bool escDuringTest) {
        CommandRecorder recorder(pc_->bus(), drive(), 0x1F0);
        recorder.sabotage = [&](const SentCommand& sent) {
            if (escDuringTest && sent.features == ata_smart::kExecuteOfflineImmediate) {
                // Injected only when the test command is about to go out. An Esc queued earlier
                // would be taken by the choice dialog and cancel it.
                backend_->injectKey(kbEsc);
            }
            return Sabotage::kNone;
        };
        std::vector<DialogShape> shapes;
        pressAtNextWait(press, &shapes);
        pressAtNextWait("OK", &shapes);
        command(cmSmartDiagnostics);
        EXPECT_EQ(shapes.size(), 2u);
        // An empty shape stands for a sequence that went wrong. The callers then stop at their
        // check for three controls and do not index into nothing.
        return shapes.size() == 2 ? shapes[1] : DialogShape{};
    }
};

TEST_F(SmartSelfTestResultTest, ExtendedTestThatFails) {
    // Sector 900000 lies far beyond the first 10000 that the short test reads, so this failure
    // also proves that the button started the extended one.
    boot("extended-test-minutes 2\ndefect unc 900000");
    const DialogShape result = run("Полная", false);
    // Two texts, the verdict and the completion code, and the OK button.
    ASSERT_EQ(result.controls.size(), 3u);
    EXPECT_EQ(result.controls[0].text, "Диагностика завершена с ошибкой");
    // Searching backwards from position 0 can match only at the start, so this compares a prefix.
    // The second hex digit, the part of the test still to run, is left open.
    EXPECT_EQ(result.controls[1].text.rfind("Код завершения: 7", 0), 0u) << result.controls[1].text;
}

TEST_F(SmartSelfTestResultTest, EscDuringTheTestResetsTheDrive) {
    boot("extended-test-minutes 600", 1.0);  // ten hours in real time
    const DialogShape result = run("Полная", true);
    ASSERT_EQ(result.controls.size(), 3u);
    EXPECT_EQ(result.controls[0].text, "Диагностика прервана");
    // The status byte in hex: upper digit 2, the code that a reset leaves behind.
    EXPECT_EQ(result.controls[1].text, "Код завершения: 20");  // interrupted by the reset
    EXPECT_FALSE(drive().busy());
    EXPECT_FALSE(drive().selfTest().has_value());
}

TEST_F(SmartWindowTest, TheNoticeCountsTheTimeUnderItsText) {
    struct Case {
        uint64_t elapsedMs, expectedMs;
        const char* line;
    };
    const Case cases[] = {
        {90000, 600000, "Прошло 0:01:30  Осталось 0:08:30"},
        {5000, 0, "Прошло 0:00:05"},  // the drive did not say how long
        // An extended test of 1000 minutes, an hour in; and a drive past its own time.
        {3600000, 60000000, "Прошло 1:00:00  Осталось 15:40:00"},
        {700000, 600000, "Прошло 0:11:40  Осталось 0:00:00"},
    };
    boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SelfTestNotice notice;
        notice.progress(c.elapsedMs, c.expectedMs);
        const DialogShape shape = shapeOf(notice.dialog());
        EXPECT_EQ(shape.title, "On-line диагностика");
        EXPECT_TRUE(shape.bounds == TRect(10, 10, 57, 15));
        ASSERT_EQ(shape.controls.size(), 2u);
        // The text stays where it was; the time takes the free row under it.
        EXPECT_EQ(shape.controls[0], staticText(11, 2, 42, 3, "Выполняется диагностика..."));
        EXPECT_TRUE(shape.controls[1].bounds == TRect(1, 3, 46, 4));
        // Centred on the row: screen row 1 + 10 + 3, the dialog's inside from column 11.
        const std::string line = c.line;
        const int width = static_cast<int>(toCp866(line).size());
        const int at = 11 + (45 - width) / 2;
        EXPECT_EQ(text(14, at, width), line);
        EXPECT_EQ(text(14, 11, at - 11), std::string(at - 11, ' '));
    }
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(SmartWindowTest, ATestTheDriveRefusesSaysSo) {
    boot("short-test-minutes 1");
    CommandRecorder recorder(pc_->bus(), drive(), 0x1F0);
    recorder.sabotage = sabotageSubcommand(ata_smart::kExecuteOfflineImmediate, Sabotage::kReject);
    pressAtNextWait("Сокращенная");
    answerNextWait({kbEnter});
    command(cmSmartDiagnostics);
    EXPECT_TRUE(screenShowed("Накопитель отказался выполнять тест"));
    for (const std::string& screen : screens_) {
        EXPECT_EQ(screen.find("Диагностика окончена"), std::string::npos) << screen;
    }
    // No READ DATA after the refused test: its status byte tells of an older one.
    EXPECT_EQ(recorder.subcommands(),
              (std::vector<uint8_t>{ata_smart::kReadData, ata_smart::kExecuteOfflineImmediate}));
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(SmartWindowTest, AGivenUpSwitchOnIsToldOnce) {
    bootOnManualClock("smart-enabled no");
    CommandRecorder recorder(pc_->bus(), drive(), 0x1F0);
    const auto stayBusy = sabotageSubcommand(ata_smart::kEnableOperations, Sabotage::kStayBusy);
    uint64_t sentNs = 0, askedNs = 0;
    std::string asked;
    recorder.sabotage = [&](const SentCommand& c) {
        if (c.features == ata_smart::kEnableOperations) sentNs = clock().nowNs();
        return stayBusy(c);
    };
    pressAtNextWait("Сокращенная");
    // "Ожидание BSY": the preset abandons the command.
    answerNextWait({kbEnter}, [&] {
        askedNs = clock().nowNs();
        if (TDialog* dialog = topDialog()) asked = shapeOf(dialog).title;
    });
    answerNextWait({kbEnter});  // "Ошибка включения SMART"
    command(cmSmartDiagnostics);
    EXPECT_EQ(asked, "Ожидание BSY");
    // It came once the drive had been busy for the BSY limit, counted in BIOS ticks.
    constexpr double kTicksPerNs = 18.2065 / 1e9;
    EXPECT_NEAR(double(askedNs - sentNs) * kTicksPerNs, double(ataBsyLimitTicks()), 1.0);
    EXPECT_TRUE(screenShowed("Ошибка включения SMART"));
    EXPECT_EQ(unexpectedWaits_, 0);
    // Nothing follows a command the drive may still be busy with.
    EXPECT_EQ(recorder.subcommands(),
              (std::vector<uint8_t>{ata_smart::kReadData, ata_smart::kEnableOperations}));
}

TEST_F(SmartWindowTest, CancelRunsNoTest) {
    boot();
    CommandRecorder recorder(pc_->bus(), drive(), 0x1F0);
    pressAtNextWait("Отмена");
    command(cmSmartDiagnostics);
    // Not a single command may reach the drive before the choice is made, not even one to look at
    // its state.
    EXPECT_TRUE(recorder.sent.empty());
    EXPECT_EQ(unexpectedWaits_, 0);
}

// ---- the logs ----

std::string selfTests(int count) {
    std::string lines;
    for (int i = 1; i <= count; ++i) {
        lines += "self-test 81 " + std::string(i % 2 ? "00" : "73") + " " +
                 std::to_string(100 * i) + " 5000\n";
    }
    return lines;
}

std::vector<std::string> buttonTitles(const DialogShape& shape) {
    std::vector<std::string> titles;
    for (const Control& c : shape.controls) {
        if (c.kind == "button") titles.push_back(c.text);
    }
    return titles;
}

TEST_F(SmartWindowTest, SelfTestLogPagesFromTheLatestRecord) {
    // 21 records are as many as the log sector holds, so the latest one is also the last slot.
    boot(selfTests(21));
    std::vector<DialogShape> shapes;
    // The walk goes from 21 down to 20, back up to 21 and out, which covers both directions in
    // three waits.
    pressAtNextWait("Предыдущий", &shapes);
    pressAtNextWait("Следующий", &shapes);
    pressAtNextWait("OK", &shapes);
    command(cmSmartTestLog);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].title, "Журнал диагностики");
    EXPECT_TRUE(shapes[0].bounds == TRect(10, 5, 65, 20));
    // Record 21: no "Следующий"; a passed test: no failure lines.
    EXPECT_EQ(shapes[0].controls,
              (std::vector<Control>{
                  staticText(2, 2, 53, 3, "\x03Запись # 21"),
                  staticText(2, 4, 53, 5, "Режим теста: Captive, короткий"),
                  staticText(2, 5, 53, 6, "Результат: диагностика завершена без ошибок"),
                  staticText(2, 6, 53, 7, "Код завершения: 00"),
                  staticText(2, 7, 53, 8, "Время окончания: 2100 часов от начала жизни винта"),
                  button(34, 12, 48, 14, "Предыдущий", cmNo),
                  button(7, 12, 17, 14, "OK", cmOK, true),
              }));
    // Record 20 failed: both failure lines and both paging buttons.
    ASSERT_EQ(shapes[1].controls.size(), 10u);
    // Five texts, two failure lines and three buttons make the ten controls. The leading \x03 is
    // the mark that makes TStaticText centre its text.
    EXPECT_EQ(shapes[1].controls[0].text, "\x03Запись # 20");
    EXPECT_EQ(shapes[1].controls[5],
              staticText(2, 9, 53, 10, "Контрольная точка сбойного теста: 00"));
    EXPECT_EQ(shapes[1].controls[6], staticText(2, 10, 53, 11, "LBA сбойного сектора: 5000"));
    EXPECT_EQ(buttonTitles(shapes[1]), (std::vector<std::string>{"Следующий", "Предыдущий", "OK"}));
    // "Следующий" has a place of its own between the other two, so a button left out does not
    // shift the rest.
    EXPECT_EQ(shapes[1].controls[7], button(19, 12, 32, 14, "Следующий", cmYes));
    // Back at the last slot: paging up from 20 adds one and does not jump elsewhere.
    EXPECT_EQ(shapes[2].controls[0].text, "\x03Запись # 21");
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(SmartWindowTest, SelfTestLogWithOneRecordOffersOnlyTheNextOne) {
    boot(selfTests(1));
    std::vector<DialogShape> shapes;
    pressAtNextWait("Следующий", &shapes);
    pressAtNextWait("OK", &shapes);
    command(cmSmartTestLog);
    ASSERT_EQ(shapes.size(), 2u);
    // Paging is bounded by the slots 1 to 21, not by the number of records written: slot 1 has
    // nothing before it, yet a next one is offered.
    EXPECT_EQ(buttonTitles(shapes[0]), (std::vector<std::string>{"Следующий", "OK"}));
    // Record 2 was never written: it shows what the sector holds there.
    EXPECT_EQ(shapes[1].controls[0].text, "\x03Запись # 2");
    EXPECT_EQ(shapes[1].controls[1].text, "Режим теста: Offline");
    EXPECT_EQ(buttonTitles(shapes[1]), (std::vector<std::string>{"Следующий", "Предыдущий", "OK"}));
}

TEST_F(SmartWindowTest, EmptyLogIsAnInformationBox) {
    boot();
    // One Enter closes the box. No paging dialog follows, as the count of unexpected waits shows.
    answerNextWait({kbEnter});
    command(cmSmartTestLog);
    EXPECT_TRUE(screenShowed("Журнал пуст"));
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(SmartWindowTest, ErrorLogPagesDownFromRecordFive) {
    // Sectors 10 to 14 cannot be read, one for each record of the log.
    boot("defect unc 10 count 5");
    // Five failed reads fill the five records of the summary error log.
    for (unsigned lba = 10; lba < 15; ++lba) {
        uint8_t sector[512];
        // The return of 0 is the failure wanted here: the sector could not be read, and the drive
        // has logged the error.
        ASSERT_EQ(ataReadSectors(lba, sector, 1), 0);
    }
    std::vector<DialogShape> shapes;
    pressAtNextWait("Предыдущий", &shapes);
    pressAtNextWait("OK", &shapes);
    command(cmSmartErrorLog);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].title, "Журнал ошибок");
    EXPECT_TRUE(shapes[0].bounds == TRect(10, 2, 65, 22));
    // The log opens at its latest error. Five is the highest slot, so nothing newer is offered.
    EXPECT_EQ(buttonTitles(shapes[0]), (std::vector<std::string>{"Предыдущий", "OK"}));
    const std::vector<Control>& c = shapes[0].controls;
    // Three heading lines, five commands, two more headings, one line of registers and two
    // buttons.
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[0], staticText(2, 2, 53, 3, "\x03Запись # 5"));
    EXPECT_EQ(c[1], staticText(2, 4, 53, 5, "Последние команды:"));
    EXPECT_EQ(c[2], staticText(2, 5, 53, 6, "3x6 1x1 1x2 1x3 1x4 1x5 1x6 1x7   Время (мс)"));
    // Lines c[3] to c[7] are the commands leading up to the error, oldest first. The cut skips the
    // 3x6 column and takes seven registers of four characters each. 0d in the LBA low column is
    // sector 13. The time after them varies from run to run and is not compared.
    EXPECT_EQ(c[6].text.substr(4, 28), "00  01  0d  00  00  e0  20  ");  // READ SECTORS of 13
    EXPECT_EQ(c[7].text.substr(4, 28), "00  01  0e  00  00  e0  20  ");  // and of 14, which failed
    EXPECT_EQ(c[8], staticText(2, 12, 53, 13, "Содержимое регистров при ошибке:"));
    EXPECT_EQ(c[9],
              staticText(2, 13, 53, 14, "1x1 1x2 1x3 1x4 1x5 1x6 1x7   Состояние  Время (ч)"));
    // Only the place of the register line is checked, as its text ends in values that this test
    // does not fix.
    EXPECT_EQ(c[10].bounds, TRect(2, 14, 53, 15));
    EXPECT_EQ(c[11], button(34, 16, 48, 18, "Предыдущий", cmNo));
    EXPECT_EQ(c[12], button(7, 16, 17, 18, "OK", cmOK, true));
    EXPECT_EQ(shapes[1].controls[0].text, "\x03Запись # 4");
    // In the middle of the log both directions are open, so the middle button appears as it does
    // in the self-test log.
    EXPECT_EQ(buttonTitles(shapes[1]), (std::vector<std::string>{"Следующий", "Предыдущий", "OK"}));
}

}  // namespace
