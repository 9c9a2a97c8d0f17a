// Filling the job results from the records the Parts keep: the IDENTIFY words with the native
// maximum, the two SMART attribute sectors, the self-test and error log sectors, and a verify
// run with its two defect lists. The decoding follows the windows that show the same records,
// so a report says what the passport, the attribute table and the log dialogs would.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/job_results.h"
#include "ata/identify_data.h"
#include "smart/offline_self_test.h"
#include "smart/smart_attribute_table.h"
#include "smart/smart_logs.h"
#include "surface/speed_map.h"
#include "surface/verify_scan.h"

// `text` without its leading and trailing spaces (IDENTIFY pads its texts with them).
std::string trimSpaces(const std::string& text);

// The passport of `id`. `nativeMax` is READ NATIVE MAX ADDRESS's answer when the program asked
// for it (passportNeedsNativeMax) and got one; it is kept only where the passport looks at it.
PassportResult passportResult(const IdentifyData& id, std::optional<uint64_t> nativeMax);

// The attribute entries up to the first empty one, with the map revision and the checksum
// flags. `thresholdsRead` false: the threshold sector could not be read, no thresholds.
void fillSmartAttributes(SmartResult& smart, const SmartAttributeSectors& sectors,
                         bool thresholdsRead);

// The used records of a log sector that readSmartLog read, newest first (from the log's latest
// record backwards, round the ring); an index of 0 gives none.
std::vector<SelfTestLogEntry> selfTestLogEntries(const SmartLog& log);
std::vector<ErrorLogEntry> errorLogEntries(const SmartLog& log);

// What a verify run found; pass 2's list only when pass 2 ran.
VerifyResult verifyResult(VerifyRun& run, bool pass2Ran, bool limitsMeasured);

// What a speed map measured; `pngPath` where its picture was written, if it was.
SpeedResult speedResult(const SpeedMap& map, std::optional<std::string> pngPath);

// What an off-line self-test of `kind` came to, with the descriptor it wrote: the newest of the
// log read after it, when that one is of the same test (a refused test wrote none).
SelfTestJobResult selfTestJobResult(const OfflineTestResult& test, SelfTestKind kind);
