#include "Variables.h"

#include "Catalogue.h"

namespace tolvane {

Variables& ProgramVariables() {
    static Variables vars;
    return vars;
}

void ChooseWeaponClass(Variables& vars, WeaponClassChoice weaponClass) {
    for (const WeaponClassRow& row : WeaponClassTable) {
        if (row.weaponClass == weaponClass) {
            vars.WeaponClass = weaponClass;
            vars.strType = CatalogueText(row.typeLine);
            vars.strSkill = CatalogueText(row.skillLine);
            return;
        }
    }
}

void ChooseHands(Variables& vars, HandsChoice hands) {
    for (const HandsRow& row : HandsTable) {
        if (row.hands == hands) {
            vars.Hands = hands;
            vars.strTwohands = CatalogueText(row.twohandsLine);
            return;
        }
    }
}

void ChooseCrafting(Variables& vars, CraftingChoice crafting) {
    if (crafting != CraftingChoice::None) {
        vars.Crafting = crafting;
    }
}

} // namespace tolvane
