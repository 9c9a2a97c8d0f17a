// A program idling in a tmux session: the CPU time its threads use over a measuring period and
// the bytes it writes to the terminal meanwhile.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "support/tmux_session.h"

struct IdleUse {
    double cpuPercent;
    long outputBytes;
    int threads;       // running at the end of the period
    int threadsEnded;  // gone before it ended: the time they ran in it is not counted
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

// The time each thread of a process has run, in ns, by thread id, as the scheduler counts it
// (the first field of /proc/<pid>/task/<tid>/schedstat). Clock ticks (utime and stime) would
// round an idle program's few wake-ups to nothing or to a whole 10 ms.
inline std::map<int, uint64_t> threadRunNs(int pid) {
    std::map<int, uint64_t> threads;
    std::error_code error;
    const std::string task = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& entry : std::filesystem::directory_iterator(task, error)) {
        const std::string name = entry.path().filename().string();
        if (FILE* f = std::fopen((entry.path() / "schedstat").c_str(), "r")) {
            unsigned long long ns = 0;
            if (std::fscanf(f, "%llu", &ns) == 1) threads[std::atoi(name.c_str())] = ns;
            std::fclose(f);
        }
    }
    return threads;
}

// Lets the program settle (start-up work and the first frames), then measures `period`.
inline IdleUse measureIdle(const TmuxSession& session, std::chrono::duration<double> settle,
                           std::chrono::duration<double> period) {
    std::this_thread::sleep_for(settle);
    const int pid = session.commandPid();
    const long bytesBefore = session.bytesWritten();
    const std::map<int, uint64_t> before = threadRunNs(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(period);
    const std::map<int, uint64_t> after = threadRunNs(pid);
    const double wall =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    uint64_t ranNs = 0;
    for (const auto& [tid, ns] : after) {
        const auto was = before.find(tid);
        ranNs += ns - (was == before.end() ? 0 : was->second);
    }
    int ended = 0;
    for (const auto& thread : before) ended += after.count(thread.first) == 0 ? 1 : 0;
    return {100.0 * static_cast<double>(ranNs) / wall, session.bytesWritten() - bytesBefore,
            static_cast<int>(after.size()), ended};
}
