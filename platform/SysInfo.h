#pragma once

#include <cstdint>
#include <string>

#include "Platform.h"

namespace tolvane {

inline constexpr std::size_t RegistryBufferSize = 1024;

// Reads root\keyPath\valueName into text. Returns whether it was found; text is empty when not.
bool GetKeyValue(Platform& platform, std::uint32_t root, const std::string& keyPath,
                 const std::string& valueName, std::string& text);

// Finds the system information program from the registry and starts it. Returns false when it
// is unavailable for any reason, the program failing to start included.
bool StartSysInfo(Platform& platform);

} // namespace tolvane
