// A program idling in a tmux session: the CPU time it uses over a measuring period and the bytes
// it writes to the terminal meanwhile.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "support/tmux_session.h"

struct IdleUse {
    double cpuPercent;
    long outputBytes;
};

// /proc/<pid>/stat, or empty once the process is gone (read with stdio: a stream would throw
// when the process goes between opening and reading).
inline std::string processStat(int pid) {
    std::string content;
    if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
        char buffer[1024];
        const size_t got = std::fread(buffer, 1, sizeof buffer, f);
        content.assign(buffer, got);
        std::fclose(f);
    }
    return content;
}

// utime + stime of a process, in seconds.
inline double processCpuSeconds(int pid) {
    const std::string content = processStat(pid);
    const size_t close = content.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(content.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::strtoul(field.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoul(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Lets the program settle (start-up work and the first frames), then measures `period`.
inline IdleUse measureIdle(const TmuxSession& session, std::chrono::duration<double> settle,
                           std::chrono::duration<double> period) {
    std::this_thread::sleep_for(settle);
    const int pid = session.commandPid();
    const long bytesBefore = session.bytesWritten();
    const double cpuBefore = processCpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(period);
    const double cpuUsed = processCpuSeconds(pid) - cpuBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {100.0 * cpuUsed / wall, session.bytesWritten() - bytesBefore};
}
