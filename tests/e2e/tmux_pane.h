// MORV in a tmux pane of 80×25, started in a folder of its own as a user starts it, with what
// the pane shows read back as text. After MORV ends, the pane's shell writes MORV's exit code
// and the terminal settings it left (stty -a) into the folder and prints a marker line, so a
// test can tell that the terminal came back usable.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

class TmuxPane {
  public:
    static constexpr const char* kShellBack = "SHELL-IS-BACK";

    TmuxPane(const std::filesystem::path& folder, const std::string& morvArguments)
        : folder_(folder),
          server_("morv-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++counter())) {
        const std::string script = "env LANG=C.UTF-8 TERM=xterm-256color " +
                                   std::string(MORV_BINARY) + " " + morvArguments +
                                   "; echo $? > exit-code; stty -a > stty-after; echo " +
                                   kShellBack + "; sleep 60";
        run("new-session -d -x 80 -y 25 -c " + quote(folder.string()) + " " + quote(script));
    }
    ~TmuxPane() { run("kill-server"); }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    std::string screen() { return run("capture-pane -p"); }
    // tmux key names: "M-x", "Down", "Enter", "Escape".
    void keys(const std::string& names) { run("send-keys " + names); }

    bool waitFor(const std::function<bool(const std::string&)>& ready, int timeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (ready(screen())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool waitForText(const std::string& text, int timeoutMs = 10000) {
        return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; },
                       timeoutMs);
    }
    // MORV's exit code once it has ended, or -1 when it still runs after the time-out.
    int exitCode(int timeoutMs = 10000) {
        if (!waitForText(kShellBack, timeoutMs)) return -1;
        std::ifstream in(folder_ / "exit-code");
        int code = -1;
        in >> code;
        return code;
    }
    std::string sttyAfter() {
        std::ifstream in(folder_ / "stty-after");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    static std::string quote(const std::string& text) {
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    std::string run(const std::string& arguments) {
        const std::string command = "tmux -u -L " + server_ + " " + arguments + " 2>/dev/null";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
            ::pclose(pipe);
        }
        return out;
    }

    std::filesystem::path folder_;
    std::string server_;
};
