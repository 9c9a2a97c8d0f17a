#include "platform/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_descriptor.h"

extern char** environ;

namespace platform {

namespace {

ProgramResult notStarted(const std::string& what, int error) {
    ProgramResult result;
    result.error = what + ": " + std::strerror(error);
    return result;
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::string& argument,
                         const std::string& stdoutPath) {
    if (program.empty()) {
        ProgramResult result;
        result.error = "не указана программа для запуска";
        return result;
    }

    // Both files are opened here, not in the child, so that a failure says which one it was.
    const FileDescriptor output(
        open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (output.get() < 0)
        return notStarted("не удалось создать файл \"" + stdoutPath + "\"", errno);
    const FileDescriptor input(open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (input.get() < 0) return notStarted("не удалось открыть /dev/null", errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.get(), STDOUT_FILENO);
    // Standard error shares the output file: written to the terminal it would scroll the text
    // UI's screen away.
    posix_spawn_file_actions_adddup2(&actions, output.get(), STDERR_FILENO);

    // The program starts with default signal handling and nothing blocked, whatever the text
    // UI set up for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::string argument0 = program;
    std::string argument1 = argument;
    char* argv[] = {argument0.data(), argument1.data(), nullptr};

    pid_t pid = -1;
    const bool searchPath = program.find('/') == std::string::npos;
    const int spawnError =
        searchPath ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ)
                   : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        return notStarted("не удалось запустить программу \"" + program + "\"", spawnError);
    }

    int status = 0;
    ProgramResult result;
    result.started = true;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.error =
                "не удалось дождаться программы \"" + program + "\": " + std::strerror(errno);
            return result;
        }
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace platform
