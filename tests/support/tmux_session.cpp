#include "tmux_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string quoted(const std::string& s) {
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

std::atomic<int> sessionCounter{0};

}  // namespace

TmuxSession::TmuxSession(const std::string& command, int columns, int rows) {
    const int n = sessionCounter++;
    socket_ = "morv-test-" + std::to_string(getpid()) + "-" + std::to_string(n);
    char tmpl[] = "/tmp/morv-tmux-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    dir_ = tmpl;
    // The command writes its status when it ends; the pane then stays, so the screen it left
    // can still be read. Its process id goes to a file for measurements.
    const std::string wrapped = "echo $$ > " + dir_ +
                                "/pid; export TERM=xterm-256color "
                                "LANG=C.UTF-8 LC_ALL=C.UTF-8; " +
                                command + "; echo $? > " + dir_ + "/status.tmp; mv " + dir_ +
                                "/status.tmp " + dir_ + "/status; exec sleep 100000";
    const std::string args = "-f /dev/null new-session -d -s main -x " + std::to_string(columns) +
                             " -y " + std::to_string(rows) + " " +
                             quoted("sh -c " + quoted(wrapped));
    tmux(args);
    tmux("set-option -g status off");
    tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    tmux("pipe-pane -t main -o " + quoted("cat > " + dir_ + "/output"));
    started_ = !tmux("has-session -t main && echo yes").empty();
}

TmuxSession::~TmuxSession() {
    tmux("kill-server");
    if (!dir_.empty()) {
        std::string cmd = "rm -rf " + quoted(dir_);
        int ignored = std::system(cmd.c_str());
        (void)ignored;
    }
}

std::string TmuxSession::tmux(const std::string& args) const {
    const std::string cmd = "tmux -u -L " + socket_ + " " + args + " 2>/dev/null";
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
    tmux("send-keys -t main -l " + quoted(text));
}

void TmuxSession::resize(int columns, int rows) {
    tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::vector<std::string> TmuxSession::lines() const {
    std::vector<std::string> rows;
    std::istringstream in(tmux("capture-pane -p -t main"));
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

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    do {
        if (shows(text)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return shows(text);
}

bool TmuxSession::waitForTextGone(const std::string& text,
                                  std::chrono::milliseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    do {
        if (!shows(text)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return !shows(text);
}

std::optional<int> TmuxSession::exitCode() const {
    struct stat st;
    if (dir_.empty() || stat((dir_ + "/status").c_str(), &st) != 0) return std::nullopt;
    return std::atoi(readFile(dir_ + "/status").c_str());
}

bool TmuxSession::waitForExit(std::chrono::milliseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    do {
        if (exitCode()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return exitCode().has_value();
}

int TmuxSession::commandPid() const {
    // The shell that wraps the command: its child is the command.
    const int shell = std::atoi(readFile(dir_ + "/pid").c_str());
    if (shell <= 0) return 0;
    const std::string children =
        readFile("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
    const int child = std::atoi(children.c_str());
    return child > 0 ? child : 0;
}

long TmuxSession::bytesWritten() const {
    struct stat st;
    if (dir_.empty() || stat((dir_ + "/output").c_str(), &st) != 0) return 0;
    return static_cast<long>(st.st_size);
}
