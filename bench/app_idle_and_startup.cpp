// MORV as a user runs it: the real binary in a tmux pane of 80×25, in an empty folder, on the
// virtual PC. Measures the time from the start to the first complete screen (menu bar and
// register status line drawn), then, with the status line live, the CPU time the idle program
// uses and the bytes it sends to the terminal while the drive's status does not change.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* kServer = "morv-bench";

// The morv binary of this build tree (the environment may name another).
std::string morvBinary() {
    if (const char* path = std::getenv("MORV_BINARY")) return path;
#ifdef MORV_BINARY
    return MORV_BINARY;
#else
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "morv").string();
#endif
}

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

std::string tmux(const std::string& arguments) {
    return run(std::string("tmux -u -L ") + kServer + " " + arguments + " 2>/dev/null");
}

// The menu bar on the first row (the K of "~K~онфигурация" is Latin) and the register status
// line for the secondary master on the last.
bool screenComplete(const std::string& screen) {
    std::istringstream lines(screen);
    std::string first, line, last;
    std::getline(lines, first);
    while (std::getline(lines, line)) {
        if (!line.empty()) last = line;
    }
    const bool menuBar =
        first.find("Файл") != std::string::npos && first.find("онфигурация") != std::string::npos;
    const bool statusLine = last.find(" 170h M") == 0 && last.find("AMNF") != std::string::npos;
    return menuBar && statusLine;
}

// utime + stime of a process, in seconds.
double cpuSeconds(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = content.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(content.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoul(field);
        if (i == 15) stime = std::stoul(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

uintmax_t fileSize(const fs::path& path) {
    std::error_code ignored;
    const uintmax_t size = fs::file_size(path, ignored);
    return ignored ? 0 : size;
}

// MORV started in a fresh tmux pane in an empty folder. Returns the milliseconds until the
// first complete screen, or -1.
double startInPane(const fs::path& folder) {
    tmux("kill-server");
    const auto start = Clock::now();
    tmux("new-session -d -x 80 -y 25 -c " + folder.string() + " 'env LANG=C.UTF-8 " + morvBinary() +
         "'");
    while (Clock::now() - start < std::chrono::seconds(10)) {
        if (screenComplete(tmux("capture-pane -p"))) {
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

pid_t panePid() {
    const std::string text = tmux("display-message -p '#{pane_pid}'");
    return static_cast<pid_t>(std::atol(text.c_str()));
}

// Running: neither gone nor a zombie that tmux has yet to reap.
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = content.rfind(')');
    return close != std::string::npos && close + 2 < content.size() && content[close + 2] != 'Z';
}

struct ScratchFolder {
    ScratchFolder() {
        char pattern[] = "/tmp/morv-bench-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Start-up to the first complete screen (the time-stamp counter's half-second calibration
// included), and to the moment the program has answered a key: Alt-X sent as soon as the
// screen is there, the time until the process has ended.
void BM_StartupInTmux(benchmark::State& state) {
    for (auto _ : state) {
        ScratchFolder folder;
        const auto start = Clock::now();
        const double firstScreenMs = startInPane(folder.path);
        if (firstScreenMs < 0) {
            state.SkipWithError("the first screen did not appear within 10 s");
            break;
        }
        const pid_t pid = panePid();
        tmux("send-keys M-x");
        while (alive(pid) && Clock::now() - start < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.counters["first_screen_ms"] = firstScreenMs;
        state.counters["quit_answered_ms"] =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        tmux("kill-server");
    }
}

// Idle with the register status line live: the CPU time the program uses and the bytes it
// sends to the terminal while the drive's status does not change.
void BM_IdleInTmux(benchmark::State& state) {
    const double idleSeconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        ScratchFolder folder;
        const fs::path output = folder.path / "pane-output";
        if (startInPane(folder.path) < 0) {
            state.SkipWithError("the first screen did not appear within 10 s");
            break;
        }
        const std::string pid = std::to_string(panePid());
        // Past the calibration and the first frames, then listen.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        tmux("pipe-pane -o 'cat >> " + output.string() + "'");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const uintmax_t bytesBefore = fileSize(output);
        const double cpuBefore = cpuSeconds(pid);
        const auto idleStart = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
        const double cpuUsed = cpuSeconds(pid) - cpuBefore;
        const double wall = std::chrono::duration<double>(Clock::now() - idleStart).count();
        state.counters["idle_cpu_percent"] = 100.0 * cpuUsed / wall;
        state.counters["idle_output_bytes"] = static_cast<double>(fileSize(output) - bytesBefore);
        tmux("kill-server");
    }
}

BENCHMARK(BM_StartupInTmux)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleInTmux)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
