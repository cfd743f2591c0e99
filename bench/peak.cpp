// Runs a command and tells its wall time and peak memory, from wait4's
// resource use of that child alone.
//
//   bench-peak --report FILE COMMAND [ARG]...
//
// FILE gets one line: the seconds taken and the child's maximum resident set
// size in KB. The exit status is the command's.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4 || std::strcmp(argv[1], "--report") != 0) {
        std::fprintf(stderr, "usage: bench-peak --report FILE COMMAND [ARG]...\n");
        return 2;
    }
    const char* report = argv[2];
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("bench-peak: fork");
        return 2;
    }
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        std::fprintf(stderr, "bench-peak: %s: %s\n", argv[3], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    struct rusage ru;
    while (wait4(pid, &status, 0, &ru) < 0) {
        if (errno != EINTR) {
            std::perror("bench-peak: wait4");
            return 2;
        }
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    double seconds = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
    FILE* f = std::fopen(report, "w");
    if (!f || std::fprintf(f, "%.6f %ld\n", seconds, ru.ru_maxrss) < 0 || std::fclose(f) != 0) {
        std::fprintf(stderr, "bench-peak: cannot write %s\n", report);
        return 2;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
