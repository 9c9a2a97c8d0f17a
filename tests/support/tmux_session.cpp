#include "tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The pane's title once the command has ended: set through the terminal after everything the
// command wrote, so a pane showing it has drawn all of the command's output.
constexpr const char* kEndedTitle = "tmux-session-command-ended";

std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

std::string readFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Polls `done` every 20 ms until it holds or the deadline passes; one last look at the end.
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    do {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return done();
}

}  // namespace

TmuxSession::TmuxSession(const std::string& command, int columns, int rows)
    : TmuxSession(command, Options{columns, rows, {}, {}}) {}

TmuxSession::TmuxSession(const std::string& command, const Options& options) {
    // A folder of its own holds the server's socket and the files the pane's shell writes, so
    // sessions of parallel tests never meet, whatever their process ids.
    char tmpl[] = "/tmp/morv-tmux-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    dir_ = tmpl;
    socket_ = dir_ + "/server";
    if (options.folder.empty()) {
        folder_ = dir_ + "/work";
        if (mkdir(folder_.c_str(), 0700) != 0) return;
    } else {
        folder_ = options.folder;
    }
    if (mkfifo((dir_ + "/go").c_str(), 0600) != 0) return;

    std::string environment = "export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8";
    for (const auto& [name, value] : options.environment) {
        environment += " " + name + "=" + shellQuoted(value);
    }
    const std::string testPid = std::to_string(getpid());
    const auto file = [&](const char* name) { return shellQuoted(dir_ + "/" + name); };
    const std::vector<std::string> lines = {
        // A watchdog ends the server when the test process goes, even by a crash or a time-out
        // kill, so no session outlives its test; closing the session stops it first.
        "(trap '' HUP; tail --pid=" + testPid + " -f /dev/null; tmux -S " + file("server") +
            " kill-server; rm -rf " + shellQuoted(dir_) + ") </dev/null >/dev/null 2>&1 &",
        "echo $! > " + file("watchdog"),
        // The command waits until the pane has its size and its output is counted.
        "read go < " + file("go"),
        environment,
        "sh -c " + shellQuoted("echo $$ > " + file("pid") + "; exec " + command),
        // How it ended and the terminal settings it left; the title goes through the terminal
        // after all the command wrote. The pane, and the screen the command left, stay until
        // the session is closed.
        "code=$?",
        "stty -a > " + file("stty") + " 2>&1",
        "echo $code > " + file("status.tmp"),
        "mv " + file("status.tmp") + " " + file("status"),
        "printf '\\033]2;%s\\033\\\\' " + std::string(kEndedTitle),
        "exec tail --pid=" + testPid + " -f /dev/null",
    };
    std::string script;
    for (const std::string& line : lines) script += line + "\n";
    const std::string size =
        " -x " + std::to_string(options.columns) + " -y " + std::to_string(options.rows);
    tmux("-f /dev/null new-session -d -s main" + size + " -c " + shellQuoted(folder_) + " " +
         shellQuoted("sh -c " + shellQuoted(script)));
    tmux("set-option -g status off");
    tmux("resize-window -t main" + size);
    tmux("pipe-pane -t main -o " + shellQuoted("cat > " + shellQuoted(dir_ + "/output")));
    started_ = !tmux("has-session -t main && echo yes").empty() && releaseCommand();
}

TmuxSession::~TmuxSession() {
    if (dir_.empty()) return;
    const int watchdog = std::atoi(readFile(dir_ + "/watchdog").c_str());
    if (watchdog > 0) kill(watchdog, SIGKILL);
    tmux("kill-server");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);  // with the session's own folder, if it has one
}

bool TmuxSession::releaseCommand() const {
    // Opening a fifo for writing without blocking fails until the shell has it open for reading.
    const std::string go = dir_ + "/go";
    int fd = -1;
    pollUntil(
        [&] {
            fd = open(go.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return fd >= 0 || errno != ENXIO;
        },
        kDeadline);
    if (fd < 0) return false;
    const bool written = write(fd, "go\n", 3) == 3;
    close(fd);
    return written;
}

std::string TmuxSession::tmux(const std::string& args) const {
    const std::string cmd = "tmux -u -S " + shellQuoted(socket_) + " " + args + " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

void TmuxSession::sendKey(const std::string& tmuxKeyName) {
    tmux("send-keys -t main " + tmuxKeyName);
}

void TmuxSession::sendKeys(const std::vector<std::string>& tmuxKeyNames) {
    for (const std::string& k : tmuxKeyNames) sendKey(k);
}

void TmuxSession::sendText(const std::string& text) {
    tmux("send-keys -t main -l " + shellQuoted(text));
}

void TmuxSession::sendBytes(const std::string& bytes) {
    std::string hex;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, " %02x", c);
        hex += b;
    }
    tmux("send-keys -t main -H" + hex);
}

std::string TmuxSession::paneFormat(const std::string& format) const {
    std::string out = tmux("display-message -p -t main " + shellQuoted(format));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

void TmuxSession::resize(int columns, int rows) {
    tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::vector<std::string> TmuxSession::lines() const {
    std::vector<std::string> rows;
    std::istringstream in(capture());
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        rows.push_back(line);
    }
    return rows;
}

std::string TmuxSession::capture() const {
    return tmux("capture-pane -p -t main");
}

bool TmuxSession::waitFor(const std::function<bool(const std::string& screen)>& ready,
                          std::chrono::milliseconds deadline) const {
    return pollUntil([&] { return ready(capture()); }, deadline);
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds deadline) const {
    return pollUntil([&] { return shows(text); }, deadline);
}

bool TmuxSession::waitForTextGone(const std::string& text,
                                  std::chrono::milliseconds deadline) const {
    return pollUntil([&] { return !shows(text); }, deadline);
}

std::optional<int> TmuxSession::exitCode() const {
    if (dir_.empty() || !exists(dir_ + "/status")) return std::nullopt;
    // The status is written before the title is set: wait for the pane to have caught up.
    if (tmux("display-message -p -t main '#{pane_title}'") != std::string(kEndedTitle) + "\n") {
        return std::nullopt;
    }
    return std::atoi(readFile(dir_ + "/status").c_str());
}

bool TmuxSession::waitForExit(std::chrono::milliseconds deadline) const {
    return pollUntil([&] { return exitCode().has_value(); }, deadline);
}

std::string TmuxSession::sttyAfterExit() const {
    if (!exitCode()) return "";
    return readFile(dir_ + "/stty");
}

int TmuxSession::commandPid() const {
    if (dir_.empty()) return 0;
    const int pid = std::atoi(readFile(dir_ + "/pid").c_str());
    return pid > 0 ? pid : 0;
}

long TmuxSession::bytesWritten() const {
    struct stat st;
    if (dir_.empty() || stat((dir_ + "/output").c_str(), &st) != 0) return 0;
    return static_cast<long>(st.st_size);
}
