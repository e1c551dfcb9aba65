/*
 * Turns the window's choices and typed texts into a finished script. GenerateScript refuses early
 * if something required is missing; otherwise it writes one stored line per property into
 * Variables, and BuildScriptText joins those lines behind a fixed banner. The type, skill and
 * hands lines are not written here but used as they stand in Variables. Since the lines live on
 * between calls, a line that is not rewritten shows up again in the next script.
 */
#include "ScriptBuilder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Catalogue.h"
#include "FixedTexts.h"

namespace tolvane {

namespace {

constexpr QStringView LineEnd = u"\r\n";
constexpr QStringView BannerRule = u"//###############################################//";

Message InputError(const QString& prompt, const QString& title) {
    return Message{prompt, title, MessageIcon::Information, MessageButtons::Ok};
}

// The first required input that is blank, in the order they are checked.
std::optional<MissingInput> FirstRequiredBlank(const ScriptInputs& in) {
    // The order decides which box a refusal names when several are blank: with name and weight
    // both empty, the name is reported. Blank means no characters at all, so a single space
    // passes.
    const std::pair<const QString*, MissingInput> required[] = {
        {&in.definitionName, MissingInput::DefinitionName},
        {&in.weaponName, MissingInput::WeaponName},
        {&in.damageMin, MissingInput::DamageMin},
        {&in.damageMax, MissingInput::DamageMax},
        {&in.requiredStrength, MissingInput::RequiredStrength},
        {&in.weight, MissingInput::Weight},
        {&in.hitPoints, MissingInput::HitPoints},
    };
    for (const auto& [text, input] : required) {
        if (text->isEmpty()) {
            return input;
        }
    }
    return std::nullopt;
}

// Built on the first call and shared from then on. It ends with a line break, so the first script
// line can follow directly.
const QString& BannerText() {
    static const QString banner = BannerRule % LineEnd % u"//#     Created by " % ToolName %
                                  LineEnd % u"//#      " % AuthorCredit % LineEnd % u"//# Site: " %
                                  SiteAddress % LineEnd % u"//# " % HeaderNotice % LineEnd %
                                  BannerRule % LineEnd;
    return banner;
}

// Lays out the stored lines as one script, CR LF between lines, ending in "[EOF]".
QString BuildScriptText(const Variables& vars) {
    // The views point into vars and copy nothing, so vars must not change until the text is put
    // together. With crafting on 25 lines are added, with it off 23. Nothing checks the bound of
    // 32, so keep the array large enough when adding lines.
    std::array<QStringView, 32> lines;
    std::size_t count = 0;
    const auto add = [&](QStringView line) { lines[count++] = line; };

    add(vars.strItemdef);
    add(vars.strID);
    add(vars.strName);
    // With crafting off these two lines are left out, though GenerateScript has filled them in
    // either way.
    if (vars.Crafting == CraftingChoice::Yes) {
        add(vars.strResources);
        add(vars.strSkillmake);
    }
    add(vars.strType);
    add(vars.strDam);
    add(vars.strSkill);
    add(vars.strTwohands);
    // Weight and strength are properties of the definition, so they go before any trigger.
    add(vars.strWeight);
    add(vars.strReqstr);
    add(u"");
    add(u"Category=TolvaneGen");
    add(vars.strSubsection);
    add(vars.strDescription);
    add(u"");
    add(u"ON=@Create");
    add(vars.strHitpoints);
    add(vars.strColor);
    add(u"");
    add(u"ON=@Click");
    add(u"SRC.MESSAGE You see a faded inscription.");
    add(u"SRC.MESSAGE It reads 'Made By TolvaneScriptGen'");
    add(u"");
    add(u"[EOF]");

    const QString& banner = BannerText();
    // Breaks stand only between lines: 25 lines take 24 breaks of two characters, 48 in all. The
    // banner already counts its own.
    qsizetype size = banner.size() + static_cast<qsizetype>(count - 1) * LineEnd.size();
    for (std::size_t i = 0; i < count; ++i) {
        size += lines[i].size();
    }
    // The characters start out uninitialised, so the pieces put below must add up to exactly this
    // size. Any change to what is written needs the same change in the sum above, or the text ends
    // in garbage or is written past its end.
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    const auto put = [&out](QStringView piece) {
        std::copy(piece.begin(), piece.end(), out);
        out += piece.size();
    };
    put(banner);
    for (std::size_t i = 0; i < count; ++i) {
        put(lines[i]);
        // No break after "[EOF]", matching the count - 1 in the size.
        if (i + 1 < count) {
            put(LineEnd);
        }
    }
    return text;
}

} // namespace

// Checks run in a fixed order: weapon class, hands, crafting, then the boxes. The first failure
// returns, so the user hears of one problem at a time. All refusals come before the first write to
// vars, which is what keeps it unchanged.
GenerateResult GenerateScript(Variables& vars, const ScriptInputs& in) {
    const QString inputTitle = QStringLiteral("Error with Input");
    if (vars.WeaponClass == WeaponClassChoice::None) {
        return {GenerateResult::Outcome::Refused,
                InputError(QStringLiteral("You must choose a Weapon Type!"), inputTitle),
                MissingInput::WeaponClass};
    }
    if (vars.Hands == HandsChoice::None) {
        return {GenerateResult::Outcome::Refused,
                InputError(QStringLiteral("You must choose One or Two handed!"), inputTitle),
                MissingInput::Hands};
    }
    if (vars.Crafting == CraftingChoice::None) {
        return {GenerateResult::Outcome::Refused,
                InputError(QStringLiteral("You must turn crafting On or Off!"), inputTitle),
                MissingInput::Crafting};
    }
    if (const auto blank = FirstRequiredBlank(in)) {
        return {GenerateResult::Outcome::Refused,
                InputError(QStringLiteral("You left a field blank!"),
                           QStringLiteral("Field Left Blank!")),
                *blank};
    }

    // From here on nothing refuses any more; a missing graphic only adds a message to a result
    // that stays Built.
    GenerateResult result{GenerateResult::Outcome::Built, std::nullopt, std::nullopt};
    if (const auto id = LookupGraphicId(in.graphicRow)) {
        // The string refers to the table's characters without owning them, which works because
        // GraphicTable lives as long as the program.
        vars.strID = CatalogueText(*id);
    } else {
        // strID keeps the ID line of the last generation that had one.
        result.message =
            InputError(QStringLiteral("You did not select a graphic! The script will not work "
                                      "properly!"),
                       QStringLiteral("Error with Input!"));
    }

    // Rewriting in place keeps each line's buffer from the last generation.
    const auto set = [](QString& line, const auto& text) {
        // Emptying and then appending, instead of assigning a new string, is what lets the old
        // buffer be used again.
        line.resize(0);
        line += text;
    };
    set(vars.strItemdef, u"[Itemdef " % in.definitionName.toLower() % u"]");
    set(vars.strName, u"Name=" % in.weaponName);
    vars.strSubsection = QStringLiteral("Subsection=Weapons");
    set(vars.strDescription, u"Description=" % in.weaponName);
    set(vars.strDam, u"Dam=" % in.damageMin % u"," % in.damageMax);
    set(vars.strHitpoints, u"Hitpoints=" % in.hitPoints);
    set(vars.strWeight, u"Weight=" % in.weight);
    set(vars.strColor, u"Color=" % in.color);
    set(vars.strReqstr, u"Reqstr=" % in.requiredStrength);
    set(vars.strSkillmake, u"Skillmake=Blacksmithing " % in.blacksmithing);
    set(vars.strResources,
        u"Resources=" % in.resourceAmount % u" " % in.resourceDefinitionName.toLower());

    // Has to come last, as it reads the lines set above. strOutput is not among the lines laid
    // out, so the previous script never ends up in the new one.
    vars.strOutput = BuildScriptText(vars);
    return result;
}

} // namespace tolvane
