#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

#include "Variables.h"

namespace tolvane {

struct WeaponClassRow {
    WeaponClassChoice weaponClass;
    QStringView typeLine;
    QStringView skillLine;
};

// In the order the options stand in the weapon window.
inline constexpr std::array<WeaponClassRow, 5> WeaponClassTable{{
    {WeaponClassChoice::Sword, u"Type=t_weapon_sword", u"Skill=Swordsmanship"},
    {WeaponClassChoice::Mace, u"Type=t_weapon_mace_sharp", u"Skill=Mace Fighting"},
    {WeaponClassChoice::Bow, u"Type=t_weapon_bow", u"Skill=Archery"},
    // Axes are scripted as swords by the game.
    {WeaponClassChoice::Axe, u"Type=t_weapon_sword", u"Skill=Swordsmanship"},
    {WeaponClassChoice::Staff, u"Type=t_weapon_fence", u"Skill=Fencing"},
}};

struct HandsRow {
    HandsChoice hands;
    QStringView twohandsLine;
};

inline constexpr std::array<HandsRow, 2> HandsTable{{
    {HandsChoice::One, u"Twohands=N"},
    {HandsChoice::Two, u"Twohands=Y"},
}};

struct GraphicRow {
    QStringView text;
    QStringView idLine; // empty for a heading
};

// The graphic list, in display order. The ID lines are literal texts, not numbers: their
// widths differ.
inline constexpr std::array<GraphicRow, 24> GraphicTable{{
    {u"-----Sword-----", {}},
    {u"Viking Sword", u"ID=013b9"},
    {u"Longsword", u"ID=0f61"},
    {u"Broadsword", u"ID=0f5e"},
    {u"Cutlass", u"ID=01441"},
    {u"-----Mace-----", {}},
    {u"War Mace", u"ID=01407"},
    {u"Maul", u"ID=0143b"},
    {u"Hammer Pick", u"ID=0143d"},
    {u"Mace", u"ID=0f5c"},
    {u"-----Bow-----", {}},
    {u"Bow", u"ID=013b1"},
    {u"Crossbow", u"ID=0f4f"},
    {u"Heavy Crossbow", u"ID=013fc"},
    {u"-----Axe-----", {}},
    {u"War Axe", u"ID=013af"},
    {u"Large Battle Axe", u"ID=013fa"},
    {u"Executioner's Axe", u"ID=0f45"},
    {u"Double Axe", u"ID=0f4b"},
    {u"-----Staff-----", {}},
    {u"Shepard's Crook", u"ID=013f5"},
    {u"Gnarled Staff", u"ID=013f8"},
    {u"Black Staff", u"ID=0df1"},
    {u"Quarter Staff", u"ID=0e89"},
}};

// A catalogue text as a QString that shares the static data instead of copying it.
inline QString CatalogueText(QStringView text) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.utf16()), text.size());
}

// The ID line of a list row; none for headings, for -1 (nothing selected) and for any row
// outside the list.
std::optional<QStringView> LookupGraphicId(int row);

} // namespace tolvane
