// Starts the tool and an empty Qt window of the same size in turn, many times, and reports the
// time from process start to the first window painted and the peak memory of each, with ratios.
//
//   bench_startup [runs]          (default 30; QT_QPA_PLATFORM defaults to offscreen)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Sample {
    double ms;
    double cpuMs; // user and system time, steadier than the clock on a busy machine
    long peakKiB;
};

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool RunOnce(const std::string& program, Sample& sample) {
    int out[2];
    if (pipe(out) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const long long started = NowNs();
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed != 0) {
        close(out[0]);
        return false;
    }
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto at = text.find("shown ");
    if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    const long long shown = std::atoll(text.c_str() + at + 6);
    sample.ms = static_cast<double>(shown - started) / 1e6;
    sample.peakKiB = usage.ru_maxrss;
    sample.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return true;
}

template <typename T> T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string dir = argv[0];
    dir = dir.substr(0, dir.find_last_of('/') + 1);
    constexpr int count = 3;
    const std::string programs[count] = {dir + "tolvane-startup-probe", dir + "empty-window-probe",
                                         dir + "text-window-probe"};
    const char* names[count] = {"tool", "empty Qt window", "window with text"};
    std::vector<double> ms[count];
    std::vector<double> cpu[count];
    std::vector<long> kib[count];
    for (int i = 0; i < runs + 1; ++i) {
        for (int p = 0; p < count; ++p) {
            Sample s{};
            if (!RunOnce(programs[p], s)) {
                std::fprintf(stderr, "%s did not report its first window\n", programs[p].c_str());
                return 1;
            }
            if (i > 0) { // the first round only warms the file cache
                ms[p].push_back(s.ms);
                cpu[p].push_back(s.cpuMs);
                kib[p].push_back(s.peakKiB);
            }
        }
    }
    std::printf("platform %s, %d runs each, medians\n", std::getenv("QT_QPA_PLATFORM"), runs);
    std::printf("%-18s %10s %12s %14s\n", "", "to shown", "cpu time", "peak memory");
    for (int p = 0; p < count; ++p) {
        std::printf("%-18s %7.1f ms %9.1f ms %10ld KiB\n", names[p], Median(ms[p]), Median(cpu[p]),
                    Median(kib[p]));
    }
    for (int p = 1; p < count; ++p) {
        std::printf("tool / %-16s %4.3f x %11.3f x %12.3f x\n", names[p],
                    Median(ms[0]) / Median(ms[p]), Median(cpu[0]) / Median(cpu[p]),
                    static_cast<double>(Median(kib[0])) / static_cast<double>(Median(kib[p])));
    }
    return 0;
}
