/*
 * Tests GetKeyValue and StartSysInfo against a FakePlatform, whose maps stand in for registry keys
 * and files and whose records show what was opened, closed and started. The GetKeyValue tests fix
 * how stored bytes become text and that opened keys are closed again. The StartSysInfo tests fix
 * the order of the two lookups and that failures come back as false. Each case uses a new
 * platform, so its counts start afresh.
 */
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "SysInfo.h"

using namespace tolvane;
using tolvane::testing::FakePlatform;

namespace {

const std::string InfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string LocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";

// Takes the bytes exactly as given, where FakePlatform::Text adds a closing zero unless told not
// to.
FakePlatform::Value Raw(std::uint32_t type, std::vector<unsigned char> bytes) {
    return {type, std::move(bytes)};
}

struct ValueCase {
    const char* name;
    FakePlatform::Value value;
    // What the text holds before the call. It tells a result that was emptied, as for an overlong
    // text, from one left alone, as for the types that are not read.
    std::string before;
    bool found;
    std::string text;
};

TEST(GetKeyValue, ReadsEachKindOfValue) {
    const std::string longText(RegistryBufferSize, 'L'); // with its zero, one byte too many
    // Numbers are written from the last byte to the first: 0D 0C 0B 0A gives &h0A0B0C0D. A zero
    // top byte is dropped but the next zero stays, so 05 01 00 00 gives &h000105 with six digits.
    const ValueCase cases[] = {
        {"text with its zero", FakePlatform::Text("C:\\Info\\msinfo32.exe"), "x", true,
         "C:\\Info\\msinfo32.exe"},
        {"text without a zero", FakePlatform::Text("ABC", false), "x", true, "ABC"},
        {"only one zero is dropped", Raw(ValueTypeText, {'A', 0, 0}), "x", true,
         std::string("A\0", 2)},
        {"empty text", Raw(ValueTypeText, {}), "x", true, ""},
        {"text filling the buffer", FakePlatform::Text(std::string(1023, 'F')), "x", true,
         std::string(1023, 'F')},
        {"text longer than the buffer", FakePlatform::Text(longText), "x", false, ""},
        {"ANSI bytes kept as they are", FakePlatform::Text("C:\\Caf\xE9"), "x", true,
         "C:\\Caf\xE9"},
        {"number, last byte first", Raw(ValueTypeNumber, {0x0D, 0x0C, 0x0B, 0x0A}), "x", true,
         "&h0A0B0C0D"},
        {"number with a zero top byte loses it", Raw(ValueTypeNumber, {0x05, 0x01, 0x00, 0x00}),
         "x", true, "&h000105"},
        {"expandable text is another type", Raw(2, {'%', 'X', '%', 0}), "kept", true, "kept"},
        {"binary is another type", Raw(3, {1, 2, 3}), "kept", true, "kept"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.keys["K"]["V"] = c.value;
        std::string text = c.before;
        EXPECT_EQ(GetKeyValue(platform, RootLocalMachine, "K", "V", text), c.found);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(platform.openKeys, 0) << "a key was left open";
    }
}

TEST(GetKeyValue, AsksForReadRightsAndClosesOnlyOpenedKeys) {
    FakePlatform platform;
    platform.keys["K"]["V"] = FakePlatform::Text("v");
    std::string text = "x";

    EXPECT_FALSE(GetKeyValue(platform, RootLocalMachine, "Missing", "V", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(platform.closes, 0); // nothing was opened, so nothing is closed

    text = "x";
    // Here the key opens and the value is missing, so the failure path must still close the key.
    EXPECT_FALSE(GetKeyValue(platform, RootLocalMachine, "K", "Missing", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(platform.closes, 1);

    EXPECT_TRUE(GetKeyValue(platform, RootLocalMachine, "K", "V", text));
    EXPECT_EQ(platform.closes, 2);
    EXPECT_EQ(platform.openKeys, 0);

    // Three calls, three openings, the failed one included. Without this count, an empty list
    // would pass the loop below.
    ASSERT_EQ(platform.accessAsked.size(), 3u);
    for (std::uint32_t access : platform.accessAsked) {
        EXPECT_EQ(access, 0x20019u); // KEY_READ, never set-value or create-sub-key
    }
    for (std::uint32_t root : platform.roots) {
        // The value of HKEY_LOCAL_MACHINE as a literal, so a wrong RootLocalMachine constant fails
        // here.
        EXPECT_EQ(root, 0x80000002u);
    }
}

TEST(StartSysInfo, FirstKeyStartsItsPathAndNeverReadsTheSecond) {
    FakePlatform platform;
    const std::string path = "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\x.exe";
    platform.keys[InfoKey]["PATH"] = FakePlatform::Text(path);
    // Filled in so that a second lookup would have something to find.
    platform.keys[LocationKey]["MSINFO"] = FakePlatform::Text("C:\\Elsewhere");

    // No file is registered with the platform, so a path from the first key is started without
    // asking whether it exists.
    EXPECT_TRUE(StartSysInfo(platform));
    EXPECT_EQ(platform.started, std::vector<std::string>{path});
    EXPECT_EQ(platform.opened, std::vector<std::string>{InfoKey});
}

TEST(StartSysInfo, SecondKeyNeedsTheProgramInItsFolder) {
    FakePlatform platform;
    platform.keys[LocationKey]["MSINFO"] = FakePlatform::Text("C:\\Info Tools");
    // The folder is known but the program is not in it, so both keys are tried, in this order, and
    // nothing is started.
    EXPECT_FALSE(StartSysInfo(platform));
    EXPECT_TRUE(platform.started.empty());
    EXPECT_EQ(platform.opened, (std::vector<std::string>{InfoKey, LocationKey}));

    // The folder from the registry and the program's name are joined with a backslash.
    platform.files.insert("C:\\Info Tools\\MSINFO32.EXE");
    EXPECT_TRUE(StartSysInfo(platform));
    EXPECT_EQ(platform.started, std::vector<std::string>{"C:\\Info Tools\\MSINFO32.EXE"});
}

TEST(StartSysInfo, EveryFailureIsUnavailable) {
    {
        SCOPED_TRACE("no keys");
        FakePlatform platform;
        EXPECT_FALSE(StartSysInfo(platform));
    }
    {
        SCOPED_TRACE("first key without its value");
        FakePlatform platform;
        platform.keys[InfoKey]["Other"] = FakePlatform::Text("x");
        EXPECT_FALSE(StartSysInfo(platform));
        EXPECT_EQ(platform.openKeys, 0);
    }
    {
        SCOPED_TRACE("program fails to start");
        FakePlatform platform;
        platform.keys[InfoKey]["PATH"] = FakePlatform::Text("C:\\gone.exe");
        platform.startSucceeds = false;
        EXPECT_FALSE(StartSysInfo(platform));
        // The attempt is recorded although it failed, and there must be no second one.
        EXPECT_EQ(platform.started.size(), 1u);
    }
    {
        SCOPED_TRACE("the system throws");
        FakePlatform platform;
        platform.throwOnOpen = true;
        // An exception from the platform must turn into false; if it escaped, the test would fail.
        EXPECT_FALSE(StartSysInfo(platform));
    }
}

} // namespace
