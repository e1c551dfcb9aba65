#pragma once

#include <string>
#include <vector>

#include "Platform.h"

namespace tolvane {

// A Linux desktop has no registry. This answers the one value that leads to the system
// information program, with the first of a few known programs found in the program folders.
class DesktopPlatform final : public Platform {
public:
    // Programs that show a desktop's system information, most fitting first.
    static const std::vector<std::string>& KnownPrograms();
    static const std::vector<std::string>& SystemProgramFolders();

    explicit DesktopPlatform(std::vector<std::string> folders = SystemProgramFolders());

    long OpenKey(std::uint32_t root, const std::string& path, std::uint32_t access,
                 std::unique_ptr<RegistryKey>& key) override;
    bool FileExists(const std::string& path) override;
    bool StartProgram(const std::string& path) override;

private:
    std::string FindProgram() const;

    std::vector<std::string> folders_;
};

} // namespace tolvane
