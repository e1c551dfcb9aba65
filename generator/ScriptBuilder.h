#pragma once

#include <QString>

#include <optional>

#include "Message.h"
#include "Variables.h"

namespace tolvane {

// The texts of the weapon window's eleven boxes as typed, and the graphic list's row.
struct ScriptInputs {
    QString definitionName;
    QString weaponName;
    QString color;
    QString damageMin;
    QString damageMax;
    QString requiredStrength;
    QString weight;
    QString hitPoints;
    QString resourceAmount;
    QString resourceDefinitionName;
    QString blacksmithing;
    int graphicRow = -1;
};

// What a refusal is about: the choice not made, or the first required input left blank.
enum class MissingInput {
    WeaponClass,
    Hands,
    Crafting,
    DefinitionName,
    WeaponName,
    DamageMin,
    DamageMax,
    RequiredStrength,
    Weight,
    HitPoints,
};

struct GenerateResult {
    enum class Outcome { Refused, Built };
    Outcome outcome = Outcome::Refused;
    // The refusal when refused; the warning to show before the script, if any, when built.
    std::optional<Message> message;
    // When refused, what the refusal is about, so that the window can take the user there.
    std::optional<MissingInput> missing;

    bool built() const { return outcome == Outcome::Built; }
};

// Checks the choices and required inputs, then builds the script into vars.strOutput.
// A refusal leaves vars exactly as it was.
GenerateResult GenerateScript(Variables& vars, const ScriptInputs& inputs);

} // namespace tolvane
