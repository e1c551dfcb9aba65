/*
 * Checks GenerateScript from two sides: a table of single omissions with the exact refusal each
 * must bring, and 600 rounds of random text. Both tests make their choices in a Variables, fill
 * the ScriptInputs through AllTexts, copy the Variables and then call the builder. A refused call
 * must leave the Variables equal to that copy, while a built one must end its output with the
 * closing marker. The table starts from fresh Variables in each row; the random test keeps one for
 * its whole run.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

#include "ScriptBuilder.h"
#include "TestPrinters.h"
#include "Variables.h"

using namespace tolvane;
using namespace Qt::StringLiterals;

namespace {

// The default title serves the three missing choices; the blank-field message passes its own.
Message Refusal(const char* prompt, const char* title = "Error with Input") {
    return Message{QString::fromUtf8(prompt), QString::fromUtf8(title), MessageIcon::Information,
                   MessageButtons::Ok};
}

// The pointers lead into the caller's object, so they hold only while it lives. A text input
// missing from this list would stay empty in both tests.
std::array<QString*, 11> AllTexts(ScriptInputs& in) {
    return {&in.definitionName, &in.weaponName,
            &in.color,          &in.damageMin,
            &in.damageMax,      &in.requiredStrength,
            &in.weight,         &in.hitPoints,
            &in.resourceAmount, &in.resourceDefinitionName,
            &in.blacksmithing};
}

ScriptInputs AllFilled() {
    ScriptInputs in;
    for (QString* text : AllTexts(in)) {
        *text = QStringLiteral("x");
    }
    // The row is not a text, so the loop above does not reach it.
    in.graphicRow = 1;
    return in;
}

struct RefusalCase {
    const char* name;
    WeaponClassChoice weaponClass;
    HandsChoice hands;
    CraftingChoice crafting;
    std::function<void(ScriptInputs&)> blank; // empties some inputs
    std::optional<Message> refusal;           // none: the script is built
    // Set exactly when refusal is set; the rows that build a script leave both empty.
    std::optional<MissingInput> missing;      // what the refusal is about
};

void Nothing(ScriptInputs&) {}
// Resets the graphic row along with the texts, unlike the rows that clear single inputs.
void Everything(ScriptInputs& in) {
    in = ScriptInputs{};
}

constexpr auto Sword = WeaponClassChoice::Sword;
constexpr auto NoClass = WeaponClassChoice::None;
constexpr auto One = HandsChoice::One;
constexpr auto NoHands = HandsChoice::None;
constexpr auto Yes = CraftingChoice::Yes;
constexpr auto NoCrafting = CraftingChoice::None;

// These four must stay above Cases: they are initialized at run time in the order of definition,
// and the table copies them.
const Message WeaponType = Refusal("You must choose a Weapon Type!");
const Message Handed = Refusal("You must choose One or Two handed!");
const Message CraftingOnOff = Refusal("You must turn crafting On or Off!");
const Message Blank = Refusal("You left a field blank!", "Field Left Blank!");

// The checks run in a fixed order and only the first failing one speaks.
const RefusalCase Cases[] = {
    {"nothing chosen, all blank", NoClass, NoHands, NoCrafting, Everything, WeaponType,
     MissingInput::WeaponClass},
    {"no weapon class", NoClass, One, Yes, Nothing, WeaponType, MissingInput::WeaponClass},
    {"no hands, all blank", Sword, NoHands, NoCrafting, Everything, Handed, MissingInput::Hands},
    {"no crafting, all blank", Sword, One, NoCrafting, Everything, CraftingOnOff,
     MissingInput::Crafting},
    {"all blank", Sword, One, Yes, Everything, Blank, MissingInput::DefinitionName},
    {"definition name", Sword, One, Yes, [](ScriptInputs& in) { in.definitionName.clear(); }, Blank,
     MissingInput::DefinitionName},
    {"weapon name", Sword, One, Yes, [](ScriptInputs& in) { in.weaponName.clear(); }, Blank,
     MissingInput::WeaponName},
    {"damage minimum", Sword, One, Yes, [](ScriptInputs& in) { in.damageMin.clear(); }, Blank,
     MissingInput::DamageMin},
    {"damage maximum", Sword, One, Yes, [](ScriptInputs& in) { in.damageMax.clear(); }, Blank,
     MissingInput::DamageMax},
    {"required strength", Sword, One, Yes, [](ScriptInputs& in) { in.requiredStrength.clear(); },
     Blank, MissingInput::RequiredStrength},
    {"weight", Sword, One, Yes, [](ScriptInputs& in) { in.weight.clear(); }, Blank,
     MissingInput::Weight},
    {"hit points", Sword, One, Yes, [](ScriptInputs& in) { in.hitPoints.clear(); }, Blank,
     MissingInput::HitPoints},
    {"hit points and damage maximum", Sword, One, Yes,
     [](ScriptInputs& in) {
         // Cleared in the opposite order to the checks: the answer must be the damage maximum,
         // which shows that the builder's order decides and not the order of blanking.
         in.hitPoints.clear();
         in.damageMax.clear();
     },
     Blank, MissingInput::DamageMax},
    {"optional inputs blank", Sword, One, Yes,
     [](ScriptInputs& in) {
         // Crafting is on in this row, and even so the resource and blacksmithing texts may be
         // empty.
         in.color.clear();
         in.resourceAmount.clear();
         in.resourceDefinitionName.clear();
         in.blacksmithing.clear();
     },
     std::nullopt, std::nullopt},
    {"required inputs a space", Sword, One, Yes,
     [](ScriptInputs& in) {
         in = ScriptInputs{};
         // The reset took the row away as well, so it is set again; the optional texts stay empty.
         in.graphicRow = 1;
         // A single space counts as filled in, so the blank check must not trim.
         for (QString* t : {&in.definitionName, &in.weaponName, &in.damageMin, &in.damageMax,
                            &in.requiredStrength, &in.weight, &in.hitPoints}) {
             *t = QStringLiteral(" ");
         }
     },
     std::nullopt, std::nullopt},
};

TEST(Refusals, TableInOrderAndStateUntouched) {
    for (const RefusalCase& c : Cases) {
        SCOPED_TRACE(c.name);
        Variables vars;
        // A choice of None is not passed on; the untouched Variables stands for a choice not yet
        // made.
        if (c.weaponClass != NoClass)
            ChooseWeaponClass(vars, c.weaponClass);
        if (c.hands != NoHands)
            ChooseHands(vars, c.hands);
        if (c.crafting != NoCrafting)
            ChooseCrafting(vars, c.crafting);
        // A refusal must leave an earlier script and its lines where they were.
        vars.strOutput = QStringLiteral("earlier script");
        vars.strID = QStringLiteral("ID=0f61");
        vars.strName = QStringLiteral("Name=earlier");
        // Copied after the choices and the earlier lines are in place, so the comparison below
        // covers them too.
        const Variables before = vars;

        ScriptInputs in = AllFilled();
        // Works on fully filled inputs, so a row states just what it takes away.
        c.blank(in);
        const GenerateResult result = GenerateScript(vars, in);

        if (c.refusal) {
            EXPECT_FALSE(result.built());
            EXPECT_EQ(result.message, c.refusal);
            EXPECT_EQ(result.missing, c.missing);
            EXPECT_EQ(vars, before);
        } else {
            EXPECT_TRUE(result.built());
            EXPECT_FALSE(result.message.has_value());
            EXPECT_FALSE(result.missing.has_value());
            EXPECT_TRUE(vars.strOutput.endsWith(u"\r\n\r\n[EOF]"));
        }
    }
}

// Text made to break things: every plane, combining marks, bidi controls, lone surrogates,
// NULs and line breaks, from nothing up to a megabyte.
class HostileText {
public:
    // A fixed seed repeats the same run with the same standard library; the distribution's mapping
    // may differ between libraries.
    explicit HostileText(std::uint32_t seed) : rng_(seed) {}

    QString Next() {
        const int kind = Pick(0, 19);
        // One text in twenty is empty. The seven required texts are therefore all filled in about
        // 0.95^7, or 70%, of the rounds, so both refusals and built scripts get their turn.
        if (kind == 0)
            return {};
        // One character repeated 349525, 699050 or 1048576 times. The range ends just below the
        // surrogates, so these long texts are valid UTF-16.
        if (kind == 1)
            return QString(Pick(1, 3) * 1024 * 1024 / 3, QChar(Pick(1, 0xD7FF)));
        QString text;
        // Counts appended characters, not UTF-16 units: an emoji takes two units, so 64 steps can
        // give up to 128.
        const int length = Pick(1, 64);
        for (int i = 0; i < length; ++i) {
            AppendOne(text);
        }
        return text;
    }

    // Both ends are included. Public because the test draws its choices and rows from the same
    // sequence.
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    void AppendOne(QString& text) {
        // Among them are the script's own brackets, equals sign and line breaks, the percent sign
        // that QString::arg looks for, and letters with unusual case mappings, which matter for
        // the lower-cased definition name.
        static const char16_t specials[] = {u'\0',  u'\r',  u'\n',  u'\t',  0x0301, 0x0308, 0x200F,
                                            0x202E, 0x2066, 0x2028, 0x2029, 0xFEFF, 0xFFFD, 0x05D0,
                                            0x0627, 0xD800, 0xDFFF, 0x0130, 0x03A3, u'[',   u']',
                                            u'=',   u'%',   u'\\',  u' ',   0x00DF, 0xFB00};
        switch (Pick(0, 3)) {
        case 0:
            // Pick includes its upper end, hence the minus one.
            text.append(QChar(specials[Pick(0, std::size(specials) - 1)]));
            break;
        case 1: {
            // These code points lie above U+FFFF, so each becomes a surrogate pair.
            const char32_t emoji = static_cast<char32_t>(Pick(0x1F300, 0x1FAFF));
            text.append(QString::fromUcs4(&emoji, 1));
            break;
        }
        case 2:
            text.append(QChar(Pick(0x20, 0x7E)));
            break;
        default:
            // Any unit but zero, unpaired surrogates included.
            text.append(QChar(Pick(1, 0xFFFF)));
            break;
        }
    }

    // Each draw advances it, so an added or removed Pick changes everything generated afterwards.
    std::mt19937 rng_;
};

TEST(Refusals, HostileInputsNeverBreakTheBuilder) {
    HostileText gen(20261222);
    // Kept across rounds, so choices pile up: early rounds can be refused for a missing choice,
    // and later refusals can meet the script of an earlier round.
    Variables vars;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        switch (gen.Pick(0, 5)) {
        case 0:
            ChooseWeaponClass(vars, static_cast<WeaponClassChoice>(gen.Pick(1, 5)));
            break;
        case 1:
            ChooseHands(vars, static_cast<HandsChoice>(gen.Pick(1, 2)));
            break;
        case 2:
            ChooseCrafting(vars, static_cast<CraftingChoice>(gen.Pick(1, 2)));
            break;
        // Half of the draws, 3 to 5, change no choice, so new texts also meet unchanged choices.
        default:
            break;
        }
        ScriptInputs in;
        for (QString* text : AllTexts(in)) {
            *text = gen.Next();
        }
        in.graphicRow = gen.Pick(-3, 27);
        const ScriptInputs sent = in;
        const Variables before = vars;

        const GenerateResult result = GenerateScript(vars, in);

        EXPECT_EQ(in.weaponName, sent.weaponName); // inputs are read, never changed
        if (!result.built()) {
            // A refusal without a message ends the whole test here, not just this round.
            ASSERT_TRUE(result.message.has_value());
            EXPECT_EQ(vars, before);
            continue;
        }
        // Asks for less than the table test, which also wants an empty line before the marker.
        EXPECT_TRUE(vars.strOutput.endsWith(u"\r\n[EOF]"));
        // The definition name is the one text expected in lower case; the others must come through
        // unchanged. A name of "Axe" gives "[Itemdef axe]".
        EXPECT_EQ(vars.strItemdef, u"[Itemdef "_s + sent.definitionName.toLower() + u"]"_s);
        EXPECT_EQ(vars.strName, u"Name="_s + sent.weaponName);
        EXPECT_EQ(vars.strDam, u"Dam="_s + sent.damageMin + u","_s + sent.damageMax);
        EXPECT_EQ(vars.strColor, u"Color="_s + sent.color);
        // Searches for the line as one piece. Splitting the output at line breaks would not work,
        // since the name may contain some itself.
        EXPECT_TRUE(vars.strOutput.contains(u"\r\n"_s + vars.strName + u"\r\n"_s));
        EXPECT_TRUE(vars.strOutput.contains(u"\r\nHitpoints="_s + sent.hitPoints + u"\r\n"_s));
        // What follows the name depends on crafting: the resources and skill lines when it is on,
        // the type line straight away when it is off.
        const QString afterName = vars.Crafting == CraftingChoice::Yes
                                      ? vars.strResources + u"\r\n"_s + vars.strSkillmake
                                      : vars.strType;
        EXPECT_TRUE(vars.strOutput.contains(vars.strName + u"\r\n"_s + afterName + u"\r\n"_s));
    }
}

} // namespace
