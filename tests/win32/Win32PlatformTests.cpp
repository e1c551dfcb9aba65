// The Windows backend against Wine's real registry, file system and process start.
// run-wine-tests.sh makes the keys with `wine reg` before each phase:
//
//   win32_platform_tests values | unavailable | started "<program path>"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "SysInfo.h"
#include "Win32Platform.h"

namespace {

int failures = 0;

void Check(bool ok, const char* what, const std::string& detail = {}) {
    std::printf("%s: %s%s%s\n", ok ? "ok" : "FAILED", what, detail.empty() ? "" : " -- ",
                detail.c_str());
    failures += ok ? 0 : 1;
}

const char* const Values = "SOFTWARE\\TolvaneTest\\Values";

void CheckValue(const char* what, const char* key, const char* name, const std::string& before,
                bool expectFound, const std::string& expectText) {
    tolvane::Win32Platform platform;
    std::string text = before;
    const bool found = tolvane::GetKeyValue(platform, tolvane::RootLocalMachine, key, name, text);
    // Long texts are told by their length, to keep the log readable.
    const std::string shown =
        text.size() > 80 ? std::to_string(text.size()) + " characters" : "'" + text + "'";
    Check(found == expectFound && text == expectText, what,
          "found " + std::to_string(found) + ", text " + shown);
}

int ValuesPhase() {
    CheckValue("text value with its terminating zero", Values, "WithZero", "x", true,
               "C:\\Program Files\\With Zero\\info.exe");
    CheckValue("text value stored without a terminating zero", Values, "NoZero", "x", true, "ABC");
    CheckValue("number value as &h and its bytes, last first", Values, "Number", "x", true,
               "&h0A0B0C0D");
    CheckValue("text value longer than the buffer", Values, "Long", "x", false, "");
    CheckValue("text value of 1023 characters fills the buffer with its zero", Values, "Fill", "x",
               true, std::string(1023, 'F'));
    CheckValue("text value of 1024 characters is one byte too long", Values, "Over", "x", false,
               "");
    CheckValue("value of another type leaves the text", Values, "Binary", "kept", true, "kept");
    CheckValue("missing value", Values, "Nothing", "x", false, "");
    CheckValue("missing key", "SOFTWARE\\TolvaneTest\\NoSuchKey", "PATH", "x", false, "");

    // Read rights are all that is asked for, and are enough.
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, Values, 0, KEY_READ, &key);
    Check(status == ERROR_SUCCESS && tolvane::KeyReadRights == KEY_READ, "KEY_READ opens the key");
    if (key) {
        RegCloseKey(key);
    }
    return failures;
}

std::string StartedLog() {
    std::ifstream log("C:\\tolvane-started.txt");
    return std::string(std::istreambuf_iterator<char>(log), {});
}

int StartedPhase(const std::string& expected) {
    DeleteFileA("C:\\tolvane-started.txt");
    tolvane::Win32Platform platform;
    Check(tolvane::StartSysInfo(platform), "StartSysInfo reports the program started");
    // The start does not wait for the program, so wait here for its record.
    std::string log;
    for (int i = 0; i < 200 && log.empty(); ++i) {
        Sleep(100);
        log = StartedLog();
    }
    Sleep(500); // room for a wrongly started second program to show up
    log = StartedLog();
    Check(log == expected + "\n", "exactly the named program ran", log);
    return failures;
}

int UnavailablePhase() {
    DeleteFileA("C:\\tolvane-started.txt");
    tolvane::Win32Platform platform;
    Check(!tolvane::StartSysInfo(platform), "StartSysInfo reports it unavailable");
    Sleep(500);
    Check(StartedLog().empty(), "nothing ran");
    return failures;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string phase = argc > 1 ? argv[1] : "";
    if (phase == "values") {
        return ValuesPhase();
    }
    if (phase == "unavailable") {
        return UnavailablePhase();
    }
    if (phase == "started" && argc > 2) {
        return StartedPhase(argv[2]);
    }
    std::fprintf(stderr, "usage: win32_platform_tests values|unavailable|started PATH\n");
    return 2;
}
