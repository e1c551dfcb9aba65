#include "Win32Platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tolvane {

namespace {

// Owns an open key and closes it when it goes.
class Win32Key final : public RegistryKey {
public:
    explicit Win32Key(HKEY key) : key_(key) {}
    ~Win32Key() override { RegCloseKey(key_); }
    Win32Key(const Win32Key&) = delete;
    Win32Key& operator=(const Win32Key&) = delete;

    long QueryValue(const std::string& name, std::uint32_t& type, unsigned char* data,
                    std::uint32_t& size) override {
        DWORD valueType = 0;
        DWORD valueSize = size;
        const LONG status =
            RegQueryValueExA(key_, name.c_str(), nullptr, &valueType, data, &valueSize);
        type = valueType;
        size = valueSize;
        return status;
    }

private:
    HKEY key_;
};

// The predefined roots are small negative numbers widened to a handle.
HKEY RootHandle(std::uint32_t root) {
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

} // namespace

long Win32Platform::OpenKey(std::uint32_t root, const std::string& path, std::uint32_t access,
                            std::unique_ptr<RegistryKey>& key) {
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExA(RootHandle(root), path.c_str(), 0, access, &opened);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    key = std::make_unique<Win32Key>(opened);
    return ERROR_SUCCESS;
}

bool Win32Platform::FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Platform::StartProgram(const std::string& path) {
    // The program is named by its path alone, so that a path with spaces can never be split
    // into another program (C:\Program.exe for C:\Program Files\...).
    std::string commandLine = "\"" + path + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace tolvane
