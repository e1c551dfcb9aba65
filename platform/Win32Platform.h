#pragma once

#include "Platform.h"

namespace tolvane {

// The Windows registry, file system and process start, read-only where the registry is concerned.
class Win32Platform final : public Platform {
public:
    long OpenKey(std::uint32_t root, const std::string& path, std::uint32_t access,
                 std::unique_ptr<RegistryKey>& key) override;
    bool FileExists(const std::string& path) override;
    bool StartProgram(const std::string& path) override;
};

} // namespace tolvane
