#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "DesktopPlatform.h"
#include "SysInfo.h"

using namespace tolvane;
namespace fs = std::filesystem;

namespace {

// A temporary program folder; fake programs in it record their start in a file beside them.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tolvane-programs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin with space");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Folder() const { return (dir_ / "bin with space").string(); }
    fs::path Record() const { return dir_ / "started"; }

    std::string AddProgram(const std::string& name, bool executable = true) {
        const fs::path program = dir_ / "bin with space" / name;
        std::ofstream(program) << "#!/bin/sh\necho \"$0\" >> '" << Record().string() << "'\n";
        ::chmod(program.c_str(), executable ? 0755 : 0644);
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
};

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
    EXPECT_FALSE(platform.FileExists(Folder())); // a folder is not a file
    EXPECT_TRUE(platform.FileExists(broken));
}

} // namespace
