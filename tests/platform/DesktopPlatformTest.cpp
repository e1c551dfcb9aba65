#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DesktopPlatform.h"
#include "SysInfo.h"

using namespace tolvane;
namespace fs = std::filesystem;

namespace {

// Ends the test process if a test runs for far too long, as it does when a start never
// returns, so that a hang fails the test instead of stalling the run.
class HangGuard {
public:
    HangGuard() {
        struct sigaction onAlarm{};
        onAlarm.sa_handler = [](int) {
            static const char text[] = "hung: a program start did not return\n";
            [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, sizeof text - 1);
            ::_exit(3);
        };
        ::sigaction(SIGALRM, &onAlarm, &before_);
        ::alarm(20);
    }
    ~HangGuard() {
        ::alarm(0);
        ::sigaction(SIGALRM, &before_, nullptr);
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    struct sigaction before_{};
};

// A program that runs for seconds, in a program folder. On starting it records its process id,
// then its process group and session, then its blocked and ignored signals as the kernel shows them
// (with builtins alone, since the shell blocks every signal while it forks); on ending, an end
// record.
constexpr const char* LongProgram = R"(#!/bin/sh
dir=${0%/*}/..
echo $$ > "$dir/pid"
read -r _ _ _ _ group session _ < /proc/$$/stat
echo "$group $session" > "$dir/session"
while read -r key value; do
  case $key in SigBlk: | SigIgn:) echo "$key $value" ;; esac
done < /proc/$$/status > "$dir/started.part"
mv "$dir/started.part" "$dir/started"
sleep 5
: > "$dir/ended"
)";

// A temporary program folder; fake programs in it record their start in a file beside them.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tolvane-programs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin with space");
        fs::create_directories(dir_ / "second");
    }
    void TearDown() override {
        // A long-running stand-in leads its own session; end it and whatever it started.
        if (std::ifstream pidFile(Pid()); pidFile) {
            pid_t pid = 0;
            if (pidFile >> pid && pid > 1) {
                ::kill(-pid, SIGKILL);
            }
        }
        fs::remove_all(dir_);
    }

    std::string Folder() const { return (dir_ / "bin with space").string(); }
    std::string SecondFolder() const { return (dir_ / "second").string(); }
    fs::path Record() const { return dir_ / "started"; }
    fs::path Ended() const { return dir_ / "ended"; }
    fs::path Pid() const { return dir_ / "pid"; }
    fs::path Session() const { return dir_ / "session"; }

    std::string AddProgram(const std::string& name, bool executable = true,
                           const std::string& folder = "bin with space") {
        const fs::path program = dir_ / folder / name;
        std::ofstream(program) << "#!/bin/sh\necho \"$0\" >> '" << Record().string() << "'\n";
        ::chmod(program.c_str(), executable ? 0755 : 0644);
        return program.string();
    }

    std::string AddLongProgram(const std::string& name) {
        const fs::path program = dir_ / "bin with space" / name;
        std::ofstream(program) << LongProgram;
        ::chmod(program.c_str(), 0755);
        return program.string();
    }

    // The start does not wait for the program; wait here for its record.
    std::string WaitForRecord() const {
        for (int i = 0; i < 200 && !fs::exists(Record()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        std::ifstream in(Record());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
    HangGuard hangGuard_;
};

// Children of this process that are still running or not yet reaped; none is the answer.
std::string ChildrenLeft() {
    int status = 0;
    const pid_t found = ::waitpid(-1, &status, WNOHANG);
    if (found < 0 && errno == ECHILD) {
        return "none";
    }
    return found > 0 ? "an unreaped child " + std::to_string(found) : "a running child";
}

std::string ReadPath(DesktopPlatform& platform) {
    std::string text;
    GetKeyValue(platform, RootLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                text);
    return text;
}

TEST_F(ProgramFolder, AnswersThePathOfAnInstalledProgramAndStartsIt) {
    const std::string program = AddProgram("hardinfo");
    DesktopPlatform platform({Folder()});

    EXPECT_EQ(ReadPath(platform), program);
    EXPECT_TRUE(StartSysInfo(platform));
    EXPECT_EQ(WaitForRecord(), program + "\n");
}

TEST_F(ProgramFolder, PrefersTheEarlierProgramOfTheList) {
    AddProgram("lshw-gtk");
    const std::string kde = AddProgram("kinfocenter");
    DesktopPlatform platform({Folder()});
    EXPECT_EQ(ReadPath(platform), kde);
}

// The program list says which program is wanted; the folders only where to look for it.
TEST_F(ProgramFolder, PrefersTheEarlierProgramOverTheEarlierFolder) {
    AddProgram("lshw-gtk", true, "bin with space");
    const std::string preferred = AddProgram("hardinfo", true, "second");
    DesktopPlatform platform({Folder(), SecondFolder()});
    EXPECT_EQ(ReadPath(platform), preferred);
    // Within one program, the earlier folder.
    const std::string first = AddProgram("hardinfo", true, "bin with space");
    EXPECT_EQ(ReadPath(platform), first);
}

TEST_F(ProgramFolder, WithoutAProgramNothingIsAnswered) {
    AddProgram("hardinfo", false); // not executable
    AddProgram("some-other-tool");
    DesktopPlatform platform({Folder()});

    EXPECT_EQ(ReadPath(platform), "");
    std::string text = "x";
    EXPECT_FALSE(GetKeyValue(platform, RootLocalMachine,
                             "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", text));
    EXPECT_FALSE(StartSysInfo(platform));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(Record()));
}

TEST_F(ProgramFolder, AnswersOnlyTheOneValue) {
    AddProgram("hardinfo");
    DesktopPlatform platform({Folder()});
    std::string text = "x";
    EXPECT_FALSE(GetKeyValue(platform, RootLocalMachine,
                             "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "Other", text));
    EXPECT_FALSE(GetKeyValue(platform, 0x80000001, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                             "PATH", text));
}

TEST_F(ProgramFolder, StartFailsForAMissingOrBrokenProgram) {
    DesktopPlatform platform({Folder()});
    EXPECT_FALSE(platform.StartProgram(Folder() + "/missing"));
    const std::string broken = AddProgram("broken", false);
    EXPECT_FALSE(platform.StartProgram(broken));
    EXPECT_EQ(ChildrenLeft(), "none");
    EXPECT_FALSE(platform.FileExists(Folder())); // a folder is not a file
    EXPECT_TRUE(platform.FileExists(broken));
}

// The About window waits on this call, so it must come back as soon as the program runs.
TEST_F(ProgramFolder, StartReturnsWhileTheProgramRunsAndLeavesNoChild) {
    const std::string program = AddLongProgram("hardinfo");
    DesktopPlatform platform({Folder()});

    ASSERT_TRUE(platform.StartProgram(program));
    EXPECT_FALSE(fs::exists(Ended())) << "the start waited for the program to end";
    EXPECT_EQ(ChildrenLeft(), "none");
    EXPECT_FALSE(WaitForRecord().empty()) << "the program did not start";
    EXPECT_FALSE(fs::exists(Ended())) << "the program ended before its time";
}

// Closing the terminal the tool came from, or Ctrl+C there, reaches the tool's session and
// process group; the program it started lives on.
TEST_F(ProgramFolder, ProgramLeadsASessionOfItsOwn) {
    const std::string program = AddLongProgram("hardinfo");
    DesktopPlatform platform({Folder()});
    ASSERT_TRUE(platform.StartProgram(program));
    ASSERT_FALSE(WaitForRecord().empty()) << "the program did not start";
    pid_t pid = 0;
    std::ifstream(Pid()) >> pid;
    pid_t group = 0;
    pid_t session = 0;
    std::ifstream(Session()) >> group >> session;
    ASSERT_GT(pid, 1);
    EXPECT_NE(session, ::getsid(0));
    EXPECT_NE(group, ::getpgrp());
    EXPECT_EQ(session, pid) << "not the leader of its session";
    EXPECT_EQ(group, pid) << "not the leader of its process group";
}

TEST_F(ProgramFolder, ProgramStartsWithNoSignalBlockedOrIgnored) {
    const std::string program = AddLongProgram("hardinfo");
    DesktopPlatform platform({Folder()});
    // As a library in the tool might leave them.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    struct sigaction pipeBefore{};
    struct sigaction usr2Before{};
    ::sigaction(SIGPIPE, &ignore, &pipeBefore);
    ::sigaction(SIGUSR2, &ignore, &usr2Before);
    sigset_t blocked;
    sigset_t maskBefore;
    ::sigemptyset(&blocked);
    ::sigaddset(&blocked, SIGTERM);
    ::sigaddset(&blocked, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &maskBefore);

    const bool started = platform.StartProgram(program);

    ::pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
    ::sigaction(SIGUSR2, &usr2Before, nullptr);
    ::sigaction(SIGPIPE, &pipeBefore, nullptr);
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForRecord(), "SigBlk: 0000000000000000\n"
                               "SigIgn: 0000000000000000\n");
    EXPECT_EQ(ChildrenLeft(), "none");
}

} // namespace
