#pragma once

#include <QString>

namespace tolvane {

enum class WeaponClassChoice { None, Sword, Mace, Bow, Axe, Staff };
enum class HandsChoice { None, One, Two };
enum class CraftingChoice { None, Yes, No };

// The generator state of one run: the user's three choices, the script lines built so far and
// the finished text. A plain record; the operations below and the builder write it.
struct Variables {
    WeaponClassChoice WeaponClass = WeaponClassChoice::None;
    HandsChoice Hands = HandsChoice::None;
    CraftingChoice Crafting = CraftingChoice::None;

    QString strType;
    QString strSkill;
    QString strTwohands;
    QString strID;
    QString strItemdef;
    QString strName;
    QString strSubsection;
    QString strDescription;
    QString strDam;
    QString strHitpoints;
    QString strColor;
    QString strWeight;
    QString strReqstr;
    QString strSkillmake;
    QString strResources;
    QString strOutput;

    friend bool operator==(const Variables&, const Variables&) = default;
};

// The one instance that lives for the whole run.
Variables& ProgramVariables();

void ChooseWeaponClass(Variables& vars, WeaponClassChoice weaponClass);
void ChooseHands(Variables& vars, HandsChoice hands);
void ChooseCrafting(Variables& vars, CraftingChoice crafting);

} // namespace tolvane
