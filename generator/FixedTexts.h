#pragma once

#include <QStringView>

// The texts of the build that stand in captions, the script banner and the About window.
namespace tolvane {

inline constexpr QStringView ToolName = u"Tolvane Script Generator";
inline constexpr QStringView VersionText = u"v0.1 Beta";
inline constexpr QStringView AuthorCredit = u"By the Tolvane Scripting Circle";
inline constexpr QStringView SiteAddress = u"https://tolvane.example.org/";
inline constexpr QStringView HeaderNotice =
    u"Free to use, share and change on your own game server.";
inline constexpr QStringView LegalWarning =
    u"Warning: this program is protected by copyright law. Copying or passing it on "
    u"without permission, in whole or in part, is not allowed and may be punished "
    u"to the full extent of the law.";

} // namespace tolvane
