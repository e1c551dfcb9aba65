#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What the About window needs from the operating system: reading the registry, testing for a
// file and starting a program. Texts are the system's narrow (ANSI) strings.
namespace tolvane {

inline constexpr std::uint32_t RootLocalMachine = 0x80000002; // HKEY_LOCAL_MACHINE
inline constexpr std::uint32_t KeyReadRights = 0x20019;       // KEY_READ
inline constexpr std::uint32_t ValueTypeText = 1;             // REG_SZ
inline constexpr std::uint32_t ValueTypeNumber = 4;           // REG_DWORD
inline constexpr long StatusSuccess = 0;                      // ERROR_SUCCESS
inline constexpr long StatusNotFound = 2;                     // ERROR_FILE_NOT_FOUND
inline constexpr long StatusMoreData = 234;                   // ERROR_MORE_DATA

// An open registry key; closes itself when destroyed.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    // Reads a value into the caller's buffer. size is the buffer's size on the way in and the
    // value's size on the way out. Returns a system status, StatusSuccess when read.
    virtual long QueryValue(const std::string& name, std::uint32_t& type, unsigned char* data,
                            std::uint32_t& size) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    // Opens root\path with the given access rights. Sets key only on success.
    virtual long OpenKey(std::uint32_t root, const std::string& path, std::uint32_t access,
                         std::unique_ptr<RegistryKey>& key) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // Starts the program at exactly this path with normal focus and does not wait for it.
    virtual bool StartProgram(const std::string& path) = 0;
};

} // namespace tolvane
