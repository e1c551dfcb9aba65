// The Windows backend against the real registry, file system and process start (Wine's, when
// cross-built). Each test writes the keys it needs itself and removes them again, and puts back
// the system information keys as the machine had them.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "SysInfo.h"
#include "Win32Platform.h"

namespace {

const char* const TestKey = "SOFTWARE\\TolvaneTest";
const char* const ValuesKey = "SOFTWARE\\TolvaneTest\\Values";
const char* const InfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char* const LocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const char* const StartedLog = "C:\\tolvane-started.txt";

// One value of a key, as the registry keeps it.
struct Value {
    std::string name;
    DWORD type;
    std::vector<BYTE> data;
};

// The values of a key, or nothing when there is no such key.
std::optional<std::vector<Value>> ReadKey(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<Value> values;
    for (DWORD index = 0;; ++index) {
        char name[16384];
        DWORD nameSize = sizeof name;
        DWORD type = 0;
        BYTE data[16384];
        DWORD dataSize = sizeof data;
        if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize) !=
            ERROR_SUCCESS) {
            break;
        }
        values.push_back({name, type, {data, data + dataSize}});
    }
    RegCloseKey(key);
    return values;
}

LONG WriteValue(const char* path, const std::string& name, DWORD type, const void* data,
                DWORD size) {
    HKEY key = nullptr;
    LONG status =
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    status = RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return status;
}

void SetText(const char* key, const std::string& name, const std::string& text,
             bool withZero = true) {
    const auto size = static_cast<DWORD>(text.size() + (withZero ? 1 : 0));
    ASSERT_EQ(WriteValue(key, name, REG_SZ, text.c_str(), size), ERROR_SUCCESS) << name;
}

void SetNumber(const char* key, const std::string& name, DWORD number) {
    ASSERT_EQ(WriteValue(key, name, REG_DWORD, &number, sizeof number), ERROR_SUCCESS) << name;
}

void SetBinary(const char* key, const std::string& name, std::vector<BYTE> bytes) {
    ASSERT_EQ(WriteValue(key, name, REG_BINARY, bytes.data(), DWORD(bytes.size())), ERROR_SUCCESS)
        << name;
}

void DeleteKey(const char* path) {
    const LONG status = RegDeleteTreeA(HKEY_LOCAL_MACHINE, path);
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, path); // the tree's own key
    }
}

std::string ReadStartedLog() {
    std::ifstream log(StartedLog);
    return std::string(std::istreambuf_iterator<char>(log), {});
}

// The folder of this program, where the build puts the stand-in program too.
std::string OwnFolder() {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    return path.substr(0, path.find_last_of("\\/"));
}

// Writes and removes registry keys and stand-in programs for one test. The system information
// keys the machine had before are put back as they were.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        savedInfo_ = ReadKey(InfoKey);
        savedLocation_ = ReadKey(LocationKey);
        DeleteKey(TestKey);
        DeleteKey(InfoKey);
        DeleteKey(LocationKey);
        DeleteFileA(StartedLog);
    }

    void TearDown() override {
        DeleteKey(TestKey);
        Restore(InfoKey, savedInfo_);
        Restore(LocationKey, savedLocation_);
        for (auto it = programs_.rbegin(); it != programs_.rend(); ++it) {
            DeleteFileA(it->c_str());
        }
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
            RemoveDirectoryA(it->c_str());
        }
        DeleteFileA(StartedLog);
    }

    // Makes the folder and those it is in, and removes them after the test.
    void AddFolder(const std::string& path) {
        for (size_t at = 3;; ++at) { // past the drive's "C:\"
            at = path.find('\\', at);
            const std::string folder = path.substr(0, at);
            if (CreateDirectoryA(folder.c_str(), nullptr)) {
                folders_.push_back(folder);
            }
            if (at == std::string::npos) {
                return;
            }
        }
    }

    // Copies the stand-in program, which records its start, to the path, making its folders.
    void AddProgram(const std::string& path) {
        AddFolder(path.substr(0, path.find_last_of('\\')));
        const std::string program = OwnFolder() + "\\fake_program.exe";
        ASSERT_TRUE(CopyFileA(program.c_str(), path.c_str(), FALSE))
            << program << " to " << path << ": error " << GetLastError();
        programs_.push_back(path);
    }

    // The start does not wait for the program; wait here for its record, then give a wrongly
    // started second program the time to show up.
    static std::string WaitForStarted() {
        std::string log;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (log.empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            log = ReadStartedLog();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return ReadStartedLog();
    }

private:
    static void Restore(const char* path, const std::optional<std::vector<Value>>& saved) {
        DeleteKey(path);
        if (!saved) {
            return;
        }
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            ADD_FAILURE() << "could not put back " << path;
            return;
        }
        for (const Value& v : *saved) {
            RegSetValueExA(key, v.name.c_str(), 0, v.type, v.data.data(), DWORD(v.data.size()));
        }
        RegCloseKey(key);
    }

    std::optional<std::vector<Value>> savedInfo_;
    std::optional<std::vector<Value>> savedLocation_;
    std::vector<std::string> programs_;
    std::vector<std::string> folders_;
};

struct ValueCase {
    const char* name;
    void (*write)();    // writes the value under ValuesKey as "Value"
    std::string before; // the text before the read
    bool found;
    std::string text;
};

class ReadsValue : public Registry, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ReadsValue, AsTheToolSeesIt) {
    const ValueCase& c = GetParam();
    c.write();
    tolvane::Win32Platform platform;
    std::string text = c.before;
    const bool found =
        tolvane::GetKeyValue(platform, tolvane::RootLocalMachine, ValuesKey, "Value", text);
    EXPECT_EQ(found, c.found);
    // Long texts are told by their length, to keep the log readable.
    if (text.size() > 80 || c.text.size() > 80) {
        EXPECT_EQ(text.size(), c.text.size());
        EXPECT_TRUE(text == c.text);
    } else {
        EXPECT_EQ(text, c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Registry, ReadsValue,
    ::testing::Values(
        ValueCase{"TextWithItsZero",
                  [] {
                      SetText(ValuesKey, "Value", "C:\\Program Files\\With Zero\\info.exe");
                      SetText(ValuesKey, "Other", "not this");
                  },
                  "x", true, "C:\\Program Files\\With Zero\\info.exe"},
        ValueCase{"TextStoredWithoutItsZero", [] { SetText(ValuesKey, "Value", "ABC", false); },
                  "x", true, "ABC"},
        ValueCase{"NumberAsHexOfItsBytesLastFirst",
                  [] { SetNumber(ValuesKey, "Value", 0x0A0B0C0D); }, "x", true, "&h0A0B0C0D"},
        ValueCase{"TextLongerThanTheBuffer",
                  [] { SetText(ValuesKey, "Value", std::string(1100, 'L')); }, "x", false, ""},
        // The 1024-byte buffer's edge: 1023 characters and the zero fill it, 1024 do not fit.
        ValueCase{"TextOf1023CharactersFillsTheBuffer",
                  [] { SetText(ValuesKey, "Value", std::string(1023, 'F')); }, "x", true,
                  std::string(1023, 'F')},
        ValueCase{"TextOf1024CharactersIsOneByteTooLong",
                  [] { SetText(ValuesKey, "Value", std::string(1024, 'O')); }, "x", false, ""},
        ValueCase{"ValueOfAnotherTypeLeavesTheText",
                  [] { SetBinary(ValuesKey, "Value", {1, 2, 3, 4}); }, "kept", true, "kept"},
        ValueCase{"MissingValue", [] { SetText(ValuesKey, "Other", "not this"); }, "x", false, ""},
        ValueCase{"MissingKey", [] {}, "x", false, ""}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST_F(Registry, ReadRightsAreAllThatIsAskedForAndEnough) {
    SetText(ValuesKey, "Value", "x");
    EXPECT_EQ(tolvane::KeyReadRights, static_cast<std::uint32_t>(KEY_READ));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ValuesKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    if (key) {
        RegCloseKey(key);
    }
}

TEST_F(Registry, WithoutEitherKeyNothingStarts) {
    tolvane::Win32Platform platform;
    EXPECT_FALSE(tolvane::StartSysInfo(platform));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ReadStartedLog(), "");
}

// A path with spaces, beside a trap that a command line split at the first space would start.
TEST_F(Registry, StartsTheProgramTheFirstKeyNames) {
    const std::string program =
        "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe";
    AddProgram(program);
    AddProgram("C:\\Program.exe");
    SetText(InfoKey, "PATH", program);
    tolvane::Win32Platform platform;
    EXPECT_TRUE(tolvane::StartSysInfo(platform));
    EXPECT_EQ(WaitForStarted(), program + "\n");
}

TEST_F(Registry, AFirstKeyNamingAMissingProgramStartsNothing) {
    SetText(InfoKey, "PATH", "C:\\Missing\\msinfo32.exe");
    tolvane::Win32Platform platform;
    EXPECT_FALSE(tolvane::StartSysInfo(platform));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ReadStartedLog(), "");
}

TEST_F(Registry, TheSecondKeyNamesTheFolderOfTheProgram) {
    SetText(LocationKey, "MSINFO", "C:\\Tolvane Info");
    AddFolder("C:\\Tolvane Info");
    tolvane::Win32Platform platform;
    // The folder without the program.
    EXPECT_FALSE(tolvane::StartSysInfo(platform));
    AddProgram("C:\\Tolvane Info\\MSINFO32.EXE");
    EXPECT_TRUE(tolvane::StartSysInfo(platform));
    EXPECT_EQ(WaitForStarted(), "C:\\Tolvane Info\\MSINFO32.EXE\n");
}

} // namespace
