/*
 * Runs a program inside a detached tmux session by calling tmux through the shell. The constructor
 * makes a temporary folder and starts the session in it; keys and text send input, and screen
 * reads the pane back for waitFor to poll. All of them address the session by the name built at
 * construction, and the destructor uses that name and the folder to clean up.
 */
#include "ident_tmux.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    // A quote in the text closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return out;
}

}  // namespace

IdentTmux::IdentTmux() {
    static int sessions = 0;
    name_ = "morv-ident-" + std::to_string(::getpid()) + "-" + std::to_string(sessions++);
    std::string pattern = (std::filesystem::temp_directory_path() / "morv-ident-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name only afterwards. On
    // failure folder_ stays empty and started_ false, and the destructor does nothing.
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    started_ = run("tmux new-session -d -s " + name_ + " -x 80 -y 25 -c " + shellQuoted(folder_) +
                   " " + shellQuoted(MORV_BINARY)) == 0;
}

IdentTmux::~IdentTmux() {
    if (started_) run("tmux kill-session -t " + name_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

void IdentTmux::keys(const std::string& names) {
    run("tmux send-keys -t " + name_ + " " + names);
}

void IdentTmux::text(const std::string& literal) {
    run("tmux send-keys -t " + name_ + " -l " + shellQuoted(literal));
}

std::string IdentTmux::screen() const {
    return output("tmux capture-pane -p -t " + name_);
}

bool IdentTmux::waitFor(const std::string& utf8, int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (screen().find(utf8) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
