// The surface tests' dialogs and windows on the headless screen: their texts, the lists of the
// passes in their two formats, and the main paths as the user goes through them.
#include <algorithm>
#include <cinttypes>
#include <functional>
#include <memory>

#include "ata/status_refresh.h"
#include "platform/pc.h"
#include "services/commands.h"
#include "services/config.h"
#include "sim/drive.h"
#include "surface/lba_range_dialog.h"
#include "surface/seek_test_screen.h"
#include "surface/verify_pass_window.h"
#include "surface/verify_scan.h"
#include "surface/verify_test_screen.h"
#include "surface/write_test_screen.h"
#include "surface_screen_fixture.h"

namespace {

class SurfaceWindowsTest : public SurfaceScreenTest {
  protected:
    // The row of a pass window that holds "LBA:" and "Дефектов:", from the label on.
    static std::string lbaRow() {
        const std::string screen = screenText();
        const size_t label = screen.find("LBA:");
        if (label == std::string::npos) return {};
        return screen.substr(label, screen.find('\n', label) - label);
    }
};

TEST_F(SurfaceWindowsTest, VerifyParameterDialogShowsItsFieldsAndLookAheadGoesOff) {
    start("look-ahead on");
    verifyParams = VerifyParams{};
    verifyTest();  // Esc at the first wait: cancelled
    ASSERT_GE(screens_.size(), 1u);
    for (const char* text : {"Верификация секторов в LBA", "Hачальный LBA: ", "Конечный  LBA: ",
                             "[X] Время ожидания:", "Проход 1:    200.00", "Проход 2:     20.00",
                             "Измерить среднюю скорость", "[ ] Режим LBA48", "Отмена", "1000000"}) {
        EXPECT_TRUE(waitShowed(0, text)) << text << "\n" << waitScreen(0);
    }
    EXPECT_FALSE(drive().features().lookAhead);
}

// Toggling "Режим LBA48" puts the capacity of the chosen width into the end field; a drive
// without 48-bit addressing refuses with the error box and the box is cleared.
TEST_F(SurfaceWindowsTest, Lba48ToggleTakesTheCapacityOfTheWidth) {
    for (bool has48 : {true, false}) {
        start("", has48 ? 5000000000ull : 1000000, has48);
        VerifyParams p{};
        fillVerifyParams(p, 0, 200.0, 20.0);
        p.lba48 = 1;
        auto* d = new TLbaRangeDialog(TRect(0, 0, 40, 10), "t",
                                      {&p, p.endText, sizeof p.endText, &p.lba48});
        d->setData(&p);
        if (!has48) answerKeys({kbEnter});
        TEvent e{};
        e.what = evCommand;
        e.message.command = cmValueChanged;
        d->handleEvent(e);
        EXPECT_EQ(e.what, evNothing);
        d->getData(&p);
        EXPECT_STREQ(p.endText, has48 ? "5000000000" : "1000000");
        EXPECT_EQ(p.lba48, has48 ? 1 : 0);
        EXPECT_EQ(waitShowed(0, "Винт не поддерживает LBA48"), !has48) << waitScreen(0);
        TObject::destroy(d);
        TearDown();
        screens_.clear();
        answers_.clear();
        next_ = 0;
        app_ = nullptr;
    }
}

// Pass 1 finds the block, pass 2 the sector, each in its list format; "Скрыть" runs hiding,
// which cannot cure an incurable sector.
TEST_F(SurfaceWindowsTest, VerifyRunThroughBothPassesAndHiding) {
    start("defect unc 2051");
    verifyParams = VerifyParams{};
    answerText("0\t8192\r");
    answerKeys({kbEnter});  // "Проход 2"
    answerKeys({kbEnter});  // "Скрыть"
    answerKeys({kbEnter});  // the final box
    verifyTest();
    ASSERT_GE(screens_.size(), 4u);
    EXPECT_TRUE(waitShowed(1, "Верификация: проход 1")) << waitScreen(1);
    EXPECT_TRUE(waitShowed(1, "Границы LBA       Код ошибки"));
    EXPECT_TRUE(waitShowed(1, "2048 - 2303      UNC - некорректируемая ошибка")) << waitScreen(1);
    EXPECT_TRUE(waitShowed(1, "Дефектов:   1"));
    for (const char* button : {"Проход 2", "Выход", "Сохранить"}) {
        EXPECT_TRUE(waitShowed(1, button)) << button;
    }
    EXPECT_FALSE(waitShowed(1, "Нажмите ESC для останова"));
    EXPECT_TRUE(waitShowed(2, "Верификция: проход 2")) << waitScreen(2);
    EXPECT_TRUE(waitShowed(2, "    LBA       Код ошибки"));
    EXPECT_TRUE(waitShowed(2, "   2051   UNC - некорректируемая ошибка")) << waitScreen(2);
    EXPECT_TRUE(waitShowed(2, "Скрыть"));
    EXPECT_TRUE(waitShowed(3, "Скрытие дефектов закончено")) << waitScreen(3);
    EXPECT_TRUE(waitShowed(3, "Не скрыто:  1")) << waitScreen(3);
}

TEST_F(SurfaceWindowsTest, VerifyWithoutDefectsAndWithABadRange) {
    start("");
    verifyParams = VerifyParams{};
    answerText("0\t4096\r");
    answerKeys({kbEnter});
    answerText("5000\t4096\r");
    answerKeys({kbEnter});
    verifyTest();
    verifyTest();
    EXPECT_TRUE(waitShowed(1, "Дефекты не обнаружены")) << waitScreen(1);
    EXPECT_TRUE(waitShowed(3, "Hеправильно указаны LBA")) << waitScreen(3);
}

TEST_F(SurfaceWindowsTest, WriteTestDialogAndItsEndBoxes) {
    start("");
    answerText("\t\t0\t512\r");
    answerKeys({kbEnter});
    writeTest();
    for (const char* text :
         {"Запись секторов в LBA", "Hаправление:", "Вперед", "Hазад", "Шаг:", "1 сектор",
          "256 секторов", "Hачальный LBA:", "Конечный  LBA:", "Режим LBA48"}) {
        EXPECT_TRUE(waitShowed(0, text)) << text << "\n" << waitScreen(0);
    }
    EXPECT_TRUE(waitShowed(1, "Конец записи")) << waitScreen(1);
    EXPECT_EQ(le32(sector(511)), 511u);
    EXPECT_NE(sector(512)[16], '*');  // past the end: not written
}

TEST_F(SurfaceWindowsTest, WriteTestOnALockedDriveEndsWithTheFailureCount) {
    start("security yes\npassword user secret locked");
    answerText("\t\t0\t1024\r");
    answerKeys({kbEnter});
    writeTest();
    EXPECT_TRUE(waitShowed(1, "Не записано команд: 4")) << waitScreen(1);
    EXPECT_TRUE(waitShowed(1, "первый LBA = 0")) << waitScreen(1);
    EXPECT_FALSE(waitShowed(1, "Конец записи"));
}

TEST_F(SurfaceWindowsTest, SeekTestDialogAndTheTimeOutBox) {
    start("");
    // Start 5, a time-out of 0 ms: the first command's wait runs out at once.
    answerText("\t\t5\t\t0\r");
    answerKeys({kbEnter});
    seekTest();
    for (const char* text :
         {"Тест позиционирования", "Режим позиционирования:", "Линейное", "Батерфляй", "Случайное",
          "Режим работы с секторами:", "Верификация", "Только позиционирование", "запись/чтение",
          "неразрушающая запись", "Пределы LBA:", "Hачало:", "Конец:", "Время ожидания:", "мс",
          "Продолжительность теста:", "минут ( 0 - неограниченно)", "999998"}) {
        EXPECT_TRUE(waitShowed(0, text)) << text << "\n" << waitScreen(0);
    }
    EXPECT_TRUE(waitShowed(1, "Превышено время ожидания")) << waitScreen(1);
    EXPECT_TRUE(waitShowed(1, "LBA = 5")) << waitScreen(1);
}

}  // namespace

namespace {

// The fields follow every refresh, a shorter LBA leaving no digits of a longer one behind, and
// the count only when it changes; pass 2 shows the LBA in its blanked field.
TEST_F(SurfaceWindowsTest, PassWindowFieldsFollowTheRefreshes) {
    start("");
    DefectList list1{kPass1ListCapacity};
    {
        VerifyPassWindow window(1, &list1);
        struct Step {
            uint64_t lba;
            int defects;  // -1: no change of the list
            const char* row;
        };
        for (const Step& s :
             {Step{123456789, -1, "LBA:  123456789 "}, Step{42, -1, "LBA:  42    "},
              Step{16384, 3, "Дефектов:   3 "}, Step{4294967296, -1, "Дефектов:   3 "}}) {
            window.showLba(s.lba);
            window.progress(s.lba, 281474976710656ull);
            if (s.defects >= 0) window.defectsChanged(s.defects);
            EXPECT_NE(lbaRow().find(s.row), std::string::npos) << s.lba << ": " << lbaRow();
            EXPECT_NE(lbaRow().find(std::to_string(s.lba)), std::string::npos) << lbaRow();
        }
        EXPECT_EQ(lbaRow().find("123456789 "), std::string::npos) << lbaRow();
    }
    DefectList list2{kPass2ListCapacity};
    VerifyPassWindow pass2(2, &list2);
    pass2.showLba(2051);
    pass2.progress(1, 4);
    EXPECT_NE(lbaRow().find("LBA:  2051 "), std::string::npos) << lbaRow();
    // Pass 2 draws its LBA, which moves with every sector, at most once a tick; the sector it
    // stopped or ended at is always shown.
    for (uint64_t lba = 5000; lba <= 5300; ++lba) {
        pass2.showLba(lba);
        pass2.progress(2, 4);
    }
    pass2.passEnded();
    EXPECT_NE(lbaRow().find("LBA:  5300 "), std::string::npos) << lbaRow();
    {
        DefectList stoppedList{kPass2ListCapacity};
        VerifyPassWindow stopped(2, &stoppedList);
        for (uint64_t lba = 3000; lba <= 3300; ++lba) {
            stopped.showLba(lba);
            stopped.progress(1, 4);
        }
        backend_->injectKey(kbEsc);
        EXPECT_TRUE(stopped.stopRequested());
        EXPECT_NE(lbaRow().find("LBA:  3300 "), std::string::npos) << lbaRow();
    }
}

}  // namespace

namespace {

// The row of the screen that holds `utf8`, from it on.
std::string rowFrom(const std::string& screen, const std::string& utf8) {
    const size_t at = screen.find(utf8);
    if (at == std::string::npos) return {};
    return screen.substr(at, screen.find('\n', at) - at);
}

// A window's time line: from "Прошло" to the window's frame, without the blanks before it.
std::string timeLine(const std::string& screen) {
    std::string line = rowFrom(screen, "Прошло ");
    line = line.substr(0, std::min(line.find("│"), line.find("║")));
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

// The write window's bar shows the share of the range written, to the end, and its time line
// the time so far, the time left and the speed.
TEST_F(SurfaceWindowsTest, WriteWindowShowsTheShareWrittenAndTheTime) {
    startOnManualClock("");
    const std::unique_ptr<WriteObserver> window = openWriteWindow();
    window->showLba(2000000);
    delay(200);  // machine time: past the tenth of a second a speed needs
    window->progress(5000000, 10000000);
    const std::string half = screenText();
    EXPECT_NE(rowFrom(half, "▓").find(" 50 %"), std::string::npos) << half;
    // Half of 10000000 sectors in 0.2 s: as long again to go, 2560 MB at 12800 MB/s.
    EXPECT_EQ(timeLine(half), "Прошло 0:00:00  Осталось 0:00:00  12800.0 МБ/с") << half;
    window->progress(9997184, 10000000);  // the last refresh of a range: not yet all
    EXPECT_NE(rowFrom(screenText(), "▓").find(" 99 %"), std::string::npos) << screenText();
    window->progress(10000000, 10000000);
    EXPECT_NE(rowFrom(screenText(), "▓").find("100 %"), std::string::npos) << screenText();
    EXPECT_EQ(timeLine(screenText()), "Прошло 0:00:00  Осталось 0:00:00  25600.0 МБ/с");
}

// What a scan's window does for its run: a hold stops the register status line (a hold inside a
// hold lets it refresh again), and the end of the run sounds the end-of-test tone. The write
// window's end also lets go of the holds its failed steps left.
TEST_F(SurfaceWindowsTest, ScanWindowsHoldTheStatusLineAndSoundTheEndTone) {
    start("");
    configRecord.beepEnabled = 1;
    DefectList list(16);
    SeekPlan seek;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ScanObserver>()> open;
        uint16_t freezeAfterEnd;  // with one hold left when the run ends
    } cases[] = {
        {"verify pass", [&] { return std::make_unique<VerifyPassWindow>(1, &list); }, 1},
        {"write test", [] { return std::unique_ptr<ScanObserver>(openWriteWindow()); }, 0},
        {"seek test", [&] { return std::unique_ptr<ScanObserver>(openSeekWindow(seek)); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        statusFreeze = 0;
        const size_t tones = pc_->speaker().history().size();
        {
            const std::unique_ptr<ScanObserver> window = c.open();
            window->holdStatusLine(true);
            EXPECT_EQ(statusFreeze, 1);
            window->holdStatusLine(false);
            EXPECT_EQ(statusFreeze, 0);
            window->holdStatusLine(true);  // a step that failed keeps its hold
            window->holdStatusLine(true);
            window->holdStatusLine(false);
            EXPECT_EQ(statusFreeze, 1);
            window->passEnded();
            EXPECT_EQ(statusFreeze, c.freezeAfterEnd);
        }
        const auto history = pc_->speaker().history();
        ASSERT_EQ(history.size(), tones + 2);
        EXPECT_EQ(history[tones].hz, 300u);
        EXPECT_EQ(history[tones + 1].hz, 0u);
    }
    statusFreeze = 0;
}

// Both pass windows' bars: the share of the pass's work, 100 % when all of it is done, for a
// range that does not start at 0 and a pass-2 list shorter than the bar.
TEST_F(SurfaceWindowsTest, PassBarsShowTheShareOfTheirWork) {
    start("");
    struct Case {
        int pass;
        uint64_t done, total;
        const char* shown;
    } cases[] = {{1, 0, 9999872, "  0 %"},
                 {1, 4999936, 9999872, " 50 %"},
                 {1, 9998336, 9999872, " 99 %"},
                 {1, 9999872, 9999872, "100 %"},
                 {2, 5, 10, " 50 %"},
                 {2, 10, 10, "100 %"},
                 {2, 103, 104, " 99 %"},
                 {2, 104, 104, "100 %"}};
    DefectList list{kPass2ListCapacity};
    for (const Case& c : cases) {
        VerifyPassWindow window(c.pass, &list);
        window.progress(c.done, c.total);
        EXPECT_NE(rowFrom(screenText(), "▓").find(c.shown), std::string::npos)
            << c.pass << ": " << c.done << " of " << c.total << "\n"
            << screenText();
    }
}

// Esc, already waiting when the run begins: nothing is written and the box says where the
// test stopped.
TEST_F(SurfaceWindowsTest, WriteTestStoppedByEscSaysWhere) {
    start("", 3000000);
    answers_.push_back([this] {
        backend_->injectText("\t\t2000000\t3000000\r");
        backend_->injectKey(kbEsc);
    });
    answerKeys({kbEnter});
    writeTest();
    EXPECT_TRUE(waitShowed(1, "Запись остановлена на LBA = 1999872")) << waitScreen(1);
    EXPECT_FALSE(waitShowed(1, "Конец записи"));
    EXPECT_NE(sector(1999872)[16], '*');
}

// The seek window's time line: elapsed always, the time left with a limit, the speed in the
// modes that move data.
TEST_F(SurfaceWindowsTest, SeekWindowShowsItsTimeLine) {
    // 0.2 s into the test, 2 MB moved; a minute of the test is 1080 ticks, 59.3 s.
    struct Case {
        SeekMode mode;
        uint16_t minutes;
        const char* line;
    } cases[] = {{SeekMode::kWriteRead, 1, "Прошло 0:00:00  Осталось 0:00:59  10.0 МБ/с"},
                 {SeekMode::kKeepData, 0, "Прошло 0:00:00  10.0 МБ/с"},
                 {SeekMode::kSeekOnly, 2, "Прошло 0:00:00  Осталось 0:01:58"},
                 {SeekMode::kVerify, 0, "Прошло 0:00:00"}};
    startOnManualClock("");
    for (const Case& c : cases) {
        SeekPlan plan;
        plan.mode = c.mode;
        plan.minutes = c.minutes;
        const std::unique_ptr<SeekObserver> window = openSeekWindow(plan);
        delay(200);
        window->showMoved(2000000);
        window->showLba(1234567);
        const std::string screen = screenText();
        EXPECT_NE(rowFrom(screen, "LBA:").find("1234567"), std::string::npos) << screen;
        EXPECT_EQ(timeLine(screen), c.line) << screen;
    }
}

// The row of the screen that holds `utf8`, or "".
std::string rowWith(const std::string& screen, const std::string& utf8) {
    const size_t at = screen.find(utf8);
    if (at == std::string::npos) return {};
    const size_t begin = screen.rfind('\n', at) + 1;
    return screen.substr(begin, screen.find('\n', at) - begin);
}

// Pass 2's count beside its list when the last sector it verifies fails too: two lines, two
// defects.
TEST_F(SurfaceWindowsTest, Pass2CountsADefectInItsLastSector) {
    start("defect unc 2050\ndefect unc 2051");
    verifyParams = VerifyParams{};
    answerText("0\t2052\r");
    answerKeys({kbEnter});  // "Проход 2"
    answerKeys({kbEsc});    // "Выход"
    verifyTest();
    ASSERT_GE(screens_.size(), 3u);
    EXPECT_TRUE(waitShowed(2, "   2050   UNC")) << waitScreen(2);
    EXPECT_TRUE(waitShowed(2, "   2051   UNC")) << waitScreen(2);
    EXPECT_NE(rowWith(waitScreen(2), "LBA:").find("Дефектов:   2 "), std::string::npos)
        << waitScreen(2);
}

// A pass stopped with Esc says where: in the box when it found nothing, on the bar's row of its
// result dialog when it did. A whole pass says nothing of the kind.
TEST_F(SurfaceWindowsTest, AStoppedPassSaysWhereItStopped) {
    start("defect unc 300");
    verifyParams = VerifyParams{};
    answers_.push_back([this] {
        backend_->injectText("0\t100000\r");
        backend_->injectKey(kbEsc);  // waiting when pass 1 looks for the first time
    });
    answerKeys({kbEnter});
    verifyTest();
    ASSERT_GE(screens_.size(), 2u);
    EXPECT_TRUE(waitShowed(1, "Дефекты не обнаружены")) << waitScreen(1);
    EXPECT_TRUE(waitShowed(1, "прервано на LBA 0")) << waitScreen(1);

    DefectList list{kPass1ListCapacity};
    list.put(0, {256, 0x40});
    for (bool stopped : {true, false}) {
        VerifyPassWindow window(1, &list);
        window.defectsChanged(1);
        answerKeys({kbEsc});
        const size_t shown = screens_.size();
        window.runResult(stopped ? std::optional<uint64_t>{4096} : std::nullopt);
        ASSERT_EQ(screens_.size(), shown + 1);
        EXPECT_TRUE(waitShowed(shown, " 256 -  511      UNC")) << waitScreen(shown);
        EXPECT_EQ(waitShowed(shown, "прервано на LBA 4096"), stopped) << waitScreen(shown);
        EXPECT_TRUE(waitShowed(shown, "Сохранить"));
    }
    EXPECT_FALSE(waitShowed(0, "прервано"));
}

// The windows of both passes and of hiding end with the time they took and no time left; the
// passes read the medium, so they give a speed too.
TEST_F(SurfaceWindowsTest, PassAndHidingWindowsShowTheirTime) {
    // A drive that takes time: 50 MB/s and 1 ms a command.
    startOnManualClock("defect pending 300\nzones 50\noverhead 1");
    verifyParams = VerifyParams{};
    answerText("0\t262144\r");
    answerKeys({kbEnter});  // "Проход 2"
    answerKeys({kbEnter});  // "Скрыть"
    answerKeys({kbEnter});  // the final box
    verifyTest();
    ASSERT_GE(screens_.size(), 4u);
    // Pass 1: 1024 commands of 256 sectors, each 1 ms and 2.6 ms of transfer; pass 2: the 256
    // sectors of the block one by one, each 1 ms; hiding: one sector.
    struct Window {
        size_t wait;
        const char* line;
    } windows[] = {{1, "Прошло 0:00:03  Осталось 0:00:00  36.2 МБ/с"},
                   {2, "Прошло 0:00:00  Осталось 0:00:00  0.5 МБ/с"},
                   {3, "Прошло 0:00:00  Осталось 0:00:00"}};
    for (const Window& w : windows) {
        EXPECT_EQ(timeLine(waitScreen(w.wait)), w.line) << waitScreen(w.wait);
    }
    EXPECT_TRUE(waitShowed(3, "Скрыто:     1")) << waitScreen(3);
}

}  // namespace
