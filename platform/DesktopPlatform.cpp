#include "DesktopPlatform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool FileExistsAt(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

class ProgramPathKey final : public RegistryKey {
public:
    explicit ProgramPathKey(std::string path) : path_(std::move(path)) {}

    long QueryValue(const std::string& name, std::uint32_t& type, unsigned char* data,
                    std::uint32_t& size) override {
        if (!SameIgnoringCase(name, "PATH")) {
            return StatusNotFound;
        }
        const auto needed = static_cast<std::uint32_t>(path_.size() + 1); // with its zero
        const bool fits = needed <= size;
        type = ValueTypeText;
        size = needed;
        if (!fits) {
            return StatusMoreData;
        }
        std::memcpy(data, path_.c_str(), needed);
        return StatusSuccess;
    }

private:
    std::string path_;
};

// Ignored signals and the signal mask pass through exec, and a library in our process may
// have ignored SIGPIPE or blocked signals; the started program must begin as from a shell.
// Only async-signal-safe calls, since it runs between fork and exec.
void ResetSignals() {
    struct sigaction byDefault{};
    byDefault.sa_handler = SIG_DFL;
    ::sigemptyset(&byDefault.sa_mask);
    for (int number = 1; number < NSIG; ++number) {
        ::sigaction(number, &byDefault, nullptr); // refused for SIGKILL, SIGSTOP: harmless
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

} // namespace

const std::vector<std::string>& DesktopPlatform::KnownPrograms() {
    static const std::vector<std::string> programs{"hardinfo2", "hardinfo", "kinfocenter",
                                                   "lshw-gtk"};
    return programs;
}

const std::vector<std::string>& DesktopPlatform::SystemProgramFolders() {
    static const std::vector<std::string> folders{"/usr/local/bin", "/usr/bin", "/bin"};
    return folders;
}

DesktopPlatform::DesktopPlatform(std::vector<std::string> folders) : folders_(std::move(folders)) {}

std::string DesktopPlatform::FindProgram() const {
    for (const std::string& program : KnownPrograms()) {
        for (const std::string& folder : folders_) {
            const std::string path = folder + "/" + program;
            if (::access(path.c_str(), X_OK) == 0 && FileExistsAt(path)) {
                return path;
            }
        }
    }
    return {};
}

long DesktopPlatform::OpenKey(std::uint32_t root, const std::string& path, std::uint32_t,
                              std::unique_ptr<RegistryKey>& key) {
    if (root != RootLocalMachine ||
        !SameIgnoringCase(path, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO")) {
        return StatusNotFound;
    }
    std::string program = FindProgram();
    if (program.empty()) {
        return StatusNotFound;
    }
    key = std::make_unique<ProgramPathKey>(std::move(program));
    return StatusSuccess;
}

bool DesktopPlatform::FileExists(const std::string& path) {
    return FileExistsAt(path);
}

bool DesktopPlatform::StartProgram(const std::string& path) {
    if (!FileExistsAt(path)) {
        return false;
    }
    // Started through a grandchild, so that no zombie is left for us to reap; the pipe tells
    // whether the program was really started.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ResetSignals();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            ::execv(path.c_str(), argv);
            const int error = errno;
            [[maybe_unused]] const auto written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            [[maybe_unused]] const auto written = ::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return got == 0;
}

} // namespace tolvane
