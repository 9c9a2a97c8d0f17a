// The text report: what a technician reads at the end of a run, drive by drive. Built from the
// program's CP866 texts and converted line by line to UTF-8 for the terminal or the file.
#include <cstdio>
#include <string>
#include <vector>

#include "app/job_report.h"
#include "ata/ata_error_name.h"
#include "services/job_time.h"
#include "smart/smart_logs.h"
#include "text/cp866.h"

namespace {

// The arguments go straight to snprintf, so each must match its conversion: strings are passed as
// c_str() and 64-bit numbers cast to ull for %llu. The result holds at most 255 bytes; anything
// longer is cut.
template <typename... Args>
std::string format(const char* cp866Format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, cp866Format, args...);
    return text;
}

// The report's lines; `add` takes CP866, `addUtf8` text that is UTF-8 already (a file path).
class Lines {
  public:
    // The whole line is converted at once, so it must be CP866 throughout. An empty string gives a
    // blank line.
    void add(const std::string& cp866text) { out_ += cp866ToUtf8(cp866text) + '\n'; }
    // Only the head is converted; running the UTF-8 tail through the CP866 conversion as well
    // would garble any non-ASCII letter in it.
    void addUtf8(const std::string& cp866Head, const std::string& utf8Tail) {
        out_ += cp866ToUtf8(cp866Head) + utf8Tail + '\n';
    }
    std::string text() const { return out_; }

  private:
    std::string out_;
};

using ull = unsigned long long;

// The switch has no default, so a compiler that checks enum switches can point out a kind without
// a title. The empty string after it covers values outside the enumeration.
const char* jobTitle(JobKind kind) {
    switch (kind) {
        case JobKind::kPassport:
            return cp866("Паспорт");
        case JobKind::kSmart:
            return cp866("Атрибуты SMART");
        case JobKind::kVerify:
            return cp866("Верификация секторов");
        case JobKind::kSpeed:
            return cp866("График скорости доступа");
        case JobKind::kSelfTestShort:
            return cp866("Короткий тест SMART");
        case JobKind::kSelfTestExtended:
            return cp866("Расширенный тест SMART");
    }
    return "";
}

// Each part brings its own separator, so a text that IDENTIFY did not give disappears together
// with its comma or colon.
std::string driveHeading(const DriveResult& d) {
    std::string line = format(cp866("Накопитель %s"), d.name.c_str());
    if (d.model) line += ": " + *d.model;
    if (d.serial) line += format(cp866(", серийный # %s"), d.serial->c_str());
    if (d.firmware) line += format(cp866(", микропрограмма %s"), d.firmware->c_str());
    return line;
}

// Builds one summary line from what the drive reported, then a line each for the host protected
// area, SMART and the password protection. Absent optionals are left out; PIO has a default and is
// always printed.
void passportLines(Lines& out, const char* title, const PassportResult& p) {
    std::string line = format(cp866("  %s: LBA %llu"), title, ull(p.lba28Sectors));
    if (p.lba48Sectors) line += format(", LBA-48 %llu", ull(*p.lba48Sectors));
    if (p.ataMajor) line += format(", ATA-%d", *p.ataMajor);
    if (p.udmaMax) line += format(", UDMA-%d", *p.udmaMax);
    line += format(", PIO-%d", p.pioMax);
    out.add(line);
    if (p.features.hpa.supported) {
        std::string hpa = cp866("    Предел LBA: ");
        // hpaActive is set only together with nativeMax, which is why the native maximum can be
        // read here without a test of its own.
        if (p.hpaActive) {
            hpa += *p.hpaActive ? format(cp866("включено, последний LBA %llu"), ull(*p.nativeMax))
                                : cp866("отключено");
        } else {
            // There is no native maximum to judge by: with the feature enabled it could not be
            // read, otherwise the area counts as off.
            hpa += cp866(p.features.hpa.enabled.value_or(false) ? "не прочитан" : "отключено");
        }
        out.add(hpa);
    }
    const FeatureState& smart = p.features.smart;
    // Support is tested first, because the enabled state says something only about a drive that
    // has SMART.
    out.add(std::string(cp866("    SMART: ")) + cp866(!smart.supported ? "не поддерживается"
                                                      : smart.enabled.value_or(false)
                                                          ? "включен"
                                                          : "отключен"));
    if (p.security) {
        out.add(std::string(cp866("    Парольная защита: ")) +
                cp866(p.security->enabled ? "включено" : "отключено") +
                (p.security->locked ? cp866(", заблокирован") : "") +
                (p.security->frozen ? cp866(", заморожен") : ""));
    }
}

// The count covers all attributes, but only the failing ones get a line of their own. The verdict
// comes from smartSaysFailing, the same test the exit status uses, so the two agree.
void smartLines(Lines& out, const char* title, const SmartResult& s) {
    out.add(format(cp866("  %s: %s, атрибутов %d"), title,
                   cp866(smartSaysFailing(s) ? "НЕИСПРАВЕН" : "исправен"),
                   static_cast<int>(s.attributes.size())));
    for (const SmartAttributeResult& a : s.attributes) {
        // Passing this test also means that the threshold is present, which the dereference below
        // relies on.
        if (!smartAttributeFailing(a)) continue;
        out.add(format(cp866("    Атрибут %03u %s: значение %u, порог %u"), unsigned{a.id},
                       a.name.c_str(), unsigned{a.value}, unsigned{*a.threshold}));
    }
    if (s.returnStatusFailing.value_or(false)) out.add(cp866("    RETURN STATUS: порог превышен"));
    // Three cases: a log that could not be read prints nothing, an empty one says so, and
    // otherwise the front entry is shown because the list is newest first.
    if (s.selfTestLog) {
        if (s.selfTestLog->empty()) {
            out.add(cp866("    Журнал тестов пуст"));
        } else {
            out.add(format(cp866("    Последний тест: %s"),
                           selfTestLogResultText(s.selfTestLog->front().status)));
        }
    }
    if (s.errorLog)
        out.add(
            format(cp866("    Журнал ошибок: записей %d"), static_cast<int>(s.errorLog->size())));
}

// `sectors` is the size of the block each entry stands for. With 256 an entry at LBA 1024 prints
// as 1024-1279; with 1 it prints as a single number.
void defectLines(Lines& out, const std::vector<DefectEntry>& list, uint64_t sectors) {
    for (const DefectEntry& e : list) {
        const std::string where = sectors > 1
                                      ? format("%llu-%llu", ull(e.lba), ull(e.lba + sectors - 1))
                                      : format("%llu", ull(e.lba));
        out.add("    " + where + ": " + ataErrorName(e.code));
    }
}

void verifyLines(Lines& out, const char* title, const VerifyResult& v) {
    std::string line = format(cp866("  %s %llu-%llu: сбойных блоков %d, медленных %d"), title,
                              ull(v.start), ull(v.end), verifyFailedBlocks(v), verifySlowBlocks(v));
    // Pass 2's count appears even when it is 0, which shows that the pass ran; the heading below
    // needs at least one entry.
    if (v.pass2)
        line += format(cp866(", дефектных секторов %d"), static_cast<int>(v.pass2->size()));
    out.add(line);
    // 256 matches the block size of pass 1, and 1 below the single sectors of pass 2.
    defectLines(out, v.pass1, 256);
    if (v.pass2) {
        if (!v.pass2->empty()) out.add(cp866("    Проход 2:"));
        defectLines(out, *v.pass2, 1);
    }
}

// Counts failures and averages the speed in one walk. The two counters are separate because an
// entry's error and its speed are separate optionals.
void speedLines(Lines& out, const char* title, const SpeedResult& s) {
    int failed = 0, timed = 0;
    double mbSum = 0;
    for (const SpeedEntry& e : s.entries) {
        if (e.error) ++failed;
        if (e.mbPerSecond) {
            ++timed;
            mbSum += *e.mbPerSecond;
        }
    }
    std::string line = format(
        cp866("  %s %llu-%llu (%s): замеров %d, ошибок %d"), title, ull(s.start), ull(s.end),
        cp866(s.readMode ? "чтение" : "верификация"), static_cast<int>(s.entries.size()), failed);
    // The mean is taken over the commands that have a speed, not over all entries: speeds of 40
    // and 60 beside one failed command give 50.0. The test also avoids dividing by zero when none
    // has one.
    if (timed > 0) line += format(cp866(", в среднем %.1f МБ/с"), mbSum / timed);
    out.add(line);
    // The path is UTF-8 already, hence addUtf8.
    if (s.pngPath) out.addUtf8(cp866("    Картинка: "), *s.pngPath);
}

void selfTestLines(Lines& out, const char* title, const SelfTestJobResult& t) {
    out.add(format("  %s: %s", title, selfTestVerdictText(t.verdict)));
    if (t.logEntry && t.logEntry->failingLba)
        out.add(format(cp866("    LBA сбойного сектора: %llu"), ull(*t.logEntry->failingLba)));
}

// Picks the writer by the type the variant holds, so at most one of the tests below matches; the
// kind only supplies the title.
void jobLines(Lines& out, const JobResult& j) {
    const char* title = jobTitle(j.kind);
    // A failed job prints its reason and nothing more, neither data nor duration.
    if (j.state == JobState::kFailed) {
        out.add(format(cp866("  %s: не выполнено: %s"), title, j.error.c_str()));
        return;
    }
    if (const auto* p = std::get_if<PassportResult>(&j.data)) passportLines(out, title, *p);
    if (const auto* s = std::get_if<SmartResult>(&j.data)) smartLines(out, title, *s);
    if (const auto* v = std::get_if<VerifyResult>(&j.data)) verifyLines(out, title, *v);
    if (const auto* s = std::get_if<SpeedResult>(&j.data)) speedLines(out, title, *s);
    if (const auto* t = std::get_if<SelfTestJobResult>(&j.data)) selfTestLines(out, title, *t);
    // A job without data still gets its title, so that the stop and time lines below have
    // something to belong to.
    if (std::holds_alternative<std::monostate>(j.data)) out.add(format("  %s", title));
    // A stopped job comes here after its data was printed, so the reader sees what it got to and
    // then where it ended.
    if (j.state == JobState::kStopped) {
        out.add(j.reachedLba ? format(cp866("    Остановлено на LBA %llu"), ull(*j.reachedLba))
                             : std::string(cp866("    Остановлено")));
    }
    if (j.durationMs) {
        out.add(format(cp866("    Время: %s"), jobDurationText(*j.durationMs).c_str()));
    }
}

}  // namespace

// Drives are separated by a blank line, put before every drive but the first so that none trails
// at the end.
std::string jobReportText(const JobReport& report) {
    Lines out;
    for (size_t i = 0; i < report.drives.size(); ++i) {
        const DriveResult& d = report.drives[i];
        if (i) out.add("");
        out.add(driveHeading(d));
        // The heading is already out, so a skipped drive still appears, with the reason in place
        // of its jobs.
        if (d.skipped) {
            out.add(format(cp866("  Пропущен: %s"), d.skipped->c_str()));
            continue;
        }
        for (const JobResult& j : d.jobs) jobLines(out, j);
    }
    return out.text();
}
