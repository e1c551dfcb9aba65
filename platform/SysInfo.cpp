#include "SysInfo.h"

#include <algorithm>
#include <array>

namespace tolvane {

bool GetKeyValue(Platform& platform, std::uint32_t root, const std::string& keyPath,
                 const std::string& valueName, std::string& text) {
    // Read rights only: asking for write rights on the machine's keys fails for most users.
    std::unique_ptr<RegistryKey> key;
    if (platform.OpenKey(root, keyPath, KeyReadRights, key) != StatusSuccess || !key) {
        text.clear();
        return false;
    }
    std::array<unsigned char, RegistryBufferSize> buffer{};
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
    std::uint32_t type = 0;
    if (key->QueryValue(valueName, type, buffer.data(), size) != StatusSuccess) {
        text.clear();
        return false;
    }
    std::size_t length = std::min<std::size_t>(size, buffer.size());
    if (length > 0 && buffer[length - 1] == 0) {
        --length;
    }
    if (type == ValueTypeText) {
        text.assign(reinterpret_cast<const char*>(buffer.data()), length);
    } else if (type == ValueTypeNumber) {
        static constexpr char digits[] = "0123456789ABCDEF";
        text = "&h";
        for (std::size_t i = length; i-- > 0;) {
            text += digits[buffer[i] >> 4];
            text += digits[buffer[i] & 0x0F];
        }
    }
    return true;
}

bool StartSysInfo(Platform& platform) {
    try {
        std::string path;
        if (!GetKeyValue(platform, RootLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                         "PATH", path)) {
            if (!GetKeyValue(platform, RootLocalMachine,
                             "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", path)) {
                return false;
            }
            path += "\\MSINFO32.EXE";
            if (!platform.FileExists(path)) {
                return false;
            }
        }
        return platform.StartProgram(path);
    } catch (...) {
        // Whatever the system throws at us, the user hears only that it is unavailable.
        return false;
    }
}

} // namespace tolvane
