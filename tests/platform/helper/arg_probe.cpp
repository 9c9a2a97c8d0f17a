// Run by the program-runner tests: prints how many arguments it got and each one in brackets,
// then how many bytes its standard input held. "exit=N" as the argument ends it with code N,
// "kill" with SIGKILL, "stderr" writes a line on standard error after the rest.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    std::printf("%d\n", argc - 1);
    for (int i = 1; i < argc; ++i) std::printf("[%s]\n", argv[i]);
    size_t input = 0;
    while (std::getchar() != EOF) ++input;
    std::printf("stdin %zu\n", input);
    std::fflush(stdout);
    if (argc > 1 && std::strncmp(argv[1], "exit=", 5) == 0) return std::atoi(argv[1] + 5);
    if (argc > 1 && std::strcmp(argv[1], "kill") == 0) kill(getpid(), SIGKILL);
    if (argc > 1 && std::strcmp(argv[1], "stderr") == 0) std::fputs("on stderr\n", stderr);
    return 0;
}
