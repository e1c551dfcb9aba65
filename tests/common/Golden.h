#pragma once

#include <QString>

// Whole script texts that more than one suite checks.
namespace golden {

inline const QString Banner =
    QStringLiteral("//###############################################//\r\n"
                   "//#     Created by Tolvane Script Generator\r\n"
                   "//#      By the Tolvane Scripting Circle\r\n"
                   "//# Site: https://tolvane.example.org/\r\n"
                   "//# Free to use, share and change on your own game server.\r\n"
                   "//###############################################//\r\n");

// Sword, One, No; I_New_Sword, Moss Sword, 025, 5-10, 40, 6, 120; Longsword.
inline const QString MossSword =
    Banner + QStringLiteral("[Itemdef i_new_sword]\r\n"
                            "ID=0f61\r\n"
                            "Name=Moss Sword\r\n"
                            "Type=t_weapon_sword\r\n"
                            "Dam=5,10\r\n"
                            "Skill=Swordsmanship\r\n"
                            "Twohands=N\r\n"
                            "Weight=6\r\n"
                            "Reqstr=40\r\n"
                            "\r\n"
                            "Category=TolvaneGen\r\n"
                            "Subsection=Weapons\r\n"
                            "Description=Moss Sword\r\n"
                            "\r\n"
                            "ON=@Create\r\n"
                            "Hitpoints=120\r\n"
                            "Color=025\r\n"
                            "\r\n"
                            "ON=@Click\r\n"
                            "SRC.MESSAGE You see a faded inscription.\r\n"
                            "SRC.MESSAGE It reads 'Made By TolvaneScriptGen'\r\n"
                            "\r\n"
                            "[EOF]");

} // namespace golden
